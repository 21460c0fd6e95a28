// A host callback for tests that drive a module object directly: it records
// every call with the sample clock at which it was made and answers from
// settable values. One FakeHost is current at a time (tests are
// single-threaded) and the static callback routes to it; a ModuleDriver
// routes its own objects' calls to its own host through Receive.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "se_types.h"

struct HostCall {
  void* record;
  int32_t opcode;
  int32_t index;
  int32_t value;
  void* ptr;
  float opt;

  int32_t PtrValue() const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(ptr)); }
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();

  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt);
  // Records the call (unless recording is off) and answers it.
  int32_t Receive(const HostCall& call);

  // Answers. Opcodes without an answer return 0, except those listed here.
  int32_t version = 200000;
  int32_t pin_count = 0;
  int32_t sample_clock = 0;
  int32_t block_start = 0;
  std::map<int32_t, float*> buffers;     // HOST_PIN_BUFFER by pin index
  std::map<int32_t, int32_t> connected;  // HOST_PIN_CONNECTED by pin index
  std::map<int32_t, int32_t> answers;    // any other opcode: fixed answer
  // Overrides everything above when set and it returns true.
  std::function<bool(const HostCall&, int32_t& result)> handler;

  bool record_calls = true;  // off for benchmarks, which make millions
  std::vector<HostCall> calls;
  std::vector<int32_t> call_clocks;  // sample_clock when calls[i] was made

  std::vector<HostCall> CallsOf(int32_t opcode) const;
  int32_t CountOf(int32_t opcode) const;
  void Clear() {
    calls.clear();
    call_clocks.clear();
  }

  static FakeHost* Current();

 private:
  int32_t Answer(const HostCall& call);
  FakeHost* m_previous;
};

// Fills an event record and delivers it through the record's event entry,
// with the fake host's sample clock moved to the event's time stamp first.
void DeliverStatus(FakeHost& host, SEModuleRecord* record, int32_t clock, int32_t pin,
                   int32_t status);
