/*
 * Turns a block of pitch-plus-adjust values into per-sample phase increments: a float per sample
 * in inc and that increment times unit as a double in advance, summarised in an IncrementSpan.
 * Octave pitches use the shared step table of pitch.h in two passes, FindSteps splitting each
 * position into a step key and a fraction, ReadSegments evaluating each step's segment. The loop
 * text of octave_four.inc is compiled in each namespace, binding to that namespace's Widen, OnKept
 * and StoreAdvance. Linear pitches are a plain product.
 */
#include "pitch_increments.h"

#include <immintrin.h>

#include <cmath>

#include "pitch.h"

// SegmentOf's addressing depends on this size; changing StepSegment's layout breaks every lookup
// here.
static_assert(sizeof(StepSegment) == 16, "the step keys count 16 bytes a segment");

namespace sse2 {

// Two lanes at a time: the table positions of the first two pitches and of
// the last two.
struct Positions {
  __m128d low, high;
};

inline Positions Widen(__m128 e) {
  // 256 steps per volt at ten volts per unit: a pitch of 0.5 is 5 V, position 1280.
  const __m128d unit = _mm_set1_pd(2560.0);
  return {_mm_mul_pd(_mm_cvtps_pd(e), unit), _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), unit)};
}

// For four pitches already known to share step g: (x - g) * slope + value, as in OctaveIncrement.
// At 0.5, g is 1280 and the fraction 0, giving base_increment * 32, which is 440 Hz in cycles per
// sample.
inline __m128 OnKept(const Positions& x, __m128d g, __m128d slope, __m128d value) {
  const auto two = [&](__m128d v) {
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(v, g), slope), value));
  };
  return _mm_movelh_ps(two(x.low), two(x.high));
}

// Unaligned stores, so advance needs no particular alignment.
inline void StoreAdvance(double* to, __m128 inc, double unit) {
  const __m128d units = _mm_set1_pd(unit);
  _mm_storeu_pd(to, _mm_mul_pd(_mm_cvtps_pd(inc), units));
  _mm_storeu_pd(to + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(inc, inc)), units));
}

#include "octave_four.inc"

// The passes of LookUpFours, n a multiple of four.
inline void FindSteps(const float* pitch, const float* adjust, double* fraction, int32_t* offset,
                      int32_t n) {
  const __m128d position = _mm_set1_pd(2560.0);
  const __m128d keys = _mm_set1_pd(STEP_KEY);
  for (int32_t k = 0; k < n; k += 4) {
    const __m128 e = _mm_add_ps(_mm_loadu_ps(pitch + k), _mm_loadu_ps(adjust + k));
    const __m128d x0 = Held(_mm_mul_pd(_mm_cvtps_pd(e), position));
    const __m128d x1 = Held(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), position));
    const __m128d g0 = StepOf(x0);
    const __m128d g1 = StepOf(x1);
    _mm_storeu_pd(fraction + k, _mm_sub_pd(x0, g0));
    _mm_storeu_pd(fraction + k + 2, _mm_sub_pd(x1, g1));
    // Each lane's double key is stored whole, eight bytes over two int32 slots, for SegmentOf to
    // read back; this aligned store needs offset to be 16-byte aligned.
    _mm_store_pd(reinterpret_cast<double*>(offset + 2 * k), _mm_add_pd(g0, keys));
    _mm_store_pd(reinterpret_cast<double*>(offset + 2 * k + 4), _mm_add_pd(g1, keys));
  }
}

// The advance values loaded here stand in for x - g, so they must be the fractions FindSteps
// wrote. Returns the lanewise maximum, starting from zero, so an all-negative block peaks at 0.
template <bool SCALED>
inline __m128 ReadSegments(const int32_t* offset, double* advance, float* inc, int32_t n,
                           double scale, double unit) {
  const __m128d scales = _mm_set1_pd(scale);
  const auto two = [&](int32_t k) {
    const __m128d first = SegmentOf(offset, k);
    const __m128d second = SegmentOf(offset, k + 1);
    // Unpacking pairs the two slopes and the two values, so one multiply-add covers two samples.
    const __m128d on =
        _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(advance + k), _mm_unpacklo_pd(first, second)),
                   _mm_unpackhi_pd(first, second));
    return _mm_cvtpd_ps(SCALED ? _mm_mul_pd(on, scales) : on);
  };
  __m128 peak = _mm_setzero_ps();
  for (int32_t k = 0; k < n; k += 4) {
    const __m128 r = _mm_movelh_ps(two(k), two(k + 2));
    StoreFour(inc + k, advance + k, r, unit);
    peak = _mm_max_ps(peak, r);
  }
  return peak;
}

}  // namespace sse2

// AVX widens and narrows four lanes in one operation each, which takes about
// half the vector work out of a kept step's four samples.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
namespace avx {

// The pitches themselves: the positions are formed where they are used, in
// four lanes, and a step and the next share them as common expressions.
using Positions = __m128;

inline Positions Widen(__m128 e) { return e; }

inline __m128 OnKept(Positions e, __m128d g, __m128d slope, __m128d value) {
  // All four lanes use the same g, slope and value, since the pitches share one step.
  const __m256d x = _mm256_mul_pd(_mm256_cvtps_pd(e), _mm256_set1_pd(2560.0));
  const __m256d f = _mm256_sub_pd(x, _mm256_set_m128d(g, g));
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(f, _mm256_set_m128d(slope, slope)),
                                       _mm256_set_m128d(value, value)));
}

inline void StoreAdvance(double* to, __m128 inc, double unit) {
  _mm256_storeu_pd(to, _mm256_mul_pd(_mm256_cvtps_pd(inc), _mm256_set1_pd(unit)));
}

