#include "canvas/brush.h"

#include <cmath>

#include "envelope_editor/gfx/canvas.h"

namespace modhost {

Brush Brush::Solid(uint32_t argb) {
  Brush brush;
  brush.argb = argb;
  return brush;
}

uint32_t Brush::At(float x, float y) const {
  if (kind == Kind::Solid) return argb;
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0.0f ? ((x - from.x) * dx + (y - from.y) * dy) / length2 : 0.0f;
  if (wrap == GFX_WRAP_TILE_FLIP_X) {
    // Every other tile mirrored: the colours run back and forth.
    t = std::fmod(t, 2.0f);
    if (t < 0.0f) t += 2.0f;
    if (t > 1.0f) t = 2.0f - t;
  } else {
    t -= std::floor(t);
  }
  // Colours mix weighted by their opacity, as GDI+ blends them: a fade to
  // transparent keeps its hue and loses only its opacity.
  const float weight_from = static_cast<float>(from_argb >> 24) * (1.0f - t);
  const float weight_to = static_cast<float>(to_argb >> 24) * t;
  const float alpha = weight_from + weight_to;
  if (alpha < 1.0f) return 0;
  uint32_t out = static_cast<uint32_t>(std::lround(alpha)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const float a = static_cast<float>((from_argb >> shift) & 0xFF);
    const float b = static_cast<float>((to_argb >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround((a * weight_from + b * weight_to) / alpha)) << shift;
  }
  return out;
}

uint32_t ArgbFromColorref(uint32_t colour) {
  return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

}  // namespace modhost
