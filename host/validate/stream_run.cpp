/*
 * Drives a module with random input changes block by block. Stimulator plans each block's changes,
 * remembers which audio inputs stream noise, and writes values, noise and statuses alike into
 * every object; PlayBlock cuts the block at the change offsets and applies each change before
 * processing the range it starts; RunStream plays blocks and returns the findings with one
 * combined digest. A block runs rig.BeginBlock, Stimulator::BeginBlock, the plan, the ranges, then
 * rig.EndBlock.
 */
#include "validate/stream_run.h"

#include <algorithm>

namespace modhost {
namespace validate {

Stimulator::Stimulator(const Rig& rig, uint32_t seed, const StimulusOptions& options)
    : m_options(options), m_random(seed), m_noise_random(seed ^ 0x5bd1e995u), m_pins(rig.Pins()) {
  m_noise.resize(m_pins.size());
  m_streaming.assign(m_pins.size(), false);
  m_bounds.resize(m_pins.size());
  for (const auto& pin : m_pins) {
    if (!Stimulable(pin)) continue;
    m_inputs.push_back(pin.dsp_index);
    m_bounds[pin.dsp_index] = BoundValues(pin);
  }
}

std::vector<float>& Stimulator::Noise(int32_t pin) { return m_noise[pin]; }

std::vector<Change> Stimulator::PlanBlock(int32_t block_start, int32_t block_size) {
  std::vector<int32_t> times;
  // No inputs: no changes and no draws.
  if (m_inputs.empty()) return {};
  if (m_options.change_every > 0) {
    const int32_t every = m_options.change_every;
    // First multiple of `every` at or after the block start: every 100, start 256, size 256 gives
    // 300, 400, 500, offsets 44, 144, 244.
    int32_t first = block_start % every == 0 ? block_start : (block_start / every + 1) * every;
    for (int32_t t = first; t < block_start + block_size; t += every)
      times.push_back(t - block_start);
  } else {
    // 0 to 2 random offsets, plus the first and last sample each with chance 0.2 when edges are
    // on.
    const int32_t count = m_random.Below(3);
    for (int32_t k = 0; k < count; ++k) times.push_back(m_random.Below(block_size));
    if (m_options.edges && m_random.Chance(0.2)) times.push_back(0);
    if (m_options.edges && m_random.Chance(0.2)) times.push_back(block_size - 1);
  }
  std::sort(times.begin(), times.end());
  std::vector<Change> changes;
  for (int32_t at : times) {
    // A non-positive events_per_change gives one event per offset.
    const int32_t events = 1 + m_random.Below(m_options.events_per_change);
    for (int32_t e = 0; e < events; ++e) {
      Change change;
      change.at = at;
      change.pin = m_random.Pick(m_inputs);
      const PinDeclaration& pin = m_pins[change.pin];
      const auto& bounds = m_bounds[change.pin];
      if (m_options.bound_values && !bounds.empty() && m_random.Chance(0.5)) {
        change.value = m_random.Pick(bounds);
      } else {
        change.value = RandomValue(pin, m_random);
      }
      if (pin.datatype == DT_FSAMPLE && m_options.streaming && m_random.Chance(0.3)) {
        change.status = PS_STREAMING;
      }
      changes.push_back(change);
    }
  }
  return changes;
}

void Stimulator::BeginBlock(Rig& rig, const std::vector<int32_t>& objects) {
  for (int32_t pin : m_inputs) {
    // Streaming inputs get fresh noise for the whole block, the same samples in every object.
    if (!m_streaming[pin]) continue;
    auto& noise = Noise(pin);
    noise.resize(static_cast<size_t>(rig.BlockSize()));
    for (auto& sample : noise) sample = static_cast<float>(m_noise_random.Uniform(-1.0, 1.0));
    for (int32_t object : objects) std::copy(noise.begin(), noise.end(), rig.Buffer(object, pin));
  }
}

void Stimulator::Apply(Rig& rig, const Change& change, const std::vector<int32_t>& objects) {
  const bool streaming = change.status == PS_STREAMING;
  // A non-streaming change clears the mark, so later blocks leave that buffer alone.
  m_streaming[change.pin] = streaming;
  if (streaming) {
    auto& noise = Noise(change.pin);
    noise.resize(static_cast<size_t>(rig.BlockSize()));
    // Noise before the change's offset is kept; from it on it is redrawn.
    for (int32_t k = change.at; k < rig.BlockSize(); ++k) {
      noise[k] = static_cast<float>(m_noise_random.Uniform(-1.0, 1.0));
    }
  }
  for (int32_t object : objects) {
    rig.SetValue(object, change.pin, change.value, change.at);
    // SetValue has filled the buffer from the offset on; the noise overwrites that part.
    if (streaming) {
      const auto& noise = Noise(change.pin);
      std::copy(noise.begin() + change.at, noise.end(), rig.Buffer(object, change.pin) + change.at);
    }
    rig.Status(object, change.pin, change.status, change.at);
  }
}

void PlayBlock(Rig& rig, Stimulator& stimulator, Random& random, int32_t extra_cuts) {
  std::vector<int32_t> all;
  for (int32_t k = 0; k < rig.Objects(); ++k) all.push_back(k);
  rig.BeginBlock();
  stimulator.BeginBlock(rig, all);
  const auto changes = stimulator.PlanBlock(rig.BlockStart(), rig.BlockSize());
  std::vector<int32_t> cuts;
  // Each change offset is a cut, so every change lands at a range start; changes sharing an offset
  // apply in plan order.
  for (const auto& change : changes) cuts.push_back(change.at);
  size_t next = 0;
  for (const auto& range : Tiling(random, rig.BlockSize(), cuts, extra_cuts)) {
    while (next < changes.size() && changes[next].at <= range.first) {
      stimulator.Apply(rig, changes[next++], all);
    }
    rig.ProcessAll(range.first, range.second);
  }
  rig.EndBlock();
}

StreamOutcome RunStream(std::shared_ptr<ModuleLibrary> library, const StreamPlan& plan) {
  Rig rig(std::move(library), plan.rig);
  rig.CountAllocations(plan.count_allocations);
  Random random(plan.seed ^ 0x9E3779B9u);
  Stimulator stimulator(rig, plan.seed, plan.stimulus);
  rig.Open();
  StreamOutcome outcome;
  // Whole blocks run until the block start reaches plan.samples.
  while (static_cast<int64_t>(rig.BlockStart()) < plan.samples) {
    PlayBlock(rig, stimulator, random, plan.extra_cuts);
    ++outcome.blocks;
  }
  outcome.found = rig.Found();
  uint64_t digest = 0;
  // Digest times 31 plus each object's digest, so object order matters.
  for (int32_t k = 0; k < rig.Objects(); ++k) digest = digest * 31u + rig.Digest(k);
  outcome.digest = digest;
  return outcome;
}

}  // namespace validate
}  // namespace modhost
