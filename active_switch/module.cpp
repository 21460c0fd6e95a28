/*
 * Declares a module with one float input pin, written by a GUI control, and one enum output pin.
 * Open installs a process function that only asks the host to sleep and resets both fields. From
 * then on, the host's status-change call on the input thresholds the value and transmits the
 * output's status only when the state flips.
 */
#include "module.h"

namespace {

constexpr const char* ABOUT =
    "GUI Active Switch\n"
    "Ver:2.90\n"
    "\n"
    "Allows custom images to set ACTIVE status\n"
    "\n"
    "Rebuilt as an independent module set.\n"
    "Free to use in any patch; no warranty of any kind.";

}  // namespace

void FillModuleInfo(SEModuleInfo* info) {
  info->name = "QV_GUI_Active_Switch";
  info->id = "GUI_Active_Switch_QV2009";
  info->about = ABOUT;
  info->module_flags = SE_MODULE_FLAGS;
}

Module::Module(SEHostCallback callback, void* host_context)
    : SEModule_base(callback, host_context),
      m_switch_input(-1.0f),
      m_output_pin(nullptr),
      m_active(-1) {}

// Order is relied on: entry 0 is the output that Open fetches with GetPin(0), and entry 1 is the
// input that OnPinStatusChanged filters on.
constexpr SEPinDeclaration Module::PINS[2] = {
    {"Active", DR_OUT, DT_ENUM, nullptr, nullptr, 0, VariableOf<&Module::m_active>(),
     SE_PIN_WINDOWED},
    {"1 Switch (Animation)", DR_IN, DT_FLOAT, nullptr, nullptr, IO_UI_COMMUNICATION | IO_UI_AND_DSP,
     VariableOf<&Module::m_switch_input>(), SE_PIN_WINDOWED},
};

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) {
  return FillPinProperties(PINS, WINDOW, HostVersion(), index, this, properties);
}

void Module::Open() {
  SEModule_base::Open();
  SetProcessFunction(ProcessOf<&Module::ProcessSleep>());
  // Starting below both states makes the first input always transmit.
  m_active = -1;
  m_switch_input = -1.0f;
  m_output_pin = GetPin(0);
}

void Module::OnPinStatusChanged(SEPin* pin) {
  if (pin->getIndex() != 1) return;
  const int16_t active = m_switch_input >= 0.5f ? 1 : 0;  // NaN compares false: 0
  // Inputs 0.7 then 0.9 both give 1, so only the first of them transmits.
  if (active == m_active) return;
  m_active = active;
  m_output_pin->TransmitStatus(SampleClock(), PS_ONE_CHANGE);
}

void Module::ProcessSleep(int32_t, int32_t) { CallHost(HOST_SLEEP); }

GuiModule::~GuiModule() { CallHost(GUIHOST_CLOSING); }
