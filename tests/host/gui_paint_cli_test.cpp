// `modhost gui` painting on the host's canvas: the panel as a PNG file, and
// a script of mouse actions and menu choices played on it.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

std::string Temp(const std::string& name) { return std::string(HOST_TEST_DIR) + "/" + name; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result Modhost(const std::string& arguments) {
  const std::string out = Temp("paint_out.txt"), err = Temp("paint_err.txt");
  const std::string command = std::string(MODHOST_EXE) + " " + arguments + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  return Result{status, Slurp(out), Slurp(err)};
}

// The first line of `out` that holds `part`, from there on.
std::string LineWith(const std::string& out, const std::string& part) {
  const size_t at = out.find(part);
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// A patch with one envelope module, its default envelope.
class GuiPaint : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "the command is tested in the Linux build";
#endif
    patch = Temp("paint_patch.json");
    std::ofstream(patch) << R"({"modules": [{"name": "env", "library": ")" << ENVELOPE_EDITOR_LIB
                         << R"("}]})";
  }
  Result Script(const std::string& text, const std::string& more = "") {
    const std::string script = Temp("paint_script.txt");
    std::ofstream(script) << text;
    return Modhost("gui " + patch + " --size 400x200 --script " + script + " " + more);
  }
  std::string patch;
};

TEST_F(GuiPaint, ThePanelIsWrittenAsAPngOfTheSizeAsked) {
  const std::string png = Temp("paint_panel.png");
  std::remove(png.c_str());
  const Result result = Modhost("gui " + patch + " --png " + png + " --size 400x200");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("painted " + png + " (400x200)"), std::string::npos);
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 200);
  int32_t differing = 0;
  for (int32_t i = 1; i < w * h; ++i) {
    differing += std::memcmp(pixels, pixels + i * 4, 4) != 0;
  }
  stbi_image_free(pixels);
  EXPECT_GT(differing, w * h / 10) << "a panel of one colour";
}

TEST_F(GuiPaint, ADragOfNode3SetsItsLevelFromWhereItIsLetGo) {
  // Node 3 of the default envelope sits at the top of the 400 x 200 panel
  // at x 150; levels as the editor shows them, 0 to 10 over the height.
  const struct {
    const char* moves;
    double low, high;
  } cases[] = {
      {"move 150 100\nup 150 100\n", 4.5, 5.5},
      // Down to the middle, then a quarter of the height back up.
      {"move 150 100\nmove 150 50\nup 150 50\n", 7.0, 8.0},
      // Shift moves the node a fraction of the mouse's way.
      {"move 150 150 shift\nup 150 150\n", 9.0, 9.99},
  };
  for (const auto& c : cases) {
    const Result result = Script(std::string("down 150 1\n") + c.moves);
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string line = LineWith(result.out, "stage 3: level ");
    ASSERT_FALSE(line.empty()) << result.out;
    const double level = std::atof(line.c_str() + std::string("stage 3: level ").size());
    EXPECT_GT(level, c.low) << c.moves;
    EXPECT_LT(level, c.high) << c.moves;
  }
}

TEST_F(GuiPaint, AScriptedDragIsSavedWithThePatch) {
  const std::string saved = Temp("paint_saved.json");
  std::remove(saved.c_str());
  ASSERT_EQ(Script("down 150 1\nmove 150 100\nup 150 100\n", "-o " + saved).code, 0);
  const Result reloaded = Modhost("gui " + saved);
  ASSERT_EQ(reloaded.code, 0) << reloaded.err;
  EXPECT_EQ(LineWith(reloaded.out, "stage 3: level ").substr(0, 17), "stage 3: level 5.");
}

TEST_F(GuiPaint, AMenuChoiceAnswersThePopUpAClickOpens) {
  // A click on stage 3 (x 100 to 150) opens the menu in the default click mode.
  for (const char* choice : {"menu Shapes>EXP\n", "menu Shapes > EXP\n"}) {
    const Result result = Script(std::string(choice) + "click 120 150\n");
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(LineWith(result.out, "stage 3: "), "stage 3: level 10, time 1.25, Exp") << choice;
  }
  // Nothing queued: the menu is dismissed and nothing changes.
  const Result dismissed = Script("click 120 150\n");
  EXPECT_EQ(LineWith(dismissed.out, "stage 3: "), "stage 3: level 10, time 1.25, Linear");
}

TEST_F(GuiPaint, ErrorsAreOneLineNamingTheScriptLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"down 1 2\nwiggle 3 4\n", "paint_script.txt:2: \"wiggle\" is no step"},
      {"click 1\n", "paint_script.txt:1: write \"click X Y\""},
      {"move 1 2 alt\n", "\"alt\" is no key"},
      {"menu\n", "menu needs a command id or a label path"},
  };
  for (const auto& c : cases) {
    const Result result = Script(c.script);
    EXPECT_NE(result.code, 0) << c.script;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  for (const char* size : {"400", "0x10", "10x10x", "9000x10"}) {
    const Result result = Modhost("gui " + patch + " --png x.png --size " + size);
    EXPECT_NE(result.code, 0) << size;
    EXPECT_NE(result.err.find("--size"), std::string::npos) << result.err;
  }
  const std::string two = Temp("paint_two.json");
  std::ofstream(two) << R"({"modules": [{"name": "a", "library": ")" << ENVELOPE_EDITOR_LIB
                     << R"("}, {"name": "b", "library": ")" << ENVELOPE_EDITOR_LIB << R"("}]})";
  const Result which = Modhost("gui " + two + " --png " + Temp("paint_two.png"));
  EXPECT_NE(which.code, 0);
  EXPECT_NE(which.err.find("need --module"), std::string::npos) << which.err;
  const Result unwritable =
      Modhost("gui " + patch + " --png /nonexistent-folder/panel.png --size 40x20");
  EXPECT_NE(unwritable.code, 0);
  EXPECT_NE(unwritable.err.find("/nonexistent-folder/panel.png"), std::string::npos);
}

}  // namespace
