// The oscillator's process functions against an independent rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "osc_rig.h"
#include "pitch.h"
#include "se_bits.h"
#include "wave_tables.h"

namespace {

constexpr int32_t BLOCK = 256;

const TableDirectory& Tables() {
  // Each call hands EnsureWaveTables the same function-local static buffer of TABLE_HARMONICS
  // floats and returns the directory it gives back.
  static float work[TABLE_HARMONICS];
  return *EnsureWaveTables(work);
}

const float* SubTable(int32_t waveform, int32_t harmonics) {
  // Sub-tables of one waveform lie TABLE_STRIDE apart in order of harmonic count, with one
  // harmonic at offset 0. The table with 50 harmonics therefore starts at 49 · TABLE_STRIDE.
  return Tables().entry[waveform] + (harmonics - 1) * TABLE_STRIDE;
}

// Interpolation written from the definition, with the library's floor, in
// doubles throughout.
double Lookup(const float* t, double p) {
  const double i = std::floor(p);
  const double f = p - i;
  // The double modulo wraps negative positions too. For p = −0.25, i = −1, f = 0.75 and j = 1023,
  // so the read takes t[1023] and t[1024]; each table therefore needs 1025 entries.
  const int64_t j = ((static_cast<int64_t>(i) % 1024) + 1024) % 1024;
  const double a = t[j];
  return a + f * (t[j + 1] - a);
}

// Brings a value into one cycle from either side: Fract(−0.25) is 0.75 and Fract(2.5) is 0.5.
double Fract(double x) { return x - std::floor(x); }

// One ProcessBlockPitch call of a pulse or a constant-offset waveform, step
// by step in doubles, each output rounded once; returns the phase after it.
double BlockCallModel(const float* t, bool pulse, double inc, const float* width, int32_t count,
                      double phase, float* out) {
  // Positions run in table samples, 1024 to a cycle. A pulse is the read at position plus width
  // minus the read at position. The other form adds the width once at the start and takes it off
  // the returned phase, so the carried phase excludes the offset. For example, phase 0.9 with
  // width 0.25 starts at q = 1177.6.
  const double step = inc * 1024;
  if (pulse) {
    double q = phase * 1024;
    for (int32_t k = 0; k < count; ++k, q += step)
      out[k] = static_cast<float>(Lookup(t, width[k] * 1024.0 + q) - Lookup(t, q));
    return Fract(q / 1024);
  }
  const double w = width[0];
  double q = (phase + w) * 1024;
  for (int32_t k = 0; k < count; ++k, q += step) out[k] = static_cast<float>(Lookup(t, q));
  return Fract(q / 1024 - w);
}

// Renders `count` samples of a plain or pulse waveform from phase 0 with a
// fixed increment and a per-sample width.
std::vector<double> Reference(const float* table, bool pulse, bool modulated, double inc,
                              const std::function<float(int32_t)>& width, int32_t count) {
  std::vector<double> out(count);
  for (int32_t k = 0; k < count; ++k) {
    // The phase is recomputed as k · inc from 0 and never wrapped; Lookup does the wrapping, so no
    // error builds up from repeated addition.
    const double p = k * inc;
    // A pulse or a modulated width reads the width at every sample. A plain waveform with a
    // constant width uses width(0) throughout.
    const double w = modulated || pulse ? width(k) : width(0);
    out[k] = pulse ? Lookup(table, (w + p) * 1024) - Lookup(table, p * 1024)
                   : Lookup(table, (w + p) * 1024);
  }
  return out;
}

void ExpectRendered(OscRig& rig, const std::vector<double>& expected, int32_t from, int32_t count,
                    double tolerance, const char* what) {
  // Out() is indexed within the block while expected spans both blocks, hence the offset from.
  for (int32_t k = 0; k < count; ++k)
    ASSERT_NEAR(rig.Out()[k], expected[from + k], tolerance) << what << " sample " << from + k;
}

struct BlockCase {
  const char* what;
  int16_t waveform;
  int16_t limit_system;
  int16_t harmonics;  // enumeration value: count - 1
  float pitch_ref;
  float width;                 // constant Phase/Pulse Width
  float width_slope;           // per sample, when modulated
  int32_t expected_harmonics;  // sub-table used; 0 for the sine
};

class BlockPitch : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockPitch, RendersTheChosenTableAcrossBlocks) {
  const BlockCase& c = GetParam();
  OscRig rig(BLOCK);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, c.waveform);
  rig.SetEnum(PIN_LIMIT_SYSTEM, c.limit_system);
  rig.SetEnum(PIN_HARMONICS, c.harmonics);
  rig.SetAudio(PIN_PITCH_REF, c.pitch_ref);
  // The width streams only in the modulated cases. Either way the pitch is static, so the
  // block-pitch kernel must be picked.
  const bool modulated = c.width_slope != 0.0f;
  auto width = [&](int32_t k) { return c.width + c.width_slope * k; };
  rig.SetAudio(PIN_PHASE, c.width, modulated ? PS_STREAMING : PS_ONE_CHANGE);
  ASSERT_EQ(rig.Process(), EntryOf<&Module::ProcessBlockPitch>());

  const float* table =
      c.expected_harmonics ? SubTable(c.waveform, c.expected_harmonics) : Tables().entry[0];
  // Waveforms 11 to 20 are the pulse forms, which subtract two reads.
  const bool pulse = c.waveform >= 11 && c.waveform <= 20;
  const double inc = rig.osc().Increment();
  // A Pitch Ref of 0.5 must give 440 Hz at 44100 Hz.
  EXPECT_NEAR(inc * 44100.0, 440.0, 1e-3);
  const std::vector<double> expected = Reference(table, pulse, modulated, inc, width, 2 * BLOCK);
  for (int32_t block = 0; block < 2; ++block) {
    for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_PHASE)[k] = width(block * BLOCK + k);
    // The ramp is written first; for a constant width, Fill then overwrites it with the single
    // value.
    if (!modulated) rig.Fill(PIN_PHASE, c.width);
    rig.Run(0, BLOCK);
    ExpectRendered(rig, expected, block * BLOCK, BLOCK, 2e-6, c.what);
    rig.NextBlock();
  }
  EXPECT_EQ(rig.Assertions(), 0);
}

