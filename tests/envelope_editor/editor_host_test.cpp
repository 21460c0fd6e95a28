// The envelope editor through the substitute host: one instance's GUI object
// and DSP object made from the plug-in, GUI pins written as the host writes
// a user's edit (stored, echoed before the write returns), texts committed
// at paints and carried to the DSP object, and `modhost gui` on a patch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor_pins.h"
#include "engine/engine.h"
#include "envelope_info.h"
#include "envelope_text.h"
#include "gui_module.h"
#include "io/patch_file.h"

namespace {

using modhost::Engine;
using modhost::PinValue;

// Eight envelopes that differ in every field; inactive stages are flat and
// instant, as the editor keeps them, so a paint leaves them as they are.
EnvelopeData Distinct(int32_t n) {
  // Traced for n = 1: 7 active stages, sustain 3, repeat 0, start level 0.05. Stage k's level is
  // 0.1(k + 1) - 0.01, and stage index 7 then takes stage index 6's level with time 0.
  EnvelopeData d{};
  d.active_stages = 8 - n % 4;
  d.sustain_node = d.active_stages > 2 ? 2 + n % 2 : NODE_OFF;
  d.repeat_node = n % 3 - 1;  // OFF, Start or 1: always before the sustain
  d.start_level = 0.05f * static_cast<float>(n);
  for (int32_t k = 0; k < ENV_STAGES; ++k) {
    d.level[k] = 0.1f * static_cast<float>(k + 1) - 0.01f * static_cast<float>(n);
    d.time[k] = 0.125f;
    d.shape[k] = static_cast<int16_t>((k + n) % 14);
  }
  // Inactive stages repeat the last active level with zero time. A paint's handling of inactive
  // stages then leaves the data alone, so the committed text equals TextOf(Distinct(n)).
  for (int32_t k = d.active_stages; k < ENV_STAGES; ++k) {
    d.time[k] = 0.0f;
    d.level[k] = d.level[d.active_stages - 1];
  }
  d.amp_mode = 0;
  d.min_level = 0.0f;
  d.max_level = 1.0f;
  return d;
}

// What a new module's editor writes into an empty envelope.
EnvelopeData FreshDefault() {
  // Only amp_mode and the two level bounds differ from DefaultEditorEnvelope.
  EnvelopeData d = DefaultEditorEnvelope();
  d.amp_mode = 0;
  d.min_level = 0.0f;
  d.max_level = 1.0f;
  return d;
}

// The codec text read up to its first NUL, which the codec tests put at SIZE.
std::string TextOf(const EnvelopeData& d) { return EncodeEnvelope(d).c_str(); }

// One placed envelope module: sample rate 10 kHz, "Time(ms)" and a time
// scaler of 2.56 V, so a stage of time 0.125 lasts 32 samples.
struct Instance {
  // Each Instance owns its own engine with one module "env". The texts are stored before Start, so
  // with_texts false leaves the module as a new one.
  explicit Instance(bool with_texts, int32_t block = 16) {
    host.SetSampleRate(10000.0f);
    host.SetBlockSize(block);
    host.AddModule(ENVELOPE_LIB, "env");
    if (with_texts) {
      for (int32_t n = 0; n < ENV_COUNT; ++n) host.Set("env", n, TextOf(Distinct(n)));
    }
    host.Set("env", "Time Mode", "Time(ms)");
    host.Set("env", "Time Scaler (Ratio/Latched)", 2.56);
    host.Set("env", "Active", "ON");
  }

  // Selects a node on the object the host made, as a click on its box does,
  // without depending on where the box is drawn.
  GuiModule& Editor() {
    // The host's record holds the object as a pointer; it is cast to SEGUI_base first and only
    // then down to GuiModule.
    SEGuiRecord* record = host.Gui("env").Record();
    return *static_cast<GuiModule*>(static_cast<SEGUI_base*>(record->object));
  }

