// JSON patches: what loads, what is refused with a clear line, and that a
// saved patch reloads to the same state.
#include "patch/patch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "cli/render_command.h"
#include "io/library_search.h"
#include "io/patch_file.h"
#include "io/wav_file.h"

using modhost::HostError;
using modhost::LoadPatch;
using modhost::Patch;
using modhost::PatchFile;
using modhost::SavePatch;

namespace {

// Replaces each occurrence of key with value and resumes the search just past the inserted text,
// so a value that contains the key is never expanded again; for example, Replace("@A@ @A@", "@A@",
// "x") gives "x x".
std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

// Every kind of entry a patch can hold.
std::string FullPatch() {
  // The @REC@, @GUI@ and @RELAY@ placeholders become library paths from build macros, but @REP@
  // stays in the text, so callers pass the result through WithRepeater before loading. The
  // timeline's first entry is in seconds and the others are in samples.
  return Replace(Replace(Replace(R"({
  "description": "every kind of entry",
  "sample_rate": 48000,
  "block_size": 32,
  "host_version": 200000,
  "modules": [
    {"name": "rec", "library": "@REC@",
     "pins": {"Offset": 0.125, "Choice": "High", "Count": -4, "Name": "hello \"there\"", "In": 3.3}},
    {"name": "gui", "library": "@GUI@", "pins": {"Shared Text": "stored", "Gui Note": "note", "Gui Mode": "C"}},
    {"name": "relay", "library": "@RELAY@"},
    {"name": "rep", "library": "@REP@", "repeat": 2, "pins": {"Input 3": -2.5}}
  ],
  "connections": [
    {"from": "rec.Out", "to": ["relay", "Audio In"]},
    {"from": ["relay", 1], "to": ["relay", "In"]}
  ],
  "groups": [
    {"name": "v", "voices": 2, "modules": ["rec"], "gate": ["rec", "In"], "note_reset": ["event"]}
  ],
  "timeline": [
    {"time": 0.001, "set": ["rec", "Offset"], "value": 0.5, "voice": 1},
    {"sample": 100, "set_gui": ["gui", "Gui Count"], "value": 9},
    {"sample": 120, "gate": "on", "group": "v", "voice": 1, "volts": 7.5},
    {"sample": 200, "gate": "off", "group": "v", "voice": 1},
    {"sample": 210, "reset": "rec", "kind": "module", "index": 3}
  ],
  "render": {"duration": 0.01, "outputs": ["relay.Audio Out", ["rec", "Out"]], "wav": "out.wav", "format": "pcm24", "gain": 0.5}
})",
                                 "@REC@", FX_RECORDER),
                         "@GUI@", FX_GUI_PAIR),
                 "@RELAY@", FX_RELAY);
}

// Fills the one placeholder FullPatch leaves, the "rep" module's library.
std::string WithRepeater(std::string text) { return Replace(text, "@REP@", FX_REPEATER); }