// 440 Hz with a limit of 22000 Hz: 50 harmonics under "A".
INSTANTIATE_TEST_SUITE_P(
    Kernels, BlockPitch,
    ::testing::Values(BlockCase{"sine", 0, 1, 511, 0.5f, 0.0f, 0.0f, 0},
                      BlockCase{"sine ignores harmonics", 0, 0, 0, 0.5f, 0.0f, 0.0f, 0},
                      BlockCase{"saw A", 1, 1, 511, 0.5f, 0.0f, 0.0f, 50},
                      BlockCase{"saw offset", 1, 1, 511, 0.5f, 0.25f, 0.0f, 50},
                      BlockCase{"saw OFF", 1, 0, 511, 0.5f, 0.0f, 0.0f, 512},
                      BlockCase{"saw OFF harmonics 8", 1, 0, 7, 0.5f, 0.0f, 0.0f, 8},
                      BlockCase{"triangle A capped", 6, 1, 31, 0.5f, 0.0f, 0.0f, 32},
                      // Pitch Ref 7 V is 1760 Hz: 12 harmonics under "B".
                      BlockCase{"square B", 5, 2, 511, 0.7f, 0.0f, 0.0f, 12},
                      BlockCase{"peak modulated", 7, 1, 511, 0.5f, -0.3f, 0.001f, 50},
                      BlockCase{"pulse square", 15, 1, 511, 0.5f, 0.3f, 0.0f, 50},
                      BlockCase{"pulse saw modulated", 11, 1, 511, 0.5f, 0.1f, 0.0007f, 50}));

TEST(Kernels, SamplePitchFollowsEverySample) {
  // Streaming the pitch selects the sample-pitch kernel. Waveform 1 is a plain saw and 11 a pulse
  // saw.
  for (int16_t waveform : {1, 11}) {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, waveform);
    rig.SetAudio(PIN_PHASE, 0.2f);
    rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
    ASSERT_EQ(rig.Process(), EntryOf<&Module::ProcessSamplePitch>());
    for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_PITCH)[k] = 0.4f + 0.001f * k;
    // Two calls; the increments always land at the start of the work buffer.
    rig.Run(0, 100);
    rig.Run(100, 156);
    const bool pulse = waveform == 11;
    const float* inc = rig.Buffer(PIN_INCREMENTS);
    for (int32_t k = 0; k < 156; ++k) {
      const double expected = OctaveIncrement(0.4f + 0.001f * (100 + k), Rounding::DOWN);
      // Stored increments are in cycles for the saw and in table samples (times 1024) for the
      // pulse. After the second call, entry k belongs to sample 100 + k.
      ASSERT_EQ(inc[k], static_cast<float>(expected * (pulse ? 1024.0 : 1.0))) << k;
    }
    // Reference: the same increments, harmonic count from each call's first pitch.
    double p = 0.0;
    for (int32_t k = 0; k < BLOCK; ++k) {
      // The sub-table is chosen once per call from that call's first pitch: 0.4 for samples 0 to
      // 99, and 0.5 for samples 100 to 255.
      const int32_t first = k < 100 ? 0 : 100;
      const float e = 0.4f + 0.001f * first;
      const uint32_t count = HarmonicCount(22000.0f, LimitFrequency(e, PITCH_MODE_OCT), 512);
      const float* t = SubTable(waveform, count);
      const double v = pulse ? Lookup(t, 0.2f * 1024.0 + p * 1024) - Lookup(t, p * 1024)
                             : Lookup(t, (p + 0.2f) * 1024);
      ASSERT_NEAR(rig.Out()[k], v, 2e-6) << waveform << " " << k;
      // The phase adds each increment rounded to float, as the kernel stores it.
      p += static_cast<float>(OctaveIncrement(0.4f + 0.001f * k, Rounding::DOWN));
    }
  }
}

TEST(Kernels, SplittingABlockKeepsThePhaseContinuous) {
  struct Split {
    int32_t start, count;
  };
  // Both schedules cover two 256-sample blocks: 1 + 100 + 155 in the first and 17 + 238 + 1 in the
  // second.
  const std::vector<Split> whole = {{0, BLOCK}, {0, BLOCK}};
  const std::vector<Split> parts = {{0, 1}, {1, 100}, {101, 155}, {0, 17}, {17, 238}, {255, 1}};
  for (int32_t variant = 0; variant < 4; ++variant) {
    std::vector<float> rendered[2];
    for (int32_t r = 0; r < 2; ++r) {
      OscRig rig(BLOCK);
      rig.Open();
      rig.StartLinked(true);
      // Variants 0 and 1 keep width and pitch static, while 2 and 3 stream both. Odd variants use
      // pulse waveform 15 and even ones waveform 2.
      rig.SetEnum(PIN_WAVEFORM, variant % 2 ? 15 : 2);
      rig.SetAudio(PIN_PHASE, 0.35f, variant >= 2 ? PS_STREAMING : PS_ONE_CHANGE);
      if (variant >= 2) rig.SetAudio(PIN_PITCH, 0.61f, PS_STREAMING);
      const std::vector<Split>& splits = r == 0 ? whole : parts;
      for (const Split& s : splits) {
        rig.Run(s.start, s.count);
        for (int32_t k = 0; k < s.count; ++k) rendered[r].push_back(rig.Out()[s.start + k]);
        // A new block begins only once a call reaches the end of the current one.
        if (s.start + s.count == BLOCK) rig.NextBlock();
      }
    }
    ASSERT_EQ(rendered[0].size(), rendered[1].size());
    for (size_t k = 0; k < rendered[0].size(); ++k)
      ASSERT_NEAR(rendered[0][k], rendered[1][k], 1e-5) << variant << " " << k;
  }
}

