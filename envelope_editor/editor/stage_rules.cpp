// Sustain, repeat and the active stage count must agree: the sustain node
// lies before the last active node, and a repeat node lies before both the
// sustain node and the last active node. Values compare as unsigned 32-bit
// numbers, so OFF (-1) is larger than every node: an OFF sustain is never
// passed. A refused value is written back so the pin shows what is used.
#include "editor_pins.h"
#include "gui_module.h"

namespace {
bool NotBelow(int32_t a, int32_t b) { return static_cast<uint32_t>(a) >= static_cast<uint32_t>(b); }
}  // namespace

void GuiModule::SetSustainNode(int32_t v) {
  const int32_t old = m_sustain;
  m_sustain = v;
  if (m_active_stages <= m_sustain) {
    m_sustain = m_active_stages - 1;
    if (m_sustain == 0) m_sustain = NODE_OFF;
    WriteInt(EP_SUSTAIN, m_sustain);
  }
  if (m_repeat > 0 && NotBelow(m_repeat, m_sustain)) {
    m_sustain = old;
    WriteInt(EP_SUSTAIN, m_sustain);
  }
  m_info_a.sustain = m_sustain;
}

void GuiModule::SetRepeatNode(int32_t v) {
  const int32_t old = m_repeat;
  m_repeat = v;
  // OFF and Start are always accepted.
  if (m_repeat > 0 && (NotBelow(m_repeat, m_sustain) || m_repeat >= m_active_stages)) {
    m_repeat = old;
    WriteInt(EP_REPEAT, m_repeat);
  }
  m_info_a.repeat = m_repeat;
}

void GuiModule::SetActiveStages(int32_t v) {
  const int32_t old = m_active_stages;
  m_active_stages = v;
  if (m_sustain != NODE_OFF && m_active_stages <= m_sustain) {
    m_sustain = m_active_stages - 1;
    if (m_sustain == 0) m_sustain = NODE_OFF;
    WriteInt(EP_SUSTAIN, m_sustain);
  }
  if (m_repeat != NODE_OFF) {
    if (NotBelow(m_repeat, m_sustain)) {
      m_repeat = NODE_OFF;
      WriteInt(EP_REPEAT, m_repeat);
    }
    if (m_repeat >= m_active_stages) {
      m_repeat = NODE_OFF;
      WriteInt(EP_REPEAT, m_repeat);
    }
  }
  // Newly active stages start with the time of the last one that was active.
  if (old >= 1 && old < m_active_stages) {
    for (int32_t k = old + 1; k <= m_active_stages && k <= ENV_STAGES; ++k)
      m_times[k - 1] = m_times[old - 1];
  }
  m_info_a.sustain = m_sustain;
  m_info_a.repeat = m_repeat;
}
