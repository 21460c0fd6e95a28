// Integer helpers of the drawing. Coordinates come from levels and sizes a
// patch can set to anything; sums and differences of them saturate instead
// of overflowing.
#pragma once

#include <cstdint>

#include "gfx.h"

inline int32_t Saturated(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int32_t SaturatedSum(int32_t a, int32_t b) { return Saturated(static_cast<int64_t>(a) + b); }

// The five points of a box outline from its top-left corner, back to the
// start: its far edges lie `box` pixels from the near ones.
inline void BoxOutline(GfxPoint corner, int32_t box, GfxPoint out[5]) {
  const int32_t far_x = SaturatedSum(corner.x, box);
  const int32_t far_y = SaturatedSum(corner.y, box);
  out[0] = corner;
  out[1] = GfxPoint{far_x, corner.y};
  out[2] = GfxPoint{far_x, far_y};
  out[3] = GfxPoint{corner.x, far_y};
  out[4] = corner;
}
