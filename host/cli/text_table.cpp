/*
 * Prints rows as a table in two passes: the first finds each column's widest cell over all rows,
 * and the second pads every cell except a row's last to that width plus two spaces.
 */
#include "cli/text_table.h"

#include <algorithm>

namespace modhost {

void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to the longest row.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // For example, with a column width of 5, the cell "ab" is followed by 5 - 2 + 2 = 5 spaces.
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    out << "  " << line << "\n";
  }
}

}  // namespace modhost