  PinValue Pin(int32_t pin) const { return host.StoredValue("env", pin); }
  std::string Text(int32_t n) const { return host.StoredValue("env", n).text; }
  // An address above 2 GiB reads as a negative integer.
  uint32_t Info() const { return static_cast<uint32_t>(static_cast<int32_t>(Pin(EP_INFO).number)); }
  // The record a reader of the info output finds: the value less its two low bits.
  const EnvelopeInfo& InfoB() const {
    // Masking the two low bits gives the record's address. TheInfoOutputFollowsEveryCommit shows
    // the low bits change at each commit while the masked address stays the same.
    return *reinterpret_cast<const EnvelopeInfo*>(static_cast<uintptr_t>(Info() & ~3u));
  }
  // Text pins the GUI object wrote, in order, since its log was last cleared.
  std::vector<int32_t> Commits() {
    // Only GUIHOST_SET_TEXT calls count, and each contributes the index of the text pin it wrote.
    std::vector<int32_t> pins;
    for (const auto& call : host.Gui("env").Log().HostCalls(GUIHOST_SET_TEXT))
      pins.push_back(call.index);
    return pins;
  }

  Engine host;
};

// ---------------------------------------------------------------------------
// GUI pins written through the host, and what the echoes leave behind.

struct Step {
  // One kind of step; pin doubles as the node for SELECT_NODE and the sample count for RUN.
  enum Kind { WRITE, SELECT_NODE, PAINT, SET_DSP, RUN } kind;
  int32_t pin = 0;  // WRITE, SET_DSP; SELECT_NODE: the node; RUN: samples
  PinValue value;

