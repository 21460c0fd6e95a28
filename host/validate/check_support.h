// What the checks share: running their cases isolated, scaling their work
// with the strictness, and summing the cases up into one line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "validate/case_runner.h"
#include "validate/check.h"
#include "validate/rig.h"

namespace modhost {
namespace validate {

// Time a case may take before it counts as hung.
constexpr double CASE_SECONDS = 60.0;

// `low` at strictness 1 up to `high` at strictness 10.
int32_t Scaled(const CheckContext& context, int32_t low, int32_t high);

// Case k gets index k; each runs in a child process of its own.
std::vector<CaseResult> RunCases(int32_t count, const std::function<CaseResult(int32_t)>& body);

// Passed when every case passed; the first failure (or warning) names its case.
CheckResult Summarise(const std::string& id, const std::vector<CaseResult>& results,
                      const std::string& figure);

// Fails the case with what the tally saw first.
void Expect(CaseResult& result, const Tally& tally);

// Rig settings every case starts from (the feeds of the run).
RigOptions BaseRig(const CheckContext& context);

// The sample rates and block sizes the validator runs at.
const std::vector<float>& SampleRates();
const std::vector<int32_t>& BlockSizes();

}  // namespace validate
}  // namespace modhost
