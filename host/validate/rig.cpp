/*
 * Stands in for a host around one or more DSP objects of a module library. It makes them, sets
 * their rate and block size, opens them, sends status and reset events, calls their process entry
 * over ranges of a block, and answers their callbacks through Callback and Answer. Each audio pin
 * gets a GuardedBuffer; after every process call CheckCall compares the buffers with a snapshot,
 * records findings, and mixes written output and status traffic into a digest per object. A caller
 * runs BeginBlock, then events and Process calls, then EndBlock for each block, with m_clock and
 * m_block_start shared by all objects.
 */
#include "validate/rig.h"

#include <climits>
#include <cmath>
#include <sstream>

#include "engine/host_error.h"
#include "engine/module_probe.h"
#include "validate/alloc_guard.h"

namespace modhost {
namespace validate {

namespace {

// A byte-wise FNV-1a step, low byte first, with the 64-bit FNV prime; the order of the words
// mixed, and so the order of process calls, changes the digest.
void Mix(uint64_t* digest, uint32_t word) {
  for (int k = 0; k < 4; ++k) {
    *digest ^= (word >> (8 * k)) & 0xFFu;
    *digest *= 1099511628211ull;
  }
}

// Exponent zero with a nonzero mantissa, so both zeros are excluded.
bool IsSubnormal(uint32_t bits) { return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0; }
// Infinity or any NaN, whatever its payload.
bool IsNonFinite(uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u; }

}  // namespace

Rig::Rig(std::shared_ptr<ModuleLibrary> library, const RigOptions& options)
    : m_library(std::move(library)), m_options(options) {
  m_objects.resize(static_cast<size_t>(options.objects));
  for (int32_t k = 0; k < options.objects; ++k) {
    Object& object = m_objects[k];
    // The Rig passes itself as context, so Callback can find its way back here.
    object.record = m_library->MakeDsp(&Rig::Callback, this);
    RequireDspRecord(object.record, "module " + m_library->Identity().name);
    std::vector<PinDeclaration> table = ReadPinTable(object.record);
    RequirePins(table, "module " + m_library->Identity().name, options.host_version);
    for (const auto& pin : table) {
      // Pins without a DSP index are left out. Only object 0's table fills m_pins, so Where,
      // InputPins and AudioOutputPins treat every object as having the same pins.
      if (pin.dsp_index < 0) continue;
      if (k == 0) m_pins.push_back(pin);
      PinState state;
      state.declaration = pin;
      object.pins.push_back(std::move(state));
    }
    // Later code uses dsp_index as a position in object.pins, so the kept declarations are
    // expected in dsp_index order from 0.
    for (int32_t pin = 0; pin < static_cast<int32_t>(object.pins.size()); ++pin) {
      PinState& state = object.pins[pin];
      state.value = DefaultValue(state.declaration);
      if (state.declaration.datatype == DT_FSAMPLE) {
        state.buffer.Allocate(options.block_size);
        // Audio inputs start at their default value, and outputs start at zero.
        state.buffer.Fill(state.declaration.IsInput() ? state.value.f : 0.0f);
        // Reserved to the full guarded size, so Snapshot fills it without growing.
        state.before.reserve(state.buffer.All().size());
      }
      // Publishes the initial value into the module's own variable, or the block pointer for an
      // audio pin.
      WriteVariable(object, pin);
    }
  }
  // Feeds run only after every object exists, so each object gets the fed values.
  for (const auto& path : options.feeds) Feed(path);
}

void Rig::Feed(const std::string& path) {
  // The feeder is a one-object rig with no feeds of its own, so feeding never recurses.
  RigOptions options = m_options;
  options.objects = 1;
  options.feeds.clear();
  auto feeder = std::make_unique<Rig>(ModuleLibrary::Load(path), options);
  // Its outputs take their values when it opens, as a host opens it first.
  feeder->Open(false);
  bool used = false;
  // Each integer input is matched by name against the feeder's integer outputs. A match marks the
  // input connected on every object and sets its value, read from the feeder's variable after its
  // open.
  for (const auto& input : m_pins) {
    if (!input.IsInput() || input.datatype != DT_INT) continue;
    for (const auto& output : feeder->Pins()) {
      if (!output.IsOutput() || output.datatype != DT_INT || output.name != input.name) continue;
      const RawValue value = feeder->ReadOutput(0, output.dsp_index);
      for (auto& object : m_objects) {
        object.pins[input.dsp_index].connected = true;
        object.pins[input.dsp_index].value = value;
        WriteVariable(object, input.dsp_index);
      }
      used = true;
    }
  }
  // A feeder that matched nothing is dropped here, and its destructor closes its object.
  if (used) m_feeders.push_back(std::move(feeder));
}

RawValue Rig::ReadOutput(int32_t who, int32_t pin) const {
  const PinState& state = m_objects[who].pins[pin];
  RawValue value = state.value;
  const void* variable = state.declaration.variable_address;
  // Without a variable address the rig's stored value is returned; types other than the three
  // below also fall back to it.
  if (!variable) return value;
  switch (state.declaration.datatype) {
    case DT_ENUM:
      // Enums are read as 16 bits, matching the int16 store in WriteVariable.
      value.i = *static_cast<const int16_t*>(variable);
      break;
    case DT_INT:
      value.i = *static_cast<const int32_t*>(variable);
      break;
    case DT_FLOAT:
      value.f = *static_cast<const float*>(variable);
      break;
    default:
      break;
  }
  return value;
}

std::vector<int32_t> Rig::ConnectedPins() const {
  std::vector<int32_t> pins;
  // Only object 0 is consulted; Feed marks every object alike.
  if (m_objects.empty()) return pins;
  for (int32_t pin = 0; pin < static_cast<int32_t>(m_objects[0].pins.size()); ++pin) {
    if (m_objects[0].pins[pin].connected) pins.push_back(pin);
  }
  return pins;
}

Rig::~Rig() {
  // Close skips objects already closed, so objects closed earlier are not closed twice.
  for (int32_t k = 0; k < Objects(); ++k) Close(k);
}

std::vector<int32_t> Rig::InputPins() const {
  std::vector<int32_t> pins;
  for (const auto& pin : m_pins) {
    if (pin.IsInput()) pins.push_back(pin.dsp_index);
  }
  return pins;
}

std::vector<int32_t> Rig::AudioOutputPins() const {
  std::vector<int32_t> pins;
  for (const auto& pin : m_pins) {
    if (pin.IsOutput() && pin.datatype == DT_FSAMPLE) pins.push_back(pin.dsp_index);
  }
  return pins;
}

int32_t Rig::ObjectOf(const void* record) const {
  for (int32_t k = 0; k < Objects(); ++k) {
    if (m_objects[k].record == record) return k;
  }
  // -1 when the record is not one of this rig's: during MakeDsp before the record is stored, or
  // after Close has cleared it.
  return -1;
}

int32_t Rig::Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                      float) {
  // A null record or a missing context is answered with 0.
  if (!record) return 0;
  // Allocation counting stays paused for the whole answer, which may build finding text.
  AllocationPause pause;
  auto* rig = static_cast<Rig*>(static_cast<SEModuleRecord*>(record)->host_context);
  if (!rig) return 0;
  return rig->Answer(rig->ObjectOf(record), opcode, index, value, ptr);
}

int32_t Rig::Answer(int32_t who, int32_t opcode, int32_t index, int32_t value, void* ptr) {
  // Answered before any object lookup, so an object can ask for the host version while it is still
  // being made.
  if (opcode == HOST_VERSION) return m_options.host_version;
  if (who < 0) return 0;  // the object is still being made
  Object& object = m_objects[who];
  const int32_t pins = static_cast<int32_t>(object.pins.size());
  const bool valid_pin = index >= 0 && index < pins;
  switch (opcode) {
    case HOST_PIN_STATUS: {
      // The sample stamp of a status arrives in the pointer argument.
      const int32_t stamp = static_cast<int32_t>(reinterpret_cast<intptr_t>(ptr));
      // A status for an unknown pin, for a pin that is not an output, or with a value outside
      // PS_STATIC..PS_STREAMING is noted and ignored.
      if (!valid_pin || !object.pins[index].declaration.IsOutput() || value < PS_STATIC ||
          value > PS_STREAMING) {
        m_findings.transmissions.Add([&] {
          return std::string("object " + std::to_string(who) + " sent status " +
                             std::to_string(value) + " for pin " + std::to_string(index) +
                             " at clock " + std::to_string(m_clock));
        });
        return 0;
      }
      // Accepted statuses go into the digest, so status timing counts toward determinism.
      Mix(&object.digest, static_cast<uint32_t>(index));
      Mix(&object.digest, static_cast<uint32_t>(value));
      Mix(&object.digest, static_cast<uint32_t>(stamp));
      PinState& pin = object.pins[index];
      pin.announced = true;
      pin.constant = value != PS_STREAMING;
      if (pin.declaration.datatype == DT_FSAMPLE) {
        // A non-streaming status opens a watch from its stamp with no end, and a later streaming
        // status inside the watch ends it there. For example, static at 100 then streaming at 164
        // checks values over [100, 164).
        if (value == PS_STREAMING) {
          if (pin.watching && stamp >= pin.from && stamp < pin.until) pin.until = stamp;
        } else {
          pin.watching = true;
          pin.from = stamp;
          pin.until = INT64_MAX;
          // Cleared so that the next watched sample sets the constant anew.
          pin.have_value = false;
        }
      }
      return 0;
    }
    case HOST_PIN_CONNECTED:
      // 1 only for a known pin that Feed connected.
      return valid_pin && object.pins[index].connected ? 1 : 0;
    case HOST_SAMPLE_CLOCK:
      return m_clock;
    case HOST_PIN_BUFFER:
      return valid_pin && object.pins[index].declaration.datatype == DT_FSAMPLE
                 ? static_cast<int32_t>(
                       reinterpret_cast<intptr_t>(object.pins[index].buffer.Data()))
                 : 0;
    case HOST_PIN_BLOCK_START:
      return m_block_start;
    case HOST_SLEEP:
      // Deliver wakes the object again; Process and BeginBlock skip a sleeping object only when
      // honour_sleep is set.
      object.sleeping = true;
      ++m_findings.sleep_requests;
      return 0;
    case HOST_FIRST_CLONE:
    case HOST_NEXT_CLONE: {
      // Without somewhere to write the answer, no search is made.
      if (!ptr) return 0;
      SEModuleRecord* found = nullptr;
      // First scans from object 0 and Next from the one after the caller, counting only open
      // objects. For example, with object 1 closed, Next asked by object 0 finds object 2; when
      // none is left, null is written and 0 returned.
      for (int32_t k = opcode == HOST_FIRST_CLONE ? 0 : who + 1; k < Objects(); ++k) {
        if (m_objects[k].open) {
          found = m_objects[k].record;
          break;
        }
      }
      *static_cast<SEModuleRecord**>(ptr) = found;
      return static_cast<int32_t>(reinterpret_cast<intptr_t>(found));
    }
    case HOST_PIN_COUNT:
      // The number of DSP-side pins kept in the constructor, not of the whole declared table.
      return pins;
    default:
      return 0;
  }
}

void Rig::WriteVariable(Object& object, int32_t pin) {
  PinState& state = object.pins[pin];
  void* variable = state.declaration.variable_address;
  // A closed object's variables went with it.
  if (!variable || !object.record) return;
  switch (state.declaration.datatype) {
    case DT_FSAMPLE:
      *static_cast<float**>(variable) = state.buffer.Data();
      return;
    case DT_ENUM:
      *static_cast<int16_t*>(variable) = static_cast<int16_t>(state.value.i);
      return;
    case DT_BOOL:
      *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(state.value.i != 0);
      return;
    case DT_FLOAT:
      *static_cast<float*>(variable) = state.value.f;
      return;
    case DT_INT:
      *static_cast<int32_t*>(variable) = state.value.i;
      return;
    case DT_TEXT:
      // The text is copied into the pin's own storage with a terminating NUL, and the pointer
      // handed over belongs to that storage until this pin is written again.
      state.text.assign(state.value.text.begin(), state.value.text.end());
      state.text.push_back('\0');
      *static_cast<char**>(variable) = state.text.data();
      return;
    default:
      return;
  }
}

void Rig::Open(bool first_status) {
  for (int32_t k = 0; k < Objects(); ++k) Open(k, first_status);
}

void Rig::Open(int32_t who, bool first_status) {
  Object& object = m_objects[who];
  SEModuleRecord* record = object.record;
  // A closed object has no record and cannot be opened again; an object already open is left as it
  // is.
  if (!record || object.open) return;
  // The clock is set to the block start, so calls made while opening see offset 0.
  m_clock = m_block_start;
  record->dispatcher(record, MOD_SET_SAMPLE_RATE, 0, 0, nullptr, m_options.sample_rate);
  record->dispatcher(record, MOD_SET_BLOCK_SIZE, 0, m_options.block_size, nullptr, 0.0f);
  // Marked open before MOD_OPEN, so clone queries made during open include this object.
  object.open = true;
  record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
  if (!first_status) return;
  // Each input then gets one PS_ONE_CHANGE status at offset 0.
  for (int32_t pin : InputPins()) Status(who, pin, PS_ONE_CHANGE, m_clock - m_block_start);
}

void Rig::Close(int32_t who) {
  Object& object = m_objects[who];
  if (!object.record) return;
  SEModuleRecord* record = object.record;
  // The record is cleared before MOD_CLOSE, so callbacks during close find no object and
  // WriteVariable touches nothing.
  object.record = nullptr;
  object.open = false;
  record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
}

void Rig::BeginBlock() {
  m_clock = m_block_start;
  for (auto& object : m_objects) {
    // Inputs not streaming hold their value over the whole block.
    for (auto& pin : object.pins) {
      if (pin.declaration.datatype == DT_FSAMPLE && pin.declaration.IsInput() &&
          pin.status != PS_STREAMING) {
        pin.buffer.Fill(pin.value.f);
      }
    }
    // A sleeping object whose sleep is honoured keeps its output buffers as they were.
    if (object.honour_sleep && object.sleeping) continue;
    for (auto& pin : object.pins) {
      // The block's last sample keeps what the previous block left there:
      // a module may hold it (repeat the last sample it wrote).
      if (pin.declaration.datatype == DT_FSAMPLE && pin.declaration.IsOutput() && !pin.constant) {
        float* data = pin.buffer.Data();
        const float tag = FromBits(UNWRITTEN_BITS);
        // Tags samples 0 to size minus 2, so at block 64 that is 0..62; at block size 1 nothing is
        // tagged.
        for (int32_t k = 0; k + 1 < pin.buffer.Size(); ++k) data[k] = tag;
      }
    }
  }
}

void Rig::EndBlock() {
  // Advances by a full block, whatever ranges were processed.
  m_block_start += m_options.block_size;
  m_clock = m_block_start;
}

void Rig::SetValue(int32_t who, int32_t pin, const RawValue& value, int32_t from) {
  Object& object = m_objects[who];
  PinState& state = object.pins[pin];
  state.value = value;
  if (state.declaration.datatype == DT_FSAMPLE) {
    float* data = state.buffer.Data();
    // The buffer takes the value from offset from up to the block end; at block 64 with from set
    // to 10, that is samples 10..63.
    for (int32_t k = from; k < state.buffer.Size(); ++k) data[k] = value.f;
  }
  WriteVariable(object, pin);
}

void Rig::Deliver(int32_t who, SETimedEvent& event) {
  Object& object = m_objects[who];
  // Events reach only open objects with an event entry, and any event wakes a sleeping object.
  if (!object.open || !object.record || !object.record->event) return;
  object.sleeping = false;
  if (event.event_type == EV_PIN_STATUS && event.param3 >= 0 &&
      event.param3 < static_cast<int32_t>(object.pins.size())) {
    PinState& pin = object.pins[event.param3];
    // streaming_inputs counts inputs in streaming status: +1 on entering, -1 on leaving, and 0 for
    // streaming to streaming.
    object.streaming_inputs += (event.param1 == PS_STREAMING) - (pin.status == PS_STREAMING);
    pin.status = event.param1;
  }
  // An input change may move an output announced constant without a new
  // status (a held level follows its scaler, an ended envelope takes the
  // scaler latched meanwhile): the promise holds until the next input
  // change, and a new one starts with the next status sent.
  for (auto& pin : object.pins) {
    if (pin.watching && pin.until > event.time_stamp) pin.until = event.time_stamp;
  }
  object.record->event(object.record->object, &event);
}

void Rig::Status(int32_t who, int32_t pin, int32_t status, int32_t at) {
  // at is an offset into the current block, and the clock follows it.
  m_clock = m_block_start + at;
  SETimedEvent event{};
  event.time_stamp = m_clock;
  event.event_type = EV_PIN_STATUS;
  event.param1 = status;
  event.param3 = pin;
  Deliver(who, event);
}

void Rig::ResetEvent(int32_t who, int32_t at) {
  m_clock = m_block_start + at;
  SETimedEvent event{};
  event.time_stamp = m_clock;
  event.event_type = EV_RESET;
  Deliver(who, event);
}

void Rig::ProcessAll(int32_t start, int32_t count) {
  for (int32_t k = 0; k < Objects(); ++k) Process(k, start, count);
}

void Rig::Process(int32_t who, int32_t start, int32_t count) {
  Object& object = m_objects[who];
  // Nothing runs for a closed object or an empty range.
  if (!object.open || !object.record || count <= 0) return;
  if (object.honour_sleep && object.sleeping) return;
  for (auto& pin : object.pins) {
    // Snapshots are taken before the call, so CheckCall can find every bit the call changed.
    if (pin.declaration.datatype == DT_FSAMPLE) pin.buffer.Snapshot(&pin.before);
  }
  m_clock = m_block_start + start;
  const SEProcessEntry process = object.record->process;
  // Counted even when the record has no process entry; that call is then checked as one that wrote
  // nothing.
  ++m_findings.process_calls;
  if (m_count_allocations) {
    ResetAllocationCount();
    ArmAllocationCount(true);
  }
  if (process) process(object.record->object, start, count);
  // Disarmed every time, whether or not counting was armed.
  ArmAllocationCount(false);
  if (m_count_allocations && AllocationCount() > 0) {
    m_findings.allocations.Add([&] {
      return std::string(std::to_string(AllocationCount()) +
                         " allocations in the process call for [" + std::to_string(start) + ", " +
                         std::to_string(start + count) + ") of object " + std::to_string(who));
    });
  }
  CheckCall(who, start, count);
}

std::string Rig::Where(int32_t who, int32_t pin, int32_t offset) const {
  std::ostringstream text;
  // Pin names come from m_pins, which is object 0's table.
  text << "pin " << pin << " \"" << m_pins[pin].name << "\" of object " << who << ", sample "
       << offset << " of the block starting at " << m_block_start << " (block "
       << m_options.block_size << ", " << m_options.sample_rate << " Hz)";
  return text.str();
}

void Rig::CheckCall(int32_t who, int32_t start, int32_t count) {
  Object& object = m_objects[who];
  const int32_t end = start + count;
  auto range = [&] { return "[" + std::to_string(start) + ", " + std::to_string(end) + ")"; };
  for (int32_t index = 0; index < static_cast<int32_t>(object.pins.size()); ++index) {
    PinState& pin = object.pins[index];
    if (pin.declaration.datatype != DT_FSAMPLE) continue;
    const GuardedBuffer& buffer = pin.buffer;
    if (pin.declaration.IsInput()) {
      // An empty range [0, 0) makes any change, guards included, a finding.
      const int32_t changed = buffer.FirstChangeOutside(pin.before, 0, 0);
      if (changed != INT32_MIN) {
        m_findings.inputs.Add(
            [&] { return "input changed by the module: " + Where(who, index, changed); });
      }
      continue;
    }
    if (!pin.declaration.IsOutput()) {
      // The module's own scratch pin: only the guards are its limits.
      if (!buffer.GuardsIntact()) {
        m_findings.outside.Add(
            [&] { return "wrote past the buffer of its internal " + Where(who, index, -1); });
      }
      continue;
    }
    // Any bit changed outside the call's range, in the guards or elsewhere in the block, is a
    // finding.
    const int32_t outside = buffer.FirstChangeOutside(pin.before, start, end);
    if (outside != INT32_MIN) {
      m_findings.outside.Add([&] {
        return "wrote outside the range " + range() + " of the call: " + Where(who, index, outside);
      });
    }
    const float* data = buffer.Data();
    for (int32_t k = start; k < end; ++k) {
      const uint32_t bits = Bits(data[k]);
      if (bits == UNWRITTEN_BITS) {
        // Before its first status the module has not started on this output.
        if (!pin.announced) continue;
        m_findings.unwritten.Add(
            [&] { return "left unwritten in the range " + range() + ": " + Where(who, index, k); });
        continue;
      }
      // Only written samples are counted and mixed into the digest, in call order.
      ++m_findings.samples;
      Mix(&object.digest, bits);
      if (IsNonFinite(bits)) {
        m_findings.nonfinite.Add([&] {
          return std::string(std::isnan(data[k]) ? "NaN" : "infinity") +
                 " from finite input: " + Where(who, index, k);
        });
      } else if (IsSubnormal(bits)) {
        m_findings.subnormal.Add([&] { return "subnormal value: " + Where(who, index, k); });
      }
      // Kept 64-bit to compare with until, which is INT64_MAX while a watch has no end.
      const int64_t clock = static_cast<int64_t>(m_block_start) + k;
      // While an input streams, a constant may be left at the next stage
      // or edge the stream brings, without a new status.
      if (pin.watching && object.streaming_inputs == 0 && clock >= pin.from && clock < pin.until) {
        // +0 and -0 are the same constant.
        const uint32_t value = (bits & 0x7FFFFFFFu) == 0 ? 0u : bits;
        // The first watched sample sets the constant; a different value later gives one finding,
        // and the watch stops until the next non-streaming status.
        if (!pin.have_value) {
          pin.have_value = true;
          pin.value_bits = value;
        } else if (value != pin.value_bits) {
          m_findings.constant.Add([&] {
            std::ostringstream text;
            text << "announced constant " << FromBits(pin.value_bits) << " from clock " << pin.from
                 << " but wrote " << data[k] << ": " << Where(who, index, k);
            return text.str();
          });
          pin.watching = false;
        }
      }
    }
  }
}

}  // namespace validate
}  // namespace modhost