// The first 256 output samples at a given block size.
std::vector<float> RenderWithBlocks(int32_t block, int16_t waveform) {
  OscRig rig(block);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, waveform);
  rig.SetAudio(PIN_PHASE, 0.2f);
  std::vector<float> out;
  // Whole blocks are rendered until at least 256 samples exist, then the result is trimmed: a
  // block of 3 renders 258 samples and drops 2.
  while (out.size() < 256) {
    rig.Run(0, block);
    out.insert(out.end(), rig.Out(), rig.Out() + block);
    rig.NextBlock();
  }
  out.resize(256);
  return out;
}

TEST(Kernels, AnyBlockSizeFromOneUp) {
  for (int16_t waveform : {0, 4, 14}) {
    const std::vector<float> reference = RenderWithBlocks(256, waveform);
    // Blocks of 1, 3 and 64 must reproduce the 256-sample render to 1e-5 for the sine, waveform 4
    // and pulse 14.
    for (int32_t block : {1, 3, 64}) {
      const std::vector<float> out = RenderWithBlocks(block, waveform);
      for (size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR(out[k], reference[k], 1e-5) << waveform << " block " << block << " " << k;
    }
  }
  // Holding with one-sample blocks repeats the last sample.
  OscRig rig(1);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, 1);
  // Ten one-sample blocks run first, so the held value is a sounding sample.
  for (int32_t k = 0; k < 10; ++k, rig.NextBlock()) rig.Run(0, 1);
  const float last = rig.Out()[0];
  rig.SetEnum(PIN_HOLD, 1);
  for (int32_t k = 0; k < 5; ++k, rig.NextBlock()) {
    rig.Run(0, 1);
    ASSERT_EQ(rig.Out()[0], last);
  }
}

TEST(Kernels, PitchIsRightAtEverySampleRate) {
  for (float rate : {8000.0f, 44100.0f, 96000.0f, 384000.0f}) {
    OscRig rig(64, rate);
    rig.Open();
    rig.StartLinked(true);
    EXPECT_NEAR(rig.osc().Increment() * rate, 440.0, 1e-3) << rate;
    rig.SetEnum(PIN_PITCH_MODE, PITCH_MODE_KHZ);
    // Switching to Khz at the same pitch input must move the frequency to 5000 Hz at every rate.
    EXPECT_NEAR(rig.osc().Increment() * rate, 5000.0, 1e-2) << rate;
  }
  // No usable rate: the tables stay finite (as for 44100 Hz).
  OscRig rig(64, 0.0f);
  rig.Open();
  rig.StartLinked(true);
  EXPECT_NEAR(rig.osc().Increment() * 44100.0, 440.0, 1e-3);
  rig.Run(0, 64);
  for (int32_t k = 0; k < 64; ++k) ASSERT_TRUE(std::isfinite(rig.Out()[k]));
}

TEST(Kernels, NoiseStartsFromItsSeeds) {
  OscRig rig(BLOCK);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, 255);
  rig.Run(0, 64);  // default width 0: silent, but the generator runs
  for (int32_t k = 0; k < 64; ++k) ASSERT_EQ(rig.Out()[k], 0.0f);

  OscRig fresh(BLOCK);
  fresh.Open();
  fresh.StartLinked(true);
  fresh.SetEnum(PIN_WAVEFORM, 255);
  // A width of 1.0 passes the generator's values through unscaled.
  fresh.SetAudio(PIN_PHASE, 1.0f);
  fresh.Run(0, 3);
  EXPECT_NEAR(fresh.Out()[0], 0.470, 0.0005);
  EXPECT_NEAR(fresh.Out()[1], 0.411, 0.0005);
  EXPECT_NEAR(fresh.Out()[2], 0.012, 0.0005);
  // Scaled by the width input, per sample.
  OscRig scaled(BLOCK);
  scaled.Open();
  scaled.StartLinked(true);
  scaled.SetEnum(PIN_WAVEFORM, 255);
  scaled.SetAudio(PIN_PHASE, -0.5f);
  scaled.Run(0, 3);
  // Multiplying by −0.5 is exact in float, so the scaled samples can be compared exactly.
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(scaled.Out()[k], fresh.Out()[k] * -0.5f);
  // Noise leaves the phase at 0.
  EXPECT_EQ(fresh.osc().Phase(), 0.0);
}

TEST(Kernels, PulseAndNoiseMatchADoublePrecisionModel) {
  const auto width = [](int32_t k) { return 0.37f + 0.0013f * k; };
  const float* saw50 = SubTable(1, 50);  // 440 Hz under a 22000 Hz limit

  // Pulse saw, one increment per block, over two blocks.
  {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, 11);
    rig.SetAudio(PIN_PHASE, width(0), PS_STREAMING);
    ASSERT_EQ(rig.Process(), EntryOf<&Module::ProcessBlockPitch>());
    double phase = 0.0;
    std::vector<float> expected(BLOCK);
    for (int32_t block = 0; block < 2; ++block, rig.NextBlock()) {
      for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_PHASE)[k] = width(block * BLOCK + k);
      rig.Run(0, BLOCK);
      // The model's returned phase carries into the next block, so any difference in how the
      // kernel wraps its phase shows up in the second block.
      phase = BlockCallModel(saw50, true, rig.osc().Increment(), rig.Buffer(PIN_PHASE), BLOCK,
                             phase, expected.data());
      for (int32_t k = 0; k < BLOCK; ++k)
        ASSERT_EQ(rig.Out()[k], expected[k]) << "block pitch, block " << block << " sample " << k;
    }
  }

  // Pulse saw, one increment per sample (the stored float steps).
  {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, 11);
    rig.SetAudio(PIN_PHASE, width(0), PS_STREAMING);
    rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
    ASSERT_EQ(rig.Process(), EntryOf<&Module::ProcessSamplePitch>());
    for (int32_t k = 0; k < BLOCK; ++k) {
      rig.Buffer(PIN_PHASE)[k] = width(k);
      rig.Buffer(PIN_PITCH)[k] = 0.5f + 0.0001f * k;
    }
    rig.Run(0, BLOCK);
    double q = 0.0;
    for (int32_t k = 0; k < BLOCK; ++k) {
      const float expected =
          static_cast<float>(Lookup(saw50, width(k) * 1024.0 + q) - Lookup(saw50, q));
      ASSERT_EQ(rig.Out()[k], expected) << "sample pitch, sample " << k;
      // The kernel steps by the stored float increment in table samples, so the model adds that
      // same rounded value.
      q += static_cast<float>(OctaveIncrement(0.5f + 0.0001f * k, Rounding::DOWN) * 1024.0);
    }
  }

  // Noise: B read as a signed integer, times 2^-32 and the width, rounded once.
  {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, 255);
    rig.SetAudio(PIN_PHASE, width(0), PS_STREAMING);
    for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_PHASE)[k] = width(k);
    rig.Run(0, BLOCK);
    uint32_t a = 0x67453201u, b = 0xEFCDAB89u;
    for (int32_t k = 0; k < BLOCK; ++k) {
      // The state updates before each output, so even the first sample uses the updated b.
      a ^= b;
      b += a;
      // b read as a signed 32-bit value, times 2^−32, lies in [−0.5, 0.5) before the width scales
      // it.
      const double v = static_cast<int32_t>(b) * std::ldexp(1.0, -32) * width(k);
      ASSERT_EQ(rig.Out()[k], static_cast<float>(v)) << "noise, sample " << k;
    }
  }
}

