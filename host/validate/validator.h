// The validator: the table of checks, run against one module library, and
// the printed report with a replay line for every failure.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "validate/check.h"

namespace modhost {
namespace validate {

struct ValidateOptions {
  std::string library_path;
  int32_t strictness = 5;
  uint32_t seed = 0;
  bool seed_given = false;         // otherwise a fresh seed is drawn and printed
  std::string only;                // one check id, or all
  std::vector<std::string> feeds;  // libraries feeding integer inputs (CheckContext)
};

struct Report {
  uint32_t seed = 0;
  std::vector<CheckResult> checks;
  bool Passed() const;
  const CheckResult* Find(const std::string& id) const;
};

// The checks in the order they run.
const std::vector<Check>& CheckTable();

// Runs the checks (one, with `only`); throws HostError for an unknown check
// id or a strictness outside 1..10. Each line is written as its check ends.
Report Validate(const ValidateOptions& options, std::ostream* out);

}  // namespace validate
}  // namespace modhost
