// Pitch conversions and band limiting against double-precision formulas.
#include "pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float RATE = 44100.0f;

class Pitch : public ::testing::Test {
 protected:
  void SetUp() override { BuildPitchTables(RATE); }
  const PitchTables& t = g_pitch_tables;
};

double Hz(double v) { return 13.75 * std::pow(2.0, 10.0 * v); }

TEST_F(Pitch, TablesHoldTheirFormulas) {
  EXPECT_EQ(t.base_increment, 13.75 / 44100.0);
  EXPECT_EQ(t.khz_factor, static_cast<float>(1.0 / (44100.0 * 0.0001)));
  EXPECT_EQ(t.hz_factor, static_cast<float>(1.0 / (44100.0 * 0.1)));
  for (int32_t k = -30; k <= 30; ++k)
    EXPECT_EQ(t.OctaveTable[k + 30], static_cast<float>(std::ldexp(1.0, k))) << k;
  for (int32_t i = 0; i < 256; ++i) {
    const double value = t.base_increment * std::pow(2.0, i / 256.0);
    EXPECT_EQ(t.FineTable[i].value, static_cast<float>(value)) << i;
    EXPECT_EQ(t.FineTable[i].slope,
              static_cast<float>(t.base_increment * std::pow(2.0, (i + 1) / 256.0) - value))
        << i;
  }
  EXPECT_EQ(t.LimitHzTable[3600], 13.75f);
  EXPECT_EQ(t.LimitHzTable[4200], 440.0f);
  for (int32_t i = 0; i < LIMIT_HZ_ENTRIES; i += 71)
    EXPECT_NEAR(t.LimitHzTable[i], Hz((i - 3600) / 1200.0), Hz((i - 3600) / 1200.0) * 1e-6) << i;
}

TEST_F(Pitch, OnlyANewRateRebuildsTheTables) {
  BuildPitchTables(48000.0f);
  EXPECT_EQ(t.built_rate, 48000.0f);
  EXPECT_EQ(t.FineTable[0].value, static_cast<float>(13.75 / 48000.0));
  EXPECT_EQ(t.khz_factor, static_cast<float>(1.0 / (48000.0 * 0.0001)));
  BuildPitchTables(RATE);
  EXPECT_EQ(t.FineTable[0].value, static_cast<float>(13.75 / 44100.0));
  EXPECT_EQ(t.built_rate, RATE);
}

TEST_F(Pitch, OctaveIncrementWorkedValues) {
  EXPECT_EQ(OctaveIncrement(0.0f, Rounding::NEAREST), t.FineTable[0].value);
  EXPECT_EQ(OctaveIncrement(0.0f, Rounding::DOWN), t.FineTable[0].value);
  // 5 V: x = 1280, i = 0, k = 5.
  EXPECT_EQ(OctaveIncrement(0.5f, Rounding::NEAREST), t.FineTable[0].value * 32.0);
  EXPECT_NEAR(OctaveIncrement(0.5f, Rounding::NEAREST) * RATE, 440.0, 440.0 * 1e-7);
  // -0.5 V: x = -128, i = 128, k = -1; the float -0.05 lies a little below.
  const double x = static_cast<double>(-0.05f) * 2560.0;
  const FinePoint& p = t.FineTable[128];
  EXPECT_EQ(OctaveIncrement(-0.05f, Rounding::NEAREST), ((x + 128) * p.slope + p.value) * 0.5);
  const FinePoint& below = t.FineTable[127];
  EXPECT_EQ(OctaveIncrement(-0.05f, Rounding::DOWN), ((x + 129) * below.slope + below.value) * 0.5);
}

TEST_F(Pitch, OctaveIncrementFollowsTheExponentialAcrossTheRange) {
  for (Rounding rule : {Rounding::NEAREST, Rounding::DOWN}) {
    for (int32_t step = -3000; step <= 3000; step += 7) {
      const float v = step / 1000.0f;
      const double expected = Hz(v) / RATE;
      // Rounding to nearest extends a segment by half a step below its start.
      ASSERT_NEAR(OctaveIncrement(v, rule), expected, expected * 3e-6) << v;
    }
  }
}

// The increment of position x (256 steps per volt) on the segment of step g.
double OnSegment(const PitchTables& t, double x, int32_t g) {
  const FinePoint& p = t.FineTable[g & 255];
  return ((x - g) * p.slope + p.value) * std::ldexp(1.0, g >> 8);
}

