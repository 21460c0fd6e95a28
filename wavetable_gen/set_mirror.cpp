// A set whose spectrum is another's negated, written as that set negated.
//
// Negating every amplitude negates every product exactly, and a rounded sum of
// negated operands is the negated rounded sum, with two exceptions, both
// exact zeros: x + (-x) and +0 + (-0) give +0 whatever the signs. So the
// negated set is exact wherever no running sum of the first set is exactly
// zero; the one exception allowed is a position that reads sine 0 for every
// harmonic (0 and 1024) when sine 0 is zero and every amplitude has one sign:
// its sums are then zeros of a single sign, negated as well.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "wave_tables.h"

namespace {

bool BitsEqual(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

bool AllOneSign(const float* a) {
  for (int32_t n = 1; n < TABLE_HARMONICS; ++n)
    if (std::signbit(a[n]) != std::signbit(a[0])) return false;
  return true;
}

// Negates four entries; returns the mask of those that are ±0.
int32_t NegateFour(const float* from, float* to) {
  const __m128 v = _mm_loadu_ps(from);
  _mm_storeu_ps(to, _mm_xor_ps(v, _mm_set1_ps(-0.0f)));
  return _mm_movemask_ps(_mm_cmpeq_ps(v, _mm_setzero_ps()));
}

// Writes entries 0..1027 of `to` from `from`: 0..1024 negated, the padding
// +0. Returns whether entries 1..1023 are all non-zero.
bool NegateSubTable(const float* from, float* to) {
  int32_t zeros = NegateFour(from, to) & ~1;  // entry 0 is position 0's zero
  for (int32_t i = 4; i < TABLE_CYCLE; i += 4) zeros |= NegateFour(from + i, to + i);
  const float end = -from[TABLE_CYCLE];
  _mm_storeu_ps(to + TABLE_CYCLE, _mm_set_ps(0.0f, 0.0f, 0.0f, end));
  return zeros == 0;
}

}  // namespace

bool IsNegatedSpectrum(const float* a, const float* b) {
  for (int32_t n = 0; n < TABLE_HARMONICS; ++n)
    if (!BitsEqual(a[n], -b[n])) return false;
  return true;
}

bool MirrorSet(const float* a, const SineTable& sine, const HarmonicTableSet& from,
               HarmonicTableSet* to) {
  if (sine.value[0] != 0.0f || !AllOneSign(a)) return false;
  for (int32_t h = 0; h < TABLE_HARMONICS; ++h) {
    const int32_t start = h * TABLE_STRIDE;
    if (!NegateSubTable(from.value + start, to->value + start)) return false;
  }
  return true;
}
