// Construction and destruction of the editor, and the small operations the
// other parts share: repaint requests, pin access, node selection, the
// DSP notification and the working copy as envelope data.
#include "gui_module.h"

#include "editor_pins.h"

GuiModule::GuiModule(SEHostCallback callback, void* host_context, Gfx& gfx)
    : SEGUI_base(callback, host_context), m_gfx(gfx) {
  for (uint32_t& colour : m_blend) colour = 0xFF000000u;
  // Valid records from the start: a paint before initialise reads record A.
  SetUpInfoRecords();
  CallHost(GUIHOST_SET_SIZE, 200, 100);
  CallHost(GUIHOST_INIT_OPTION, 1);
  // Without GDI+ the editor still works: nothing of GDI+ is called again.
  m_gdiplus_ready = m_gfx.GdiplusStartup(&m_gdiplus_token, m_gdiplus_input) == GFX_OK;
}

GuiModule::~GuiModule() {
  if (m_gdiplus_ready) m_gfx.GdiplusShutdown(m_gdiplus_token);
}

void GuiModule::RequestRepaint() {
  if (++m_repaint_count == 1) CallHost(GUIHOST_REPAINT);
}

void GuiModule::NotifyStage(int32_t k) { CallHost(GUIHOST_SEND_TO_DSP, 0, k - 1, nullptr); }

float GuiModule::ReadTenths(int32_t pin) { return static_cast<float>(Pin(pin).GetFloat() * 0.1); }

void GuiModule::WriteTenfold(int32_t pin, float value) {
  Pin(pin).SetFloat(static_cast<float>(value * 10.0));
}

void GuiModule::WriteIntGuarded(int32_t pin, int32_t value) {
  m_busy = 1;
  WriteInt(pin, value);
  m_busy = 0;
}

void GuiModule::WriteTenfoldGuarded(int32_t pin, float value) {
  m_busy = 1;
  WriteTenfold(pin, value);
  m_busy = 0;
}

void GuiModule::SelectNode(int32_t k) {
  if (k < 0 || k > ENV_STAGES) return;
  m_selected_node = k;
  m_busy = 1;
  if (k >= 1) {
    WriteInt(EP_STAGE_SHAPE, m_shapes[k - 1]);
    WriteTenfold(EP_STAGE_LEVEL, m_levels[k - 1]);
    WriteTenfold(EP_STAGE_TIME, m_times[k - 1]);
  } else {
    // Node 0 has no stage: it shows "Step" and no time.
    WriteInt(EP_STAGE_SHAPE, 13);
    WriteTenfold(EP_STAGE_LEVEL, m_start_level);
    WriteTenfold(EP_STAGE_TIME, 0.0f);
  }
  m_busy = 0;
}

int32_t GuiModule::LimitedStages() const {
  if (m_active_stages < 1) return 1;
  return m_active_stages > ENV_STAGES ? ENV_STAGES : m_active_stages;
}

EnvelopeData GuiModule::WorkingCopy() const {
  EnvelopeData d{};
  d.sustain_node = m_sustain;
  d.repeat_node = m_repeat;
  d.start_level = m_start_level;
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    d.level[i] = m_levels[i];
    d.time[i] = m_times[i];
    d.shape[i] = m_shapes[i];
  }
  d.active_stages = m_active_stages;
  d.amp_mode = m_amp_mode;
  d.min_level = m_min_level;
  d.max_level = m_max_level;
  return d;
}

void GuiModule::SetWorkingCopy(const EnvelopeData& d) {
  m_sustain = d.sustain_node;
  m_repeat = d.repeat_node;
  m_start_level = d.start_level;
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    m_levels[i] = d.level[i];
    m_times[i] = d.time[i];
    m_shapes[i] = d.shape[i];
  }
  m_active_stages = d.active_stages;
  m_amp_mode = d.amp_mode;
  m_min_level = d.min_level;
  m_max_level = d.max_level;
}