  static Step Write(int32_t p, PinValue v) { return {WRITE, p, v}; }
  static Step Select(int32_t node) { return {SELECT_NODE, node, {}}; }
  static Step Paint() { return {PAINT, 0, {}}; }
  static Step Dsp(int32_t p, PinValue v) { return {SET_DSP, p, v}; }
  static Step Run(int32_t samples) { return {RUN, samples, {}}; }
};

// One scripted case. Pins and texts are checked after all steps; commits lists every text write
// since Start, because the log is not cleared.
struct PinCase {
  const char* name;
  bool new_module;  // no stored texts and no stored editor pins
  std::vector<Step> steps;
  std::vector<std::pair<int32_t, PinValue>> pins;  // after the steps
  std::vector<std::pair<int32_t, EnvelopeData>> texts;
  std::vector<int32_t> commits;  // text pins written from the start on
};

// Works on a copy, so a base such as Distinct(0) can be reused across cases.
EnvelopeData With(EnvelopeData d, void (*change)(EnvelopeData&)) {
  change(d);
  return d;
}

std::vector<PinCase> PinCases() {
  std::vector<PinCase> cases;
  {
    // Commits 0..7 are the eight default texts written for the new module, and the final 0 is the
    // first paint committing envelope 1 again.
    PinCase c{"a new module: fresh defaults, eight default texts, the first paint commits again",
              true,
              {Step::Paint()},
              {{EP_MIN_LEVEL, 0.0},
               {EP_MAX_LEVEL, 10.0},
               {EP_ENVELOPE_RED, 255},
               {EP_BOXES_RED + 1, 255},
               {EP_RPT_RED + 2, 255},
               {EP_MARKER_RED, 128},
               {EP_TEXT_RED, 255},
               {EP_TEXT_RED + 2, 255},
               {EP_BACKGROUND_ALPHA, 255},
               {EP_TEXT_ALPHA, 255},
               {EP_DISPLAY_ACTIVE, "ON"},
               {EP_SCREEN_INFO, "All"},
               {EP_LOCK_MODE, "Total Time"},
               {EP_BOX_SIZE, "D"},
               {EP_FX_MODE, "Blend"},
               {EP_LEFT_CLICK_MODE, "POP-UP"},
               {EP_SHADE_X, 100},
               {EP_SHADE_Y, 100},
               {EP_ACTIVE_STAGES, "8"},
               {EP_SUSTAIN, "7"},
               {EP_REPEAT, "OFF"},
               {EP_TOTAL_TIME, 10.0},
               {EP_COPY_FROM, "OFF"},
               {EP_BACKGROUND_RED, 0}},
              {},
              {0, 1, 2, 3, 4, 5, 6, 7, 0}};
    // All eight stored texts must equal FreshDefault.
    for (int32_t n = 0; n < ENV_COUNT; ++n) c.texts.push_back({n, FreshDefault()});
    cases.push_back(c);
  }
  // Node 3 edits level[2]. The pin's 0..10 maps onto levels 0..1, so 12 clamps to 10 and is stored
  // as 1.0f.
  cases.push_back({"a stage level above the range is clamped and written back",
                   false,
                   {Step::Select(3), Step::Write(EP_STAGE_LEVEL, 12.0), Step::Paint()},
                   {{EP_STAGE_LEVEL, 10.0}},
                   {{0, With(Distinct(0), [](EnvelopeData& d) { d.level[2] = 1.0f; })}},
                   {0}});
  // Node 2 edits level[1]; -3 clamps to 0.
  cases.push_back({"a stage level below the range is clamped and written back",
                   false,
                   {Step::Select(2), Step::Write(EP_STAGE_LEVEL, -3.0), Step::Paint()},
                   {{EP_STAGE_LEVEL, 0.0}},
                   {{0, With(Distinct(0), [](EnvelopeData& d) { d.level[1] = 0.0f; })}},
                   {0}});
  // Distinct(0) has 8 stages of 0.125, shown as a total of 10. Zeroing time[3] leaves 0.875, shown
  // as 8.75.
  cases.push_back({"a negative stage time becomes 0",
                   false,
                   {Step::Select(4), Step::Write(EP_STAGE_TIME, -1.0), Step::Paint()},
                   {{EP_STAGE_TIME, 0.0}, {EP_TOTAL_TIME, 8.75}},
                   {{0, With(Distinct(0), [](EnvelopeData& d) { d.time[3] = 0.0f; })}},
                   {0}});
  // Repeat 2 lies before sustain 3 and is kept. Repeat 5 is refused and the pin is written back to
  // "2".
  cases.push_back({"a repeat at or past the sustain is refused and written back",
                   false,
                   {Step::Write(EP_SUSTAIN, "3"), Step::Write(EP_REPEAT, "2"),
                    Step::Write(EP_REPEAT, "5"), Step::Paint()},
                   {{EP_SUSTAIN, "3"}, {EP_REPEAT, "2"}},
                   {{0, With(Distinct(0),
                             [](EnvelopeData& d) {
                               d.sustain_node = 3;
                               d.repeat_node = 2;
                             })}},
                   {0}});
  // Sustain goes off first so that repeat 4 is allowed. Three active stages then switch repeat off
  // and flatten stages 3..7 to level[2] with zero time.
  cases.push_back({"fewer active stages switch off a repeat past them",
                   false,
                   {Step::Write(EP_SUSTAIN, "OFF"), Step::Write(EP_REPEAT, "4"),
                    Step::Write(EP_ACTIVE_STAGES, "3"), Step::Paint()},
                   {{EP_SUSTAIN, "OFF"}, {EP_REPEAT, "OFF"}, {EP_ACTIVE_STAGES, "3"}},
                   {{0, With(Distinct(0),
                             [](EnvelopeData& d) {
                               d.sustain_node = NODE_OFF;
                               d.repeat_node = NODE_OFF;
                               d.active_stages = 3;
                               for (int32_t k = 3; k < ENV_STAGES; ++k) {
                                 d.time[k] = 0.0f;
                                 d.level[k] = d.level[2];
                               }
                             })}},
                   {0}});
  // No paint follows, so nothing is committed and the text stays Distinct(0).
  cases.push_back({"an active stage count outside 1..8 is written back as 8",
                   false,
                   {Step::Write(EP_ACTIVE_STAGES, 0)},
                   {{EP_ACTIVE_STAGES, "8"}},
                   {{0, Distinct(0)}},
                   {}});
  // 12 is not below the maximum of 10, so both pins keep their values.
  cases.push_back({"a minimum level at or above the maximum is refused",
                   false,
                   {Step::Write(EP_MIN_LEVEL, 12.0)},
                   {{EP_MIN_LEVEL, 0.0}, {EP_MAX_LEVEL, 10.0}},
                   {},
                   {}});
  // Each paint commits once. Total 20 doubles every stage time, 0.125 to 0.25.
  cases.push_back({"a new total time stretches the active stages",
                   false,
                   {Step::Paint(), Step::Write(EP_TOTAL_TIME, 20.0), Step::Paint()},
                   {{EP_TOTAL_TIME, 20.0}},
                   {{0, With(Distinct(0),
                             [](EnvelopeData& d) {
                               for (float& t : d.time) t *= 2.0f;
                             })}},
                   {0, 0}});
  // Only the first paint commits; the refused write changes nothing.
  cases.push_back({"a total time below 0.0001 is refused",
                   false,
                   {Step::Paint(), Step::Write(EP_TOTAL_TIME, 0.0)},
                   {{EP_TOTAL_TIME, 10.0}},
                   {{0, Distinct(0)}},
                   {0}});
  // "3" copies envelope index 2. Distinct(2) has 8 - 2 = 6 stages, sustain 2 and repeat 2 % 3 - 1
  // = 1. The copy commits at once and the paint commits again.
  cases.push_back(
      {"\"Copy Shape From Env#\" makes the displayed envelope a copy and returns to OFF",
       false,
       {Step::Write(EP_COPY_FROM, "3"), Step::Paint()},
       {{EP_COPY_FROM, "OFF"},
        {EP_ENV_DISPLAY, "1"},
        {EP_SUSTAIN, "2"},
        {EP_REPEAT, "1"},
        {EP_ACTIVE_STAGES, "6"}},
       {{0, Distinct(2)}, {2, Distinct(2)}},
       {0, 0}});
  // Distinct(4) has 8 stages, sustain 2 and repeat 4 % 3 - 1 = 0, shown as "Start". The paint
  // commits only text 4, and text 0 is unchanged.
  cases.push_back(
      {"the DSP object's selection makes the editor show that envelope",
       false,
       {Step::Run(32), Step::Dsp(9, "5"), Step::Run(32), Step::Paint()},
       {{EP_ENV_DISPLAY, "5"}, {EP_SUSTAIN, "2"}, {EP_REPEAT, "Start"}, {EP_ACTIVE_STAGES, "8"}},
       {{4, Distinct(4)}, {0, Distinct(0)}},
       {4}});
  return cases;
}

// A fresh Instance per case keeps the stored pins and the commit log from leaking between cases.
TEST(EditorThroughHost, GuiPinWritesAndTheirEchoes) {
  for (const PinCase& c : PinCases()) {
    SCOPED_TRACE(c.name);
    Instance env(!c.new_module);
    env.host.Start();
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::WRITE:
          env.host.SetGui("env", step.pin, step.value);
          break;
        case Step::SELECT_NODE:
          env.Editor().SelectNode(step.pin);
          break;
        case Step::PAINT:
          env.host.Gui("env").Paint(0);
          break;
        case Step::SET_DSP:
          env.host.Set("env", step.pin, step.value);
          break;
        case Step::RUN:
          env.host.Run(step.pin);
          break;
      }
    }
    // PinValue is compared with ==; Describe serves only the failure message.
    for (const auto& [pin, value] : c.pins) {
      EXPECT_TRUE(env.Pin(pin) == value)
          << "pin " << pin << ": " << env.Pin(pin).Describe() << ", not " << value.Describe();
    }
    for (const auto& [n, data] : c.texts) {
      EXPECT_EQ(env.Text(n), TextOf(data)) << "envelope " << n + 1;
    }
    EXPECT_EQ(env.Commits(), c.commits);
  }
}

