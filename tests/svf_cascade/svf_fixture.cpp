/*
 * Builds the SvfDriver test harness on top of ModuleDriver and maps each Filter Choice value to
 * the process entry the module should select. The constructor binds the pin buffers by reference
 * and writes pin defaults before anything is opened. Start then opens the object, writes choice
 * and active, and sends a static status to every pin. Tests then drive it through SetEnum,
 * SetStatus and the process calls.
 */
#include "svf_fixture.h"

// Values 0 to 5 follow the order of the Filter Choice list, Lpf to Peak B; 6 is Bypass and 7 is
// Off. Any other value returns null, so comparing it against a real entry always fails.
SEProcessEntry EntryForChoice(int16_t choice) {
  switch (choice) {
    case 0:
      return ProcessOf<&Module::ProcessFilter<SvfForm::LOW>>().function;
    case 1:
      return ProcessOf<&Module::ProcessFilter<SvfForm::HIGH>>().function;
    case 2:
      return ProcessOf<&Module::ProcessFilter<SvfForm::BAND>>().function;
    case 3:
      return ProcessOf<&Module::ProcessFilter<SvfForm::NOTCH>>().function;
    case 4:
      return ProcessOf<&Module::ProcessFilter<SvfForm::PEAK_A>>().function;
    case 5:
      return ProcessOf<&Module::ProcessFilter<SvfForm::PEAK_B>>().function;
    case 6:
      return ProcessOf<&Module::ProcessBypass>().function;
    case 7:
      return ProcessOf<&Module::ProcessOff>().function;
    default:
      return nullptr;
  }
}

namespace {
DriverOptions Options(int32_t block_size, int32_t version) {
  DriverOptions o;
  o.block_size = block_size;
  o.version = version;
  return o;
}
}  // namespace

// Members are initialised in their declaration order in the header. driver comes first, so host,
// module and the five buffer references all bind to an already built driver.
SvfDriver::SvfDriver(int32_t block_size_, int32_t version)
    : driver(&Construct<Module>, Options(block_size_, version)),
      host(driver.Host()),
      module(&driver.Object<Module>()),
      block_size(block_size_),
      input(driver.Buffer(Module::PIN_INPUT)),
      cutoff(driver.Buffer(Module::PIN_CUTOFF)),
      resonance(driver.Buffer(Module::PIN_RESONANCE)),
      output(driver.Buffer(Module::PIN_OUTPUT)),
      gate(driver.Buffer(Module::PIN_GATE)) {
  // Defaults are written here, before Start opens the object.
  driver.WriteDefaults();
  for (int32_t pin = 0; pin < Module::PIN_COUNT; ++pin) variables[pin] = driver.Variable(pin);
}

// Choice is written before active. The loop then sends PS_STATIC to every pin, including the two
// just given PS_ONE_CHANGE by SetEnum.
void SvfDriver::Start(int16_t active, int16_t choice) {
  driver.Open();
  driver.SetEnum(Module::PIN_CHOICE, choice);
  driver.SetEnum(Module::PIN_ACTIVE, active);
  for (int32_t pin = 0; pin < Module::PIN_COUNT; ++pin) SetStatus(pin, PS_STATIC);
}

void SvfDriver::SetEnum(int32_t pin, int16_t value) {
  driver.SetEnum(pin, value);
  SetStatus(pin, PS_ONE_CHANGE);
}

void SvfDriver::SetStatus(int32_t pin, int32_t status) { driver.Status(pin, status); }

void SvfDriver::Fill(std::vector<float>& buffer, float value) {
  for (float& v : buffer) v = value;
}

void SvfDriver::Load(std::vector<float>& buffer, const std::vector<float>& values) {
  // Copies only as many values as both vectors hold, leaving any tail of the buffer as it was. The
  // buffer is never resized.
  for (size_t i = 0; i < buffer.size() && i < values.size(); ++i) buffer[i] = values[i];
}
