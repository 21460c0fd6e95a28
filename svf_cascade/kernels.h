// The state-variable recursion of the filter stages. Running values are held
// in double for the whole call; only the stored state and the output samples
// are rounded to float. The output form, the cutoff mode and the number of
// stages are template parameters, so each combination is one loop body with
// no tests inside.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "stage.h"
#include "wavefront.h"

// Runs every stage over samples start .. start + count - 1, all stages per
// sample: stage k reads stage k - 1's float output of the same sample, which
// gives the numbers of running the stages one after another over the range,
// while the stages' recursions overlap instead of waiting for each other.
// input and output may be the same buffer: each input sample is read before
// its output is written. With PER_SAMPLE_CUTOFF the coefficient is
// |cutoff[i]| at every sample, otherwise |cutoff[start]| for the whole range.
template <SvfForm F, bool PER_SAMPLE_CUTOFF, size_t... K>
inline void SvfRunCascade(SvfStage* stages, const float* input, float* output, const float* cutoff,
                          float damp, int32_t start, int32_t count, std::index_sequence<K...>) {
  const double d = damp;
  const double fixed_f = std::fabs(cutoff[start]);
  SvfRunning r[sizeof...(K)] = {{stages[K].band, stages[K].low}...};
  const int32_t end = start + count;
  for (int32_t i = start; i < end; ++i) {
    const double f = PER_SAMPLE_CUTOFF ? static_cast<double>(std::fabs(cutoff[i])) : fixed_f;
    float y = input[i];
    ((y = SvfStep<F>(r[K], y, f, d)), ...);
    output[i] = y;
  }
  ((stages[K].band = static_cast<float>(r[K].band), stages[K].low = static_cast<float>(r[K].low)),
   ...);
}

// Two or more stages run as a wavefront, two stages per instruction, once the
// range is long enough for that to outweigh ramping the wavefront in and out.
template <SvfForm F, bool PER_SAMPLE_CUTOFF, int32_t STAGES>
void SvfCascadeKernel(SvfStage* stages, const float* input, float* output, const float* cutoff,
                      float damp, int32_t start, int32_t count) {
  if (STAGES > 1 && count >= SVF_WAVEFRONT_MIN_SAMPLES * STAGES)
    SvfRunWavefront<F, PER_SAMPLE_CUTOFF, STAGES>(stages, input, output, cutoff, damp, start, count,
                                                  std::make_index_sequence<(STAGES + 1) / 2>());
  else
    SvfRunCascade<F, PER_SAMPLE_CUTOFF>(stages, input, output, cutoff, damp, start, count,
                                        std::make_index_sequence<STAGES>());
}

using SvfKernel = void (*)(SvfStage* stages, const float* input, float* output, const float* cutoff,
                           float damp, int32_t start, int32_t count);

template <SvfForm F, bool PER_SAMPLE_CUTOFF, size_t... N>
constexpr std::array<SvfKernel, sizeof...(N)> SvfKernelsByStages(std::index_sequence<N...>) {
  return {&SvfCascadeKernel<F, PER_SAMPLE_CUTOFF, static_cast<int32_t>(N) + 1>...};
}

// The kernel for a form, a cutoff mode and 1..8 stages, chosen once per call.
template <SvfForm F>
SvfKernel SvfSelectKernel(bool per_sample_cutoff, int32_t stages) {
  static constexpr std::array<SvfKernel, SVF_MAX_STAGES> STATIC_CUTOFF =
      SvfKernelsByStages<F, false>(std::make_index_sequence<SVF_MAX_STAGES>());
  static constexpr std::array<SvfKernel, SVF_MAX_STAGES> PER_SAMPLE =
      SvfKernelsByStages<F, true>(std::make_index_sequence<SVF_MAX_STAGES>());
  return (per_sample_cutoff ? PER_SAMPLE : STATIC_CUTOFF)[stages - 1];
}

// A recursion driven beyond its stable band grows to infinity and then NaN;
// such a stage would stay broken for ever and feed NaN downstream, so it
// restarts from rest. Finite states are left exactly as they are.
inline void SvfClearBrokenStages(SvfStage* stages, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    if (!std::isfinite(stages[k].band) || !std::isfinite(stages[k].low)) {
      stages[k].band = 0.0f;
      stages[k].low = 0.0f;
    }
  }
}

// Number of stages for a cascade list index; a value outside the list never
// runs more stages than the state holds.
inline int32_t SvfStageCount(int32_t cascade) {
  if (cascade < 0) return 1;
  if (cascade >= SVF_MAX_STAGES) return SVF_MAX_STAGES;
  return cascade + 1;
}
