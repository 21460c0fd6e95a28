/*
 * Wraps one DSP object made by a module library. The constructor creates the object, reads its pin
 * table and builds one DspPin per DSP pin. AllocateBuffers, BindBuffer and SetInitialValue prepare
 * buffers and values, then Open sends the sample rate, the block size and MOD_OPEN. For each block
 * the caller uses BeginBlock and RunRange, or RunBlockStart; RunSplit cuts a range at queued event
 * times, and Deliver applies each event before processing resumes. The module calls back through
 * Answer, which reads pin state or forwards transmits, clone walks and GUI sends to the DspRouter.
 * The m_attention bits record why a block cannot take the single-call path.
 */
#include "engine/dsp_instance.h"

#include <algorithm>
#include <cstring>

#include "engine/host_call.h"
#include "engine/module_probe.h"

namespace modhost {

DspInstance::DspInstance(std::shared_ptr<ModuleLibrary> library, DspRouter* router,
                         std::string name, int32_t voice, int32_t extra_pins)
    : m_library(std::move(library)), m_router(router), m_name(std::move(name)), m_voice(voice) {
  const std::string who = "module " + m_name;
  // The callback and `this` let the module's host calls come back to Answer through
  // AnswerModuleCall.
  SEModuleRecord* record = m_library->MakeDsp(&AnswerModuleCall<DspInstance, SEModuleRecord>, this);
  RequireDspRecord(record, who);
  m_record = record;
  m_process = m_record->process;
  m_declarations = ReadPinTable(m_record);
  // An empty pin table closes the object at once, before RequirePins checks the table.
  if (m_declarations.empty()) Close();
  RequirePins(m_declarations, who, m_router->HostVersion());

  // Repeated extra pins are appended after the declared ones and get DSP indexes like them.
  AppendRepeatedPins(&m_declarations, extra_pins);
  int32_t dsp_count = 0;
  for (const auto& pin : m_declarations) dsp_count += pin.IsDsp() ? 1 : 0;

  // Slots are indexed by dsp_index; pins with a negative index get none.
  m_pins.resize(dsp_count);
  for (const auto& pin : m_declarations) {
    if (pin.dsp_index < 0) continue;
    DspPin& slot = m_pins[pin.dsp_index];
    // Points into m_declarations, which must not be resized after this or the pointers dangle.
    slot.declaration = &pin;
    slot.value = DefaultValue(pin);
    slot.constant = pin.datatype == DT_FSAMPLE ? slot.value.f : 0.0f;
  }
}

DspInstance::~DspInstance() { Close(); }

void DspInstance::Close() {
  // A second call, such as the destructor after an earlier Close, does nothing.
  if (!m_record) return;
  SEModuleRecord* record = m_record;
  // Without a record there is nothing to process: the quiet path tests the
  // process function alone.
  m_record = nullptr;
  m_process = nullptr;
  record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
}

void DspInstance::AllocateBuffers(int32_t block_size) {
  m_block_size = block_size;
  for (auto& pin : m_pins) {
    if (pin.declaration->datatype != DT_FSAMPLE) continue;
    // Each audio pin gets its own zeroed buffer; inputs are prefilled with their constant, so the
    // first block needs no refill.
    pin.own_buffer.assign(static_cast<size_t>(block_size), 0.0f);
    pin.buffer = pin.own_buffer.data();
    if (pin.declaration->IsInput()) {
      std::fill(pin.own_buffer.begin(), pin.own_buffer.end(), pin.constant);
      pin.buffer_holds_constant = true;
    }
  }
  // Rewrites every value so the module's variables point at the new buffers.
  for (size_t i = 0; i < m_pins.size(); ++i) WriteValue(static_cast<int32_t>(i), m_pins[i].value);
}

void DspInstance::BindBuffer(int32_t pin, float* buffer) {
  DspPin& slot = m_pins[pin];
  slot.buffer = buffer;
  slot.buffer_holds_constant = false;
  // Rebinding also rewrites the module's buffer pointer, so the change takes effect on its next
  // read.
  if (slot.declaration->variable_address) {
    *static_cast<float**>(slot.declaration->variable_address) = buffer;
  }
}

void DspInstance::SetInitialValue(int32_t pin, const RawValue& value) {
  DspPin& slot = m_pins[pin];
  slot.value = value;
  if (slot.declaration->datatype == DT_FSAMPLE) {
    slot.constant = value.f;
    slot.buffer_holds_constant = false;
    // Only the flag is set here; RefillInputs fills the buffer at the next block start.
    Mark(CONSTANTS_STALE, true);
  }
  WriteValue(pin, value);
}

void DspInstance::WriteValue(int32_t pin, const RawValue& value) {
  DspPin& slot = m_pins[pin];
  slot.value = value;
  void* variable = slot.declaration->variable_address;
  switch (slot.declaration->datatype) {
    case DT_FSAMPLE:
      // Audio pins store the buffer's address, never the value.
      if (variable && slot.buffer) *static_cast<float**>(variable) = slot.buffer;
      return;
    case DT_ENUM:
      if (variable) *static_cast<int16_t*>(variable) = static_cast<int16_t>(value.i);
      return;
    case DT_BOOL:
      if (variable) *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(value.i != 0);
      return;
    case DT_FLOAT:
      if (variable) *static_cast<float*>(variable) = value.f;
      return;
    case DT_INT:
      if (variable) *static_cast<int32_t*>(variable) = value.i;
      return;
    case DT_TEXT:
      // The module keeps a char* to the host's current text.
      slot.text.assign(value.text.begin(), value.text.end());
      slot.text.push_back('\0');
      if (variable) *static_cast<char**>(variable) = slot.text.data();
      return;
    default:
      return;
  }
}

RawValue DspInstance::ReadOutput(int32_t pin) const {
  const DspPin& slot = m_pins[pin];
  RawValue value = slot.value;
  const void* variable = slot.declaration->variable_address;
  // Without a variable, the last stored value is returned.
  if (!variable) return value;
  switch (slot.declaration->datatype) {
    case DT_ENUM:
      value.i = *static_cast<const int16_t*>(variable);
      break;
    case DT_BOOL:
      value.i = *static_cast<const uint8_t*>(variable);
      break;
    case DT_FLOAT:
      value.f = *static_cast<const float*>(variable);
      break;
    case DT_INT:
      value.i = *static_cast<const int32_t*>(variable);
      break;
    case DT_TEXT: {
      const char* text = *static_cast<char* const*>(variable);
      // A null char* reads as empty text.
      value.text = text ? text : "";
      break;
    }
    default:
      break;
  }
  return value;
}

void DspInstance::Open(float sample_rate, int32_t block_size, int32_t clock) {
  m_clock = clock;
  m_block_start = clock;
  // Connections and sources are fixed by now.
  m_streamed.clear();
  // Only inputs with a stream go into m_streamed, and only those get the per-block copy.
  for (size_t i = 0; i < m_pins.size(); ++i) {
    const DspPin& pin = m_pins[i];
    if (pin.stream && pin.declaration->datatype == DT_FSAMPLE && pin.declaration->IsInput()) {
      m_streamed.push_back(static_cast<int32_t>(i));
    }
  }
  Mark(STREAMS, !m_streamed.empty());
  // Marks constants stale, so the first block refills every constant input buffer.
  Mark(CONSTANTS_STALE, true);
  Dispatch(MOD_SET_SAMPLE_RATE, 0, 0, nullptr, sample_rate);
  Dispatch(MOD_SET_BLOCK_SIZE, 0, block_size, nullptr, 0.0f);
  Dispatch(MOD_OPEN, 0, 0, nullptr, 0.0f);
  // The process entry is read again because the module may set it while it opens.
  m_process = m_record ? m_record->process : nullptr;
}

int32_t DspInstance::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
  return DispatchLogged(m_record, m_log, m_clock, opcode, index, value, ptr, opt);
}

