/*
 * Validate checks its options first (strictness in 1..10, and an `only` id that appears in
 * CheckTable), then picks a seed and copies the options into one CheckContext that every check
 * receives. It runs the table in order and appends each result to the Report. With an output
 * stream, it prints a header, one line per check as that check ends, and a final count. Replay
 * builds the command line that reruns a single failed check with the same seed, feeds and
 * strictness. Passed and Find only scan the results already collected.
 */
#include "validate/validator.h"

#include <chrono>
#include <iomanip>
#include <random>
#include <sstream>

#include "engine/host_error.h"
#include "validate/case_runner.h"

namespace modhost {
namespace validate {

// An empty report passes, since no check in it failed.
bool Report::Passed() const {
  for (const auto& check : checks) {
    if (!check.passed) return false;
  }
  return true;
}

// Returns the first result with that id, or null; the pointer stays valid only while `checks` is
// not changed.
const CheckResult* Report::Find(const std::string& id) const {
  for (const auto& check : checks) {
    if (check.id == id) return &check;
  }
  return nullptr;
}

namespace {

std::string Replay(const ValidateOptions& options, uint32_t seed, const std::string& id) {
  std::ostringstream text;
  text << "modhost validate " << options.library_path << " --seed " << seed;
  for (const auto& feed : options.feeds) text << " --feed " << feed;
  // Strictness is written only when it differs from the ValidateOptions default of 5, so a default
  // run gets the shorter replay line.
  if (options.strictness != 5) text << " --strictness " << options.strictness;
  text << " --only " << id;
  return text.str();
}

}  // namespace

Report Validate(const ValidateOptions& options, std::ostream* out) {
  if (options.strictness < 1 || options.strictness > 10) {
    throw HostError("strictness must be 1 to 10, not " + std::to_string(options.strictness));
  }
  // An empty `only` matches every check; otherwise the id must appear in the table, or the error
  // lists every id, comma-separated.
  bool known = options.only.empty();
  for (const auto& check : CheckTable()) known = known || options.only == check.id;
  if (!known) {
    std::string ids;
    for (const auto& check : CheckTable()) ids += std::string(ids.empty() ? "" : ", ") + check.id;
    throw HostError("no check \"" + options.only + "\" (checks: " + ids + ")");
  }

  Report report;
  // Without a given seed, a random_device draw is XORed with the low 32 bits of the steady clock;
  // the result is stored in the report and printed so that a failing run can be replayed.
  report.seed =
      options.seed_given
          ? options.seed
          : static_cast<uint32_t>(
                std::random_device()() ^
                static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  CheckContext context;
  context.library_path = options.library_path;
  context.strictness = options.strictness;
  context.seed = report.seed;
  context.feeds = options.feeds;
  if (out) {
    *out << "validating " << options.library_path << "\n";
    for (const auto& feed : options.feeds) *out << "fed by " << feed << "\n";
    *out << "seed " << report.seed << ", strictness " << options.strictness
         << (CasesIsolated() ? "" : ", cases not isolated on this build") << "\n";
    out->flush();
  }
  for (const auto& check : CheckTable()) {
    if (!options.only.empty() && options.only != check.id) continue;
    CheckResult result = check.run(context);
    // The id comes from the table entry and overrides whatever the check put there.
    result.id = check.id;
    if (out) {
      // FAIL wins even when `warned` is also set, so "warn" only appears on a passed check.
      const char* verdict = !result.passed ? "FAIL" : result.warned ? "warn" : "pass";
      *out << "  " << std::left << std::setw(12) << result.id << verdict << "  " << result.figure
           << "\n";
      if (!result.message.empty()) *out << "      " << result.message << "\n";
      if (!result.passed)
        *out << "      replay: " << Replay(options, report.seed, check.id) << "\n";
      out->flush();
    }
    report.checks.push_back(result);
  }
  if (out) {
    int32_t failed = 0;
    // Counts only the checks that ran, so with `only` set the totals are out of 1.
    for (const auto& check : report.checks) failed += check.passed ? 0 : 1;
    *out << (failed == 0 ? "all " + std::to_string(report.checks.size()) + " checks passed"
                         : std::to_string(failed) + " of " + std::to_string(report.checks.size()) +
                               " checks failed")
         << "\n";
  }
  return report;
}

}  // namespace validate
}  // namespace modhost
