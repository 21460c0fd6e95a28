// Readable envelopes in patch files: the form a user writes becomes the very
// text the envelope module stores, and a saved patch writes it back the same.
#include "io/envelope_json.h"

#include <gtest/gtest.h>

#include <cstring>

#include "curve_shapes.h"
#include "engine/host_error.h"
#include "envelope_text.h"
#include "io/patch_file.h"
#include "patch/patch.h"

using modhost::EnvelopeTextOf;
using modhost::HostError;
using modhost::LoadPatch;
using modhost::Patch;
using modhost::PatchFile;
using modhost::ReadableEnvelopeOf;
using modhost::SavePatch;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Tests the conversion between the envelope module's stored text and the readable JSON object that
// a patch file may hold in its place. EnvelopeTextOf turns an object into that text, and
// ReadableEnvelopeOf turns text back into an ordered object, or returns false when the text is no
// playable envelope. Decoded and TextOf use DecodeEnvelope and EncodeEnvelope to look inside the
// texts. The tests cover how fields map, byte-exact round trips, shape names, float precision, the
// digits shown, texts kept raw, readable saving in patches, and one-line errors that name the pin
// and field.
EnvelopeData Decoded(const std::string& text) {
  EnvelopeData d{};
  // The text must be exactly EnvelopeText::SIZE characters long before it is decoded, so a short
  // or padded text fails here.
  EXPECT_EQ(text.size(), static_cast<size_t>(EnvelopeText::SIZE));
  EXPECT_TRUE(DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, d));
  return d;
}

std::string TextOf(const EnvelopeData& d) { return EncodeEnvelope(d).c_str(); }

// A patch with one envelope module whose first envelope pin holds `value`.
std::string EnvelopePatch(const std::string& value) {
  // value is inserted as raw JSON for pin "#0", so it may be a string or an object.
  return std::string(R"({"modules": [{"name": "env", "library": ")") + ENVELOPE_EDITOR_LIB +
         R"(", "pins": {"#0": )" + value + "}}]}";
}

struct ObjectCase {
  const char* label;
  const char* object;
  // What the module decodes (levels and times stored: a tenth of the shown).
  int32_t sustain, repeat, active, amp;
  float start, level0, time0, level_last, min, max;
  int16_t shape0;
};

class EnvelopeObjects : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(EnvelopeObjects, BecomeTheModulesTextAndReadBackTheSame) {
  const ObjectCase& c = GetParam();
  const std::string text = EnvelopeTextOf(json::parse(c.object));
  const EnvelopeData d = Decoded(text);
  EXPECT_EQ(d.sustain_node, c.sustain);
  EXPECT_EQ(d.repeat_node, c.repeat);
  EXPECT_EQ(d.active_stages, c.active);
  EXPECT_EQ(d.amp_mode, c.amp);
  // Floats are compared exactly, so a shown decimal must turn into the same float as the stored
  // literal; 3.3 shown must give 0.33f.
  EXPECT_EQ(d.start_level, c.start);
  EXPECT_EQ(d.level[0], c.level0);
  EXPECT_EQ(d.time[0], c.time0);
  EXPECT_EQ(d.level[7], c.level_last);
  EXPECT_EQ(d.min_level, c.min);
  EXPECT_EQ(d.max_level, c.max);
  EXPECT_EQ(d.shape[0], c.shape0);

  // Text -> object -> text gives the same bytes, and the object reads back
  // to itself.
  ordered_json readable;
  ASSERT_TRUE(ReadableEnvelopeOf(text, &readable));
  // Dumping and re-parsing sends the object through JSON text, as when it is read from a patch
  // file.
  EXPECT_EQ(EnvelopeTextOf(json::parse(readable.dump())), text);
  ordered_json again;
  ASSERT_TRUE(ReadableEnvelopeOf(EnvelopeTextOf(json::parse(readable.dump())), &again));
  // Comparing the dumps as strings also checks key order, which ordered_json keeps.
  EXPECT_EQ(again.dump(), readable.dump());
}

