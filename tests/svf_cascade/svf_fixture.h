// One filter object on the module driver, with its pins by name: the audio
// buffers, list values written before their status events, and the output's
// status reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module.h"
#include "module_driver.h"

class SvfDriver {
 public:
  explicit SvfDriver(int32_t block_size = 64, int32_t version = 200000);

  // Opens the object and sends one status event per pin, the way a host
  // starts an instance; active and choice as given, everything else default.
  void Start(int16_t active, int16_t choice);

  void SetEnum(int32_t pin, int16_t value);     // writes the value, then PS_ONE_CHANGE
  void SetStatus(int32_t pin, int32_t status);  // status event only
  void Reset() { driver.Reset(); }              // MOD_RESET

  // The sample clock of the next event or process call.
  int32_t Clock() const { return driver.Clock(); }
  void SetClock(int32_t clock) { driver.SetClock(clock); }
  void Process(int32_t start, int32_t count) { driver.Process(start, count); }
  void ProcessBlock() { driver.ProcessBlock(); }
  void Fill(std::vector<float>& buffer, float value);
  // Copies into a pin buffer without moving it: the module holds its address.
  void Load(std::vector<float>& buffer, const std::vector<float>& values);

  SEProcessEntry CurrentProcess() const { return driver.CurrentProcess(); }
  // Every HOST_PIN_STATUS call on "Out" since the last Clear, as (clock, status).
  std::vector<std::pair<int32_t, int32_t>> OutputStatuses() const {
    return driver.Transmissions(Module::PIN_OUTPUT);
  }
  int32_t Sleeps() const { return host.CountOf(HOST_SLEEP); }

  ModuleDriver driver;
  FakeHost& host;
  Module* module;
  int32_t block_size;
  std::vector<float>&input, &cutoff, &resonance, &output, &gate;
  void* variables[Module::PIN_COUNT] = {};
};

// The process entry a given choice selects.
SEProcessEntry EntryForChoice(int16_t choice);
