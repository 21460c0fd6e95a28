// Linear interpolation in a 1024-sample cycle at any position, any sign, any
// size, in doubles up to the caller's one rounding to the output.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "table_link.h"

// A position moved by whole cycles to within one cycle of zero, exactly:
// whole cycles do not change what a lookup reads. Infinities and NaN name no
// place in the cycle and read its start. Out of line: only positions beyond
// the 32-bit range need it, and the sample loops stay short without it.
double WithinOneCycle(double position);

// For positions already known to lie within the 32-bit range (|position| <
// 2^31): the caller has bounded them, so nothing here tests the range.
inline double LookupInRange(const float* table, double position) {
  // Floor by truncation, one step down for negative fractions.
  int32_t i = static_cast<int32_t>(position);
  double start = i;
  if (start > position) {
    --i;
    start -= 1.0;
  }
  const double f = position - start;
  const int32_t j = i & TABLE_MASK;
  const double a = table[j];
  return a + f * (table[j + 1] - a);
}

// For positions known to lie in 0 <= position < 2^31, where truncation is
// the floor.
inline double LookupNonNegative(const float* table, double position) {
  const int32_t i = static_cast<int32_t>(position);
  const double f = position - i;
  const int32_t j = i & TABLE_MASK;
  const double a = table[j];
  return a + f * (table[j + 1] - a);
}

// Two positions at once, lane by lane the arithmetic of LookupInRange, or of
// LookupNonNegative when NON_NEGATIVE.
template <bool NON_NEGATIVE>
inline __m128d LookupTwo(const float* table, __m128d position) {
  __m128i i = _mm_cvttpd_epi32(position);
  __m128d start = _mm_cvtepi32_pd(i);
  if constexpr (!NON_NEGATIVE) {
    // One step down where truncation went up; the all-ones mask reads as -1.
    const __m128d up = _mm_cmpgt_pd(start, position);
    start = _mm_sub_pd(start, _mm_and_pd(up, _mm_set1_pd(1.0)));
    i = _mm_add_epi32(i, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
  }
  const __m128d f = _mm_sub_pd(position, start);
  const __m128i j = _mm_and_si128(i, _mm_set1_epi32(TABLE_MASK));
  const auto pair_at = [table](int32_t k) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + k));
  };
  // a0 a1 b0 b1: each lane's sample and the one after it.
  const __m128 ab = _mm_castsi128_ps(_mm_unpacklo_epi32(
      pair_at(_mm_cvtsi128_si32(j)), pair_at(_mm_cvtsi128_si32(_mm_srli_si128(j, 4)))));
  const __m128d a = _mm_cvtps_pd(ab);
  const __m128d b = _mm_cvtps_pd(_mm_movehl_ps(ab, ab));
  return _mm_add_pd(a, _mm_mul_pd(f, _mm_sub_pd(b, a)));
}

// Four positions at once on AVX, lane by lane the arithmetic of LookupTwo.
template <bool NON_NEGATIVE>
__attribute__((target("avx"))) inline __m256d LookupFour(const float* table, __m256d position) {
  __m128i i = _mm256_cvttpd_epi32(position);
  __m256d start = _mm256_cvtepi32_pd(i);
  if constexpr (!NON_NEGATIVE) {
    // One step down where truncation went up, and the index with it.
    const __m256d up = _mm256_cmp_pd(start, position, _CMP_GT_OS);
    start = _mm256_sub_pd(start, _mm256_and_pd(up, _mm256_set1_pd(1.0)));
    i = _mm256_cvttpd_epi32(start);
  }
  const __m256d f = _mm256_sub_pd(position, start);
  alignas(16) int32_t j[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(j), _mm_and_si128(i, _mm_set1_epi32(TABLE_MASK)));
  // The indices are read back from memory, which costs four loads. Left to
  // itself the compiler takes them out of the register instead, with three
  // shuffles on the port the conversions wait for: the loop of four then
  // takes some 15 % longer.
  asm("" : "+m"(j));
  // Each lane's sample and the one after it, two lanes to a register (a0 b0
  // a1 b1, a2 b2 a3 b3); the shuffles gather the four samples (a) and the
  // four after them (b).
  const auto two_lanes = [table](int32_t first, int32_t second) {
    return _mm_castsi128_ps(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + first)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + second))));
  };
  const __m128 low = two_lanes(j[0], j[1]);
  const __m128 high = two_lanes(j[2], j[3]);
  const __m256d a = _mm256_cvtps_pd(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256d b = _mm256_cvtps_pd(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm256_add_pd(a, _mm256_mul_pd(f, _mm256_sub_pd(b, a)));
}

inline double Lookup(const float* table, double position) {
  if (!(std::fabs(position) < 2147483648.0)) position = WithinOneCycle(position);
  return LookupInRange(table, position);
}
