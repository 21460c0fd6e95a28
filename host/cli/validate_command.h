// `modhost validate LIB`: conformance and stress checks of a module library.
#pragma once

#include <ostream>

#include "validate/validator.h"

namespace modhost {

// Prints one line per check; returns the exit status (0 all passed, 1 not).
int RunValidateCommand(const validate::ValidateOptions& options, std::ostream& out);

}  // namespace modhost
