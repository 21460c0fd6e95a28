// The checks, one function each; check_table.cpp puts them in order.
#pragma once

#include "validate/check.h"

namespace modhost {
namespace validate {

// Each check takes the run's context and returns a single CheckResult that sums up all its cases.
CheckResult CheckEntry(const CheckContext& context);
CheckResult CheckLifecycle(const CheckContext& context);
CheckResult CheckRates(const CheckContext& context);
CheckResult CheckGuards(const CheckContext& context);
CheckResult CheckSanity(const CheckContext& context);
CheckResult CheckEvents(const CheckContext& context);
CheckResult CheckText(const CheckContext& context);
CheckResult CheckClones(const CheckContext& context);
CheckResult CheckSleep(const CheckContext& context);
CheckResult CheckGui(const CheckContext& context);
// Returns without running any case when the build cannot see a module's allocations.
CheckResult CheckAlloc(const CheckContext& context);
CheckResult CheckDeterminism(const CheckContext& context);

}  // namespace validate
}  // namespace modhost
