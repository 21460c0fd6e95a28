// Additive synthesis of one harmonic table set with SSE2 doubles.
//
// Every position keeps one running double sum that adds harmonics 1..512 in
// order, each product double(sine) * double(a(n)) and each partial sum rounded
// to float when stored; only the schedule differs from a position-by-position
// build. Positions i and i + 512 share one register: harmonic n reads sine
// indices j = (n * i) mod 1024 and j + 512 n, that is j again for even n and
// j + 512 for odd n, so one aligned load from a table of sine pairs feeds both.
// Silent harmonics, which would add only zeros, repeat the sub-table before.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "wave_tables.h"

namespace {

constexpr int32_t HALF = TABLE_CYCLE / 2;

// Harmonics added per pass over the sums.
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
// Per harmonic of a pass and position pair: where its sine pair lies.
alignas(16) int32_t g_offsets[PASS][HALF];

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

// The byte offsets into g_sine_pairs of the pairs that harmonic m reads at
// position pairs 0..511, in the table of its parity: worked out four at a time
// before a pass, so that the pass itself only loads them.
void FillOffsets(int32_t* offsets, int32_t m) {
  const int32_t step = 16 * m;
  const __m128i mask = _mm_set1_epi32(PAIR_BYTES_MASK);
  const __m128i table = _mm_set1_epi32((m & 1) * static_cast<int32_t>(sizeof g_sine_pairs[0]));
  const __m128i advance = _mm_set1_epi32(BLOCK * step);
  __m128i offset = _mm_setr_epi32(0, step, 2 * step, 3 * step);
  for (int32_t i = 0; i < HALF; i += BLOCK) {
    offset = _mm_and_si128(offset, mask);
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets + i), _mm_or_si128(offset, table));
    offset = _mm_add_epi32(offset, advance);
  }
}

// One harmonic of a pass.
struct Harmonic {
  __m128d amplitude;
  const int32_t* offsets;  // its row of g_offsets
  float* row;              // its sub-table
};

inline __m128d SinePairAt(int32_t offset) {
  return _mm_load_pd(
      reinterpret_cast<const double*>(reinterpret_cast<const char*>(g_sine_pairs) + offset));
}

// Asks for the line PREFETCH_AHEAD floats past `at`, so that the stores do not
// wait for each new line of a sub-table in turn. Integer arithmetic: near the
// end of the last sub-table that address lies past the set, which a prefetch
// may name (it never faults) but a pointer may not.
inline void Prefetch(const float* at) {
  const uintptr_t ahead = reinterpret_cast<uintptr_t>(at) + PREFETCH_AHEAD * sizeof(float);
  _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
}

// Adds harmonic h to the sums of positions i..i+3 and i+512..i+515 and stores
// them into its sub-table. With `kEnd` (the step at i = 0) it also writes
// entries 1024..1027: entry 0 again (position 1024 reads the same sines as
// position 0) and the zero padding. `kLine`: the step starts a cache line of
// each half and asks for the lines ahead.
template <bool kEnd, bool kLine>
inline void AddHarmonic(Block& b, const Harmonic& h, int32_t i) {
  const int32_t* offset = h.offsets + i;
  const __m128d amplitude = h.amplitude;
  b.s0 = _mm_add_pd(b.s0, _mm_mul_pd(SinePairAt(offset[0]), amplitude));
  b.s1 = _mm_add_pd(b.s1, _mm_mul_pd(SinePairAt(offset[1]), amplitude));
  b.s2 = _mm_add_pd(b.s2, _mm_mul_pd(SinePairAt(offset[2]), amplitude));
  b.s3 = _mm_add_pd(b.s3, _mm_mul_pd(SinePairAt(offset[3]), amplitude));
  // (i, i+1, i+512, i+513) and (i+2, i+3, i+514, i+515).
  const __m128 low = _mm_unpacklo_ps(_mm_cvtpd_ps(b.s0), _mm_cvtpd_ps(b.s1));
  const __m128 high = _mm_unpacklo_ps(_mm_cvtpd_ps(b.s2), _mm_cvtpd_ps(b.s3));
  // Unaligned forms: a set need not be 16-byte aligned (the process-wide ones
  // are, and then these cost no more than aligned stores).
  float* row = h.row;
  _mm_storeu_ps(row + i, _mm_movelh_ps(low, high));
  _mm_storeu_ps(row + i + HALF, _mm_movehl_ps(high, low));
  if (kLine) {
    Prefetch(row + i);
    Prefetch(row + i + HALF);
  }
  if (kEnd) _mm_storeu_ps(row + TABLE_CYCLE, _mm_move_ss(_mm_setzero_ps(), low));
}