// Just under +31 V: some 668,000 cycles per sample, so table positions pass
// 2^31 within a 64-sample call.
TEST(Kernels, TopOfThePitchRangeStaysInsideTheTable) {
  constexpr int32_t CALL = 64;
  // 7935.3 / 2560 ≈ 3.0997. The increment check below expects 13.75 · 2^(7935.3/256) Hz, to within
  // 3e5 Hz.
  const float top = 7935.3f / 2560.0f;
  struct Case {
    const char* what;
    int16_t waveform, limit_system;
    int32_t harmonics;  // of the table read; 0 for the sine
  };
  const Case cases[] = {
      {"sine", 0, 1, 0},
      {"saw A", 1, 1, 1},  // far above the limit: the fundamental alone
      {"saw OFF", 1, 0, 512},
      {"pulse saw OFF", 11, 0, 512},
  };
  for (const Case& c : cases) {
    const float* table = c.harmonics ? SubTable(c.waveform, c.harmonics) : Tables().entry[0];
    // The bounds span all 1025 entries. Interpolation never leaves [low, high], and a pulse, being
    // a difference of two reads, stays within high − low.
    const float low = *std::min_element(table, table + 1025);
    const float high = *std::max_element(table, table + 1025);
    const bool pulse = c.waveform >= 11;
    for (bool per_sample : {false, true}) {
      OscRig rig(CALL);
      rig.Open();
      rig.StartLinked(true);
      rig.SetEnum(PIN_WAVEFORM, c.waveform);
      rig.SetEnum(PIN_LIMIT_SYSTEM, c.limit_system);
      rig.SetAudio(PIN_PHASE, 0.3f);
      rig.SetAudio(PIN_PITCH, top, per_sample ? PS_STREAMING : PS_ONE_CHANGE);
      ASSERT_EQ(rig.Process(), per_sample ? EntryOf<&Module::ProcessSamplePitch>()
                                          : EntryOf<&Module::ProcessBlockPitch>());
      EXPECT_NEAR(rig.osc().Increment() * 44100.0, 13.75 * std::exp2(7935.3 / 256), 3e5);
      double phase = 0.0;
      float expected[CALL];
      for (int32_t call = 0; call < 8; ++call, rig.NextBlock()) {
        rig.Fill(PIN_PITCH, top);
        rig.Run(0, CALL);
        for (int32_t k = 0; k < CALL; ++k) {
          const float v = rig.Out()[k];
          if (pulse) {
            ASSERT_LE(std::fabs(v), high - low) << c.what << " call " << call << " " << k;
          } else {
            ASSERT_GE(v, low) << c.what << " call " << call << " " << k;
            ASSERT_LE(v, high) << c.what << " call " << call << " " << k;
          }
        }
        // The per-sample kernel is held only to the bounds; the block kernel must also match the
        // model exactly over eight chained calls.
        if (per_sample) continue;
        phase = BlockCallModel(table, pulse, rig.osc().Increment(), rig.Buffer(PIN_PHASE), CALL,
                               phase, expected);
        for (int32_t k = 0; k < CALL; ++k)
          ASSERT_EQ(rig.Out()[k], expected[k]) << c.what << " call " << call << " " << k;
      }
      EXPECT_EQ(rig.Assertions(), 0);
    }
  }
}

TEST(Kernels, PulseWithWidthZeroIsSilent) {
  for (int16_t waveform = 11; waveform <= 20; ++waveform) {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, waveform);
    // The pitch streams, so each pulse from 11 to 20 runs in the sample-pitch kernel at the
    // default width of 0.
    rig.SetAudio(PIN_PITCH, 0.37f, PS_STREAMING);
    for (int32_t call = 0; call < 2; ++call) {
      rig.Run(0, BLOCK);
      for (int32_t k = 0; k < BLOCK; ++k) ASSERT_EQ(rig.Out()[k], 0.0f) << waveform;
      rig.NextBlock();
    }
  }
}

// A synced sine from a static start: sync values, then the expected phase
// at every sample, modelled from the definition.
struct SyncRun {
  OscRig rig{BLOCK};
  double inc = 0.0;
  // previous is the sync value that counts as coming before the first sample. The pin first takes
  // it as a plain value, then is marked streaming so that a sync kernel is chosen.
  explicit SyncRun(int16_t accuracy, float previous) {
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_SYNC_ACCURACY, accuracy);
    rig.SetAudio(PIN_SYNC, previous);
    rig.SetAudio(PIN_SYNC, previous, PS_STREAMING);
    inc = rig.osc().Increment();
  }
};

