/*
 * Gives the checks their shared helpers. It derives a case's seed from the run seed, check name
 * and index, scales a work count with strictness, and runs cases one by one, each bounded by
 * CASE_SECONDS. It then folds the case results into one CheckResult whose message names the first
 * failing or warning case, and it holds the rate and block size tables.
 */
#include "validate/check_support.h"

#include "engine/module_library.h"

namespace modhost {
namespace validate {

uint32_t CaseSeed(uint32_t seed, const std::string& check, int32_t index) {
  // FNV-1a over the check name, with the run seed folded into the offset basis; the index is then
  // mixed in as one whole word and the high bits folded down, so index -1 mixes all ones.
  uint32_t hash = 2166136261u ^ seed;
  for (char c : check) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  hash = (hash ^ static_cast<uint32_t>(index)) * 16777619u;
  return hash ^ (hash >> 15);
}

std::shared_ptr<ModuleLibrary> LoadForCase(const CheckContext& context) {
  return ModuleLibrary::Load(context.library_path);
}

int32_t Scaled(const CheckContext& context, int32_t low, int32_t high) {
  // Strictness is clamped to 1..10 first; low 3 and high 12 at strictness 5 give 3 + 9 * 4 / 9 =
  // 7, with integer division rounding down.
  const int32_t s = context.strictness < 1 ? 1 : context.strictness > 10 ? 10 : context.strictness;
  return low + (high - low) * (s - 1) / 9;
}

std::vector<CaseResult> RunCases(int32_t count, const std::function<CaseResult(int32_t)>& body) {
  std::vector<CaseResult> results;
  for (int32_t k = 0; k < count; ++k) {
    // Results keep case order, and the body receives the loop index k.
    results.push_back(RunCase([&] { return body(k); }, CASE_SECONDS));
  }
  return results;
}

CheckResult Summarise(const std::string& id, const std::vector<CaseResult>& results,
                      const std::string& figure) {
  CheckResult check;
  check.id = id;
  check.cases = static_cast<int32_t>(results.size());
  check.figure = figure;
  // A failure's message wins over any warning. A warning sets the message only while no failure
  // has been seen, so a later failure still replaces it.
  for (size_t k = 0; k < results.size(); ++k) {
    const CaseResult& result = results[k];
    const std::string where = "case " + std::to_string(k) +
                              (result.figure.empty() ? "" : " (" + result.figure + ")") + ": ";
    if (!result.passed && check.passed) {
      check.passed = false;
      check.message = where + result.message;
    }
    if (result.warned && !check.warned) {
      check.warned = true;
      if (check.passed) check.message = where + result.message;
    }
  }
  return check;
}

void Expect(CaseResult& result, const Tally& tally) {
  // An empty tally leaves the case untouched; a repeated finding adds its count, as in "... (3
  // times)".
  if (!tally) return;
  result.Fail(tally.first +
              (tally.count > 1 ? " (" + std::to_string(tally.count) + " times)" : ""));
}

RigOptions BaseRig(const CheckContext& context) {
  // Only the feeds come from the context; every other option keeps its RigOptions default.
  RigOptions options;
  options.feeds = context.feeds;
  return options;
}

const std::vector<float>& SampleRates() {
  // Built once on first call and returned by reference.
  static const std::vector<float> rates = {8000.0f,  11025.0f, 12345.678f, 22050.0f, 44100.0f,
                                           48000.0f, 96000.0f, 192000.0f,  384000.0f};
  return rates;
}

const std::vector<int32_t>& BlockSizes() {
  // RandomPlan relies on 1 staying the first entry.
  static const std::vector<int32_t> sizes = {1, 10, 17, 64, 256, 1024, 2027, 4096};
  return sizes;
}

}  // namespace validate
}  // namespace modhost
