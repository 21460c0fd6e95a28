// The call-wide pitch conversions against the one-sample ones they stand for,
// bit for bit, and the bound they report.
#include "pitch_increments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "osc_rig.h"
#include "pitch.h"
#include "se_bits.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr double CYCLE = 1024.0;

// Pitches that reach every branch of the conversion: a spread over all bit
// patterns (NaNs, infinities, subnormals, both signs), both sides of step
// and octave edges and of the tables' ends, and ordinary musical pitches.
std::vector<float> Pitches() {
  std::vector<float> v;
  for (uint64_t bits = 0; bits < (1ull << 32); bits += 65521) v.push_back(BitsFloat(bits));
  for (int32_t g : {-7681, -7680, -7679, -257, -256, -255, -1, 0, 1, 255, 256, 7935, 7936, 7937}) {
    const float at = static_cast<float>(g / 2560.0);
    for (float x : {std::nextafter(at, -INF), at, std::nextafter(at, INF)}) v.push_back(x);
  }
  for (float x : {NaN, INF, -INF, 0.0f, -0.0f, 1e-40f, -1e-40f, 3.1f, -3.1f}) v.push_back(x);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> musical(-1.5f, 1.5f);
  for (int32_t i = 0; i < 20000; ++i) v.push_back(musical(random));
  return v;
}

struct Fixture {
  std::vector<float> pitch;
  std::vector<float> adjust;
};

// The pitches split into two addends, so the float sum is part of what is
// compared; an adjust of zero keeps each pitch as it is.
Fixture Split(const std::vector<float>& pitches) {
  Fixture f{pitches, std::vector<float>(pitches.size(), 0.0f)};
  std::mt19937 random(11);
  std::uniform_real_distribution<float> part(-0.2f, 0.2f);
  for (size_t i = 0; i < pitches.size(); i += 3) {
    const float a = part(random);
    f.adjust[i] = a;
    f.pitch[i] = pitches[i] - a;
  }
  return f;
}

class PitchIncrements : public ::testing::Test {
 protected:
  void SetUp() override { BuildPitchTables(44100.0f); }
};

// What the sample loop reads: each stored increment widened and times unit,
// exactly.
::testing::AssertionResult AdvancesFollow(const std::vector<float>& inc,
                                          const std::vector<double>& advance, double unit) {
  for (size_t k = 0; k < inc.size(); ++k) {
    const double expected = static_cast<double>(inc[k]) * unit;
    const bool same = std::isnan(expected) ? std::isnan(advance[k]) : advance[k] == expected;
    if (!same)
      return ::testing::AssertionFailure()
             << "advance " << k << " is " << advance[k] << ", increment " << inc[k] << " times "
             << unit << " is " << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PitchIncrements, OctaveMatchesTheOneSampleConversionBitForBit) {
  const Fixture f = Split(Pitches());
  const int32_t count = static_cast<int32_t>(f.pitch.size());
  for (Vectors vectors : VectorsHere()) {
    // As the kernel asks: cycles stored and table samples added, or table
    // samples both.
    for (double scale : {1.0, CYCLE}) {
      std::vector<float> inc(count);
      std::vector<double> advance(count);
      const double unit = CYCLE / scale;
      OctaveIncrementsDown(f.pitch.data(), f.adjust.data(), inc.data(), advance.data(), count,
                           scale, unit, vectors);
      for (int32_t k = 0; k < count; ++k) {
        const float e = f.pitch[k] + f.adjust[k];
        const float expected = static_cast<float>(OctaveIncrement<Rounding::DOWN>(e) * scale);
        ASSERT_EQ(FloatBits(inc[k]), FloatBits(expected))
            << NameOf(vectors) << ", pitch " << e << " scale " << scale;
      }
      EXPECT_TRUE(AdvancesFollow(inc, advance, unit)) << NameOf(vectors) << ", scale " << scale;
    }
  }
}

TEST_F(PitchIncrements, LinearMatchesTheOneSampleProductBitForBit) {
  const Fixture f = Split(Pitches());
  const int32_t count = static_cast<int32_t>(f.pitch.size());
  const double factor = static_cast<float>(1.0 / (44100.0 * 0.1));
  std::vector<float> inc(count);
  std::vector<double> advance(count);
  LinearIncrements(f.pitch.data(), f.adjust.data(), inc.data(), advance.data(), count, factor,
                   CYCLE, 4.0);
  for (int32_t k = 0; k < count; ++k) {
    const float e = f.pitch[k] + f.adjust[k];
    const float expected = static_cast<float>(e * factor * CYCLE);
    // NaNs may differ in payload only.
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(inc[k])) << e;
    } else {
      ASSERT_EQ(FloatBits(inc[k]), FloatBits(expected)) << "pitch " << e;
    }
  }
  EXPECT_TRUE(AdvancesFollow(inc, advance, 4.0));
}

