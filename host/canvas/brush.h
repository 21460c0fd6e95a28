// What a fill or stroke is painted with: one colour, or a linear gradient
// between two points, repeated beyond them as tiles or mirrored tiles.
#pragma once

#include <cstdint>

#include "canvas/coverage_mask.h"

namespace modhost {

struct Brush {
  enum class Kind { Solid, Gradient } kind = Kind::Solid;
  uint32_t argb = 0xFF000000u;  // Solid
  PointF from{0, 0}, to{0, 0};  // Gradient: `from_argb` at `from`, `to_argb` at `to`
  uint32_t from_argb = 0, to_argb = 0;
  int32_t wrap = 0;  // GFX_WRAP_TILE or GFX_WRAP_TILE_FLIP_X

  static Brush Solid(uint32_t argb);
  // The colour at a point of the drawing's own coordinates.
  uint32_t At(float x, float y) const;
};

// A GDI COLORREF (0x00BBGGRR) as an opaque ARGB colour.
uint32_t ArgbFromColorref(uint32_t colour);

}  // namespace modhost
