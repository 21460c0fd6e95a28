/*
 * Runs the library validator with its output going to `out`, and turns the report into exit status
 * 0 or 1.
 */
#include "cli/validate_command.h"

namespace modhost {

int RunValidateCommand(const validate::ValidateOptions& options, std::ostream& out) {
  const validate::Report report = validate::Validate(options, &out);
  return report.Passed() ? 0 : 1;
}

}  // namespace modhost