void DspInstance::Queue(const PendingEvent& event) {
  // Most events arrive in time order: appending is the common case.
  if (m_queue.empty() || !ClockBefore(event.time, m_queue.back().time)) {
    m_queue.push_back(event);
    return;
  }
  auto at = std::upper_bound(
      m_queue.begin(), m_queue.end(), event.time,
      [](int32_t time, const PendingEvent& queued) { return ClockBefore(time, queued.time); });
  m_queue.insert(at, event);
}

bool DspInstance::HasQueuedStatus(int32_t pin) const {
  for (const auto& event : m_queue) {
    if (event.kind == PendingKind::Status && event.pin == pin) return true;
  }
  return false;
}

void DspInstance::FillConstant(DspPin& pin, int32_t from) {
  std::fill(pin.buffer + from, pin.buffer + m_block_size, pin.constant);
}

void DspInstance::RefillInputs(int64_t elapsed) {
  const int32_t block_size = m_block_size;
  for (int32_t index : m_streamed) {
    DspPin& pin = m_pins[index];
    const auto& samples = *pin.stream;
    for (int32_t k = 0; k < block_size; ++k) {
      const int64_t at = elapsed + k;
      // Past the end of its stream an input plays zeros; `elapsed` is 64-bit so that long renders
      // still index the stream.
      pin.buffer[k] = at < static_cast<int64_t>(samples.size()) ? samples[at] : 0.0f;
    }
  }
  if (!(m_attention & CONSTANTS_STALE)) return;
  Mark(CONSTANTS_STALE, false);
  for (auto& pin : m_pins) {
    if (pin.declaration->datatype != DT_FSAMPLE || !pin.declaration->IsInput()) continue;
    // Only unconnected, unstreamed inputs whose buffer no longer holds the constant are rewritten.
    if (!pin.stream && !pin.connected && !pin.buffer_holds_constant) {
      FillConstant(pin, 0);
      pin.buffer_holds_constant = true;
    }
  }
}

