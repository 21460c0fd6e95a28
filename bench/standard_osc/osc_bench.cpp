// The oscillator's kernels through the record's process entry, per sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "osc_rig.h"
#include "pitch.h"
#include "pitch_increments.h"
#include "wave_tables.h"

namespace {

constexpr int32_t BLOCK = 256;

enum Setup { BLOCK_PITCH, SAMPLE_PITCH, SYNCED, SYNCED_BLOCK, TOP_PITCH };

// Just under +31 V: some 668,000 cycles per sample at 44.1 kHz, so positions
// leave the 32-bit range within a few samples.
constexpr float TOP = 7935.3f / 2560.0f;

// On the process's own choice of vectors (AVX where there is AVX), or on the
// SSE2 loops, to show what AVX is worth.
void Run(benchmark::State& state, Setup setup, int16_t waveform,
         Vectors vectors = ChosenVectors()) {
  const Vectors chosen = ChosenVectors();
  ChooseVectors(vectors);
  OscRig rig(BLOCK);
  rig.Open();
  rig.StartLinked(true);
  rig.SetEnum(PIN_WAVEFORM, waveform);
  rig.SetAudio(PIN_PHASE, 0.3f);
  if (setup == TOP_PITCH) rig.SetAudio(PIN_PITCH, TOP);
  if (setup == SAMPLE_PITCH || setup == SYNCED) {
    // A fast rise from 440 Hz, an octave every 1000 samples, read per sample.
    rig.SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
    for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_PITCH)[k] = 0.5f + 0.0001f * k;
  }
  if (setup == SYNCED || setup == SYNCED_BLOCK) {
    // Two rising edges per block.
    rig.SetAudio(PIN_SYNC, 0.0f, PS_STREAMING);
    for (int32_t k = 0; k < BLOCK; ++k) rig.Buffer(PIN_SYNC)[k] = (k / 64) % 2 ? 0.5f : -0.5f;
  }
  SEModuleRecord* record = rig.record();
  for (auto _ : state) {
    record->process(record->object, 0, BLOCK);
    benchmark::DoNotOptimize(rig.Out()[BLOCK - 1]);
  }
  ChooseVectors(chosen);
  // Seconds per sample (printed with its SI prefix, e.g. "60n" = 60 ns).
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BlockPitchSine(benchmark::State& s) { Run(s, BLOCK_PITCH, 0); }
void BM_BlockPitchSaw(benchmark::State& s) { Run(s, BLOCK_PITCH, 1); }
void BM_BlockPitchPulseSaw(benchmark::State& s) { Run(s, BLOCK_PITCH, 11); }
void BM_SamplePitchSaw(benchmark::State& s) { Run(s, SAMPLE_PITCH, 1); }
void BM_SamplePitchPulseSaw(benchmark::State& s) { Run(s, SAMPLE_PITCH, 11); }
void BM_SyncedSamplePitchSaw(benchmark::State& s) { Run(s, SYNCED, 1); }
void BM_SyncedBlockPitchSaw(benchmark::State& s) { Run(s, SYNCED_BLOCK, 1); }
void BM_BlockPitchSawSSE2(benchmark::State& s) { Run(s, BLOCK_PITCH, 1, Vectors::SSE2); }
void BM_BlockPitchPulseSawSSE2(benchmark::State& s) { Run(s, BLOCK_PITCH, 11, Vectors::SSE2); }
void BM_SamplePitchSawSSE2(benchmark::State& s) { Run(s, SAMPLE_PITCH, 1, Vectors::SSE2); }
void BM_SamplePitchPulseSawSSE2(benchmark::State& s) { Run(s, SAMPLE_PITCH, 11, Vectors::SSE2); }
void BM_BlockPitchNoise(benchmark::State& s) { Run(s, BLOCK_PITCH, 255); }
void BM_TopPitchSaw(benchmark::State& s) { Run(s, TOP_PITCH, 1); }
void BM_TopPitchPulseSaw(benchmark::State& s) { Run(s, TOP_PITCH, 11); }

// The floors: the same reads as plain loops on bare arrays, positions known
// to stay in range, with no module, pins or mode handling around them. The
// loops stay out of line, so that an instruction profile shows each as a
// function of its own.
inline double ReferenceRead(const float* table, double position) {
  int32_t i = static_cast<int32_t>(position);
  double start = i;
  if (start > position) {
    --i;
    start -= 1.0;
  }
  const int32_t j = i & 1023;
  const double a = table[j];
  return a + (position - start) * (table[j + 1] - a);
}

[[gnu::noinline]] double SawReferenceLoop(const float* table, float* out, int32_t count, double q,
                                          double step) {
  for (int32_t k = 0; k < count; ++k, q += step)
    out[k] = static_cast<float>(ReferenceRead(table, q));
  return q;
}

[[gnu::noinline]] double PulseReferenceLoop(const float* table, const float* width, float* out,
                                            int32_t count, double q, double step) {
  for (int32_t k = 0; k < count; ++k, q += step)
    out[k] =
        static_cast<float>(ReferenceRead(table, width[k] * 1024.0 + q) - ReferenceRead(table, q));
  return q;
}

// 440 Hz at 44.1 kHz with 50 harmonics of the saw, as in the block-pitch runs.
void ReferenceRun(benchmark::State& state, bool pulse) {
  static float work[TABLE_HARMONICS];
  const float* table = EnsureWaveTables(work)->entry[1] + 49 * TABLE_STRIDE;
  std::vector<float> width(BLOCK, 0.3f), out(BLOCK);
  const double step = 440.0 / 44100.0 * 1024.0;
  double q = 0.3 * 1024.0;
  for (auto _ : state) {
    q = pulse ? PulseReferenceLoop(table, width.data(), out.data(), BLOCK, q, step)
              : SawReferenceLoop(table, out.data(), BLOCK, q, step);
    q -= 1024.0 * static_cast<int32_t>(q / 1024.0);
    benchmark::DoNotOptimize(out[BLOCK - 1]);
  }
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The per-sample pitch conversion alone, one call's worth: a vibrato (5 Hz,
// +-50 cents, at its steepest) stays on one pitch step for a hundred samples
// and more; a sweep of an octave every 1000 samples changes step every four;
// a frequency modulation (220 Hz, +-half an octave) on almost every sample.
enum class Motion { VIBRATO, SWEEP, FM };

void Conversion(benchmark::State& state, Motion motion, Vectors vectors) {
  if (vectors == Vectors::AVX && !AvxAvailable()) {
    state.SkipWithError("this processor has no AVX");
    return;
  }
  BuildPitchTables(44100.0f);
  std::vector<float> pitch(BLOCK), adjust(BLOCK, 0.0f), inc(BLOCK);
  std::vector<double> advance(BLOCK);
  for (int32_t k = 0; k < BLOCK; ++k) {
    const double t = 2.0 * 3.141592653589793 * k / 44100.0;
    pitch[k] = motion == Motion::SWEEP ? 0.5f + 0.0001f * k
               : motion == Motion::FM  ? 0.5f + 0.05f * static_cast<float>(std::sin(220.0 * t))
                                       : 0.5f + 0.00417f * static_cast<float>(std::sin(5.0 * t));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(OctaveIncrementsDown(pitch.data(), adjust.data(), inc.data(),
                                                  advance.data(), BLOCK, 1.0, 1024.0, vectors));
    benchmark::ClobberMemory();
  }
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ConversionVibratoSSE2(benchmark::State& s) {
  Conversion(s, Motion::VIBRATO, Vectors::SSE2);
}
void BM_ConversionVibratoAVX(benchmark::State& s) { Conversion(s, Motion::VIBRATO, Vectors::AVX); }
void BM_ConversionSweepSSE2(benchmark::State& s) { Conversion(s, Motion::SWEEP, Vectors::SSE2); }
void BM_ConversionSweepAVX(benchmark::State& s) { Conversion(s, Motion::SWEEP, Vectors::AVX); }
void BM_ConversionFmSSE2(benchmark::State& s) { Conversion(s, Motion::FM, Vectors::SSE2); }
void BM_ConversionFmAVX(benchmark::State& s) { Conversion(s, Motion::FM, Vectors::AVX); }

void BM_SawReferenceLoop(benchmark::State& s) { ReferenceRun(s, false); }
void BM_PulseReferenceLoop(benchmark::State& s) { ReferenceRun(s, true); }

BENCHMARK(BM_SawReferenceLoop);
BENCHMARK(BM_PulseReferenceLoop);
BENCHMARK(BM_BlockPitchSine);
BENCHMARK(BM_BlockPitchSaw);
BENCHMARK(BM_BlockPitchPulseSaw);
BENCHMARK(BM_SamplePitchSaw);
BENCHMARK(BM_SamplePitchPulseSaw);
BENCHMARK(BM_SyncedSamplePitchSaw);
BENCHMARK(BM_SyncedBlockPitchSaw);
BENCHMARK(BM_BlockPitchSawSSE2);
BENCHMARK(BM_BlockPitchPulseSawSSE2);
BENCHMARK(BM_SamplePitchSawSSE2);
BENCHMARK(BM_SamplePitchPulseSawSSE2);
BENCHMARK(BM_BlockPitchNoise);
BENCHMARK(BM_TopPitchSaw);
BENCHMARK(BM_TopPitchPulseSaw);
BENCHMARK(BM_ConversionVibratoSSE2);
BENCHMARK(BM_ConversionVibratoAVX);
BENCHMARK(BM_ConversionSweepSSE2);
BENCHMARK(BM_ConversionSweepAVX);
BENCHMARK(BM_ConversionFmSSE2);
BENCHMARK(BM_ConversionFmAVX);

}  // namespace

BENCHMARK_MAIN();
