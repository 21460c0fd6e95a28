// The pop-up menu on a stage: opened where the mouse is, owned by the
// nearest window up the host's window contexts, and its commands.
#include "editor_pins.h"
#include "geometry.h"
#include "gui_module.h"
#include "menu.h"

namespace {

// The id of a list entry for a value. A foreign text may hold any node
// number; one that no list holds checks no entry.
int32_t ListId(int32_t base, int32_t value) {
  return value >= 0 && value < 100 ? base + value : -1;
}

}  // namespace

void GuiModule::PopUpMenu(SEPanel* panel, int32_t c, int32_t x, int32_t y) {
  // The stage shows selected while the modal menu is open.
  m_selected_node = m_drag_node = c;
  CallHost(GUIHOST_REPAINT);

  const GfxHandle owner = MenuOwner(panel->context);
  SEPoint offset{0, 0};
  CallHost(GUIHOST_SCREEN_OFFSET, panel->context, 0, &offset);

  MenuChecks checks;
  checks.id[LIST_SHAPES] = MENU_SHAPES + m_shapes[c - 1];
  checks.id[LIST_SUSTAIN] = m_sustain == NODE_OFF ? MENU_SUSTAIN : ListId(MENU_SUSTAIN, m_sustain);
  checks.id[LIST_REPEAT] = m_repeat == NODE_OFF ? MENU_REPEAT : ListId(MENU_REPEAT + 1, m_repeat);
  checks.id[LIST_ACTIVE_STAGES] = MENU_ACTIVE_STAGES - 1 + m_active_stages;
  checks.id[LIST_BOX_SIZE] = MENU_BOX_SIZE + m_box_size;
  checks.id[LIST_ZOOM] = MENU_ZOOM + m_zoom_index;
  checks.id[LIST_ADJUST_TOTAL] = -1;
  const int32_t id = RunEditorMenu(m_gfx, owner, checks, x + offset.x, y + offset.y);

  m_selected_node = m_drag_node = -1;
  OnMenuCommand(id, c);
}

// The window of the nearest context above the panel's that has one. A
// context without a parent ends the search: the menu then has no owner,
// and the platform shows none.
GfxHandle GuiModule::MenuOwner(int32_t context) {
  for (;;) {
    const int32_t parent = CallHost(GUIHOST_PARENT, context);
    if (parent == 0) return 0;
    context = parent;
    const int32_t window = CallHost(GUIHOST_WINDOW_HANDLE, context);
    if (window != 0) return static_cast<GfxHandle>(window);
  }
}

void GuiModule::OnMenuCommand(int32_t id, int32_t c) {
  if (id == MENU_INSERT_STAGE) {
    InsertStage(c);
    return;
  }
  if (id == MENU_DELETE_STAGE) {
    DeleteStage(c);
    return;
  }
  int32_t list = 0, entry = 0;
  if (!MenuEntryOf(id, &list, &entry)) {
    // "Close", a dismissed menu, or an id no entry has.
    m_dirty = 2;
    RequestRepaint();
    return;
  }
  switch (list) {
    case LIST_ADJUST_TOTAL:
      AdjustTotalTime(AdjustTotalFactor(entry), c);
      break;
    case LIST_ZOOM:
      MenuZoom(entry);
      break;
    case LIST_BOX_SIZE:
      m_box_size = entry;
      m_box_px = 2 * entry + 4;
      WriteIntGuarded(EP_BOX_SIZE, m_box_size);
      break;
    case LIST_ACTIVE_STAGES:
      m_busy = 1;
      WriteInt(EP_ACTIVE_STAGES, entry + 1);
      SetActiveStages(entry + 1);
      m_busy = 0;
      m_dirty = 2;
      break;
    case LIST_REPEAT:
      m_busy = 1;
      SetRepeatNode(entry == 0 ? NODE_OFF : entry - 1);
      WriteInt(EP_REPEAT, m_repeat);
      m_busy = 0;
      m_dirty = 2;
      break;
    case LIST_SUSTAIN:
      m_busy = 1;
      SetSustainNode(entry == 0 ? NODE_OFF : entry);
      WriteInt(EP_SUSTAIN, m_sustain);
      m_busy = 0;
      m_dirty = 2;
      break;
    case LIST_SHAPES:
      m_busy = 1;
      m_shapes[c - 1] = static_cast<int16_t>(entry);
      WriteInt(EP_STAGE_SHAPE, entry);
      m_selected_node = m_drag_node = c;
      m_busy = 0;
      m_dirty = 2;
      break;
  }
  RequestRepaint();
}

// The active stages stretch by the factor; the stage stays selected, so the
// screen info shows the new total until the next click.
void GuiModule::AdjustTotalTime(float factor, int32_t c) {
  if (static_cast<double>(m_total_pin * factor) < 0.0001) return;
  m_busy = 1;
  m_total_pin *= factor;
  for (int32_t k = 1; k <= LimitedStages(); ++k) m_times[k - 1] *= factor;
  Pin(EP_TOTAL_TIME).SetFloat(m_total_pin);
  m_busy = 0;
  m_selected_node = m_drag_node = c;
  m_dirty = 2;
}

// "OFF" keeps the bar while it is the only way to the menu (any click mode
// but POP-UP); there it stays at 100%.
void GuiModule::MenuZoom(int32_t index) {
  m_busy = 1;
  SetZoomIndex(index);
  if (index == 0 && m_left_click_mode == CLICK_POPUP) {
    m_display_active = DISPLAY_ON;
    m_scroll = 0.0f;
  } else {
    m_display_active = DISPLAY_ZOOM;
    if (index == 0) m_zoom_index = 1;
  }
  WriteInt(EP_DISPLAY_ACTIVE, m_display_active);
  m_scroll = LimitScroll(m_scroll, m_zoom);
  m_busy = 0;
}