// Pitches that stay on one step, or on one step and the next, for a while
// take a shorter way, and pitches that keep leaving their step switch to
// looking every step up for the rest of the call; each way must give what
// every sample's own conversion gives, on the steps' edges and at the
// tables' ends too. The count leaves three samples for the one-by-one end.
TEST_F(PitchIncrements, SlowPitchesMatchBitForBit) {
  constexpr int32_t COUNT = 4095;
  // 0.5 is step 1280 exactly (x = 0.5 * 2560); above 3.1 the tables end.
  const auto steady = [](float v) { return [v](int32_t) { return v; }; };
  struct Case {
    const char* what;
    std::function<float(int32_t)> at;
  };
  const Case cases[] = {
      {"vibrato, 5 Hz, +-50 cents at 440 Hz",
       [](int32_t k) { return 0.5f + 0.00417f * std::sin(k * 0.000712f); }},
      {"slow glide over many steps", [](int32_t k) { return -0.2f + 0.00002f * k; }},
      {"on a step's first position", steady(0.5f)},
      {"just below a step", steady(std::nextafter(0.5f, 0.0f))},
      {"onto the next step's first position",
       [](int32_t k) { return k < 64 ? std::nextafter(0.5f, 0.0f) : 0.5f; }},
      {"above the top of the tables", steady(3.2f)},
      {"just below the top", steady(3.1f)},
      {"at the bottom step", steady(-3.0f)},
      {"below the bottom step", steady(std::nextafter(-3.0f, -4.0f))},
      {"below the tables", steady(-3.5f)},
      {"steady, then NaN, then steady", [](int32_t k) { return k % 37 == 5 ? NaN : 0.25f; }},
      {"steady, with jumps", [](int32_t k) { return k % 64 < 32 ? 0.25f : -1.5f; }},
      {"a high pitch first in every four", [](int32_t k) { return k % 4 == 0 ? 1.0f : 0.25f; }},
      {"fast sweep, a step every four samples", [](int32_t k) { return 0.5f + 0.0001f * k; }},
      {"fast sweep down", [](int32_t k) { return 0.5f - 0.0001f * k; }},
      {"fast sweep over the top step", [](int32_t k) { return 3.05f + 0.0001f * k; }},
      {"fast sweep up from below the tables", [](int32_t k) { return -3.01f + 0.0001f * k; }},
      {"back and forth across zero, tiny pitches",
       [](int32_t k) { return k % 3 ? 1e-30f * k : -1e-30f * k; }},
      {"back and forth across a step's edge",
       [](int32_t k) { return k % 3 ? 0.5f : std::nextafter(0.5f, 0.0f); }},
      {"the top step and the one below it", [](int32_t k) { return k % 2 ? 3.0999f : 3.0995f; }},
      {"the top step and above the tables", [](int32_t k) { return k % 2 ? 3.0999f : 3.2f; }},
      {"steady, then a fast sweep",
       [](int32_t k) { return k < 2001 ? 0.25f : 0.25f + 0.0001f * (k - 2001); }},
      {"a fast sweep, then steady", [](int32_t k) { return 0.25f + 0.0001f * std::min(k, 2001); }},
      {"frequency modulation at 220 Hz, +-half an octave",
       [](int32_t k) {
         return 0.5f +
                0.05f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 220.0 * k / 44100.0));
       }},
  };
  for (const Case& c : cases) {
    std::vector<float> pitch(COUNT), adjust(COUNT, 0.0f), inc(COUNT);
    std::vector<double> advance(COUNT);
    for (int32_t k = 0; k < COUNT; ++k) pitch[k] = c.at(k);
    for (Vectors vectors : VectorsHere()) {
      for (double scale : {1.0, CYCLE}) {
        const IncrementSpan span = OctaveIncrementsDown(pitch.data(), adjust.data(), inc.data(),
                                                        advance.data(), COUNT, scale, 1.0, vectors);
        double sum = 0.0;
        for (int32_t k = 0; k < COUNT; ++k) {
          const float expected =
              static_cast<float>(OctaveIncrement<Rounding::DOWN>(pitch[k] + 0.0f) * scale);
          ASSERT_EQ(FloatBits(inc[k]), FloatBits(expected))
              << NameOf(vectors) << ", " << c.what << ", sample " << k;
          sum += inc[k];
        }
        EXPECT_TRUE(AdvancesFollow(inc, advance, 1.0)) << NameOf(vectors) << ", " << c.what;
        // The sample loop picks its bounds-free form on this; a short bound
        // would let a position leave the 32-bit range unchecked.
        EXPECT_GE(span.travel, sum * (1.0 - 0x1p-20)) << NameOf(vectors) << ", " << c.what;
        EXPECT_TRUE(span.forward) << NameOf(vectors) << ", " << c.what;
      }
    }
  }
}

