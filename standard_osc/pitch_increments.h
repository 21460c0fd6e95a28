// A whole call's pitch samples to increments at once, for the sample-pitch
// kernel: the same arithmetic as the one-sample conversions, sample for
// sample, with several samples in flight, so the conversion costs a few
// instructions per sample instead of one long dependent chain each.
#pragma once

#include <cstdint>

// What the sample loop needs to know of a call's increments before it runs.
struct IncrementSpan {
  // The sum of |inc[k]|: how far the position can travel in the call. NaN or
  // infinite when an increment is.
  float travel;
  // Whether no increment is negative (or NaN), so that a position that
  // starts at or above zero stays there.
  bool forward;
};

// inc[k] = float(OctaveIncrement<DOWN>(pitch[k] + adjust[k]) * scale), scale a
// power of two (1 for cycles, the table length for table samples).
IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   int32_t count, double scale);

// inc[k] = float((pitch[k] + adjust[k]) * factor * scale), the linear modes.
IncrementSpan LinearIncrements(const float* pitch, const float* adjust, float* inc, int32_t count,
                               double factor, double scale);
