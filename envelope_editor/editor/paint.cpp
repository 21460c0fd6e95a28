// The paint: normalise and measure the working copy, draw it, and commit any
// pending edit to the displayed envelope's text at the end.
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"
#include "render_gdi.h"
#include "render_gdiplus.h"
#include "render_text.h"
#include "sample_count.h"

namespace {

// A sustain or repeat value that names no node counts as OFF here.
int32_t NodeOrOff(int32_t v) { return v >= 0 && v <= ENV_STAGES ? v : NODE_OFF; }

// The columns left .. right-1, kept inside the panel; false when none is left.
bool Clip(int32_t& left, int32_t& right, int32_t width) {
  if (left < 0) left = 0;
  if (right > width) right = width;
  return left < right;
}

}  // namespace

void GuiModule::Paint(int32_t device_context, SEPanel* panel) {
  m_repaint_count = 0;
  m_width = PanelWidth(panel ? panel->width : 0);
  m_height = PanelHeight(panel ? panel->height : 0);

  m_sustain = m_info->sustain;
  m_repeat = m_info->repeat;
  Normalise();
  ComputeTotals();

  // Display OFF draws nothing, but the edit is still committed.
  if (m_display_active != DISPLAY_OFF) Draw(static_cast<GfxHandle>(device_context));

  if (m_dirty == 2) Commit(m_env_index);
  m_dirty = 0;
}

// The blended rendering draws on a graphics object made for this paint.
// Without a device context, or without GDI+ in the blended rendering,
// nothing is drawn; the node positions are still measured for the mouse.
void GuiModule::Draw(GfxHandle dc) {
  const bool blended = m_fx_mode != FX_OFF;
  GfxHandle graphics = 0;
  if (dc != 0 && blended && m_gdiplus_ready) {
    if (m_gfx.GdipCreateFromHDC(dc, &graphics) != GFX_OK) graphics = 0;
    if (graphics != 0 && m_fx_mode == FX_BLEND_SMOOTH) {
      m_gfx.GdipSetSmoothingMode(dc, graphics, GFX_SMOOTHING_ANTI_ALIAS);
      m_gfx.GdipSetPixelOffsetMode(dc, graphics, GFX_PIXEL_OFFSET_HIGH_QUALITY);
      m_gfx.GdipSetInterpolationMode(dc, graphics, GFX_INTERPOLATION_HIGH_QUALITY_BICUBIC);
    }
  }
  GdiRenderer gdi(m_gfx, dc);
  GdiplusRenderer gdiplus(m_gfx, dc, graphics);
  Renderer* renderer = nullptr;
  if (dc != 0 && !blended) renderer = &gdi;
  if (graphics != 0) renderer = &gdiplus;

  const PlotFrame frame = ComputeScales(m_width, m_height);
  DrawElements(renderer, frame, blended);

  if (graphics != 0) m_gfx.GdipDeleteGraphics(dc, graphics);
}

