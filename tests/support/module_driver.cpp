// Making the objects, the pin table, values and events.
#include "module_driver.h"

#include <cstdlib>
#include <cstring>

namespace {

// A pin belongs to the DSP object unless it is flagged for UI communication only; a pin flagged
// for both UI and DSP still counts.
bool IsDspPin(const SEPinProperties& p) {
  return (p.flags & IO_UI_COMMUNICATION) == 0 || (p.flags & IO_UI_AND_DSP) != 0;
}

// ReadPinTable stops at a declaration the module left exactly as value-initialised.
bool IsEmpty(const SEPinProperties& p) {
  const SEPinProperties zero{};
  return std::memcmp(&p, &zero, sizeof p) == 0;
}

}  // namespace

ModuleDriver::ModuleDriver(ModuleFactory make, const DriverOptions& options)
    : m_options(options), m_block_size(options.block_size), m_instances(options.instances) {
  m_host.version = options.version;
  m_host.record_calls = options.record_calls;
  // The driver answers buffer, sleep and clone queries per calling object; for any other opcode it
  // returns false, so FakeHost's fields answer.
  m_host.handler = [this](const HostCall& call, int32_t& result) { return Answer(call, result); };
  // Each object gets the driver as host context, which Callback uses to route its calls back here.
  for (Instance& instance : m_instances) instance.record = make(&Callback, this);
  // The table is read from the first object only, and its indices are used for every object.
  ReadPinTable(m_instances[0].record);
  int32_t dsp_pins = 0;
  for (const DriverPin& pin : m_pins)
    if (pin.dsp_index >= 0) ++dsp_pins;
  // For example, a table of three pins with one GUI-only pin gives a pin count of 2 unless the
  // options set one.
  m_host.pin_count = options.pin_count >= 0 ? options.pin_count : dsp_pins;
  for (Instance& instance : m_instances) {
    // Buffers are sized per declaration so they can be indexed by pin; only audio DSP pins get
    // samples, and the rest stay empty.
    instance.buffers.resize(m_pins.size());
    instance.texts.resize(m_pins.size());
    for (size_t pin = 0; pin < m_pins.size(); ++pin) {
      // Each object declares the addresses of its own members.
      SEPinProperties p{};
      SEModuleRecord* record = instance.record;
      record->dispatcher(record, MOD_GET_PIN_PROPERTIES, static_cast<int32_t>(pin), 0, &p, 0.0f);
      instance.variables.push_back(p.variable_address);
      if (m_pins[pin].dsp_index >= 0 && m_pins[pin].properties.datatype == DT_FSAMPLE)
        instance.buffers[pin].assign(m_block_size, 0.0f);
    }
    // Text strings are still empty here, so each text variable points at an empty string.
    PointVariables(instance);
    // The sample rate travels in opt; see Dispatch.
    Dispatch(instance, MOD_SET_SAMPLE_RATE, 0, 0);
    Dispatch(instance, MOD_SET_BLOCK_SIZE, 0, m_block_size);
  }
}

ModuleDriver::~ModuleDriver() {
  for (Instance& instance : m_instances) Dispatch(instance, MOD_CLOSE, 0, 0);
}

int32_t ModuleDriver::Callback(void* record, int32_t opcode, int32_t index, int32_t value,
                               void* ptr, float opt) {
  SEModuleRecord* r = static_cast<SEModuleRecord*>(record);
  ModuleDriver* driver = r ? static_cast<ModuleDriver*>(r->host_context) : nullptr;
  if (!driver) return 0;
  return driver->m_host.Receive(HostCall{record, opcode, index, value, ptr, opt});
}

