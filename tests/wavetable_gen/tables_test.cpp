// The wave tables against independent double-precision spectra and sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "wave_tables.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The static scratch array holds amplitudes while EnsureWaveTables builds the spectra. Every
// helper below reaches the tables through this directory.
const TableDirectory& Directory() {
  static float work[TABLE_HARMONICS];
  return *EnsureWaveTables(work);
}

// Entry 0 of the directory is the sine table, as the sine test further down reads it, so spectrum
// ids start at 1.
const float* Set(int32_t spectrum) { return Directory().entry[spectrum]; }

// Harmonic counts start at 1, so a sub-table with 3 harmonics begins 2 × TABLE_STRIDE floats into
// the set.
const float* SubTable(int32_t spectrum, int32_t harmonics) {
  return Set(spectrum) + (harmonics - 1) * TABLE_STRIDE;
}

// Compares every entry 0..1024 of every sub-table of `set` with the running
// sum of its position, harmonic after harmonic, in double; reports the first
// difference and returns how many there are. Bit patterns are compared, so a
// zero keeps the sign the sum gives it: the sum starts with the first product
// itself.
int32_t RunningSumMismatches(const float* a, const float* set) {
  const float* sine = Directory().entry[0];
  int32_t mismatches = 0;
  for (int32_t i = 0; i <= 1024; ++i) {
    double sum = 0.0;
    int32_t index = 0;
    for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
      // Adding i once per harmonic keeps index equal to n·i mod 1024 without multiplying. For i =
      // 300: 300, 600, 900, then 1200 mod 1024 = 176 at n = 4. At i = 1024 the index is always 0.
      index = (index + i) % 1024;
      const double term = static_cast<double>(sine[index]) * a[n - 1];
      // The first product is taken as the sum rather than added to 0.0, because 0.0 + -0.0 would
      // turn a -0 product into +0.
      sum = n == 1 ? term : sum + term;
      const float expected = static_cast<float>(sum);
      const float actual = set[(n - 1) * TABLE_STRIDE + i];
      // Comparing bits makes +0 against -0 count as a mismatch, which an == comparison would let
      // pass.
      if (std::memcmp(&actual, &expected, sizeof expected) == 0) continue;
      // Only the first mismatch is printed, so a wholly wrong set does not flood the output; the
      // count still covers them all.
      if (mismatches++ == 0)
        ADD_FAILURE() << "first at n=" << n << " i=" << i << ": " << actual << " vs " << expected;
    }
  }
  return mismatches;
}

// The spectra written from their closed forms, in double precision.
double ClosedForm(int32_t spectrum, int32_t n) {
  // m numbers the odd harmonics (n = 1, 3, 5 give m = 0, 1, 2), and sign alternates with m. For
  // the triangle, n = 3 gives m = 1 and sign -1, so the amplitude is -1/9.
  const bool odd = n % 2 == 1;
  const int32_t m = (n - 1) / 2;
  const double sign = m % 2 == 0 ? 1.0 : -1.0;
  switch (spectrum) {
    case SPECTRUM_SAW:
      return -1.0 / n;
    case SPECTRUM_RAMP:
      return 1.0 / n;
    case SPECTRUM_SOFT_RAMP:
      return std::pow(0.5, n - 1);
    case SPECTRUM_PEAK_RAMP:
      return std::pow(0.8, n - 1);
    case SPECTRUM_SQUARE:
      return odd ? 1.0 / n : 0.0;
    case SPECTRUM_TRIANGLE:
      return odd ? sign / (double(n) * n) : 0.0;
    case SPECTRUM_PEAK:
      // For Peak, n = 3 gives m = 1, so the amplitude is -1/(1.75 × 1.75), about -0.327.
      return odd ? sign / ((1 + 0.75 * m) * (1 + 0.75 * m)) : 0.0;
    case SPECTRUM_OCTAVA:
      // n & (n - 1) is zero only for powers of two, so only harmonics 1, 2, 4, 8 and so on up to
      // 512 sound.
      return (n & (n - 1)) == 0 ? 1.0 / n : 0.0;
    case SPECTRUM_CLUSTER1:
      // Cluster1 keeps harmonics whose remainder mod 4 is 1 or 2 (1, 2, 5, 6, 9…). Cluster2 below
      // keeps remainders 0 or 1 (1, 4, 5, 8…).
      return (n % 4 == 1 || n % 4 == 2) ? 1.0 / n : 0.0;
    case SPECTRUM_CLUSTER2:
      return (n % 4 == 0 || n % 4 == 1) ? 1.0 / n : 0.0;
  }
  return 0.0;
}

