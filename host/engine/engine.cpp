// Placing modules in the engine and reading their state; timed actions are
// in engine_events.cpp, running in engine_run.cpp, the routing of module
// calls in engine_routing.cpp.
#include "engine/engine.h"

#include <algorithm>
#include <sstream>

#include "engine/engine_slot.h"
#include "engine/module_probe.h"

namespace modhost {

Engine::Engine() = default;

Engine::~Engine() {
  // GUI objects first: they may still talk to the DSP side while closing.
  for (auto& slot : m_slots) slot->gui.reset();
  // The DSP objects are dropped here in the body, so they are gone before m_slots and the
  // libraries each slot holds are destroyed by the member destructors.
  for (auto& slot : m_slots) slot->clones.clear();
}

void Engine::RequireNotStarted(const char* what) const {
  // Every setup call begins with this check; once m_started is set, each of them throws with the
  // given subject.
  if (m_started) throw HostError(std::string(what) + " is fixed once the host runs");
}

void Engine::SetSampleRate(float sample_rate) {
  RequireNotStarted("the sample rate");
  // The negated form also rejects NaN, since a NaN fails both comparisons.
  if (!(sample_rate >= MIN_SAMPLE_RATE && sample_rate <= MAX_SAMPLE_RATE)) {
    std::ostringstream message;
    message << "the sample rate must be from " << MIN_SAMPLE_RATE << " to " << MAX_SAMPLE_RATE
            << " Hz, not " << sample_rate;
    throw HostError(message.str());
  }
  m_settings.sample_rate = sample_rate;
}

void Engine::SetBlockSize(int32_t block_size) {
  RequireNotStarted("the block size");
  if (block_size < 1 || block_size > MAX_BLOCK_SIZE) {
    throw HostError("the block size must be from 1 to " + std::to_string(MAX_BLOCK_SIZE) +
                    ", not " + std::to_string(block_size));
  }
  m_settings.block_size = block_size;
}

void Engine::SetHostVersion(int32_t version) {
  RequireNotStarted("the host version");
  if (version <= 0) throw HostError("host version must be positive");
  m_settings.host_version = version;
  // Pin tables are probed with the host version, so a new version rebuilds every slot's table, and
  // repeated pins are appended again from each slot's extra_pins.
  Reprobe();
}

void Engine::SetStartClock(int32_t clock) {
  RequireNotStarted("the start clock");
  m_settings.start_clock = clock;
  // m_now follows the setting, so the clock of the next sample is the start clock.
  m_now = clock;
}

void Engine::Reprobe() {
  for (auto& slot : m_slots) {
    slot->table = ProbePinTable(*slot->library, m_settings.host_version);
    AppendRepeatedPins(&slot->table, slot->extra_pins);
  }
}

std::string Engine::AddModule(const std::string& library_path, const std::string& name) {
  RequireNotStarted("the set of modules");
  auto slot = std::make_unique<Slot>();
  slot->library = ModuleLibrary::Load(library_path);
  // The table is probed with the host version set so far; a later SetHostVersion reprobes it.
  slot->table = ProbePinTable(*slot->library, m_settings.host_version);
  std::string unique = name;
  if (unique.empty()) {
    const std::string base = slot->library->Identity().name.empty()
                                 ? std::string("module")
                                 : slot->library->Identity().name;
    unique = base;
    // For example, two unnamed modules whose library names itself "osc" become "osc" and "osc_2",
    // a third "osc_3"; a library with an empty name counts from "module".
    for (int k = 2; m_by_name.count(unique); ++k) unique = base + "_" + std::to_string(k);
  } else if (m_by_name.count(unique)) {
    throw HostError("a module named \"" + unique + "\" already exists");
  }
  // The '.' check covers generated names too, so a library whose own name holds a dot cannot be
  // added without an explicit name.
  if (unique.find('.') != std::string::npos) {
    throw HostError("module name \"" + unique + "\" must not contain '.'");
  }
  slot->name = unique;
  slot->position = static_cast<int32_t>(m_slots.size());
  // m_by_name keeps a raw pointer to the Slot; moving the unique_ptr into m_slots leaves the Slot
  // where it is, so the pointer stays valid.
  m_by_name[unique] = slot.get();
  m_slots.push_back(std::move(slot));
  return unique;
}

void Engine::SetRepeatCount(const std::string& module, int32_t extra_pins) {
  RequireNotStarted("the pin count");
  Slot& slot = Find(module);
  if (extra_pins < 0 || extra_pins > 256) {
    throw HostError("module " + module + ": repeat count must be 0 to 256");
  }
  const PinDeclaration& last = slot.table.back();
  // A count of zero is always accepted; extra pins need the last declared pin to be a DSP pin
  // flagged IO_REPEATING.
  if (extra_pins > 0 && (!last.IsDsp() || (last.flags & IO_REPEATING) == 0)) {
    throw HostError("module " + module + " has no repeating pin");
  }
  // The table is reprobed before appending, so counts replace one another instead of adding up:
  // setting 3 and then 2 leaves 2 extra pins.
  slot.table = ProbePinTable(*slot.library, m_settings.host_version);
  slot.extra_pins = extra_pins;
  AppendRepeatedPins(&slot.table, extra_pins);
}

Engine::Slot& Engine::Find(const std::string& module) {
  auto it = m_by_name.find(module);
  if (it == m_by_name.end()) throw HostError("unknown module \"" + module + "\"");
  return *it->second;
}

const Engine::Slot& Engine::Find(const std::string& module) const {
  auto it = m_by_name.find(module);
  if (it == m_by_name.end()) throw HostError("unknown module \"" + module + "\"");
  return *it->second;
}

const VoiceGroup& Engine::FindGroup(const std::string& name, const char* where) const {
  for (const auto& group : m_groups) {
    if (group.name == name) return group;
  }
  // where is prepended as it stands, so the caller supplies its own separator.
  throw HostError(std::string(where) + "unknown voice group \"" + name + "\"");
}

Engine::Slot* Engine::SlotOf(const void* object) {
  auto it = m_by_object.find(object);
  // Null for an object that was never registered in m_by_object.
  return it == m_by_object.end() ? nullptr : it->second;
}

const PinDeclaration& Engine::Resolve(const Slot& slot, const PinRef& pin) const {
  // A non-negative index wins over the name and must lie inside the table, repeated pins included.
  if (pin.index >= 0) {
    if (pin.index < static_cast<int32_t>(slot.table.size())) return slot.table[pin.index];
    throw HostError("module " + slot.name + " has no pin #" + std::to_string(pin.index));
  }
  // "#3" names a pin by index, for pins whose names repeat.
  if (pin.name.size() > 1 && pin.name[0] == '#') {
    const std::string digits = pin.name.substr(1);
    // Fewer than six digits keeps stoi from overflowing: "#12" resolves as index 12, while "#x" or
    // "#1234567" falls through to an ordinary name lookup.
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 6) {
      return Resolve(slot, PinRef(std::stoi(digits)));
    }
  }
  // Names may repeat, so a name finds the first pin that carries it.
  for (const auto& declaration : slot.table) {
    if (declaration.name == pin.name) return declaration;
  }
  throw HostError("module " + slot.name + " has no pin \"" + pin.name + "\"");
}