TEST(Kernels, SyncResetsAtRisingEdgesOnly) {
  SyncRun run(0, 0.0f);
  // Accuracy 0 selects the reset kernel, which restarts from phase 0 on a rising edge.
  ASSERT_EQ(run.rig.Process(), EntryOf<&Module::ProcessSyncReset>());
  float* sync = run.rig.Buffer(PIN_SYNC);
  for (int32_t k = 0; k < BLOCK; ++k) sync[k] = 0.3f;  // edge on the first sample
  sync[50] = -0.0f;
  sync[51] = 0.2f;  // -0.0 to positive: an edge
  sync[52] = 0.9f;  // rising but already positive: none
  sync[120] = 0.0f;
  sync[121] = 0.0f;    // zero to zero: none
  sync[122] = 1e-30f;  // any positive value after zero: an edge
  run.rig.Run(0, BLOCK);
  double p = 0.0;
  for (int32_t k = 0; k < BLOCK; ++k) {
    // Resets must happen at samples 0, 51 and 122 and nowhere else, matching the edges set above.
    if (k == 0 || k == 51 || k == 122) p = 0.0;
    ASSERT_NEAR(run.rig.Out()[k], Lookup(Tables().entry[0], p * 1024), 1e-5) << k;
    p += run.inc;
  }
  // The last sample's sync value, 0.3, is kept for the next call.
  EXPECT_EQ(run.rig.osc().PreviousSync(), 0.3f);
}

TEST(Kernels, SyncThatStaysAtOrBelowZeroNeverResets) {
  SyncRun synced(0, -0.5f);
  SyncRun plain(0, -0.5f);
  plain.rig.SetAudio(PIN_SYNC, -0.5f);  // not streaming: the plain kernel
  ASSERT_EQ(plain.rig.Process(), EntryOf<&Module::ProcessBlockPitch>());
  // Every third sample is −0.01 · k and the rest are −0.0. With no positive value anywhere, the
  // synced run must match the plain kernel exactly over three calls.
  for (int32_t k = 0; k < BLOCK; ++k) synced.rig.Buffer(PIN_SYNC)[k] = k % 3 ? -0.0f : -0.01f * k;
  for (int32_t call = 0; call < 3; ++call) {
    synced.rig.Run(0, BLOCK);
    plain.rig.Run(0, BLOCK);
    for (int32_t k = 0; k < BLOCK; ++k) ASSERT_EQ(synced.rig.Out()[k], plain.rig.Out()[k]);
    synced.rig.NextBlock();
    plain.rig.NextBlock();
  }
}

TEST(Kernels, HighAccuracySyncStartsPastTheCrossing) {
  struct Case {
    float prev, cur;
  };
  for (const Case& c : {Case{0.0f, 0.4f}, Case{-0.1f, 0.3f}, Case{-0.3f, 0.1f}}) {
    for (int16_t mode : {PITCH_MODE_OCT, PITCH_MODE_KHZ}) {
      SyncRun run(1, 0.0f);
      run.rig.SetEnum(PIN_PITCH_MODE, mode);
      if (mode == PITCH_MODE_KHZ) run.rig.SetAudio(PIN_PITCH, 0.05f);  // 500 Hz
      run.inc = run.rig.osc().Increment();
      // Accuracy 1 selects a separate kernel for octave pitch and for linear pitch.
      ASSERT_EQ(run.rig.Process(), mode == PITCH_MODE_OCT ? EntryOf<&Module::ProcessSyncOct>()
                                                          : EntryOf<&Module::ProcessSyncLinear>());
      float* sync = run.rig.Buffer(PIN_SYNC);
      // Sync holds prev for 40 samples and cur after that. With prev at or below zero and a
      // starting value of 0, the only edge is at sample 40.
      for (int32_t k = 0; k < BLOCK; ++k) sync[k] = k < 40 ? c.prev : c.cur;
      run.rig.Run(0, BLOCK);
      // r is the part of the step from sample 39 to 40 that lies after the zero crossing of a
      // linearly interpolated sync. For prev −0.1 and cur 0.3, r = 0.75, so the phase at 40 is
      // 0.75 · inc; for −0.3 and 0.1, r = 0.25.
      const double r = static_cast<double>(c.cur) / (static_cast<double>(c.cur) - c.prev);
      double p = 0.0;
      for (int32_t k = 0; k < BLOCK; ++k) {
        if (k == 40) p = run.inc * r;
        ASSERT_NEAR(run.rig.Out()[k], Lookup(Tables().entry[0], p * 1024), 1e-5)
            << mode << " " << c.prev << " " << k;
        p += run.inc;
      }
      if (c.prev == 0.0f) {
        EXPECT_EQ(r, 1.0);  // one full increment past the edge
      }
    }
  }
}

TEST(Kernels, HoldRepeatsThePreviousSample) {
  OscRig rig(BLOCK);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, 1);
  rig.Run(0, BLOCK);
  const float last = rig.Out()[BLOCK - 1];
  rig.NextBlock();
  // Hold switched on at a block start must repeat the previous block's last sample through both
  // calls of this block.
  rig.SetEnum(PIN_HOLD, 1);
  rig.Run(0, 64);
  for (int32_t k = 0; k < 64; ++k) ASSERT_EQ(rig.Out()[k], last);
  rig.Run(64, 192);
  for (int32_t k = 64; k < BLOCK; ++k) ASSERT_EQ(rig.Out()[k], last);

  // Mid-block: the sample just before the call.
  rig.NextBlock();
  rig.SetEnum(PIN_HOLD, 0);
  rig.Run(0, 100);
  const float before = rig.Out()[99];
  EXPECT_NE(before, last);
  // The clock is moved to sample 100 before Hold changes, so the held value is out[99], the sample
  // just before the call.
  rig.host.sample_clock = rig.host.block_start + 100;
  rig.SetEnum(PIN_HOLD, 1);
  rig.Run(100, 50);
  for (int32_t k = 100; k < 150; ++k) ASSERT_EQ(rig.Out()[k], before);
}