// Every pitch, in range or not, gives exactly the segment of its step as
// the definition forms it: position clamped, step rounded and clamped.
TEST_F(Pitch, OctaveIncrementIsItsSegmentExactly) {
  std::vector<float> pitches;
  for (int32_t i = -8200; i <= 8200; ++i) pitches.push_back(static_cast<float>(i * 0.000397));
  for (int32_t g : {-7681, -7680, -7679, -129, -128, -1, 0, 1, 255, 256, 1280, 7934, 7935, 7936})
    for (double d : {-0.5, -0.25, 0.0, 0.25, 0.5, 0.75})
      pitches.push_back(static_cast<float>((g + d) / 2560.0));
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, -0.0f})
    pitches.push_back(v);
  for (Rounding rule : {Rounding::NEAREST, Rounding::DOWN}) {
    for (float v : pitches) {
      double x = static_cast<double>(v) * 2560.0;
      if (!(x >= -7680.5)) x = -7680.5;
      if (x > 7936.0) x = 7936.0;
      double g = rule == Rounding::DOWN ? std::floor(x) : std::nearbyint(x);
      g = std::min(std::max(g, -7680.0), 7935.0);
      ASSERT_EQ(OctaveIncrement(v, rule), OnSegment(t, x, static_cast<int32_t>(g)))
          << v << (rule == Rounding::DOWN ? " down" : " nearest");
    }
  }
}

TEST_F(Pitch, TheFirstAndLastStepsKeepTheirFraction) {
  struct Case {
    const char* what;
    float v;
    int32_t g;  // the same step under both rules
  };
  const Case cases[] = {
      {"just under +31 V", 7935.3f / 2560.0f, 7935},
      {"last step, upper half", 7935.8f / 2560.0f, 7935},
      {"half a step below -30 V", -7680.3f / 2560.0f, -7680},
  };
  for (const Case& c : cases) {
    const double x = static_cast<double>(c.v) * 2560.0;
    for (Rounding rule : {Rounding::NEAREST, Rounding::DOWN}) {
      EXPECT_EQ(OctaveIncrement(c.v, rule), OnSegment(t, x, c.g)) << c.what;
      EXPECT_NEAR(OctaveIncrement(c.v, rule), Hz(c.v) / RATE, Hz(c.v) / RATE * 3e-6) << c.what;
    }
  }
  // 0.3 of a step (of 0.27 %) above the start of the last step.
  const double top = OctaveIncrement(7935.3f / 2560.0f, Rounding::DOWN);
  EXPECT_NEAR(top / OnSegment(t, 7935.0, 7935) - 1.0, 0.0008, 0.00005);
}

TEST_F(Pitch, PitchesBeyondTheTablesStopAtTheirEnds) {
  // The first segment reaches half a step below -30 V (as rounding to
  // nearest reads it), the last one up to +31 V.
  const double lowest = OnSegment(t, -7680.5, -7680);
  const double highest = OnSegment(t, 7936.0, 7935);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    double expected;
  };
  for (const Case& c :
       {Case{-3.5f, lowest}, Case{-1e30f, lowest}, Case{-inf, lowest}, Case{nan, lowest},
        Case{3.2f, highest}, Case{1e30f, highest}, Case{inf, highest}}) {
    for (Rounding rule : {Rounding::NEAREST, Rounding::DOWN})
      EXPECT_NEAR(OctaveIncrement(c.v, rule), c.expected, c.expected * 1e-6) << c.v;
  }
  EXPECT_NEAR(lowest, Hz(-7680.5 / 2560.0) / RATE, lowest * 3e-6);
  EXPECT_NEAR(highest, Hz(3.1) / RATE, highest * 3e-6);
}

TEST_F(Pitch, LimitFrequencyByMode) {
  EXPECT_EQ(LimitFrequency(0.5f, PITCH_MODE_OCT), 440.0f);
  EXPECT_EQ(LimitFrequency(0.0f, PITCH_MODE_OCT), 13.75f);
  EXPECT_EQ(LimitFrequency(0.1f, PITCH_MODE_KHZ), 0.1f * 10000.0f);
  EXPECT_EQ(LimitFrequency(100.0f, PITCH_MODE_HZ), 1000.0f);
  EXPECT_EQ(LimitFrequency(-0.2f, PITCH_MODE_KHZ), -2000.0f);
  // Within half a table step (5 cents) of the exponential.
  for (float e = -2.9f; e < 2.9f; e += 0.0137f)
    ASSERT_NEAR(LimitFrequency(e, PITCH_MODE_OCT), Hz(e), Hz(e) * 0.003) << e;
  // Beyond -30 V .. +30 V the ends of the table.
  EXPECT_EQ(LimitFrequency(-5.0f, PITCH_MODE_OCT), t.LimitHzTable[0]);
  EXPECT_EQ(LimitFrequency(std::numeric_limits<float>::quiet_NaN(), PITCH_MODE_OCT),
            t.LimitHzTable[0]);
  EXPECT_EQ(LimitFrequency(5.0f, PITCH_MODE_OCT), t.LimitHzTable[7199]);
}