// Load, save, reload and save again must give identical text, identical stored values on every
// input and GUI pin, and identical rendered audio.
TEST(Patch, ASavedPatchReloadsToTheSameState) {
  Patch first;
  const PatchFile loaded = LoadPatch(first, WithRepeater(FullPatch()));
  // The render's duration of 0.01 s at 48000 Hz gives 480 samples.
  EXPECT_EQ(loaded.render.samples, 480);
  EXPECT_EQ(loaded.description, "every kind of entry");
  EXPECT_EQ(loaded.render.gain, 0.5);
  // The first timeline entry's time of 0.001 s at 48000 Hz becomes sample 48.
  EXPECT_EQ(first.Timeline()[0].event.clock, 48) << "seconds at the patch's rate";
  const std::string saved = SavePatch(first, loaded);

  Patch second;
  const PatchFile reloaded = LoadPatch(second, saved);
  // A second save of the reloaded patch must match the first save byte for byte, so saving adds,
  // drops and reorders nothing for this patch.
  EXPECT_EQ(SavePatch(second, reloaded), saved);
  for (const auto& module : first.ModuleNames()) {
    for (const auto& pin : first.PinTable(module)) {
      // Outputs hold no stored value, so only input and GUI pins are compared.
      if (!pin.IsInput() && !pin.IsGui()) continue;
      EXPECT_EQ(first.StoredValue(module, pin.declaration),
                second.StoredValue(module, pin.declaration))
          << module << " " << pin.name;
    }
  }
  // The escaped quotes in the JSON come back as plain quote characters.
  EXPECT_EQ(second.StoredValue("rec", "Name").text, "hello \"there\"");
  EXPECT_EQ(second.StoredValue("rec", "Choice").text, "High");
  EXPECT_FLOAT_EQ(static_cast<float>(second.StoredValue("rec", "In").number), 3.3f);
  EXPECT_EQ(second.StoredValue("rep", "Input 3").number, -2.5);
  EXPECT_EQ(second.Connections().size(), 2u);
  // The group's note_reset lists only "event", so resetting the module on a note stays off.
  EXPECT_EQ(second.VoiceGroups()[0].note_module_reset, false);

  // Both run to the same output.
  for (Patch* patch : {&first, &second}) patch->Live().Run(480);
  // Both patches have just run the same 480 samples, so the relay's recordings must match sample
  // for sample.
  EXPECT_EQ(first.Live().Recorded("relay", "Audio Out"),
            second.Live().Recorded("relay", "Audio Out"));
}

// Each case loads the full patch, puts the text into rec.Name, saves and reloads it. The saved
// JSON must use a "bytes" entry exactly when the text is not valid UTF-8, and the text must come
// back unchanged either way.
TEST(Patch, TextsThatAreNotUtf8SurviveSaveAndReload) {
  const struct {
    std::string text;
    bool as_bytes;
  } cases[] = {{"\x80\x80\x80\x80\x10 packed \xff\x01", true},
               {"caf\xc3\xa9", false},  // UTF-8 stays readable
               {"\xc3", true},          // cut short
               {"\xed\xa0\x80", true},  // a surrogate
               {"\xc0\xaf", true}};     // an overlong form
  for (const auto& c : cases) {
    Patch first;
    const PatchFile loaded = LoadPatch(first, WithRepeater(FullPatch()));
    first.Set("rec", "Name", c.text);
    const std::string saved = SavePatch(first, loaded);
    // Checks that the "bytes" key appears in the saved JSON only for the cases marked as_bytes.
    EXPECT_EQ(saved.find("\"bytes\"") != std::string::npos, c.as_bytes) << saved;
    Patch second;
    LoadPatch(second, saved);
    EXPECT_EQ(second.StoredValue("rec", "Name").text, c.text);
  }
  // The search key is the JSON form of rec.Name's value, escaped quotes included, and it is
  // swapped for a "bytes" entry the loader cannot turn back into text. LoadPatch must throw
  // HostError rather than store something.
  Patch host;
  std::string patch =
      Replace(WithRepeater(FullPatch()), "\"hello \\\"there\\\"\"", "{\"bytes\": \"8g\"}");
  EXPECT_THROW(LoadPatch(host, patch), HostError);
}

TEST(Patch, GuiEditsAreStoredWithThePatch) {
  Patch host;
  const PatchFile loaded = LoadPatch(host, WithRepeater(FullPatch()));
  host.Live().Run(32);
  // Runs one block of 32 samples before the GUI event.
  host.Live().Gui("gui").ButtonDown(33, 0);  // writes Gui Count, Shared Level and Shared Text
  const std::string saved = SavePatch(host, loaded);
  // GUI output pins are left out of the saved patch.
  EXPECT_EQ(saved.find("Gui Out"), std::string::npos) << "a GUI output is the GUI's own";
  Patch reloaded;
  LoadPatch(reloaded, saved);
  // Gui Count reloads as 33, the first argument given to ButtonDown.
  EXPECT_EQ(reloaded.StoredValue("gui", "Gui Count").number, 33);
  EXPECT_EQ(reloaded.StoredValue("gui", "Shared Text").text, "from gui");
  EXPECT_FLOAT_EQ(static_cast<float>(reloaded.StoredValue("gui", "Shared Level").number), 0.75f);
}

