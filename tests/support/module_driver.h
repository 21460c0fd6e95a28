// Runs a module's DSP objects directly, the way a host does: makes them
// through the module class with a recording host of their own, reads the pin
// table through the dispatcher at a host version, owns a block buffer for
// every audio pin and writes the buffer addresses into the declared
// variables, sets sample rate and block size, opens, writes pin values and
// delivers their status events at the sample clock, and calls the process
// entry over ranges of a block. Several objects form one clone group and run
// in lockstep. A timeline of actions at absolute sample times lets a run cut
// its process calls exactly where the actions fall, as a host cuts blocks at
// events.
//
// Pins are named by their declaration index. Every object's calls reach this
// driver's host (the host context is the driver), so drivers may live side
// by side.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assertion_counter.h"
#include "fake_host.h"
#include "se_types.h"

class SEModule_base;

// One host call with the sample clock at which it was made and the object
// (instance index, or -1 for an object of no driver) that made it.
struct TimedCall {
  int32_t time;
  int32_t instance;
  HostCall call;
};

struct DriverOptions {
  int32_t instances = 1;  // one clone group
  float sample_rate = 44100.0f;
  int32_t block_size = 64;
  int32_t version = 200000;   // HOST_VERSION; the pin table is read at it
  int32_t pin_count = -1;     // HOST_PIN_COUNT; -1: the DSP pins of the table
  int32_t length = 0;         // samples of laid signals and recorded outputs
  bool honour_sleep = false;  // no process calls to a sleeping object until it is woken
  bool record_calls = true;   // off for benchmarks, which make millions
};

// Makes one DSP object with the given callback and host context and returns
// its record: Construct<Module> for a module class.
typedef SEModuleRecord* (*ModuleFactory)(SEHostCallback callback, void* host_context);

template <class M>
SEModuleRecord* Construct(SEHostCallback callback, void* host_context) {
  return (new M(callback, host_context))->Record();
}

class ModuleDriver {
 public:
  static constexpr int32_t ALL = -1;  // every instance

  // Makes every object, reads the pin table, writes the buffer addresses
  // (and an empty text for every text pin) and sends sample rate and block
  // size. The objects are opened by Open.
  explicit ModuleDriver(ModuleFactory make, const DriverOptions& options = DriverOptions());
  ~ModuleDriver();  // MOD_CLOSE to every object
  ModuleDriver(const ModuleDriver&) = delete;
  ModuleDriver& operator=(const ModuleDriver&) = delete;

  FakeHost& Host() { return m_host; }
  const FakeHost& Host() const { return m_host; }
  int32_t Instances() const { return static_cast<int32_t>(m_instances.size()); }
  SEModuleRecord* Record(int32_t instance = 0) const { return m_instances[instance].record; }
  template <class M>
  M& Object(int32_t instance = 0) const {
    return *static_cast<M*>(static_cast<SEModule_base*>(Record(instance)->object));
  }
  SEProcessEntry CurrentProcess(int32_t instance = 0) const { return Record(instance)->process; }
  // Consistency reports from any module since this driver was made.
  int32_t Assertions() const { return m_assertions.Count(); }

  // The pin table as read at construction.
  int32_t Declarations() const { return static_cast<int32_t>(m_pins.size()); }
  const SEPinProperties& Pin(int32_t pin) const { return m_pins[pin].properties; }
  void* Variable(int32_t pin, int32_t instance = 0) const;

  // Before Open.
  void SetBlockSize(int32_t block_size);  // resizes every buffer and tells the objects
  void SetConnected(int32_t pin, bool connected);
  // The declared defaults of every DSP input, as a host starts an instance:
  // into the value variables, and into the audio buffers in volts / 10.
  void WriteDefaults(int32_t instance = ALL);
  void Open();

  // Values, written now without telling the object.
  void SetEnum(int32_t pin, int16_t value, int32_t instance = ALL);
  void SetInt(int32_t pin, int32_t value, int32_t instance = ALL);
  void SetFloat(int32_t pin, float value, int32_t instance = ALL);
  void SetText(int32_t pin, const std::string& text, int32_t instance = ALL);
  std::vector<float>& Buffer(int32_t pin, int32_t instance = 0);
  // Fills an audio buffer from a position of the block to its end.
  void FillBuffer(int32_t pin, float value, int32_t from = 0, int32_t instance = ALL);