INSTANTIATE_TEST_SUITE_P(
    Host, EnvelopeObjects,
    ::testing::Values(
        // Defaults: sustain and repeat OFF, stages counted, range 0 to 10 V;
        // stages not listed keep the last level and take no time.
        ObjectCase{"defaults",
                   R"({"stages": [{"level": 10, "time": 1}, {"level": 2.5, "time": 0.5}]})", -1, -1,
                   2, 0, 0.0f, 1.0f, 0.1f, 0.25f, 0.0f, 1.0f, SHAPE_LINEAR},
        ObjectCase{"every_field",
                   R"({"start_level": -5, "sustain": 3, "repeat": "Start", "active_stages": 4,
                       "amp_mode": "Full", "min_level": -10, "max_level": 20,
                       "stages": [{"level": 3.3, "time": 0.01, "shape": "Inv.Exp.Root"},
                                  {"level": 1, "time": 2}, {"level": 1, "time": 2},
                                  {"level": 0, "time": 0, "shape": "Step"}]})",
                   3, 0, 4, 2, -0.5f, 0.33f, 0.001f, 0.0f, -1.0f, 2.0f, SHAPE_INV_EXP_ROOT},
        ObjectCase{"nodes_by_number",
                   R"({"sustain": 7, "repeat": 6, "active_stages": 8, "amp_mode": "End",
                       "stages": [{"level": 1e-3, "time": 123456.7, "shape": "Step"},
                                  {"level": 0, "time": 0}, {"level": 0, "time": 0},
                                  {"level": 0, "time": 0}, {"level": 0, "time": 0},
                                  {"level": 0, "time": 0}, {"level": 0, "time": 0},
                                  {"level": -7.25, "time": 0}]})",
                   7, 6, 8, 1, 0.0f, 0.0001f, 12345.67f, -0.725f, 0.0f, 1.0f, SHAPE_STEP}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EnvelopeJson, EveryShapeIsWrittenByItsName) {
  EnvelopeData d = DefaultEditorEnvelope();
  // Filling every stage with a shape first, using the stage index modulo ENV_STAGES, gives the
  // other stages varied values while stage 0 runs through every shape.
  for (int16_t s = 0; s < SHAPE_COUNT; ++s) d.shape[s % ENV_STAGES] = s;
  for (int16_t s = 0; s < SHAPE_COUNT; ++s) {
    d.shape[0] = s;
    ordered_json readable;
    ASSERT_TRUE(ReadableEnvelopeOf(TextOf(d), &readable));
    // The readable form names the shape with ShapeName, and reading that name back must restore
    // the same text.
    EXPECT_EQ(readable["stages"][0]["shape"], ShapeName(s));
    EXPECT_EQ(EnvelopeTextOf(json::parse(readable.dump())), TextOf(d));
  }
}

TEST(EnvelopeJson, AwkwardFloatsSurviveTheDecimalForm) {
  // Values no decimal typed by a user gives: each must come back bit for bit.
  const uint32_t bits[] = {0x00000001u, 0x007FFFFFu, 0x3DCCCCCDu, 0x3DCCCCCCu,
                           0x7F7FFFFFu, 0x80000000u, 0xBEAAAAABu, 0x3F7FFFFFu};
  for (uint32_t b : bits) {
    float value;
    std::memcpy(&value, &b, sizeof value);
    EnvelopeData d = DefaultEditorEnvelope();
    d.level[2] = value;
    d.start_level = value;
    d.max_level = value;
    // Negative times are no playable envelope and would stay raw, so only non-negative values, -0
    // included, are put into a time.
    if (!(value < 0.0f)) d.time[5] = value;
    ordered_json readable;
    ASSERT_TRUE(ReadableEnvelopeOf(TextOf(d), &readable)) << std::hex << b;
    EXPECT_EQ(EnvelopeTextOf(json::parse(readable.dump())), TextOf(d)) << std::hex << b;
  }
}

TEST(EnvelopeJson, ShownValuesTakeTheFewestDigitsWithoutExponents) {
  const struct {
    float stored;
    const char* shown;
  } cases[] = {{1.0f, "10"},
               {0.125f, "1.25"},
               {0.01f, "0.1"},
               {0.33f, "3.3"},
               {-0.725f, "-7.25"},
               {0.0f, "0"},
               {-0.0f, "-0"},
               {1234.5f, "12345"},
               {0.001f, "0.01"},
               {3e-8f, "3e-07"},
               {1e30f, "1.0000000150474662e+31"}};
  // The shown value is ten times the stored one in the fewest digits that read back, e.g. 0.125 →
  // "1.25". -0 keeps its sign, and very small or very large values take exponent form.
  for (const auto& c : cases) EXPECT_EQ(modhost::ShownEnvelopeValue(c.stored), c.shown);
}

