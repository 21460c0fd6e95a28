/*
 * Host-facing side of the cascade filter: the pin table, the module description, and the events
 * that choose what runs. Open captures the block size, clears the stages and starts the low-pass
 * process function. Each pin status event except the gate updates the streaming flags or balance
 * and then passes through CommonTail. CommonTail reselects the process function while Active is
 * on, records whether cutoff is read per sample, and re-arms the sleep countdown. Gate events go
 * only to PolyReset, which clears the stages when the gate is positive and the mono-mode arming
 * allows it.
 */
#include "module.h"

namespace {

// About text handed to the host through FillModuleInfo.
constexpr const char* ABOUT =
    "State Variable Cascading Filter with Filter Choice output\n"
    "Ver:2.90\n"
    "\n"
    "State Variable filter operating within the Stable band 1/3 Nyquist (1/6 Sample Rate approx)\n"
    "Extended Cutoff response can be achieved by manipulating Cutoff and Res above the stable "
    "band\n"
    "\n"
    "Cutoff: Direct Coefficient value Stable band 0->10v = 0->1/3 Nyquist (1/6 Sample Rate "
    "approx)\n"
    "Resonance: Stable band 0->10v\n"
    "Filter Choice: Lpf, Hpf, Bpf, Notch, Peak A, Peak B, Bypass or Off\n"
    "Cascade: Filter can be cascaded up to 8 times (i.e in series)\n"
    "Res Balancing: Manual or Auto\n"
    "   Auto:- Balances the Resonance response according to the Cascade setting\n"
    "Active On/Off switch (for Auto control etc)\n"
    "Gate(Poly Reset): Link if used in a Polyphonic chain\n"
    "\n"
    "Rebuilt as an independent module set.\n"
    "Free to use in any patch; no warranty of any kind.";

}  // namespace

void FillModuleInfo(SEModuleInfo* info) {
  info->name = "QV_SVar_Filter_Cascade";
  info->id = "State_Variable_Cascading_Filter_Choice_QV2005";
  info->about = ABOUT;
  info->module_flags = SE_MODULE_FLAGS;
}

// Buffer pointers stay null until the host writes them. m_balancing starts at 1, the Auto default
// of its pin, with m_balance at 1.0 to match until UpdateBalance runs.
Module::Module(SEHostCallback callback, void* host_context)
    : SEModule_base(callback, host_context),
      m_input(nullptr),
      m_cutoff(nullptr),
      m_resonance(nullptr),
      m_output(nullptr),
      m_gate(nullptr),
      m_choice(0),
      m_cascade(0),
      m_active(0),
      m_balancing(1),
      m_mono_mode(0),
      m_stages{},
      m_output_pin(nullptr),
      m_balance(1.0f),
      m_block_samples(0),
      m_inputs_static(0),
      m_reset_armed(0),
      m_input_streaming(0),
      m_cutoff_streaming(0),
      m_resonance_streaming(0),
      m_per_sample_cutoff(0) {}

// Entries must stay in the order of the PIN_ indices, because OnPinStatusChanged switches on
// pin->getIndex() and Open fetches GetPin(PIN_OUTPUT).
constexpr SEPinDeclaration Module::PINS[PIN_COUNT] = {
    {"Audio_in", DR_IN, DT_FSAMPLE, "0", nullptr, 0, VariableOf<&Module::m_input>(),
     SE_PIN_WINDOWED},
    {"Cutoff (0-10v coeff)", DR_IN, DT_FSAMPLE, "5.00", nullptr, 0, VariableOf<&Module::m_cutoff>(),
     SE_PIN_WINDOWED},
    // Above the window the resonance input is declared without its variable.
    {"Res 0-10v", DR_IN, DT_FSAMPLE, "0.00", nullptr, 0, VariableOf<&Module::m_resonance>(),
     SE_PIN_VARIABLE_INSIDE_WINDOW},
    {"Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, VariableOf<&Module::m_output>(),
     SE_PIN_WINDOWED},
    {"Filter Choice", DR_IN, DT_ENUM, "0", "Lpf,Hpf,Bpf,Notch,Peak A,Peak B,Bypass,Off", 0,
     VariableOf<&Module::m_choice>(), SE_PIN_WINDOWED},
    {"Cascade", DR_IN, DT_ENUM, "0", "1,2,3,4,5,6,7,8", 0, VariableOf<&Module::m_cascade>(),
     SE_PIN_WINDOWED},
    {"Active", DR_IN, DT_ENUM, "0", "OFF,ON", 0, VariableOf<&Module::m_active>(), SE_PIN_WINDOWED},
    {"Res Balancing", DR_IN, DT_ENUM, "1", "Manual,Auto", 0, VariableOf<&Module::m_balancing>(),
     SE_PIN_WINDOWED},
    {"Midi_to_CV:Mono Mode(Poly Reset)", DR_IN, DT_ENUM, "0", "On=1,Off=0", 0,
     VariableOf<&Module::m_mono_mode>(), SE_PIN_WINDOWED},
    {"Midi_to_CV:Gate(Poly Reset)", DR_IN, DT_FSAMPLE, "0", nullptr, 0,
     VariableOf<&Module::m_gate>(), SE_PIN_WINDOWED},
};

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) {
  return FillPinProperties(PINS, WINDOW, HostVersion(), index, this, properties);
}

