// The oscillator's sample loops, shared by the block-pitch and the
// sample-pitch kernels. Each loop comes in versions by what a bound taken once
// per call shows of its positions: the checked one reads through Lookup,
// which brings any position back into the 32-bit range first; inside that
// range LookupInRange needs no check; and positions that also never go below
// zero floor by truncation alone. In those two the lookups of several samples
// run side by side, two in SSE2 registers or four in AVX ones, while the
// position still advances one addition at a time.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "fast_math.h"
#include "table_lookup.h"
#include "vectors.h"

constexpr double CYCLE = TABLE_CYCLE;

// Bounded positions stay below this magnitude; the rest of the 32-bit range
// absorbs the rounding of a call's running sum.
constexpr double SAFE_POSITION = 1073741824.0;  // 2^30

enum class Reach { ANY, INT32, FORWARD };

template <Reach REACH>
inline double Read(const float* table, double position) {
  if constexpr (REACH == Reach::ANY) {
    return Lookup(table, position);
  } else if constexpr (REACH == Reach::INT32) {
    return LookupInRange(table, position);
  } else {
    return LookupNonNegative(table, position);
  }
}

// What a call's width samples allow the loops that add them to a position.
struct WidthSpan {
  // Every |v[k]| < 2^20, so that v[k] * CYCLE stays below SAFE_POSITION;
  // NaN fails.
  bool small;
  // No sign bit is set, so a width added to a position at or above zero
  // leaves it there.
  bool forward;
};

// Adding BIAS to a magnitude's bit pattern sets the top bit exactly from 2^20
// up; four lanes at a time, without branches.
inline WidthSpan SpanOfWidths(const float* v, int32_t count) {
  constexpr uint32_t MAGNITUDE = 0x7FFFFFFFu;
  constexpr uint32_t BIAS = 0x80000000u - 0x49800000u;  // 0x49800000 is 2^20
  uint32_t large[4] = {0, 0, 0, 0};
  uint32_t signs[4] = {0, 0, 0, 0};
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    uint32_t bits[4];
    std::memcpy(bits, v + k, sizeof bits);
    for (int32_t j = 0; j < 4; ++j) {
      large[j] |= (bits[j] & MAGNITUDE) + BIAS;
      signs[j] |= bits[j];
    }
  }
  for (; k < count; ++k) {
    uint32_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    large[0] |= (bits & MAGNITUDE) + BIAS;
    signs[0] |= bits;
  }
  const uint32_t top = 0x80000000u;
  return {((large[0] | large[1] | large[2] | large[3]) & top) == 0,
          ((signs[0] | signs[1] | signs[2] | signs[3]) & top) == 0};
}

// Which loop a call takes: the checked one unless its positions stay in the
// 32-bit range, and the truncating one when they also never go below zero.
inline Reach ReachOf(bool safe, bool forward) {
  return !safe ? Reach::ANY : forward ? Reach::FORWARD : Reach::INT32;
}

// Calls loop with the reach as a compile-time constant, so that each loop is
// built once per reach and the sample loops test nothing.
template <class Loop>
inline double RunAt(Reach reach, Loop loop) {
  if (reach == Reach::FORWARD) return loop(std::integral_constant<Reach, Reach::FORWARD>());
  if (reach == Reach::INT32) return loop(std::integral_constant<Reach, Reach::INT32>());
  return loop(std::integral_constant<Reach, Reach::ANY>());
}

// How a call's table waveform advances: phase modulation in cycles, the
// other forms in table samples; with a constant offset w the running value
// is the phase plus w.
struct RenderForm {
  bool pulse;
  bool modulated;
  double w;
};

// The running value a call starts from, at the stored phase.
inline double RunningStart(const RenderForm& form, double phase) {
  if (form.pulse) return phase * CYCLE;
  if (form.modulated) return phase;
  return (phase + form.w) * CYCLE;
}

// The phase to store after a call whose running value ended at x.
inline double PhaseAfter(const RenderForm& form, double x) {
  if (form.pulse) return Fraction(x / CYCLE);
  if (form.modulated) return Fraction(x);
  return Fraction(x / CYCLE - form.w);
}

// Two samples at a time, on SSE2.
namespace pairs {

using Group = __m128d;
constexpr int32_t LANES = 2;

inline Group Splat(double v) { return _mm_set1_pd(v); }

template <class Step>
inline Group Advance(double& x, const Step& step, int32_t k) {
  const double first = x;
  x += step(k);
  const Group both = _mm_set_pd(x, first);
  x += step(k + 1);
  return both;
}

template <Reach REACH>
inline Group ReadGroup(const float* table, Group q) {
  static_assert(REACH != Reach::ANY, "positions must be bounded");
  return LookupTwo<REACH == Reach::FORWARD>(table, q);
}

inline Group WidthGroup(const float* width) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(width))));
}

inline void StoreGroup(float* out, Group v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_castps_si128(_mm_cvtpd_ps(v)));
}

#include "render_forms.inc"

}  // namespace pairs

// Four samples at a time, on AVX, which widens, narrows and converts four
// lanes in one operation each: those operations, not the additions, are what
// the loops of two wait on.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
// Left to itself, GCC pairs the position's additions into vector ones that
// redo some of them and lengthen the chain from one group to the next.
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
namespace fours {

using Group = __m256d;
constexpr int32_t LANES = 4;

inline Group Splat(double v) { return _mm256_set1_pd(v); }

template <class Step>
inline Group Advance(double& x, const Step& step, int32_t k) {
  const double x0 = x;
  const double x1 = x0 + step(k);
  const double x2 = x1 + step(k + 1);
  const double x3 = x2 + step(k + 2);
  x = x3 + step(k + 3);
  return _mm256_set_m128d(_mm_set_pd(x3, x2), _mm_set_pd(x1, x0));
}

template <Reach REACH>
inline Group ReadGroup(const float* table, Group q) {
  static_assert(REACH != Reach::ANY, "positions must be bounded");
  return LookupFour<REACH == Reach::FORWARD>(table, q);
}

inline Group WidthGroup(const float* width) { return _mm256_cvtps_pd(_mm_loadu_ps(width)); }

inline void StoreGroup(float* out, Group v) { _mm_storeu_ps(out, _mm256_cvtpd_ps(v)); }

#include "render_forms.inc"

}  // namespace fours
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Samples 0 .. count - 1 from the running value x, as render_forms.inc says,
// on the chosen vectors.
template <class Step>
double RenderRun(const float* table, const RenderForm& form, double x, const float* width,
                 float* out, int32_t count, Step step, double travel, bool forward) {
  return ChosenVectors() == Vectors::AVX
             ? fours::RenderRun(table, form, x, width, out, count, step, travel, forward)
             : pairs::RenderRun(table, form, x, width, out, count, step, travel, forward);
}

// One whole call from the stored phase; returns the phase after it.
template <class Step>
double RenderCall(const float* table, const RenderForm& form, double phase, const float* width,
                  float* out, int32_t count, Step step, double travel, bool forward) {
  return PhaseAfter(form, RenderRun(table, form, RunningStart(form, phase), width, out, count, step,
                                    travel, forward));
}
