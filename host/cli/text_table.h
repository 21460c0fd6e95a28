// The command's tables: columns padded to their widest cell, indented.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace modhost {

void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

}  // namespace modhost