// result defaults to 0, which is what a non-audio pin or a call from an object of no driver gets
// for HOST_PIN_BUFFER.
bool ModuleDriver::Answer(const HostCall& call, int32_t& result) {
  const int32_t from = InstanceOf(call.record);
  result = 0;
  switch (call.opcode) {
    case HOST_PIN_BUFFER:
      for (size_t pin = 0; pin < m_pins.size(); ++pin) {
        if (from < 0 || m_pins[pin].dsp_index != call.index) continue;
        std::vector<float>& buffer = m_instances[from].buffers[pin];
        if (!buffer.empty())
          result = static_cast<int32_t>(reinterpret_cast<intptr_t>(buffer.data()));
      }
      return true;
    case HOST_SLEEP:
      // Sleep is noted only when the options ask for it; Process then skips the object until an
      // event or dispatcher call wakes it.
      if (m_options.honour_sleep && from >= 0) m_instances[from].sleeping = true;
      return true;
    case HOST_FIRST_CLONE:
      *static_cast<SEModuleRecord**>(call.ptr) = m_instances[0].record;
      return true;
    case HOST_NEXT_CLONE: {
      // With three objects, asking from instance 2 yields null and ends the walk; a caller of no
      // driver (from -1) also gets null.
      const size_t next = static_cast<size_t>(from + 1);
      *static_cast<SEModuleRecord**>(call.ptr) =
          from >= 0 && next < m_instances.size() ? m_instances[next].record : nullptr;
      return true;
    }
    default:
      return false;
  }
}

// Declarations are read up to the first index the module neither answers
// nor fills: above the version window it fills the record but answers false.
void ModuleDriver::ReadPinTable(SEModuleRecord* record) {
  int32_t dsp_index = 0;
  for (int32_t i = 0;; ++i) {
    SEPinProperties p{};
    const bool answered = record->dispatcher(record, MOD_GET_PIN_PROPERTIES, i, 0, &p, 0.0f) != 0;
    if (!answered && IsEmpty(p)) break;
    // DSP indices number DSP pins consecutively and skip GUI-only ones: pins DSP, GUI, DSP get 0,
    // -1, 1.
    m_pins.push_back(DriverPin{p, IsDspPin(p) ? dsp_index++ : -1});
  }
}

int32_t ModuleDriver::InstanceOf(const void* record) const {
  for (size_t i = 0; i < m_instances.size(); ++i)
    if (m_instances[i].record == record) return static_cast<int32_t>(i);
  return -1;
}

void* ModuleDriver::Variable(int32_t pin, int32_t instance) const {
  return m_instances[instance].variables[pin];
}

// Pins with no variable or of the GUI object are left alone. This must run again whenever a buffer
// is reallocated, as SetBlockSize does.
void ModuleDriver::PointVariables(Instance& instance) {
  for (size_t pin = 0; pin < m_pins.size(); ++pin) {
    void* variable = instance.variables[pin];
    if (!variable || m_pins[pin].dsp_index < 0) continue;
    if (m_pins[pin].properties.datatype == DT_FSAMPLE)
      *static_cast<float**>(variable) = instance.buffers[pin].data();
    else if (m_pins[pin].properties.datatype == DT_TEXT)
      *static_cast<const char**>(variable) = instance.texts[pin].c_str();
  }
}

// ALL reaches every object in order; any other value picks that single instance.
void ModuleDriver::ForInstances(int32_t instance, const std::function<void(Instance&)>& f) {
  if (instance != ALL) {
    f(m_instances[instance]);
    return;
  }
  for (Instance& each : m_instances) f(each);
}

void ModuleDriver::SetBlockSize(int32_t block_size) {
  m_block_size = block_size;
  for (Instance& instance : m_instances) {
    for (std::vector<float>& buffer : instance.buffers)
      if (!buffer.empty()) buffer.assign(block_size, 0.0f);
    PointVariables(instance);
    Dispatch(instance, MOD_SET_BLOCK_SIZE, 0, block_size);
  }
}

void ModuleDriver::SetConnected(int32_t pin, bool connected) {
  // The object asks by DSP index, so the answer is keyed by it rather than by declaration index.
  m_host.connected[m_pins[pin].dsp_index] = connected ? 1 : 0;
}

