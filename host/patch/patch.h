// The patch model: modules placed from their libraries, stored values,
// connections, voice groups and a timeline, as a patch file saves them.
// Every change is checked and made in the engine run the patch builds, so a
// bad entry fails where it is added; a timeline entry is resolved to its pin
// and raw value then, once. Settings, audio sources and recordings belong to
// the run and are given to it directly (Live()).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace modhost {

struct Connection {
  std::string from_module;
  int32_t from_pin;  // declaration index
  std::string to_module;
  int32_t to_pin;
};

// One timed action: what was given, to save it, and what the run plays.
struct TimelineEntry {
  TimedEvent event;
  std::string module;  // Set, SetGui, Reset
  std::string group;   // Gate
  PinValue value;      // Set, SetGui: as given; Gate: volts
};

class Patch {
 public:
  Patch() = default;
  Patch(const Patch&) = delete;
  Patch& operator=(const Patch&) = delete;

  // The run this patch builds: start it, run it and read its results here.
  Engine& Live() { return m_engine; }
  const Engine& Live() const { return m_engine; }

  // Building; see the engine's operations of the same names.
  std::string AddModule(const std::string& library_path, const std::string& name = "");
  void SetRepeatCount(const std::string& module, int32_t extra_pins);
  void Connect(const std::string& from_module, const PinRef& from_pin, const std::string& to_module,
               const PinRef& to_pin);
  void AddVoiceGroup(const VoiceGroup& group);
  void Set(const std::string& module, const PinRef& pin, const PinValue& value);

  // The timeline (clocks in samples).
  void SetAt(int32_t clock, const std::string& module, const PinRef& pin, const PinValue& value,
             int32_t voice = -1);
  void SetGuiAt(int32_t clock, const std::string& module, const PinRef& pin, const PinValue& value,
                int32_t voice = -1);
  void GateAt(int32_t clock, const std::string& group, int32_t voice, bool on, double volts = 10.0);
  void ResetAt(int32_t clock, const std::string& module, ResetKind kind = ResetKind::Both,
               int32_t index = 0, int32_t voice = -1);

  // What a saved patch holds.
  const std::vector<std::string>& ModuleNames() const { return m_modules; }
  const std::string& LibraryPath(const std::string& module) const;
  int32_t RepeatCount(const std::string& module) const { return m_engine.RepeatCount(module); }
  const std::vector<PinDeclaration>& PinTable(const std::string& module) const {
    return m_engine.PinTable(module);
  }
  const PinDeclaration& Pin(const std::string& module, const PinRef& pin) const {
    return m_engine.Pin(module, pin);
  }
  // As the run holds it now: GUI edits made while it ran are kept.
  PinValue StoredValue(const std::string& module, const PinRef& pin) const {
    return m_engine.StoredValue(module, pin);
  }
  // Inputs that store a value of their own (not fed by a connection or a
  // source), GUI inputs, and GUI outputs declared IO_PATCH_STORE.
  bool StoresValue(const std::string& module, const PinDeclaration& pin) const;
  const std::vector<Connection>& Connections() const { return m_connections; }
  const std::vector<VoiceGroup>& VoiceGroups() const { return m_groups; }
  const std::vector<TimelineEntry>& Timeline() const { return m_timeline; }

 private:
  void Add(const TimedEvent& event, const std::string& module, const std::string& group,
           const PinValue& value);

  Engine m_engine;
  std::vector<std::string> m_modules;  // in the order they were added
  std::map<std::string, std::string> m_library_paths;
  std::vector<Connection> m_connections;
  std::vector<VoiceGroup> m_groups;
  std::vector<TimelineEntry> m_timeline;
};

}  // namespace modhost
