/*
 * Builds the process-wide sine table and harmonic table sets and fills the directory that points
 * at them. EnsureWaveTables runs BuildWaveTables on its first call. For each set, that build fills
 * a spectrum into the caller's scratch, fades and normalises it, and keeps a copy in g_spectra. It
 * then either mirrors an earlier set or synthesises the set. Directory entry 0 is the sine,
 * entries 1..HARMONIC_SET_COUNT are the sets, and the entries after them repeat the sets in the
 * same order.
 */
#include "wave_tables.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double TWO_PI = 6.283185307179586;
// Harmonics 449..512 fade: the factor is 1 - (n - 449) / 64, which is 1 at n = 449 and 1/64 at n =
// 512.
constexpr int32_t FADE_FIRST = 449;

// Zero at load: about 21 MB of static storage, never freed. Aligned so that
// none of the synthesis's 16-byte stores straddles a cache line.
alignas(16) SineTable g_sine;
alignas(16) HarmonicTableSet g_sets[HARMONIC_SET_COUNT];
TableDirectory g_directory;
bool g_built = false;
// The spectra of the sets, as synthesised.
float g_spectra[HARMONIC_SET_COUNT][TABLE_HARMONICS];

float Reciprocal(int32_t n) { return 1.0f / static_cast<float>(n); }

// Only odd harmonics sound, each with a sign opposite to the one before, as r over s squared; s
// grows by `step` per odd harmonic. With step 2 that gives 1, -1/9, 1/25 for n = 1, 3, 5.
void FillOddSeries(float* a, float step) {
  float s = 1.0f;
  float r = 1.0f;
  for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
    if (n % 2 == 0) {
      a[n - 1] = 0.0f;
      continue;
    }
    a[n - 1] = (1.0f / (s * s)) * r;
    s += step;
    r = -r;
  }
}

}  // namespace

void FillSpectrum(int32_t spectrum, float* a) {
  switch (spectrum) {
    case SPECTRUM_SAW:
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) a[n - 1] = -Reciprocal(n);
      break;
    case SPECTRUM_RAMP:
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) a[n - 1] = Reciprocal(n);
      break;
    case SPECTRUM_SOFT_RAMP: {
      float x = 1.0f;
      // Halves per harmonic, so in float the entries underflow to zero well before harmonic 512.
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n, x *= 0.5f) a[n - 1] = x;
      break;
    }
    case SPECTRUM_PEAK_RAMP: {
      float x = 1.0f;
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n, x *= 0.8f) a[n - 1] = x;
      break;
    }
    case SPECTRUM_SQUARE:
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) a[n - 1] = n % 2 ? Reciprocal(n) : 0.0f;
      break;
    case SPECTRUM_TRIANGLE:
      FillOddSeries(a, 2.0f);
      break;
    case SPECTRUM_PEAK:
      FillOddSeries(a, 0.75f);
      break;
    case SPECTRUM_OCTAVA: {
      // Only powers of two sound: 1, 2, 4, ..., 512.
      int32_t power = 1;
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) {
        if (n == power) {
          a[n - 1] = Reciprocal(n);
          power *= 2;
        } else {
          a[n - 1] = 0.0f;
        }
      }
      break;
    }
    case SPECTRUM_CLUSTER1:
      // Sounds n = 1, 2, 5, 6, 9, 10, ..., two of every four.
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n)
        a[n - 1] = (n % 4 == 1 || n % 4 == 2) ? Reciprocal(n) : 0.0f;
      break;
    case SPECTRUM_CLUSTER2:
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n)
        a[n - 1] = (n % 4 == 0 || n % 4 == 1) ? Reciprocal(n) : 0.0f;
      break;
    default:
      for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) a[n - 1] = 0.0f;
      break;
  }
}

double FadeAndNormalise(float* a) {
  // The top 64 harmonics fade out linearly so that the highest sub-tables do
  // not end on an abrupt spectral edge.
  for (int32_t n = FADE_FIRST; n <= TABLE_HARMONICS; ++n)
    a[n - 1] = static_cast<float>(a[n - 1] * (1.0 - (n - FADE_FIRST) * 8 * (1.0 / 512)));

  double sum = 0.0;
  for (int32_t n = 1; n <= TABLE_HARMONICS; ++n)
    sum += std::fabs(static_cast<double>(a[n - 1])) / n;
  // An all-zero spectrum, as from an unknown number, stays zero and returns 0 instead of dividing
  // by zero.
  if (sum > 0.0) {
    const double scale = 1.0 / sum;
    for (int32_t n = 1; n <= TABLE_HARMONICS; ++n) a[n - 1] = static_cast<float>(a[n - 1] * scale);
  }
  return sum;
}

void BuildSineTable(SineTable* sine) {
  // Runs one entry past the cycle, to i = TABLE_CYCLE; peak amplitude 0.5.
  for (int32_t i = 0; i <= TABLE_CYCLE; ++i)
    sine->value[i] = static_cast<float>(0.5 * std::sin(i * (1.0 / 1024) * TWO_PI));
}

namespace {

// A set whose spectrum negates an earlier one's is that set negated, when
// that is exact (Ramp is Saw negated): a copy costs less than a synthesis.
bool MirrorEarlierSet(int32_t k) {
  // Only sets before k, which are already built, can be mirrored.
  for (int32_t e = 1; e < k; ++e) {
    if (IsNegatedSpectrum(g_spectra[e - 1], g_spectra[k - 1]) &&
        MirrorSet(g_spectra[e - 1], g_sine, g_sets[e - 1], &g_sets[k - 1]))
      return true;
  }
  return false;
}

}  // namespace

void BuildWaveTables(float* amplitudes) {
  BuildSineTable(&g_sine);
  g_directory.entry[0] = g_sine.value;
  for (int32_t k = 1; k <= HARMONIC_SET_COUNT; ++k) {
    g_directory.entry[k] = g_sets[k - 1].value;
    FillSpectrum(k, amplitudes);
    FadeAndNormalise(amplitudes);
    // MirrorEarlierSet reads this copy, so it must be stored first.
    std::memcpy(g_spectra[k - 1], amplitudes, sizeof g_spectra[k - 1]);
    if (!MirrorEarlierSet(k)) SynthesiseSet(amplitudes, g_sine, &g_sets[k - 1]);
  }
  for (int32_t k = 1; k <= HARMONIC_SET_COUNT; ++k)
    g_directory.entry[HARMONIC_SET_COUNT + k] = g_directory.entry[k];
}

const TableDirectory* EnsureWaveTables(float* amplitudes) {
  if (!g_built) {
    g_built = true;
    BuildWaveTables(amplitudes);
  }
  return &g_directory;
}

const TableDirectory* WaveTableDirectory() { return &g_directory; }