// Harmonics up to 449 keep full amplitude, then the factor drops by 1/64 per harmonic: 450 gets
// 63/64 and 512 gets 1/64.
double Fade(int32_t n) { return n < 449 ? 1.0 : 1.0 - (n - 449) / 64.0; }

// Normalised amplitudes from the closed form.
std::vector<double> ReferenceSpectrum(int32_t spectrum, double* sum_out = nullptr) {
  // The vector is indexed by harmonic number, so a[0] stays 0. Every amplitude is divided by
  // Σ|aₙ|/n, and that divisor is handed back through sum_out.
  std::vector<double> a(TABLE_HARMONICS + 1, 0.0);
  double sum = 0.0;
  for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
    a[n] = ClosedForm(spectrum, n) * Fade(n);
    sum += std::fabs(a[n]) / n;
  }
  for (double& v : a) v /= sum;
  if (sum_out) *sum_out = sum;
  return a;
}

// The 0.5 factor matches the sine table's peak of 0.5.
double ReferenceSample(const std::vector<double>& a, int32_t harmonics, int32_t i) {
  double v = 0.0;
  for (int32_t n = 1; n <= harmonics; ++n) v += a[n] * 0.5 * std::sin(2.0 * PI * n * i / 1024.0);
  return v;
}

class EverySet : public ::testing::TestWithParam<int32_t> {};

// Parameters run from 1 to HARMONIC_SET_COUNT, which leaves out entry 0, the sine.
INSTANTIATE_TEST_SUITE_P(Spectra, EverySet, ::testing::Range(1, HARMONIC_SET_COUNT + 1));

// FillSpectrum gives raw amplitudes, before fading and normalising. The tolerance is relative,
// plus 1e-30, so harmonics whose closed form is zero must come out as zero or a tiny number.
TEST_P(EverySet, SpectrumFollowsItsClosedForm) {
  float a[TABLE_HARMONICS];
  FillSpectrum(GetParam(), a);
  for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
    const double expected = ClosedForm(GetParam(), n);
    EXPECT_NEAR(a[n - 1], expected, std::fabs(expected) * 1e-5 + 1e-30) << "n=" << n;
  }
}

// Entry 1024 must be an exact zero even though the sine table's own entry 1024 is slightly
// negative. Everything from 1025 up to the stride is padding and must be zero.
TEST_P(EverySet, EveryCycleStartsAndEndsAtExactlyZero) {
  for (int32_t h = 1; h <= TABLE_HARMONICS; ++h) {
    const float* t = SubTable(GetParam(), h);
    ASSERT_EQ(t[0], 0.0f) << "sub-table " << h - 1;
    ASSERT_EQ(t[1024], 0.0f) << "sub-table " << h - 1;
    for (int32_t i = 1025; i < TABLE_STRIDE; ++i) ASSERT_EQ(t[i], 0.0f) << "padding " << i;
  }
}

// The expected value indexes the sine with i & 1023, so entry 1024 is built from sine[0]. The
// product is formed in double and rounded once.
TEST_P(EverySet, FirstSubTableIsTheScaledSine) {
  float a[TABLE_HARMONICS];
  FillSpectrum(GetParam(), a);
  FadeAndNormalise(a);
  const float* sine = Directory().entry[0];
  const float* t = SubTable(GetParam(), 1);
  for (int32_t i = 0; i <= 1024; ++i)
    ASSERT_EQ(t[i], static_cast<float>(static_cast<double>(sine[i & 1023]) * a[0])) << i;
}