TEST(EnvelopeJson, TextsThatAreNoPlayableEnvelopeStayRaw) {
  const EnvelopeData good = DefaultEditorEnvelope();
  std::string no_stages = TextOf(good);
  no_stages[ET_ACTIVE_STAGES] = 1;  // zero stages
  std::string nine_stages = TextOf(good);
  nine_stages[ET_ACTIVE_STAGES] = 10;
  std::string high_group = TextOf(good);
  high_group[ET_SUSTAIN + 4] = 0x20;  // bits past 32: would not encode back
  EnvelopeData odd_shape = good;
  odd_shape.shape[3] = 14;
  EnvelopeData negative_time = good;
  negative_time.time[1] = -0.5f;
  EnvelopeData sustain_at_end = good;
  sustain_at_end.sustain_node = 8;
  EnvelopeData nan_level = good;
  nan_level.level[0] = std::nanf("");
  // The empty text, "short", and the good text with "tail" appended all have the wrong length. The
  // others have the right length but break one rule of a playable envelope.
  const std::string cases[] = {"",
                               "short",
                               no_stages,
                               nine_stages,
                               high_group,
                               TextOf(odd_shape),
                               TextOf(negative_time),
                               TextOf(sustain_at_end),
                               TextOf(nan_level),
                               TextOf(good) + "tail"};
  for (const std::string& text : cases) {
    ordered_json readable;
    EXPECT_FALSE(ReadableEnvelopeOf(text, &readable)) << text.size();

    // In a saved patch the text is written as it is and reloads exactly.
    Patch first;
    // The pin is first loaded with an empty string, and Set then stores the raw text directly,
    // bypassing the JSON form.
    const PatchFile file = LoadPatch(first, EnvelopePatch("\"\""));
    first.Set("env", 0, text);
    const std::string saved = SavePatch(first, file);
    // A text that cannot be shown readably is saved raw, so the saved patch has no "stages" key.
    EXPECT_EQ(saved.find("\"stages\""), std::string::npos);
    Patch second;
    LoadPatch(second, saved);
    // Reloading the saved patch gives back the identical stored text, including the empty and
    // wrong-length cases.
    EXPECT_EQ(second.StoredValue("env", 0).text, text);
  }
}

TEST(EnvelopeJson, ASavedPatchWritesPlayableEnvelopesReadably) {
  Patch first;
  const PatchFile file = LoadPatch(
      first, EnvelopePatch(R"({"sustain": 2, "stages": [{"level": 10, "time": 0.1, "shape": "Exp"},
                                                         {"level": 5, "time": 0.2}]})"));
  const std::string saved = SavePatch(first, file);
  // A playable envelope is saved in readable form, with the shape written by name.
  EXPECT_NE(saved.find("\"shape\": \"Exp\""), std::string::npos) << saved;
  Patch second;
  const PatchFile again = LoadPatch(second, saved);
  // Saving again after a reload gives the same text, and the stored envelope bytes are unchanged.
  EXPECT_EQ(SavePatch(second, again), saved);
  EXPECT_EQ(second.StoredValue("env", 0).text, first.StoredValue("env", 0).text);
}

struct BadEnvelope {
  const char* label;
  std::string pin;
  std::string value;
  const char* expected;
};

class BadEnvelopes : public ::testing::TestWithParam<BadEnvelope> {};

