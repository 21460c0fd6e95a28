// The envelope as the panel draws it: one level per pixel column, turned
// into the integer points of the curve buffer that the fill, the line and
// the shading of a paint share.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "gfx.h"

// Entry 0 and the last two entries close the curve on the zero line.
constexpr int32_t CURVE_POINTS = MAX_PANEL_WIDTH + 3;

struct CurveSource {
  const float* cum_times;  // time at nodes 0..8
  const float* levels;     // level of nodes 0..8
  const float* times;      // T[1..8]
  const int16_t* shapes;   // S[1..8]
  int32_t stages;          // A, 1..8
  float time_per_pixel;
  float scroll_px;
  float baseline;     // B: a level v lies at y = B - v x level scale
  float level_scale;  // pixels per level unit
};

// Fills `points` (width + 3 entries, width at most MAX_PANEL_WIDTH):
// entry 0 is (0, zero_y), entry x + 1 the curve at column x, entry width + 1
// is (closing_x, zero_y) and entry width + 2 is (0, zero_y).
void SampleCurve(const CurveSource& source, int32_t width, int32_t zero_y, int32_t closing_x,
                 GfxPoint* points);
