// Where a mouse position lies in the editor panel: in the box of a node,
// over a stage, or on the zoom bar's buttons and track.
#pragma once

#include <cstdint>

#include "gfx.h"

// Mouse flags the editor tests, as the platform reports them.
constexpr int32_t MOUSE_SHIFT = 0x4;
constexpr int32_t MOUSE_CONTROL = 0x8;

// The rectangle in which a click takes the box of a node centred at
// (cx, cy): a pixel wider and two pixels taller than the box as drawn, so
// the box's far edges are inside.
GfxRect NodeHitRect(float cx, float cy, int32_t box_px);

// The stage 1..stages that column x lies over: the first whose end node is
// right of x. 0 when x lies beyond the last node.
int32_t StageAt(int32_t x, const float cum_times[9], int32_t stages, float pixels_per_unit,
                float scroll_px);

// The parts of the zoom band, from the left: the plot (whose stages open
// the menu), the scroll track, the minus and the plus button.
enum ZoomBandPart : int32_t {
  ZOOM_BAND_PLOT,
  ZOOM_BAND_TRACK,
  ZOOM_BAND_MINUS,
  ZOOM_BAND_PLUS,
};
ZoomBandPart ZoomBandPartAt(int32_t x, int32_t width);

// The scroll position that centres the thumb on column x of the track (not
// yet limited).
float ScrollAtColumn(int32_t x, int32_t width, float zoom);
