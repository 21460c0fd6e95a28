// The envelope library loaded and played by the substitute host, as a patch
// would play it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "env_cases.h"
#include "envelope_text.h"
#include "module.h"

namespace {

using modhost::Engine;

// Sample rate 10 kHz, "Time(ms)" and a time scaler of 2.56 V: a stage of
// time 0.125 lasts 32 samples, as in the direct tests.
void PlaceEnvelope(Engine& host, const EnvelopeData& env, int32_t block = 50) {
  host.SetSampleRate(10000.0f);
  host.SetBlockSize(block);
  host.AddModule(ENVELOPE_LIB, "env");
  // The envelope reaches the module as the text of pin "#0". Building the std::string from c_str()
  // ends it at the first NUL byte of the encoding, if there is one.
  host.Set("env", "#0", std::string(EncodeEnvelope(env).c_str()));
  host.Set("env", "Time Mode", "Time(ms)");
  host.Set("env", "Time Scaler (Ratio/Latched)", 2.56);
  host.Set("env", "Active", "ON");
  host.Record("env", "Env.Out");
}

// Keeps only the status transmissions on PN_OUT for one voice, as (ptr, value) pairs. The tests
// compare ptr with sample clocks, e.g. {32, 1} once the attack ends at sample 32.
std::vector<std::pair<int32_t, int32_t>> OutStatuses(Engine& host, int32_t voice = 0) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& t : host.Log("env", voice).StatusTransmissions())
    if (t.index == PN_OUT) out.push_back({static_cast<int32_t>(t.ptr), t.value});
  return out;
}

// Gives the level k samples into an n-sample straight stage from a to b. The fraction is taken in
// double before the float cast. The tests compare with exact equality, so these steps fix the
// expected bits. Example: Ramp(1, 0, 19) = 1 - 19/32 = 0.40625.
float Ramp(float a, float b, int k, int n = STAGE) {
  const float delta = b - a;
  return static_cast<float>(a + delta * (static_cast<double>(k) / n));
}

// Checks the identity strings and flags against fixed values. It also checks that the pin table
// shrinks from 72 to 8 entries when the host reports the older version given to SetHostVersion.
TEST(EnvelopeThroughHost, IdentityAndPinTable) {
  Engine host;
  host.AddModule(ENVELOPE_LIB, "env");
  const modhost::ModuleIdentity& id = host.Identity("env");
  EXPECT_EQ(id.name, "QV_GUI_EnvelopeV2_8_x8");
  EXPECT_EQ(id.id, "GUI_Edit_EnvelopeV2_8_x8_QV2008");
  EXPECT_EQ(id.gui_flags, 0x180);
  EXPECT_EQ(id.module_flags, 0x8C0);
  EXPECT_EQ(host.PinTable("env").size(), 72u);
  EXPECT_EQ(host.Pin("env", 13).name, "Env.Out");
  Engine old;
  old.SetHostVersion(200078);
  old.AddModule(ENVELOPE_LIB, "env");
  EXPECT_EQ(old.PinTable("env").size(), 8u);
}

// The gate is high from 0 to 400. The output makes a 32-sample attack to 1, holds at 1, then
// releases to 0 over 32 samples, ending at 432. Status 2 is sent as each ramp starts and 1 as it
// settles.
TEST(EnvelopeThroughHost, SustainReleaseStatusesAndSleep) {
  Engine host;
  PlaceEnvelope(host, DefaultEditorEnvelope());
  host.SetAt(0, "env", "Gate/Trigger", 10.0);
  host.SetAt(400, "env", "Gate/Trigger", 0.0);
  host.Run(600);
  const std::vector<float>& out = host.Recorded("env", "Env.Out");
  for (int k = 0; k < STAGE; ++k) ASSERT_EQ(out[k], Ramp(0.0f, 1.0f, k)) << k;
  for (int t = 32; t < 400; ++t) ASSERT_EQ(out[t], 1.0f) << t;
  for (int k = 0; k < STAGE; ++k) ASSERT_EQ(out[400 + k], Ramp(1.0f, 0.0f, k)) << k;
  for (int t = 432; t < 600; ++t) ASSERT_EQ(out[t], 0.0f) << t;
  EXPECT_EQ(OutStatuses(host),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {32, 1}, {400, 2}, {432, 1}}));
  // Asleep during the hold and after the end: the host stopped calling.
  const auto sleeps = host.Log("env").SleepRequests();
  ASSERT_EQ(sleeps.size(), 2u);
  // With 50-sample blocks the sleep requests land on block boundaries: 250 during the hold and 450
  // after the release.
  EXPECT_EQ(sleeps[0].clock, 250);
  EXPECT_EQ(sleeps[1].clock, 450);
  // No call lands strictly between 250 and 400, so it is the gate change at 400 that wakes the
  // module.
  for (const auto& call : host.Log("env").ProcessCalls())
    EXPECT_FALSE(call.clock > 250 && call.clock < 400) << call.clock;
}