// Positions i..i+3 and their partners through the K harmonics of a pass, the
// sums held in registers meanwhile.
template <int32_t K, bool kEnd, bool kLine>
inline void PassStep(const Harmonic* h, int32_t i) {
  static_assert(K >= 1 && K <= PASS, "up to four harmonics per pass");
  Block b{_mm_load_pd(g_sums[i]), _mm_load_pd(g_sums[i + 1]), _mm_load_pd(g_sums[i + 2]),
          _mm_load_pd(g_sums[i + 3])};
  AddHarmonic<kEnd, kLine>(b, h[0], i);
  if (K > 1) AddHarmonic<kEnd, kLine>(b, h[1], i);
  if (K > 2) AddHarmonic<kEnd, kLine>(b, h[2], i);
  if (K > 3) AddHarmonic<kEnd, kLine>(b, h[3], i);
  _mm_store_pd(g_sums[i], b.s0);
  _mm_store_pd(g_sums[i + 1], b.s1);
  _mm_store_pd(g_sums[i + 2], b.s2);
  _mm_store_pd(g_sums[i + 3], b.s3);
}

// Steps per cache line of a sub-table's half.
constexpr int32_t LINE_STEPS = 64 / (BLOCK * sizeof(float));

// K harmonics over every position, a cache line of each half at a time.
template <int32_t K>
void Pass(const Harmonic* h) {
  static_assert(LINE_STEPS == 4, "four steps per line");
  for (int32_t i = 0; i < HALF; i += LINE_STEPS * BLOCK) {
    if (i == 0)
      PassStep<K, true, true>(h, i);
    else
      PassStep<K, false, true>(h, i);
    PassStep<K, false, false>(h, i + BLOCK);
    PassStep<K, false, false>(h, i + 2 * BLOCK);
    PassStep<K, false, false>(h, i + 3 * BLOCK);
  }
}

void RunPass(const Harmonic* h, int32_t count) {
  switch (count) {
    case 1:
      return Pass<1>(h);
    case 2:
      return Pass<2>(h);
    case 3:
      return Pass<3>(h);
    default:
      return Pass<4>(h);
  }
}

// A silent harmonic (amplitude ±0) adds ±0, which leaves every running sum's
// bits as they are, except -0 plus +0, which is +0. A sum is -0 only while
// every product before was -0, so once no sum is -0 none becomes -0 again.
bool AnySumIsNegativeZero() {
  for (int32_t i = 0; i < HALF; ++i)
    for (double v : g_sums[i])
      if (v == 0.0 && std::signbit(v)) return true;
  return false;
}

// Harmonics first..end-1: the sounding ones go through one pass, each silent
// one repeats the sub-table before it.
struct PassPlan {
  Harmonic sounding[PASS];
  int32_t count = 0;
  int32_t first = 0, end = 0;
};

// From harmonic `first` up to the fourth sounding one. A silent harmonic is
// skipped only once it provably changes no sum; until then it sounds.
PassPlan PlanPass(const float* a, int32_t first, float* set, bool* may_hold_negative_zero) {
  PassPlan plan;
  plan.first = first;
  int32_t m = first;
  for (; plan.count < PASS && m <= TABLE_HARMONICS; ++m) {
    const bool silent = a[m - 1] == 0.0f;
    if (silent && *may_hold_negative_zero) *may_hold_negative_zero = AnySumIsNegativeZero();
    if (silent && !*may_hold_negative_zero) continue;
    FillOffsets(g_offsets[plan.count], m);
    plan.sounding[plan.count] =
        Harmonic{_mm_set1_pd(a[m - 1]), g_offsets[plan.count], set + (m - 1) * TABLE_STRIDE};
    ++plan.count;
  }
  plan.end = m;
  return plan;
}

// After the pass, in order: harmonic 1 always sounds, so every silent one has
// a sub-table before it.
void RepeatSilentSubTables(const PassPlan& plan, float* set) {
  int32_t k = 0;
  for (int32_t m = plan.first; m < plan.end; ++m) {
    float* row = set + (m - 1) * TABLE_STRIDE;
    if (k < plan.count && plan.sounding[k].row == row) {
      ++k;
      continue;
    }
    std::memcpy(row, row - TABLE_STRIDE, sizeof(float) * TABLE_STRIDE);
  }
}

}  // namespace

void SynthesiseSet(const float* a, const SineTable& sine, HarmonicTableSet* set) {
  FillSinePairs(sine);
  ClearSums();
  bool may_hold_negative_zero = true;
  for (int32_t m = 1; m <= TABLE_HARMONICS;) {
    const PassPlan plan = PlanPass(a, m, set->value, &may_hold_negative_zero);
    if (plan.count > 0) RunPass(plan.sounding, plan.count);
    RepeatSilentSubTables(plan, set->value);
    m = plan.end;
  }
}
