// The checks made of plain runs of random input: rates (every sample rate
// and block size survives), guards (the module keeps to its range and its
// outputs, and writes all of it), sanity (finite output, constants kept),
// alloc (no heap in process calls) and determinism (a seed gives the same
// output bit for bit in two processes).
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "validate/alloc_guard.h"
#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stream_run.h"

namespace modhost {
namespace validate {

namespace {

// Labels a case by its rate and block size, the form in which Summarise's messages name the case.
std::string Setting(const RigOptions& options) {
  std::ostringstream text;
  text << options.sample_rate << " Hz, block " << options.block_size;
  return text.str();
}

// Blocks from 10 up: block size 1 is the rates check's own.
StreamPlan RandomPlan(const CheckContext& context, const char* check, int32_t index) {
  // Case 0 is always 44100 Hz at block 64; every other case draws its rate and block size from the
  // plan's own seed, so the check name and index alone rebuild a case. The conditional evaluates
  // only one branch, so case 0 draws no rate or size, and its cut count takes the first number of
  // its stream.
  StreamPlan plan;
  plan.rig = BaseRig(context);
  plan.seed = CaseSeed(context.seed, check, index);
  Random random(plan.seed);
  plan.rig.sample_rate = index == 0 ? 44100.0f : random.Pick(SampleRates());
  // Drops the first entry of BlockSizes, which is 1, so this holds only while the table keeps 1
  // first.
  std::vector<int32_t> sizes(BlockSizes().begin() + 1, BlockSizes().end());
  plan.rig.block_size = index == 0 ? 64 : random.Pick(sizes);
  // At least two blocks; with the largest size of 4096 this gives 8192, the same as the floor, so
  // with the current sizes every random plan runs 8192 samples.
  plan.samples = std::max(8192, 2 * plan.rig.block_size);
  plan.extra_cuts = random.Below(6);
  return plan;
}

std::string Count(int64_t n, const char* what) { return std::to_string(n) + " " + what; }

}  // namespace

CheckResult CheckRates(const CheckContext& context) {
  const auto& rates = SampleRates();
  const auto& sizes = BlockSizes();
  // Every rate and every block size at least once, then more combinations.
  std::vector<std::pair<float, int32_t>> combos, rest;
  // With 9 rates and 8 sizes, base is 9: pairing rate k with size k mod 8 covers every rate and
  // every size, and the ninth pair is the last rate with size 1.
  const size_t base = std::max(rates.size(), sizes.size());
  for (size_t k = 0; k < base; ++k)
    combos.push_back({rates[k % rates.size()], sizes[k % sizes.size()]});
  // Every pair not already in combos goes to rest: 72 minus 9 leaves 63.
  for (float rate : rates) {
    for (int32_t size : sizes) {
      if (std::find(combos.begin(), combos.end(), std::make_pair(rate, size)) == combos.end()) {
        rest.push_back({rate, size});
      }
    }
  }
  // Index -1 gives the shuffle a seed that no case index uses, so the order of the extra pairs is
  // fixed by the run seed.
  Random shuffle(CaseSeed(context.seed, "rates", -1));
  // A Fisher-Yates shuffle from the back, swapping each slot with one at or below it.
  for (size_t k = rest.size(); k > 1; --k) std::swap(rest[k - 1], rest[shuffle.Below(int32_t(k))]);
  // From the 9 covering pairs at strictness 1 up to all 72 at strictness 10; at strictness 5 this
  // is 9 + 63 * 4 / 9 = 37.
  const size_t wanted =
      static_cast<size_t>(Scaled(context, static_cast<int32_t>(combos.size()),
                                 static_cast<int32_t>(rates.size() * sizes.size())));
  // The first pairs of the shuffled rest top combos up to that count.
  for (size_t k = 0; combos.size() < wanted && k < rest.size(); ++k) combos.push_back(rest[k]);

  int64_t samples = 0;
  // Each case runs in a child process of its own, so totals come back through each result's worst
  // field and not through captured variables.
  const auto results = RunCases(static_cast<int32_t>(combos.size()), [&](int32_t index) {
    StreamPlan plan;
    plan.rig = BaseRig(context);
    plan.seed = CaseSeed(context.seed, "rates", index);
    plan.rig.sample_rate = combos[index].first;
    plan.rig.block_size = combos[index].second;
    // Twice the block only when that exceeds 4096, which among the current sizes happens only for
    // block 4096.
    plan.samples = std::max(4096, 2 * plan.rig.block_size);
    // One to five extra cuts, taken from the seed itself and not from a Random draw.
    plan.extra_cuts = 1 + static_cast<int32_t>(plan.seed % 5);
    CaseResult result;
    result.figure = Setting(plan.rig);
    const StreamOutcome outcome = RunStream(LoadForCase(context), plan);
    // The samples actually run, carried in worst and summed after all cases return.
    result.worst = static_cast<double>(outcome.blocks * plan.rig.block_size);
    // Without this, a combination where no process call was made would pass with nothing checked.
    if (outcome.found.process_calls == 0) result.Fail("no process call was made");
    return result;
  });
  for (const auto& result : results) samples += static_cast<int64_t>(result.worst);
  return Summarise("rates", results,
                   Count(static_cast<int64_t>(results.size()), "rate x block combinations") + ", " +
                       Count(samples, "samples"));
}

CheckResult CheckGuards(const CheckContext& context) {
  int64_t checked = 0;
  // Three to twelve random plans, scaled by strictness.
  const auto results = RunCases(Scaled(context, 3, 12), [&](int32_t index) {
    const StreamPlan plan = RandomPlan(context, "guards", index);
    CaseResult result;
    result.figure = Setting(plan.rig);
    const StreamOutcome outcome = RunStream(LoadForCase(context), plan);
    // Each Expect fails the case with the first note of its tally: writes outside the call's range
    // or its guards, unwritten output samples, and inputs the module changed.
    Expect(result, outcome.found.outside);
    Expect(result, outcome.found.unwritten);
    Expect(result, outcome.found.inputs);
    // Carries the process call count back for the summary line.
    result.worst = static_cast<double>(outcome.found.process_calls);
    return result;
  });
  for (const auto& result : results) checked += static_cast<int64_t>(result.worst);
  return Summarise("guards", results,
                   Count(static_cast<int64_t>(results.size()), "runs") + ", " +
                       Count(checked, "process calls checked"));
}

CheckResult CheckSanity(const CheckContext& context) {
  int64_t subnormals = 0, samples = 0;
  const auto results = RunCases(Scaled(context, 3, 12), [&](int32_t index) {
    const StreamPlan plan = RandomPlan(context, "sanity", index);
    CaseResult result;
    result.figure = Setting(plan.rig);
    const StreamOutcome outcome = RunStream(LoadForCase(context), plan);
    Expect(result, outcome.found.nonfinite);
    Expect(result, outcome.found.constant);
    // A subnormal output fails the case only at strictness 8 and above; below that the case passes
    // with a warning.
    if (outcome.found.subnormal) {
      const std::string why = outcome.found.subnormal.first + " (" +
                              std::to_string(outcome.found.subnormal.count) + " samples)";
      if (context.strictness >= 8) {
        result.Fail(why);
      } else {
        result.Warn(why);
      }
    }
    // Samples in the integer part, subnormals in the fraction (both fit a double).
    result.worst =
        static_cast<double>(outcome.found.samples) +
        static_cast<double>(std::min<int64_t>(outcome.found.subnormal.count, 999)) / 1000.0;
    return result;
  });
  // Each worst splits back into two numbers: the integer part is the sample count, and the
  // fraction times 1000, rounded, is the subnormal count capped at 999. For example, 8192.037
  // gives 8192 samples and 37 subnormals.
  for (const auto& result : results) {
    samples += static_cast<int64_t>(result.worst);
    subnormals += static_cast<int64_t>(
        (result.worst - static_cast<double>(static_cast<int64_t>(result.worst))) * 1000.0 + 0.5);
  }
  return Summarise("sanity", results,
                   Count(samples, "output samples") + ", " + Count(subnormals, "subnormal"));
}

CheckResult CheckAlloc(const CheckContext& context) {
  // When the build cannot see allocations, the check returns a result that says so, without
  // running any case.
  if (!AllocationsVisible()) {
    CheckResult skipped;
    skipped.id = "alloc";
    skipped.figure = "not checked: this build cannot see a module's allocations";
    return skipped;
  }
  int64_t calls = 0;
  const auto results = RunCases(Scaled(context, 2, 8), [&](int32_t index) {
    StreamPlan plan = RandomPlan(context, "alloc", index);
    plan.count_allocations = true;
    CaseResult result;
    result.figure = Setting(plan.rig);
    // The interception itself must see an allocation.
    ResetAllocationCount();
    ArmAllocationCount(true);
    // Calling malloc through a volatile pointer keeps the compiler from removing the malloc and
    // free pair, so the armed count must see one allocation in this process before the module is
    // judged.
    void* (*volatile allocate)(size_t) = &std::malloc;
    std::free(allocate(16));
    ArmAllocationCount(false);
    // Without a working count, a zero from the module would prove nothing, so the case fails
    // instead.
    if (AllocationCount() == 0) {
      result.Fail("the validator's allocation count saw nothing: cannot check");
      return result;
    }
    const StreamOutcome outcome = RunStream(LoadForCase(context), plan);
    // The allocations tally is filled by Process, which counts each process call separately.
    Expect(result, outcome.found.allocations);
    result.worst = static_cast<double>(outcome.found.process_calls);
    return result;
  });
  for (const auto& result : results) calls += static_cast<int64_t>(result.worst);
  return Summarise("alloc", results, Count(calls, "process calls watched"));
}

CheckResult CheckDeterminism(const CheckContext& context) {
  // One to four seeds. Each runs twice, so this check calls RunCase directly instead of going
  // through RunCases.
  const int32_t cases = Scaled(context, 1, 4);
  std::vector<CaseResult> results;
  for (int32_t index = 0; index < cases; ++index) {
    const StreamPlan plan = RandomPlan(context, "determinism", index);
    // Both runs build the same plan and load the library afresh; only their output digests are
    // compared.
    auto run = [&] {
      CaseResult result;
      result.figure = Setting(plan.rig);
      result.digest = RunStream(LoadForCase(context), plan).digest;
      return result;
    };
    // Two processes, so that nothing a first run leaves behind can help.
    CaseResult first = RunCase(run, CASE_SECONDS);
    const CaseResult second = RunCase(run, CASE_SECONDS);
    // A failed second run fails the case with its own message, even when the first run passed.
    if (!second.passed) first.Fail(second.message);
    // Digests are compared only while the case still passes, so an earlier failure message is
    // never replaced.
    if (first.passed && first.digest != second.digest) {
      std::ostringstream text;
      text << "two runs of seed " << plan.seed << " differ (output digests " << std::hex
           << first.digest << " and " << second.digest << ")";
      first.Fail(text.str());
    }
    results.push_back(first);
  }
  return Summarise("determinism", results, Count(cases, "seeds run twice"));
}

}  // namespace validate
}  // namespace modhost