// Every bad value must throw a HostError whose single line names the source file, the module
// index, the pin and the failing field.
TEST_P(BadEnvelopes, NameThePinAndTheField) {
  const BadEnvelope& c = GetParam();
  const std::string patch = std::string(R"({"modules": [{"name": "env", "library": ")") +
                            ENVELOPE_EDITOR_LIB + R"(", "pins": {")" + c.pin + "\": " + c.value +
                            "}}]}";
  Patch host;
  modhost::PatchOptions options;
  options.source_name = "env.json";
  try {
    LoadPatch(host, patch, options);
    // Reaching this line means the bad value loaded, which is itself the failure.
    FAIL() << "loaded";
  } catch (const HostError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("env.json: modules[0] pin \"" + c.pin + "\""), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

const char* STAGE = R"({"level": 1, "time": 1})";

// Builds a list of count identical valid stages for cases that test some other field. Stages(2)
// gives two copies joined by ", ".
std::string Stages(int count) {
  std::string list = "[";
  for (int k = 0; k < count; ++k) list += std::string(k ? ", " : "") + STAGE;
  return list + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Host, BadEnvelopes,
    ::testing::Values(
        BadEnvelope{"unknown_shape", "#0",
                    R"({"stages": [{"level": 1, "time": 1, "shape": "Wobble"}]})",
                    "envelope stage 1 \"shape\": \"Wobble\" is not one of Linear,Exp,"},
        BadEnvelope{"shape_as_number", "#2",
                    R"({"stages": [{"level": 1, "time": 1}, {"level": 1, "time": 1, "shape": 3}]})",
                    "stage 2 \"shape\": must be a shape name"},
        BadEnvelope{"level_as_text", "#0", R"({"stages": [{"level": "high", "time": 1}]})",
                    "stage 1 \"level\": must be a number"},
        BadEnvelope{"missing_time", "#0", R"({"stages": [{"level": 1}]})",
                    "stage 1: missing \"time\""},
        BadEnvelope{"negative_time", "#0", R"({"stages": [{"level": 1, "time": -1}]})",
                    "stage 1 \"time\": must not be negative"},
        BadEnvelope{"level_beyond_a_float", "#0", R"({"stages": [{"level": 1e40, "time": 1}]})",
                    "stage 1 \"level\": is too large"},
        BadEnvelope{"max_beyond_a_float", "#0",
                    R"({"max_level": -4e39, "stages": )" + Stages(1) + "}",
                    "\"max_level\": is too large"},
        BadEnvelope{"stages_not_a_list", "#0", R"({"stages": 4})",
                    "\"stages\": must be a list of 1 to 8 stages"},
        BadEnvelope{"nine_stages", "#0", R"({"stages": )" + Stages(9) + "}",
                    "\"stages\": must be a list of 1 to 8 stages"},
        BadEnvelope{"no_stages", "#0", R"({"stages": []})", "must be a list of 1 to 8 stages"},
        BadEnvelope{"sustain_0", "#0", R"({"sustain": 0, "stages": )" + Stages(2) + "}",
                    "\"sustain\": must be a whole number from 1 to 7"},
        BadEnvelope{"sustain_8", "#7", R"({"sustain": 8, "stages": )" + Stages(2) + "}",
                    "\"sustain\": must be a whole number from 1 to 7"},
        BadEnvelope{"sustain_start", "#0", R"({"sustain": "Start", "stages": )" + Stages(2) + "}",
                    "\"sustain\": \"Start\" is not \"OFF\" or a node 1 to 7"},
        BadEnvelope{"repeat_7", "#0", R"({"repeat": 7, "stages": )" + Stages(2) + "}",
                    "\"repeat\": must be a whole number from 0 to 6"},
        BadEnvelope{"repeat_half", "#0", R"({"repeat": 1.5, "stages": )" + Stages(2) + "}",
                    "\"repeat\": must be a whole number from 0 to 6"},
        BadEnvelope{"active_0", "#0", R"({"active_stages": 0, "stages": )" + Stages(2) + "}",
                    "\"active_stages\": must be a whole number from 1 to 8"},
        BadEnvelope{"amp_mode", "#0", R"({"amp_mode": 1, "stages": )" + Stages(2) + "}",
                    "\"amp_mode\": must be \"OFF\", \"End\" or \"Full\""},
        BadEnvelope{"unknown_key", "#0", R"({"sustian": 2, "stages": )" + Stages(2) + "}",
                    "unknown key \"sustian\""},
        BadEnvelope{"unknown_stage_key", "#0", R"({"stages": [{"level": 1, "time": 1, "lvl": 2}]})",
                    "stage 1: unknown key \"lvl\""},
        BadEnvelope{"not_an_envelope_pin", "Time Mode", R"({"stages": )" + Stages(1) + "}",
                    "pin \"Time Mode\" does not hold an envelope"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