TEST(EnvelopeThroughHost, StreamingGateEdgesAtExactSamples) {
  Engine host;
  PlaceEnvelope(host, DefaultEditorEnvelope());
  std::vector<float> gate(300, 0.0f);
  for (int t = 100; t < 120; ++t) gate[t] = 1.0f;
  for (int t = 130; t < 300; ++t) gate[t] = 1.0f;
  host.SetAudioSource("env", "Gate/Trigger", gate);
  host.Run(300);
  const std::vector<float>& out = host.Recorded("env", "Env.Out");
  // Sample 100 is the attack's k = 0 and is still 0. At 120 the release starts from the level just
  // reached, so out[120] repeats out[119]. The edge at 130 restarts the attack from 0, giving 1/32
  // at 131.
  for (int t = 0; t <= 100; ++t) ASSERT_EQ(out[t], 0.0f) << t;
  EXPECT_EQ(out[119], Ramp(0.0f, 1.0f, 19));
  EXPECT_EQ(out[120], out[119]);
  EXPECT_EQ(out[130], 0.0f);
  EXPECT_EQ(out[131], Ramp(0.0f, 1.0f, 1));
  // The cuts happen inside the module: the host's calls cover whole blocks.
  for (const auto& call : host.Log("env").ProcessCalls()) EXPECT_EQ(call.count, 50);
  EXPECT_TRUE(host.Log("env").SleepRequests().empty());
}

TEST(EnvelopeThroughHost, NotesResetSoPickUpStartsEachNoteAtTheStartLevel) {
  EnvelopeData env = DefaultEditorEnvelope();
  env.start_level = 0.25f;
  for (bool notes : {true, false}) {
    Engine host;
    PlaceEnvelope(host, env);
    host.Set("env", "ReTrigger Mode", "PickUp");
    host.AddVoiceGroup({"voices", 1, {"env"}, "env", "Gate/Trigger"});
    if (notes) {
      host.GateAt(0, "voices", 0, true);
      host.GateAt(280, "voices", 0, false);
      host.GateAt(300, "voices", 0, true);
    } else {
      host.SetAt(0, "env", "Gate/Trigger", 10.0);
      host.SetAt(280, "env", "Gate/Trigger", 0.0);
      host.SetAt(300, "env", "Gate/Trigger", 10.0);
    }
    host.Run(400);
    const std::vector<float>& out = host.Recorded("env", "Env.Out");
    EXPECT_EQ(out[0], 0.25f);
    // Notes reset the voice, so the second note starts at 0.25. Plain gates pick up instead: the
    // release begun at 280 has reached Ramp(1, 0, 19) = 0.40625 by sample 299, and sample 300
    // continues from that level.
    EXPECT_EQ(out[300], notes ? 0.25f : Ramp(1.0f, 0.0f, 19)) << notes;
  }
}

TEST(EnvelopeThroughHost, HoldGateModeOneSamplePulse) {
  Engine host;
  PlaceEnvelope(host, DefaultEditorEnvelope());
  // In Hold mode the one-sample pulse at 10 still plays the whole attack, ending at 42. The output
  // then stays at 1 with no release.
  host.Set("env", "Gate Mode", "Hold");
  host.SetAt(10, "env", "Gate/Trigger", 10.0);
  host.SetAt(11, "env", "Gate/Trigger", 0.0);
  host.Run(400);
  const std::vector<float>& out = host.Recorded("env", "Env.Out");
  for (int k = 0; k < STAGE; ++k) ASSERT_EQ(out[10 + k], Ramp(0.0f, 1.0f, k)) << k;
  for (int t = 42; t < 400; ++t) ASSERT_EQ(out[t], 1.0f) << t;
}

