// clones and sleep: objects of one clone group must not share state, and a
// module that sleeps must come back as if it had never slept.
#include <algorithm>
#include <sstream>

#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stream_run.h"

namespace modhost {
namespace validate {

namespace {

constexpr int32_t CLONES = 4;

// The first sample where two objects' outputs differ in this block, or "".
std::string Differ(const Rig& rig, int32_t a, int32_t b, int32_t block_start) {
  // Same buffers: nothing to compare.
  if (a == b) return "";
  for (int32_t pin : rig.AudioOutputPins()) {
    const float* x = rig.Buffer(a, pin);
    const float* y = rig.Buffer(b, pin);
    for (int32_t k = 0; k < rig.BlockSize(); ++k) {
      if (Bits(x[k]) != Bits(y[k])) {
        std::ostringstream text;
        text << "pin " << pin << " sample " << block_start + k << ": " << x[k] << " vs " << y[k];
        return text.str();
      }
    }
  }
  return "";
}

// One clone-group run. With `poke`, clone 0 also gets changes of its own;
// the digest covers clones 1 and up only, which must not notice.
CaseResult CloneRun(const CheckContext& context, int32_t index, bool poke) {
  CaseResult result;
  const uint32_t seed = CaseSeed(context.seed, "clones", index);
  Random random(seed);
  RigOptions options = BaseRig(context);
  options.objects = CLONES;
  options.block_size = random.Pick(std::vector<int32_t>{17, 64, 256});
  result.figure = std::to_string(CLONES) + " clones, block " + std::to_string(options.block_size);
  Rig rig(LoadForCase(context), options);
  rig.Open();
  Stimulator shared(rig, seed + 1, StimulusOptions());
  Stimulator own(rig, seed + 2, StimulusOptions());
  const std::vector<int32_t> all = {0, 1, 2, 3}, others = {1, 2, 3}, first = {0};
  std::vector<int32_t> close_order = {0, 1, 2, 3};
  for (size_t k = close_order.size(); k > 1; --k) {
    std::swap(close_order[k - 1], close_order[random.Below(static_cast<int32_t>(k))]);
  }
  const int32_t blocks = 24;
  for (int32_t block = 0; block < blocks; ++block) {
    const bool poking = block >= blocks / 3;
    // In the last third the clones close one by one, in random order.
    const int32_t closing = block - 2 * blocks / 3;
    if (closing >= 0 && closing % 2 == 0 && closing / 2 < CLONES - 1) {
      rig.Close(close_order[closing / 2]);
    }
    std::vector<int32_t> open;
    for (int32_t k : all) {
      if (rig.IsOpen(k)) open.push_back(k);
    }
    rig.BeginBlock();
    shared.BeginBlock(rig, open);
    auto changes = shared.PlanBlock(rig.BlockStart(), rig.BlockSize());
    auto extra = own.PlanBlock(rig.BlockStart(), rig.BlockSize());
    std::vector<int32_t> cuts;
    for (const auto& change : changes) cuts.push_back(change.at);
    for (const auto& change : extra) cuts.push_back(change.at);
    size_t next = 0, next_extra = 0;
    for (const auto& range : Tiling(random, rig.BlockSize(), cuts, 2)) {
      while (next < changes.size() && changes[next].at <= range.first) {
        shared.Apply(rig, changes[next++], open);
      }
      while (next_extra < extra.size() && extra[next_extra].at <= range.first) {
        if (poke && poking && rig.IsOpen(0)) own.Apply(rig, extra[next_extra], first);
        ++next_extra;
      }
      rig.ProcessAll(range.first, range.second);
    }
    // Identical input, identical output: every clone alike until clone 0 is poked.
    for (int32_t k : open) {
      if (k == 0 && poking) continue;
      const int32_t reference = poking || !rig.IsOpen(0) ? open.back() : 0;
      const std::string differ = Differ(rig, reference, k, rig.BlockStart());
      if (!differ.empty()) {
        result.Fail("clone " + std::to_string(k) + " differs from clone " +
                    std::to_string(reference) + " with the same input: " + differ);
      }
    }
    rig.EndBlock();
  }
  uint64_t digest = 0;
  for (int32_t k : others) digest = digest * 31u + rig.Digest(k);
  result.digest = digest;
  return result;
}

}  // namespace

CheckResult CheckClones(const CheckContext& context) {
  const int32_t cases = Scaled(context, 2, 6);
  std::vector<CaseResult> results;
  for (int32_t index = 0; index < cases; ++index) {
    CaseResult quiet = RunCase([&] { return CloneRun(context, index, false); }, CASE_SECONDS);
    const CaseResult poked = RunCase([&] { return CloneRun(context, index, true); }, CASE_SECONDS);
    if (!poked.passed) quiet.Fail(poked.message);
    if (quiet.passed && quiet.digest != poked.digest) {
      quiet.Fail("events to clone 0 changed the output of the other clones");
    }
    results.push_back(quiet);
  }
  return Summarise("clones", results,
                   std::to_string(cases) + " groups of " + std::to_string(CLONES) +
                       " clones, closed in random order");
}

namespace {

void MixBlock(const Rig& rig, uint64_t* digest) {
  for (int32_t pin : rig.AudioOutputPins()) {
    const float* out = rig.Buffer(0, pin);
    for (int32_t k = 0; k < rig.BlockSize(); ++k) {
      *digest = (*digest ^ Bits(out[k])) * 1099511628211ull;
    }
  }
}

// One run of the sleep case: the object sleeps when it asks to, or (the
// twin) is processed throughout. Both see the same input and the same cuts;
// the digest covers every sample of every block, as the buffers hold them.
CaseResult SleepRun(const CheckContext& context, int32_t index, bool honour) {
  CaseResult result;
  const uint32_t seed = CaseSeed(context.seed, "sleep", index);
  Random random(seed);
  RigOptions options = BaseRig(context);
  options.block_size = random.Pick(std::vector<int32_t>{17, 64, 256});
  result.figure = "block " + std::to_string(options.block_size);
  Rig rig(LoadForCase(context), options);
  rig.HonourSleep(0, honour);
  rig.Open();
  StimulusOptions stimulus;
  stimulus.edges = false;
  Stimulator stimulator(rig, seed + 1, stimulus);
  uint64_t digest = 1469598103934665603ull;
  int32_t asleep = 0;
  for (int32_t stretch = 0; stretch < 6; ++stretch) {
    // A quiet stretch (time to fall asleep), then input changes that wake it.
    const int32_t quiet = 4 + random.Below(6), busy = 1 + random.Below(4);
    for (int32_t block = 0; block < quiet + busy; ++block) {
      if (block < quiet) {
        rig.BeginBlock();
        stimulator.BeginBlock(rig, {0});
        for (const auto& range : Tiling(random, rig.BlockSize(), {}, 1)) {
          rig.ProcessAll(range.first, range.second);
        }
        rig.EndBlock();
      } else {
        PlayBlock(rig, stimulator, random, 1);
      }
      if (rig.Sleeping(0)) ++asleep;
      MixBlock(rig, &digest);
    }
  }
  result.digest = digest;
  result.worst = asleep;
  return result;
}

}  // namespace

CheckResult CheckSleep(const CheckContext& context) {
  int64_t slept = 0;
  std::vector<CaseResult> results;
  for (int32_t index = 0; index < Scaled(context, 2, 6); ++index) {
    // Apart, so that nothing the two share in one process can hide a fault.
    CaseResult sleeper = RunCase([&] { return SleepRun(context, index, true); }, CASE_SECONDS);
    const CaseResult twin = RunCase([&] { return SleepRun(context, index, false); }, CASE_SECONDS);
    if (!twin.passed) sleeper.Fail(twin.message);
    if (sleeper.passed && sleeper.digest != twin.digest) {
      sleeper.Fail(
          "the output of a module that slept when it asked to differs from a twin "
          "processed throughout (" +
          std::to_string(static_cast<int64_t>(sleeper.worst)) + " blocks ended asleep)");
    }
    slept += static_cast<int64_t>(sleeper.worst);
    results.push_back(sleeper);
  }
  return Summarise(
      "sleep", results,
      std::to_string(results.size()) + " runs, " + std::to_string(slept) + " blocks ended asleep");
}

}  // namespace validate
}  // namespace modhost
