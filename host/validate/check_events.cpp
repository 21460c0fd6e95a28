// events: pin status events everywhere a host may put them — at the first
// and last sample of a block, several on one clock, on every range boundary
// — with random values and values at the list and range bounds, changed
// every 1, 10, 100 and 1000 samples. The module must survive and every
// status it sends back must name one of its outputs.
#include <algorithm>

#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stream_run.h"

namespace modhost {
namespace validate {

CheckResult CheckEvents(const CheckContext& context) {
  const std::vector<int32_t> intervals = {1, 10, 100, 1000};
  const int32_t random_cases = Scaled(context, 1, 8);
  int64_t calls = 0;
  const auto results =
      RunCases(static_cast<int32_t>(intervals.size()) + random_cases, [&](int32_t index) {
        StreamPlan plan;
        plan.rig = BaseRig(context);
        plan.seed = CaseSeed(context.seed, "events", index);
        Random random(plan.seed);
        plan.rig.block_size = random.Pick(std::vector<int32_t>{17, 64, 256, 1024});
        plan.stimulus.bound_values = true;
        plan.stimulus.events_per_change = 4;
        plan.extra_cuts = random.Below(4);
        CaseResult result;
        if (index < static_cast<int32_t>(intervals.size())) {
          plan.stimulus.change_every = intervals[index];
          plan.samples = std::max(intervals[index] * 8, 2048);
          result.figure = "every " + std::to_string(intervals[index]) + " samples, block " +
                          std::to_string(plan.rig.block_size);
        } else {
          plan.samples = 16384;
          result.figure = "random times, block " + std::to_string(plan.rig.block_size);
        }
        const StreamOutcome outcome = RunStream(LoadForCase(context), plan);
        Expect(result, outcome.found.transmissions);
        result.worst = static_cast<double>(outcome.found.process_calls);
        return result;
      });
  for (const auto& result : results) calls += static_cast<int64_t>(result.worst);
  return Summarise("events", results,
                   std::to_string(results.size()) + " runs, " + std::to_string(calls) +
                       " process calls between events");
}

}  // namespace validate
}  // namespace modhost