// Every length and start, so that the four-at-a-time part and the remainder
// each see every position of a call; nothing outside the call is written.
TEST_F(PitchIncrements, EveryLengthAndStartConvertsOnlyItsSamples) {
  std::vector<float> pitch(40), adjust(40, 0.01f);
  for (size_t k = 0; k < pitch.size(); ++k) pitch[k] = 0.3f + 0.01f * k;
  for (Vectors vectors : VectorsHere()) {
    SCOPED_TRACE(NameOf(vectors));
    for (int32_t start = 0; start < 4; ++start) {
      for (int32_t count = 0; count <= 13; ++count) {
        std::vector<float> inc(count + 2, -7.0f);
        std::vector<double> advance(count + 2, -7.0);
        const IncrementSpan span =
            OctaveIncrementsDown(pitch.data() + start, adjust.data() + start, inc.data() + 1,
                                 advance.data() + 1, count, 1.0, CYCLE, vectors);
        float sum = 0.0f;
        float largest = 0.0f;
        for (int32_t k = 0; k < count; ++k) {
          const float e = pitch[start + k] + adjust[start + k];
          ASSERT_EQ(inc[1 + k], static_cast<float>(OctaveIncrement<Rounding::DOWN>(e)))
              << start << " " << count << " " << k;
          ASSERT_EQ(advance[1 + k], inc[1 + k] * CYCLE) << start << " " << count << " " << k;
          sum += inc[1 + k];
          largest = std::max(largest, inc[1 + k]);
        }
        EXPECT_EQ(inc[0], -7.0f);
        EXPECT_EQ(inc[count + 1], -7.0f) << start << " " << count;
        EXPECT_EQ(advance[0], -7.0);
        EXPECT_EQ(advance[count + 1], -7.0) << start << " " << count;
        // At least the sum, and at most every sample at the largest, two
        // steps up (a kept step and the one after it).
        EXPECT_GE(span.travel, sum * (1.0f - 0x1p-20f)) << count;
        EXPECT_LE(span.travel, count * largest * 1.01f) << count;
        EXPECT_TRUE(span.forward);
      }
    }
  }
}

