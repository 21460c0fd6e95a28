// Playing random input changes into a rig, block by block: which inputs
// change when, to what, with which status, and the process calls cut at
// the changes and at random points in between. RunStream is the run most
// checks are made of; checks that need more control use the Stimulator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "validate/rig.h"
#include "validate/stimulus.h"

namespace modhost {
namespace validate {

struct StimulusOptions {
  int32_t change_every = 0;       // 0: a few changes at random offsets of some blocks
  bool bound_values = false;      // half of the changes use values at the bounds
  int32_t events_per_change = 1;  // pins changed on one clock
  bool streaming = true;          // audio inputs may stream noise
  bool edges = true;              // changes also at the first and last sample of blocks
};

struct Change {
  int32_t at = 0;  // offset in the block
  int32_t pin = 0;
  RawValue value;
  int32_t status = PS_ONE_CHANGE;
};

class Stimulator {
 public:
  Stimulator(const Rig& rig, uint32_t seed, const StimulusOptions& options);
  // The changes of the block that starts at `block_start`, in time order.
  std::vector<Change> PlanBlock(int32_t block_start, int32_t block_size);
  // Streaming audio inputs get this block's noise (the same for each object).
  void BeginBlock(Rig& rig, const std::vector<int32_t>& objects);
  // Writes the value (or the noise from `at` on) and sends the status event.
  void Apply(Rig& rig, const Change& change, const std::vector<int32_t>& objects);
  Random& Rng() { return m_random; }

 private:
  std::vector<float>& Noise(int32_t pin);

  StimulusOptions m_options;
  Random m_random;
  Random m_noise_random;  // apart, so that the plan never depends on what was applied
  std::vector<PinDeclaration> m_pins;
  std::vector<int32_t> m_inputs;                // stimulable DSP inputs
  std::vector<std::vector<float>> m_noise;      // by DSP pin: this block's stream
  std::vector<bool> m_streaming;                // by DSP pin
  std::vector<std::vector<RawValue>> m_bounds;  // by DSP pin
};

struct StreamPlan {
  RigOptions rig;
  int32_t samples = 4096;
  uint32_t seed = 1;
  StimulusOptions stimulus;
  int32_t extra_cuts = 3;  // random cuts per block besides the changes
  bool count_allocations = false;
};

struct StreamOutcome {
  Findings found;
  uint64_t digest = 0;  // of every object's output and status
  int64_t blocks = 0;
};

// Opens the objects, plays the plan, closes them.
StreamOutcome RunStream(std::shared_ptr<ModuleLibrary> library, const StreamPlan& plan);

// One block: cuts at the changes and at random points; changes go to every object.
void PlayBlock(Rig& rig, Stimulator& stimulator, Random& random, int32_t extra_cuts);

}  // namespace validate
}  // namespace modhost
