#include "mouse_steps.h"

#include <cmath>

namespace {

// The nearest whole number, halves to even, without the library call that
// rounding a double costs on this target: adding and removing 2^52 leaves
// no fraction. From 2^52 on every double is whole already (infinities and
// NaN pass unchanged).
double NearestWhole(double x) {
  const double two52 = 4503599627370496.0;
  if (!(std::fabs(x) < two52)) return x;
  return x >= 0.0 ? (x + two52) - two52 : (x - two52) + two52;
}

}  // namespace

DragSteps StepsPerPixel(bool ultra, float factor, float total_time, int32_t width, float zoom,
                        float level_range, int32_t height) {
  if (ultra) return DragSteps{FINEST_STEP, FINEST_STEP};
  // A panel of no size has no pixels to share out: one pixel stands in.
  const float visible = static_cast<float>(width) * zoom;
  const float rows = static_cast<float>(height);
  DragSteps s;
  s.time = total_time / (visible >= 1.0f ? visible : 1.0f) * factor;
  s.level = level_range == 0.0f ? 1.0f : level_range / (rows >= 1.0f ? rows : 1.0f) * factor;
  s.level = OnLevelGrid(s.level);
  return s;
}

float OnLevelGrid(float v) {
  return static_cast<float>(NearestWhole(static_cast<double>(v) * 100000.0) * 0.00001);
}

float LimitLevel(float v, float min_level, float max_level) {
  if (v > max_level) return max_level;
  if (v < min_level) return min_level;
  return v;
}