// A module or its GUI may leave an infinity or a NaN in a float pin; JSON has
// no number for them, so the patch holds them as words and reloads them.
TEST(Patch, InfinitiesAndNaNsInFloatPinsSurviveSaveAndReload) {
  // Every pair of float pin and non-finite word goes through set, save, reload and a second save.
  for (const char* pin : {"Offset", "In"}) {
    for (const char* word : {"inf", "-inf", "nan"}) {
      Patch first;
      const PatchFile loaded = LoadPatch(first, WithRepeater(FullPatch()));
      first.Set("rec", pin, word);
      const std::string saved = SavePatch(first, loaded);
      // The word must appear quoted in the saved JSON, since JSON has no number for it.
      EXPECT_NE(saved.find("\"" + std::string(word) + "\""), std::string::npos) << saved;
      Patch second;
      LoadPatch(second, saved);
      EXPECT_EQ(second.StoredValue("rec", pin).text, word) << pin;
      // Saving the reloaded patch must give the same text as the first save.
      EXPECT_EQ(SavePatch(second, loaded), saved) << pin << " " << word;
    }
  }
  Patch host;
  LoadPatch(host, WithRepeater(FullPatch()));
  EXPECT_THROW(host.Set("rec", "Offset", "Infinity"), HostError) << "only the words written";
  EXPECT_THROW(host.Set("rec", "Count", "inf"), HostError) << "an integer pin has no infinity";
}

// One refused patch: label names the test instance, text is the patch JSON, and expected must
// appear somewhere in the error message.
struct BadPatch {
  const char* label;
  std::string text;
  const char* expected;
};

class BadPatches : public ::testing::TestWithParam<BadPatch> {};

