// A whole call's pitch samples to increments at once, for the sample-pitch
// kernel: the same arithmetic as the one-sample conversions, sample for
// sample, with several samples in flight, so the conversion costs a few
// instructions per sample instead of one long dependent chain each.
#pragma once

#include <cstdint>

#include "vectors.h"

// What the sample loop needs to know of a call's increments before it runs.
struct IncrementSpan {
  // At least the sum of |inc[k]|: how far the position can travel in the
  // call. NaN or infinite when an increment is.
  float travel;
  // Whether no increment is negative (or NaN), so that a position that
  // starts at or above zero stays there.
  bool forward;
};

// inc[k] = float(OctaveIncrement<DOWN>(pitch[k] + adjust[k]) * scale), scale a
// power of two (1 for cycles, the table length for table samples), on the
// chosen vectors; and advance[k] = inc[k] * unit as a double, unit a
// power of two: what the sample loop adds, in its own unit, widened here
// four at a time. travel (in the unit of inc) is at least the sum of the
// increments and at most about 1 % above count times the largest of them:
// it comes from the ends of the segments of the steps the conversion kept at
// hand, which lie up to two steps (2^(2/256)) above the samples.
IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   double* advance, int32_t count, double scale, double unit);

// The same on the given instructions; AVX only where AvxAvailable().
IncrementSpan OctaveIncrementsDown(const float* pitch, const float* adjust, float* inc,
                                   double* advance, int32_t count, double scale, double unit,
                                   Vectors vectors);

// inc[k] = float((pitch[k] + adjust[k]) * factor * scale), the linear modes,
// and advance[k] = inc[k] * unit as above; travel is the sum of the
// magnitudes.
IncrementSpan LinearIncrements(const float* pitch, const float* adjust, float* inc, double* advance,
                               int32_t count, double factor, double scale, double unit);
