/*
 * Lists every check in a fixed order, each with its id, a one-line description of what it
 * exercises and the function that runs it. The id is the same string that check passes to
 * Summarise, as lifecycle, rates and text do.
 */
#include "validate/checks.h"
#include "validate/validator.h"

namespace modhost {
namespace validate {

const std::vector<Check>& CheckTable() {
  // A function-local static, built once and returned by reference, so every caller sees the same
  // entries.
  static const std::vector<Check> table = {
      {"entry", "exports, records, pin queries around the host-version window, undefined opcodes",
       CheckEntry},
      {"lifecycle", "make, open, process, close in every order a host may use", CheckLifecycle},
      {"rates", "every sample rate and block size, with random range cuts", CheckRates},
      {"guards", "writes only inside the range, every sample of it, inputs untouched", CheckGuards},
      {"sanity", "finite output from finite input, announced constants kept", CheckSanity},
      {"events", "status events at every kind of time, values at the bounds", CheckEvents},
      {"text", "awkward texts; stored values saved, loaded and saved again alike", CheckText},
      {"clones", "clones alike with alike input, independent otherwise", CheckClones},
      {"sleep", "a sleeping module wakes as if it had never slept", CheckSleep},
      {"gui", "the GUI object under odd orders, sizes, coordinates and pin values", CheckGui},
      {"alloc", "no heap allocation inside process calls", CheckAlloc},
      {"determinism", "the same seed gives the same output in two processes", CheckDeterminism},
  };
  return table;
}

}  // namespace validate
}  // namespace modhost
