/*
 * Implements the oscillator's host-facing side: identity, pin table, opening, and the pin-event
 * handler that keeps pitch, table, band-limit and mode state current. Open reads block size and
 * sample rate, builds the shared pitch tables and resets phase, sync and noise state. Every later
 * status change arrives at OnPinStatusChanged, which updates state and then calls Reselect or
 * EnterIdle. Reselect picks a block-rate, per-sample or sync process function, storing the kernel
 * a sync function wraps in m_inner_process, while Hold and Active can replace the choice with an
 * idle function.
 */
#include "oscillator.h"

#include "pitch.h"

namespace {

// Help text handed to the host through FillModuleInfo.
constexpr const char* ABOUT =
    "Standard Audio Oscillator\n"
    "Ver:3.00\n"
    "\n"
    "Waveform: Selects waveform shape\n"
    "Harmonics: Set the number of active harmonics - can be used as a simple filter by removing "
    "high harmonics\n"
    "Freq Limit: Defines the Frequency (Hz) above which the Wavetable harmonics are removed\n"
    "   *Note Root Harmonic always sounds\n"
    "Limit Freq System: OFF/A/B:\n"
    "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc\n"
    "Pitch Mod Accuracy: High: Realtime Modulation  Low: Block Accurate\n"
    "Sync Accuracy: High: (Recommended)\n"
    "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc\n"
    "Active: Off,On ( When not used, set to Off to save CPU )";

constexpr const char* WAVEFORMS =
    "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2,Pulse:Saw,"
    "Pulse:Ramp,Pulse:Soft Ramp,Pulse:Peak Ramp,Pulse:Square,Pulse:Triangle,Pulse:Peak,"
    "Pulse:Octava,Pulse:Cluster1,Pulse:Cluster2,Noise=255";

// Entries past 32 store one below their label, so the Harmonics handler's m_harmonics + 1 is the
// count shown: choosing 48 stores 47 and allows 48 harmonics.
constexpr const char* HARMONICS =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,48=47,"
    "64=63,80=79,96=95,128=127,192=191,256=255,384=383,512=511";

// Open writes both seeds back, so each open restarts the same noise sequence.
constexpr uint32_t NOISE_B_SEED = 0xEFCDAB89u;
constexpr uint32_t NOISE_A_SEED = 0x67453201u;

}  // namespace

void FillModuleInfo(SEModuleInfo* info) {
  info->name = "QV_Standard_Osc_1k512";
  info->id = "Audio_Standard_Osc_1k512_Wavetable_QV2010";
  info->about = ABOUT;
  info->module_flags = SE_MODULE_FLAGS;
}

// m_previous_sync starts at -1 so that the first positive sync value counts as a rising edge.
Module::Module(SEHostCallback callback, void* host_context)
    : SEModule_base(callback, host_context),
      m_current_table(nullptr),
      m_pitch_buffer(nullptr),
      m_sync_buffer(nullptr),
      m_increment_buffer(nullptr),
      m_output_buffer(nullptr),
      m_phase_buffer(nullptr),
      m_pitch_ref_buffer(nullptr),
      m_freq_limit_buffer(nullptr),
      m_pitch_adjust_buffer(nullptr),
      m_previous_sync(-1.0f),
      m_limit_frequency(22000.0f),
      m_phase(0.0),
      m_increment(0.0),
      m_linear_factor(0.0f),
      m_noise_b(NOISE_B_SEED),
      m_noise_a(NOISE_A_SEED),
      m_pitch_adjust_streaming(0),
      m_pitch_streaming(0),
      m_sync_streaming(0),
      m_phase_streaming(0),
      m_max_harmonics(TABLE_HARMONICS),
      m_block_size_at_open(0),
      m_link_value(0),
      m_link_connected(0),
      m_inner_process(&Module::ProcessBlockPitch),
      m_output_pin(nullptr),
      m_pitch_pin(nullptr),
      m_pitch_adjust_pin(nullptr),
      m_waveform(0),
      m_limit_system(LIMIT_A),
      m_active_state(0),
      m_pitch_mode(PITCH_MODE_OCT),
      m_pitchmod_accuracy(1),
      m_sync_accuracy(1),
      m_wave_quality(1),
      m_hold(0),
      m_active(0),
      m_harmonics(TABLE_HARMONICS - 1),
      m_table_is_set(false) {}

