// The runner shared by the peer benchmarks.
//   exe [Google Benchmark flags]   times every case (ns per sample counter)
//   exe --list                     name, kernel, role, contender, samples per call
//   exe --count NAME CALLS         runs CALLS calls of one case and nothing else,
//                                  for counting instructions under callgrind
//   exe --pair BASE OTHER          times two cases in alternating slices and
//                                  prints the quartiles of OTHER / BASE
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_case.h"

namespace {

std::vector<PeerCase>& Cases() {
  static std::vector<PeerCase> cases;
  return cases;
}

std::string NameOf(const PeerCase& c) { return c.kernel + "|" + c.role + "|" + c.who; }

// The case of that name, or null after saying there is none.
const PeerCase* Find(const char* name) {
  for (const auto& c : Cases())
    if (NameOf(c) == name) return &c;
  std::fprintf(stderr, "no case named %s\n", name);
  return nullptr;
}

// Each slice times a run of calls of one case, then of the other, so that a
// change of clock or a neighbour's load between runs falls on both. The
// ratio of two medians taken minutes apart moves by 10 % and more on a
// shared machine; the quartiles of the slices' ratios move by 1 to 3 %.
int Pair(const char* base_name, const char* other_name) {
  constexpr int SLICES = 400;
  constexpr int CALLS = 200;
  const PeerCase* base = Find(base_name);
  const PeerCase* other = Find(other_name);
  if (base == nullptr || other == nullptr) return 1;
  std::function<void()> calls[2] = {base->make(), other->make()};
  std::vector<double> ratios;
  for (int slice = 0; slice < SLICES; ++slice) {
    double ns[2];
    for (int w = 0; w < 2; ++w) {
      const auto start = std::chrono::steady_clock::now();
      for (int k = 0; k < CALLS; ++k) calls[w]();
      ns[w] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                  .count();
    }
    ratios.push_back(ns[1] / ns[0]);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("%.3f %.3f %.3f\n", ratios[SLICES / 4], ratios[SLICES / 2], ratios[3 * SLICES / 4]);
  return 0;
}

}  // namespace

void AddPeerCase(PeerCase c) { Cases().push_back(std::move(c)); }

void PeerKeep(const void* data) { benchmark::DoNotOptimize(data); }

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& c : Cases()) {
      std::printf("%s\t%s\t%s\t%s\t%d\n", NameOf(c).c_str(), c.kernel.c_str(), c.role.c_str(),
                  c.who.c_str(), c.samples);
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
    const PeerCase* c = Find(argv[2]);
    if (c == nullptr) return 1;
    const long calls = std::atol(argv[3]);
    auto call = c->make();
    for (long k = 0; k < calls; ++k) call();
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--pair") == 0) return Pair(argv[2], argv[3]);
  for (const auto& c : Cases()) {
    benchmark::RegisterBenchmark(NameOf(c).c_str(), [&c](benchmark::State& state) {
      auto call = c.make();
      for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
      }
      if (c.samples > 0) {
        state.counters["per_sample"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * c.samples,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
      }
    })->Unit(c.samples > 0 ? benchmark::kMicrosecond : benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
