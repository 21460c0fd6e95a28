// Polyphony through the substitute host: N voices, each a saw oscillator
// through an eight-stage low-pass whose cutoff a repeating envelope sweeps
// (the host has no amplifier module, so the envelope shapes the sound through
// the filter), at 44.1 kHz. Reported as the share of one core the patch takes:
// CPU seconds per second of audio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "io/patch_file.h"

namespace {

constexpr int32_t RATE = 44100;
constexpr int32_t CHUNK = RATE / 10;   // samples run per iteration
constexpr int32_t GROUP_VOICES = 128;  // the most voices one group holds
constexpr int32_t MAX_GROUPS = 8;

std::string Str(double value) { return std::to_string(value); }
std::string Str(int32_t value) { return std::to_string(value); }

// One voice group (its own oscillator, envelope and filter) per 128 voices,
// every oscillator linked to the one table generator.
std::string PolyPatch(int32_t voices, int32_t block) {
  std::string modules = R"({"name": "tables", "library": "wavetable_gen"})";
  std::string connections;
  std::string groups;
  std::string timeline;
  const int32_t group_count = (voices + GROUP_VOICES - 1) / GROUP_VOICES;
  for (int32_t g = 0; g < group_count; ++g) {
    const std::string n = Str(g);
    const int32_t size = std::min(GROUP_VOICES, voices - g * GROUP_VOICES);
    modules += R"json(,
    {"name": "osc)json" +
               n + R"json(", "library": "standard_osc",
     "pins": {"Waveform": "Saw", "Active": "ON", "Limit Freq System": "A"}},
    {"name": "env)json" +
               n + R"json(", "library": "envelope_editor",
     "pins": {"#0": {"start_level": 0.0, "sustain": "OFF", "repeat": "Start", "active_stages": 2,
                     "stages": [{"level": 8.0, "time": 0.3, "shape": "S_Crv"},
                                {"level": 0.5, "time": 0.7, "shape": "Inv.Exp2"}]},
              "Time Mode": "Time(s)", "Active": "ON"}},
    {"name": "filt)json" +
               n + R"json(", "library": "svf_cascade",
     "pins": {"Active": "ON", "Filter Choice": "Lpf", "Cascade": "8", "Res Balancing": "Auto",
              "Res 0-10v": 2.0}})json";
    connections += std::string(g ? "," : "") + R"json(
    {"from": ["tables", "QV_Osc_Link_1k512"], "to": ["osc)json" +
                   n + R"json(", "QV_Osc_Link_1k512"]},
    {"from": "osc)json" +
                   n + R"json(.Wave.Out", "to": "filt)json" + n + R"json(.Audio_in"},
    {"from": "env)json" +
                   n + R"json(.Env.Out", "to": "filt)json" + n +
                   R"json(.Cutoff (0-10v coeff)"})json";
    groups += std::string(g ? "," : "") + R"json(
    {"name": "notes)json" +
              n + R"json(", "voices": )json" + Str(size) + R"json(, "modules": ["osc)json" + n +
              R"json(", "env)json" + n + R"json(", "filt)json" + n +
              R"json("], "gate": ["env)json" + n + R"json(", "Gate/Trigger"]})json";
    for (int32_t v = 0; v < size; ++v) {
      // Pitches spread over three octaves; notes start a little apart.
      const int32_t k = g * GROUP_VOICES + v;
      const std::string time = Str(0.001 * k);
      timeline += std::string(k ? "," : "") + "\n    {\"time\": " + time + ", \"set\": [\"osc" + n +
                  "\", \"Pitch\"], \"value\": " + Str(3.0 + (k % 36) / 12.0) +
                  ", \"voice\": " + Str(v) + "}," + "\n    {\"time\": " + time +
                  ", \"gate\": \"on\", \"group\": \"notes" + n + "\", \"voice\": " + Str(v) + "}";
    }
  }
  return "{\n  \"sample_rate\": " + Str(RATE) + ",\n  \"block_size\": " + Str(block) +
         ",\n  \"modules\": [\n    " + modules + "\n  ],\n  \"connections\": [" + connections +
         "\n  ],\n  \"groups\": [" + groups + "\n  ],\n  \"timeline\": [" + timeline + "\n  ]\n}\n";
}

// Arguments: voices, host block size.
void BM_Polyphony(benchmark::State& state) {
  const auto voices = static_cast<int32_t>(state.range(0));
  const auto block = static_cast<int32_t>(state.range(1));
  if (voices > GROUP_VOICES * MAX_GROUPS) {
    state.SkipWithError("too many voices");
    return;
  }
  modhost::Patch patch;
  modhost::PatchOptions options;
  options.source_name = "polyphony";
  options.library_dirs = {POLY_LIBRARY_DIRS};
  modhost::LoadPatch(patch, PolyPatch(voices, block), options);
  modhost::Engine& host = patch.Live();
  host.SetLogging(false);
  host.Run(RATE / 2);  // every note started, every envelope under way
  for (auto _ : state) host.Run(CHUNK);
  // CPU seconds per second of audio: the share of one core.
  state.counters["core_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * CHUNK / RATE,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Polyphony)
    ->ArgNames({"voices", "block"})
    ->Args({1, 64})
    ->Args({16, 64})
    ->Args({64, 64})
    ->Args({256, 64})
    ->Args({64, 256})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
