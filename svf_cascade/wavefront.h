// The cascade run as a wavefront: while stage 0 reads sample n, stage j works
// on sample n - j. Every stage still reads its upstream neighbour's float
// output of the same sample, and each stage sees its samples in order, so the
// numbers are those of the plain per-sample loop; but neighbouring stages now
// work on different samples and can share one SSE2 register. Pair p holds
// stage 2p in its high lane and stage 2p + 1, one sample behind, in its low
// lane. With an odd number of stages the last pair's low lane runs a spare
// stage whose results are dropped.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "stage.h"

// The wavefront pays from this many samples per stage on.
constexpr int32_t SVF_WAVEFRONT_MIN_SAMPLES = 2;

// One sample through both stages of a pair; the outputs rounded to float.
template <SvfForm F>
inline __m128 SvfPairStep(__m128d& low, __m128d& band, __m128d x, __m128d f, __m128d damp) {
  const __m128d offset = _mm_set1_pd(static_cast<double>(SVF_OFFSET));
  low = low + f * band;
  const __m128d high = (x - low) - (damp * band + offset);
  band = band + f * high;
  return _mm_cvtpd_ps(SvfFormValue<F>(x, low, high, band));
}

// The coefficients of pair p's two samples at wavefront position n, |cutoff|
// of samples n - 2p - 1 (low lane) and n - 2p (high lane). A spare lane reads
// nothing: its sample may lie before the buffer.
template <bool PER_SAMPLE_CUTOFF, int32_t STAGES, size_t P>
inline __m128d SvfPairCoefficients(const float* cutoff, int32_t n, __m128d fixed) {
  if constexpr (!PER_SAMPLE_CUTOFF) {
    return fixed;
  } else if constexpr (2 * P + 1 == STAGES) {
    return _mm_set1_pd(std::fabs(cutoff[n - 2 * static_cast<int32_t>(P)]));
  } else {
    const float* two = cutoff + n - 2 * static_cast<int32_t>(P) - 1;
    const __m128d f =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(two))));
    return _mm_and_pd(f, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
  }
}

// Runs stages 0 .. STAGES - 1 over samples start .. start + count - 1, as
// SvfRunCascade does; needs count >= STAGES >= 2. The first and last
// STAGES - 1 samples, where the wavefront is only partly inside the range,
// run stage by stage.
template <SvfForm F, bool PER_SAMPLE_CUTOFF, int32_t STAGES, size_t... P>
void SvfRunWavefront(SvfStage* stages, const float* input, float* output, const float* cutoff,
                     float damp, int32_t start, int32_t count, std::index_sequence<P...>) {
  constexpr int32_t PAIRS = static_cast<int32_t>(sizeof...(P));
  static_assert(PAIRS == (STAGES + 1) / 2, "two stages per pair");
  const double d = damp;
  const double fixed_f = std::fabs(cutoff[start]);
  const auto coefficient = [&](int32_t i) {
    return PER_SAMPLE_CUTOFF ? static_cast<double>(std::fabs(cutoff[i])) : fixed_f;
  };
  const int32_t end = start + count;

  // The running values; the spare stage, if any, starts at rest.
  SvfRunning r[2 * PAIRS] = {};
  for (int32_t j = 0; j < STAGES; ++j) r[j] = {stages[j].band, stages[j].low};
  // carry[j]: the output of stage j that stage j + 1 reads next.
  float carry[2 * PAIRS] = {};

  // Ramp in: stage j runs samples start .. start + STAGES - 2 - j.
  for (int32_t i = 0; i + 1 < STAGES; ++i) {
    const double f = coefficient(start + i);
    float y = input[start + i];
    for (int32_t j = 0; j + i + 1 < STAGES; ++j) carry[j] = y = SvfStep<F>(r[j], y, f, d);
  }

  __m128d low[PAIRS] = {_mm_set_pd(r[2 * P].low, r[2 * P + 1].low)...};
  __m128d band[PAIRS] = {_mm_set_pd(r[2 * P].band, r[2 * P + 1].band)...};
  __m128d out[PAIRS] = {_mm_set_pd(carry[2 * P], carry[2 * P + 1])...};
  const __m128d damps = _mm_set1_pd(d);
  const __m128d fixed = _mm_set1_pd(fixed_f);
  for (int32_t n = start + STAGES - 1; n < end; ++n) {
    // Each stage's input is its upstream neighbour's output of the step
    // before; stage 0 reads the input sample.
    const __m128d x = _mm_set_sd(input[n]);
    const __m128d in[PAIRS] = {_mm_shuffle_pd(out[P], P == 0 ? x : out[P == 0 ? 0 : P - 1], 1)...};
    __m128 y[PAIRS];
    ((y[P] = SvfPairStep<F>(low[P], band[P], in[P],
                            SvfPairCoefficients<PER_SAMPLE_CUTOFF, STAGES, P>(cutoff, n, fixed),
                            damps)),
     ...);
    ((out[P] = _mm_cvtps_pd(y[P])), ...);
    // The last stage is the low lane of the last pair, or its high lane
    // when that pair has a spare.
    const __m128 last = y[PAIRS - 1];
    _mm_store_ss(output + n - STAGES + 1,
                 STAGES % 2 == 0 ? last : _mm_shuffle_ps(last, last, _MM_SHUFFLE(1, 1, 1, 1)));
  }
  ((r[2 * P].low = low[P][1], r[2 * P + 1].low = low[P][0], r[2 * P].band = band[P][1],
    r[2 * P + 1].band = band[P][0], carry[2 * P] = static_cast<float>(out[P][1]),
    carry[2 * P + 1] = static_cast<float>(out[P][0])),
   ...);

  // Ramp out: stages end - i .. STAGES - 1 still owe sample i.
  for (int32_t i = end - STAGES + 1; i < end; ++i) {
    const double f = coefficient(i);
    float y = carry[end - i - 1];
    for (int32_t j = end - i; j < STAGES; ++j) y = SvfStep<F>(r[j], y, f, d);
    output[i] = y;
  }
  for (int32_t j = 0; j < STAGES; ++j)
    stages[j] = {static_cast<float>(r[j].band), static_cast<float>(r[j].low)};
}