// Ordered as the PIN_ enumeration, because handlers tell pins apart by index. The unnamed internal
// entry carries the increment buffer; the link pin carries the integer DirectoryFromLink turns
// into the wave-table directory.
constexpr SEPinDeclaration Module::PINS[OSC_PIN_COUNT] = {
    {"Pitch", DR_IN, DT_FSAMPLE, "5.000", nullptr, 0, VariableOf<&Module::m_pitch_buffer>(),
     SE_PIN_WINDOWED},
    {"Pitch Adjust (offset)", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0,
     VariableOf<&Module::m_pitch_adjust_buffer>(), SE_PIN_WINDOWED},
    {"Pitch Ref (System B)", DR_IN, DT_FSAMPLE, "5.000", nullptr, 0,
     VariableOf<&Module::m_pitch_ref_buffer>(), SE_PIN_WINDOWED},
    {"Phase/Pulse Width", DR_IN, DT_FSAMPLE, "0.000", nullptr, 0,
     VariableOf<&Module::m_phase_buffer>(), SE_PIN_WINDOWED},
    {"Sync", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0, VariableOf<&Module::m_sync_buffer>(),
     SE_PIN_WINDOWED},
    {"Sync Accuracy", DR_IN, DT_ENUM, "1", "Low,High", 0, VariableOf<&Module::m_sync_accuracy>(),
     SE_PIN_WINDOWED},
    {"Wave.Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, VariableOf<&Module::m_output_buffer>(),
     SE_PIN_WINDOWED},
    {"Waveform", DR_IN, DT_ENUM, "0", WAVEFORMS, 0, VariableOf<&Module::m_waveform>(),
     SE_PIN_WINDOWED},
    {"Wave Quality", DR_IN, DT_ENUM, "1", "High=1", 0, VariableOf<&Module::m_wave_quality>(),
     SE_PIN_WINDOWED},
    {"Harmonics", DR_IN, DT_ENUM, "511", HARMONICS, 0, VariableOf<&Module::m_harmonics>(),
     SE_PIN_WINDOWED},
    {"Freq Limit (Hz)", DR_IN, DT_FSAMPLE, "22000", "22050,100,22050,100", 0,
     VariableOf<&Module::m_freq_limit_buffer>(), SE_PIN_WINDOWED},
    {"Limit Freq System", DR_IN, DT_ENUM, "1", "OFF,A,B", 0, VariableOf<&Module::m_limit_system>(),
     SE_PIN_WINDOWED},
    {"Pitch Mode", DR_IN, DT_ENUM, "0", "Oct,Khz,Hz", 0, VariableOf<&Module::m_pitch_mode>(),
     SE_PIN_WINDOWED},
    {"PitchMod Accuracy", DR_IN, DT_ENUM, "1", "Low,High", 0,
     VariableOf<&Module::m_pitchmod_accuracy>(), SE_PIN_WINDOWED},
    {"HOLD: On/Off", DR_IN, DT_ENUM, "0", "OFF,ON", 0, VariableOf<&Module::m_hold>(),
     SE_PIN_WINDOWED},
    {"Active", DR_IN, DT_ENUM, "0", "OFF,ON", 0, VariableOf<&Module::m_active>(), SE_PIN_WINDOWED},
    {"", DR_INTERNAL, DT_FSAMPLE, "", nullptr, 0, VariableOf<&Module::m_increment_buffer>(),
     SE_PIN_WINDOWED},
    {"QV_Osc_Link_1k512", DR_IN, DT_INT, nullptr, nullptr, 0, VariableOf<&Module::m_link_value>(),
     SE_PIN_WINDOWED},
};