TEST(EnvelopeThroughHost, ActiveOffAndOnResumes) {
  EnvelopeData env = MakeEnvelope(0.0f, {1.0f}, 7, NODE_OFF);
  env.time[0] = 0.5f;  // 128 samples
  Engine host;
  PlaceEnvelope(host, env);
  host.SetAt(0, "env", "Gate/Trigger", 10.0);
  host.SetAt(50, "env", "Active", "OFF");
  host.SetAt(150, "env", "Active", "ON");
  host.Run(300);
  const std::vector<float>& out = host.Recorded("env", "Env.Out");
  for (int t = 50; t < 150; ++t) ASSERT_EQ(out[t], 0.0f) << t;
  // While OFF the output is 0. After ON the attack resumes at step 50 rather than restarting, so
  // sample 100 + k holds k / 128, e.g. 50/128 at sample 150.
  for (int k = 50; k < 128; ++k) ASSERT_EQ(out[100 + k], k / 128.0f) << k;
  const auto statuses = OutStatuses(host);
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[1], std::make_pair(50, 1));
  EXPECT_EQ(statuses[2], std::make_pair(150, 2));
}

TEST(EnvelopeThroughHost, LiveUpdateReAimsVoicesInTheNamedStages) {
  Engine host;
  PlaceEnvelope(host, OneShot());
  host.AddVoiceGroup({"voices", 4, {"env"}, "env", "Gate/Trigger"});
  const int starts[4] = {0, 100, 120, 230};
  for (int v = 0; v < 4; ++v) host.GateAt(starts[v], "voices", v, true);
  EnvelopeData after = OneShot();
  after.level[5] = 0.5f;
  after.level[6] = 0.5f;
  host.SetAt(295, "env", "#0", std::string(EncodeEnvelope(after).c_str()));
  host.Run(310);
  // The editor's notification for node 6 (stage index 5).
  host.Dsp("env", 0).Dispatch(MOD_NOTIFY, 0, 5, nullptr, 0.0f);
  host.Run(90);
  const auto& v1 = host.Recorded("env", "Env.Out", 1);
  // Voice 1's stage runs from 292 (100 + 192) to 324. From 310, 18 samples in, it follows the line
  // from 1 toward the new level 0.5 and reaches it at 324. Voice 2's stage likewise ends at 312.
  for (int k = 18; k < 32; ++k) ASSERT_EQ(v1[292 + k], Ramp(1.0f, 0.5f, k)) << k;
  EXPECT_EQ(v1[324], 0.5f);
  const auto& v2 = host.Recorded("env", "Env.Out", 2);
  EXPECT_EQ(v2[311], Ramp(1.0f, 0.5f, 31));
  EXPECT_EQ(v2[312], 0.5f);
  // Voice 3 lies outside the named stage and stays at 1. Voice 0 has finished and sits at 0 from
  // sample 256.
  for (int t = 310; t < 390; ++t) ASSERT_EQ(host.Recorded("env", "Env.Out", 3)[t], 1.0f) << t;
  for (int t = 256; t < 400; ++t) ASSERT_EQ(host.Recorded("env", "Env.Out", 0)[t], 0.0f) << t;
}

TEST(EnvelopeThroughHost, ForeignTextsPlaySafely) {
  std::mt19937 rng(77);
  std::vector<std::string> texts = {"", "short", std::string(131, '\xFF'), std::string(131, '\x01'),
                                    std::string(119, 'A')};
  for (int n = 0; n < 20; ++n) {
    std::string t(131, ' ');
    // Only bytes 1 to 255 are used, so no NUL shortens a text when it is read through c_str().
    for (char& b : t) b = static_cast<char>(1 + rng() % 255);
    texts.push_back(t);
  }
  for (const std::string& text : texts) {
    Engine host;
    PlaceEnvelope(host, DefaultEditorEnvelope(), 1 + static_cast<int32_t>(rng() % 100));
    host.SetAt(20, "env", "#0", text);
    host.SetAt(0, "env", "Gate/Trigger", 10.0);
    host.SetAt(150, "env", "Gate/Trigger", 0.0);
    host.SetAt(200, "env", "Gate/Trigger", 10.0);
    host.Run(400);
    const auto& out = host.Recorded("env", "Env.Out");
    ASSERT_EQ(out.size(), 400u);
    // Finite levels give finite output.
    EnvelopeData d = DefaultEditorEnvelope();
    // Output has to be finite only when the same text decodes to finite start and stage levels.
    DecodeEnvelope(text.c_str(), EnvelopeText::DSP_BYTES, d);
    bool finite = std::isfinite(d.start_level);
    for (float l : d.level) finite = finite && std::isfinite(l);
    if (finite) {
      for (float x : out) ASSERT_TRUE(std::isfinite(x));
    }
  }
}

}  // namespace
