// The editor's pins and envelope texts through a host that echoes every
// write: one case per rule, each giving what is written from outside and
// the pins and texts (byte for byte) after the echoes and the next paint.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui_cases.h"
#include "gui_rig.h"
#include "se_bits.h"

namespace {

// One action run after the first paint. The loop reads only the fields its kind needs: pin and
// value for INT, pin and f for FLOAT, pin and text for TEXT, value alone for MESSAGE and SELECT,
// and nothing for PAINT.
struct Step {
  enum Kind { INT, FLOAT, TEXT, MESSAGE, SELECT, PAINT } kind;
  int32_t pin = 0;
  int32_t value = 0;
  float f = 0.0f;
  std::string text;
};
// Each builder sets the fields its kind does not use to zero. Text carries the serialized bytes
// from TextOf rather than the struct, so ChangeText hands the editor exactly what a host would
// store.
Step Int(int32_t pin, int32_t v) { return Step{Step::INT, pin, v, 0.0f, {}}; }
Step Float(int32_t pin, float f) { return Step{Step::FLOAT, pin, 0, f, {}}; }
Step Text(int32_t pin, const EnvelopeData& d) { return Step{Step::TEXT, pin, 0, 0.0f, TextOf(d)}; }
Step Message(int32_t v) { return Step{Step::MESSAGE, 0, v, 0.0f, {}}; }
Step Select(int32_t node) { return Step{Step::SELECT, 0, node, 0.0f, {}}; }
Step Paint() { return Step{Step::PAINT, 0, 0, 0.0f, {}}; }

// The expected stored value of a pin. Float pins are compared as their bit pattern, so the check
// is exact: 10.0f and 10.000001f differ, and so do 0.0f and -0.0f.
struct PinValue {
  int32_t pin;
  int32_t bits;
};
PinValue PinInt(int32_t pin, int32_t v) { return PinValue{pin, v}; }
// Goes through FloatBits so that the expectation compares bit for bit with rig.Int(pin), which
// returns the stored bits of a float pin.
PinValue PinFloat(int32_t pin, float f) {
  return PinValue{pin, static_cast<int32_t>(FloatBits(f))};
}

// A saved patch: the envelope texts given, the level range pins of the
// first one (so no fresh defaults), every other pin 0.
std::function<void(GuiRig&)> Patch(std::map<int32_t, EnvelopeData> envelopes,
                                   std::function<void(GuiRig&)> more = nullptr) {
  // Copies the map and the extra setter into the returned function, so it can run after the
  // arguments are gone. The map must not be empty, because its first entry is read for the level
  // range.
  return [envelopes, more](GuiRig& rig) {
    for (const auto& [n, d] : envelopes) rig.StoreEnvelope(n, d);
    const EnvelopeData& first = envelopes.begin()->second;
    // These pins are stored before more() runs, so a case's own setter can overwrite them. For
    // SAMPLE they come out as -5.0 and 10.0, the values the PatchLoads case expects.
    rig.StoreFloat(36, Tenfold(first.min_level));
    rig.StoreFloat(37, Tenfold(first.max_level));
    if (more) more(rig);
  };
}

// Only the pins and texts listed are checked. to_dsp must match exactly and in order, so an empty
// list asserts that the steps sent nothing to the DSP.
struct SyncCase {
  const char* name;
  std::function<void(GuiRig&)> patch;  // the host's values before initialise
  std::vector<Step> steps;             // after initialise and the first paint
  std::vector<PinValue> pins;
  std::map<int32_t, EnvelopeData> texts;
  std::vector<int32_t> to_dsp;  // values sent to the DSP object by the steps
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

// The other envelope of the copy and selection cases: five stages, AMP End
// (so node 5 sits at 0), its own level range.
EnvelopeData Other() {
  // Starts from five active stages. Zeroing level[4..7] below puts the last active node and every
  // inactive one at 0, which is what an AMP End envelope keeps.
  EnvelopeData d = Sample(5);
  d.sustain_node = 3;
  d.repeat_node = 1;
  d.amp_mode = 1;
  d.min_level = -0.25f;
  d.max_level = 0.75f;
  for (int i = 4; i < 8; ++i) d.level[i] = 0.0f;
  return d;
}

// Eight active stages, sustain 2 and repeat 1. Its stage times add up to 2.25, which the total
// time pin shows as 22.5.
const EnvelopeData SAMPLE = Sample();

// An empty text's default envelope keeps the editor's AMP mode and level
// range: those of the envelope loaded before it.
EnvelopeData DefaultAfterSample() {
  // Only min_level is taken over from SAMPLE. Everything else, the AMP mode included, is
  // DefaultEnvelope's.
  return With(DefaultEnvelope(), [](EnvelopeData& d) { d.min_level = SAMPLE.min_level; });
}

// With nothing stored, the first case expects the editor to write every listed pin with its fresh
// default and a default text to each of the eight envelopes.
const SyncCase CASES[] = {
    {"NewModuleGetsFreshDefaultsAndDefaultTexts",
     nullptr,
     {},
     {PinFloat(36, 0.0f), PinFloat(37, 10.0f), PinInt(27, 255), PinInt(31, 255),    PinInt(26, 255),
      PinInt(49, 128),    PinInt(52, 255),     PinInt(53, 255), PinInt(54, 255),    PinInt(60, 255),
      PinInt(61, 255),    PinInt(62, 255),     PinInt(63, 255), PinInt(64, 255),    PinInt(65, 255),
      PinInt(57, 1),      PinInt(46, 1),       PinInt(34, 3),   PinInt(56, 3),      PinInt(59, 1),
      PinInt(44, 4),      PinInt(70, 100),     PinInt(71, 100), PinInt(43, 8),      PinInt(38, 7),
      PinInt(39, -1),     PinInt(35, 0),       PinInt(55, 0),   PinFloat(47, 10.0f)},
     {{0, DefaultEnvelope()},
      {1, DefaultEnvelope()},
      {2, DefaultEnvelope()},
      {3, DefaultEnvelope()},
      {4, DefaultEnvelope()},
      {5, DefaultEnvelope()},
      {6, DefaultEnvelope()},
      {7, DefaultEnvelope()}},
     {}},
    {"BackgroundRedOf256AsksForTheZoomBar",
     [](GuiRig& rig) { rig.Store(21, 256); },
     {},
     {PinInt(57, 2)},
     {},
     {}},
    {"SavedShadingIsKept",
     Patch({{0, SAMPLE}}, [](GuiRig& rig) { rig.Store(70, 30); }),
     {},
     {PinInt(70, 30), PinInt(71, 0)},
     {},
     {}},
    {"PatchLoadsTheDisplayedEnvelopeOntoItsPins",
     Patch({{0, SAMPLE}}),
     {},
     {PinFloat(36, -5.0f), PinFloat(37, 10.0f), PinInt(35, 0), PinInt(43, 8), PinInt(38, 2),
      PinInt(39, 1), PinFloat(47, 22.5f)},
     {{0, SAMPLE}, {1, DefaultAfterSample()}},
     {}},
    {"TextWithNineStagesShowsEight",
     [](GuiRig& rig) {
       // Overwrites the active stage byte of SAMPLE's text with a count beyond eight. The pin
       // shows 8, and after the paint the stored text reads back as SAMPLE.
       std::string text = TextOf(SAMPLE);
       text[ET_ACTIVE_STAGES] = 0x0A;
       rig.StoreText(0, text);
       rig.StoreFloat(37, 10.0f);
     },
     {},
     {PinInt(43, 8)},
     {{0, SAMPLE}},
     {}},
    {"TextShorterThanAnEnvelopeCountsAsEmpty",
     [](GuiRig& rig) {
       // 130 bytes is too short for a whole envelope, so the text counts as empty. The editor
       // commits DefaultEnvelope: 8 stages, sustain 7, repeat off.
       rig.StoreText(0, TextOf(SAMPLE).substr(0, 130));
       rig.StoreFloat(37, 10.0f);
     },
     {},
     {PinInt(43, 8), PinInt(38, 7), PinInt(39, -1)},
     {{0, DefaultEnvelope()}},
     {}},
    {"DisplayedEnvelopeBeyondTheListShowsEnvelope8",
     Patch({{0, SAMPLE}}, [](GuiRig& rig) { rig.Store(20, 12); }),
     {Int(39, 0)},
     {PinInt(39, 0)},
     {{0, SAMPLE}, {7, With(DefaultAfterSample(), [](EnvelopeData& d) { d.repeat_node = 0; })}},
     {}},

    // Sustain, repeat and active stages.
    {"RepeatNotBeforeTheSustainIsRefused",
     Patch({{0, SAMPLE}}),
     {Int(39, 5)},
     {PinInt(39, 1)},
     {{0, SAMPLE}},
     {}},
    {"RepeatBeforeTheSustainIsTaken",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.sustain_node = 5; })}}),
     {Int(39, 4)},
     {PinInt(39, 4)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 d.sustain_node = 5;
                 d.repeat_node = 4;
               })}},
     {}},
    {"RepeatStartIsTakenWithAnySustain",
     Patch({{0, SAMPLE}}),
     {Int(39, 0)},
     {PinInt(39, 0)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.repeat_node = 0; })}},
     {}},
    {"SustainNotAfterTheRepeatIsRefused",
     Patch({{0, SAMPLE}}),
     {Int(38, 1)},
     {PinInt(38, 2)},
     {{0, SAMPLE}},
     {}},
    {"SustainAtTheLastActiveNodeMovesBeforeIt",
     Patch({{0, Sample(5)}}),
     {Int(38, 6)},
     {PinInt(38, 4)},
     {{0, With(Sample(5), [](EnvelopeData& d) { d.sustain_node = 4; })}},
     {}},
    {"SustainOffIsTaken",
     Patch({{0, SAMPLE}}),
     {Int(38, -1)},
     {PinInt(38, -1)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.sustain_node = -1; })}},
     {}},
    {"FewerActiveStagesSwitchOffARepeatBeyondThem",
     Patch({{0, With(SAMPLE,
                     [](EnvelopeData& d) {
                       // With the sustain off, nothing but the stage count limits the repeat.
                       // Cutting to 3 stages then leaves node 4 beyond the last node, and the
                       // repeat goes to -1.
                       d.sustain_node = -1;
                       d.repeat_node = 4;
                     })}}),
     {Int(43, 3)},
     {PinInt(43, 3), PinInt(38, -1), PinInt(39, -1)},
     {{0, With(Sample(3),
               [](EnvelopeData& d) {
                 d.sustain_node = -1;
                 d.repeat_node = -1;
               })}},
     {}},
    {"FewerActiveStagesMoveTheSustainBeforeTheLastNode",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.sustain_node = 6; })}}),
     {Int(43, 4)},
     {PinInt(43, 4), PinInt(38, 3), PinInt(39, 1)},
     {{0, With(Sample(4), [](EnvelopeData& d) { d.sustain_node = 3; })}},
     {}},
    {"MoreActiveStagesTakeTheTimeOfTheLastActiveOne",
     Patch({{0, Sample(3)}}),
     {Int(43, 6)},
     {PinInt(43, 6)},
     {{0, With(Sample(3),
               [](EnvelopeData& d) {
                 // Going from 3 stages to 6 gives the new stages 4, 5 and 6 the time of stage 3,
                 // the last one that was active.
                 d.active_stages = 6;
                 d.time[3] = d.time[4] = d.time[5] = d.time[2];
               })}},
     {}},
    {"ActiveStagesZeroFromOutsideShowsEightAndLaterChangesWork",
     Patch({{0, Sample(5)}}),
     {Int(43, 0), Int(38, 6)},
     {PinInt(43, 8), PinInt(38, 6)},
     {{0, With(Sample(5),
               [](EnvelopeData& d) {
                 // A count of 0 from outside is shown as 8. A sustain of 6 is then taken, because
                 // with eight stages node 6 still lies before the last node.
                 d.active_stages = 8;
                 d.sustain_node = 6;
               })}},
     {}},

    // Level range.
    {"MinimumNotBelowTheMaximumIsRefused",
     Patch({{0, SAMPLE}}),
     {Float(36, 12.0f)},
     {PinFloat(36, -5.0f)},
     {{0, SAMPLE}},
     {}},
    {"MaximumNotAboveTheMinimumIsRefused",
     Patch({{0, SAMPLE}}),
     {Float(37, -5.0f)},
     {PinFloat(37, 10.0f)},
     {{0, SAMPLE}},
     {}},
    {"MinimumBelowTheMaximumIsTaken",
     Patch({{0, SAMPLE}}),
     {Float(36, -8.0f)},
     {PinFloat(36, -8.0f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.min_level = Tenth(-8.0f); })}},
     {}},

    // Stage level, time and shape of the selected node.
    {"StageLevelAboveTheMaximumIsLimited",
     Patch({{0, SAMPLE}}),
     {Select(2), Float(41, 20.0f)},
     {PinFloat(41, 10.0f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.level[1] = 1.0f; })}},
     {1}},
    {"StageLevelBelowTheMinimumIsLimited",
     Patch({{0, SAMPLE}}),
     {Select(4), Float(41, -9.0f)},
     {PinFloat(41, -5.0f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.level[3] = -0.5f; })}},
     {3}},
    {"StageLevelInsideTheRangeIsTaken",
     Patch({{0, SAMPLE}}),
     {Select(3), Float(41, 2.5f)},
     {PinFloat(41, 2.5f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.level[2] = Tenth(2.5f); })}},
     {2}},
    {"StartLevelInAmpFullIsZero",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.amp_mode = 2; })}}),
     {Select(0), Float(41, 5.0f)},
     {PinFloat(41, 0.0f)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 d.amp_mode = 2;
                 d.start_level = 0.0f;
               })}},
     {-1}},
    {"LastActiveLevelInAmpEndIsZero",
     Patch({{0, With(Sample(5),
                     [](EnvelopeData& d) {
                       d.amp_mode = 1;
                       for (int i = 4; i < 8; ++i) d.level[i] = 0.0f;
                     })}}),
     {Select(5), Float(41, 3.0f)},
     {PinFloat(41, 0.0f)},
     {{0, With(Sample(5),
               [](EnvelopeData& d) {
                 d.amp_mode = 1;
                 for (int i = 4; i < 8; ++i) d.level[i] = 0.0f;
               })}},
     {4}},
    {"StageLevelWithoutASelectedNodeIsIgnored",
     Patch({{0, SAMPLE}}),
     {Float(41, 5.0f)},
     {},
     {{0, SAMPLE}},
     {}},
    {"NegativeStageTimeBecomesZero",
     Patch({{0, SAMPLE}}),
     {Select(3), Float(42, -1.0f)},
     {PinFloat(42, 0.0f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.time[2] = 0.0f; })}},
     {2}},
    {"StageTimeIsTaken",
     Patch({{0, SAMPLE}}),
     {Select(8), Float(42, 7.5f)},
     {PinFloat(42, 7.5f)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.time[7] = Tenth(7.5f); })}},
     {7}},
    {"StageOneInAmpFullKeepsTheMinimumTime",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.amp_mode = 2; })}},
           [](GuiRig& rig) { rig.StoreFloat(58, 2.0f); }),
     {Select(1), Float(42, 1.0f)},
     {PinFloat(42, 2.0f)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 d.amp_mode = 2;
                 d.time[0] = Tenth(2.0f);
               })}},
     {0}},
    {"StageTimeOfNodeZeroIsIgnored",
     Patch({{0, SAMPLE}}),
     {Select(0), Float(42, 3.0f)},
     {PinFloat(42, 3.0f)},
     {{0, SAMPLE}},
     {}},
    {"StageShapeOfTheSelectedStage",
     Patch({{0, SAMPLE}}),
     {Select(3), Int(40, 9)},
     {PinInt(40, 9)},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.shape[2] = 9; })}},
     {}},
    {"SelectingANodeShowsItOnTheStagePins",
     Patch({{0, SAMPLE}}),
     {Select(4)},
     {PinInt(40, 3), PinFloat(41, Tenfold(SAMPLE.level[3])), PinFloat(42, Tenfold(0.25f))},
     {{0, SAMPLE}},
     {}},

    // AMP mode.
    {"AmpFullClearsStartAndEndAndLengthensStageOne",
     Patch({{0, SAMPLE}}, [](GuiRig& rig) { rig.StoreFloat(58, 1.0f); }),
     {Int(35, 2)},
     {PinInt(35, 2)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 // Changing to AMP Full zeroes the start level and level[7], and it raises stage 1
                 // to the minimum amp time on pin 58: 1.0 on the pin is 0.1 as a time.
                 d.amp_mode = 2;
                 d.start_level = 0.0f;
                 d.level[7] = 0.0f;
                 d.time[0] = Tenth(1.0f);
               })}},
     {}},
    {"AmpEndWithEightStagesKeepsTheLastLevel",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.amp_mode = 1; })}}),
     {Paint()},
     {},
     {{0, With(SAMPLE, [](EnvelopeData& d) { d.amp_mode = 1; })}},
     {}},
    {"NegativeMinimumAmpTimeBecomesZero",
     Patch({{0, SAMPLE}}),
     {Float(58, -3.0f)},
     {PinFloat(58, 0.0f)},
     {{0, SAMPLE}},
     {}},
    {"MinimumAmpTimeLengthensStageOneInAmpFull",
     Patch({{0, With(SAMPLE, [](EnvelopeData& d) { d.amp_mode = 2; })}}),
     {Float(58, 3.0f)},
     {PinFloat(58, 3.0f)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 d.amp_mode = 2;
                 d.time[0] = Tenth(3.0f);
               })}},
     {}},

    // Total time.
    {"TotalTimeScalesTheActiveStages",
     Patch({{0, SAMPLE}}),
     {Float(47, 45.0f)},
     {PinFloat(47, 45.0f)},
     {{0, With(SAMPLE,
               [](EnvelopeData& d) {
                 // Raising the total from 22.5 to 45 doubles every stage time. All eight stages of
                 // SAMPLE are active.
                 for (float& t : d.time) t *= 2.0f;
               })}},
     {}},
    {"TotalTimeOfFewerStagesScalesOnlyThem",
     Patch({{0, Sample(4)}}),
     {Float(47, 3.125f)},
     {PinFloat(47, 3.125f)},
     {{0, With(Sample(4),
               [](EnvelopeData& d) {
                 // For Sample(4) the active total is 0.625, shown as 6.25. Setting 3.125 halves
                 // each time: the expected text multiplies every entry by 0.5.
                 for (float& t : d.time) t *= 0.5f;
               })}},
     {}},
    {"TotalTimeBelowTheLeastIsRefused",
     Patch({{0, SAMPLE}}),
     {Float(47, 0.00001f)},
     {PinFloat(47, 22.5f)},
     {{0, SAMPLE}},
     {}},

    // Copy, selection and texts from outside.
    {"CopyShapeMakesTheDisplayedEnvelopeACopy",
     Patch({{0, SAMPLE}, {2, Other()}}),
     {Int(55, 3)},
     {PinInt(55, 0), PinInt(35, 1), PinFloat(36, Tenfold(-0.25f)), PinFloat(37, Tenfold(0.75f)),
      PinInt(38, 3), PinInt(39, 1), PinInt(43, 5), PinInt(20, 0)},
     {{0, Other()}, {2, Other()}},
     {}},
    {"CopyShapeOffDoesNothing",
     Patch({{0, SAMPLE}, {2, Other()}}),
     {Int(55, 0)},
     {PinInt(55, 0)},
     {{0, SAMPLE}, {2, Other()}},
     {}},
    {"CopyShapeFromTheLeastIntegerDoesNothing",
     Patch({{0, SAMPLE}, {2, Other()}}),
     {Int(55, INT32_MIN)},
     {PinInt(55, 0)},
     {{0, SAMPLE}, {2, Other()}},
     {}},
    {"DspMessageShowsAndEditsThatEnvelope",
     Patch({{0, SAMPLE}, {4, Other()}}),
     {Message(4), Int(39, 0)},
     {PinInt(20, 4), PinInt(43, 5), PinInt(39, 0), PinFloat(37, Tenfold(0.75f))},
     {{0, SAMPLE}, {4, With(Other(), [](EnvelopeData& d) { d.repeat_node = 0; })}},
     {}},
    {"DisplayPinBeyondTheListShowsEnvelope8",
     Patch({{0, SAMPLE}, {7, Other()}}),
     {Int(20, 9), Int(39, 0)},
     {PinInt(43, 5)},
     {{0, SAMPLE}, {7, With(Other(), [](EnvelopeData& d) { d.repeat_node = 0; })}},
     {}},
    {"NewTextOfTheDisplayedEnvelopeIsLoaded",
     Patch({{0, SAMPLE}}),
     {Text(0, Other())},
     {PinInt(43, 5), PinInt(38, 3), PinInt(35, 1)},
     {{0, Other()}},
     {}},
    {"NewTextOfAnotherEnvelopeIsOnlyStored",
     Patch({{0, SAMPLE}}),
     {Text(3, Other())},
     {PinInt(43, 8), PinInt(38, 2)},
     {{0, SAMPLE}, {3, Other()}},
     {}},
};

