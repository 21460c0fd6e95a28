/*
 * Runs one oscillator module on a module driver with a chosen block size and sample rate. Each pin
 * setter writes the value first and then delivers that pin's status event. StartLinked sets the
 * link from the built wave tables, then the remaining pins, with Active last. VectorsHere lists
 * the vector sets to compare on and logs that choice once.
 */
#include "osc_rig.h"

#include <cstdio>

#include "wave_tables.h"

namespace {
// Only block size and sample rate are set; every other option keeps its default.
DriverOptions Options(int32_t block_size, float sample_rate) {
  DriverOptions o;
  o.block_size = block_size;
  o.sample_rate = sample_rate;
  return o;
}
}  // namespace

// `host` binds to the driver, so `driver` must stay declared before it.
OscRig::OscRig(int32_t block, float sample_rate)
    : driver(&Construct<Module>, Options(block, sample_rate)),
      host(driver.Host()),
      block_size(block) {}

// The link pin's connection is set before opening, so MOD_OPEN sees it.
void OscRig::Open(bool link_connected) {
  driver.SetConnected(PIN_LINK, link_connected);
  driver.Open();
}

int32_t OscRig::DirectoryLink() const {
  // One static work buffer is shared by every rig and every call.
  static float work[TABLE_HARMONICS];
  return LinkFromDirectory(EnsureWaveTables(work));
}

void OscRig::StartLinked(bool active) {
  SetLink(DirectoryLink());
  SetAudio(PIN_PITCH, 0.5f);
  SetAudio(PIN_PITCH_ADJUST, 0.0f);
  SetAudio(PIN_PITCH_REF, 0.5f);
  SetAudio(PIN_PHASE, 0.0f);
  SetAudio(PIN_SYNC, 0.0f);
  SetEnum(PIN_SYNC_ACCURACY, 1);
  SetEnum(PIN_WAVEFORM, 0);
  SetEnum(PIN_WAVE_QUALITY, 1);
  SetEnum(PIN_HARMONICS, 511);
  SetAudio(PIN_FREQ_LIMIT, 2200.0f);
  SetEnum(PIN_LIMIT_SYSTEM, 1);
  SetEnum(PIN_PITCH_MODE, 0);
  SetEnum(PIN_PITCHMOD_ACCURACY, 1);
  SetEnum(PIN_HOLD, 0);
  SetEnum(PIN_ACTIVE, active ? 1 : 0);
}

void OscRig::SetEnum(int32_t pin, int16_t value, int32_t status) {
  driver.SetEnum(pin, value);
  Deliver(pin, status);
}

void OscRig::SetAudio(int32_t pin, float value, int32_t status) {
  // Only samples from the clock's offset in the block onward change. With the clock at 300 and the
  // block starting at 256, filling begins at sample 44.
  Fill(pin, value, driver.Clock() - driver.BlockStart());
  Deliver(pin, status);
}

void OscRig::SetLink(int32_t value) {
  driver.SetInt(PIN_LINK, value);
  Deliver(PIN_LINK, PS_ONE_CHANGE);
}

std::vector<Vectors> VectorsHere() {
  // The static initialiser prints the log line on the first call only.
  static const bool said = [] {
    std::printf("[ vectors  ] compared on SSE2%s\n",
                AvxAvailable() ? " and AVX" : " only: this processor has no AVX");
    return true;
  }();
  (void)said;
  if (AvxAvailable()) return {Vectors::SSE2, Vectors::AVX};
  return {Vectors::SSE2};
}

// Any value other than AVX is named SSE2.
const char* NameOf(Vectors v) { return v == Vectors::AVX ? "AVX" : "SSE2"; }