TEST(Kernels, IdleFunctionsSleepOnceABlockIsWritten) {
  for (bool hold : {false, true}) {
    OscRig rig(256);
    rig.Open();
    rig.StartLinked(true);
    rig.Run(0, 256);
    rig.NextBlock();
    rig.host.Clear();
    rig.SetEnum(hold ? PIN_HOLD : PIN_ACTIVE, hold ? 1 : 0);
    // The first three 64-sample calls do not sleep. The fourth ends the block and asks to sleep,
    // and every call after it asks again.
    const int32_t expected[] = {0, 0, 0, 1, 2, 3};
    for (int32_t call = 0; call < 6; ++call) {
      rig.Run((call % 4) * 64, 64);
      EXPECT_EQ(rig.host.CountOf(HOST_SLEEP), expected[call]) << hold << " call " << call;
      if (call % 4 == 3) rig.NextBlock();
    }
    if (!hold) {
      for (int32_t k = 0; k < 256; ++k) ASSERT_EQ(rig.Out()[k], 0.0f);
    }
  }
}

TEST(Kernels, PhaseStaysInOneCycleWhateverTheIncrement) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int16_t mode;
    float pitch;
    bool streaming;
  };
  // The cases cover negative linear pitch, pitch far beyond the rate, NaN and both infinities,
  // static and streaming, each on the sine, waveform 3 and pulse 13.
  for (const Case& c : {Case{PITCH_MODE_KHZ, -0.3f, false}, Case{PITCH_MODE_HZ, -700.0f, true},
                        Case{PITCH_MODE_KHZ, -0.3f, true}, Case{PITCH_MODE_KHZ, 1e6f, false},
                        Case{PITCH_MODE_KHZ, 30.0f, true}, Case{PITCH_MODE_KHZ, nan, false},
                        Case{PITCH_MODE_HZ, -inf, true}, Case{PITCH_MODE_OCT, inf, true},
                        Case{PITCH_MODE_OCT, nan, false}}) {
    for (int16_t waveform : {0, 3, 13}) {
      OscRig rig(BLOCK);
      rig.Open();
      rig.StartLinked(true);
      rig.SetEnum(PIN_WAVEFORM, waveform);
      rig.SetEnum(PIN_PITCH_MODE, c.mode);
      rig.SetAudio(PIN_PITCH, c.pitch, c.streaming ? PS_STREAMING : PS_ONE_CHANGE);
      for (int32_t call = 0; call < 6; ++call) {
        // Call lengths of 1, 41, 81 and so on up to 201 move where the phase has to wrap.
        rig.Run(0, 1 + call * 40);
        const double phase = rig.osc().Phase();
        ASSERT_GE(phase, 0.0) << c.mode << " " << c.pitch << " " << waveform;
        ASSERT_LT(phase, 1.0) << c.mode << " " << c.pitch << " " << waveform;
        rig.NextBlock();
      }
      EXPECT_EQ(rig.Assertions(), 0);
    }
  }
}

// A call longer than the stretch the sample-pitch kernel converts at a time,
// in every pitch mode: each sample's increment lands in the internal pin's
// buffer, and the phase after the call is where those increments, added one
// by one, lead.
TEST(Kernels, LongCallsConvertEverySampleInEveryPitchMode) {
  constexpr int32_t LONG_BLOCK = 1000;
  for (int16_t mode : {PITCH_MODE_OCT, PITCH_MODE_KHZ, PITCH_MODE_HZ}) {
    for (int16_t waveform : {2, 12}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", waveform " << waveform);
      // Each mode gets a rising pitch over the 1000 samples, in its own units.
      const auto pitch = [mode](int32_t k) {
        return mode == PITCH_MODE_OCT   ? 0.3f + 0.0002f * k
               : mode == PITCH_MODE_KHZ ? 0.2f + 0.0005f * k
                                        : 200.0f + 0.5f * k;
      };
      OscRig rig(LONG_BLOCK);
      rig.Open();
      rig.StartLinked(true);
      rig.SetEnum(PIN_WAVEFORM, waveform);
      rig.SetEnum(PIN_PITCH_MODE, mode);
      rig.SetAudio(PIN_PITCH, pitch(0), PS_STREAMING);
      for (int32_t k = 0; k < LONG_BLOCK; ++k) rig.Buffer(PIN_PITCH)[k] = pitch(k);
      const double before = rig.osc().Phase();
      rig.Run(0, LONG_BLOCK);

      const bool pulse = waveform == 12;
      const double scale = pulse ? 1024.0 : 1.0;
      const double factor =
          mode == PITCH_MODE_KHZ ? g_pitch_tables.khz_factor : g_pitch_tables.hz_factor;
      const float* inc = rig.Buffer(PIN_INCREMENTS);
      double q = before * 1024.0;  // table samples; the width is 0
      for (int32_t k = 0; k < LONG_BLOCK; ++k) {
        const double e = pitch(k);
        const float expected = static_cast<float>(
            mode == PITCH_MODE_OCT ? OctaveIncrement(pitch(k), Rounding::DOWN) * scale
                                   : e * factor * scale);
        // Bit patterns are compared, so even a difference in the last place fails.
        ASSERT_EQ(FloatBits(inc[k]), FloatBits(expected)) << "sample " << k;
        q += pulse ? inc[k] : inc[k] * 1024.0;
      }
      // The phase must equal the running sum of the stored increments, wrapped into one cycle,
      // exactly.
      EXPECT_EQ(rig.osc().Phase(), Fract(q / 1024.0));
    }
  }
}

