/*
 * Keeps the patch model beside its engine run: each building or timeline call is made in the
 * engine first and recorded only once the engine returns, so a call the engine rejects by throwing
 * adds nothing to the saved lists. Values set with Set and repeat counts are not copied here;
 * saving reads them back from the engine. A timeline entry keeps both the event the engine
 * scheduled and the module, group and value as given.
 */
#include "patch/patch.h"

namespace modhost {

std::string Patch::AddModule(const std::string& library_path, const std::string& name) {
  // The name the engine returns, not the `name` passed in (empty by default), keys the library map
  // and the module list.
  const std::string placed = m_engine.AddModule(library_path, name);
  m_modules.push_back(placed);
  m_library_paths[placed] = library_path;
  return placed;
}

// The count lives only in the engine; RepeatCount reads it back from there.
void Patch::SetRepeatCount(const std::string& module, int32_t extra_pins) {
  m_engine.SetRepeatCount(module, extra_pins);
}

void Patch::Connect(const std::string& from_module, const PinRef& from_pin,
                    const std::string& to_module, const PinRef& to_pin) {
  m_engine.Connect(from_module, from_pin, to_module, to_pin);
  // Whatever form of PinRef was given, the saved connection holds each pin's declaration index.
  m_connections.push_back(Connection{from_module, m_engine.Pin(from_module, from_pin).declaration,
                                     to_module, m_engine.Pin(to_module, to_pin).declaration});
}

void Patch::AddVoiceGroup(const VoiceGroup& group) {
  m_engine.AddVoiceGroup(group);
  m_groups.push_back(group);
}

// Nothing is kept in the patch itself: a saved value is whatever the engine holds when StoredValue
// is asked.
void Patch::Set(const std::string& module, const PinRef& pin, const PinValue& value) {
  m_engine.Set(module, pin, value);
}

void Patch::Add(const TimedEvent& event, const std::string& module, const std::string& group,
                const PinValue& value) {
  // Scheduling comes first, so an event the engine refuses by throwing is never added to the
  // timeline.
  m_engine.Schedule(event);
  m_timeline.push_back(TimelineEntry{event, module, group, value});
}

void Patch::SetAt(int32_t clock, const std::string& module, const PinRef& pin,
                  const PinValue& value, int32_t voice) {
  Add(m_engine.SetEvent(clock, module, pin, value, voice), module, "", value);
}

void Patch::SetGuiAt(int32_t clock, const std::string& module, const PinRef& pin,
                     const PinValue& value, int32_t voice) {
  Add(m_engine.SetGuiEvent(clock, module, pin, value, voice), module, "", value);
}

void Patch::GateAt(int32_t clock, const std::string& group, int32_t voice, bool on, double volts) {
  // A gate entry has an empty module and carries its volts as the value, whether it turns the
  // voice on or off.
  Add(m_engine.GateEvent(clock, group, voice, on, volts), "", group, PinValue(volts));
}

void Patch::ResetAt(int32_t clock, const std::string& module, ResetKind kind, int32_t index,
                    int32_t voice) {
  // A reset has no value to save, so an empty PinValue is kept.
  Add(m_engine.ResetEvent(clock, module, kind, index, voice), module, "", PinValue());
}

const std::string& Patch::LibraryPath(const std::string& module) const {
  auto it = m_library_paths.find(module);
  if (it == m_library_paths.end()) throw HostError("unknown module \"" + module + "\"");
  return it->second;
}

bool Patch::StoresValue(const std::string& module, const PinDeclaration& pin) const {
  // A GUI output (the envelope editor's info record address, say) means
  // nothing in another run, unless the module asks for it to be kept.
  if (pin.IsGui()) return pin.IsInput() || (pin.flags & IO_PATCH_STORE) != 0;
  // A DSP input fed by a connection takes its value from the wire, so only unconnected DSP inputs
  // store one; a non-GUI output or a non-DSP non-GUI input never does.
  return pin.IsInput() && pin.IsDsp() && !m_engine.IsConnectedInput(module, pin.declaration);
}

}  // namespace modhost