TEST_P(EverySet, SilentHarmonicsRepeatThePreviousSubTable) {
  // Adding a harmonic of amplitude 0 must leave the running sum untouched.
  float a[TABLE_HARMONICS];
  FillSpectrum(GetParam(), a);
  FadeAndNormalise(a);
  for (int32_t h = 2; h <= TABLE_HARMONICS; ++h) {
    // Only harmonics whose amplitude is exactly zero after fading are compared.
    if (a[h - 1] != 0.0f) continue;
    const float* previous = SubTable(GetParam(), h - 1);
    const float* t = SubTable(GetParam(), h);
    for (int32_t i = 0; i <= 1024; ++i) ASSERT_EQ(t[i], previous[i]) << "h=" << h << " i=" << i;
  }
}

// The harmonic counts cover the low end, both sides of the fade edge at 448/449, and the top count
// 512. Every 37th position is compared against the double-precision sum within 2e-6.
TEST_P(EverySet, SamplesMatchAnIndependentSum) {
  const std::vector<double> a = ReferenceSpectrum(GetParam());
  for (int32_t h : {1, 2, 3, 7, 50, 448, 449, 500, 512}) {
    const float* t = SubTable(GetParam(), h);
    for (int32_t i = 0; i <= 1024; i += 37)
      ASSERT_NEAR(t[i], ReferenceSample(a, h, i), 2e-6) << "h=" << h << " i=" << i;
  }
}

TEST_P(EverySet, EqualsAPositionByPositionBuildExactly) {
  float a[TABLE_HARMONICS];
  FillSpectrum(GetParam(), a);
  FadeAndNormalise(a);
  // This demands exact bit equality with the running-sum rebuild, not just closeness.
  EXPECT_EQ(RunningSumMismatches(a, Set(GetParam())), 0);
}

TEST_P(EverySet, SynthesisIntoAnyBufferMatchesTheBuiltSet) {
  // A buffer of another alignment, filled with NaN first: every float of the
  // set, padding included, is written and equals the process-wide set's.
  float a[TABLE_HARMONICS];
  FillSpectrum(GetParam(), a);
  FadeAndNormalise(a);
  // Four spare floats leave room for the set to start 1 or 2 floats into the storage. Both offsets
  // make the set start at a different alignment from the storage's own.
  std::vector<float> storage(TABLE_HARMONICS * TABLE_STRIDE + 4);
  for (size_t shift : {size_t{1}, size_t{2}}) {
    std::fill(storage.begin(), storage.end(), std::nanf(""));
    auto* set = reinterpret_cast<HarmonicTableSet*>(storage.data() + shift);
    SynthesiseSet(a, *reinterpret_cast<const SineTable*>(Directory().entry[0]), set);
    EXPECT_EQ(std::memcmp(set->value, Set(GetParam()), sizeof(HarmonicTableSet)), 0)
        << "shifted by " << shift << " floats";
  }
}

