/*
 * Maps a mouse column or point to a node box, a stage, a zoom-bar part or a scroll position, all
 * in panel pixels, without keeping state.
 */
#include "hit_test.h"

#include "sample_count.h"

GfxRect NodeHitRect(float cx, float cy, int32_t box_px) {
  // With box_px 4 and centre (10.0, 20.0), half is 2, giving columns 8..13 and rows 18..24.
  const int32_t half = box_px / 2;
  GfxRect r;
  r.left = TruncatedCount(cx - static_cast<float>(half));
  r.right = TruncatedCount(static_cast<double>(cx + static_cast<float>(half)) + 1.0);
  r.top = TruncatedCount(cy - static_cast<float>(half));
  r.bottom = TruncatedCount(static_cast<double>(cy + static_cast<float>(half)) + 2.0);
  return r;
}

int32_t StageAt(int32_t x, const float cum_times[9], int32_t stages, float pixels_per_unit,
                float scroll_px) {
  const float column = static_cast<float>(x);
  // Index c of cum_times is node c's time, so index 0 is skipped. The cap at 8 keeps reads inside
  // the nine entries.
  for (int32_t c = 1; c <= stages && c <= 8; ++c)
    if (column < cum_times[c] * pixels_per_unit - scroll_px) return c;
  return 0;
}

// The track is 48 columns from W-69, then a gap, the minus button from
// W-20 and the plus button from W-10.
ZoomBandPart ZoomBandPartAt(int32_t x, int32_t width) {
  const int32_t bar = width - 69;
  // With width 800 the bar starts at 731: plus is 790 and up, minus is 780..789, and the track is
  // 731..779.
  if (x > bar + 58) return ZOOM_BAND_PLUS;
  if (x > bar + 48) return ZOOM_BAND_MINUS;
  if (x >= bar) return ZOOM_BAND_TRACK;
  return ZOOM_BAND_PLOT;
}

float ScrollAtColumn(int32_t x, int32_t width, float zoom) {
  const int32_t bar = width - 69;
  // Subtracting half the thumb's width centres it. Width 800, zoom 4, x 761 gives (30-6)/48 = 0.5.
  return (static_cast<float>(x - bar) - 24.0f / zoom) / 48.0f;
}
