// What the host does with the calls its objects make: output status to the
// inputs that follow it, clone enumeration, and the GUI's pins and messages.
#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/engine_slot.h"
#include "engine/sample_clock.h"

namespace modhost {

// Ignores objects the engine does not know and pins that are not outputs. Non-audio outputs carry
// their current value. Audio outputs carry only status, since consumers read the buffer. Delivery
// goes first to direct consumers, then to consumers of the mixed output.
void Engine::OnTransmit(DspInstance& source, int32_t pin, int32_t status, int32_t stamp) {
  Slot* slot = SlotOf(&source);
  if (!slot) return;
  DspPin& out = source.Pins()[pin];
  const PinDeclaration& declaration = *out.declaration;
  if (!declaration.IsOutput()) return;

  PendingEvent event;
  event.time = stamp;
  event.status = status;
  if (declaration.datatype != DT_FSAMPLE) {
    out.value = source.ReadOutput(pin);
    event.write_value = true;
    event.value = out.value;
  }
  for (const auto& [target, target_pin] : out.consumers) {
    event.pin = target_pin;
    PendingEvent delivered = event;
    // A module feeding its own input hears of it one sample later at the
    // earliest; at the same sample it would never get past that sample.
    if (target == &source && !ClockBefore(source.Clock(), delivered.time)) {
      delivered.time = ClockAdd(source.Clock(), 1);
    }
    target->Queue(delivered);
  }
  auto mixed = slot->mono_consumers.find(pin);
  if (mixed != slot->mono_consumers.end()) {
    // The mix streams while any voice streams.
    for (auto& clone : slot->clones) {
      // This changes event.status only after the direct consumers were served. If no voice
      // streams, the mix keeps the status that was sent.
      if (clone->Pins()[pin].status == PS_STREAMING) event.status = PS_STREAMING;
    }
    for (const auto& [target, target_pin] : mixed->second) {
      event.pin = target_pin;
      target->Queue(event);
    }
  }
  // Only voice 0 updates the stored GUI value, so the other clones cannot overwrite it. Each
  // declaration appears once in changed_for_gui until EndBlock sends it.
  if (declaration.IsGui() && source.Voice() == 0) {
    slot->values[declaration.declaration] = out.value;
    FollowGuiLinks(*slot, declaration, out.value, 0);
    auto& changed = slot->changed_for_gui;
    if (std::find(changed.begin(), changed.end(), declaration.declaration) == changed.end()) {
      changed.push_back(declaration.declaration);
    }
    m_to_gui_waiting = true;
  }
}

SEModuleRecord* Engine::FirstClone(DspInstance& caller) {
  Slot* slot = SlotOf(&caller);
  if (!slot || slot->clones.empty()) return nullptr;
  return slot->clones.front()->Record();
}

// Clone position equals voice, as BuildObjects creates them. The caller's voice plus one is the
// next clone, and the last clone gets null.
SEModuleRecord* Engine::NextClone(DspInstance& caller) {
  Slot* slot = SlotOf(&caller);
  if (!slot) return nullptr;
  const size_t next = static_cast<size_t>(caller.Voice()) + 1;
  return next < slot->clones.size() ? slot->clones[next]->Record() : nullptr;
}

// Messages wait until EndBlock at the end of a full block.
void Engine::OnSendToGui(DspInstance& source, int32_t index, int32_t value, void* ptr) {
  Slot* slot = SlotOf(&source);
  if (!slot) return;
  slot->to_gui.push_back(GuiNotice{index, value, ptr});
  m_to_gui_waiting = true;
}

namespace {

// Returns null for an out-of-range index or a non-GUI pin, and the callers turn that into false or
// an empty string.
const PinDeclaration* GuiPin(const std::vector<PinDeclaration>& table, int32_t pin) {
  if (pin < 0 || pin >= static_cast<int32_t>(table.size())) return nullptr;
  return table[pin].IsGui() ? &table[pin] : nullptr;
}

}  // namespace

// Depth starts at 0 and rises by one per hop, so a loop applies its value at most 17 times before
// stopping.
void Engine::FollowGuiLinks(Slot& slot, const PinDeclaration& pin, const RawValue& raw,
                            int32_t depth) {
  auto links = slot.gui_links.find(pin.declaration);
  // A loop of GUI connections stops after a few hops instead of recursing forever.
  if (links == slot.gui_links.end() || depth > 16) return;
  for (const auto& [target, declaration] : links->second) {
    ApplyGuiValue(*target, target->table[declaration], raw, true, depth + 1);
  }
}

// Stores and follows links first. Before Start, nothing goes to the DSP side and no echo is sent.
void Engine::ApplyGuiValue(Slot& slot, const PinDeclaration& pin, const RawValue& raw, bool echo,
                           int32_t depth) {
  slot.values[pin.declaration] = raw;
  FollowGuiLinks(slot, pin, raw, depth);
  if (!m_started) return;
  // The DSP side hears of the value in the order it was written, also when
  // the GUI's answer to the echo sends more.
  ForwardShared(slot, pin, raw);
  if (echo && slot.gui && slot.gui->Exists()) slot.gui->Dispatch(GUI_PIN_CHANGED, pin.declaration);
}

void Engine::ForwardShared(Slot& slot, const PinDeclaration& pin, const RawValue& raw) {
  // Only pins flagged for both sides that have a DSP index are forwarded. DeliverGuiTraffic queues
  // them at the next block start.
  if ((pin.flags & IO_UI_AND_DSP) == 0 || pin.dsp_index < 0 || !m_started) return;
  GuiToDsp traffic;
  traffic.shared = true;
  traffic.declaration = pin.declaration;
  traffic.value = raw;
  slot.to_dsp.push_back(traffic);
  m_to_dsp_waiting = true;
}

// Order: store, forward to the DSP side, tell the writing GUI, then follow links. Unknown GUIs and
// non-GUI pins return false.
bool Engine::StoreGuiWrite(GuiInstance& gui, int32_t pin, const RawValue& raw) {
  Slot* slot = SlotOf(&gui);
  if (!slot) return false;
  const PinDeclaration* declaration = GuiPin(slot->table, pin);
  if (!declaration) return false;
  slot->values[pin] = raw;
  ForwardShared(*slot, *declaration, raw);
  // The GUI hears of its own write before the write returns.
  gui.Dispatch(GUI_PIN_CHANGED, pin);
  FollowGuiLinks(*slot, *declaration, raw, 0);
  return true;
}

const char* Engine::GuiGetText(GuiInstance& gui, int32_t pin) {
  static const char EMPTY[] = "";
  Slot* slot = SlotOf(&gui);
  if (!slot) return EMPTY;
  const PinDeclaration* declaration = GuiPin(slot->table, pin);
  if (!declaration || declaration->datatype != DT_TEXT) return EMPTY;
  auto it = slot->values.find(pin);
  // An absent value is stored as the default, so the returned pointer always refers to a string
  // held in the map.
  if (it == slot->values.end()) it = slot->values.emplace(pin, DefaultValue(*declaration)).first;
  return it->second.text.c_str();
}

bool Engine::GuiSetText(GuiInstance& gui, int32_t pin, const char* text) {
  Slot* slot = SlotOf(&gui);
  if (!slot) return false;
  const PinDeclaration* declaration = GuiPin(slot->table, pin);
  if (!declaration || declaration->datatype != DT_TEXT) return false;
  RawValue raw;
  raw.text = text ? text : "";
  return StoreGuiWrite(gui, pin, raw);
}

bool Engine::GuiGetPin(GuiInstance& gui, int32_t pin, int32_t* bits) {
  Slot* slot = SlotOf(&gui);
  if (!slot) return false;
  const PinDeclaration* declaration = GuiPin(slot->table, pin);
  if (!declaration || declaration->datatype == DT_TEXT) return false;
  // Float and sample pins hand back the float's bit pattern in an int. Other pins hand back the
  // integer.
  const RawValue raw = slot->StoredRaw(*declaration);
  if (declaration->datatype == DT_FLOAT || declaration->datatype == DT_FSAMPLE) {
    std::memcpy(bits, &raw.f, sizeof raw.f);
  } else {
    *bits = raw.i;
  }
  return true;
}

bool Engine::GuiSetPin(GuiInstance& gui, int32_t pin, int32_t value, float opt) {
  Slot* slot = SlotOf(&gui);
  if (!slot) return false;
  const PinDeclaration* declaration = GuiPin(slot->table, pin);
  if (!declaration || declaration->datatype == DT_TEXT) return false;
  // Starting from the stored value keeps the fields this call does not set. An enum keeps only 16
  // bits, so 70000 becomes 4464. A bool becomes 0 or 1.
  RawValue raw = slot->StoredRaw(*declaration);
  switch (declaration->datatype) {
    case DT_FLOAT:
    case DT_FSAMPLE:
      raw.f = opt;
      break;
    case DT_ENUM:
      raw.i = static_cast<int16_t>(value);
      break;
    case DT_BOOL:
      raw.i = value != 0 ? 1 : 0;
      break;
    default:
      raw.i = value;
      break;
  }
  return StoreGuiWrite(gui, pin, raw);
}

// This is not a shared pin value. DeliverGuiTraffic turns it into a Notify for every clone.
void Engine::GuiSendToDsp(GuiInstance& gui, int32_t index, int32_t value, void* ptr) {
  Slot* slot = SlotOf(&gui);
  if (!slot) return;
  GuiToDsp traffic;
  traffic.notice = GuiNotice{index, value, ptr};
  slot->to_dsp.push_back(traffic);
  m_to_dsp_waiting = true;
}

}  // namespace modhost
