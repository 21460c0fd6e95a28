// The oscillator's sample loops, shared by the block-pitch and the
// sample-pitch kernels. Each loop comes in versions by what a bound taken once
// per call shows of its positions: the checked one reads through Lookup,
// which brings any position back into the 32-bit range first; inside that
// range LookupInRange needs no check; and positions that also never go below
// zero floor by truncation alone.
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
template <Reach REACH, class Step>
inline double RenderPulse(const float* table, const float* width, float* out, int32_t count,
                          double q, Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<float>(Read<REACH>(table, width[k] * CYCLE + q) - Read<REACH>(table, q));
    q += step(k);
  }
  return q;
}

// Phase modulation: the width added to the phase (in cycles) per sample.
template <Reach REACH, class Step>
inline double RenderModulated(const float* table, const float* width, float* out, int32_t count,
                              double p, Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<float>(Read<REACH>(table, (width[k] + p) * CYCLE));
    p += step(k);
  }
  return p;
}

// A constant offset, already in x; x times unit is the table position.
template <Reach REACH, class Step>
inline double RenderOffset(const float* table, float* out, int32_t count, double x, double unit,
                           Step step) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<float>(Read<REACH>(table, x * unit));
    x += step(k);
  }
  return x;
}

// One call of a table waveform from the stored phase; returns the phase
// after it. step(k) is the k-th advance; the advances' magnitudes sum to at
// most travel, and none is negative or NaN when forward is set. For pulses
// they are in table samples, otherwise in cycles, and in offset units (1 or
// CYCLE) for a constant offset, whose running value is the phase times
// offset_units.
template <class Step>
double RenderCall(const float* table, bool pulse, bool modulated, double phase, const float* width,
                  float* out, int32_t count, Step step, double travel, bool forward,
                  double offset_units) {
  if (pulse) {
    const double q = phase * CYCLE;
    const bool safe = std::fabs(q) + travel < SAFE_POSITION && AllBelowTwoToTwenty(width, count);
    const double end = safe ? RenderPulse<Reach::INT32>(table, width, out, count, q, step)
                            : RenderPulse<Reach::ANY>(table, width, out, count, q, step);
    return Fraction(end / CYCLE);
  }
  if (modulated) {
    const bool safe =
        (std::fabs(phase) + travel) * CYCLE < SAFE_POSITION && AllBelowTwoToTwenty(width, count);
    const double end = safe ? RenderModulated<Reach::INT32>(table, width, out, count, phase, step)
                            : RenderModulated<Reach::ANY>(table, width, out, count, phase, step);
    return Fraction(end);
  }
  const double w = width[0];
  const double x = (phase + w) * offset_units;
  const double unit = CYCLE / offset_units;
  double end;
  if (!((std::fabs(x) + travel) * unit < SAFE_POSITION))
    end = RenderOffset<Reach::ANY>(table, out, count, x, unit, step);
  else if (forward && x >= 0.0)
    end = RenderOffset<Reach::FORWARD>(table, out, count, x, unit, step);
  else
    end = RenderOffset<Reach::INT32>(table, out, count, x, unit, step);
  return Fraction(end / offset_units - w);
}