void Module::Open() {
  SEModule_base::Open();
  // Kept for CommonTail, which re-arms the sleep countdown with it on every event.
  m_block_samples = BlockSize();
  // Mono mode is left as the host stored it: hosts write stored values
  // before Open and do not write them again with the first status events.
  m_reset_armed = 0;
  // Outside the version window the host created no pins and no buffers:
  // the module keeps doing nothing rather than reading through null.
  if (!WINDOW.Inside(HostVersion())) return;
  ClearStages();
  m_output_pin = GetPin(PIN_OUTPUT);
  // Low-pass matches the Filter Choice default of 0 until the first status event reaches
  // SelectByChoice.
  SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::LOW>>());
}

void Module::OnReset() {
  // Any nonzero value arms it; the next positive gate then clears the stages in PolyReset and
  // disarms.
  if (m_mono_mode != 0) m_reset_armed = -1;
}

void Module::ClearStages() {
  for (SvfStage& stage : m_stages) stage = SvfStage{0.0f, 0.0f};
}

void Module::UpdateBalance() {
  // The index is clamped first, so the balance spans 1.0 to 0.3. Cascade index 3 (four stages)
  // gives (10 - 3) * 0.1 = 0.7; with Manual it is always 1.0.
  const int32_t cascade = SvfStageCount(m_cascade) - 1;
  m_balance = m_balancing != 0 ? static_cast<float>((10 - cascade) * 0.1) : 1.0f;
}

void Module::OnPinStatusChanged(SEPin* pin) {
  const int32_t status = pin->getStatus();
  switch (pin->getIndex()) {
    case PIN_INPUT:
      // These three flags feed m_inputs_static and m_per_sample_cutoff in CommonTail.
      m_input_streaming = status == PS_STREAMING;
      break;
    case PIN_CUTOFF:
      m_cutoff_streaming = status == PS_STREAMING;
      break;
    case PIN_RESONANCE:
      m_resonance_streaming = status == PS_STREAMING;
      break;
    case PIN_CASCADE:
    case PIN_BALANCING:
      UpdateBalance();
      break;
    case PIN_ACTIVE:
      // Off switches to ProcessOff and reports one change at the current clock. CommonTail then
      // skips selection because m_active is 0.
      if (m_active == 0) {
        SetProcessFunction(ProcessOf<&Module::ProcessOff>());
        TransmitOutput(SampleClock(), PS_ONE_CHANGE);
      } else if (WINDOW.Inside(HostVersion())) {
        ClearStages();
      }
      break;
    case PIN_GATE:
      // Returns without CommonTail: a gate event neither reselects the process function nor
      // re-arms the countdown.
      PolyReset();
      return;
    default:
      break;
  }
  CommonTail();
}

void Module::PolyReset() {
  // In mono mode only an armed reset can clear the stages; outside mono mode every positive gate
  // clears them.
  if (m_mono_mode != 0 && m_reset_armed == 0) return;
  // NaN compares false: an undefined gate clears nothing.
  if (!(GetPin(PIN_GATE)->StreamValue() > 0.0f)) return;
  m_reset_armed = 0;
  ClearStages();
}

void Module::TransmitOutput(int32_t clock, int32_t status) {
  // Null until Open ran inside the host window, so earlier transmits are dropped.
  if (m_output_pin) m_output_pin->TransmitStatus(clock, status);
}

void Module::SelectByChoice() {
  // Values 0 to 5 follow the order of the pin's list: Lpf, Hpf, Bpf, Notch, Peak A, Peak B.
  switch (m_choice) {
    case 0:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::LOW>>());
      break;
    case 1:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::HIGH>>());
      break;
    case 2:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::BAND>>());
      break;
    case 3:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::NOTCH>>());
      break;
    case 4:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::PEAK_A>>());
      break;
    case 5:
      SetProcessFunction(ProcessOf<&Module::ProcessFilter<SvfForm::PEAK_B>>());
      break;
    case CHOICE_BYPASS:
      SetProcessFunction(ProcessOf<&Module::ProcessBypass>());
      break;
    case CHOICE_OFF:
      SetProcessFunction(ProcessOf<&Module::ProcessOff>());
      TransmitOutput(SampleClock(), PS_ONE_CHANGE);
      break;
    default:
      break;  // not in the list: keep what runs
  }
}

void Module::CommonTail() {
  // When cutoff does not stream, the kernels read one cutoff value for the whole range.
  m_per_sample_cutoff = m_cutoff_streaming;
  if (m_active != 0) {
    // Off is left out here because SelectByChoice reports its single change itself.
    if (m_choice != CHOICE_OFF) TransmitOutput(SampleClock(), PS_STREAMING);
    SelectByChoice();
  }
  // Set only when none of the three audio-rate inputs streams.
  m_inputs_static = !(m_input_streaming || m_cutoff_streaming || m_resonance_streaming);
  m_countdown.Arm(m_block_samples);
}