// ---------------------------------------------------------------------------
// One edit, end to end.

TEST(EditorThroughHost, AStageLevelEditReachesTheDspObjectAndPlaysFromTheNextStage) {
  // Held at node 7, so stage 3 plays while the gate stays high.
  EnvelopeData base = Distinct(0);
  // With the sustain at node 7, stage 3 plays while the gate stays high.
  base.sustain_node = 7;
  EnvelopeData edited = base;
  edited.level[2] = 0.75f;
  // The same gate, played with the old and with the edited envelope from the start.
  std::vector<float> before, after;
  // Two reference runs, one with each envelope played from sample 0, give the curves the edited
  // run must match piece by piece.
  for (auto* reference : {&before, &after}) {
    Instance other(true);
    other.host.Set("env", 0, TextOf(reference == &before ? base : edited));
    other.host.SetAt(0, "env", "Gate/Trigger", 10.0);
    other.host.Record("env", "Env.Out");
    other.host.Run(200);
    *reference = other.host.Recorded("env", "Env.Out");
  }

  Instance env(true);
  env.host.Set("env", 0, TextOf(base));
  env.host.SetAt(0, "env", "Gate/Trigger", 10.0);
  env.host.Record("env", "Env.Out");
  // Stages last 32 samples, so sample 40 lies in stage 2 (32..63) and stage 3 starts at 64.
  env.host.Run(40);  // inside stage 2, which ends at node 2
  env.Editor().SelectNode(3);
  env.host.SetGui("env", EP_STAGE_LEVEL, 7.5);
  EXPECT_EQ(env.Text(0), TextOf(base)) << "the text waits for the next paint";
  // The run reaches sample 44. With blocks of 16, the next block, where both messages arrive,
  // begins at 48.
  env.host.Run(4);
  env.host.Gui("env").Paint(0);
  EXPECT_EQ(env.Text(0), TextOf(edited));
  env.host.Run(156);

  // Both reached the DSP object at the next block, the notification (stage
  // index 2 for node 3) first, as the GUI sent them.
  int32_t notify_at = -1, text_at = -1, position = 0;
  // Text events at clock 0 are the initial texts and are skipped; param3 0 picks out envelope 1's
  // text.
  for (const auto& entry : env.host.Log("env").Entries()) {
    if (entry.kind == modhost::ObservationKind::Dispatch && entry.opcode == MOD_NOTIFY) {
      EXPECT_EQ(notify_at, -1) << "one notification";
      EXPECT_EQ(entry.value, 2);
      EXPECT_EQ(entry.clock, 48);
      notify_at = position;
    }
    if (entry.kind == modhost::ObservationKind::Event && entry.event.event_type == EV_PIN_STATUS &&
        entry.event.param3 == 0 && entry.clock > 0) {
      EXPECT_EQ(text_at, -1) << "one text";
      EXPECT_EQ(entry.clock, 48);
      text_at = position;
    }
    ++position;
  }
  ASSERT_GE(notify_at, 0);
  EXPECT_GT(text_at, notify_at);

  // Stage 3 starts at sample 64 and heads for the new level.
  const std::vector<float>& out = env.host.Recorded("env", "Env.Out");
  ASSERT_EQ(out.size(), 200u);
  // The new level is in place before stage 3 starts at 64, so the output matches `before` up to 63
  // and `after` from 64 on.
  for (int t = 0; t < 64; ++t) ASSERT_EQ(out[t], before[t]) << t;
  for (int t = 64; t < 200; ++t) ASSERT_EQ(out[t], after[t]) << t;
  EXPECT_NE(out[80], before[80]);
}

