// Additive synthesis of one harmonic table set with SSE2 doubles.
//
// Every position keeps one running double sum that adds harmonics 1..512 in
// order, each product double(sine) * double(a(n)) and each partial sum rounded
// to float when stored; only the schedule differs from a position-by-position
// build. Positions i and i + 512 share one register: harmonic n reads sine
// indices j = (n * i) mod 1024 and j + 512 n, that is j again for even n and
// j + 512 for odd n, so one aligned load from a table of sine pairs feeds both.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "wave_tables.h"

namespace {

constexpr int32_t HALF = TABLE_CYCLE / 2;

// Harmonics added per pass over the sums; 512 is a multiple of it.
constexpr int32_t PASS = 4;
// Position pairs per step: four consecutive positions make one 16-byte store
// into each half of a sub-table.
constexpr int32_t BLOCK = 4;

// Floats ahead of the stores at which a step asks for the sub-table's lines.
constexpr int32_t PREFETCH_AHEAD = 32;

// [n odd][j]: the sines that harmonic n reads at positions i and i + 512 when
// (n * i) mod 1024 = j. 32 KB: stays in the first-level cache.
alignas(16) double g_sine_pairs[2][TABLE_CYCLE][2];
// The running sums of positions i and i + 512, side by side.
alignas(16) double g_sums[HALF][2];

// Pair j as a byte offset: (n * i) mod 1024 pairs is (16 n * i) mod 16384 bytes.
constexpr int32_t PAIR_BYTES_MASK = TABLE_MASK * 16;

void FillSinePairs(const SineTable& sine) {
  for (int32_t j = 0; j < TABLE_CYCLE; ++j) {
    g_sine_pairs[0][j][0] = sine.value[j];
    g_sine_pairs[0][j][1] = sine.value[j];
    g_sine_pairs[1][j][0] = sine.value[j];
    g_sine_pairs[1][j][1] = sine.value[(j + HALF) & TABLE_MASK];
  }
}

// -0 is the one start that leaves the first product's bits unchanged, the sign
// of a zero product included.
void ClearSums() {
  const __m128d start = _mm_set1_pd(-0.0);
  for (int32_t i = 0; i < HALF; ++i) _mm_store_pd(g_sums[i], start);
}

// The sums of four consecutive position pairs, in registers during a step.
struct Block {
  __m128d s0, s1, s2, s3;
};

inline __m128d SinePair(const char* pairs, int32_t offset) {
  return _mm_load_pd(reinterpret_cast<const double*>(pairs + (offset & PAIR_BYTES_MASK)));
}

// Adds harmonic m to the sums of positions i..i+3 and i+512..i+515 and stores
// them into its sub-table `row`. With `kEnd` (the step at i = 0) it also writes
// entries 1024..1027: entry 0 again (position 1024 reads the same sines as
// position 0) and the zero padding.
template <bool kEnd>
inline void AddHarmonic(Block& b, int32_t m, const __m128d& amplitude, float* row, int32_t i) {
  const char* pairs = reinterpret_cast<const char*>(g_sine_pairs[m & 1]);
  const int32_t step = m * 16;
  const int32_t offset = step * i;
  b.s0 = _mm_add_pd(b.s0, _mm_mul_pd(SinePair(pairs, offset), amplitude));
  b.s1 = _mm_add_pd(b.s1, _mm_mul_pd(SinePair(pairs, offset + step), amplitude));
  b.s2 = _mm_add_pd(b.s2, _mm_mul_pd(SinePair(pairs, offset + 2 * step), amplitude));
  b.s3 = _mm_add_pd(b.s3, _mm_mul_pd(SinePair(pairs, offset + 3 * step), amplitude));
  // (i, i+1, i+512, i+513) and (i+2, i+3, i+514, i+515).
  const __m128 low = _mm_unpacklo_ps(_mm_cvtpd_ps(b.s0), _mm_cvtpd_ps(b.s1));
  const __m128 high = _mm_unpacklo_ps(_mm_cvtpd_ps(b.s2), _mm_cvtpd_ps(b.s3));
  // Unaligned forms: a set need not be 16-byte aligned (the process-wide ones
  // are, and then these cost no more than aligned stores).
  _mm_storeu_ps(row + i, _mm_movelh_ps(low, high));
  _mm_storeu_ps(row + i + HALF, _mm_movehl_ps(high, low));
  // Asks for the lines two steps ahead, so that the stores do not wait for
  // each new line of the sub-table in turn. A prefetch never faults, even
  // past the end of the last sub-table.
  _mm_prefetch(reinterpret_cast<const char*>(row + i + PREFETCH_AHEAD), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(row + i + HALF + PREFETCH_AHEAD), _MM_HINT_T0);
  if (kEnd) _mm_storeu_ps(row + TABLE_CYCLE, _mm_move_ss(_mm_setzero_ps(), low));
}

// Positions i..i+3 and their partners through harmonics n..n+3, the sums held
// in registers meanwhile.
template <bool kEnd>
inline void PassStep(const __m128d* amplitudes, int32_t n, float* rows, int32_t i) {
  static_assert(PASS == 4, "one call per harmonic of the pass");
  Block b{_mm_load_pd(g_sums[i]), _mm_load_pd(g_sums[i + 1]), _mm_load_pd(g_sums[i + 2]),
          _mm_load_pd(g_sums[i + 3])};
  AddHarmonic<kEnd>(b, n, amplitudes[0], rows, i);
  AddHarmonic<kEnd>(b, n + 1, amplitudes[1], rows + TABLE_STRIDE, i);
  AddHarmonic<kEnd>(b, n + 2, amplitudes[2], rows + 2 * TABLE_STRIDE, i);
  AddHarmonic<kEnd>(b, n + 3, amplitudes[3], rows + 3 * TABLE_STRIDE, i);
  _mm_store_pd(g_sums[i], b.s0);
  _mm_store_pd(g_sums[i + 1], b.s1);
  _mm_store_pd(g_sums[i + 2], b.s2);
  _mm_store_pd(g_sums[i + 3], b.s3);
}

// Harmonics n..n+3 over every position; `rows` is sub-table n-1. The
// amplitudes wait in memory as pairs: the eight vector registers are taken by
// the sums and their products.
void Pass(const float* a, int32_t n, float* rows) {
  __m128d amplitudes[PASS];
  for (int32_t k = 0; k < PASS; ++k) amplitudes[k] = _mm_set1_pd(a[n - 1 + k]);
  PassStep<true>(amplitudes, n, rows, 0);
  for (int32_t i = BLOCK; i < HALF; i += BLOCK) PassStep<false>(amplitudes, n, rows, i);
}

}  // namespace

void SynthesiseSet(const float* a, const SineTable& sine, HarmonicTableSet* set) {
  FillSinePairs(sine);
  ClearSums();
  for (int32_t n = 1; n <= TABLE_HARMONICS; n += PASS)
    Pass(a, n, set->value + (n - 1) * TABLE_STRIDE);
}