// The bound the sample loop trusts: the sum of magnitudes, NaN or infinite
// when an increment is, and forward only when no increment runs backward.
TEST_F(PitchIncrements, SpanReportsTravelAndDirection) {
  struct Case {
    const char* what;
    std::vector<float> pitch;
    float travel;  // NaN: expect NaN
    bool forward;
  };
  const Case cases[] = {
      {"all forward", {1, 2, 3, 4, 5}, 15, true},
      {"one backward in the four-wide part", {1, -2, 3, 4, 5}, 15, false},
      {"one backward in the remainder", {1, 2, 3, 4, -5}, 15, false},
      {"negative zero counts as forward", {-0.0f, 1, 1, 1}, 3, true},
      {"NaN", {1, NaN, 1, 1}, NaN, false},
      {"infinity", {1, 1, 1, 1, INF}, INF, true},
  };
  for (const Case& c : cases) {
    const int32_t count = static_cast<int32_t>(c.pitch.size());
    const std::vector<float> adjust(count, 0.0f);
    std::vector<float> inc(count);
    std::vector<double> advance(count);
    const IncrementSpan span = LinearIncrements(c.pitch.data(), adjust.data(), inc.data(),
                                                advance.data(), count, 1.0, 1.0, 1.0);
    if (std::isnan(c.travel)) {
      EXPECT_TRUE(std::isnan(span.travel)) << c.what;
    } else {
      EXPECT_EQ(span.travel, c.travel) << c.what;
    }
    EXPECT_EQ(span.forward, c.forward) << c.what;
  }
}

// The increment as the float tables define it, with the octave applied last.
double Defined(const PitchTables& t, float v, Rounding rule) {
  double x = static_cast<double>(v) * 2560.0;
  if (!(x >= -7680.5)) x = -7680.5;
  if (x > 7936.0) x = 7936.0;
  double g = rule == Rounding::DOWN ? std::floor(x) : std::nearbyint(x);
  g = std::min(std::max(g, -7680.0), 7935.0);
  const int32_t step = static_cast<int32_t>(g);
  const FinePoint& fine = t.FineTable[step & 255];
  return ((x - g) * fine.slope + fine.value) * t.OctaveTable[(step >> 8) + 30];
}

// Every float there is, through the call-wide conversion (SSE2 and, where it
// runs, AVX) and both one-sample rules, against the float tables'
// definition; a one-off check of a few minutes: --gtest_also_run_disabled_tests
// --gtest_filter=*EveryFloat*
TEST_F(PitchIncrements, DISABLED_EveryFloatMatchesTheDefinition) {
  constexpr int32_t CHUNK = 1 << 16;
  const PitchTables& t = g_pitch_tables;
  std::vector<float> pitch(CHUNK), adjust(CHUNK, 0.0f), inc(CHUNK);
  std::vector<double> advance(CHUNK);
  uint64_t mismatches = 0;
  for (uint64_t base = 0; base < (1ull << 32); base += CHUNK) {
    for (int32_t k = 0; k < CHUNK; ++k)
      pitch[k] = BitsFloat(static_cast<uint32_t>(base + k)) + 0.0f;
    std::vector<float> wide(CHUNK);
    OctaveIncrementsDown(pitch.data(), adjust.data(), inc.data(), advance.data(), CHUNK, 1.0, 1.0,
                         Vectors::SSE2);
    OctaveIncrementsDown(pitch.data(), adjust.data(), wide.data(), advance.data(), CHUNK, 1.0, 1.0,
                         AvxAvailable() ? Vectors::AVX : Vectors::SSE2);
    for (int32_t k = 0; k < CHUNK; ++k) {
      const double down = Defined(t, pitch[k], Rounding::DOWN);
      const bool same =
          FloatBits(inc[k]) == FloatBits(static_cast<float>(down)) &&
          FloatBits(wide[k]) == FloatBits(inc[k]) && advance[k] == wide[k] &&
          OctaveIncrement<Rounding::DOWN>(pitch[k]) == down &&
          OctaveIncrement<Rounding::NEAREST>(pitch[k]) == Defined(t, pitch[k], Rounding::NEAREST);
      if (!same && mismatches++ < 10) ADD_FAILURE() << "bits " << std::hex << base + k;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
