// Timed actions: checked and resolved to pins and raw values when they are
// made, queued on the objects (or held for their block, for GUI values).
#include <algorithm>

#include "engine/engine.h"
#include "engine/engine_slot.h"
#include "engine/sample_clock.h"

namespace modhost {

void Engine::RequireClock(int32_t clock) const {
  // Once running, a clock already passed takes effect now; before that,
  // nothing can happen before the first sample.
  if (!m_started && ClockBefore(clock, m_settings.start_clock)) {
    throw HostError("timeline: time " + std::to_string(clock) + " is before the start clock " +
                    std::to_string(m_settings.start_clock));
  }
}

// Builds a Set event. A Set aimed at a GUI pin passes the same GUI checks as SetGuiEvent and, once
// queued, takes the GUI path in QueueEvent.
TimedEvent Engine::SetEvent(int32_t clock, const std::string& module, const PinRef& pin,
                            const PinValue& value, int32_t voice) const {
  return MakeSetEvent(TimedEvent::Kind::Set, clock, module, pin, value, voice);
}

// Accepts only GUI pins. A Set kind on any other pin is refused in MakeSetEvent.
TimedEvent Engine::SetGuiEvent(int32_t clock, const std::string& module, const PinRef& pin,
                               const PinValue& value, int32_t voice) const {
  return MakeSetEvent(TimedEvent::Kind::SetGui, clock, module, pin, value, voice);
}

// Resolves the module name to its slot and the pin reference to a declaration, and encodes the
// value against that declaration before the access checks. A bad value is therefore reported even
// for a pin that would also be refused. The event keeps the slot position and declaration index,
// not pointers, and QueueEvent looks both up again.
TimedEvent Engine::MakeSetEvent(TimedEvent::Kind kind, int32_t clock, const std::string& module,
                                const PinRef& pin, const PinValue& value, int32_t voice) const {
  RequireClock(clock);
  const Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  TimedEvent event;
  event.kind = kind;
  event.clock = clock;
  event.module = slot.position;
  event.pin = declaration.declaration;
  event.value = EncodeValue(declaration, value, Where(slot, declaration));
  // A negative voice stands for every clone of the module. Only a non-negative voice is checked
  // against the module.
  event.voice = voice;
  // A GUI pin takes the value as a GUI edit; any other pin must be a free input.
  if (declaration.IsGui()) {
    RequireWritableGui(slot, declaration);
  } else if (kind == TimedEvent::Kind::SetGui) {
    throw HostError(Where(slot, declaration) + " is not a GUI pin");
  } else {
    RequireSettableInput(slot, declaration);
  }
  if (voice >= 0) RequireVoice(slot, voice);
  return event;
}

// The voice must lie in [0, voices) of the group, and the group must name a gate pin.
TimedEvent Engine::GateEvent(int32_t clock, const std::string& group, int32_t voice, bool on,
                             double volts) const {
  RequireClock(clock);
  const VoiceGroup& found = FindGroup(group, "timeline: ");
  if (found.gate_module.empty()) throw HostError("voice group " + group + " has no gate pin");
  if (voice < 0 || voice >= found.voices) {
    throw HostError("voice group " + group + " has no voice " + std::to_string(voice));
  }
  const Slot& slot = Find(found.gate_module);
  const PinDeclaration& gate = Resolve(slot, found.gate_pin);
  TimedEvent event;
  event.kind = TimedEvent::Kind::Gate;
  event.clock = clock;
  // The group index comes from pointer arithmetic, so FindGroup must return an element of m_groups
  // itself. For the third group this gives 2.
  event.group = static_cast<int32_t>(&found - m_groups.data());
  event.module = slot.position;
  event.pin = gate.declaration;
  // A gate on writes volts, for example 5.0. A gate off always writes 0.0, whatever volts holds.
  event.value = EncodeValue(gate, on ? PinValue(volts) : PinValue(0.0), Where(slot, gate));
  event.voice = voice;
  event.on = on;
  return event;
}

// No pin is resolved here. The index is carried unchanged to each queued reset.
TimedEvent Engine::ResetEvent(int32_t clock, const std::string& module, ResetKind kind,
                              int32_t index, int32_t voice) const {
  RequireClock(clock);
  const Slot& slot = Find(module);
  TimedEvent event;
  event.kind = TimedEvent::Kind::Reset;
  event.clock = clock;
  event.module = slot.position;
  event.voice = voice;
  event.reset = kind;
  event.reset_index = index;
  if (voice >= 0) RequireVoice(slot, voice);
  return event;
}

// Before Start the event is held, and Start queues it after the first input status. Once running,
// it goes straight to the objects.
void Engine::Schedule(const TimedEvent& event) {
  if (m_started) {
    QueueEvent(event);
  } else {
    m_scheduled.push_back(event);
  }
}

// Queues one value change per clone, or only on the clone whose position equals voice. A voice
// beyond the clone count queues nothing.
void Engine::QueueSet(Slot& slot, const PinDeclaration& pin, const RawValue& raw, int32_t clock,
                      int32_t voice) {
  for (int32_t v = 0; v < static_cast<int32_t>(slot.clones.size()); ++v) {
    if (voice >= 0 && v != voice) continue;
    PendingEvent event;
    event.time = clock;
    event.pin = pin.dsp_index;
    event.status = PS_ONE_CHANGE;
    event.write_value = true;
    event.value = raw;
    slot.clones[v]->Queue(event);
  }
}

// When both kinds are asked for, the module reset is queued before the event reset, with the same
// time and index.
void Engine::QueueReset(DspInstance& clone, int32_t clock, bool module_reset, bool event_reset,
                        int32_t index) {
  PendingEvent reset;
  reset.time = clock;
  reset.index = index;
  if (module_reset) {
    reset.kind = PendingKind::ModReset;
    clone.Queue(reset);
  }
  if (event_reset) {
    reset.kind = PendingKind::EventReset;
    clone.Queue(reset);
  }
}

void Engine::QueueEvent(const TimedEvent& event) {
  // A clock already passed is moved to now. With m_now 1000 and event.clock 900, the event is
  // queued at 1000.
  const int32_t clock = ClockBefore(event.clock, m_now) ? m_now : event.clock;
  Slot& slot = *m_slots.at(static_cast<size_t>(event.module));
  switch (event.kind) {
    case TimedEvent::Kind::Set:
      if (!slot.table.at(static_cast<size_t>(event.pin)).IsGui()) {
        QueueSet(slot, slot.table[event.pin], event.value, clock, event.voice);
        return;
      }
      [[fallthrough]];
    // Keeps m_gui_pending sorted by the unclamped clock. BeginBlock applies every entry not after
    // the block start, so a past clock still lands at the next block.
    case TimedEvent::Kind::SetGui: {
      // Applied at the start of its block, after the GUI values already waiting for it.
      auto at = std::upper_bound(
          m_gui_pending.begin(), m_gui_pending.end(), event.clock,
          [](int32_t time, const TimedEvent& waiting) { return ClockBefore(time, waiting.clock); });
      m_gui_pending.insert(at, event);
      return;
    }
    case TimedEvent::Kind::Gate: {
      const VoiceGroup& group = m_groups[event.group];
      if (event.on) {
        // A new note on a voice starts that voice afresh.
        for (Slot* member : m_group_members[event.group]) {
          // Each group member must have a clone for this voice. The reset is queued before the
          // gate value at the same clock, so the voice restarts before it sees the gate.
          QueueReset(*member->clones[event.voice], clock, group.note_module_reset,
                     group.note_event_reset, 0);
        }
      }
      QueueSet(slot, slot.table.at(static_cast<size_t>(event.pin)), event.value, clock,
               event.voice);
      return;
    }
    // ResetKind::Event queues only the event reset, and ResetKind::Module only the module reset.
    // Any other kind queues both.
    case TimedEvent::Kind::Reset:
      for (int32_t v = 0; v < static_cast<int32_t>(slot.clones.size()); ++v) {
        if (event.voice >= 0 && v != event.voice) continue;
        QueueReset(*slot.clones[v], clock, event.reset != ResetKind::Event,
                   event.reset != ResetKind::Module, event.reset_index);
      }
      return;
  }
}

}  // namespace modhost
