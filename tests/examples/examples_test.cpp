// The example patches a user starts from: each renders, says what it is for,
// is listed in the examples' README, and saves back to itself.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "io/envelope_json.h"
#include "io/patch_file.h"
#include "patch/patch.h"

using modhost::LoadPatch;
using modhost::LoadPatchFile;
using modhost::Patch;
using modhost::PatchFile;
using modhost::SavePatch;

namespace {

// Loads every .json patch in the examples folder and checks that it renders audible, finite
// output, carries a one-line description, is named in the folder's README, and saves back to the
// same text. ExamplePatches lists the files in sorted order, and INSTANTIATE_TEST_SUITE_P turns
// each file into one Examples test named after it. Each test loads its patch with BUILD_DIR as the
// only library directory. ExampleList separately names the patches that must be present, so a
// missing or unreadable folder still fails a test even though it yields no parameterised tests.
std::vector<std::string> ExamplePatches() {
  std::vector<std::string> names;
  // If the folder cannot be opened the list stays empty, the suite has no instances, and only
  // ExampleList reports the problem.
  if (DIR* dir = opendir(EXAMPLES_DIR)) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The length test skips a file called just ".json", whose test name would be empty once the
      // generator strips the suffix. "." and ".." and README.md fail the suffix check.
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  // readdir returns entries in no fixed order, so sorting keeps test order and names stable
  // between runs.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  // Binary mode gives the file's bytes unchanged to the substring searches.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Examples : public ::testing::TestWithParam<std::string> {
 protected:
  std::string Path() const { return std::string(EXAMPLES_DIR) + "/" + GetParam(); }
};

TEST(ExampleList, HasThePatchesAUserStartsFrom) {
  const std::vector<std::string> names = ExamplePatches();
  for (const char* name : {"demo.json", "svf_outputs.json", "osc_waveforms.json", "osc_sync.json",
                           "envelope_lfo.json", "poly_pluck.json", "wav_filter.json"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST_P(Examples, RenderSoundAndSayWhatTheyAreFor) {
  Patch patch;
  const PatchFile file = LoadPatchFile(patch, Path(), {BUILD_DIR});
  EXPECT_FALSE(file.description.empty());
  EXPECT_EQ(file.description.find('\n'), std::string::npos);
  // The README must mention the file name wrapped in backticks, e.g. `demo.json`.
  EXPECT_NE(ReadFile(std::string(EXAMPLES_DIR) + "/README.md").find("`" + GetParam() + "`"),
            std::string::npos)
      << "listed in examples/README.md";

  // Run renders exactly render.samples samples, and Recorded then holds one value per rendered
  // sample for each listed output.
  patch.Live().Run(file.render.samples);
  ASSERT_FALSE(file.render.outputs.empty());
  for (const auto& [module, pin] : file.render.outputs) {
    const std::vector<float>& out = patch.Live().Recorded(module, pin);
    ASSERT_EQ(out.size(), static_cast<size_t>(file.render.samples)) << module << "." << pin;
    float peak = 0.0f;
    for (float v : out) {
      ASSERT_TRUE(std::isfinite(v)) << module << "." << pin;
      peak = std::max(peak, std::fabs(v));
    }
    // A peak absolute value above 1e-3 counts as sound, so an output of near-zero noise is still
    // reported as silent.
    EXPECT_GT(peak, 1e-3f) << module << "." << pin << " is silent";
  }
}

TEST_P(Examples, SaveAndReloadToTheSameBytes) {
  Patch first;
  const PatchFile loaded = LoadPatchFile(first, Path(), {BUILD_DIR});
  const std::string saved = SavePatch(first, loaded);
  Patch second;
  modhost::PatchOptions options;
  // The saved text has no file location of its own, so the examples folder is given as the base
  // directory and the build folder as the library folder.
  options.base_dir = EXAMPLES_DIR;
  options.library_dirs = {BUILD_DIR};
  const PatchFile reloaded = LoadPatch(second, saved, options);
  // Saving the reloaded patch must reproduce the first save exactly, so one round trip reaches a
  // fixed point.
  EXPECT_EQ(SavePatch(second, reloaded), saved);

  // Every stored envelope is the same text after the round trip, and one a
  // patch wrote readably is saved readably.
  const std::string source = ReadFile(Path());
  for (const auto& module : first.ModuleNames()) {
    for (const auto& pin : first.PinTable(module)) {
      // Only pins that hold envelopes are compared, identified by the module's identity name
      // together with the pin.
      if (!modhost::IsEnvelopePin(first.Live().Identity(module).name, pin)) continue;
      EXPECT_EQ(first.StoredValue(module, pin.declaration).text,
                second.StoredValue(module, pin.declaration).text)
          << module << " #" << pin.declaration;
    }
  }
  // A source that wrote an envelope as an object with "stages" must be saved in that form, not as
  // raw "bytes".
  if (source.find("\"stages\"") != std::string::npos) {
    EXPECT_NE(saved.find("\"stages\""), std::string::npos);
    EXPECT_EQ(saved.find("\"bytes\""), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Examples, ::testing::ValuesIn(ExamplePatches()),
                         [](const auto& info) {
                           // The 5 characters of ".json" are dropped and '-' becomes '_', because
                           // gtest names allow only letters, digits and underscores;
                           // "osc-sync.json" would become "osc_sync".
                           std::string name = info.param.substr(0, info.param.size() - 5);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