TEST(Kernels, WildInputsStayInsideTheTables) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 0.0f};
  // The largest magnitude in the sine and in every saw sub-table.
  float peak = 0.0f;
  // n runs up to TABLE_HARMONICS inclusive: the sine at n = 0, then every saw sub-table.
  for (int32_t n = 0; n <= TABLE_HARMONICS; ++n) {
    const float* t = n == 0 ? Tables().entry[0] : SubTable(1, n);
    for (int32_t i = 0; i <= 1024; ++i) peak = std::max(peak, std::fabs(t[i]));
  }
  for (int16_t mode : {PITCH_MODE_OCT, PITCH_MODE_KHZ}) {
    for (int16_t waveform : {0, 1, 11, 255}) {
      OscRig rig(BLOCK);
      rig.Open();
      rig.StartLinked(true);
      rig.SetEnum(PIN_WAVEFORM, waveform);
      rig.SetEnum(PIN_PITCH_MODE, mode);
      rig.SetAudio(PIN_PHASE, 0.0f, PS_STREAMING);
      rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
      rig.SetAudio(PIN_SYNC, 0.0f, PS_STREAMING);
      for (float v : values) {
        for (int32_t pin : {PIN_PHASE, PIN_PITCH, PIN_SYNC, PIN_PITCH_ADJUST, PIN_PITCH_REF})
          for (int32_t k = 0; k < BLOCK; k += 3) rig.Buffer(pin)[k] = v;
        rig.Run(0, BLOCK);
        ASSERT_GE(rig.osc().Phase(), 0.0);
        ASSERT_LT(rig.osc().Phase(), 1.0);
        // A lookup interpolates between two entries wherever it lands (the
        // noise level is the width input itself, so noise is not bounded).
        if (waveform != 255) {
          for (int32_t k = 0; k < BLOCK; ++k)
            ASSERT_LE(std::fabs(rig.Out()[k]), waveform == 11 ? 2 * peak : peak)
                << mode << " " << waveform << " " << v << " " << k;
        }
        rig.NextBlock();
      }
      EXPECT_EQ(rig.Assertions(), 0);
    }
  }
}

TEST(Kernels, NoTableMeansSilence) {
  // Before the link arrives, and for Waveform values without a table.
  OscRig early(BLOCK);
  early.Open();
  // The output is pre-filled with 0.5, so silence must actually be written. Without StartLinked
  // there is no link and so no table.
  early.Fill(PIN_OUTPUT, 0.5f);
  early.SetEnum(PIN_ACTIVE, 1);
  early.SetAudio(PIN_PITCH, 0.5f);
  ASSERT_EQ(early.Process(), EntryOf<&Module::ProcessBlockPitch>());
  early.Run(0, BLOCK);
  for (int32_t k = 0; k < BLOCK; ++k) ASSERT_EQ(early.Out()[k], 0.0f);

  // None of these Waveform values has a table, and each must silence the output with static and
  // streaming pitch alike.
  for (int16_t waveform : {21, 100, 254, -3, 1000}) {
    OscRig rig(BLOCK);
    rig.Open();
    rig.StartLinked(true);
    rig.SetEnum(PIN_WAVEFORM, waveform);
    for (int32_t status : {PS_ONE_CHANGE, PS_STREAMING}) {
      rig.Fill(PIN_OUTPUT, 0.5f);
      rig.SetAudio(PIN_PITCH, 0.5f, status);
      rig.Run(0, BLOCK);
      for (int32_t k = 0; k < BLOCK; ++k) ASSERT_EQ(rig.Out()[k], 0.0f) << waveform;
      rig.NextBlock();
    }
  }
}

TEST(Kernels, AStaleWaveformNeverReadsPastTheSine) {
  // The link drops to 0, then Waveform names a harmonic set: the sine stays
  // current and must be read as a sine, not offset like a set.
  OscRig rig(BLOCK);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_HARMONICS, 511);
  rig.SetEnum(PIN_LIMIT_SYSTEM, 0);
  // The link drops to 0 after linking, and Waveform 5 arrives only afterwards. The output must
  // then be the sine read from phase 0, sample k at k · inc.
  rig.SetLink(0);
  rig.SetEnum(PIN_WAVEFORM, 5);
  ASSERT_EQ(rig.osc().CurrentTable(), Tables().entry[0]);
  rig.Run(0, BLOCK);
  const double inc = rig.osc().Increment();
  for (int32_t k = 0; k < BLOCK; ++k)
    ASSERT_NEAR(rig.Out()[k], Lookup(Tables().entry[0], k * inc * 1024), 2e-6) << k;
}

// Widths near and beyond 2^20 cycles, where a call either stays inside the
// 32-bit range of table positions or has to bring positions back into it,
// give the numbers of the definition, in every kernel that reads the width
// per sample.
TEST(Kernels, FarWidthsReadAsTheDefinitionSays) {
  struct Width {
    const char* what;
    std::function<float(int32_t)> at;
  };
  const Width widths[] = {
      {"near", [](int32_t k) { return 0.3f + 0.001f * k; }},
      {"near, below zero", [](int32_t k) { return -0.6f + 0.001f * k; }},
      {"near, one below zero", [](int32_t k) { return k == 77 ? -0.25f : 0.3f; }},
      {"just below 2^20", [](int32_t k) { return 1048575.0f + 0.0625f * (k % 3); }},
      {"2^20", [](int32_t k) { return k % 2 ? 1048576.0f : -1048576.0f; }},
      {"far", [](int32_t k) { return -3.0e6f + 0.25f * k; }},
      {"one far sample", [](int32_t k) { return k == 100 ? 2.5e9f : 0.7f; }},
  };
  const float* saw50 = SubTable(1, 50);  // 440 Hz under a 22000 Hz limit
  // Everything below runs once for each vector set VectorsHere yields, with OnVectors held for
  // that pass.
  for (Vectors vectors : VectorsHere()) {
    const OnVectors on(vectors);
    SCOPED_TRACE(NameOf(vectors));
    for (const Width& w : widths) {
      for (bool pulse : {false, true}) {
        for (bool per_sample : {false, true}) {
          OscRig rig(BLOCK);
          rig.Open();
          rig.StartLinked(true);
          rig.SetEnum(PIN_WAVEFORM, pulse ? 11 : 1);
          rig.SetAudio(PIN_PHASE, w.at(0), PS_STREAMING);
          if (per_sample) rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
          for (int32_t k = 0; k < BLOCK; ++k) {
            rig.Buffer(PIN_PHASE)[k] = w.at(k);
            if (per_sample) rig.Buffer(PIN_PITCH)[k] = 0.5f + 0.00001f * k;
          }
          const double scale = pulse ? 1024.0 : 1.0;
          // Block pitch adds the one block increment at every sample, and per-sample pitch adds
          // each sample's float-rounded increment. Both are in table samples for a pulse and in
          // cycles otherwise.
          std::vector<double> steps(BLOCK, rig.osc().Increment() * scale);
          if (per_sample)
            for (int32_t k = 0; k < BLOCK; ++k)
              steps[k] =
                  static_cast<float>(OctaveIncrement(0.5f + 0.00001f * k, Rounding::DOWN) * scale);
          rig.Run(0, BLOCK);
          const float* width = rig.Buffer(PIN_PHASE);
          double x = 0.0;  // table samples for the pulse, cycles otherwise
          for (int32_t k = 0; k < BLOCK; ++k) {
            const float expected =
                pulse ? static_cast<float>(Lookup(saw50, width[k] * 1024.0 + x) - Lookup(saw50, x))
                      : static_cast<float>(Lookup(saw50, (width[k] + x) * 1024.0));
            ASSERT_EQ(rig.Out()[k], expected)
                << w.what << (pulse ? ", pulse" : ", plain")
                << (per_sample ? ", per-sample pitch" : "") << ", sample " << k;
            x += steps[k];
          }
          // The final phase is the sum of the steps wrapped into one cycle, with the width left
          // out.
          EXPECT_EQ(rig.osc().Phase(), Fract(pulse ? x / 1024.0 : x)) << w.what;
        }
      }
    }
  }
}

