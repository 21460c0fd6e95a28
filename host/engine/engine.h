// The engine: loads module libraries, makes their DSP and GUI objects,
// connects pins, runs everything block by block with timed events at their
// exact samples, and routes status, sleep, clones, resets and the traffic
// between GUI and DSP objects. Tests and benchmarks drive it directly; a
// patch (patch/patch.h) builds one. See docs/host-api.md.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dsp_instance.h"
#include "engine/gui_instance.h"
#include "engine/host_error.h"
#include "engine/module_library.h"
#include "engine/observation.h"
#include "engine/pin_codec.h"
#include "engine/pin_table.h"
#include "engine/pin_value.h"
#include "engine/settings.h"
#include "engine/timed_event.h"

namespace modhost {

// Modules played by several voices: each member gets one DSP object per
// voice. A note (gate on) on a voice resets that voice's objects first.
struct VoiceGroup {
  std::string name;
  int32_t voices = 1;
  std::vector<std::string> modules;
  std::string gate_module;  // where GateAt writes the gate value
  PinRef gate_pin;
  bool note_event_reset = true;   // EV_RESET at the note
  bool note_module_reset = true;  // MOD_RESET at the note
};

class Engine : private DspRouter, private GuiRouter {
 public:
  Engine();
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Settings; fixed once the engine has started.
  void SetSampleRate(float sample_rate);
  void SetBlockSize(int32_t block_size);
  void SetHostVersion(int32_t version);
  float SampleRate() const { return m_settings.sample_rate; }
  int32_t BlockSize() const { return m_settings.block_size; }
  int32_t HostVersion() const override { return m_settings.host_version; }
  void SetLogging(bool on) { m_settings.logging = on; }
  void SetLoadedFromPatch(bool loaded) { m_settings.loaded_from_patch = loaded; }
  // The clock of the first sample (default 0); the clock wraps modulo 2^32
  // (engine/sample_clock.h), so a run may start just before the wrap.
  void SetStartClock(int32_t clock);
  const EngineSettings& Settings() const { return m_settings; }

  // Placing modules (before Start). AddModule returns the module's name
  // (made unique from the module's own name when none is given).
  std::string AddModule(const std::string& library_path, const std::string& name = "");
  // Extra pins for a module whose last pin repeats.
  void SetRepeatCount(const std::string& module, int32_t extra_pins);
  void Connect(const std::string& from_module, const PinRef& from_pin, const std::string& to_module,
               const PinRef& to_pin);
  void AddVoiceGroup(const VoiceGroup& group);

  // Values. Before Start they are the stored values the objects open with;
  // afterwards they take effect at the current clock.
  void Set(const std::string& module, const PinRef& pin, const PinValue& value);
  // An audio input played from samples in signal units (1.0 = 10 V) from
  // clock 0; silence after the end.
  void SetAudioSource(const std::string& module, const PinRef& pin, std::vector<float> samples);
  // A GUI pin written by the host (as a user edit): stored, echoed to the GUI
  // object, and forwarded to every DSP object when the pin is shared.
  void SetGui(const std::string& module, const PinRef& pin, const PinValue& value);

