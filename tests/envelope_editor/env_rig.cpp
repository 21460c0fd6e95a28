/*
 * Implements the rig's input scheduling. The constructor turns rig options into driver options,
 * holds gate low, time scaler 0.256 and level scaler 1.0 from sample 0, and records the output
 * pin. Each setter reaches one voice or, for a negative voice, every voice through ForVoices. It
 * then queues a status for the pin at the same sample, so the module sees the new value there.
 */
#include "env_rig.h"

#include <algorithm>

#include "envelope_text.h"
#include "reference_shapes.h"

namespace {

// Copies the rig settings field by field; the rig's voice count becomes the driver's instance
// count.
DriverOptions Options(const RigOptions& o) {
  DriverOptions d;
  d.instances = o.voices;
  d.sample_rate = o.sample_rate;
  d.block_size = o.block_size;
  d.version = o.version;
  d.length = o.length;
  d.honour_sleep = o.honour_sleep;
  d.record_calls = o.record_calls;
  return d;
}

}  // namespace

EnvRig::EnvRig(const RigOptions& options)
    : m_driver(&Construct<Module>, Options(options)), m_length(options.length) {
  m_driver.HoldSignal(PN_GATE, 0, 0.0f);
  m_driver.HoldSignal(PN_TIME_SCALER, 0, 0.256f);
  m_driver.HoldSignal(PN_LEVEL_SCALER, 0, 1.0f);
  m_driver.RecordOutput(PN_OUT);
}

void EnvRig::ForVoices(int32_t voice, const std::function<void(int32_t)>& f) {
  // Any negative voice, not only -1, selects every voice.
  if (voice >= 0) {
    f(voice);
    return;
  }
  for (int32_t v = 0; v < m_driver.Instances(); ++v) f(v);
}

void EnvRig::Status(int32_t time, int32_t voice, int32_t pin, int32_t status) {
  At(time, [this, voice, pin, status]() { m_driver.Status(pin, status, voice); });
}

void EnvRig::Start(const EnvelopeData& env) {
  ForVoices(-1, [&](int32_t v) {
    // Each voice gets its own copy of the encoded envelope in text slot 0.
    m_driver.SetText(0, EncodeEnvelope(env).c_str(), v);
    const int16_t enums[][2] = {{PN_ENV_SELECT, 0},     {PN_FOLLOW_GUI, 1},  {PN_TIME_MODE, 1},
                                {PN_RETRIGGER_MODE, 0}, {PN_REPEAT_MODE, 0}, {PN_GATE_MODE, 0},
                                {PN_FAST_GATE, 0},      {PN_ACTIVE, 1}};
    for (const auto& e : enums) m_driver.SetEnum(e[0], e[1], v);
    // Every pin except the output gets a status at time 0, in ascending pin order.
    for (int32_t pin = 0; pin < PN_DSP_PIN_COUNT; ++pin)
      if (pin != PN_OUT) Status(0, v, pin, PS_ONE_CHANGE);
  });
}

void EnvRig::Signal(int32_t time, int32_t pin, float value, int32_t voice) {
  ForVoices(voice, [&](int32_t v) {
    m_driver.HoldSignal(pin, time, value, v);
    Status(time, v, pin, PS_ONE_CHANGE);
  });
}

void EnvRig::Stream(int32_t time, int32_t pin, const std::vector<float>& samples, int32_t voice) {
  ForVoices(voice, [&](int32_t v) {
    m_driver.LaySignal(pin, time, samples, v);
    // A laid-out sample run is announced as streaming, not as a single change.
    Status(time, v, pin, PS_STREAMING);
  });
}

void EnvRig::Gate(int32_t time, float value, int32_t voice) { Signal(time, PN_GATE, value, voice); }

void EnvRig::GateStream(int32_t time, const std::vector<float>& samples, int32_t voice) {
  Stream(time, PN_GATE, samples, voice);
}

void EnvRig::LevelScaler(int32_t time, float value, int32_t voice) {
  Signal(time, PN_LEVEL_SCALER, value, voice);
}

void EnvRig::LevelStream(int32_t time, const std::vector<float>& samples, int32_t voice) {
  Stream(time, PN_LEVEL_SCALER, samples, voice);
}

void EnvRig::TimeScaler(int32_t time, float value, int32_t voice) {
  Signal(time, PN_TIME_SCALER, value, voice);
}

void EnvRig::Enum(int32_t time, int32_t pin, int16_t value, int32_t voice) {
  ForVoices(voice, [&](int32_t v) {
    // The enum is written by a queued action, so it takes effect at `time`, before the process
    // call from that sample.
    At(time, [this, v, pin, value]() { m_driver.SetEnum(pin, value, v); });
    Status(time, v, pin, PS_ONE_CHANGE);
  });
}

void EnvRig::Text(int32_t time, int32_t n, const std::string& text, int32_t voice) {
  ForVoices(voice, [&](int32_t v) {
    // The text is captured by value, so it survives until the action runs.
    At(time, [this, v, n, text]() { m_driver.SetText(n, text, v); });
    Status(time, v, n, PS_ONE_CHANGE);
  });
}

void EnvRig::Envelope(int32_t time, int32_t n, const EnvelopeData& env, int32_t voice) {
  Text(time, n, EncodeEnvelope(env).c_str(), voice);
}

void EnvRig::Notify(int32_t time, int32_t value, int32_t voice) {
  At(time, [this, value, voice]() { m_driver.Notify(value, 0, voice); });
}

void EnvRig::ResetEvent(int32_t time) {
  At(time, [this]() { m_driver.ResetEvent(); });
}

// The run is clamped to the run length; with length 1000, Run(5000) stops at 1000.
void EnvRig::Run(int32_t until) { m_driver.RunUntil(std::min(until, m_length)); }

float StageSample(int32_t shape, float start, float end, int32_t k, int32_t n) {
  const float delta = end - start;
  // Shape 13 gives the end level for every k, without calling ReferenceShape.
  if (shape == 13) return end;
  // The fraction k/n is computed in double. For k=16 and n=32 it is 0.5, and the result is start +
  // delta * ReferenceShape(shape, 0.5), rounded to float.
  return static_cast<float>(start + delta * ReferenceShape(shape, static_cast<double>(k) / n));
}
