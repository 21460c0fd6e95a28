// Runs one case of a check in a child process with a time limit, so that a
// crash or a hang fails that case and the validator goes on. The Windows
// build has no fork: there a case runs in the validating process itself.
#pragma once

#include <functional>

#include "validate/check.h"

namespace modhost {
namespace validate {

// Whether cases run in a child process of their own on this build.
bool CasesIsolated();

// Runs `body` and returns what it found; a crash, a hang past `seconds`, or
// an exception becomes a failed result that says so.
CaseResult RunCase(const std::function<CaseResult()>& body, double seconds);

}  // namespace validate
}  // namespace modhost
