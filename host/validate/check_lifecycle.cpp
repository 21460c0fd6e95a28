// lifecycle: objects made, opened and closed in every order a host may use:
// closed unopened, opened and closed without processing, cold and warm,
// many alive at once, reopened at another rate and block size.
#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stream_run.h"

namespace modhost {
namespace validate {

namespace {

void RunBlocks(Rig& rig, Random& random, int32_t blocks) {
  Stimulator stimulator(rig, random.Next(), StimulusOptions());
  for (int32_t k = 0; k < blocks; ++k) PlayBlock(rig, stimulator, random, 2);
}

}  // namespace

CheckResult CheckLifecycle(const CheckContext& context) {
  const int32_t repeats = Scaled(context, 2, 12);
  // Each case is one sequence, from a fresh (cold) process.
  const std::vector<std::string> names = {"made and closed unopened", "opened, closed unprocessed",
                                          "open, process, close, repeated", "many objects at once",
                                          "reopened at other rates"};
  const auto results = RunCases(static_cast<int32_t>(names.size()), [&](int32_t which) {
    CaseResult result;
    result.figure = names[which];
    auto library = LoadForCase(context);
    Random random(CaseSeed(context.seed, "lifecycle", which));
    switch (which) {
      case 0:
        for (int32_t k = 0; k < repeats; ++k) Rig rig(library, BaseRig(context));
        break;
      case 1:
        for (int32_t k = 0; k < repeats; ++k) {
          Rig rig(library, BaseRig(context));
          rig.Open(k % 2 == 0);
        }
        break;
      case 2:
        for (int32_t k = 0; k < repeats; ++k) {
          Rig rig(library, BaseRig(context));
          rig.Open();
          RunBlocks(rig, random, 1 + k % 3);
        }
        break;
      case 3: {
        RigOptions options = BaseRig(context);
        options.objects = 4 + repeats;
        Rig rig(library, options);
        for (int32_t k = 0; k < rig.Objects(); ++k) rig.Open(k, true);
        RunBlocks(rig, random, 3);
        for (int32_t k = rig.Objects() - 1; k >= 0; k -= 2) rig.Close(k);
        RunBlocks(rig, random, 2);
        break;
      }
      case 4:
        for (int32_t k = 0; k < repeats; ++k) {
          RigOptions options = BaseRig(context);
          options.sample_rate = random.Pick(SampleRates());
          options.block_size = 64 << random.Below(4);
          Rig rig(library, options);
          rig.Open();
          RunBlocks(rig, random, 2);
        }
        break;
      default:
        break;
    }
    return result;
  });
  return Summarise(
      "lifecycle", results,
      std::to_string(results.size()) + " sequences, " + std::to_string(repeats) + " repeats each");
}

}  // namespace validate
}  // namespace modhost
