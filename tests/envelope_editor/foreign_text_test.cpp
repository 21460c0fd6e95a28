// Texts the editor never writes: short, damaged or random. The module must
// keep playing safely and never index outside its envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "env_cases.h"
#include "env_rig.h"
#include "envelope_text.h"

namespace {

bool AllFinite(const std::vector<float>& v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

TEST(EnvelopeForeignText, ShortTextKeepsWhatIsPlaying) {
  EnvRig rig;
  rig.Open();
  rig.Start(DefaultEditorEnvelope());
  rig.Gate(0, 1.0f);
  const std::string full = EncodeEnvelope(OneShot()).c_str();
  rig.Text(10, 0, "");
  rig.Text(20, 0, full.substr(0, 119));
  rig.Run(100);
  EXPECT_EQ(rig.Voice().Envelope().sustain_node, 7);
  EXPECT_EQ(rig.Out()[40], 1.0f);
  // Exactly the bytes the DSP object reads are enough.
  rig.Text(100, 0, full.substr(0, 120));
  rig.Run(101);
  EXPECT_EQ(rig.Voice().Envelope().sustain_node, NODE_OFF);
}

TEST(EnvelopeForeignText, OutOfRangeFieldsAreMadePlayable) {
  std::string text(EnvelopeText::SIZE, '\x01');  // sustain 0, repeat 0, no stages
  EnvRig rig;
  rig.Open();
  rig.Start(DefaultEditorEnvelope());
  rig.Text(0, 0, text);
  rig.Gate(0, 1.0f);
  rig.Run(100);
  const EnvelopeData& d = rig.Voice().Envelope();
  EXPECT_EQ(d.active_stages, 0);  // plays the first stage only
  EXPECT_EQ(d.sustain_node, NODE_OFF);
  EXPECT_EQ(d.repeat_node, REPEAT_START);
  // All times are 0: the envelope does not start.
  for (float x : rig.Out()) ASSERT_EQ(x, 0.0f);

  EnvelopeData bad = DefaultEditorEnvelope();
  bad.sustain_node = 9;
  bad.repeat_node = 7;
  bad.shape[0] = 77;
  bad.active_stages = 12;
  rig.Envelope(100, 0, bad);
  rig.Gate(100, 0.0f);
  rig.Gate(110, 1.0f);
  rig.Run(200);
  EXPECT_EQ(rig.Voice().Envelope().sustain_node, NODE_OFF);
  EXPECT_EQ(rig.Voice().Envelope().active_stages, 8);
  EXPECT_EQ(rig.Voice().Envelope().shape[0], 77);
  EXPECT_EQ(rig.Out()[126], 16.0f / 32);  // an unknown shape plays as "Linear"
}

// Repeat node 7 is outside the editor's list, but stage 8 exists: the
// envelope loops its last stage while the gate is held.
TEST(EnvelopeForeignText, RepeatFromNodeSevenLoopsTheLastStage) {
  const EnvelopeData env =
      MakeEnvelope(0.0f, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.25f, 0.75f}, NODE_OFF, 7);
  struct Case {
    int16_t repeat_mode;
    float from;
  } cases[] = {{0, 0.25f}, {1, 0.75f}};  // ReStart: node 7's level; PickUp: node 8's
  for (const Case& c : cases) {
    RigOptions o;
    o.length = 420;
    EnvRig rig(o);
    rig.Open();
    rig.Start(env);
    rig.Enum(0, PN_REPEAT_MODE, c.repeat_mode);
    rig.Gate(0, 1.0f);
    rig.Gate(340, 0.0f);
    rig.RunAll();
    EXPECT_EQ(rig.Voice().Envelope().repeat_node, 7);
    const auto& out = rig.Out();
    // Stage 8 first runs from 0.25 at 224; then loops from 256 on.
    EXPECT_EQ(out[224], 0.25f);
    for (int cycle : {256, 288, 320}) {
      for (int k = 0; k < STAGE; ++k)
        ASSERT_EQ(out[cycle + k], StageSample(SHAPE_LINEAR, c.from, 0.75f, k, STAGE))
            << "mode " << c.repeat_mode << " sample " << cycle + k;
    }
    // Released inside a cycle: that cycle plays to its end, then the
    // envelope stays on its final level.
    for (int t = 352; t < 420; ++t) ASSERT_EQ(out[t], 0.75f) << t;
  }
}

// The text of an envelope with any stage count a text can hold (0 to 254);
// the editor's encoder keeps only seven bits of it.
std::string ForeignText(const EnvelopeData& env) {
  std::string text = EncodeEnvelope(env).c_str();
  text[ET_ACTIVE_STAGES] = static_cast<char>(env.active_stages + 1);
  return text;
}

// Node fields with which the engine would index outside the eight stages
// are refused: the envelope plays exactly as with the value it is refused to
// (sustain and repeat OFF, eight stages). The gate and a reload drive the
// engine to where each raw value would index: a hold of node 0 once a
// "Step" stage 1 restarts under new data (10), a release into the stage
// after the sustain node (100), a repeat at a sustain node or once the
// envelope ends with the gate high, the start of a ninth stage.
TEST(EnvelopeForeignText, NodeFieldsThatWouldIndexOutsideAreRefused) {
  struct Case {
    const char* what;
    int32_t sustain, repeat, active;
    int32_t want_sustain, want_repeat, want_active;
  } cases[] = {
      {"sustain node 0", 0, NODE_OFF, 8, NODE_OFF, NODE_OFF, 8},
      {"sustain node 8", 8, NODE_OFF, 8, NODE_OFF, NODE_OFF, 8},
      {"sustain node far out", INT32_MAX, 2, 8, NODE_OFF, 2, 8},
      {"repeat node 8", NODE_OFF, 8, 8, NODE_OFF, NODE_OFF, 8},
      {"repeat node -2", NODE_OFF, -2, 8, NODE_OFF, NODE_OFF, 8},
      {"repeat node far below", 3, INT32_MIN, 8, 3, NODE_OFF, 8},
      {"nine stages", NODE_OFF, NODE_OFF, 9, NODE_OFF, NODE_OFF, 8},
      {"254 stages", 5, NODE_OFF, 254, 5, NODE_OFF, 8},
  };
  auto play = [](const EnvelopeData& env, EnvelopeData* decoded) {
    RigOptions o;
    o.length = 700;
    EnvRig rig(o);
    rig.Open();
    rig.Start(DefaultEditorEnvelope());
    rig.Text(0, 0, ForeignText(env));
    rig.Gate(0, 1.0f);
    rig.Text(10, 0, ForeignText(env));  // while the "Step" stage 1 holds its value
    rig.Gate(100, 0.0f);                // inside stage 4
    rig.Gate(250, 1.0f);                // after any release; held to the end
    rig.RunAll();
    if (decoded) *decoded = rig.Voice().Envelope();
    return rig.Out();
  };
  for (const Case& c : cases) {
    EnvelopeData env =
        MakeEnvelope(0.1f, {0.9f, 0.2f, 0.8f, 0.3f, 0.7f, 0.4f, 0.6f, 0.5f}, c.sustain, c.repeat);
    env.shape[0] = SHAPE_STEP;
    env.active_stages = c.active;
    EnvelopeData decoded{};
    const std::vector<float> out = play(env, &decoded);
    EXPECT_EQ(decoded.sustain_node, c.want_sustain) << c.what;
    EXPECT_EQ(decoded.repeat_node, c.want_repeat) << c.what;
    EXPECT_EQ(decoded.active_stages, c.want_active) << c.what;
    env.sustain_node = c.want_sustain;
    env.repeat_node = c.want_repeat;
    env.active_stages = c.want_active;
    EXPECT_EQ(out, play(env, nullptr)) << c.what;
  }
}

// Values outside the editor's lists that index nothing outside the envelope
// are played as decoded.
TEST(EnvelopeForeignText, PlayableValuesAreKeptAsDecoded) {
  struct Case {
    const char* what;
    int32_t sustain, repeat, active;
  } cases[] = {
      {"sustain below every stage", -2, NODE_OFF, 8},
      {"sustain far below", INT32_MIN, 3, 8},
      {"repeat node 7", 3, 7, 8},
      {"no active stage", 4, NODE_OFF, 0},
  };
  for (const Case& c : cases) {
    EnvelopeData env = MakeEnvelope(0.1f, {0.9f, 0.2f, 0.8f}, c.sustain, c.repeat);
    env.active_stages = c.active;
    RigOptions o;
    o.length = 400;
    EnvRig rig(o);
    rig.Open();
    rig.Start(env);
    rig.Gate(0, 1.0f);
    rig.Gate(100, 0.0f);
    rig.Gate(150, 1.0f);
    rig.RunAll();
    const EnvelopeData& d = rig.Voice().Envelope();
    EXPECT_EQ(d.sustain_node, c.sustain) << c.what;
    EXPECT_EQ(d.repeat_node, c.repeat) << c.what;
    EXPECT_EQ(d.active_stages, c.active) << c.what;
    EXPECT_TRUE(AllFinite(rig.Out())) << c.what;
  }
}

TEST(EnvelopeForeignText, NoActiveStagePlaysTheFirstStageAndEnds) {
  EnvelopeData env = MakeEnvelope(0.0f, {1.0f, 0.5f}, NODE_OFF, NODE_OFF);
  env.level[7] = 0.25f;
  env.active_stages = 0;
  RigOptions o;
  o.length = 200;
  EnvRig rig(o);
  rig.Open();
  rig.Start(env);
  rig.Gate(0, 1.0f);
  rig.RunAll();
  const auto& out = rig.Out();
  for (int k = 0; k < STAGE; ++k)
    ASSERT_EQ(out[k], StageSample(SHAPE_LINEAR, 0.0f, 1.0f, k, STAGE)) << k;
  for (int t = STAGE; t < 200; ++t) ASSERT_EQ(out[t], 0.25f) << t;
}

TEST(EnvelopeForeignText, StagesThatCannotAdvanceFinishTheCall) {
  struct Case {
    const char* what;
    float time_scaler;
    int sustain, repeat, active;
    float first_times, late_time;
  } cases[] = {
      {"negative time scaler, sustain beyond the stages", -0.256f, 7, NODE_OFF, 2, 0.125f, 0.0f},
      {"negative time scaler, repeat", -0.256f, NODE_OFF, 0, 8, 0.125f, 0.125f},
      {"negative time scaler, sustain and repeat", -0.256f, 3, 1, 8, 0.125f, 0.125f},
      {"inactive stage carries the length", 0.256f, 7, NODE_OFF, 2, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EnvelopeData env = MakeEnvelope(0.0f, {1.0f, 0.5f}, c.sustain, c.repeat, c.active);
    for (int i = 0; i < ENV_STAGES; ++i) env.time[i] = i < c.active ? c.first_times : c.late_time;
    EnvRig rig;
    rig.Open();
    rig.Start(env);
    rig.TimeScaler(0, c.time_scaler);
    rig.Gate(0, 1.0f);
    rig.Gate(200, 0.0f);
    rig.Gate(300, 1.0f);
    rig.Run(400);  // returns: no call hangs
    EXPECT_TRUE(AllFinite(rig.Out())) << c.what;
    EXPECT_NE(rig.Voice().TotalSamples(), 0) << c.what;
  }
}

// Random and saturated texts with random settings: no crash, no sanitizer
// report, no hang, and finite output whenever the levels are finite.
TEST(EnvelopeForeignText, RandomTextsPlaySafely) {
  std::mt19937 rng(611);
  const float scalers[] = {0.256f, -0.256f, 0.0f, 1e-9f, 3.0f, 1e30f, -1e30f, NAN, INFINITY};
  for (int n = 0; n < 150; ++n) {
    std::string text(EnvelopeText::SIZE, '\xFF');
    if (n > 0) {
      for (char& b : text) b = static_cast<char>(1 + rng() % 255);
      // Many texts with small, plausible times so that stages actually run.
      if (n % 2 == 0) {
        EnvelopeData d{};
        DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, d);
        for (float& t : d.time) t = static_cast<float>(rng() % 5) * 0.05f;
        for (float& l : d.level) l = static_cast<float>(rng() % 200) / 100.0f - 1.0f;
        d.start_level = 0.1f;
        text = EncodeEnvelope(d).c_str();
      }
    }
    RigOptions o;
    o.length = 600;
    o.block_size = 1 + static_cast<int32_t>(rng() % 64);
    EnvRig rig(o);
    rig.Open();
    rig.Start(DefaultEditorEnvelope());
    rig.Text(0, 0, text);
    rig.Enum(0, PN_RETRIGGER_MODE, static_cast<int16_t>(rng() % 3));
    rig.Enum(0, PN_REPEAT_MODE, static_cast<int16_t>(rng() % 3));
    rig.Enum(0, PN_GATE_MODE, static_cast<int16_t>(rng() % 2));
    rig.Enum(0, PN_FAST_GATE, static_cast<int16_t>(rng() % 2));
    const float scaler = scalers[rng() % 9];
    rig.TimeScaler(0, scaler);
    for (int t = 0; t < 600; t += 1 + static_cast<int>(rng() % 90))
      rig.Gate(t, (rng() % 2) ? 1.0f : 0.0f);
    rig.Notify(300, static_cast<int32_t>(rng() % 10) - 1, 0);
    rig.RunAll();
    const EnvelopeData& d = rig.Voice().Envelope();
    bool finite = std::isfinite(d.start_level) && std::isfinite(scaler);
    for (float l : d.level) finite = finite && std::isfinite(l);
    if (finite) {
      EXPECT_TRUE(AllFinite(rig.Out())) << "text " << n;
    }
  }
}

}  // namespace