  // Timed actions (clocks in samples). Each is checked and resolved when it
  // is made, so a bad one fails there; Schedule queues it (before Start: at
  // Start; a clock already past: now).
  TimedEvent SetEvent(int32_t clock, const std::string& module, const PinRef& pin,
                      const PinValue& value, int32_t voice = -1) const;
  // A voice given with a GUI value is checked, and otherwise has no effect.
  TimedEvent SetGuiEvent(int32_t clock, const std::string& module, const PinRef& pin,
                         const PinValue& value, int32_t voice = -1) const;
  TimedEvent GateEvent(int32_t clock, const std::string& group, int32_t voice, bool on,
                       double volts = 10.0) const;
  TimedEvent ResetEvent(int32_t clock, const std::string& module, ResetKind kind = ResetKind::Both,
                        int32_t index = 0, int32_t voice = -1) const;
  void Schedule(const TimedEvent& event);
  void SetAt(int32_t clock, const std::string& module, const PinRef& pin, const PinValue& value,
             int32_t voice = -1) {
    Schedule(SetEvent(clock, module, pin, value, voice));
  }
  void SetGuiAt(int32_t clock, const std::string& module, const PinRef& pin,
                const PinValue& value) {
    Schedule(SetGuiEvent(clock, module, pin, value));
  }
  void GateAt(int32_t clock, const std::string& group, int32_t voice, bool on,
              double volts = 10.0) {
    Schedule(GateEvent(clock, group, voice, on, volts));
  }
  void ResetAt(int32_t clock, const std::string& module, ResetKind kind = ResetKind::Both,
               int32_t index = 0, int32_t voice = -1) {
    Schedule(ResetEvent(clock, module, kind, index, voice));
  }

  // Running.
  void Start();  // makes and opens every object; Run starts the engine if needed
  bool Started() const { return m_started; }
  // Runs any number of samples; the clock wraps after 0x7FFFFFFF to
  // -0x80000000 and runs on.
  void Run(int32_t samples);
  int32_t Now() const { return m_now; }

  // Reading results.
  // Keeps every sample of an audio pin from now on (voices summed, and each voice).
  void Record(const std::string& module, const PinRef& pin);
  const std::vector<float>& Recorded(const std::string& module, const PinRef& pin,
                                     int32_t voice = -1) const;
  // The pin's current block buffer.
  const float* Buffer(const std::string& module, const PinRef& pin, int32_t voice = 0);
  // An input's stored value, an output's last transmitted value, a GUI pin's value.
  PinValue Value(const std::string& module, const PinRef& pin, int32_t voice = 0);
  int32_t Status(const std::string& module, const PinRef& pin, int32_t voice = 0);

  ObservationLog& Log(const std::string& module, int32_t voice = 0);
  DspInstance& Dsp(const std::string& module, int32_t voice = 0);
  GuiInstance& Gui(const std::string& module);
  // Queues what the GUI sent (notifications, shared pin values) at the
  // current clock, in the order it was sent, without waiting for the next
  // block; the DSP objects get it before their next process call.
  void DeliverGuiTraffic();

  // The modules as placed.
  const ModuleIdentity& Identity(const std::string& module) const;
  const std::vector<PinDeclaration>& PinTable(const std::string& module) const;
  const PinDeclaration& Pin(const std::string& module, const PinRef& pin) const;
  int32_t RepeatCount(const std::string& module) const;
  // The stored value of an input or GUI pin (its default when never set):
  // what the objects opened with, or what the GUI last wrote.
  PinValue StoredValue(const std::string& module, const PinRef& pin) const;
  // Fed by a connection or an audio source, so it stores no value of its own.
  bool IsConnectedInput(const std::string& module, const PinRef& pin) const;

 private:
  struct Slot;
  struct Link;
  struct Recording {
    std::vector<float> mixed;
    std::vector<std::vector<float>> voices;
  };
  struct GuiNotice {
    int32_t index;
    int32_t value;
    void* ptr;
  };
  // What a GUI object sent its DSP objects, in the order it sent it: a
  // notification, or the value a shared pin took.
  struct GuiToDsp {
    bool shared = false;
    GuiNotice notice{0, 0, nullptr};  // a notification
    int32_t declaration = -1;         // a shared pin ...
    RawValue value;                   // ... and the value it took then
  };

  Slot& Find(const std::string& module);
  const Slot& Find(const std::string& module) const;
  const VoiceGroup& FindGroup(const std::string& name, const char* where) const;
  Slot* SlotOf(const void* object);
  const PinDeclaration& Resolve(const Slot& slot, const PinRef& pin) const;
  std::string Where(const Slot& slot, const PinDeclaration& pin) const;
  void RequireNotStarted(const char* what) const;
  void RequireSettableInput(const Slot& slot, const PinDeclaration& pin) const;
  void RequireVoice(const Slot& slot, int32_t voice) const;
  void RequireClock(int32_t clock) const;
  void Reprobe();

