// Linear interpolation in a 1024-sample cycle at any position, any sign, any
// size, in doubles up to the caller's one rounding to the output.
#pragma once

#include <cmath>
#include <cstdint>

#include "table_link.h"

// A position moved by whole cycles to within one cycle of zero, exactly:
// whole cycles do not change what a lookup reads. Infinities and NaN name no
// place in the cycle and read its start. Out of line: only positions beyond
// the 32-bit range need it, and the sample loops stay short without it.
double WithinOneCycle(double position);

// For positions already known to lie within the 32-bit range (|position| <
// 2^31): the caller has bounded them, so nothing here tests the range.
inline double LookupInRange(const float* table, double position) {
  // Floor by truncation, one step down for negative fractions.
  int32_t i = static_cast<int32_t>(position);
  double start = i;
  if (start > position) {
    --i;
    start -= 1.0;
  }
  const double f = position - start;
  const int32_t j = i & TABLE_MASK;
  const double a = table[j];
  return a + f * (table[j + 1] - a);
}

// For positions known to lie in 0 <= position < 2^31, where truncation is
// the floor.
inline double LookupNonNegative(const float* table, double position) {
  const int32_t i = static_cast<int32_t>(position);
  const double f = position - i;
  const int32_t j = i & TABLE_MASK;
  const double a = table[j];
  return a + f * (table[j + 1] - a);
}

inline double Lookup(const float* table, double position) {
  if (!(std::fabs(position) < 2147483648.0)) position = WithinOneCycle(position);
  return LookupInRange(table, position);
}
