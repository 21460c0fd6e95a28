// The `modhost` command: output on success, one line and a non-zero exit
// for every error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Runs the built modhost executable through std::system, with stdout and stderr redirected to
// files in the test directory, and reads both files back with the exit status into a Result.
// Modhost assembles and runs the command, and Slurp reads each captured file. The Cli fixture
// skips every test on Windows. The tests check the info output, that render writes the WAV file
// named with -o, that every failing command exits non-zero with exactly one "modhost: error: "
// line and no stdout, and which sample rates and block sizes render accepts.
struct Result {
  int code;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same two capture files are overwritten on every call, so each Result holds only that run's
// output. The arguments are pasted into the shell command exactly as given.
Result Modhost(const std::string& arguments) {
  const std::string out = std::string(HOST_TEST_DIR) + "/cli_out.txt";
  const std::string err = std::string(HOST_TEST_DIR) + "/cli_err.txt";
  const std::string command = std::string(MODHOST_EXE) + " " + arguments + " >" + out + " 2>" + err;
  // The raw status from system() is only ever compared with 0, which is the value for a command
  // that succeeded.
  const int status = std::system(command.c_str());
  return Result{status, Slurp(out), Slurp(err)};
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "the command is tested in the Linux build";
#endif
  }
};

TEST_F(Cli, InfoPrintsThePinTable) {
  const Result result = Modhost(std::string("info ") + FX_RELAY);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("Fixture Relay"), std::string::npos);
  EXPECT_NE(result.out.find("\"Audio Out\""), std::string::npos);
  EXPECT_TRUE(result.err.empty());
}

TEST_F(Cli, RenderWritesTheWavFileNamedOnTheCommandLine) {
  const std::string patch = std::string(HOST_TEST_DIR) + "/cli_patch.json";
  // A minimal patch: one module named s from FX_SLEEPER, rendering 1000 samples and recording
  // s.Out.
  std::ofstream(patch) << R"({"modules": [{"name": "s", "library": ")" << FX_SLEEPER
                       << R"("}], "render": {"samples": 1000, "outputs": ["s.Out"]}})";
  const std::string wav = std::string(HOST_TEST_DIR) + "/cli_out.wav";
  // Removing any earlier WAV first means the existence check below proves that this run wrote the
  // file.
  std::remove(wav.c_str());
  const Result result = Modhost("render " + patch + " -o " + wav);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("rendered 1000 samples"), std::string::npos);
  EXPECT_TRUE(std::ifstream(wav).good());
  // stderr goes to a file rather than a terminal here, so no '[' of a progress bar may appear in
  // it.
  EXPECT_EQ(result.err.find('['), std::string::npos) << "no progress bar when not on a terminal";
}

TEST_F(Cli, EveryErrorIsOneLineAndANonZeroExit) {
  const std::string bad = std::string(HOST_TEST_DIR) + "/cli_bad.json";
  // block_size 0 lies below the smallest accepted block size, which the limits test sets at 1.
  std::ofstream(bad) << "{\"block_size\": 0}";
  const std::string cases[] = {
      "info /no/such/library.so",
      std::string("info ") + FX_BROKEN1,
      std::string("info ") + ACTIVE_SWITCH_LIB + " --host-version 5",
      "render /no/such/patch.json",
      "render " + bad + " -o x.wav",
      "frobnicate",
      "",
  };
  for (const auto& arguments : cases) {
    const Result result = Modhost(arguments);
    EXPECT_NE(result.code, 0) << arguments;
    // rfind with position 0 can only match at the very start, so this checks that the error text
    // begins with the prefix.
    EXPECT_EQ(result.err.rfind("modhost: error: ", 0), 0u) << arguments << ": " << result.err;
    // The only newline must be the last character, which makes the error exactly one line. An
    // empty err would also pass this check, because npos equals 0 - 1 wrapped around, but the
    // prefix check above catches it.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << arguments << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << arguments;
  }
}

// The command accepts exactly the rates and block sizes the engine does: both
// edges of each range and one step beyond.
TEST_F(Cli, RenderAcceptsRatesAndBlockSizesUpToTheirLimits) {
  struct Case {
    const char* settings;
    bool accepted;
  };
  // The limits are 8000 to 384000 for the sample rate and 1 to 65536 for the block size. 70000
  // samples is more than the largest block, so even a 65536-sample block takes more than one block
  // to render.
  const Case cases[] = {
      {R"("sample_rate": 8000)", true},    {R"("sample_rate": 384000)", true},
      {R"("sample_rate": 7999.5)", false}, {R"("sample_rate": 384001)", false},
      {R"("block_size": 1)", true},        {R"("block_size": 65536)", true},
      {R"("block_size": 0)", false},       {R"("block_size": 65537)", false},
  };
  const std::string patch = std::string(HOST_TEST_DIR) + "/cli_limits.json";
  const std::string wav = std::string(HOST_TEST_DIR) + "/cli_limits.wav";
  for (const Case& c : cases) {
    std::ofstream(patch) << "{" << c.settings << R"(, "modules": [{"name": "s", "library": ")"
                         << FX_SLEEPER
                         << R"("}], "render": {"samples": 70000, "outputs": ["s.Out"]}})";
    const Result result = Modhost("render " + patch + " -o " + wav);
    // A case counts as accepted exactly when the exit status is 0.
    EXPECT_EQ(result.code == 0, c.accepted) << c.settings << ": " << result.err;
    if (!c.accepted) {
      // Every rejection must state the rule it broke, in a message that contains "must be".
      EXPECT_NE(result.err.find("must be"), std::string::npos) << c.settings << ": " << result.err;
    }
  }
}

}  // namespace
