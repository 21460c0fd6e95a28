// The runner shared by the peer benchmarks.
//   exe [Google Benchmark flags]   times every case (ns per sample counter)
//   exe --list                     name, kernel, role, contender, samples per call
//   exe --count NAME CALLS         runs CALLS calls of one case and nothing else,
//                                  for counting instructions under callgrind
#include <benchmark/benchmark.h>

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
    const long calls = std::atol(argv[3]);
    for (const auto& c : Cases()) {
      if (NameOf(c) != argv[2]) continue;
      auto call = c.make();
      for (long k = 0; k < calls; ++k) call();
      return 0;
    }
    std::fprintf(stderr, "no case named %s\n", argv[2]);
    return 1;
  }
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
