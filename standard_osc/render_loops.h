// The oscillator's sample loops, shared by the block-pitch and the
// sample-pitch kernels. Each loop comes in versions by what a bound taken once
// per call shows of its positions: the checked one reads through Lookup,
// which brings any position back into the 32-bit range first; inside that
// range LookupInRange needs no check; and positions that also never go below
// zero floor by truncation alone. In those two the lookups of two samples run
// side by side in SSE2 registers, while the position still advances one
// addition at a time.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "fast_math.h"
#include "table_lookup.h"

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

// Two samples' reads at positions q (low lane first); only for the bounded
// reaches.
template <Reach REACH>
inline __m128d ReadTwo(const float* table, __m128d q) {
  static_assert(REACH != Reach::ANY, "positions must be bounded");
  return LookupTwo<REACH == Reach::FORWARD>(table, q);
}

// The running value at samples k and k + 1 side by side (low lane first),
// advanced past both one addition at a time.
template <class Step>
inline __m128d AdvanceTwo(double& x, const Step& step, int32_t k) {
  const double first = x;
  x += step(k);
  const __m128d both = _mm_set_pd(x, first);
  x += step(k + 1);
  return both;
}

// Runs samples 0 .. count - 1: two at a time through `two` where the reach
// allows paired lookups, the rest one by one through `one`. `two` takes its
// index as auto, so that it is compiled only for the reaches that call it.
template <Reach REACH, class Two, class One>
inline void InPairs(int32_t count, Two two, One one) {
  int32_t k = 0;
  if constexpr (REACH != Reach::ANY)
    for (; k + 2 <= count; k += 2) two(k);
  for (; k < count; ++k) one(k);
}

// Two widths as doubles.
inline __m128d WidthTwo(const float* width) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(width))));
}

// Two output samples, each rounded once.
inline void StoreTwo(float* out, __m128d v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_castps_si128(_mm_cvtpd_ps(v)));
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

// The two loops that read a width per sample are kept out of line: inside the
// kernel around them the compiler ran short of registers and reloaded
// pointers from the stack on every sample.

// Pulse: the waveform at the width ahead of the position minus the waveform
// at the position. Positions in table samples; returns the position after.
template <Reach REACH, class Step>
__attribute__((noinline)) double RenderPulse(const float* table, const float* width, float* out,
                                             int32_t count, double q, Step step) {
  const __m128d cycle = _mm_set1_pd(CYCLE);
  InPairs<REACH>(
      count,
      [&](auto k) {
        const __m128d here = AdvanceTwo(q, step, k);
        const __m128d ahead = _mm_add_pd(_mm_mul_pd(WidthTwo(width + k), cycle), here);
        StoreTwo(out + k, _mm_sub_pd(ReadTwo<REACH>(table, ahead), ReadTwo<REACH>(table, here)));
      },
      [&](int32_t k) {
        out[k] =
            static_cast<float>(Read<REACH>(table, width[k] * CYCLE + q) - Read<REACH>(table, q));
        q += step(k);
      });
  return q;
}

// Phase modulation: the width added to the phase (in cycles) per sample.
template <Reach REACH, class Step>
__attribute__((noinline)) double RenderModulated(const float* table, const float* width, float* out,
                                                 int32_t count, double p, Step step) {
  const __m128d cycle = _mm_set1_pd(CYCLE);
  InPairs<REACH>(
      count,
      [&](auto k) {
        const __m128d phases = AdvanceTwo(p, step, k);
        StoreTwo(out + k,
                 ReadTwo<REACH>(table, _mm_mul_pd(_mm_add_pd(WidthTwo(width + k), phases), cycle)));
      },
      [&](int32_t k) {
        out[k] = static_cast<float>(Read<REACH>(table, (width[k] + p) * CYCLE));
        p += step(k);
      });
  return p;
}

// A constant offset, already in the position x, in table samples.
template <Reach REACH, class Step>
inline double RenderOffset(const float* table, float* out, int32_t count, double x, Step step) {
  InPairs<REACH>(
      count, [&](auto k) { StoreTwo(out + k, ReadTwo<REACH>(table, AdvanceTwo(x, step, k))); },
      [&](int32_t k) {
        out[k] = static_cast<float>(Read<REACH>(table, x));
        x += step(k);
      });
  return x;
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

// Samples 0 .. count - 1 from the running value x; returns the running value
// after them. step(k) is the k-th advance, in the form's unit; the advances'
// magnitudes sum to at most travel, and none is negative or NaN when forward
// is set.
template <class Step>
double RenderRun(const float* table, const RenderForm& form, double x, const float* width,
                 float* out, int32_t count, Step step, double travel, bool forward) {
  if (form.pulse) {
    const WidthSpan w = SpanOfWidths(width, count);
    const Reach reach =
        ReachOf(std::fabs(x) + travel < SAFE_POSITION && w.small, forward && x >= 0.0 && w.forward);
    return RunAt(reach, [&](auto r) {
      return RenderPulse<decltype(r)::value>(table, width, out, count, x, step);
    });
  }
  if (form.modulated) {
    const WidthSpan w = SpanOfWidths(width, count);
    const Reach reach = ReachOf((std::fabs(x) + travel) * CYCLE < SAFE_POSITION && w.small,
                                forward && x >= 0.0 && w.forward);
    return RunAt(reach, [&](auto r) {
      return RenderModulated<decltype(r)::value>(table, width, out, count, x, step);
    });
  }
  const Reach reach = ReachOf(std::fabs(x) + travel < SAFE_POSITION, forward && x >= 0.0);
  return RunAt(
      reach, [&](auto r) { return RenderOffset<decltype(r)::value>(table, out, count, x, step); });
}

// One whole call from the stored phase; returns the phase after it.
template <class Step>
double RenderCall(const float* table, const RenderForm& form, double phase, const float* width,
                  float* out, int32_t count, Step step, double travel, bool forward) {
  return PhaseAfter(form, RenderRun(table, form, RunningStart(form, phase), width, out, count, step,
                                    travel, forward));
}