// A text committed before a notification must reach the DSP object first:
// the notification re-aims a running stage with the data the object holds.
TEST(EditorThroughHost, GuiTrafficReachesTheDspObjectInTheOrderItWasSent) {
  EnvelopeData base = Distinct(0);
  base.sustain_node = 7;
  std::vector<float> before;
  {
    Instance other(true);
    other.host.Set("env", 0, TextOf(base));
    other.host.SetAt(0, "env", "Gate/Trigger", 10.0);
    other.host.Record("env", "Env.Out");
    other.host.Run(96);
    before = other.host.Recorded("env", "Env.Out");
  }
  Instance env(true);
  env.host.Set("env", 0, TextOf(base));
  env.host.SetAt(0, "env", "Gate/Trigger", 10.0);
  env.host.Record("env", "Env.Out");
  // With blocks of 16, the edits reach the DSP object at the block starting at 80.
  env.host.Run(70);  // inside stage 3 (64..96), which ends at node 3
  env.Editor().SelectNode(3);
  env.host.SetGui("env", EP_STAGE_LEVEL, 7.5);  // notification, then ...
  env.host.Gui("env").Paint(0);                 // ... the new level's text, then ...
  env.host.SetGui("env", EP_STAGE_TIME, 1.25);  // ... a notification that re-aims with it
  env.host.Run(26);

  std::vector<int32_t> order;  // -1 for a notification, else the pin of a status
  for (const auto& entry : env.host.Log("env").Entries()) {
    // Earlier entries hold the initial traffic and are skipped.
    if (entry.clock < 80) continue;
    if (entry.kind == modhost::ObservationKind::Dispatch && entry.opcode == MOD_NOTIFY)
      order.push_back(-1);
    if (entry.kind == modhost::ObservationKind::Event && entry.event.event_type == EV_PIN_STATUS)
      order.push_back(entry.event.param3);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{-1, 0, -1}));
  // From the block after the edits the stage heads for the new level.
  const std::vector<float>& out = env.host.Recorded("env", "Env.Out");
  // Sample 80 is not checked; samples 81..95 must lie above the old curve.
  for (int t = 64; t < 80; ++t) ASSERT_EQ(out[t], before[t]) << t;
  for (int t = 81; t < 96; ++t) EXPECT_GT(out[t], before[t]) << t;
}

// ---------------------------------------------------------------------------
// Info record B on "QV_Envelope Info>".