void GuiModule::DrawElements(Renderer* r, const PlotFrame& f, bool blended) {
  const int32_t w = f.width;
  const int32_t h = f.height;
  const bool marker = m_colours[CG_MARKER].native != COLOUR_NONE;
  const int32_t stages = LimitedStages();

  if (r && m_colours[CG_BACKGROUND].native != COLOUR_NONE)
    r->Background(ColourOf(CG_BACKGROUND), w, h);

  int32_t node_x[ENV_STAGES + 1];
  for (int32_t k = 0; k <= ENV_STAGES; ++k) node_x[k] = NodeX(k, f);

  // The repeat/release region: from the repeat node to the sustain node
  // when the repeat lies before it, else from whichever is set to the edge.
  if (r && m_colours[CG_RPT_RELEASE].native != COLOUR_NONE) {
    const int32_t s = NodeOrOff(m_sustain);
    const int32_t rp = NodeOrOff(m_repeat);
    if (s != NODE_OFF || rp != NODE_OFF) {
      int32_t left, right;
      if (s == NODE_OFF) {
        left = node_x[rp];
        right = w;
      } else if (rp != NODE_OFF && rp < s) {
        left = node_x[rp];
        right = node_x[s];
      } else {
        left = node_x[s];
        right = w;
      }
      if (Clip(left, right, w)) r->Region(ColourOf(CG_RPT_RELEASE), left, right, h);
    }
  }

  if (r && marker && m_selected_node >= 1 && m_selected_node <= ENV_STAGES) {
    int32_t left = node_x[m_selected_node - 1];
    int32_t right = node_x[m_selected_node];
    if (Clip(left, right, w)) r->Highlight(ColourOf(CG_MARKER), left, right, h);
  }

  if (r) r->ZeroLine(ColourOf(CG_ENVELOPE), w, f.zero_y);

  // Sampling works in time per pixel.
  m_time_scale = m_total_time / (static_cast<float>(w) * m_zoom);
  if (r) {
    const CurveSource source{m_cum_times,  m_plot_levels, m_times,    m_shapes,     stages,
                             m_time_scale, f.scroll_px,   f.baseline, m_level_scale};
    // GDI's polygon ends one column earlier than GDI+'s.
    SampleCurve(source, w, f.zero_y, blended ? w : w - 1, m_curve);
    EnvelopeStyle style;
    style.line_style = m_line_style;
    style.colour = ColourOf(CG_ENVELOPE);
    style.shading = m_blend[BL_SHADING];
    style.shade_x = m_shade_x;
    style.shade_y = m_shade_y;
    style.outline = m_fx_mode == FX_BLEND_SMOOTH;
    style.node_x = node_x;
    style.stages = stages;
    r->Envelope(style, m_curve, w, h, f.zero_y);
  }
  m_time_scale = static_cast<float>(w) * m_zoom / m_total_time;

  // Between stages only: none at node 0 or at the last active node.
  if (r && marker) r->Markers(ColourOf(CG_MARKER), node_x + 1, stages - 1, h);

  // Anti-aliasing stops here: the zoom bar, boxes and text are crisp.
  if (r) r->EndSmoothing();

  if (r && m_display_active == DISPLAY_ZOOM)
    r->ZoomBar(ColourOf(CG_ENVELOPE), ColourOf(CG_TEXT), ZoomBarLayout(w, m_scroll, m_zoom), w);

  StoreNodes(f);
  if (!r) return;

  // Boxes on nodes 0..A, centred on the stored positions; the sustain
  // node's is filled.
  const int32_t half = m_box_px / 2;
  GfxPoint corners[ENV_STAGES + 1];
  for (int32_t k = 0; k <= stages; ++k) {
    corners[k].x = TruncatedCount(m_node_pos[k].x * static_cast<float>(w) - f.scroll_px -
                                  static_cast<float>(half));
    corners[k].y =
        TruncatedCount(m_node_pos[k].y * static_cast<float>(h) - static_cast<float>(half));
  }
  const int32_t filled = m_sustain >= 0 && m_sustain <= stages ? m_sustain : -1;
  r->Boxes(ColourOf(CG_BOXES), corners, stages + 1, filled, m_box_px);

  if (m_screen_info != SCREEN_INFO_NONE && m_drag_node >= 0) {
    const int32_t n = m_selected_node;
    const bool stage = n >= 1 && n <= ENV_STAGES;
    const double time = stage ? static_cast<double>(m_times[n - 1]) * 10.0 : 0.0;
    const double level = static_cast<double>(stage ? m_levels[n - 1] : m_start_level) * 10.0;
    char text[SCREEN_INFO_CHARS];
    const int32_t length = ScreenInfoText(text, m_screen_info == SCREEN_INFO_TOTAL, time, level,
                                          static_cast<double>(m_total_pin));
    r->Text(ColourOf(CG_TEXT), text, length, m_display_active == DISPLAY_ZOOM, w);
  }
}

int32_t GuiModule::NodeX(int32_t k, const PlotFrame& f) const {
  return TruncatedCount(m_cum_times[k] * m_time_scale - f.scroll_px);
}

RenderColour GuiModule::ColourOf(int32_t group) const {
  return RenderColour{m_colours[group].native, m_blend[GroupPins(group).blend]};
}