TEST_F(Pitch, HarmonicCountWorkedValues) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float limit, f;
    uint32_t maximum, expected;
  };
  const Case cases[] = {
      {22000, 440, 512, 50},     {22000, 43, 512, 511},    {22000, 40, 512, 512},
      {22000, 13.75f, 512, 512}, {22000, 22000, 512, 1},   {22000, 30000, 512, 1},
      {22000, 0, 512, 512},      {22000, -0.0f, 512, 512}, {22000, -100, 512, 512},
      {22000, 440, 8, 8},        {1, 440, 512, 1},         {inf, 440, 512, 512},
      {22000, inf, 512, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HarmonicCount(c.limit, c.f, c.maximum), c.expected) << c.limit << " / " << c.f;
  // Independent: the largest count whose top harmonic stays at or below the limit.
  for (float f = 20.0f; f < 20000.0f; f *= 1.013f) {
    const uint32_t count = HarmonicCount(22000.0f, f, 512);
    const double exact = std::floor(22000.0 / f);
    EXPECT_EQ(count, exact < 1 ? 1u : exact > 512 ? 512u : static_cast<uint32_t>(exact)) << f;
  }
}

// The largest count whose top harmonic stays at or below the limit, from
// products that doubles hold exactly (24-bit frequency times a 10-bit count).
uint32_t CountBelow(float limit, float f, uint32_t maximum) {
  uint32_t count = 1;
  while (count < maximum && (count + 1) * static_cast<double>(f) <= limit) ++count;
  return count;
}

TEST_F(Pitch, HarmonicCountNeverPassesTheLimit) {
  struct Case {
    const char* what;
    int16_t mode;
    float e, limit;
    uint32_t expected;
  };
  const Case cases[] = {
      // 20000 / 1818.18188 = 10.9999996: the 11th harmonic lies above the limit.
      {"Khz just below 11", PITCH_MODE_KHZ, 0.181818187f, 20000, 10},
      {"Hz just below 11", PITCH_MODE_HZ, 181.818192f, 20000, 10},
      {"Oct 440 Hz", PITCH_MODE_OCT, 0.5f, 22000, 50},
      {"Oct 880 Hz", PITCH_MODE_OCT, 0.6f, 22000, 25},
      {"Khz 2 kHz", PITCH_MODE_KHZ, 0.2f, 20000, 10},
      {"Khz 1 kHz", PITCH_MODE_KHZ, 0.1f, 22000, 22},
      {"Hz 2 kHz", PITCH_MODE_HZ, 200.0f, 20000, 10},
      {"Hz 25 Hz", PITCH_MODE_HZ, 2.5f, 5000, 200},
  };
  for (const Case& c : cases) {
    const float f = LimitFrequency(c.e, c.mode);
    EXPECT_EQ(HarmonicCount(c.limit, f, 512), c.expected) << c.what << ": " << f << " Hz";
    EXPECT_EQ(CountBelow(c.limit, f, 512), c.expected) << c.what;
  }

  // Frequencies a few units in the last place around limit / n, for every n.
  int32_t wrong = 0;
  for (float limit : {20000.0f, 22000.0f, 22050.0f, 17777.7f, 1000.0f}) {
    for (uint32_t n = 1; n <= 512; ++n) {
      float f = std::nextafter(std::nextafter(std::nextafter(limit / n, 0.0f), 0.0f), 0.0f);
      for (int32_t step = 0; step < 7; ++step, f = std::nextafter(f, limit)) {
        const uint32_t count = HarmonicCount(limit, f, 512);
        if (count == CountBelow(limit, f, 512)) continue;
        if (++wrong <= 5)
          ADD_FAILURE() << limit << " Hz / " << f << " Hz gives " << count << ", not "
                        << CountBelow(limit, f, 512);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
