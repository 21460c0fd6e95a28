// A node dragged in `modhost gui --script` and saved with the patch changes
// what `modhost render` plays exactly as the saved envelope says: the
// dragged stage ramps to the level the envelope now holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Temp(const std::string& name) { return std::string(HOST_TEST_DIR) + "/" + name; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Modhost(const std::string& arguments, std::string* out) {
  const std::string file = Temp("drag_out.txt");
  const std::string command = std::string(MODHOST_EXE) + " " + arguments + " >" + file + " 2>&1";
  const int status = std::system(command.c_str());
  *out = Slurp(file);
  return status;
}

// The samples of a mono float32 WAV file (empty when it has none).
std::vector<float> ReadSamples(const std::string& path) {
  const std::string bytes = Slurp(path);
  const size_t data = bytes.find("data");
  if (data == std::string::npos || data + 8 > bytes.size()) return {};
  uint32_t size = 0;
  std::memcpy(&size, bytes.data() + data + 4, 4);
  std::vector<float> samples(std::min<size_t>(size, bytes.size() - data - 8) / 4);
  std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 4);
  return samples;
}

// The default envelope (eight linear stages of 1.25, levels 10) held by a
// high gate; in milliseconds at 48 kHz each stage lasts 60 samples, and
// the output is the level over ten.
constexpr int STAGE = 60;

class GuiDragRender : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "the command is tested in the Linux build";
#endif
    std::ofstream(Temp("drag_patch.json"))
        << R"({"sample_rate": 48000, "block_size": 64, "modules": [{"name": "env", "library": ")"
        << ENVELOPE_EDITOR_LIB << R"x(", "pins": {"Active": "ON", "Gate/Trigger": 10,)x"
        << R"x( "Time Mode": "Time(ms)"}}], "render": {"samples": 600,)x"
        << R"x( "outputs": [["env", "Env.Out"]], "format": "float32"}})x";
  }

  std::vector<float> Render(const std::string& patch, const std::string& wav) {
    std::string out;
    std::remove(Temp(wav).c_str());
    EXPECT_EQ(Modhost("render " + Temp(patch) + " -o " + Temp(wav), &out), 0) << out;
    return ReadSamples(Temp(wav));
  }
};

TEST_F(GuiDragRender, TheDraggedStageRampsToTheLevelTheSavedEnvelopeHolds) {
  std::ofstream(Temp("drag_script.txt")) << "down 150 1\nmove 150 100\nup 150 100\n";
  std::string out;
  ASSERT_EQ(Modhost("gui " + Temp("drag_patch.json") + " --size 400x200 --script " +
                        Temp("drag_script.txt") + " -o " + Temp("drag_saved.json"),
                    &out),
            0)
      << out;
  // The level as the saved patch holds it, read back by a fresh host.
  ASSERT_EQ(Modhost("gui " + Temp("drag_saved.json"), &out), 0) << out;
  const size_t at = out.find("stage 3: level ");
  ASSERT_NE(at, std::string::npos) << out;
  const double level = std::atof(out.c_str() + at + std::strlen("stage 3: level ")) / 10.0;
  ASSERT_LT(level, 0.9) << "the drag left node 3 where it was";

  const std::vector<float> before = Render("drag_patch.json", "drag_before.wav");
  const std::vector<float> after = Render("drag_saved.json", "drag_after.wav");
  ASSERT_EQ(before.size(), 600u);
  ASSERT_EQ(after.size(), 600u);
  // Stages 1 and 2 play as before.
  for (int k = 0; k <= 2 * STAGE; ++k) ASSERT_EQ(after[k], before[k]) << "sample " << k;
  // Stage 3 ramps from level 10 to the new level; stage 4 back to 10.
  const struct {
    int first;
    double from, to;
  } ramps[] = {{2 * STAGE, 1.0, level}, {3 * STAGE, level, 1.0}};
  for (const auto& ramp : ramps) {
    for (int j = 0; j <= STAGE; ++j) {
      const int k = ramp.first + j;
      EXPECT_NEAR(before[k], 1.0, 1e-6) << "sample " << k;
      EXPECT_NEAR(after[k], ramp.from + (ramp.to - ramp.from) * j / STAGE, 1e-4) << "sample " << k;
    }
  }
}

}  // namespace