// Each SyncCase below runs once through PinsAndTextsAfterTheEchoes, named after the case.
class EditorPinSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(EditorPinSync, PinsAndTextsAfterTheEchoes) {
  const SyncCase& c = GetParam();
  GuiRig rig;
  // The patch is stored before Initialise without telling the editor, so the editor meets the
  // values as a loaded patch would give them.
  if (c.patch) c.patch(rig);
  rig.Initialise();
  rig.Paint();
  // Drops the writes, calls and DSP sends from initialise and the first paint, so only what the
  // steps cause is compared.
  rig.ClearRecords();
  for (const Step& s : c.steps) {
    switch (s.kind) {
      case Step::INT:
        rig.Change(s.pin, s.value);
        break;
      case Step::FLOAT:
        rig.ChangeFloat(s.pin, s.f);
        break;
      case Step::TEXT:
        rig.ChangeText(s.pin, s.text);
        break;
      case Step::MESSAGE:
        rig.Message(s.value);
        break;
      case Step::SELECT:
        // Selects through the editor itself, not a pin. A later stage level or time change sends
        // the node less one to the DSP: Select(4) followed by a level sends 3, and node 0 sends
        // -1. A shape change sends nothing.
        rig.Gui().SelectNode(s.value);
        break;
      case Step::PAINT:
        rig.Paint();
        break;
    }
  }
  // Copied before the last paint, so anything that paint sends is left out of the comparison.
  const std::vector<int32_t> to_dsp = rig.to_dsp;
  // This paint commits the text of the displayed envelope, so the texts compared below include
  // every step's effect.
  rig.Paint();