TEST(EditorThroughHost, TheInfoOutputFollowsEveryCommit) {
  Instance env(true);
  env.host.Start();
  ASSERT_EQ(env.host.Pin("env", EP_INFO).name, "QV_Envelope Info>");
  // The value before any paint is the base against which the record address is compared.
  std::vector<uint32_t> values{env.Info()};
  auto check = [&](const EnvelopeData& shown) {
    const uint32_t value = env.Info();
    EXPECT_NE(value, values.back()) << "consecutive values differ";
    EXPECT_EQ(value & ~3u, values.front() & ~3u) << "the same record";
    values.push_back(value);
    const EnvelopeInfo& b = env.InfoB();
    EXPECT_EQ(b.stage_count, 8);
    EXPECT_EQ(b.start_level.value, shown.start_level);
    EXPECT_EQ(b.sustain, shown.sustain_node);
    EXPECT_EQ(b.repeat, shown.repeat_node);
    for (int32_t k = 0; k < ENV_STAGES; ++k) EXPECT_EQ(b.levels[k], shown.level[k]) << k;
    EXPECT_EQ(env.Text(0), TextOf(shown));
  };

  env.host.Gui("env").Paint(0);
  check(Distinct(0));
  env.host.SetGui("env", EP_SUSTAIN, "4");
  env.host.Gui("env").Paint(0);
  check(With(Distinct(0), [](EnvelopeData& d) { d.sustain_node = 4; }));
  env.Editor().SelectNode(0);
  // Node 0 is the start level: 2.5 on the pin gives 0.25.
  env.host.SetGui("env", EP_STAGE_LEVEL, 2.5);
  env.host.Gui("env").Paint(0);
  check(With(Distinct(0), [](EnvelopeData& d) {
    d.sustain_node = 4;
    d.start_level = 0.25f;
  }));
  // The copy commits at once, so the first check needs no paint. The paint commits the same data
  // again, and the value must still change.
  env.host.SetGui("env", EP_COPY_FROM, "6");  // commits at once, and again at the next paint
  check(Distinct(5));
  env.host.Gui("env").Paint(0);
  check(Distinct(5));
}

// ---------------------------------------------------------------------------
// Paints of any panel without a device context still commit.

TEST(EditorThroughHost, APaintWithoutADeviceContextCommitsWhateverThePanelSize) {
  // Includes zero and very large sizes, and one zero height.
  const struct {
    int32_t width, height;
  } panels[] = {{0, 0}, {5000, 5000}, {1, 1}, {200, 100}, {5000, 0}};
  for (const auto& panel : panels) {
    SCOPED_TRACE(std::to_string(panel.width) + "x" + std::to_string(panel.height));
    Instance env(true);
    env.host.Start();
    env.host.SetGui("env", EP_SUSTAIN, "5");
    // Cleared after the sustain write, so Commits sees only the paint's write.
    env.host.Gui("env").Log().Clear();
    env.host.Gui("env").Paint(0, panel.width, panel.height);
    EXPECT_EQ(env.Commits(), std::vector<int32_t>{0});
    EXPECT_EQ(env.Text(0), TextOf(With(Distinct(0), [](EnvelopeData& d) { d.sustain_node = 5; })));
    // The sustain edit leaves the total time at 10.
    EXPECT_EQ(env.Pin(EP_TOTAL_TIME).number, 10.0);
    env.host.Run(64);  // the DSP object takes the text
  }
}

// ---------------------------------------------------------------------------
// A saved patch keeps the GUI pins and texts; the editor reads them back at
// initialise, before any paint.