TEST(WaveTables, SilentHarmonicsInAnySpectrumKeepTheRunningSumsExact) {
  // Harmonics of amplitude ±0 leave a running sum as it is, except that -0
  // plus +0 is +0: position 0 reads the sine's exact zero for every harmonic,
  // so its sum stays -0 while every amplitude is negative or -0.
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, float>> sounding;  // harmonic, amplitude
  };
  const Case cases[] = {
      {"negative, then +0", {{1, -0.5f}, {6, 0.25f}}},
      {"negative, -0, then +0", {{1, -0.5f}, {2, -0.0f}, {9, -0.125f}}},
      {"silent start", {{5, 1.0f}, {6, -0.5f}}},
      {"only the top harmonic", {{512, 0.75f}}},
      {"silent tail", {{1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 0.5f}, {5, 0.5f}}},
      {"scattered", {{1, 1.0f}, {3, 0.3f}, {4, -0.2f}, {11, 0.1f}, {300, 1e-3f}, {301, 1e-40f}}},
      {"silence", {}},
  };
  // One buffer is reused for every case, and each case overwrites it. The scattered case includes
  // a subnormal amplitude, 1e-40f.
  std::vector<float> set(TABLE_HARMONICS * TABLE_STRIDE);
  const auto* sine = reinterpret_cast<const SineTable*>(Directory().entry[0]);
  for (const Case& c : cases) {
    float a[TABLE_HARMONICS] = {};  // +0 wherever a case names no amplitude
    for (const auto& [n, amplitude] : c.sounding) a[n - 1] = amplitude;
    SynthesiseSet(a, *sine, reinterpret_cast<HarmonicTableSet*>(set.data()));
    EXPECT_EQ(RunningSumMismatches(a, set.data()), 0) << c.name;
  }
}

TEST(WaveTables, AMirroredSetEqualsTheSynthesisOfTheNegatedSpectrum) {
  // Negation is exact unless some running sum is exactly zero: 0.5 - 0.5 at
  // position 256 (sines 0.5 and -0.5), or -0 + +0 at position 0 when the
  // amplitudes change sign. Those spectra must be synthesised.
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, float>> sounding;  // harmonic, amplitude; none: Saw
    bool mirrors;
  };
  const Case cases[] = {
      {"Saw", {}, true},
      {"one sign, silent gaps", {{1, 1.0f}, {5, 0.5f}, {40, 0.25f}}, true},
      {"a sum cancels to zero", {{1, 1.0f}, {3, 1.0f}}, false},
      {"signs change", {{1, -1.0f}, {2, 0.5f}}, false},
  };
  const auto* sine = reinterpret_cast<const SineTable*>(Directory().entry[0]);
  // The vector keeps the three sets, each TABLE_HARMONICS × TABLE_STRIDE floats, on the heap.
  std::vector<HarmonicTableSet> sets(3);
  HarmonicTableSet& from = sets[0];
  HarmonicTableSet& mirrored = sets[1];
  HarmonicTableSet& synthesised = sets[2];
  for (const Case& c : cases) {
    float a[TABLE_HARMONICS] = {};
    // A case with no listed harmonics uses the normalised Saw spectrum.
    if (c.sounding.empty()) {
      FillSpectrum(SPECTRUM_SAW, a);
      FadeAndNormalise(a);
    }
    for (const auto& [n, amplitude] : c.sounding) a[n - 1] = amplitude;
    float negated[TABLE_HARMONICS];
    for (int32_t n = 0; n < TABLE_HARMONICS; ++n) negated[n] = -a[n];
    ASSERT_TRUE(IsNegatedSpectrum(a, negated));
    SynthesiseSet(a, *sine, &from);
    SynthesiseSet(negated, *sine, &synthesised);
    // MirrorSet reports whether it wrote the mirrored set, and its answer must match the case.
    // Only when it agrees to mirror must its output equal the synthesised set bit for bit.
    const bool mirrors = MirrorSet(a, *sine, from, &mirrored);
    EXPECT_EQ(mirrors, c.mirrors) << c.name;
    if (mirrors) {
      EXPECT_EQ(std::memcmp(&mirrored, &synthesised, sizeof mirrored), 0) << c.name;
    }
    // Where it declines, a plain negation would indeed differ.
    for (int32_t i = 0; i < TABLE_HARMONICS * TABLE_STRIDE; ++i)
      mirrored.value[i] = i % TABLE_STRIDE <= 1024 ? -from.value[i] : 0.0f;
    // A plain negation must equal the synthesised set exactly when the case expects mirroring, and
    // must differ otherwise.
    EXPECT_EQ(std::memcmp(&mirrored, &synthesised, sizeof mirrored) == 0, c.mirrors) << c.name;
  }
}

