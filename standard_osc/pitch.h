// Pitch to phase increment and to band-limit frequency, and the harmonic
// count that follows from them. Process-wide tables, shared by every
// oscillator instance and rebuilt when an instance opens at a new rate.
#pragma once

#include <cstdint>

#include "fast_math.h"

struct FinePoint {
  float slope;
  float value;
};

// One pitch step's fine segment already scaled by its octave, the pair a
// lookup reads together.
struct alignas(16) StepSegment {
  double slope;
  double value;
};

constexpr int32_t OCTAVE_RANGE = 30;  // OctaveTable covers 2^-30 .. 2^30
constexpr int32_t LIMIT_HZ_ENTRIES = 7200;
constexpr int32_t LIMIT_HZ_CENTRE = 3600;  // 0 V = 13.75 Hz

// Steps (256 per volt) whose segments lie inside OctaveTable: -30 V up to
// the last step below +31 V.
constexpr int32_t OCTAVE_STEP_LOW = -OCTAVE_RANGE * 256;
constexpr int32_t OCTAVE_STEP_HIGH = (OCTAVE_RANGE + 1) * 256 - 1;
constexpr int32_t OCTAVE_STEPS = OCTAVE_STEP_HIGH - OCTAVE_STEP_LOW + 1;

struct PitchTables {
  float built_rate;
  double base_increment;  // 13.75 Hz in cycles per sample
  float khz_factor;
  float hz_factor;
  float OctaveTable[2 * OCTAVE_RANGE + 1];  // index k + 30
  FinePoint FineTable[256];
  float LimitHzTable[LIMIT_HZ_ENTRIES];
  // For the sample loops, each step's fine segment already scaled by its
  // octave, in doubles, index g - OCTAVE_STEP_LOW. The octave factors are
  // powers of two, so (f * slope + value) * octave rounds to exactly
  // f * (slope * octave) + value * octave: one lookup per sample instead of
  // two, and one product less.
  StepSegment step[OCTAVE_STEPS];
  // The least float pitch whose position reaches step g, same index, and one
  // more for the end of the last step: a float v lies on step g exactly when
  // step_start[g] <= v < step_start[g + 1], which four samples test at once.
  float step_start[OCTAVE_STEPS + 1];
};

extern PitchTables g_pitch_tables;

// The factors follow every open; the tables only a change of rate.
void BuildPitchTables(float sample_rate);

enum class Rounding { NEAREST, DOWN };

// The positions those segments reach: rounding to nearest reads the first
// one from half a step below its start, and the last one runs to +31 V.
constexpr double OCTAVE_POSITION_LOW = OCTAVE_STEP_LOW - 0.5;
constexpr double OCTAVE_POSITION_HIGH = OCTAVE_STEP_HIGH + 1.0;

// Volts per octave (1.0 = 10 V, 0 V = 13.75 Hz) to cycles per sample, with
// the per-step table given from step 0. A sample loop takes its address
// once.
template <Rounding RULE>
inline double OctaveIncrement(float v, const StepSegment* step) {
  double x = static_cast<double>(v) * 2560.0;
  // Pitches beyond the tables stop at their ends; NaN goes low. After this
  // x lies far inside the 32-bit range.
  x = x >= OCTAVE_POSITION_LOW ? x : OCTAVE_POSITION_LOW;
  x = x <= OCTAVE_POSITION_HIGH ? x : OCTAVE_POSITION_HIGH;
  // The step is held inside the tables after rounding, so that the first
  // and the last step keep their fraction.
  int32_t g = RULE == Rounding::NEAREST ? RoundInRange(x) : FloorInRange(x);
  g = g < OCTAVE_STEP_LOW ? OCTAVE_STEP_LOW : g;
  g = g > OCTAVE_STEP_HIGH ? OCTAVE_STEP_HIGH : g;
  return (x - g) * step[g].slope + step[g].value;
}

template <Rounding RULE>
inline double OctaveIncrement(float v) {
  return OctaveIncrement<RULE>(v, g_pitch_tables.step - OCTAVE_STEP_LOW);
}

inline double OctaveIncrement(float v, Rounding rule) {
  return rule == Rounding::NEAREST ? OctaveIncrement<Rounding::NEAREST>(v)
                                   : OctaveIncrement<Rounding::DOWN>(v);
}

enum : int16_t {
  PITCH_MODE_OCT = 0,
  PITCH_MODE_KHZ = 1,
  PITCH_MODE_HZ = 2,
};

// Frequency in Hz of a pitch value in the given mode, for the band limit.
float LimitFrequency(float e, int16_t pitch_mode);

// Number of harmonics, 1..maximum, that stay below the limit at frequency f.
uint32_t HarmonicCount(float limit, float f, uint32_t maximum);