TEST(EditorThroughHost, ASavedPatchRestoresTheEditorsPinsAndTexts) {
  modhost::Patch first;
  modhost::PatchOptions options;
  const std::string patch_text =
      std::string(R"({"modules": [{"name": "env", "library": ")") + ENVELOPE_LIB + R"("}]})";
  const modhost::PatchFile file = modhost::LoadPatch(first, patch_text, options);
  first.Live().Start();
  first.Live().SetGui("env", "Background Red", 7);
  first.Live().SetGui("env", "Active Stages", "4");
  first.Live().Gui("env").Paint(0);
  const std::string saved = modhost::SavePatch(first, file);
  // The info output carries an address, so the saved text must not name it.
  EXPECT_EQ(saved.find("QV_Envelope Info>"), std::string::npos) << "an address is not stored";

  modhost::Patch second;
  modhost::LoadPatch(second, saved, options);
  Engine& run = second.Live();
  run.Start();
  const auto dispatches = run.Gui("env").Log().Dispatches();
  ASSERT_FALSE(dispatches.empty());
  EXPECT_EQ(dispatches[0].opcode, GUI_INITIALISE);
  EXPECT_EQ(dispatches[0].index, 1) << "loaded from a patch";
  EXPECT_EQ(run.StoredValue("env", "Background Red").number, 7);
  EXPECT_EQ(run.StoredValue("env", "Active Stages").text, "4");
  // Every text came from the patch, so the editor writes none at initialise.
  EXPECT_TRUE(run.Gui("env").Log().HostCalls(GUIHOST_SET_TEXT).empty())
      << "every envelope came with the patch";
  for (int32_t n = 0; n < ENV_COUNT; ++n) {
    EXPECT_EQ(run.StoredValue("env", n).text, first.StoredValue("env", n).text) << n;
  }
  // The info output cannot be written through the host.
  EXPECT_THROW(run.SetGui("env", "QV_Envelope Info>", 4), modhost::HostError);
}

// ---------------------------------------------------------------------------
// `modhost gui`.

struct Result {
  int code;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Temp(const std::string& name) { return std::string(TEST_DIR) + "/" + name; }

// Output goes to files in TEST_DIR. The status is std::system's raw value, and the tests check
// only zero against nonzero.
Result Modhost(const std::string& arguments) {
  const std::string out = Temp("gui_out.txt");
  const std::string err = Temp("gui_err.txt");
  const std::string command = std::string(MODHOST_EXE) + " " + arguments + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  return Result{status, Slurp(out), Slurp(err)};
}

class GuiCommand : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "the command is tested in the Linux build";
#endif
    patch = Temp("gui_patch.json");
    // Two envelope modules let the tests check --module filtering and the error when --set has no
    // module named.
    std::ofstream(patch) << R"({"modules": [{"name": "env", "library": ")" << ENVELOPE_LIB
                         << R"("}, {"name": "env2", "library": ")" << ENVELOPE_LIB << R"("}]})";
  }
  std::string patch;
};

// The line of `out` that starts with `head` (after the indent), or "".
std::string LineOf(const std::string& out, const std::string& head) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t text = line.find_first_not_of(' ');
    // Compares from the first non-space character, so the indent does not matter.
    if (text != std::string::npos && line.compare(text, head.size(), head) == 0) return line;
  }
  return "";
}

bool Has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

TEST_F(GuiCommand, PrintsTheGuiPinsAndTheEnvelopes) {
  const Result result = Modhost("gui " + patch + " --module env");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_TRUE(result.err.empty());
  const std::string& out = result.out;
  // rfind at position 0 returning 0 means the output starts with this line.
  EXPECT_EQ(out.rfind("module env (QV_GUI_EnvelopeV2_8_x8)\n", 0), 0u) << out;
  EXPECT_EQ(out.find("module env2"), std::string::npos) << "only the module asked for";
  const struct {
    const char* head;
    std::vector<const char*> parts;
  } lines[] = {
      {"0   \"ES\"", {"text, shared", "131 bytes: 08 01 01 01 01 80"}},  // packed: as bytes
      {"20  \"Env # / Sample# (edit/display)\"", {"enum", "\"1\" (0)"}},
      {"34  \"Lock Mode\"", {"enum", "\"Total Time\" (3)"}},
      {"37  \"Maximum Level\"", {"float", " 10"}},
      {"38  \"Sustain Stage\"", {"\"7\" (7)"}},
      {"39  \"Repeat From Stage\"", {"\"OFF\" (-1)"}},
      {"48  \"QV_Envelope Info>\"", {"int out"}},
      {"71  \"Shading Y%\"", {"int", " 100"}},
      {"envelopes", {"displayed: 1"}},
      {"envelope 8:", {"start 0, sustain 7, repeat OFF, active stages 8, AMP OFF, levels 0 to 10"}},
      {"stage 1:", {"level 10, time 1.25, Linear"}},
      {"stage 8:", {"level 0, time 1.25, Linear"}},
  };
  for (const auto& expected : lines) {
    const std::string line = LineOf(out, expected.head);
    ASSERT_FALSE(line.empty()) << expected.head << " in\n" << out;
    for (const char* part : expected.parts) EXPECT_TRUE(Has(line, part)) << line;
  }
  // The patch file is only read; no byte listing may appear in it.
  EXPECT_FALSE(Has(Slurp(patch), "bytes")) << "the patch file is left as it was";

  const Result both = Modhost("gui " + patch);
  ASSERT_EQ(both.code, 0) << both.err;
  EXPECT_TRUE(Has(both.out, "module env2 (QV_GUI_EnvelopeV2_8_x8)"));
}

