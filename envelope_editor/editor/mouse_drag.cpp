// Mouse moves while the mouse is captured: the zoom thumb follows the
// mouse, or the dragged node moves by the pixels moved since the last step.
// Up raises the level (screen rows grow downwards); right lengthens the
// stage that ends at the node.
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"
#include "hit_test.h"
#include "mouse_steps.h"

void GuiModule::OnMouseMove(SEPanel* panel, int32_t flags, int32_t x, int32_t y) {
  if (!panel || !IsCaptured(panel)) return;
  // Ctrl moves by the finest step, Shift by a twentieth of the usual one.
  const bool ultra = (flags & MOUSE_CONTROL) != 0 || m_edit_resolution == 2;
  const float factor = (flags & MOUSE_SHIFT) != 0 ? FINE_FACTOR : m_resolution_factor;
  m_width = PanelWidth(panel->width);
  m_height = PanelHeight(panel->height) - (m_display_active == DISPLAY_ZOOM ? 10 : 0);

  if (m_zoom_drag != 0) {
    DragZoomThumb(x, y);
    return;
  }
  const DragSteps steps =
      StepsPerPixel(ultra, factor, m_total_time, m_width, m_zoom, m_level_range, m_height);
  m_level_scale = steps.level;
  m_time_scale = steps.time;
  if (m_drag_node < 0) return;

  m_busy = 1;
  int32_t dx = x - m_last_x;
  int32_t dy = y - m_last_y;
  const int32_t a = LimitedStages();
  if (m_lock_mode == LOCK_TIMES) {
    dx = 0;
  } else if (m_lock_mode == LOCK_LEVELS) {
    dy = 0;
  } else if (m_amp_mode != AMP_OFF && m_drag_node == a) {
    // The AMP modes end the envelope at 0: the last node only moves in time.
    dy = 0;
    m_levels[a - 1] = 0.0f;
  }
  if (m_drag_node == 0)
    DragStartNode(dy, steps.level);
  else
    DragStageNode(m_drag_node, dx, dy, steps);
  m_last_x = x;
  m_last_y = y;
  m_busy = 0;
  m_dirty = 2;
  RequestRepaint();
}

void GuiModule::DragZoomThumb(int32_t x, int32_t y) {
  const int32_t bar = m_width - 69;
  if (y >= ZOOM_BAR_ROWS || x < bar) return;
  if (x <= bar + 48) m_scroll = ScrollAtColumn(x, m_width, m_zoom);
  m_scroll = LimitScroll(m_scroll, m_zoom);
  RequestRepaint();
}

// Node 0 has a level only; the DSP object reads it at the next stage start,
// so no stage is notified.
void GuiModule::DragStartNode(int32_t dy, float level_step) {
  if (m_amp_mode == AMP_FULL) {
    dy = 0;
    m_start_level = 0.0f;
  }
  const float v = m_start_level - static_cast<float>(dy) * level_step;
  m_start_level = OnLevelGrid(LimitLevel(v, m_min_level, m_max_level));
  WriteTenfold(EP_STAGE_LEVEL, m_start_level);
}

void GuiModule::DragStageNode(int32_t d, int32_t dx, int32_t dy, const DragSteps& steps) {
  float& level = m_levels[d - 1];
  const float v = level - static_cast<float>(dy) * steps.level;
  level = OnLevelGrid(LimitLevel(v, m_min_level, m_max_level));

  float& time = m_times[d - 1];
  const float old = time;
  time += static_cast<float>(dx) * steps.time;
  if (m_amp_mode == AMP_FULL && d == 1 && time < m_min_amp_time) time = m_min_amp_time;
  if (time < 0.0f) time = 0.0f;

  // Total Time lock: the next stage gives or takes what this one took or
  // gave, and the node cannot pass its right neighbour.
  if (m_lock_mode == LOCK_TOTAL_TIME && d < LimitedStages()) {
    float& next = m_times[d];
    next += old - time;
    if (next < 0.0f) {
      time += next;
      next = 0.0f;
    }
  }
  WriteTenfold(EP_STAGE_LEVEL, level);
  WriteTenfold(EP_STAGE_TIME, time);
  NotifyStage(d);
}
