// A run without observation logs takes the host's short way through blocks
// that have nothing queued; it must play exactly what a logged run plays.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/sample_clock.h"

using modhost::Engine;
using modhost::VoiceGroup;

namespace {

struct Result {
  std::vector<float> relayed, slept, enveloped;
  modhost::PinValue switched;
  int32_t now;
};

// Streams, constants changed inside blocks, a module that sleeps and is
// woken, voices gated on and off, and GUI traffic, run in pieces that end
// inside blocks.
Result Play(bool logging, int32_t start_clock) {
  Engine host;
  host.SetBlockSize(32);
  host.SetStartClock(start_clock);
  host.SetLogging(logging);
  host.AddModule(FX_RELAY, "a");
  host.AddModule(FX_RELAY, "b");
  host.AddModule(FX_SLEEPER, "s");
  host.AddModule(ENVELOPE_EDITOR_LIB, "env");
  host.AddModule(ACTIVE_SWITCH_LIB, "switch");
  host.AddVoiceGroup(VoiceGroup{"voices", 3, {"env"}, "env", "Gate/Trigger"});
  host.Connect("a", "Audio Out", "b", "Audio In");
  host.Connect("a", "Out", "b", "In");
  std::vector<float> ramp(700);
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 1000.0f;
  host.SetAudioSource("a", "Audio In", ramp);
  host.Set("env", "Active", "ON");
  auto at = [start_clock](int32_t offset) { return modhost::ClockAdd(start_clock, offset); };
  host.SetAt(at(45), "a", "In", 3);
  host.SetAt(at(300), "s", "Value", 0.5);
  host.SetAt(at(301), "s", "Value", -0.5);
  for (int32_t v = 0; v < 3; ++v) {
    host.GateAt(at(10 + 100 * v), "voices", v, true);
    host.GateAt(at(400 + 50 * v), "voices", v, false);
  }
  host.SetGuiAt(at(200), "switch", "1 Switch (Animation)", 1.0);
  host.Record("b", "Audio Out");
  host.Record("s", "Out");
  host.Record("env", "Env.Out");
  for (int32_t piece : {100, 7, 93, 250, 1, 549}) host.Run(piece);
  return {host.Recorded("b", "Audio Out"), host.Recorded("s", "Out"),
          host.Recorded("env", "Env.Out"), host.Value("switch", "Active"),
          modhost::ClockDiff(host.Now(), start_clock)};
}

TEST(QuietRun, PlaysWhatALoggedRunPlays) {
  for (int32_t start : {0, 0x7FFFFF00}) {
    const Result logged = Play(true, start);
    const Result quiet = Play(false, start);
    EXPECT_EQ(quiet.relayed, logged.relayed) << start;
    EXPECT_EQ(quiet.slept, logged.slept) << start;
    EXPECT_EQ(quiet.enveloped, logged.enveloped) << start;
    EXPECT_TRUE(quiet.switched == logged.switched) << start;
    EXPECT_EQ(quiet.now, 1000);
    ASSERT_EQ(logged.relayed.size(), 1000u);
    // Something happened worth comparing; the start clock puts the wrap inside the run.
    EXPECT_FLOAT_EQ(logged.relayed[699], 0.699f);
    EXPECT_FLOAT_EQ(logged.relayed[700], 0.0f);
    bool enveloped = false;
    for (float x : logged.enveloped) enveloped = enveloped || x != 0.0f;
    EXPECT_TRUE(enveloped);
  }
}

// The block loop keeps a list of where voices are mixed and recorded; a
// recording asked for once the host runs must join it.
TEST(QuietRun, RecordsFromWhenARecordingIsAskedForWhileRunning) {
  Engine host;
  host.SetBlockSize(32);
  host.SetLogging(false);
  host.AddModule(FX_RELAY, "a");
  host.AddModule(FX_RELAY, "b");
  host.Connect("a", "Audio Out", "b", "Audio In");
  std::vector<float> ramp(300);
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 1000.0f;
  host.SetAudioSource("a", "Audio In", ramp);
  host.Run(80);  // ends inside a block
  host.Record("b", "Audio Out");
  host.Run(120);
  EXPECT_EQ(host.Recorded("b", "Audio Out"),
            std::vector<float>(ramp.begin() + 80, ramp.begin() + 200));
}

}  // namespace
