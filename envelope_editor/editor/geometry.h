// How envelope time and level map to panel pixels: the panel width cap, the
// vertical range, zoom factors, the scroll limit and the zoom bar's layout.
#pragma once

#include <cstdint>

// Panels are drawn and hit-tested at most this wide.
constexpr int32_t MAX_PANEL_WIDTH = 800;
// Rows at the top of the panel that hold the zoom bar in zoom mode.
constexpr int32_t ZOOM_BAR_ROWS = 11;
constexpr int32_t ZOOM_INDEX_MAX = 10;

// W: the reported width, at most 800; a negative size counts as 0.
int32_t PanelWidth(int32_t reported);
int32_t PanelHeight(int32_t reported);

// Bottom and top of the plotted levels.
struct LevelBounds {
  float lo;
  float hi;
};

// 0 and the nine node levels (or, in the FixY modes, the minimum and maximum
// level), with the top raised to the maximum level, or to 1.0 when that is
// higher.
LevelBounds VerticalRange(const float levels[9], bool fix_y, float min_level, float max_level);

// The "Zoom" menu entries: OFF and 100% are 1.0, 200% to 1000% are 2 to 10.
float ZoomFactor(int32_t zoom_index);

// The scroll position limited to 0 .. 1 - 1/zoom.
float LimitScroll(float scroll, float zoom);

// The zoom bar on rows 1..9 at the panel's right edge (right edges
// excluded): a 48-pixel scroll track with its thumb, a minus and a plus
// button.
struct ZoomBar {
  int32_t track_left;
  int32_t track_right;
  int32_t thumb_left;
  int32_t thumb_right;
  int32_t minus_left;
  int32_t minus_right;
  int32_t plus_left;
  int32_t plus_right;
};
ZoomBar ZoomBarLayout(int32_t width, float scroll, float zoom);
