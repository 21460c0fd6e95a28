// The vocabulary of the validator: what one case of a check reports, what a
// check is given, and the table entry that names it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/module_library.h"

namespace modhost {
namespace validate {

// What one case found. A case that crashes or hangs never returns one: the
// runner makes it up from the way the child process ended.
struct CaseResult {
  bool passed = true;
  bool warned = false;
  std::string message;  // the first fault (or warning) found, one line
  std::string figure;   // what the case measured, e.g. "4096 samples"
  double worst = 0.0;   // a number the check sums or maximises over cases
  uint64_t digest = 0;  // a fingerprint of the output (determinism)

  void Fail(const std::string& why) {
    if (passed) message = why;
    passed = false;
  }
  void Warn(const std::string& why) {
    if (passed && !warned) message = why;
    warned = true;
  }
};

struct CheckContext {
  std::string library_path;
  int32_t strictness = 5;  // 1 .. 10
  uint32_t seed = 0;       // the run's seed; every case derives its own from it
  // Libraries whose integer outputs feed the module's integer inputs of the
  // same name (a table link between two modules).
  std::vector<std::string> feeds;
};

// One line of the printed table.
struct CheckResult {
  std::string id;
  bool passed = true;
  bool warned = false;
  int32_t cases = 0;
  std::string figure;
  std::string message;  // the first failure or warning
};

// A check runs its cases (each isolated by the runner) and sums them up.
struct Check {
  const char* id;
  const char* what;
  std::function<CheckResult(const CheckContext&)> run;
};

// Seed of case `index` of a check: the run's seed mixed with both.
uint32_t CaseSeed(uint32_t seed, const std::string& check, int32_t index);

// Loads the library in the process running a case; throws HostError.
std::shared_ptr<ModuleLibrary> LoadForCase(const CheckContext& context);

}  // namespace validate
}  // namespace modhost
