#include "pitch_increments.h"

#include <emmintrin.h>

#include <cmath>

#include "pitch.h"

namespace {

// Two samples of OctaveIncrement<DOWN>(v) * scale, from x = v * 2560 held
// inside [OCTAVE_POSITION_LOW, OCTAVE_POSITION_HIGH], with the per-step
// tables from step 0.
inline __m128d OctavePair(__m128d x, const double* slope, const double* value, __m128d scale) {
  // Floor: truncate, then one step down where truncation went up.
  __m128d g = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
  g = _mm_sub_pd(g, _mm_and_pd(_mm_cmpgt_pd(g, x), _mm_set1_pd(1.0)));
  g = _mm_max_pd(g, _mm_set1_pd(OCTAVE_STEP_LOW));
  g = _mm_min_pd(g, _mm_set1_pd(OCTAVE_STEP_HIGH));
  const __m128d f = _mm_sub_pd(x, g);
  const __m128i step = _mm_cvttpd_epi32(g);
  const int32_t a = _mm_cvtsi128_si32(step);
  const int32_t b = _mm_cvtsi128_si32(_mm_shuffle_epi32(step, 1));
  const __m128d slopes = _mm_loadh_pd(_mm_load_sd(slope + a), slope + b);
  const __m128d values = _mm_loadh_pd(_mm_load_sd(value + a), value + b);
  return _mm_mul_pd(_mm_add_pd(_mm_mul_pd(f, slopes), values), scale);
}

// The volts to table positions, held inside the tables' reach; NaN goes low,
// as max returns its second operand for NaN.
inline __m128d OctavePosition(__m128d v) {
  const __m128d x = _mm_mul_pd(v, _mm_set1_pd(2560.0));
  return _mm_min_pd(_mm_max_pd(x, _mm_set1_pd(OCTAVE_POSITION_LOW)),
                    _mm_set1_pd(OCTAVE_POSITION_HIGH));
}

// Four samples at a time through `four`, the rest one by one through `one`;
// sums the magnitudes per lane and notes any increment below zero or NaN.
template <class Four, class One>
IncrementSpan Convert(const float* pitch, const float* adjust, float* inc, int32_t count, Four four,
                      One one) {
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 travel = _mm_setzero_ps();
  __m128 backward = _mm_setzero_ps();
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 e = _mm_add_ps(_mm_loadu_ps(pitch + k), _mm_loadu_ps(adjust + k));
    const __m128 r = _mm_movelh_ps(_mm_cvtpd_ps(four(_mm_cvtps_pd(e))),
                                   _mm_cvtpd_ps(four(_mm_cvtps_pd(_mm_movehl_ps(e, e)))));
    _mm_storeu_ps(inc + k, r);
    travel = _mm_add_ps(travel, _mm_and_ps(r, magnitude));
    backward = _mm_or_ps(backward, _mm_cmpnge_ps(r, _mm_setzero_ps()));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, travel);
  float sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  bool forward = _mm_movemask_ps(backward) == 0;
  for (; k < count; ++k) {
    inc[k] = static_cast<float>(one(pitch[k] + adjust[k]));
    sum += std::fabs(inc[k]);
    forward = forward && inc[k] >= 0.0f;
  }
  return {sum, forward};
}

}  // namespace

IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   int32_t count, double scale) {
  const double* slope = g_pitch_tables.step_slope - OCTAVE_STEP_LOW;
  const double* value = g_pitch_tables.step_value - OCTAVE_STEP_LOW;
  const __m128d scales = _mm_set1_pd(scale);
  return Convert(
      pitch, adjust, inc, count,
      [=](__m128d v) { return OctavePair(OctavePosition(v), slope, value, scales); },
      [=](float v) { return OctaveIncrement<Rounding::DOWN>(v, slope, value) * scale; });
}

IncrementSpan LinearIncrements(const float* pitch, const float* adjust, float* inc, int32_t count,
                               double factor, double scale) {
  const __m128d factors = _mm_set1_pd(factor);
  const __m128d scales = _mm_set1_pd(scale);
  return Convert(
      pitch, adjust, inc, count,
      [=](__m128d v) { return _mm_mul_pd(_mm_mul_pd(v, factors), scales); },
      [=](float v) { return v * factor * scale; });
}