#include "octave_four.inc"

// As on SSE2, four lanes wide, with the floor in one instruction.
inline void FindSteps(const float* pitch, const float* adjust, double* fraction, int32_t* offset,
                      int32_t n) {
  const __m256d position = _mm256_set1_pd(2560.0);
  const __m256d low = _mm256_set1_pd(OCTAVE_POSITION_LOW);
  const __m256d high = _mm256_set1_pd(OCTAVE_POSITION_HIGH);
  const __m256d first_step = _mm256_set1_pd(OCTAVE_STEP_LOW);
  const __m256d last_step = _mm256_set1_pd(OCTAVE_STEP_HIGH);
  const __m256d keys = _mm256_set1_pd(STEP_KEY);
  for (int32_t k = 0; k < n; k += 4) {
    const __m128 e = _mm_add_ps(_mm_loadu_ps(pitch + k), _mm_loadu_ps(adjust + k));
    // Held as Held does it, NaN low. The step is the floor of the position
    // held inside the steps, which is the held floor, one rounding later.
    const __m256d raw = _mm256_mul_pd(_mm256_cvtps_pd(e), position);
    // The max intrinsic returns its second operand for a NaN lane, so NaN lands on
    // OCTAVE_POSITION_LOW, as Held does.
    const __m256d x = _mm256_min_pd(_mm256_max_pd(raw, low), high);
    // At the low end x is half a step below the first step, fraction -0.5; at the top x is one
    // past the last step, fraction 1, as OctaveIncrement's clamps give.
    const __m256d g = _mm256_round_pd(_mm256_min_pd(_mm256_max_pd(raw, first_step), last_step),
                                      _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    _mm256_storeu_pd(fraction + k, _mm256_sub_pd(x, g));
    // Same layout as the SSE2 pass but 32 bytes at once, so offset must be 32-byte aligned here.
    _mm256_store_pd(reinterpret_cast<double*>(offset + 2 * k), _mm256_add_pd(g, keys));
  }
}

template <bool SCALED>
inline __m128 ReadSegments(const int32_t* offset, double* advance, float* inc, int32_t n,
                           double scale, double unit) {
  const __m256d scales = _mm256_set1_pd(scale);
  const auto segment = [offset](int32_t k) { return SegmentOf(offset, k); };
  __m128 peak = _mm_setzero_ps();
  for (int32_t k = 0; k < n; k += 4) {
    // Segments k and k+2 share one vector and k+1 and k+3 the other, so the unpacks yield slopes
    // and values in sample order k..k+3.
    const __m256d first =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(segment(k)), segment(k + 2), 1);
    const __m256d second =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(segment(k + 1)), segment(k + 3), 1);
    const __m256d slope = _mm256_unpacklo_pd(first, second);
    const __m256d value = _mm256_unpackhi_pd(first, second);
    const __m256d on = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(advance + k), slope), value);
    const __m128 r = _mm256_cvtpd_ps(SCALED ? _mm256_mul_pd(on, scales) : on);
    StoreFour(inc + k, advance + k, r, unit);
    peak = _mm_max_ps(peak, r);
  }
  return peak;
}

}  // namespace avx
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   double* advance, int32_t count, double scale, double unit,
                                   Vectors vectors) {
  // The AVX namespace is compiled for AVX, so this must pick it only where the processor has AVX.
  return vectors == Vectors::AVX
             ? avx::OctaveDown(pitch, adjust, inc, advance, count, scale, unit)
             : sse2::OctaveDown(pitch, adjust, inc, advance, count, scale, unit);
}

IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   double* advance, int32_t count, double scale, double unit) {
  // Uses the vector level ChosenVectors reports.
  return OctaveIncrementsDown(pitch, adjust, inc, advance, count, scale, unit, ChosenVectors());
}

// Four at a time, the rest one by one; sums the magnitudes per lane and
// notes any increment below zero or NaN.
IncrementSpan LinearIncrements(const float* pitch, const float* adjust, float* inc, double* advance,
                               int32_t count, double factor, double scale, double unit) {
  // Factor and scale are applied in double and narrowed once, as in the scalar tail.
  const __m128d factors = _mm_set1_pd(factor);
  const __m128d scales = _mm_set1_pd(scale);
  const auto pair = [=](__m128d v) {
    return _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(v, factors), scales));
  };
  // Clearing the sign bit gives each increment's magnitude, so negative increments also add to the
  // travel.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 travel = _mm_setzero_ps();
  __m128 backward = _mm_setzero_ps();
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 e = _mm_add_ps(_mm_loadu_ps(pitch + k), _mm_loadu_ps(adjust + k));
    const __m128 r = _mm_movelh_ps(pair(_mm_cvtps_pd(e)), pair(_mm_cvtps_pd(_mm_movehl_ps(e, e))));
    _mm_storeu_ps(inc + k, r);
    sse2::StoreAdvance(advance + k, r, unit);
    travel = _mm_add_ps(travel, _mm_and_ps(r, magnitude));
    // Not-greater-or-equal holds for negatives and NaN, so either one clears forward.
    backward = _mm_or_ps(backward, _mm_cmpnge_ps(r, _mm_setzero_ps()));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, travel);
  // The four lanes are summed pairwise, then the tail adds in sample order.
  float sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  bool forward = _mm_movemask_ps(backward) == 0;
  for (; k < count; ++k) {
    const float e = pitch[k] + adjust[k];
    inc[k] = static_cast<float>(e * factor * scale);
    // Widens the float increment, as StoreAdvance does, so both paths write the same advance.
    advance[k] = inc[k] * unit;
    sum += std::fabs(inc[k]);
    forward = forward && inc[k] >= 0.0f;
  }
  return {sum, forward};
}
