// The filter's low-pass kernel, one stage and eight, next to a plain loop of
// the same recursion and to the peers' state-variable and biquad filters.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "peer_case.h"
#include "svf_rig.h"

#ifdef HAVE_FAUST
#include "faust_base.h"
#include "faust_svf1.h"
#include "faust_svf8.h"
#endif
#ifdef HAVE_STK
#include <stk/BiQuad.h>
#endif

namespace {

constexpr int32_t BLOCK = 1024;
constexpr float CUTOFF = 0.3f;
constexpr float RESONANCE = 0.5f;

std::vector<float> Input() {
  std::vector<float> in(BLOCK);
  for (int32_t i = 0; i < BLOCK; ++i) in[i] = static_cast<float>(0.5 * std::sin(0.01 * i));
  return in;
}

std::function<void()> Ours(int16_t cascade) {
  auto filter = std::make_shared<SvfRig>(cascade, Input(), std::vector<float>(BLOCK, CUTOFF),
                                         RESONANCE, false);
  return [filter] {
    filter->Block();
    PeerKeep(filter->output.data());
  };
}

// The floor: the same recursion (double running values, float state and
// output) with nothing around it. Eight stages run fused per sample, each
// stage written out (a fold over the stage numbers), reading the previous
// stage's float output.
struct FloorStage {
  double band;
  double low;
};

inline float FloorStep(FloorStage& s, float input, double f, double d) {
  const double x = input;
  s.low += f * s.band;
  const double high = (x - s.low) - (d * s.band + 1e-18);
  s.band += f * high;
  return static_cast<float>(s.low);
}

// The stages of one block. GCC's straight-line vectorizer would pack pairs of
// stages into SSE2 registers here and spill them on every sample, which is
// no floor; the loop is kept scalar, as the module's kernel compiles.
template <size_t... K>
__attribute__((optimize("no-tree-slp-vectorize"))) void FloorBlock(FloorStage* r, const float* in,
                                                                   float* out, double f, double d,
                                                                   std::index_sequence<K...>) {
  for (int32_t i = 0; i < BLOCK; ++i) {
    float y = in[i];
    ((y = FloorStep(r[K], y, f, d)), ...);
    out[i] = y;
  }
}

template <size_t... K>
std::function<void()> Floor(std::index_sequence<K...> stages) {
  constexpr size_t STAGES = sizeof...(K);
  struct State {
    std::vector<float> in = Input();
    std::vector<float> out = std::vector<float>(BLOCK);
    float band[STAGES] = {};
    float low[STAGES] = {};
  };
  auto s = std::make_shared<State>();
  return [s, stages] {
    const double f = CUTOFF;
    const double d = 1.0 - RESONANCE;
    FloorStage r[STAGES] = {{s->band[K], s->low[K]}...};
    const float* in = s->in.data();
    float* out = s->out.data();
    FloorBlock(r, in, out, f, d, stages);
    ((s->band[K] = static_cast<float>(r[K].band), s->low[K] = static_cast<float>(r[K].low)), ...);
    PeerKeep(out);
  };
}

#ifdef HAVE_FAUST
template <class Dsp>
std::function<void()> Faust() {
  struct State {
    Dsp dsp;
    std::vector<float> in = Input();
    std::vector<float> out = std::vector<float>(BLOCK);
  };
  auto s = std::make_shared<State>();
  s->dsp.init(44100);
  UI ui;
  s->dsp.buildUserInterface(&ui);
  *ui.zones["freq"] = 1000.0f;
  return [s] {
    float* ins[1] = {s->in.data()};
    float* outs[1] = {s->out.data()};
    s->dsp.compute(BLOCK, ins, outs);
    PeerKeep(s->out.data());
  };
}
#endif

#ifdef HAVE_STK
// A low-pass biquad per stage (the cookbook coefficients at 1 kHz, Q 0.707),
// ticked sample by sample through the chain as STK is used.
template <int STAGES>
std::function<void()> StkBiQuads() {
  struct State {
    stk::BiQuad stage[STAGES];
    std::vector<float> in = Input();
    std::vector<float> out = std::vector<float>(BLOCK);
  };
  auto s = std::make_shared<State>();
  const double w = 2.0 * 3.141592653589793 * 1000.0 / 44100.0;
  const double alpha = std::sin(w) / (2.0 * 0.707);
  const double a0 = 1.0 + alpha;
  const double c = std::cos(w);
  for (auto& stage : s->stage) {
    stage.setCoefficients((1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0,
                          (1.0 - alpha) / a0);
  }
  return [s] {
    const float* in = s->in.data();
    float* out = s->out.data();
    for (int32_t i = 0; i < BLOCK; ++i) {
      double x = in[i];
      for (auto& stage : s->stage) x = stage.tick(x);
      out[i] = static_cast<float>(x);
    }
    PeerKeep(out);
  };
}
#endif

const PeerRegistrar cases[] = {
    PeerRegistrar({"svf 1 stage", "ours", "module", BLOCK, [] { return Ours(0); }}),
    PeerRegistrar({"svf 1 stage", "floor", "plain loop", BLOCK,
                   [] { return Floor(std::make_index_sequence<1>()); }}),
#ifdef HAVE_FAUST
    PeerRegistrar(
        {"svf 1 stage", "peer", "Faust fi.svf", BLOCK, [] { return Faust<Faust_svf1>(); }}),
#endif
#ifdef HAVE_STK
    PeerRegistrar({"svf 1 stage", "peer", "STK BiQuad", BLOCK, [] { return StkBiQuads<1>(); }}),
#endif
    PeerRegistrar({"svf 8 stages", "ours", "module", BLOCK, [] { return Ours(7); }}),
    PeerRegistrar({"svf 8 stages", "floor", "fused loop", BLOCK,
                   [] { return Floor(std::make_index_sequence<8>()); }}),
#ifdef HAVE_FAUST
    PeerRegistrar(
        {"svf 8 stages", "peer", "Faust 8 x fi.svf", BLOCK, [] { return Faust<Faust_svf8>(); }}),
#endif
#ifdef HAVE_STK
    PeerRegistrar(
        {"svf 8 stages", "peer", "STK 8 x BiQuad", BLOCK, [] { return StkBiQuads<8>(); }}),
#endif
};

}  // namespace