std::string Engine::Where(const Slot& slot, const PinDeclaration& pin) const {
  return "module " + slot.name + " pin \"" + pin.name + "\"";
}

void Engine::RequireSettableInput(const Slot& slot, const PinDeclaration& pin) const {
  if (!pin.IsInput()) throw HostError(Where(slot, pin) + " is not an input");
  // connected_inputs is keyed by the declaration number and filled by Connect.
  if (slot.connected_inputs.count(pin.declaration)) {
    throw HostError(Where(slot, pin) + " is connected; its value comes from the connection");
  }
}

// A GUI output belongs to the GUI object: the host stores what the GUI
// writes, and restores it only where the module asks for that.
void Engine::RequireWritableGui(const Slot& slot, const PinDeclaration& pin) const {
  // Inputs pass, and so do outputs flagged IO_PATCH_STORE; any other output is refused.
  if (pin.IsOutput() && (pin.flags & IO_PATCH_STORE) == 0) {
    throw HostError(Where(slot, pin) + " is an output; its value comes from the module");
  }
}

void Engine::RequireVoice(const Slot& slot, int32_t voice) const {
  // Only the upper bound is checked here; slot.voices is the group's voice count for a voice-group
  // member.
  if (voice >= slot.voices) {
    throw HostError("module " + slot.name + " has no voice " + std::to_string(voice));
  }
}

