#include "pitch_increments.h"

#include <emmintrin.h>

#include <cmath>

#include "pitch.h"

namespace {

// Table positions held inside the tables' reach; NaN goes low, as max
// returns its second operand for NaN.
inline __m128d Held(__m128d x) {
  return _mm_min_pd(_mm_max_pd(x, _mm_set1_pd(OCTAVE_POSITION_LOW)),
                    _mm_set1_pd(OCTAVE_POSITION_HIGH));
}

// Two samples' steps and the slopes and values read for them.
struct StepPair {
  __m128d step, slope, value;
};

// The steps of two held positions, rounded down and kept inside the tables,
// and their table entries.
inline StepPair StepsOf(__m128d x, const double* slope, const double* value) {
  // Floor: truncate, then one step down where truncation went up.
  __m128d g = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
  g = _mm_sub_pd(g, _mm_and_pd(_mm_cmpgt_pd(g, x), _mm_set1_pd(1.0)));
  g = _mm_min_pd(_mm_max_pd(g, _mm_set1_pd(OCTAVE_STEP_LOW)), _mm_set1_pd(OCTAVE_STEP_HIGH));
  const __m128i step = _mm_cvttpd_epi32(g);
  const int32_t a = _mm_cvtsi128_si32(step);
  const int32_t b = _mm_cvtsi128_si32(_mm_shuffle_epi32(step, 1));
  return {g, _mm_loadh_pd(_mm_load_sd(slope + a), slope + b),
          _mm_loadh_pd(_mm_load_sd(value + a), value + b)};
}

// (x - g) * slope + value, times scale: OctaveIncrement's last line.
inline __m128 OnSegments(__m128d x, __m128d step, __m128d slope, __m128d value, __m128d scale) {
  const __m128d f = _mm_sub_pd(x, step);
  return _mm_cvtpd_ps(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(f, slope), value), scale));
}

inline __m128d Upper(__m128d v) { return _mm_unpackhi_pd(v, v); }

// Four samples at a time. A pitch that moves slowly (a vibrato, a glide)
// stays on one step for many samples: while all four positions lie on the
// step last looked up, its slope and value are at hand and the floor, the
// clamps and the table reads are skipped (they would give that step again).
// Otherwise the four go the whole way and their last sample's step is kept.
class OctaveFour {
 public:
  OctaveFour(const double* slope, const double* value, double scale)
      : m_slope(slope), m_value(value), m_scale(_mm_set1_pd(scale)) {}

  __m128 operator()(__m128 e) {
    const __m128d unit = _mm_set1_pd(2560.0);
    const __m128d low = _mm_mul_pd(_mm_cvtps_pd(e), unit);
    const __m128d high = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), unit);
    // All four in [g, g + 1); NaN is not.
    const __m128d inside =
        _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(low, m_step), _mm_cmplt_pd(low, m_next)),
                   _mm_and_pd(_mm_cmpge_pd(high, m_step), _mm_cmplt_pd(high, m_next)));
    if (_mm_movemask_pd(inside) == 3)
      return _mm_movelh_ps(OnSegments(low, m_step, m_step_slope, m_step_value, m_scale),
                           OnSegments(high, m_step, m_step_slope, m_step_value, m_scale));
    const __m128d x0 = Held(low), x1 = Held(high);
    const StepPair s0 = StepsOf(x0, m_slope, m_value);
    const StepPair s1 = StepsOf(x1, m_slope, m_value);
    m_step = Upper(s1.step);
    m_next = _mm_add_pd(m_step, _mm_set1_pd(1.0));
    m_step_slope = Upper(s1.slope);
    m_step_value = Upper(s1.value);
    return _mm_movelh_ps(OnSegments(x0, s0.step, s0.slope, s0.value, m_scale),
                         OnSegments(x1, s1.step, s1.slope, s1.value, m_scale));
  }

 private:
  const double* m_slope;
  const double* m_value;
  __m128d m_scale;
  // No step before the first four: every position fails [inf, inf).
  __m128d m_step = _mm_set1_pd(HUGE_VAL);
  __m128d m_next = _mm_set1_pd(HUGE_VAL);
  __m128d m_step_slope = _mm_setzero_pd();
  __m128d m_step_value = _mm_setzero_pd();
};

// Four samples at a time through `four`, the rest one by one through `one`;
// sums the magnitudes per lane and, unless every increment is known to be
// positive (SIGNED false), notes any below zero or NaN.
template <bool SIGNED, class Four, class One>
IncrementSpan Convert(const float* pitch, const float* adjust, float* inc, int32_t count, Four four,
                      One one) {
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 travel = _mm_setzero_ps();
  __m128 backward = _mm_setzero_ps();
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 r = four(_mm_add_ps(_mm_loadu_ps(pitch + k), _mm_loadu_ps(adjust + k)));
    _mm_storeu_ps(inc + k, r);
    if (SIGNED) {
      travel = _mm_add_ps(travel, _mm_and_ps(r, magnitude));
      backward = _mm_or_ps(backward, _mm_cmpnge_ps(r, _mm_setzero_ps()));
    } else {
      travel = _mm_add_ps(travel, r);
    }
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
  // Every step's segment is positive, the half step below the first included.
  return Convert<false>(pitch, adjust, inc, count, OctaveFour(slope, value, scale), [=](float v) {
    return OctaveIncrement<Rounding::DOWN>(v, slope, value) * scale;
  });
}

IncrementSpan LinearIncrements(const float* pitch, const float* adjust, float* inc, int32_t count,
                               double factor, double scale) {
  const __m128d factors = _mm_set1_pd(factor);
  const __m128d scales = _mm_set1_pd(scale);
  const auto pair = [=](__m128d v) {
    return _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(v, factors), scales));
  };
  return Convert<true>(
      pitch, adjust, inc, count,
      [=](__m128 e) {
        return _mm_movelh_ps(pair(_mm_cvtps_pd(e)), pair(_mm_cvtps_pd(_mm_movehl_ps(e, e))));
      },
      [=](float v) { return v * factor * scale; });
}
