// An envelope module's stored texts printed for `modhost gui`, decoded with
// the module's own codec.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "io/envelope_json.h"

namespace modhost {

// One envelope, as the editor shows it (levels and times ten-fold), on
// indented lines; `shapes` names the curves by number where it can.
void PrintEnvelope(std::ostream& out, int32_t number, const std::string& text,
                   const std::vector<std::string>& shapes);

}  // namespace modhost
