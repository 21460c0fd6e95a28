#include "table_lookup.h"

double WithinOneCycle(double position) {
  constexpr double WHOLE = 4503599627370496.0;  // 2^52: from here on every double is whole
  const bool negative = position < 0.0;
  const double cycles = (negative ? -position : position) * (1.0 / TABLE_CYCLE);
  if (!(cycles < WHOLE)) return 0.0;
  // Adding and removing 2^52 rounds to a whole number of cycles; step back
  // if that went up.
  double whole = (cycles + WHOLE) - WHOLE;
  if (whole > cycles) whole -= 1.0;
  const double rest = (cycles - whole) * TABLE_CYCLE;
  return negative ? -rest : rest;
}