// Answers the host's per-pin query from PINS, limited to the host-version window.
bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) {
  return FillPinProperties(PINS, WINDOW, HostVersion(), index, this, properties);
}

void Module::Open() {
  SEModule_base::Open();
  // Returning here leaves the pin pointers null and m_link_connected at 0, so OnPinStatusChanged
  // then ignores every event.
  if (!WINDOW.Inside(HostVersion())) return;
  // A host that made fewer pins than declared gets an inert oscillator.
  if (PinCount() < OSC_PIN_COUNT) return;

  m_block_size_at_open = BlockSize();
  float rate = SampleRate();
  if (!(rate > 0.0f)) rate = 44100.0f;  // no usable rate: keep the tables finite
  m_pitch_adjust_pin = GetPin(PIN_PITCH_ADJUST);
  m_noise_b = NOISE_B_SEED;
  m_noise_a = NOISE_A_SEED;
  // Must come before any UpdateIncrement call, which reads the factors and octave steps built
  // here.
  BuildPitchTables(rate);
  m_output_pin = GetPin(PIN_OUTPUT);
  m_previous_sync = -1.0f;
  m_phase = 0.0;
  m_pitch_pin = GetPin(PIN_PITCH);
  m_linear_factor = 0.0f;
  m_link_value = 0;
  // Read only here: a link connected after Open stays ignored until the next open.
  m_link_connected = GetPin(PIN_LINK)->IsConnected() ? 1 : 0;
}

// Linear modes multiply by a rate factor: at 44100 Hz, 1.0 gives 1 / 4.41 cycles per sample (10
// kHz) in kHz mode and 1 / 4410 (10 Hz) in Hz mode. Octave mode rounds to the nearest step and
// leaves m_linear_factor unchanged.
void Module::UpdateIncrement(float v) {
  switch (m_pitch_mode) {
    case PITCH_MODE_OCT:
      m_increment = OctaveIncrement<Rounding::NEAREST>(v);
      break;
    case PITCH_MODE_KHZ:
      m_linear_factor = g_pitch_tables.khz_factor;
      m_increment = static_cast<double>(v) * m_linear_factor;
      break;
    default:  // "Hz", and any value a patch may hold beyond the list
      m_linear_factor = g_pitch_tables.hz_factor;
      m_increment = static_cast<double>(v) * m_linear_factor;
      break;
  }
}

void Module::ApplyWaveform() {
  // A link value of 0 names no directory, so the previous table stays.
  if (m_link_value == 0) return;
  const TableDirectory* directory = DirectoryFromLink(m_link_value);
  // The directory has 256 entries; other enumeration values have no table.
  if (m_waveform < 0 || m_waveform >= DIRECTORY_ENTRIES) {
    m_current_table = nullptr;
    m_table_is_set = false;
    return;
  }
  m_current_table = directory->entry[m_waveform];
  // Every entry except Sine, Noise at 255 included, counts as a set.
  m_table_is_set = m_waveform != WAVEFORM_SINE;
}

// Installs a static process function, arms the sleep countdown with the block size read at open,
// and reports one output change to downstream.
void Module::EnterIdle(const SEProcessDescriptor& process) {
  SetProcessFunction(process);
  m_sleep_countdown.Arm(m_block_size_at_open);
  m_output_pin->TransmitStatus(SampleClock(), PS_ONE_CHANGE);
}