void DspInstance::Deliver(const PendingEvent& event) {
  // An event whose time has passed takes effect now, stamped with now.
  SETimedEvent record{};
  record.time_stamp = m_clock;
  switch (event.kind) {
    case PendingKind::Status: {
      // A pin index outside the table drops the event.
      if (event.pin < 0 || event.pin >= static_cast<int32_t>(m_pins.size())) return;
      DspPin& pin = m_pins[event.pin];
      if (event.write_value) {
        if (pin.declaration->datatype == DT_FSAMPLE) {
          if (!pin.connected && !pin.stream) {
            pin.constant = event.value.f;
            pin.value = event.value;
            // For example, with the block starting at clock 1000 and the event at 1040, samples 40
            // to the end take the new constant and the earlier ones keep the old.
            FillConstant(pin, ClockDiff(m_clock, m_block_start));
            // The buffer now holds two values, so it is marked for a full refill at the next
            // block.
            pin.buffer_holds_constant = false;
            Mark(CONSTANTS_STALE, true);
          }
        } else {
          WriteValue(event.pin, event.value);
        }
      }
      pin.status = event.status;
      record.event_type = EV_PIN_STATUS;
      record.param1 = event.status;
      record.param3 = event.pin;
      break;
    }
    case PendingKind::EventReset:
      record.event_type = EV_RESET;
      break;
    case PendingKind::ModReset:
      Dispatch(MOD_RESET, event.index, 0, nullptr, 0.0f);
      // Resets and notifications wake a sleeping object.
      Mark(ASLEEP, false);
      return;
    case PendingKind::Notify:
      // A module that is told of an edit may have to change what it plays.
      Dispatch(MOD_NOTIFY, event.index, event.notify_value, event.notify_ptr, 0.0f);
      Mark(ASLEEP, false);
      return;
  }
  Mark(ASLEEP, false);
  Observation entry{ObservationKind::Event, m_clock};
  entry.event = record;
  m_log.Add(entry);
  // Every event is logged, but it reaches the module only if the module has an event entry.
  if (m_record && m_record->event) m_record->event(m_record->object, &record);
}

void DspInstance::RunSplit(int32_t from, int32_t to) {
  int32_t now = from;
  while (now != to) {
    m_clock = now;
    // Delivers every event due at or before `now` before processing from it.
    while (!m_queue.empty() && !ClockBefore(now, m_queue.front().time)) {
      const PendingEvent event = m_queue.front();
      m_queue.pop_front();
      Deliver(event);
    }
    int32_t next = to;
    // For example, a block from 1000 to 1064 with an event at 1010 gives process(0, 10), the
    // event, then process(10, 54).
    if (!m_queue.empty() && ClockBefore(m_queue.front().time, next)) next = m_queue.front().time;
    // A sleeping object skips processing, but its events are still delivered and can wake it.
    if (!(m_attention & ASLEEP) && m_process) {
      m_clock = now;
      const int32_t start = ClockDiff(now, m_block_start);
      const int32_t count = ClockDiff(next, now);
      if (m_log.Enabled()) {
        Observation entry{ObservationKind::Process, now};
        entry.start = start;
        entry.count = count;
        m_log.Add(entry);
      }
      m_process(m_record->object, start, count);
    }
    now = next;
  }
  m_clock = to;
}

int32_t DspInstance::Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float) {
  const bool valid_pin = index >= 0 && index < static_cast<int32_t>(m_pins.size());
  switch (opcode) {
    case HOST_PIN_STATUS:
      if (valid_pin) {
        m_pins[index].status = value;
        // The status is stored before the router passes the transmit on.
        m_router->OnTransmit(*this, index, value, AsInt(ptr));
      }
      return 0;
    case HOST_PIN_CONNECTED:
      return valid_pin && m_pins[index].connected ? 1 : 0;
    case HOST_SAMPLE_CLOCK:
      return m_clock;
    case HOST_PIN_BUFFER:
      return valid_pin ? AsInt(m_pins[index].buffer) : 0;
    case HOST_PIN_BLOCK_START:
      return m_block_start;
    case HOST_SLEEP:
      Mark(ASLEEP, true);
      return 0;
    case HOST_FIRST_CLONE:
    case HOST_NEXT_CLONE: {
      if (!ptr) return 0;
      SEModuleRecord* clone =
          opcode == HOST_FIRST_CLONE ? m_router->FirstClone(*this) : m_router->NextClone(*this);
      *static_cast<SEModuleRecord**>(ptr) = clone;
      return AsInt(clone);
    }
    case HOST_PIN_COUNT:
      return static_cast<int32_t>(m_pins.size());
    case HOST_SEND_TO_GUI:
      m_router->OnSendToGui(*this, index, value, ptr);
      return 0;
    case HOST_PROCESS_CHANGED:
      // The module has changed its process entry, so the cached one is reloaded.
      if (m_record) m_process = m_record->process;
      return 0;
    case HOST_VERSION:
      return m_router->HostVersion();
    default:
      return 0;
  }
}

}  // namespace modhost
