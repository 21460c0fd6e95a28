// Cost per sample of the filter kernels, called through the record's
// process entry exactly as a host calls it. Arguments: stages (1 or 8) and
// cutoff mode (0 static, 1 per sample).

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "svf_rig.h"

namespace {

constexpr int32_t BLOCK = 1024;

// The input a sine, the cutoff a slow sweep (read only when it streams).
SvfRig MakeRig(int16_t cascade, bool per_sample) {
  std::vector<float> input(BLOCK), cutoff(BLOCK);
  for (int32_t i = 0; i < BLOCK; ++i) {
    input[i] = static_cast<float>(0.5 * std::sin(0.01 * i));
    cutoff[i] = static_cast<float>(0.3 + 0.2 * std::sin(0.003 * i));
  }
  return SvfRig(cascade, std::move(input), std::move(cutoff), 0.5f, per_sample);
}

void BM_SvfKernel(benchmark::State& state) {
  const int16_t cascade = static_cast<int16_t>(state.range(0) - 1);
  SvfRig b = MakeRig(cascade, state.range(1) != 0);
  for (auto _ : state) {
    b.Block();
    benchmark::DoNotOptimize(b.output.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * BLOCK);
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the same recursion (low-pass form) as a plain loop, all stages
// per sample, on bare arrays, with no module, pins or state handling around it.
// Out of line, so that an instruction profile shows it as a function of its own.
template <int32_t STAGES, bool PER_SAMPLE>
[[gnu::noinline]] void SvfReferenceLoop(const float* input, float* output, const float* cutoff,
                                        int32_t count, double damp, double* band, double* low) {
  for (int32_t i = 0; i < count; ++i) {
    const double f = std::fabs(PER_SAMPLE ? cutoff[i] : cutoff[0]);
    float y = input[i];
    for (int32_t k = 0; k < STAGES; ++k) {
      const double x = y;
      low[k] = low[k] + f * band[k];
      const double high = (x - low[k]) - (damp * band[k] + static_cast<double>(1e-18f));
      band[k] = band[k] + f * high;
      y = static_cast<float>(low[k]);
    }
    output[i] = y;
  }
}

template <int32_t STAGES, bool PER_SAMPLE>
void BM_SvfReferenceLoop(benchmark::State& state) {
  std::vector<float> input(BLOCK), cutoff(BLOCK), output(BLOCK);
  for (int32_t i = 0; i < BLOCK; ++i) {
    input[i] = static_cast<float>(0.5 * std::sin(0.01 * i));
    cutoff[i] = static_cast<float>(0.3 + 0.2 * std::sin(0.003 * i));
  }
  double band[STAGES] = {}, low[STAGES] = {};
  const double damp = static_cast<float>(1.0 - 0.5);
  for (auto _ : state) {
    SvfReferenceLoop<STAGES, PER_SAMPLE>(input.data(), output.data(), cutoff.data(), BLOCK, damp,
                                         band, low);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * BLOCK);
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_TEMPLATE(BM_SvfReferenceLoop, 1, false);
BENCHMARK_TEMPLATE(BM_SvfReferenceLoop, 1, true);
BENCHMARK_TEMPLATE(BM_SvfReferenceLoop, 8, false);
BENCHMARK_TEMPLATE(BM_SvfReferenceLoop, 8, true);

BENCHMARK(BM_SvfKernel)
    ->ArgNames({"stages", "per_sample_cutoff"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({8, 0})
    ->Args({8, 1});

}  // namespace

BENCHMARK_MAIN();