// LoadPatch must throw HostError; a successful load fails the test. The message must start with
// the source_name given in the options, contain the expected words and fit on one line.
TEST_P(BadPatches, GiveOneClearLine) {
  Patch host;
  modhost::PatchOptions options;
  options.source_name = "bad.json";
  try {
    LoadPatch(host, GetParam().text, options);
    FAIL() << "loaded";
  } catch (const HostError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    // rfind with start position 0 is a starts-with test, so the file name must open the message.
    EXPECT_EQ(message.rfind("bad.json", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

// Builds a patch with a recorder "rec" and a GUI pair "g", then appends extra as further top-level
// members. The head ends in a comma, so extra must hold at least one member.
std::string Rec(const std::string& extra) {
  const std::string head =
      R"({"modules": [{"name": "rec", "library": "@REC@"}, {"name": "g", "library": "@GUI@"}], )";
  return Replace(Replace(head, "@REC@", FX_RECORDER), "@GUI@", FX_GUI_PAIR) + extra + "}";
}

// The lambda names each instance by its label, so labels must be unique, valid test names. In
// "malformed", the position 3:16 is the second comma on line three: four spaces, then {"name": 1,
// ends at column 15.
INSTANTIATE_TEST_SUITE_P(
    Host, BadPatches,
    ::testing::Values(
        BadPatch{"malformed", "{\n  \"modules\": [\n    {\"name\": 1,,}\n",
                 "bad.json:3:16: malformed JSON"},
        BadPatch{"not_an_object", "[1, 2]", "a patch is a JSON object"},
        BadPatch{"unknown_library", R"({"modules": [{"name": "x", "library": "no_such_lib"}]})",
                 "modules[0]: library not found: no_such_lib"},
        BadPatch{"unknown_pin",
                 Rec(R"("timeline": [{"sample": 1, "set": ["rec", "Volume"], "value": 1}])"),
                 "timeline[0]: module rec has no pin \"Volume\""},
        BadPatch{"unknown_module",
                 Rec(R"("connections": [{"from": "nobody.Out", "to": "rec.In"}])"),
                 "connections[0]: unknown module \"nobody\""},
        BadPatch{"wrong_type", Rec(R"("connections": [{"from": "rec.Level Out", "to": "rec.In"}])"),
                 "(float) to module rec pin \"In\" (audio): data types differ"},
        BadPatch{
            "text_for_a_number",
            Rec(R"("render": {"samples": 1}, "timeline": [{"sample": 0, "set": "rec.Offset", "value": "loud"}])"),
            "module rec pin \"Offset\": \"loud\" is not a number"},
        BadPatch{"enum_text",
                 Rec(R"("timeline": [{"sample": 0, "set": "rec.Choice", "value": "Max"}])"),
                 "\"Max\" is not one of \"Low,Mid,High\""},
        BadPatch{"gain_as_text", Rec(R"("render": {"gain": "loud"})"),
                 "render: \"gain\" must be a number"},
        BadPatch{"description_as_number", R"({"description": 5})",
                 "description: \"description\" must be a text"},
        BadPatch{"negative_duration", Rec(R"("render": {"duration": -1})"),
                 "\"duration\" must not be negative"},
        BadPatch{"negative_time",
                 Rec(R"("timeline": [{"time": -0.5, "set": "rec.Offset", "value": 1}])"),
                 "\"time\" must not be negative"},
        BadPatch{"block_size_0", R"({"block_size": 0})",
                 "block_size: \"block_size\" must be a whole number from 1 to 65536"},
        BadPatch{"sample_rate", R"({"sample_rate": 4000})", "must be from 8000 to 384000 Hz"},
        BadPatch{
            "input_twice",
            Rec(R"("connections": [{"from": "rec.Out", "to": "rec.In"}, {"from": "rec.Out", "to": "rec.In"}])"),
            "connections[1]: module rec pin \"In\" is already connected"},
        BadPatch{"gui_only_as_dsp",
                 Rec(R"("connections": [{"from": "rec.Out", "to": "g.Gui Count"}])"),
                 "a GUI pin connects only to a GUI pin"},
        BadPatch{"no_such_voice",
                 Rec(R"("timeline": [{"sample": 0, "set": "rec.Offset", "value": 1, "voice": 3}])"),
                 "timeline[0]: module rec has no voice 3"},
        BadPatch{"bad_gate", Rec(R"("timeline": [{"sample": 0, "gate": "on", "group": "none"}])"),
                 "unknown voice group \"none\""}),
    [](const auto& info) { return std::string(info.param.label); });

// A bare library name is looked up directly inside each library folder in turn, and the file
// extension of FX_RELAY's own path is added.
TEST(Patch, LibrariesAreFoundByNameInLibraryFolders) {
  modhost::PatchOptions options;
  // The base folder does not exist, so only the library folders can supply a match.
  options.base_dir = "/nonexistent-patch-folder";  // wherever the test runs
  const std::string path = FX_RELAY;
  // dir is the folder holding the relay library, and parent is the folder above it.
  const std::string dir = path.substr(0, path.find_last_of('/'));
  const std::string parent = dir.substr(0, dir.find_last_of('/'));
  // The first folder does not exist, so the search has to go on to dir.
  options.library_dirs = {"/nonexistent", dir};
  EXPECT_EQ(modhost::ResolveLibrary("fx_relay", options.base_dir, options.library_dirs),
            dir + "/fx_relay" + path.substr(path.find_last_of('.')));
  // A folder holding one sub-folder per library, as a build tree does:
  // <parent>/host/fx_relay... is not there, <dir> is named "host".
  options.library_dirs = {parent};
  // Given only the parent folder, the bare name is not found in its sub-folders.
  EXPECT_THROW(modhost::ResolveLibrary("fx_relay", options.base_dir, options.library_dirs),
               HostError);
  // Prefixing the sub-folder's name to the library name resolves it from the parent folder.
  EXPECT_EQ(modhost::ResolveLibrary("host/fx_relay", options.base_dir, options.library_dirs),
            dir + "/fx_relay" + path.substr(path.find_last_of('.')));
}

// Skips every WAV test on builds where WavSupported is false. Temp puts each file under
// HOST_TEST_DIR.
class WavFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!modhost::WavSupported()) GTEST_SKIP() << "WAV files need the Linux build";
  }
  std::string Temp(const std::string& name) { return std::string(HOST_TEST_DIR) + "/" + name; }
};

TEST_F(WavFiles, RenderWritesTheOutputsAndReadsAnInputFile) {
  // An input file: a ramp, played through a relay into the render.
  std::vector<float> ramp(300);
  // Sample k is k/512, so the 300 samples run from 0 to 299/512.
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 512.0f;
  modhost::WriteWav(Temp("ramp_in.wav"), {ramp}, 48000, modhost::SampleFormat::Float32);

  // Each format renders 400 samples from a 300-sample input, so samples 300 to 399 must be silent.
  for (const char* format : {"float32", "pcm24", "pcm16"}) {
    std::ofstream(Temp("render.json")) << Replace(Replace(R"({
      "sample_rate": 48000, "block_size": 64,
      "modules": [{"name": "relay", "library": "@RELAY@"}],
      "inputs": [{"wav": "ramp_in.wav", "to": "relay.Audio In"}],
      "render": {"samples": 400, "outputs": ["relay.Audio Out"], "wav": "render_out.wav", "format": "@F@"}
    })",
                                                          "@RELAY@", FX_RELAY),
                                                  "@F@", format);
    std::ostringstream summary;
    modhost::RenderOptions options;
    options.patch_path = Temp("render.json");
    modhost::RenderPatch(options, summary);
    EXPECT_NE(summary.str().find("rendered 400 samples"), std::string::npos);

    const modhost::WavData wav = modhost::ReadWav(Temp("render_out.wav"));
    ASSERT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sample_rate, 48000);
    ASSERT_EQ(wav.frames, 400u);
    // pcm16 may be off by one step of 1/32768, pcm24 by two steps of 1/8388608, and float32 must
    // be exact.
    const float tolerance = std::string(format) == "pcm16" ? 1.0f / 32768 : 1.0f / 8388608 * 2;
    for (size_t k = 0; k < 400; ++k) {
      const float expected = k < ramp.size() ? ramp[k] : 0.0f;
      ASSERT_NEAR(wav.samples[k], expected, std::string(format) == "float32" ? 0.0f : tolerance)
          << format << " sample " << k;
    }
  }

  // The render gain scales what is written, not what the modules see.
  std::ofstream(Temp("gain.json")) << Replace(R"({
    "sample_rate": 48000, "block_size": 64,
    "modules": [{"name": "relay", "library": "@RELAY@"}],
    "inputs": [{"wav": "ramp_in.wav", "to": "relay.Audio In"}],
    "render": {"samples": 300, "outputs": ["relay.Audio Out"], "wav": "gain_out.wav", "gain": -2}
  })",
                                              "@RELAY@", FX_RELAY);
  std::ostringstream summary;
  modhost::RenderOptions options;
  options.patch_path = Temp("gain.json");
  modhost::RenderPatch(options, summary);
  const modhost::WavData wav = modhost::ReadWav(Temp("gain_out.wav"));
  ASSERT_EQ(wav.frames, 300u);
  // A gain of -2 must appear exactly in every written sample, for example -0.5 at k = 128.
  for (size_t k = 0; k < 300; ++k) ASSERT_EQ(wav.samples[k], -2.0f * ramp[k]) << k;
}

TEST(Patch, RenderOnWindowsSaysWavNeedsTheLinuxBuild) {
  // This test runs only on builds that cannot write WAV files, and there RenderPatch must throw
  // HostError naming the Linux build.
  if (modhost::WavSupported()) GTEST_SKIP() << "this build writes WAV files";
  modhost::RenderOptions options;
  options.patch_path = "any.json";
  std::ostringstream out;
  try {
    modhost::RenderPatch(options, out);
    FAIL();
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("needs the Linux build"), std::string::npos);
  }
}

}  // namespace
