// The validator's host for DSP objects: one clone group of objects made from
// a library, every audio pin on a guarded buffer, values written into the
// declared variables, events at the exact sample clock, process calls over
// any ranges a check chooses. After every process call it checks what the
// module did to its buffers and keeps a tally of every fault it saw; the
// checks read the tallies they stand for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/module_library.h"
#include "engine/pin_codec.h"
#include "engine/pin_table.h"
#include "engine/settings.h"
#include "validate/guarded_buffer.h"

namespace modhost {
namespace validate {

struct RigOptions {
  float sample_rate = 44100.0f;
  int32_t block_size = 256;
  int32_t host_version = DEFAULT_HOST_VERSION;
  int32_t objects = 1;  // all in one clone group
  // Libraries whose integer outputs feed the integer inputs of the same
  // name: one object each, opened with the rig's objects and connected.
  std::vector<std::string> feeds;
};

// How often one kind of fault was seen, and where first.
struct Tally {
  int64_t count = 0;
  std::string first;
  // `describe` makes the text only for the first one.
  template <class Describe>
  void Add(Describe&& describe) {
    if (count++ == 0) first = describe();
  }
  explicit operator bool() const { return count > 0; }
};

struct Findings {
  int64_t process_calls = 0;
  int64_t samples = 0;  // output samples the module wrote and the rig looked at
  Tally outside;        // writes outside the range of the call (guards included)
  Tally unwritten;      // samples of the range still holding the tag
  Tally inputs;         // input buffers changed by the module
  Tally nonfinite;      // NaN or infinity written
  Tally subnormal;      // subnormal values written
  Tally constant;       // a sample that differs from the constant the output announced
  Tally transmissions;  // a status sent for no output or with no known status
  Tally allocations;    // process calls that allocated
  int64_t sleep_requests = 0;
};

class Rig {
 public:
  // Makes the objects and reads each one's pin table; throws HostError.
  Rig(std::shared_ptr<ModuleLibrary> library, const RigOptions& options);
  ~Rig();  // closes every object still open
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  const RigOptions& Options() const { return m_options; }
  int32_t Objects() const { return static_cast<int32_t>(m_objects.size()); }
  // The DSP pins (declarations of object 0 with a DSP index), by DSP index.
  const std::vector<PinDeclaration>& Pins() const { return m_pins; }
  std::vector<int32_t> InputPins() const;        // every DSP input, audio or not
  std::vector<int32_t> AudioOutputPins() const;  // DR_OUT audio pins

  // Sample rate, block size and MOD_OPEN; with `first_status` an
  // EV_PIN_STATUS PS_ONE_CHANGE for every input at clock 0, as a host starts.
  void Open(bool first_status = true);
  void Open(int32_t object, bool first_status);
  void Close(int32_t object);
  bool IsOpen(int32_t object) const { return m_objects[object].open; }
  SEModuleRecord* Record(int32_t object) const { return m_objects[object].record; }
  // Objects that sleep when they ask to: their process calls are skipped
  // until an event reaches them.
  void HonourSleep(int32_t object, bool honour) { m_objects[object].honour_sleep = honour; }
  bool Sleeping(int32_t object) const { return m_objects[object].sleeping; }
  // Allocations in process calls are counted while this is on.
  void CountAllocations(bool on) { m_count_allocations = on; }

  // The clock: blocks follow each other; ranges inside a block are chosen by the caller.
  int32_t BlockStart() const { return m_block_start; }
  int32_t BlockSize() const { return m_options.block_size; }
  void BeginBlock();
  void EndBlock();

  // Values of a DSP input, written into the object's variable now. For an
  // audio input the block's buffer is filled from offset `from` on.
  void SetValue(int32_t object, int32_t pin, const RawValue& value, int32_t from = 0);
  float* Buffer(int32_t object, int32_t pin) { return m_objects[object].pins[pin].buffer.Data(); }
  const float* Buffer(int32_t object, int32_t pin) const {
    return m_objects[object].pins[pin].buffer.Data();
  }
  // EV_PIN_STATUS at the clock of offset `at` of the current block.
  void Status(int32_t object, int32_t pin, int32_t status, int32_t at);
  void ResetEvent(int32_t object, int32_t at);

  // Process call for [start, start + count) of the current block, then the checks.
  void Process(int32_t object, int32_t start, int32_t count);
  void ProcessAll(int32_t start, int32_t count);

  // A non-audio output's value as the module's variable holds it.
  RawValue ReadOutput(int32_t object, int32_t pin) const;
  // Inputs fed by another module's output.
  std::vector<int32_t> ConnectedPins() const;

  const Findings& Found() const { return m_findings; }
  // FNV-1a of every output sample an object wrote and every status it sent.
  uint64_t Digest(int32_t object) const { return m_objects[object].digest; }

 private:
  struct PinState {
    PinDeclaration declaration;  // as this object declared it (its variable)
    GuardedBuffer buffer;
    RawValue value;
    std::vector<char> text;
    std::vector<float> before;
    int32_t status = PS_STATIC;  // inputs: the last status delivered
    bool connected = false;      // inputs fed by another module
    // Outputs: whether the module has sent a status for it yet, and whether
    // the last one said constant (then the buffer keeps its contents between
    // blocks, as a host keeps a static output's buffer, and the module may
    // read them back).
    bool announced = false;
    bool constant = false;
    // An output announced constant from `from` (until `until`), as first written.
    bool watching = false;
    int64_t from = 0;
    int64_t until = INT64_MAX;
    bool have_value = false;
    uint32_t value_bits = 0;
  };
  struct Object {
    SEModuleRecord* record = nullptr;
    std::vector<PinState> pins;  // by DSP index
    bool open = false;
    bool honour_sleep = false;
    bool sleeping = false;
    int32_t streaming_inputs = 0;  // inputs whose last status was PS_STREAMING
    uint64_t digest = 1469598103934665603ull;
  };

  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt);
  int32_t Answer(int32_t object, int32_t opcode, int32_t index, int32_t value, void* ptr);
  int32_t ObjectOf(const void* record) const;
  void WriteVariable(Object& object, int32_t pin);
  void Deliver(int32_t object, SETimedEvent& event);
  void CheckCall(int32_t object, int32_t start, int32_t count);
  std::string Where(int32_t object, int32_t pin, int32_t offset) const;

  void Feed(const std::string& path);

  std::shared_ptr<ModuleLibrary> m_library;
  RigOptions m_options;
  std::vector<std::unique_ptr<Rig>> m_feeders;
  std::vector<PinDeclaration> m_pins;
  std::vector<Object> m_objects;
  int32_t m_block_start = 0;
  int32_t m_clock = 0;
  bool m_count_allocations = false;
  Findings m_findings;
};

}  // namespace validate
}  // namespace modhost