TEST_F(GuiCommand, EditsAreSavedAndReloadIntoTheEnvelopeTexts) {
  // Removed first, so a file left by an earlier run cannot pass the reload checks.
  const std::string out = Temp("gui_saved.json");
  std::remove(out.c_str());
  // "#39" names pin 39, "Repeat From Stage", by number.
  const Result result = Modhost("gui " + patch +
                                " --module env --set \"Total Time=20\" --set \"Sustain Stage=3\""
                                " --set \"#39=Start\" --set \"Active Stages=6\" -o " +
                                out);
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("envelope 1: start 0, sustain 3, repeat Start, active stages 6"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("saved " + out), std::string::npos);

  modhost::Patch reloaded;
  modhost::LoadPatchFile(reloaded, out);
  EnvelopeData expected = FreshDefault();
  expected.sustain_node = 3;
  expected.repeat_node = REPEAT_START;
  expected.active_stages = 6;
  // Total Time=20 doubles all eight times to 0.25 before Active Stages=6 zeroes stages 6 and 7 and
  // flattens them to level[5].
  for (int32_t k = 0; k < ENV_STAGES; ++k) expected.time[k] = k < 6 ? 0.25f : 0.0f;
  for (int32_t k = 6; k < ENV_STAGES; ++k) expected.level[k] = expected.level[5];
  EXPECT_EQ(reloaded.StoredValue("env", 0).text, TextOf(expected));
  EXPECT_EQ(reloaded.StoredValue("env", "Sustain Stage").text, "3");
  EXPECT_EQ(reloaded.StoredValue("env2", 0).text, TextOf(FreshDefault()));

  // The saved patch shows the same through the command again.
  const Result again = Modhost("gui " + out + " --module env");
  ASSERT_EQ(again.code, 0) << again.err;
  // Stage 6 shows 0.25 as 2.5; stage 7 is marked inactive with time 0.
  EXPECT_NE(again.out.find("      stage 6: level 10, time 2.5, Linear\n"
                           "      stage 7: level 10, time 0, Linear (inactive)\n"),
            std::string::npos)
      << again.out;
}

TEST_F(GuiCommand, AClickSelectsTheNodeThatTheStagePinsEdit) {
  const std::string out = Temp("gui_clicked.json");
  std::remove(out.c_str());
  // Node 3 of the default envelope is drawn at (75, 0) on the 200 x 100 panel.
  const Result result =
      Modhost("gui " + patch + " --module env --click 75,2 --set \"Stage Level=5.0\" -o " + out);
  ASSERT_EQ(result.code, 0) << result.err;
  modhost::Patch reloaded;
  modhost::LoadPatchFile(reloaded, out);
  EnvelopeData expected = FreshDefault();
  expected.level[2] = 0.5f;
  EXPECT_EQ(reloaded.StoredValue("env", 0).text, TextOf(expected));
  EXPECT_EQ(LineOf(result.out, "stage 3:"), "      stage 3: level 5, time 1.25, Linear");
}

TEST_F(GuiCommand, EveryErrorIsOneLine) {
  const std::string cases[] = {
      "gui /no/such/patch.json",
      "gui " + patch + " --module nobody",
      "gui " + patch + " --set \"Sustain Stage=3\"",  // two modules with GUI pins
      "gui " + patch + " --module env --set \"Sustain Stage\"",
      "gui " + patch + " --module env --set \"No Such Pin=1\"",
      "gui " + patch + " --module env --set \"Lock Mode=Sideways\"",
      "gui " + patch + " --module env --set \"Gate/Trigger=1\"",
      "gui " + patch + " --module env --set \"QV_Envelope Info>=4\"",
      "gui " + patch + " --module env --set \"Stage Level=5.0\"",  // no node clicked
      "gui " + patch + " --module env --click 7x5",
      "gui " + patch + " --module env --set \"#99=1\"",
      "gui " + patch + " --save -o " + Temp("gui_both.json"),
      "gui " + patch + " -o /no/such/folder/out.json",
      "gui",
  };
  for (const auto& arguments : cases) {
    const Result result = Modhost(arguments);
    EXPECT_NE(result.code, 0) << arguments;
    // Each error must start with the fixed prefix.
    EXPECT_EQ(result.err.rfind("modhost: error: ", 0), 0u) << arguments << ": " << result.err;
    // Exactly one newline, at the very end.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << arguments << ": " << result.err;
    // A failing command writes nothing to standard output.
    EXPECT_TRUE(result.out.empty()) << arguments;
  }
}

}  // namespace
