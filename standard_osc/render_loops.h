// The oscillator's sample loops, shared by the block-pitch and the
// sample-pitch kernels. Each loop comes in two versions: the checked one
// reads through Lookup, which brings any position back into the 32-bit range
// first; the other reads through LookupInRange and runs when a bound taken
// once per call shows that no position of the call can leave that range.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fast_math.h"
#include "table_lookup.h"

constexpr double CYCLE = TABLE_CYCLE;

// Bounded positions stay below this magnitude; the rest of the 32-bit range
// absorbs the rounding of a call's running sum.
constexpr double SAFE_POSITION = 1073741824.0;  // 2^30

template <bool CHECKED>
inline double Read(const float* table, double position) {
  if constexpr (CHECKED) {
    return Lookup(table, position);
  } else {
    return LookupInRange(table, position);
  }
}

// Whether every |v[k]| < 2^20, so that v[k] * CYCLE stays below
// SAFE_POSITION; NaN fails. Adding BIAS to a magnitude's bit pattern sets
// the top bit exactly from 2^20 up; four lanes at a time, without branches.
inline bool AllBelowTwoToTwenty(const float* v, int32_t count) {
  constexpr uint32_t MAGNITUDE = 0x7FFFFFFFu;
  constexpr uint32_t BIAS = 0x80000000u - 0x49800000u;  // 0x49800000 is 2^20
  uint32_t lanes[4] = {0, 0, 0, 0};
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    uint32_t bits[4];
    std::memcpy(bits, v + k, sizeof bits);
    for (int32_t j = 0; j < 4; ++j) lanes[j] |= (bits[j] & MAGNITUDE) + BIAS;
  }
  for (; k < count; ++k) {
    uint32_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    lanes[0] |= (bits & MAGNITUDE) + BIAS;
  }
  return ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) & 0x80000000u) == 0;
}

// Pulse: the waveform at the width ahead of the position minus the waveform
// at the position. Positions in table samples; returns the position after.
template <bool CHECKED, class Step>
inline double RenderPulse(const float* table, const float* width, float* out, int32_t count,
                          double q, Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] =
        static_cast<float>(Read<CHECKED>(table, width[k] * CYCLE + q) - Read<CHECKED>(table, q));
    q += step(k);
  }
  return q;
}

// Phase modulation: the width added to the phase (in cycles) per sample.
template <bool CHECKED, class Step>
inline double RenderModulated(const float* table, const float* width, float* out, int32_t count,
                              double p, Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<float>(Read<CHECKED>(table, (width[k] + p) * CYCLE));
    p += step(k);
  }
  return p;
}

// A constant offset, already in x; x times unit is the table position.
template <bool CHECKED, class Step>
inline double RenderOffset(const float* table, float* out, int32_t count, double x, double unit,
                           Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<float>(Read<CHECKED>(table, x * unit));
    x += step(k);
  }
  return x;
}

// One call of a table waveform from the stored phase; returns the phase
// after it. step(k) is the k-th advance, at most largest_step in magnitude;
// for pulses it is in table samples, otherwise in cycles, and in offset
// units (1 or CYCLE) for a constant offset, whose running value is the phase
// times offset_units.
template <class Step>
double RenderCall(const float* table, bool pulse, bool modulated, double phase, const float* width,
                  float* out, int32_t count, Step step, double largest_step, double offset_units) {
  const double travel = count * largest_step;
  if (pulse) {
    const double q = phase * CYCLE;
    const bool safe = std::fabs(q) + travel < SAFE_POSITION && AllBelowTwoToTwenty(width, count);
    const double end = safe ? RenderPulse<false>(table, width, out, count, q, step)
                            : RenderPulse<true>(table, width, out, count, q, step);
    return Fraction(end / CYCLE);
  }
  if (modulated) {
    const bool safe =
        (std::fabs(phase) + travel) * CYCLE < SAFE_POSITION && AllBelowTwoToTwenty(width, count);
    const double end = safe ? RenderModulated<false>(table, width, out, count, phase, step)
                            : RenderModulated<true>(table, width, out, count, phase, step);
    return Fraction(end);
  }
  const double w = width[0];
  const double x = (phase + w) * offset_units;
  const double unit = CYCLE / offset_units;
  const bool safe = (std::fabs(x) + travel) * unit < SAFE_POSITION;
  const double end = safe ? RenderOffset<false>(table, out, count, x, unit, step)
                          : RenderOffset<true>(table, out, count, x, unit, step);
  return Fraction(end / offset_units - w);
}
