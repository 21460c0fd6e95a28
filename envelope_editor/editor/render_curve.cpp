#include "render_curve.h"

#include "curve_shapes.h"
#include "sample_count.h"

namespace {

// The stage that holds time t: the first whose end lies beyond t, else the
// last active one, so that columns past the end stay on its level.
int32_t StageAt(const CurveSource& s, float t) {
  for (int32_t j = 1; j <= s.stages; ++j)
    if (t < s.cum_times[j]) return j;
  return s.stages;
}

}  // namespace

void SampleCurve(const CurveSource& s, int32_t width, int32_t zero_y, int32_t closing_x,
                 GfxPoint* points) {
  points[0] = GfxPoint{0, zero_y};
  for (int32_t x = 0; x < width; ++x) {
    const float t = (static_cast<float>(x) + s.scroll_px) * s.time_per_pixel;
    const int32_t j = StageAt(s, t);
    const float length = s.times[j - 1];
    // A stage of no length sits at its end level.
    const float p = length == 0.0f ? 1.0f : (t - s.cum_times[j - 1]) / length;
    const double from = s.levels[j - 1];
    const double v = from + (s.levels[j] - from) * ShapeValue(s.shapes[j - 1], p);
    points[x + 1] = GfxPoint{x, NearestCount(s.baseline - v * s.level_scale)};
  }
  points[width + 1] = GfxPoint{closing_x, zero_y};
  points[width + 2] = GfxPoint{0, zero_y};
}