// The comparison is bitwise. Square's first amplitude is non-zero, so a spectrum compared with
// itself already fails at harmonic 1.
TEST(WaveTables, NegatedSpectraDifferInEverySignBit) {
  float a[TABLE_HARMONICS], b[TABLE_HARMONICS];
  FillSpectrum(SPECTRUM_SQUARE, a);
  for (int32_t n = 0; n < TABLE_HARMONICS; ++n) b[n] = -a[n];
  EXPECT_TRUE(IsNegatedSpectrum(a, b));
  EXPECT_FALSE(IsNegatedSpectrum(a, a));
  b[1] = 0.0f;  // harmonic 2 is silent: +0 in both is not a negation
  EXPECT_FALSE(IsNegatedSpectrum(a, b));
}

// Before fading, Saw's sum Σ1/n² tends to π²/6 ≈ 1.645 and Square's odd-only sum to π²/8 ≈ 1.234,
// which the bounds bracket. Entry 256 is sine 0.5 times a[0] = ∓1/sum: -0.5/1.645 ≈ -0.30 and
// 0.5/1.234 ≈ 0.41.
TEST(WaveTables, SawAndSquareHaveTheStatedNormalisation) {
  struct Case {
    int32_t spectrum;
    double sum_low, sum_high;
    double entry256;  // of sub-table 0, times the sum
  };
  const Case cases[] = {
      {SPECTRUM_SAW, 1.63, 1.65, -0.5},
      {SPECTRUM_SQUARE, 1.22, 1.24, 0.5},
  };
  for (const Case& c : cases) {
    double reference_sum = 0.0;
    ReferenceSpectrum(c.spectrum, &reference_sum);
    float a[TABLE_HARMONICS];
    FillSpectrum(c.spectrum, a);
    const double sum = FadeAndNormalise(a);
    EXPECT_NEAR(sum, reference_sum, 1e-6);
    EXPECT_GT(sum, c.sum_low);
    EXPECT_LT(sum, c.sum_high);
    EXPECT_NEAR(a[0], (c.spectrum == SPECTRUM_SAW ? -1.0 : 1.0) / sum, 1e-7);
    EXPECT_NEAR(SubTable(c.spectrum, 1)[256], c.entry256 / sum, 1e-7);
  }
  EXPECT_NEAR(SubTable(SPECTRUM_SAW, 1)[256], -0.30, 0.01);
  EXPECT_NEAR(SubTable(SPECTRUM_SQUARE, 1)[256], 0.41, 0.01);
  EXPECT_NEAR(SubTable(SPECTRUM_SAW, 512)[128], -0.36, 0.01);
}

// This uses float ==, so +0 and -0 compare equal here; signs of zeros are not checked.
TEST(WaveTables, SawIsRampNegatedEntryByEntry) {
  const float* saw = Set(SPECTRUM_SAW);
  const float* ramp = Set(SPECTRUM_RAMP);
  for (int32_t i = 0; i < TABLE_HARMONICS * TABLE_STRIDE; ++i) ASSERT_EQ(saw[i], -ramp[i]) << i;
}

// Octava's harmonic 3 and Square's harmonic 2 are silent, so each pair of sub-tables must match
// over the whole stride, padding included.
TEST(WaveTables, NamedRepeatsOfSilentHarmonics) {
  struct Case {
    int32_t spectrum, harmonics_a, harmonics_b;
  };
  for (const Case& c : {Case{SPECTRUM_OCTAVA, 2, 3}, Case{SPECTRUM_SQUARE, 1, 2}}) {
    const float* a = SubTable(c.spectrum, c.harmonics_a);
    const float* b = SubTable(c.spectrum, c.harmonics_b);
    for (int32_t i = 0; i < TABLE_STRIDE; ++i) ASSERT_EQ(a[i], b[i]) << i;
  }
  // Harmonics 4 and 8 of Octava do sound.
  EXPECT_NE(SubTable(SPECTRUM_OCTAVA, 4)[3], SubTable(SPECTRUM_OCTAVA, 3)[3]);
}