// Every form of both kernels on each processor's vectors, call by call from
// the definition, bit for bit: calls of every length up to a group and a few
// past one (the loops take two or four samples at a time and finish the rest
// one by one), and one long enough that the sample-pitch kernel converts it
// in several stretches, in each of the three ranges a call's positions can
// keep to: at or above zero, below zero inside the 32-bit range, and beyond
// it.
TEST(Kernels, EveryFormAndCallLengthMatchesTheDefinitionBitForBit) {
  enum class Form { OFFSET, PULSE, MODULATED };
  // One call from the definition; steps in table samples, in cycles for the
  // phase-modulated form. Returns the phase after it.
  const auto model = [](const float* t, Form form, const std::vector<double>& steps,
                        const float* width, int32_t count, double phase, float* out) {
    if (form == Form::PULSE) {
      double q = phase * 1024;
      for (int32_t k = 0; k < count; q += steps[k++])
        out[k] = static_cast<float>(Lookup(t, width[k] * 1024.0 + q) - Lookup(t, q));
      return Fract(q / 1024);
    }
    // The modulated form adds each sample's own width to the phase before the read and keeps it
    // out of the carried phase.
    if (form == Form::MODULATED) {
      double p = phase;
      for (int32_t k = 0; k < count; p += steps[k++])
        out[k] = static_cast<float>(Lookup(t, (width[k] + p) * 1024));
      return Fract(p);
    }
    // The offset form takes the width from the first sample only.
    const double w = width[0];
    double q = (phase + w) * 1024;
    for (int32_t k = 0; k < count; q += steps[k++]) out[k] = static_cast<float>(Lookup(t, q));
    return Fract(q / 1024 - w);
  };
  constexpr int32_t LONG_BLOCK = 1024;
  // The lengths sum to 969, inside one 1024-sample block, and each call starts where the last one
  // ended.
  const int32_t calls[] = {1, 2, 3, 5, 6, 7, 245, 700};
  for (Vectors vectors : VectorsHere()) {
    const OnVectors on(vectors);
    SCOPED_TRACE(NameOf(vectors));
    for (Form form : {Form::OFFSET, Form::PULSE, Form::MODULATED}) {
      for (bool per_sample : {false, true}) {
        // At 0.25, positions stay at or above zero; at −0.3 they go below zero. At 3.0e6 cycles
        // they reach about 3.07e9 table samples, past 2^31 ≈ 2.15e9.
        for (float base : {0.25f, -0.3f, 3.0e6f}) {
          SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form) << ", per-sample "
                                            << per_sample << ", width " << base);
          OscRig rig(LONG_BLOCK);
          rig.Open();
          rig.StartLinked(true);
          rig.SetEnum(PIN_WAVEFORM, form == Form::PULSE ? 11 : 1);
          rig.SetAudio(PIN_PHASE, base, form == Form::OFFSET ? PS_ONE_CHANGE : PS_STREAMING);
          if (per_sample) rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
          const auto pitch = [per_sample](int32_t k) {
            return per_sample ? 0.5f + 0.0001f * k : 0.5f;
          };
          for (int32_t k = 0; k < LONG_BLOCK; ++k) {
            rig.Buffer(PIN_PHASE)[k] = form == Form::OFFSET ? base : base + 0.001f * k;
            rig.Buffer(PIN_PITCH)[k] = pitch(k);
          }
          double phase = 0.0;
          int32_t start = 0;
          for (int32_t count : calls) {
            rig.Run(start, count);
            // The sub-table follows the pitch at each call's first sample, under the 22000 Hz
            // limit.
            const uint32_t harmonics =
                HarmonicCount(22000.0f, LimitFrequency(pitch(start), PITCH_MODE_OCT), 512);
            // What each kernel adds per sample: the block's increment, or the
            // stored per-sample ones (cycles, times 1024 for a pulse).
            const double unit = form == Form::MODULATED ? 1.0 : 1024.0;
            std::vector<double> steps(count, rig.osc().Increment() * unit);
            if (per_sample)
              for (int32_t k = 0; k < count; ++k)
                steps[k] = rig.Buffer(PIN_INCREMENTS)[k] * (form == Form::OFFSET ? 1024.0 : 1.0);
            std::vector<float> expected(count);
            phase = model(SubTable(1, harmonics), form, steps, rig.Buffer(PIN_PHASE) + start, count,
                          phase, expected.data());
            for (int32_t k = 0; k < count; ++k)
              ASSERT_EQ(FloatBits(rig.Out()[start + k]), FloatBits(expected[k]))
                  << "call from " << start << ", sample " << k << ": " << rig.Out()[start + k]
                  << " vs " << expected[k];
            // The model's phase carries into the next call, so the kernel's stored phase must
            // match it exactly after every call.
            ASSERT_EQ(rig.osc().Phase(), phase) << "after the call from " << start;
            start += count;
          }
        }
      }
    }
  }
}

}  // namespace