void Engine::Connect(const std::string& from_module, const PinRef& from_pin,
                     const std::string& to_module, const PinRef& to_pin) {
  RequireNotStarted("the connections");
  Slot& from = Find(from_module);
  Slot& to = Find(to_module);
  const PinDeclaration& out = Resolve(from, from_pin);
  const PinDeclaration& in = Resolve(to, to_pin);
  if (!out.IsOutput()) throw HostError(Where(from, out) + " is not an output");
  if (!in.IsInput()) throw HostError(Where(to, in) + " is not an input");
  // GUI pins connect among themselves: a GUI output to a GUI input.
  const bool gui_link = !out.IsDsp() || !in.IsDsp();
  if (gui_link && (!out.IsGui() || !in.IsGui())) {
    throw HostError("cannot connect " + Where(from, out) + " to " + Where(to, in) +
                    ": a GUI pin connects only to a GUI pin");
  }
  // Data types must match exactly; no conversion is made between them.
  if (out.datatype != in.datatype) {
    throw HostError("cannot connect " + Where(from, out) + " (" + DataTypeName(out.datatype) +
                    ") to " + Where(to, in) + " (" + DataTypeName(in.datatype) +
                    "): data types differ");
  }
  // An input takes one feed: an earlier connection or an audio source set by SetAudioSource.
  if (to.connected_inputs.count(in.declaration)) {
    throw HostError(Where(to, in) + " is already connected");
  }
  if (to.sources.count(in.declaration)) {
    throw HostError(Where(to, in) + " already plays an audio source");
  }
  to.connected_inputs.insert(in.declaration);
  m_links.push_back(Link{&from, out.declaration, &to, in.declaration});
  // Every link is kept in m_links; GUI links are also indexed under the source's output, so a
  // value written there can be passed on to each linked input.
  if (gui_link) from.gui_links[out.declaration].emplace_back(&to, in.declaration);
}

void Engine::AddVoiceGroup(const VoiceGroup& group) {
  RequireNotStarted("the voice groups");
  if (group.name.empty()) throw HostError("a voice group needs a name");
  for (const auto& other : m_groups) {
    if (other.name == group.name) throw HostError("voice group \"" + group.name + "\" exists");
  }
  if (group.voices < 1 || group.voices > 128) {
    throw HostError("voice group " + group.name + ": voices must be 1 to 128");
  }
  // All members are checked before any is changed, so a failing group leaves every module as it
  // was.
  for (const auto& module : group.modules) {
    const Slot& member = Find(module);
    if (member.group >= 0) {
      throw HostError("module " + module + " is already in voice group " +
                      m_groups[member.group].name);
    }
  }
  if (!group.gate_module.empty()) {
    if (std::find(group.modules.begin(), group.modules.end(), group.gate_module) ==
        group.modules.end()) {
      throw HostError("voice group " + group.name + ": gate module " + group.gate_module +
                      " is not in the group");
    }
    // Resolve throws when the gate pin does not exist; it must also be an input.
    const PinDeclaration& gate = Resolve(Find(group.gate_module), group.gate_pin);
    if (!gate.IsInput()) throw HostError("voice group " + group.name + ": gate is not an input");
  }
  const auto position = static_cast<int32_t>(m_groups.size());
  std::vector<Slot*> members;
  for (const auto& module : group.modules) {
    Slot& member = Find(module);
    // The group's index in m_groups marks membership, and every member takes the group's voice
    // count.
    member.group = position;
    member.voices = group.voices;
    members.push_back(&member);
  }
  m_groups.push_back(group);
  m_group_members.push_back(std::move(members));
}

void Engine::Set(const std::string& module, const PinRef& pin, const PinValue& value) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  // GUI pins go through SetGui both before and after Start.
  if (declaration.IsGui()) {
    SetGui(module, pin, value);
    return;
  }
  RequireSettableInput(slot, declaration);
  const RawValue raw = EncodeValue(declaration, value, Where(slot, declaration));
  // Before Start the raw value becomes the value the objects open with; afterwards it is queued at
  // the current clock with voice -1, the same voice SetAt takes by default.
  if (!m_started) {
    slot.values[declaration.declaration] = raw;
    return;
  }
  QueueSet(slot, declaration, raw, m_now, -1);
}

void Engine::SetAudioSource(const std::string& module, const PinRef& pin,
                            std::vector<float> samples) {
  RequireNotStarted("an audio source");
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  if (declaration.datatype != DT_FSAMPLE || !declaration.IsInput()) {
    throw HostError(Where(slot, declaration) + " is not an audio input");
  }
  if (slot.connected_inputs.count(declaration.declaration)) {
    throw HostError(Where(slot, declaration) + " is already connected");
  }
  // A second call on the same pin replaces the earlier samples.
  slot.sources[declaration.declaration] =
      std::make_shared<const std::vector<float>>(std::move(samples));
}

void Engine::SetGui(const std::string& module, const PinRef& pin, const PinValue& value) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  if (!declaration.IsGui()) throw HostError(Where(slot, declaration) + " is not a GUI pin");
  RequireWritableGui(slot, declaration);
  // echo is true, so the host's write is passed back to the GUI object as a user edit would be.
  ApplyGuiValue(slot, declaration, EncodeValue(declaration, value, Where(slot, declaration)), true);
}

