// The working copy as the panel shows it: normalisation before every paint,
// totals, the vertical and horizontal scales, node positions, zoom and
// scroll.
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"
#include "sample_count.h"

// Below eight active stages the text must still end on the last active
// level, since the DSP object outputs level[7] once the envelope has ended:
// the inactive stages are made flat and instant.
void GuiModule::Normalise() {
  const int32_t a = m_active_stages;
  if (a < 1 || a >= ENV_STAGES) return;
  if (m_amp_mode != AMP_OFF) {
    m_levels[a - 1] = 0.0f;
    if (m_amp_mode == AMP_FULL) {
      m_start_level = 0.0f;
      if (m_times[0] < m_min_amp_time) m_times[0] = m_min_amp_time;
    }
  }
  for (int32_t k = a + 1; k <= ENV_STAGES; ++k) {
    m_times[k - 1] = 0.0f;
    m_levels[k - 1] = m_levels[a - 1];
  }
}

void GuiModule::ComputeTotals() {
  m_cum_times[0] = 0.0f;
  m_plot_levels[0] = m_start_level;
  for (int32_t k = 1; k <= ENV_STAGES; ++k) {
    m_cum_times[k] = m_cum_times[k - 1] + m_times[k - 1];
    m_plot_levels[k] = m_levels[k - 1];
  }
  m_total_time = m_cum_times[ENV_STAGES];
  // An envelope of no length is drawn one unit long: nothing divides by 0.
  if (m_total_time == 0.0f) m_total_time = 1.0f;
  const float shown = static_cast<float>(m_total_time * 10.0);
  if (shown != m_total_pin) {
    m_busy = 1;
    m_total_pin = shown;
    Pin(EP_TOTAL_TIME).SetFloat(m_total_pin);
    m_busy = 0;
  }
}

GuiModule::PlotFrame GuiModule::ComputeScales(int32_t width, int32_t height) {
  PlotFrame f;
  f.width = width;
  f.height = height;
  f.plot_height = m_display_active == DISPLAY_ZOOM ? height - ZOOM_BAR_ROWS : height;
  const bool fix_y = m_display_mode >= 4 && m_display_mode <= 7;
  const LevelBounds bounds = VerticalRange(m_plot_levels, fix_y, m_min_level, m_max_level);
  m_level_range = bounds.hi - bounds.lo;
  m_level_scale = m_level_range == 0.0f ? 1.0f : static_cast<float>(f.plot_height) / m_level_range;
  f.lo = bounds.lo;
  f.baseline = static_cast<float>(height) + bounds.lo * m_level_scale;
  f.zero_y = TruncatedCount(f.baseline);
  m_time_scale = static_cast<float>(width) * m_zoom / m_total_time;
  f.scroll_px = static_cast<float>(width) * m_zoom * m_scroll;
  return f;
}

// Fractions of the panel, so that hit tests can scale them back to whatever
// size the panel has by then. A panel of no width or height has no
// fractions: its nodes are kept at 0.
void GuiModule::StoreNodes(const PlotFrame& f) {
  const float w = static_cast<float>(f.width);
  const float h = static_cast<float>(f.height);
  const float pixels_per_unit = w * m_zoom / m_total_time;
  for (int32_t k = 0; k <= ENV_STAGES; ++k) {
    m_node_pos[k].x = f.width > 0 ? m_cum_times[k] * pixels_per_unit / w : 0.0f;
    m_node_pos[k].y = f.height > 0 ? (f.baseline - m_plot_levels[k] * m_level_scale) / h : 0.0f;
  }
}

void GuiModule::SetZoomIndex(int32_t zoom_index) {
  if (zoom_index < 0) zoom_index = 0;
  if (zoom_index > ZOOM_INDEX_MAX) zoom_index = ZOOM_INDEX_MAX;
  m_zoom_index = zoom_index;
  m_zoom = ZoomFactor(zoom_index);
  m_scroll = LimitScroll(m_scroll, m_zoom);
}

void GuiModule::SetScroll(float scroll) { m_scroll = LimitScroll(scroll, m_zoom); }
