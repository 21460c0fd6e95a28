// The oscillator's table kernels next to a plain table-lookup loop and to the
// peers' sine and band-limited sawtooth oscillators.
#include <cmath>
#include <memory>
#include <vector>

#include "osc_rig.h"
#include "peer_case.h"
#include "table_link.h"

#ifdef HAVE_FAUST
#include "faust_base.h"
#include "faust_osc.h"
#include "faust_saw.h"
#endif
#ifdef HAVE_STK
#include <stk/BlitSaw.h>
#include <stk/SineWave.h>
#endif

namespace {

constexpr int32_t BLOCK = 256;
constexpr double RATE = 44100.0;
constexpr double HZ = 440.0;

enum class Mode { BLOCK_PITCH, SWEEP, VIBRATO, FM };

// Pitch read per sample, volts per octave / 10. The sweep rises an octave
// every 1000 samples, some 65 pitch steps per block; the vibrato (5 Hz,
// +-50 cents around 440 Hz) is shown at its steepest, through its centre;
// the frequency modulation (220 Hz, +-half an octave) changes step on
// almost every sample.
float SamplePitch(Mode mode, int32_t k) {
  const double t = 2.0 * 3.141592653589793 * k / RATE;
  if (mode == Mode::SWEEP) return 0.5f + 0.0001f * k;
  if (mode == Mode::FM) return 0.5f + 0.05f * static_cast<float>(std::sin(220.0 * t));
  return 0.5f + 0.00417f * static_cast<float>(std::sin(5.0 * t));
}

// Our module through its record, set up as a host would: linked tables,
// the waveform chosen, pitch per block or streaming.
std::function<void()> Ours(int16_t waveform, Mode mode) {
  auto rig = std::make_shared<OscRig>(BLOCK);
  rig->Open();
  rig->StartLinked(true);
  rig->SetEnum(PIN_WAVEFORM, waveform);
  rig->SetAudio(PIN_PHASE, 0.3f);
  if (mode != Mode::BLOCK_PITCH) {
    rig->SetAudio(PIN_PITCH, 0.5f, PS_STREAMING);
    for (int32_t k = 0; k < BLOCK; ++k) rig->Buffer(PIN_PITCH)[k] = SamplePitch(mode, k);
  }
  return [rig] {
    SEModuleRecord* record = rig->record();
    record->process(record->object, 0, BLOCK);
    PeerKeep(rig->Out());
  };
}

// One cycle of a waveform with the guard sample a lookup reads past the end.
std::vector<float> Cycle(bool sine) {
  std::vector<float> table(TABLE_CYCLE + 1);
  for (int32_t i = 0; i <= TABLE_CYCLE; ++i) {
    const double p = static_cast<double>(i % TABLE_CYCLE) / TABLE_CYCLE;
    table[i] = static_cast<float>(sine ? std::sin(2.0 * 3.141592653589793 * p) : 1.0 - 2.0 * p);
  }
  return table;
}

// The floor: a phase in table samples, truncated, masked and interpolated,
// with nothing else around it.
struct FloorState {
  std::vector<float> table;
  std::vector<float> width = std::vector<float>(BLOCK, 0.3f);
  std::vector<float> pitch = std::vector<float>(BLOCK);
  std::vector<float> inc = std::vector<float>(BLOCK);
  std::vector<float> out = std::vector<float>(BLOCK);
  double q = 0.0;
};

inline double Read(const float* table, double q) {
  const int32_t i = static_cast<int32_t>(q);
  const double f = q - i;
  const int32_t j = i & TABLE_MASK;
  const double a = table[j];
  return a + f * (table[j + 1] - a);
}

std::function<void()> FloorLookup(bool sine) {
  auto s = std::make_shared<FloorState>();
  s->table = Cycle(sine);
  return [s] {
    const double step = HZ / RATE * TABLE_CYCLE;
    const float* table = s->table.data();
    double q = s->q;
    for (int32_t k = 0; k < BLOCK; ++k) {
      s->out[k] = static_cast<float>(Read(table, q));
      q += step;
    }
    s->q = q - TABLE_CYCLE * std::floor(q / TABLE_CYCLE);
    PeerKeep(s->out.data());
  };
}

std::function<void()> FloorPulse() {
  auto s = std::make_shared<FloorState>();
  s->table = Cycle(false);
  return [s] {
    const double step = HZ / RATE * TABLE_CYCLE;
    const float* table = s->table.data();
    const float* width = s->width.data();
    double q = s->q;
    for (int32_t k = 0; k < BLOCK; ++k) {
      s->out[k] = static_cast<float>(Read(table, width[k] * TABLE_CYCLE + q) - Read(table, q));
      q += step;
    }
    s->q = q - TABLE_CYCLE * std::floor(q / TABLE_CYCLE);
    PeerKeep(s->out.data());
  };
}

// Per-sample pitch: the increments from the pitch buffer first, then the
// lookups, as two plain loops.
std::function<void()> FloorSamplePitch(Mode mode) {
  auto s = std::make_shared<FloorState>();
  s->table = Cycle(false);
  for (int32_t k = 0; k < BLOCK; ++k) s->pitch[k] = SamplePitch(mode, k);
  return [s] {
    const double factor = HZ / RATE / 0.5 * TABLE_CYCLE;
    for (int32_t k = 0; k < BLOCK; ++k) s->inc[k] = static_cast<float>(s->pitch[k] * factor);
    const float* table = s->table.data();
    double q = s->q;
    for (int32_t k = 0; k < BLOCK; ++k) {
      s->out[k] = static_cast<float>(Read(table, q));
      q += s->inc[k];
    }
    s->q = q - TABLE_CYCLE * std::floor(q / TABLE_CYCLE);
    PeerKeep(s->out.data());
  };
}

#ifdef HAVE_FAUST
template <class Dsp>
std::function<void()> Faust() {
  struct State {
    Dsp dsp;
    std::vector<float> out = std::vector<float>(BLOCK);
  };
  auto s = std::make_shared<State>();
  s->dsp.init(static_cast<int>(RATE));
  UI ui;
  s->dsp.buildUserInterface(&ui);
  *ui.zones["freq"] = static_cast<float>(HZ);
  return [s] {
    float* outs[1] = {s->out.data()};
    s->dsp.compute(BLOCK, nullptr, outs);
    PeerKeep(s->out.data());
  };
}
#endif

#ifdef HAVE_STK
template <class Osc>
std::function<void()> Stk() {
  struct State {
    Osc osc;
    std::vector<float> out = std::vector<float>(BLOCK);
  };
  stk::Stk::setSampleRate(RATE);
  auto s = std::make_shared<State>();
  s->osc.setFrequency(HZ);
  return [s] {
    for (int32_t k = 0; k < BLOCK; ++k) s->out[k] = static_cast<float>(s->osc.tick());
    PeerKeep(s->out.data());
  };
}
#endif

const PeerRegistrar cases[] = {
    PeerRegistrar({"sine", "ours", "module", BLOCK, [] { return Ours(0, Mode::BLOCK_PITCH); }}),
    PeerRegistrar({"sine", "floor", "plain lookup", BLOCK, [] { return FloorLookup(true); }}),
#ifdef HAVE_FAUST
    PeerRegistrar({"sine", "peer", "Faust os.osc", BLOCK, [] { return Faust<Faust_osc>(); }}),
#endif
#ifdef HAVE_STK
    PeerRegistrar({"sine", "peer", "STK SineWave", BLOCK, [] { return Stk<stk::SineWave>(); }}),
#endif
    PeerRegistrar(
        {"saw, block pitch", "ours", "module", BLOCK, [] { return Ours(1, Mode::BLOCK_PITCH); }}),
    PeerRegistrar(
        {"saw, block pitch", "floor", "plain lookup", BLOCK, [] { return FloorLookup(false); }}),
#ifdef HAVE_FAUST
    PeerRegistrar({"saw, block pitch", "peer", "Faust os.sawtooth", BLOCK,
                   [] { return Faust<Faust_saw>(); }}),
#endif
#ifdef HAVE_STK
    PeerRegistrar(
        {"saw, block pitch", "peer", "STK BlitSaw", BLOCK, [] { return Stk<stk::BlitSaw>(); }}),
#endif
    PeerRegistrar({"pulse", "ours", "module", BLOCK, [] { return Ours(11, Mode::BLOCK_PITCH); }}),
    PeerRegistrar({"pulse", "floor", "two lookups", BLOCK, [] { return FloorPulse(); }}),
    PeerRegistrar({"saw, per-sample pitch: sweep", "ours", "module", BLOCK,
                   [] { return Ours(1, Mode::SWEEP); }}),
    PeerRegistrar({"saw, per-sample pitch: sweep", "floor", "plain lookup", BLOCK,
                   [] { return FloorSamplePitch(Mode::SWEEP); }}),
    PeerRegistrar({"saw, per-sample pitch: vibrato", "ours", "module", BLOCK,
                   [] { return Ours(1, Mode::VIBRATO); }}),
    PeerRegistrar({"saw, per-sample pitch: vibrato", "floor", "plain lookup", BLOCK,
                   [] { return FloorSamplePitch(Mode::VIBRATO); }}),
    PeerRegistrar(
        {"saw, per-sample pitch: FM", "ours", "module", BLOCK, [] { return Ours(1, Mode::FM); }}),
    PeerRegistrar({"saw, per-sample pitch: FM", "floor", "plain lookup", BLOCK,
                   [] { return FloorSamplePitch(Mode::FM); }}),
};

}  // namespace