void Engine::Record(const std::string& module, const PinRef& pin) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  if (declaration.datatype != DT_FSAMPLE || !declaration.IsDsp()) {
    throw HostError(Where(slot, declaration) + " is not an audio pin");
  }
  Recording& recording = slot.recordings[declaration.declaration];
  // Resizing keeps any samples already recorded, so recording a pin again loses nothing.
  recording.voices.resize(static_cast<size_t>(slot.voices));
  // Once running, the run steps are listed again so the slot's mixing and recording happen at its
  // last object.
  if (m_started) ListRunSteps();
}

const std::vector<float>& Engine::Recorded(const std::string& module, const PinRef& pin,
                                           int32_t voice) const {
  const Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  auto it = slot.recordings.find(declaration.declaration);
  if (it == slot.recordings.end()) throw HostError(Where(slot, declaration) + " is not recorded");
  // A negative voice selects the sum of all voices.
  if (voice < 0) return it->second.mixed;
  if (voice >= static_cast<int32_t>(it->second.voices.size())) {
    throw HostError("module " + module + " has no voice " + std::to_string(voice));
  }
  return it->second.voices[voice];
}

DspInstance& Engine::Dsp(const std::string& module, int32_t voice) {
  Slot& slot = Find(module);
  // Dsp starts the engine on first use, so Dsp, Gui, Log, Buffer and Status all fix the setup, as
  // does Value on a started engine.
  if (!m_started) Start();
  if (voice < 0 || voice >= static_cast<int32_t>(slot.clones.size())) {
    throw HostError("module " + module + " has no voice " + std::to_string(voice));
  }
  return *slot.clones[voice];
}

GuiInstance& Engine::Gui(const std::string& module) {
  Slot& slot = Find(module);
  if (!m_started) Start();
  return *slot.gui;
}

ObservationLog& Engine::Log(const std::string& module, int32_t voice) {
  return Dsp(module, voice).Log();
}

const float* Engine::Buffer(const std::string& module, const PinRef& pin, int32_t voice) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  // A negative dsp_index marks a pin with no DSP side.
  if (declaration.datatype != DT_FSAMPLE || declaration.dsp_index < 0) {
    throw HostError(Where(slot, declaration) + " is not an audio pin");
  }
  return Dsp(module, voice).Pins()[declaration.dsp_index].buffer;
}

PinValue Engine::Value(const std::string& module, const PinRef& pin, int32_t voice) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  // GUI pins, pins without a DSP side, and anything read before Start come from the stored value;
  // Value itself never starts the engine.
  if (declaration.IsGui() || !m_started || declaration.dsp_index < 0) {
    return DecodeValue(declaration, slot.StoredRaw(declaration));
  }
  DspInstance& dsp = Dsp(module, voice);
  if (declaration.IsOutput()) {
    // Outputs are read through ReadOutput, inputs from the pin's current value.
    return DecodeValue(declaration, dsp.ReadOutput(declaration.dsp_index));
  }
  return DecodeValue(declaration, dsp.Pins()[declaration.dsp_index].value);
}

int32_t Engine::Status(const std::string& module, const PinRef& pin, int32_t voice) {
  Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  // A pin with no DSP side has no status; other pins start the engine through Dsp.
  if (declaration.dsp_index < 0) throw HostError(Where(slot, declaration) + " is a GUI-only pin");
  return Dsp(module, voice).Pins()[declaration.dsp_index].status;
}

const ModuleIdentity& Engine::Identity(const std::string& module) const {
  return Find(module).library->Identity();
}

const std::vector<PinDeclaration>& Engine::PinTable(const std::string& module) const {
  return Find(module).table;
}

const PinDeclaration& Engine::Pin(const std::string& module, const PinRef& pin) const {
  return Resolve(Find(module), pin);
}

int32_t Engine::RepeatCount(const std::string& module) const { return Find(module).extra_pins; }

PinValue Engine::StoredValue(const std::string& module, const PinRef& pin) const {
  const Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  return DecodeValue(declaration, slot.StoredRaw(declaration));
}

bool Engine::IsConnectedInput(const std::string& module, const PinRef& pin) const {
  const Slot& slot = Find(module);
  const PinDeclaration& declaration = Resolve(slot, pin);
  // An audio source counts as connected, like a link.
  return slot.connected_inputs.count(declaration.declaration) != 0 ||
         slot.sources.count(declaration.declaration) != 0;
}

}  // namespace modhost
