// Loading the working copy from an envelope text and committing it back,
// and the info record published on "QV_Envelope Info>".
#include <string>

#include "editor_pins.h"
#include "envelope_text.h"
#include "gui_module.h"

void GuiModule::Load(int32_t n) {
  if (n < 0 || n >= ENV_COUNT) return;
  const std::string text = Pin(EP_ENV_TEXT + n).GetText();
  EnvelopeData d = WorkingCopy();
  // A text too short to hold an envelope counts as empty: nothing is read
  // past its end, and it is replaced by the default envelope.
  if (!DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, d)) {
    SetDefaultEnvelope();
    m_busy = 1;
    WriteInt(EP_ACTIVE_STAGES, ENV_STAGES);
    WriteInt(EP_SUSTAIN, m_sustain);
    WriteInt(EP_REPEAT, m_repeat);
    m_busy = 0;
    m_drag_node = m_selected_node = -1;
    Commit(n);
    return;
  }
  // Another envelope's text, or the echo of our own write: nothing to show.
  if (n != m_env_index || m_writing_text) return;

  if (d.active_stages < 1 || d.active_stages > ENV_STAGES) d.active_stages = ENV_STAGES;
  SetWorkingCopy(d);
  m_busy = 1;
  WriteTenfold(EP_MIN_LEVEL, m_min_level);
  WriteTenfold(EP_MAX_LEVEL, m_max_level);
  WriteInt(EP_AMP_MODE, m_amp_mode);
  WriteInt(EP_ACTIVE_STAGES, m_active_stages);
  WriteInt(EP_SUSTAIN, m_sustain);
  WriteInt(EP_REPEAT, m_repeat);
  m_busy = 0;
  m_info_b.start_level.value = m_start_level;
  m_info_a.sustain = m_info_b.sustain = m_sustain;
  m_info_a.repeat = m_info_b.repeat = m_repeat;
  m_selected_node = m_drag_node = -1;
  PublishInfo();
  m_dirty = 0;
  RequestRepaint();
}

void GuiModule::Commit(int32_t n) {
  if (n < 0 || n >= ENV_COUNT) return;
  m_info_b.start_level.value = m_start_level;
  m_info_b.sustain = m_sustain;
  m_info_b.repeat = m_repeat;
  m_info_b.spare = 0.0f;
  PublishInfo();
  const EnvelopeText text = EncodeEnvelope(WorkingCopy());
  m_writing_text = 1;
  m_busy = 1;
  Pin(EP_ENV_TEXT + n).SetText(text.c_str());
  m_writing_text = 0;
  m_busy = 0;
}

// Readers of the output find record B by clearing the two low bits; the
// counter in them makes every publication a new value, so the host passes
// each one on.
void GuiModule::PublishInfo() {
  m_info_counter = static_cast<int32_t>(static_cast<uint32_t>(m_info_counter) + 1u);
  m_info_value = static_cast<int32_t>(reinterpret_cast<uintptr_t>(&m_info_b) +
                                      static_cast<uint32_t>(m_info_counter & 3));
  WriteInt(EP_INFO, m_info_value);
}

// The default envelope replaces the envelope data; the AMP mode and the level
// range are the editor's and stay.
void GuiModule::SetDefaultEnvelope() {
  const EnvelopeData d = DefaultEditorEnvelope();
  m_active_stages = d.active_stages;
  m_start_level = d.start_level;
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    m_levels[i] = d.level[i];
    m_times[i] = d.time[i];
    m_shapes[i] = d.shape[i];
  }
  m_sustain = d.sustain_node;
  m_repeat = d.repeat_node;
  m_info_a.sustain = m_sustain;
  m_info_a.repeat = m_repeat;
}