  void BuildObjects();
  void WireConnections();
  void OrderModules();
  void ListRunSteps();
  void QueueFirstStatus();
  void QueueEvent(const TimedEvent& event);
  void QueueSet(Slot& slot, const PinDeclaration& pin, const RawValue& raw, int32_t clock,
                int32_t voice);
  void QueueReset(DspInstance& clone, int32_t clock, bool module_reset, bool event_reset,
                  int32_t index);
  void ApplyGuiValue(Slot& slot, const PinDeclaration& pin, const RawValue& raw, bool echo,
                     int32_t depth = 0);
  void ForwardShared(Slot& slot, const PinDeclaration& pin, const RawValue& raw);
  void RequireWritableGui(const Slot& slot, const PinDeclaration& pin) const;
  // SetEvent and SetGuiEvent: a Set takes any GUI pin or a free input, a
  // SetGui only a GUI pin.
  TimedEvent MakeSetEvent(TimedEvent::Kind kind, int32_t clock, const std::string& module,
                          const PinRef& pin, const PinValue& value, int32_t voice) const;
  void FollowGuiLinks(Slot& slot, const PinDeclaration& pin, const RawValue& raw, int32_t depth);
  void BeginBlock(int32_t block_start);
  void EndBlock();
  // Offsets into the current block.
  void MixAndRecord(Slot& slot, int32_t begin, int32_t end);

  // DspRouter
  void OnTransmit(DspInstance& source, int32_t pin, int32_t status, int32_t stamp) override;
  SEModuleRecord* FirstClone(DspInstance& caller) override;
  SEModuleRecord* NextClone(DspInstance& caller) override;
  void OnSendToGui(DspInstance& source, int32_t index, int32_t value, void* ptr) override;
  // GuiRouter
  const char* GuiGetText(GuiInstance& gui, int32_t pin) override;
  bool GuiSetText(GuiInstance& gui, int32_t pin, const char* text) override;
  bool GuiGetPin(GuiInstance& gui, int32_t pin, int32_t* bits) override;
  bool GuiSetPin(GuiInstance& gui, int32_t pin, int32_t value, float opt) override;
  void GuiSendToDsp(GuiInstance& gui, int32_t index, int32_t value, void* ptr) override;
  bool StoreGuiWrite(GuiInstance& gui, int32_t pin, const RawValue& raw);

  EngineSettings m_settings;
  bool m_started = false;
  int32_t m_now = 0;        // the module-visible clock of the next sample
  int32_t m_block_pos = 0;  // samples of the current block already run
  int64_t m_elapsed = 0;    // samples run since the start (audio sources play by it)
  // Set when a GUI object sent its DSP objects something, or a DSP object its
  // GUI object: the block edges look at the queues only then.
  bool m_to_dsp_waiting = false;
  bool m_to_gui_waiting = false;

  std::vector<std::unique_ptr<Slot>> m_slots;  // in the order they were added
  std::vector<Slot*> m_order;                  // in connection order
  // The objects in running order, one list for the block loop. A slot whose
  // voices are mixed or recorded is named at its last object, where that
  // happens.
  struct RunStep {
    DspInstance* clone;
    Slot* mix_after;
  };
  std::vector<RunStep> m_run_steps;
  std::map<std::string, Slot*> m_by_name;
  std::map<const void*, Slot*> m_by_object;  // DspInstance / GuiInstance -> slot
  std::vector<Link> m_links;
  std::vector<VoiceGroup> m_groups;
  std::vector<std::vector<Slot*>> m_group_members;  // by group, as the group lists them
  std::vector<TimedEvent> m_scheduled;              // made before Start, queued at Start
  std::deque<TimedEvent> m_gui_pending;             // GUI values waiting for their block, by clock
};

}  // namespace modhost
