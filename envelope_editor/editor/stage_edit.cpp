// Inserting and deleting a stage: the stages after it move up or down with
// their time, level and shape, and the sustain and repeat nodes move with
// the stages they name. The new counts are written to their pins without
// the guard, so the host's echoes run the consistency rules on them.
#include "editor_pins.h"
#include "gui_module.h"

void GuiModule::CopyStage(int32_t to, int32_t from) {
  m_times[to - 1] = m_times[from - 1];
  m_levels[to - 1] = m_levels[from - 1];
  m_shapes[to - 1] = m_shapes[from - 1];
}

// The new stage c runs flat at the level where the old stage c began, for
// the old stage's time, or for half of it when the total time is locked.
void GuiModule::InsertStage(int32_t c) {
  const int32_t a = m_active_stages;
  if (a >= ENV_STAGES || a < 1 || c < 1 || c > a) return;
  for (int32_t k = ENV_STAGES - 1; k >= c - 1 && k >= 1; --k) CopyStage(k + 1, k);
  m_levels[c - 1] = c == 1 ? m_start_level : m_levels[c - 2];
  if (m_lock_mode == LOCK_TOTAL_TIME) m_times[c] *= 0.5f;
  m_times[c - 1] = m_times[c];
  m_active_stages = a + 1;
  if (c <= m_sustain) ++m_sustain;
  if (c <= m_repeat) ++m_repeat;
  AfterStageCountEdit();
}

// With the total time locked, the deleted stage's time goes to the stage
// after it, or to the one before when it was the last.
void GuiModule::DeleteStage(int32_t c) {
  const int32_t a = m_active_stages;
  if (a <= 1 || a > ENV_STAGES || c < 1 || c > a) return;
  if (m_lock_mode == LOCK_TOTAL_TIME) {
    if (c < a)
      m_times[c] += m_times[c - 1];
    else
      m_times[c - 2] += m_times[c - 1];
  }
  for (int32_t k = c; k < ENV_STAGES; ++k) CopyStage(k, k + 1);
  m_active_stages = a - 1;
  if (c <= m_sustain && --m_sustain == 0) m_sustain = NODE_OFF;
  if (c <= m_repeat) --m_repeat;
  AfterStageCountEdit();
}

void GuiModule::AfterStageCountEdit() {
  m_info_a.sustain = m_sustain;
  m_info_a.repeat = m_repeat;
  WriteInt(EP_ACTIVE_STAGES, m_active_stages);
  WriteInt(EP_SUSTAIN, m_sustain);
  WriteInt(EP_REPEAT, m_repeat);
  m_selected_node = m_drag_node = -1;
  m_dirty = 2;
  RequestRepaint();
}
