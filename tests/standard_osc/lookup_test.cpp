// Table lookup at positions of any size against the library's exact
// remainder: whole cycles never change what is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "table_lookup.h"
#include "vectors.h"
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

// Four reads on AVX from positions in memory, so that no AVX register
// crosses into the code built without AVX.
template <bool NON_NEGATIVE>
__attribute__((target("avx"))) void LookupFourAt(const float* t, const double* q, double* r) {
  _mm256_storeu_pd(r, LookupFour<NON_NEGATIVE>(t, _mm256_loadu_pd(q)));
}

// The four-lane read against the two-lane one, lane by lane, bit for bit,
// each where it is used: any position inside the 32-bit range, and from zero
// up. Both cycle ends, both zeros, steps just below whole numbers, and
// positions spread over the range.
TEST(TableLookup, FourLanesReadAsTwoDo) {
  if (!AvxAvailable()) GTEST_SKIP() << "this processor has no AVX";
  const float* t = SawTable();
  std::vector<double> any = {-0.0,
                             0.0,
                             -1.0,
                             std::nextafter(-1.0, 0.0),
                             -1e-300,
                             1023.0,
                             1023.999999,
                             1024.0,
                             -1024.0,
                             -1023.5,
                             2147483647.75,
                             -2147483648.0,
                             std::nextafter(2147483648.0, 0.0),
                             0.5,
                             -0.5,
                             511.25};
  uint32_t seed = 777;
  auto next = [&seed]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int32_t n = 0; n < 4000; ++n) {
    const double magnitude =
        std::ldexp(1.0 + next() / 16777216.0, static_cast<int32_t>(next() % 31));
    any.push_back(n % 2 ? magnitude : -magnitude);
    any.push_back(next() / 16384.0 - 512.0);
  }
  // Every position in every lane: four rotations of the list.
  const auto compare = [t](const std::vector<double>& positions, bool non_negative) {
    for (size_t at = 0; at < positions.size(); ++at) {
      double q[4], four[4];
      for (int32_t lane = 0; lane < 4; ++lane) q[lane] = positions[(at + lane) % positions.size()];
      if (non_negative)
        LookupFourAt<true>(t, q, four);
      else
        LookupFourAt<false>(t, q, four);
      for (int32_t lane = 0; lane < 4; lane += 2) {
        const __m128d two = non_negative ? LookupTwo<true>(t, _mm_loadu_pd(q + lane))
                                         : LookupTwo<false>(t, _mm_loadu_pd(q + lane));
        double expected[2];
        _mm_storeu_pd(expected, two);
        for (int32_t k = 0; k < 2; ++k)
          ASSERT_EQ(std::memcmp(&four[lane + k], &expected[k], sizeof(double)), 0)
              << (non_negative ? "from zero up" : "any") << ", position " << q[lane + k] << ": "
              << four[lane + k] << " vs " << expected[k];
      }
    }
  };
  compare(any, false);
  std::vector<double> up;
  for (double p : any)
    if (!(p < 0.0)) up.push_back(p);
  compare(up, true);
}

}  // namespace
