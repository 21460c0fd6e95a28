// Button down and up: a click takes the highest node box under the mouse
// and starts dragging it; elsewhere it works the zoom bar or, by "Left
// Click Mode", selects a stage and cycles its shape, inserts or deletes a
// stage or opens the pop-up menu.
#include "curve_shapes.h"
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"
#include "hit_test.h"
#include "mouse_steps.h"

void GuiModule::OnLButtonDown(SEPanel* panel, int32_t, int32_t x, int32_t y) {
  if (!panel) return;
  m_width = PanelWidth(panel->width);
  m_height = PanelHeight(panel->height);
  const float w = static_cast<float>(m_width);
  const float scroll_px = w * m_zoom * m_scroll;
  m_time_scale = m_zoom * w / m_total_time;
  if (m_display_active == DISPLAY_OFF) return;

  m_drag_node = -1;
  const int32_t k = NodeAt(x, y, scroll_px);
  if (k >= 0) {
    GrabNode(panel, k, x, y);
    return;
  }
  if (m_display_active == DISPLAY_ZOOM && y < ZOOM_BAR_ROWS) {
    ClickZoomBand(panel, x, y, scroll_px);
    return;
  }
  if (x >= m_width || m_left_click_mode == CLICK_NONE) return;
  const int32_t c = StageAt(x, m_cum_times, LimitedStages(), m_time_scale, scroll_px);
  if (c == 0) return;
  switch (m_left_click_mode) {
    case CLICK_CHANGE_SHAPE:
      ChangeShapeClick(c);
      break;
    case CLICK_ADD_STAGE:
      InsertStage(c);
      break;
    case CLICK_DELETE_STAGE:
      DeleteStage(c);
      break;
    case CLICK_POPUP:
      PopUpMenu(panel, c, x, y);
      break;
    default:
      m_dirty = 2;
      RequestRepaint();
      break;
  }
}

void GuiModule::OnLButtonUp(SEPanel* panel, int32_t, int32_t, int32_t) {
  // Without a capture this click began no drag: a node a menu command
  // selected stays, and with it the screen info text.
  if (!panel || !IsCaptured(panel)) return;
  Release(panel);
  m_zoom_drag = 0;
  m_drag_node = -1;
}

// Where boxes overlap the later node is drawn on top, so it is tried first.
int32_t GuiModule::NodeAt(int32_t x, int32_t y, float scroll_px) {
  const float w = static_cast<float>(m_width);
  const float h = static_cast<float>(m_height);
  for (int32_t k = LimitedStages(); k >= 0; --k) {
    const float cx = m_node_pos[k].x * w - scroll_px;
    const float cy = m_node_pos[k].y * h;
    if (m_gfx.PtInRect(NodeHitRect(cx, cy, m_box_px), GfxPoint{x, y})) return k;
  }
  return -1;
}

void GuiModule::GrabNode(SEPanel* panel, int32_t k, int32_t x, int32_t y) {
  // A level outside the range (from a text or an older range) is pulled in
  // at once, so the drag starts from what the pins allow.
  float& level = LevelOfNode(k);
  level = LimitLevel(level, m_min_level, m_max_level);
  m_drag_node = k;
  m_last_x = x;
  m_last_y = y;
  Capture(panel);
  SelectNode(k);
  m_dirty = 2;
  RequestRepaint();
}

void GuiModule::ClickZoomBand(SEPanel* panel, int32_t x, int32_t y, float scroll_px) {
  switch (ZoomBandPartAt(x, m_width)) {
    case ZOOM_BAND_PLUS:
      if (++m_zoom_index > ZOOM_INDEX_MAX) m_zoom_index = ZOOM_INDEX_MAX;
      break;
    case ZOOM_BAND_MINUS:
      // The bar stays: its last step is 100%, never OFF.
      if (--m_zoom_index < 1) m_zoom_index = 1;
      break;
    case ZOOM_BAND_TRACK:
      m_scroll = ScrollAtColumn(x, m_width, m_zoom);
      m_zoom_drag = 1;
      Capture(panel);
      break;
    case ZOOM_BAND_PLOT: {
      // Left of the bar the band opens the menu, whatever the click mode:
      // with the bar shown it may be the only way to reach it.
      const int32_t c = StageAt(x, m_cum_times, LimitedStages(), m_time_scale, scroll_px);
      if (c != 0) PopUpMenu(panel, c, x, y);
      return;
    }
  }
  m_zoom = ZoomFactor(m_zoom_index);
  m_scroll = LimitScroll(m_scroll, m_zoom);
  RequestRepaint();
}

// The first click on a stage selects it; each further one moves it to the
// next shape.
void GuiModule::ChangeShapeClick(int32_t c) {
  if (c != m_selected_node) {
    SelectNode(c);
    m_dirty = 2;
    RequestRepaint();
    return;
  }
  int32_t shape = m_shapes[c - 1] + 1;
  if (shape >= SHAPE_COUNT) shape = SHAPE_LINEAR;
  m_shapes[c - 1] = static_cast<int16_t>(shape);
  WriteIntGuarded(EP_STAGE_SHAPE, shape);
  m_dirty = 2;
  RequestRepaint();
}