void Module::OnPinStatusChanged(SEPin* pin) {
  if (!m_link_connected) return;
  const int32_t status = pin->getStatus();
  switch (pin->getIndex()) {
    case PIN_PITCH:
      m_pitch_streaming = status == PS_STREAMING;
      // Both pitch handlers pass the sum of pitch and adjust, so either input changing refreshes
      // the increment.
      UpdateIncrement(m_pitch_pin->StreamValue() + m_pitch_adjust_pin->StreamValue());
      Reselect();
      break;
    case PIN_PITCH_ADJUST:
      m_pitch_adjust_streaming = status == PS_STREAMING;
      UpdateIncrement(m_pitch_adjust_pin->StreamValue() + m_pitch_pin->StreamValue());
      Reselect();
      break;
    case PIN_PHASE:
      m_phase_streaming = status == PS_STREAMING;
      break;
    case PIN_SYNC:
      if (status == PS_STREAMING) {
        m_sync_streaming = 1;
      } else {
        m_sync_streaming = 0;
        const float v = pin->StreamValue();
        // Rising edge on a static sync value: previous not above zero, new above. From the initial
        // -1, a value of 0.5 resets the phase; a following 0.7 does not.
        if (!(m_previous_sync > 0.0f) && v > 0.0f) m_phase = 0.0;
        m_previous_sync = v;
      }
      Reselect();
      break;
    case PIN_WAVEFORM:
    case PIN_LINK:
      ApplyWaveform();
      break;
    case PIN_HARMONICS: {
      // A stored value beyond the list must still name one of the 512 sub-tables.
      const int32_t maximum = m_harmonics + 1;
      // A stored 47 gives 48; values below 0 give 1, and any above TABLE_HARMONICS - 1 give
      // TABLE_HARMONICS.
      m_max_harmonics = maximum < 1 ? 1 : maximum > TABLE_HARMONICS ? TABLE_HARMONICS : maximum;
      break;
    }
    case PIN_FREQ_LIMIT: {
      // Scaled by ten into Hz and held at 1 Hz or more; zero, negative and NaN values all become
      // 1.
      const float limit = pin->StreamValue() * 10.0f;
      m_limit_frequency = limit > 1.0f ? limit : 1.0f;
      break;
    }
    case PIN_PITCH_MODE:
      UpdateIncrement(m_pitch_pin->StreamValue() + m_pitch_adjust_pin->StreamValue());
      Reselect();
      break;
    case PIN_HOLD:
      // Only releasing hold on an active oscillator resumes streaming; any other combination idles
      // on ProcessHold, and Reselect then leaves that in place.
      if (m_hold == 0 && m_active_state != 0)
        m_output_pin->TransmitStatus(SampleClock(), PS_STREAMING);
      else
        EnterIdle(ProcessOf<&Module::ProcessHold>());
      Reselect();
      break;
    case PIN_ACTIVE:
      // Reselect and the Hold handler test this copy.
      m_active_state = m_active;
      if (m_active_state != 0)
        m_output_pin->TransmitStatus(SampleClock(), PS_STREAMING);
      else
        EnterIdle(ProcessOf<&Module::ProcessOff>());
      Reselect();
      break;
    default:
      // Remaining pins, such as the accuracy and limit settings, only need the process choice
      // redone.
      Reselect();
      break;
  }
}

void Module::Reselect() {
  // Hold and Off keep the idle function EnterIdle installed.
  if (m_hold != 0 || m_active_state == 0) return;
  const bool streaming_pitch = m_pitch_streaming || m_pitch_adjust_streaming;
  // Per-sample pitch needs both high accuracy and a streaming pitch or adjust input; otherwise one
  // increment serves the block.
  const bool per_sample = m_pitchmod_accuracy != 0 && streaming_pitch;
  const Kernel kernel = per_sample ? &Module::ProcessSamplePitch : &Module::ProcessBlockPitch;
  if (!m_sync_streaming) {
    SetProcessFunction(per_sample ? ProcessOf<&Module::ProcessSamplePitch>()
                                  : ProcessOf<&Module::ProcessBlockPitch>());
    return;
  }
  // The sync function calls this kernel through m_inner_process.
  m_inner_process = kernel;
  // High accuracy picks the octave or linear sync variant by pitch mode; sync accuracy values
  // other than 0 and 1 keep the current function.
  switch (m_sync_accuracy) {
    case 0:
      SetProcessFunction(ProcessOf<&Module::ProcessSyncReset>());
      break;
    case 1:
      SetProcessFunction(m_pitch_mode == PITCH_MODE_OCT ? ProcessOf<&Module::ProcessSyncOct>()
                                                        : ProcessOf<&Module::ProcessSyncLinear>());
      break;
    default:
      break;
  }
}
