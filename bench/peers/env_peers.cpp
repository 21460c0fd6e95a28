// The envelope's linear stage next to a plain ramp loop and STK's ADSR in its
// attack (a linear ramp too).
#include <memory>
#include <vector>

#include "curve_shapes.h"
#include "env_rig.h"
#include "peer_case.h"

#ifdef HAVE_STK
#include <stk/ADSR.h>
#endif

namespace {

constexpr int32_t BLOCK = 256;

// A linear first stage long enough never to end, through the record.
std::function<void()> Ours() {
  RigOptions o;
  o.sample_rate = 44100.0f;
  o.block_size = BLOCK;
  o.length = 4 * BLOCK;
  o.record_calls = false;
  auto rig = std::make_shared<EnvRig>(o);
  EnvelopeData env = DefaultEditorEnvelope();
  env.time[0] = 1e6f;
  env.shape[0] = SHAPE_LINEAR;
  rig->Open();
  rig->Start(env);
  rig->Gate(0, 1.0f);
  rig->Run(BLOCK);
  return [rig] {
    SEModuleRecord* record = rig->Voice().Record();
    record->process(record->object, 0, BLOCK);
    rig->Host().Clear();
  };
}

// start + delta * p with p stepping on, in doubles, one rounding per sample.
std::function<void()> Floor() {
  struct State {
    std::vector<float> out = std::vector<float>(BLOCK);
    double p = 0.0;
  };
  auto s = std::make_shared<State>();
  return [s] {
    const double start = 0.0;
    const double delta = 1.0;
    const double inc = 1.0 / (1e6 * 44100.0);
    double p = s->p;
    float* out = s->out.data();
    for (int32_t i = 0; i < BLOCK; ++i) {
      out[i] = static_cast<float>(start + delta * p);
      p += inc;
    }
    s->p = p;
    PeerKeep(out);
  };
}

#ifdef HAVE_STK
std::function<void()> StkAdsr() {
  struct State {
    stk::ADSR adsr;
    std::vector<float> out = std::vector<float>(BLOCK);
  };
  stk::Stk::setSampleRate(44100.0);
  auto s = std::make_shared<State>();
  s->adsr.setAllTimes(1e6, 1.0, 0.5, 1.0);
  s->adsr.keyOn();
  return [s] {
    for (int32_t i = 0; i < BLOCK; ++i) s->out[i] = static_cast<float>(s->adsr.tick());
    PeerKeep(s->out.data());
  };
}
#endif

const PeerRegistrar cases[] = {
    PeerRegistrar({"envelope linear stage", "ours", "module", BLOCK, [] { return Ours(); }}),
    PeerRegistrar({"envelope linear stage", "floor", "plain ramp", BLOCK, [] { return Floor(); }}),
#ifdef HAVE_STK
    PeerRegistrar({"envelope linear stage", "peer", "STK ADSR", BLOCK, [] { return StkAdsr(); }}),
#endif
};

}  // namespace
