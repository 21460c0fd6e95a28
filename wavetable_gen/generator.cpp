/*
 * Describes the wavetable generator module to the host and declares its single windowed integer
 * output. When it opens inside the host-version window, it builds the process-wide wave tables and
 * sends the directory's link value on that pin, marked as one change.
 */
#include "generator.h"

#include "wave_tables.h"

namespace {

constexpr const char* ABOUT =
    "QV_Osc WaveTable Generator\n"
    "Ver:2.90\n"
    "\n"
    "Creates 'Replacement' wavetables which remove the 'ringing' sound in low frequencies <40hz";

constexpr int32_t LINK_PIN = 0;

}  // namespace

void FillModuleInfo(SEModuleInfo* info) {
  info->name = "QV_Replacement_OscWT_1k512";
  info->id = "OscWaveTable_Replacement_1k512_QV2010";
  info->about = ABOUT;
  info->module_flags = SE_MODULE_FLAGS;
}

Module::Module(SEHostCallback callback, void* host_context)
    : SEModule_base(callback, host_context), m_amplitudes(), m_link_value(0) {}

constexpr SEPinDeclaration Module::PINS[1] = {
    {"QV_Osc_Link_1k512", DR_OUT, DT_INT, nullptr, nullptr, 0, VariableOf<&Module::m_link_value>(),
     SE_PIN_WINDOWED},
};

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) {
  return FillPinProperties(PINS, WINDOW, HostVersion(), index, this, properties);
}

void Module::Open() {
  SEModule_base::Open();
  // Outside the window there is no link pin, so nobody can read the tables.
  if (!WINDOW.Inside(HostVersion())) return;
  // m_amplitudes is the scratch array EnsureWaveTables fills while building each spectrum.
  // LinkFromDirectory turns the returned directory into the integer the link pin carries.
  m_link_value = LinkFromDirectory(EnsureWaveTables(m_amplitudes));
  if (PinCount() > LINK_PIN) GetPin(LINK_PIN)->TransmitStatus(SampleClock(), PS_ONE_CHANGE);
}
