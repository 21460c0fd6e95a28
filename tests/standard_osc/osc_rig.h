// One oscillator object on the module driver, with the oscillator's ways of
// setting its pins (a value written, then its status event at the clock)
// and the real wave tables behind the link.
#pragma once

#include <cstdint>
#include <vector>

#include "module_driver.h"
#include "oscillator.h"
#include "vectors.h"

class OscRig {
 public:
  explicit OscRig(int32_t block_size = 256, float sample_rate = 44100.0f);

  Module& osc() { return driver.Object<Module>(); }
  SEModuleRecord* record() { return driver.Record(); }

  // MOD_OPEN with the link input connected or not.
  void Open(bool link_connected = true);
  // The link value, the pin values a host starts with, then Active ON unless
  // told otherwise. Every value arrives as a status event.
  void StartLinked(bool active = true);
  // Builds the tables on first use.
  int32_t DirectoryLink() const;

  // Writes a value and delivers a status event for the pin at the clock.
  void SetEnum(int32_t pin, int16_t value, int32_t status = PS_ONE_CHANGE);
  void SetAudio(int32_t pin, float value, int32_t status = PS_ONE_CHANGE);
  void SetLink(int32_t value);
  void Deliver(int32_t pin, int32_t status) { driver.Status(pin, status); }
  // Fills an audio input from a position in the current block on.
  void Fill(int32_t pin, float value, int32_t from = 0) { driver.FillBuffer(pin, value, from); }

  // Calls the record's process entry and moves the clock along.
  void Run(int32_t start, int32_t count) { driver.Process(start, count); }
  // The next block, leaving the rest of this one unprocessed.
  void NextBlock() { driver.EndBlock(); }

  float* Buffer(int32_t pin) { return driver.Buffer(pin).data(); }
  const float* Out() { return Buffer(PIN_OUTPUT); }
  int32_t Clock() const { return driver.Clock(); }
  SEProcessEntry Process() { return driver.CurrentProcess(); }
  int32_t Assertions() const { return driver.Assertions(); }

  ModuleDriver driver;
  FakeHost& host;
  int32_t block_size;
};

// The process entry of one of the oscillator's process functions.
template <void (Module::*F)(int32_t, int32_t)>
SEProcessEntry EntryOf() {
  return ProcessOf<F>().function;
}

// The vector instructions this processor runs: SSE2, and AVX where there is
// AVX. What is built for each is compared on each; the log says which ran.
std::vector<Vectors> VectorsHere();
const char* NameOf(Vectors v);

// The process functions run on the given vectors while this lives.
class OnVectors {
 public:
  explicit OnVectors(Vectors v) : m_before(ChosenVectors()) { ChooseVectors(v); }
  ~OnVectors() { ChooseVectors(m_before); }
  OnVectors(const OnVectors&) = delete;
  OnVectors& operator=(const OnVectors&) = delete;

 private:
  Vectors m_before;
};