void ModuleDriver::WriteDefaults(int32_t instance) {
  for (size_t i = 0; i < m_pins.size(); ++i) {
    const SEPinProperties& p = m_pins[i].properties;
    if (m_pins[i].dsp_index < 0 || p.direction == DR_OUT || !p.default_value) continue;
    const int32_t pin = static_cast<int32_t>(i);
    // Defaults are parsed with strtod, so a string with no leading number becomes 0.
    const double value = std::strtod(p.default_value, nullptr);
    switch (p.datatype) {
      case DT_ENUM:
        SetEnum(pin, static_cast<int16_t>(value), instance);
        break;
      case DT_BOOL:
        // A bool pin's variable is written as one byte.
        Write(pin, static_cast<uint8_t>(value != 0.0), instance);
        break;
      case DT_INT:
        SetInt(pin, static_cast<int32_t>(value), instance);
        break;
      case DT_FLOAT:
        SetFloat(pin, static_cast<float>(value), instance);
        break;
      case DT_TEXT:
        SetText(pin, p.default_value, instance);
        break;
      case DT_FSAMPLE:
        // Audio defaults are in volts, and the buffer holds volts / 10: a default of "5" fills it
        // with 0.5.
        FillBuffer(pin, static_cast<float>(value / 10.0), 0, instance);
        break;
      default:
        break;
    }
  }
}

void ModuleDriver::Open() {
  for (Instance& instance : m_instances) Dispatch(instance, MOD_OPEN, 0, 0);
}

// T picks the store width, so each setter must pass the exact type of the pin's variable. A pin
// with no variable is skipped.
template <class T>
void ModuleDriver::Write(int32_t pin, T value, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    if (each.variables[pin]) *static_cast<T*>(each.variables[pin]) = value;
  });
}

void ModuleDriver::SetEnum(int32_t pin, int16_t value, int32_t instance) {
  Write(pin, value, instance);
}

void ModuleDriver::SetInt(int32_t pin, int32_t value, int32_t instance) {
  Write(pin, value, instance);
}

void ModuleDriver::SetFloat(int32_t pin, float value, int32_t instance) {
  Write(pin, value, instance);
}

// The string is owned by the driver and the variable is re-pointed after each assignment, because
// assigning may reallocate the string.
void ModuleDriver::SetText(int32_t pin, const std::string& text, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    each.texts[pin] = text;
    if (each.variables[pin])
      *static_cast<const char**>(each.variables[pin]) = each.texts[pin].c_str();
  });
}

std::vector<float>& ModuleDriver::Buffer(int32_t pin, int32_t instance) {
  return m_instances[instance].buffers[pin];
}

// A negative from starts at 0; a from past the end, or an empty buffer, writes nothing.
void ModuleDriver::FillBuffer(int32_t pin, float value, int32_t from, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    std::vector<float>& buffer = each.buffers[pin];
    for (size_t k = from < 0 ? 0 : from; k < buffer.size(); ++k) buffer[k] = value;
  });
}

// Delivering an event wakes the object. It receives a copy, so the caller's event is untouched.
void ModuleDriver::Deliver(Instance& instance, const SETimedEvent& event) {
  instance.sleeping = false;
  SETimedEvent copy = event;
  instance.record->event(instance.record->object, &copy);
}

// Only MOD_SET_SAMPLE_RATE carries a float (the configured rate in opt), and ptr is always null.
int32_t ModuleDriver::Dispatch(Instance& instance, int32_t opcode, int32_t index, int32_t value) {
  SEModuleRecord* record = instance.record;
  const float opt = opcode == MOD_SET_SAMPLE_RATE ? m_options.sample_rate : 0.0f;
  return record->dispatcher(record, opcode, index, value, nullptr, opt);
}

// The event is stamped with the current clock and addressed by the pin's DSP index.
void ModuleDriver::Status(int32_t pin, int32_t status, int32_t instance) {
  const SETimedEvent event{Clock(), EV_PIN_STATUS, status, 0, m_pins[pin].dsp_index};
  ForInstances(instance, [&](Instance& each) { Deliver(each, event); });
}

void ModuleDriver::ResetEvent(int32_t instance) {
  const SETimedEvent event{Clock(), EV_RESET, 0, 0, 0};
  ForInstances(instance, [&](Instance& each) { Deliver(each, event); });
}

void ModuleDriver::Reset(int32_t index, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    each.sleeping = false;
    Dispatch(each, MOD_RESET, index, 0);
  });
}

void ModuleDriver::Notify(int32_t value, int32_t index, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    each.sleeping = false;
    Dispatch(each, MOD_NOTIFY, index, value);
  });
}
