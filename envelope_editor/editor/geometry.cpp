/*
 * Turns the panel size, the node levels, the zoom and the scroll into the bounds and pixel columns
 * that the paint and mouse code use. The functions keep no state.
 */
#include "geometry.h"

#include "sample_count.h"

int32_t PanelWidth(int32_t reported) {
  if (reported < 0) return 0;
  return reported < MAX_PANEL_WIDTH ? reported : MAX_PANEL_WIDTH;
}

int32_t PanelHeight(int32_t reported) { return reported < 0 ? 0 : reported; }

LevelBounds VerticalRange(const float levels[9], bool fix_y, float min_level, float max_level) {
  // Both bounds start at 0, so without FixY the zero line is always inside the range. For example,
  // levels 0.2..0.8 give lo 0.
  LevelBounds r{0.0f, 0.0f};
  if (fix_y) {
    r.lo = min_level;
    r.hi = max_level;
  } else {
    for (int32_t k = 0; k < 9; ++k) {
      if (levels[k] < r.lo) r.lo = levels[k];
      if (levels[k] > r.hi) r.hi = levels[k];
    }
  }
  // With max_level 0.5 and levels at most 0.3, hi becomes 0.5. With max_level 2.0, top is capped
  // at 1.0.
  const float top = max_level >= 1.0f ? 1.0f : max_level;
  if (top > r.hi) r.hi = top;
  return r;
}

float ZoomFactor(int32_t zoom_index) {
  if (zoom_index <= 1) return 1.0f;
  return static_cast<float>(zoom_index < ZOOM_INDEX_MAX ? zoom_index : ZOOM_INDEX_MAX);
}

float LimitScroll(float scroll, float zoom) {
  // Zoom 4 gives a bound of 0.75, and zoom 1 gives 0, which means no scrolling.
  const float bound = 1.0f - 1.0f / zoom;
  if (scroll < 0.0f) return 0.0f;
  if (scroll > bound) return bound;
  return scroll;
}

ZoomBar ZoomBarLayout(int32_t width, float scroll, float zoom) {
  ZoomBar bar;
  bar.track_left = width - 69;
  bar.track_right = width - 21;
  // With width 800, scroll 0.5 and zoom 4, the track is 731..779, the thumb left is 731+24 = 755
  // and the thumb right is 755+12+1 = 768.
  bar.thumb_left = TruncatedCount(static_cast<float>(bar.track_left) + scroll * 48.0f);
  bar.thumb_right = TruncatedCount(static_cast<float>(bar.thumb_left) + 48.0f / zoom + 1.0f);
  bar.minus_left = width - 19;
  bar.minus_right = width - 11;
  bar.plus_left = width - 9;
  bar.plus_right = width - 1;
  return bar;
}
