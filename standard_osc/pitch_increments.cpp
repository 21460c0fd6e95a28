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

// Two samples' steps and the slopes and values read for them; last is the
// second sample's step.
struct StepPair {
  __m128d step, slope, value;
  int32_t last;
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
          _mm_loadh_pd(_mm_load_sd(value + a), value + b), b};
}

// (x - g) * slope + value, times scale: OctaveIncrement's last line.
inline __m128 OnSegments(__m128d x, __m128d step, __m128d slope, __m128d value, __m128d scale) {
  const __m128d f = _mm_sub_pd(x, step);
  return _mm_cvtpd_ps(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(f, slope), value), scale));
}

// Four samples at a time. A pitch that moves slowly (a vibrato, a glide)
// stays on one step for many samples, and a faster one (a sweep) on two
// neighbouring steps: while all four pitches lie on the step last looked up
// or the one after it, which float comparisons show, the two steps' slopes
// and values are at hand and the floor, the clamps and the table reads are
// skipped (they would give those steps again). Otherwise the four go the
// whole way. Either way the last sample's step is kept.
class OctaveFour {
 public:
  // scale is a power of two, so the kept steps' slopes and values can carry
  // it: (f * slope + value) * scale rounds to exactly f * (slope * scale) +
  // value * scale.
  OctaveFour(const double* slope, const double* value, const float* start, double scale)
      : m_slope(slope), m_value(value), m_start(start), m_scale(scale) {}

  __m128 operator()(__m128 e) {
    const __m128d unit = _mm_set1_pd(2560.0);
    const __m128d low = _mm_mul_pd(_mm_cvtps_pd(e), unit);
    const __m128d high = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), unit);
    // NaN lies on no step.
    const __m128 from = _mm_cmpge_ps(e, m_from);
    if (_mm_movemask_ps(_mm_and_ps(from, _mm_cmplt_ps(e, m_next))) == 15)
      return _mm_movelh_ps(OnFirst(low), OnFirst(high));
    if (_mm_movemask_ps(_mm_and_ps(from, _mm_cmplt_ps(e, m_after))) == 15) {
      const __m128 up = _mm_cmpge_ps(e, m_next);
      const __m128 first = _mm_movelh_ps(OnFirst(low), OnFirst(high));
      const __m128 second = _mm_movelh_ps(OnSecond(low), OnSecond(high));
      if (_mm_movemask_ps(up) & 8) Advance();
      return _mm_or_ps(_mm_and_ps(up, second), _mm_andnot_ps(up, first));
    }
    const __m128d scale = _mm_set1_pd(m_scale);
    const __m128d x0 = Held(low), x1 = Held(high);
    const StepPair s0 = StepsOf(x0, m_slope, m_value);
    const StepPair s1 = StepsOf(x1, m_slope, m_value);
    Keep(s1.last);
    return _mm_movelh_ps(OnSegments(x0, s0.step, s0.slope, s0.value, scale),
                         OnSegments(x1, s1.step, s1.slope, s1.value, scale));
  }

 private:
  // Two positions on step g, whose slope and value already carry the scale.
  static __m128 OnKept(__m128d x, __m128d g, __m128d slope, __m128d value) {
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, g), slope), value));
  }

  // Two positions on the kept step.
  __m128 OnFirst(__m128d x) const { return OnKept(x, m_step, m_first_slope, m_first_value); }

  // Two positions on the step after it. The fraction is taken from that
  // step itself, as OctaveIncrement takes it: (x - g) - 1 can round where
  // x - (g + 1) does not (a tiny x after step -1).
  __m128 OnSecond(__m128d x) const {
    return OnKept(x, m_second_step, m_second_slope, m_second_value);
  }

  void Keep(int32_t g) {
    m_kept = g;
    m_from = _mm_set1_ps(m_start[g]);
    m_next = _mm_set1_ps(m_start[g + 1]);
    m_step = _mm_set1_pd(g);
    m_first_slope = _mm_set1_pd(m_slope[g] * m_scale);
    m_first_value = _mm_set1_pd(m_value[g] * m_scale);
    KeepSecond();
  }

  // The step after the kept one becomes the kept one.
  void Advance() {
    ++m_kept;
    m_from = m_next;
    m_next = m_after;
    m_step = m_second_step;
    m_first_slope = m_second_slope;
    m_first_value = m_second_value;
    KeepSecond();
  }

  // The last step has none after it: nothing passes for its successor.
  void KeepSecond() {
    const int32_t h = m_kept < OCTAVE_STEP_HIGH ? m_kept + 1 : m_kept;
    m_after = _mm_set1_ps(m_start[h + 1]);
    m_second_step = _mm_set1_pd(h);
    m_second_slope = _mm_set1_pd(m_slope[h] * m_scale);
    m_second_value = _mm_set1_pd(m_value[h] * m_scale);
  }

  const double* m_slope;
  const double* m_value;
  const float* m_start;
  double m_scale;
  // No step before the first four: every pitch fails [inf, inf).
  int32_t m_kept = 0;
  __m128 m_from = _mm_set1_ps(HUGE_VALF);
  __m128 m_next = _mm_set1_ps(HUGE_VALF);
  __m128 m_after = _mm_set1_ps(HUGE_VALF);
  __m128d m_step = _mm_setzero_pd();
  __m128d m_first_slope = _mm_setzero_pd();
  __m128d m_first_value = _mm_setzero_pd();
  __m128d m_second_step = _mm_setzero_pd();
  __m128d m_second_slope = _mm_setzero_pd();
  __m128d m_second_value = _mm_setzero_pd();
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
  const float* start = g_pitch_tables.step_start - OCTAVE_STEP_LOW;
  // Every step's segment is positive, the half step below the first included.
  return Convert<false>(
      pitch, adjust, inc, count, OctaveFour(slope, value, start, scale),
      [=](float v) { return OctaveIncrement<Rounding::DOWN>(v, slope, value) * scale; });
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