  for (const PinValue& p : c.pins) {
    // On a mismatch the message also prints both values read as floats, which is the readable form
    // for float pins.
    EXPECT_EQ(rig.Int(p.pin), p.bits)
        << "pin " << p.pin << " (as float " << BitsFloat(static_cast<uint32_t>(rig.Int(p.pin)))
        << ", expected " << BitsFloat(static_cast<uint32_t>(p.bits)) << ")";
  }
  for (const auto& [n, expected] : c.texts)
    EXPECT_EQ(rig.Text(n), TextOf(expected)) << "text " << n;
  EXPECT_EQ(to_dsp, c.to_dsp);
  // A dirty count of 0 after the last paint means every change the steps made has been committed.
  EXPECT_EQ(rig.Gui().Dirty(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorPinSync, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<SyncCase>& info) {
                           return std::string(info.param.name);
                         });

// Initialise(false) writes each of the eight texts once. The first paint writes the displayed text
// 0 a second time, and a further paint with nothing changed writes nothing.
TEST(EditorInitialise, NewModuleCommitsEveryTextOnceAndTheDisplayedOneAgainAtFirstPaint) {
  GuiRig rig;
  rig.Initialise(false);
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(rig.WritesTo(n).size(), 1u) << "text " << n;
  rig.Paint();
  EXPECT_EQ(rig.WritesTo(0).size(), 2u);
  for (int32_t n = 1; n < 8; ++n) EXPECT_EQ(rig.WritesTo(n).size(), 1u) << "text " << n;
  // Nothing changed since: the next paint commits nothing.
  rig.ClearRecords();
  rig.Paint();
  EXPECT_TRUE(rig.writes.empty());
}

// All eight texts are present in the patch, so Initialise rewrites none of them, and text 1 keeps
// Other's bytes.
TEST(EditorInitialise, SavedPatchRewritesNoText) {
  GuiRig rig;
  Patch({{0, SAMPLE},
         {1, Other()},
         {2, SAMPLE},
         {3, SAMPLE},
         {4, SAMPLE},
         {5, SAMPLE},
         {6, SAMPLE},
         {7, SAMPLE}})(rig);
  rig.Initialise();
  for (int32_t n = 0; n < 8; ++n) EXPECT_TRUE(rig.WritesTo(n).empty()) << "text " << n;
  EXPECT_EQ(rig.Text(1), TextOf(Other()));
}

// Every stage time is zero and the total is changed before any paint. A zero total cannot be
// scaled, so the text stays flat; after the paint the pin shows 10.0, the one unit the editor
// draws.
TEST(EditorTotalTime, EnvelopeOfNoLengthIsNotStretchedBeforeAnyPaint) {
  GuiRig rig;
  const EnvelopeData flat = With(SAMPLE, [](EnvelopeData& d) {
    for (float& t : d.time) t = 0.0f;
  });
  Patch({{0, flat}})(rig);
  rig.Initialise();
  rig.ChangeFloat(47, 5.0f);  // the total is not known yet: it is 0
  rig.Paint();
  EXPECT_EQ(rig.Text(0), TextOf(flat));
  EXPECT_EQ(rig.Float(47), 10.0f);
}

// Repaint requests between two paints are collapsed: three changes ask for a single repaint. Once
// the next paint has run, one more change asks again, which brings the count to 2.
TEST(EditorRepaint, ManyChangesBetweenPaintsAskOnce) {
  GuiRig rig;
  rig.Initialise();
  rig.Paint();  // commits, and the echo of the info pin asks for one more
  rig.Paint();
  rig.ClearRecords();
  rig.Change(44, 1);
  rig.Change(46, 2);
  rig.Change(34, 1);
  EXPECT_EQ(rig.repaints, 1);
  rig.Paint();
  rig.Change(44, 0);
  EXPECT_EQ(rig.repaints, 2);
}

}  // namespace