// 512 is a power of two and so sounds in Octava; its 1/512 is cut by the last fade step of 1/64.
// Every factor is a power of two, so the float ratio is exact.
TEST(WaveTables, OctavaKeepsItsTopHarmonicFadedToOneSixtyFourth) {
  float a[TABLE_HARMONICS];
  FillSpectrum(SPECTRUM_OCTAVA, a);
  FadeAndNormalise(a);
  EXPECT_GT(a[511], 0.0f);
  EXPECT_EQ(a[511] / a[0], 1.0f / 512 / 64);
  EXPECT_EQ(a[255] / a[0], 1.0f / 256);  // below the fade: untouched
}

// With all amplitudes 1, indices 447 and 448 (harmonics 448 and 449) keep a[0]'s value, and index
// 449 (harmonic 450) takes the first step, 63/64.
TEST(WaveTables, FadeSpansHarmonics449To512) {
  float a[TABLE_HARMONICS];
  for (float& v : a) v = 1.0f;
  FadeAndNormalise(a);
  EXPECT_EQ(a[447], a[0]);
  EXPECT_EQ(a[448], a[0]);  // 449 keeps its amplitude
  EXPECT_NEAR(a[449] / a[0], 63.0 / 64, 1e-7);
  EXPECT_NEAR(a[511] / a[0], 1.0 / 64, 1e-7);
}

// Each amplitude must equal repeated float multiplication by 0.8f bit for bit. The closed form's
// double pow only meets the tolerance test above.
TEST(WaveTables, PeakRampIsASinglePrecisionRecurrence) {
  float a[TABLE_HARMONICS];
  FillSpectrum(SPECTRUM_PEAK_RAMP, a);
  float x = 1.0f;
  for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
    ASSERT_EQ(a[n - 1], x) << n;
    x = x * 0.8f;
  }
}

// The sine's peak is 0.5. Entry 1024 is a tiny negative number rather than zero, unlike every
// sub-table's entry 1024.
TEST(WaveTables, SineTableHoldsHalfASineWithAnExactStart) {
  const float* sine = Directory().entry[0];
  EXPECT_EQ(sine[0], 0.0f);
  EXPECT_EQ(sine[256], 0.5f);
  EXPECT_EQ(sine[768], -0.5f);
  EXPECT_LT(sine[1024], 0.0f);
  EXPECT_GT(sine[1024], -1e-15f);
  for (int32_t i = 1025; i < TABLE_STRIDE; ++i) EXPECT_EQ(sine[i], 0.0f);
  for (int32_t i = 0; i <= 1024; i += 13)
    ASSERT_NEAR(sine[i], 0.5 * std::sin(2.0 * PI * i / 1024), 3e-8) << i;
}

// Entries 1 to 10 are ten distinct sets, also distinct from the sine in entry 0. Entries 11 to 20
// point at the same sets again, and every entry from 21 to DIRECTORY_ENTRIES is null.
TEST(WaveTables, DirectoryRepeatsTheSetsAndLeavesTheRestEmpty) {
  const TableDirectory& d = Directory();
  ASSERT_NE(d.entry[0], nullptr);
  for (int32_t k = 1; k <= 10; ++k) {
    ASSERT_NE(d.entry[k], nullptr);
    EXPECT_NE(d.entry[k], d.entry[0]);
    EXPECT_EQ(d.entry[10 + k], d.entry[k]) << k;
    for (int32_t j = 1; j < k; ++j) EXPECT_NE(d.entry[k], d.entry[j]);
  }
  for (int32_t k = 21; k < DIRECTORY_ENTRIES; ++k) EXPECT_EQ(d.entry[k], nullptr) << k;
}

}  // namespace
