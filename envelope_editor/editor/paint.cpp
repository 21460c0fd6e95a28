// The paint: normalise and measure the working copy, draw it, and commit any
// pending edit to the displayed envelope's text at the end.
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"

void GuiModule::Paint(int32_t device_context, SEPanel* panel) {
  m_repaint_count = 0;
  m_width = PanelWidth(panel ? panel->width : 0);
  m_height = PanelHeight(panel ? panel->height : 0);

  m_sustain = m_info->sustain;
  m_repeat = m_info->repeat;
  Normalise();
  ComputeTotals();

  const GfxHandle dc = static_cast<GfxHandle>(device_context);
  GfxHandle graphics = 0;
  if (m_display_active != DISPLAY_OFF) {
    // The blended rendering draws through GDI+; without a device context or
    // without GDI+ nothing is drawn, but the paint still measures and commits.
    if (dc != 0 && m_gdiplus_ready && m_fx_mode != FX_OFF) {
      if (m_gfx.GdipCreateFromHDC(dc, &graphics) != GFX_OK) graphics = 0;
      if (graphics != 0 && m_fx_mode == FX_BLEND_SMOOTH) {
        m_gfx.GdipSetSmoothingMode(dc, graphics, GFX_SMOOTHING_ANTI_ALIAS);
        m_gfx.GdipSetPixelOffsetMode(dc, graphics, GFX_PIXEL_OFFSET_HIGH_QUALITY);
        m_gfx.GdipSetInterpolationMode(dc, graphics, GFX_INTERPOLATION_HIGH_QUALITY_BICUBIC);
      }
    }
    const PlotFrame frame = ComputeScales(m_width, m_height);
    StoreNodes(frame);
  }

  if (graphics != 0) m_gfx.GdipDeleteGraphics(dc, graphics);
  if (m_dirty == 2) Commit(m_env_index);
  m_dirty = 0;
}