  // Events and dispatcher calls, now, at the current clock. Each wakes the
  // objects it reaches.
  void Status(int32_t pin, int32_t status, int32_t instance = ALL);
  void ResetEvent(int32_t instance = ALL);                                // EV_RESET
  void Reset(int32_t index = 0, int32_t instance = ALL);                  // MOD_RESET
  void Notify(int32_t value, int32_t index = 0, int32_t instance = ALL);  // MOD_NOTIFY

  // The clock. A block starts at a multiple of the block size; a range
  // processed up to the block's end ends the block, and the clock stands at
  // the next block's start.
  int32_t Clock() const { return m_host.sample_clock; }
  int32_t BlockStart() const { return m_host.block_start; }
  int32_t BlockSize() const { return m_block_size; }
  void SetClock(int32_t clock);
  // Calls every awake object's process entry for samples [start, start +
  // count) of the current block, with the clock at the first of them.
  void Process(int32_t start, int32_t count);
  void ProcessBlock() { Process(0, m_block_size); }
  // Leaves the rest of a partly processed block unprocessed.
  void EndBlock();

  // The timeline: an action runs before the process call that starts at its
  // time; actions at one time run in the order they were added.
  void At(int32_t time, std::function<void()> action);
  // Processes up to absolute sample `until`, cutting the process calls at
  // block ends and at the actions' times.
  void RunUntil(int32_t until);

  // Signals laid over absolute time (options.length samples, 0 until laid),
  // copied into the pin's buffer at each block of a run.
  void HoldSignal(int32_t pin, int32_t time, float value, int32_t instance = ALL);
  // The samples from `time` on, then the last of them held.
  void LaySignal(int32_t pin, int32_t time, const std::vector<float>& samples,
                 int32_t instance = ALL);
  // An output kept over absolute time (options.length samples), written by
  // every process call, also while the object sleeps.
  void RecordOutput(int32_t pin);
  const std::vector<float>& Recorded(int32_t pin, int32_t instance = 0) const;

  // What the host saw: calls of one opcode from one object, (time stamp,
  // status) of every transmission on one pin, and the (clock, count) of every
  // process call.
  std::vector<TimedCall> Calls(int32_t opcode, int32_t instance = 0) const;
  std::vector<std::pair<int32_t, int32_t>> Transmissions(int32_t pin, int32_t instance = 0) const;
  const std::vector<std::pair<int32_t, int32_t>>& ProcessCalls(int32_t instance = 0) const {
    return m_instances[instance].process_calls;
  }
  bool Sleeping(int32_t instance = 0) const { return m_instances[instance].sleeping; }
  int32_t InstanceOf(const void* record) const;

 private:
  struct DriverPin {
    SEPinProperties properties;
    int32_t dsp_index;  // -1 for a pin of the GUI object only
  };
  struct Instance {
    SEModuleRecord* record = nullptr;
    std::vector<void*> variables;             // by pin, as this object declares them
    std::vector<std::vector<float>> buffers;  // by pin; empty unless an audio DSP pin
    std::vector<std::string> texts;           // by pin
    std::map<int32_t, std::vector<float>> signals;
    std::map<int32_t, std::vector<float>> recorded;
    std::vector<std::pair<int32_t, int32_t>> process_calls;
    bool sleeping = false;
  };
  struct Pending {
    int32_t time;
    std::function<void()> action;
  };

  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt);
  bool Answer(const HostCall& call, int32_t& result);
  void ReadPinTable(SEModuleRecord* record);
  void PointVariables(Instance& instance);
  void ForInstances(int32_t instance, const std::function<void(Instance&)>& f);
  template <class T>
  void Write(int32_t pin, T value, int32_t instance);
  std::vector<float>& Signal(Instance& instance, int32_t pin);
  void LoadSignals();
  void Deliver(Instance& instance, const SETimedEvent& event);
  int32_t Dispatch(Instance& instance, int32_t opcode, int32_t index, int32_t value);

  DriverOptions m_options;
  int32_t m_block_size;
  FakeHost m_host;
  AssertionCounter m_assertions;
  std::vector<DriverPin> m_pins;
  std::vector<Instance> m_instances;
  std::vector<Pending> m_pending;
};
