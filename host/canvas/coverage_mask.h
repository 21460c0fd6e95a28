// Shapes turned into per-pixel coverage (0..1), then painted once: filled
// polygons with the alternate (even-odd) rule, and strokes built from
// them. Coverage is sampled at pixel centres, on a 4 x 4 grid of points
// per pixel when anti-aliased; shapes drawn into one mask join by the
// greater coverage, so a stroke's overlapping pieces are painted once.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/rgba_image.h"

namespace modhost {

struct PointF {
  float x;
  float y;
};

class CoverageMask {
 public:
  CoverageMask(int32_t width, int32_t height);

  void FillPolygon(const std::vector<PointF>& points, bool anti_alias);
  // A straight piece of a stroke of this width, flat at both ends.
  void StrokeSegment(PointF from, PointF to, float width, bool anti_alias);
  // A polyline: its segments, with the joins filled for wide strokes.
  void StrokePolyline(const std::vector<PointF>& points, float width, bool anti_alias);
  // One pixel each, the last point excluded (the GDI one-pixel pen).
  void PixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Blends `colour_at(x, y)` into every covered pixel and clears the mask.
  void PaintInto(RgbaImage& image, const std::function<uint32_t(int32_t, int32_t)>& colour_at);

 private:
  void Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void Set(int32_t x, int32_t y, float coverage);

  int32_t m_width;
  int32_t m_height;
  std::vector<float> m_coverage;
  std::vector<int32_t> m_row_counts;
  std::vector<float> m_crossings;
  // The rectangle drawn into since the last paint (empty when right <= left).
  int32_t m_left, m_top, m_right, m_bottom;
};

}  // namespace modhost
