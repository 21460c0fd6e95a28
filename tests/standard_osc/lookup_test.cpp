// Table lookup at positions of any size against the library's exact
// remainder: whole cycles never change what is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "table_lookup.h"
#include "wave_tables.h"

namespace {

const float* SawTable() {
  static float work[TABLE_HARMONICS];
  return EnsureWaveTables(work)->entry[1] + 511 * TABLE_STRIDE;
}

// The position moved into 0..1024 by std::fmod (exact), then interpolated.
double Expected(const float* t, double p) {
  double r = std::fmod(p, 1024.0);
  if (r < 0.0) r += 1024.0;
  const double i = std::floor(r);
  const double f = r - i;
  const int32_t j = static_cast<int32_t>(i) % 1024;
  const double a = t[j];
  return a + f * (t[j + 1] - a);
}

TEST(TableLookup, WholeCyclesChangeNothingAtAnySize) {
  const float* t = SawTable();
  struct Case {
    double cycles, offset;
  };
  const Case cases[] = {
      {0, 700.625},
      {2097151, 1023.75},
      {2097152, 0.0},  // 2^31 itself
      {2097152, 0.5},
      {3000000, 511.125},
      {1073741831, 3.25},
      {1099511627779.0, 17},
      {4503599627370495.0, 512},  // 2^52 - 1 cycles
      {4503599627370497.0, 0},
  };
  for (const Case& c : cases) {
    for (double sign : {1.0, -1.0}) {
      const double p = sign * (c.cycles * 1024.0 + c.offset);
      ASSERT_EQ(sign * (p * sign - c.cycles * 1024.0), sign * c.offset) << "inexact case";
      EXPECT_EQ(Lookup(t, p), Expected(t, p)) << p;
      EXPECT_EQ(Lookup(t, p), Lookup(t, sign * c.offset)) << p;
    }
  }

  // Random positions from 2^31 to 2^80, both signs.
  uint32_t seed = 12345;
  auto next = [&seed]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int32_t n = 0; n < 20000; ++n) {
    const double mantissa = 1.0 + next() / 16777216.0 + next() / 281474976710656.0;
    const double p = std::ldexp(mantissa, 31 + static_cast<int32_t>(next() % 50));
    for (double q : {p, -p}) ASSERT_EQ(Lookup(t, q), Expected(t, q)) << q;
  }
}

// The loops whose positions never go below zero floor by truncation alone.
TEST(TableLookup, TruncationReadsAsTheFloorFromZeroUp) {
  const float* t = SawTable();
  for (double p : {-0.0, 0.0, 1e-300, 0.25, 1.0 - 1e-16, 1.0, 511.5, 1023.999999, 1024.0, 1024.5,
                   2147483647.75, std::nextafter(2147483648.0, 0.0)})
    EXPECT_EQ(LookupNonNegative(t, p), Lookup(t, p)) << p;
}

TEST(TableLookup, PositionsWithoutAPlaceReadTheCycleStart) {
  const float* t = SawTable();
  const double inf = std::numeric_limits<double>::infinity();
  for (double p : {inf, -inf, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(Lookup(t, p), t[0]) << p;
  // Beyond 2^62 every double is a whole number of cycles.
  for (double p : {1e300, -1e300, std::ldexp(1.0, 62) + 3072.0}) EXPECT_EQ(Lookup(t, p), t[0]) << p;
}

}  // namespace
