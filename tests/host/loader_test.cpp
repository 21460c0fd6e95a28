// Loading libraries and reading pin tables: every failure is a clear error,
// never a crash; choice lists and defaults are read as declared.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/info_command.h"
#include "engine/engine.h"
#include "engine/pin_table.h"

using modhost::Engine;
using modhost::HostError;

namespace {

// Returns the message of a HostError thrown by body, or an empty string when body returns
// normally; any other exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const HostError& e) {
    return e.what();
  }
  return "";
}

struct BadLibrary {
  const char* label;
  std::string path;
  // Passed both to Engine::SetHostVersion and to PrintModuleInfo, so both paths judge the library
  // at the same version.
  int32_t host_version;
  const char* expected;  // part of the message
};

class BadLibraries : public ::testing::TestWithParam<BadLibrary> {};

// Each bad library must fail both AddModule and the info command with a one-line message holding
// the expected text, and the info command must print nothing before it fails.
TEST_P(BadLibraries, AddModuleAndInfoReportTheFault) {
  const BadLibrary& bad = GetParam();
  const std::string added = ErrorOf([&] {
    Engine host;
    host.SetHostVersion(bad.host_version);
    host.AddModule(bad.path, "m");
  });
  EXPECT_NE(added.find(bad.expected), std::string::npos) << added;
  EXPECT_EQ(added.find('\n'), std::string::npos) << "one line";

  std::ostringstream out;
  const std::string info =
      ErrorOf([&] { modhost::PrintModuleInfo(out, bad.path, bad.host_version); });
  EXPECT_NE(info.find(bad.expected), std::string::npos) << info;
  EXPECT_TRUE(out.str().empty());
}

// The two ACTIVE_SWITCH_LIB cases differ only in host version, so they check that the pin table
// the library shows depends on the version the host reports; the last argument names each case by
// its label.
INSTANTIATE_TEST_SUITE_P(
    Host, BadLibraries,
    ::testing::Values(
        BadLibrary{"missing", std::string(HOST_TEST_DIR) + "/no_such_module.so", 200000,
                   "library not found"},
        BadLibrary{"not_a_library", std::string(HOST_TEST_DIR) + "/CTestTestfile.cmake", 200000,
                   "cannot load library"},
        BadLibrary{"no_exports", FX_BROKEN3, 200000, "has no export getModuleProperties"},
        BadLibrary{"no_dsp_object", FX_BROKEN2, 200000, "makeModule gave no DSP object"},
        BadLibrary{"no_pins", FX_BROKEN1, 200000, "shows no pins"},
        BadLibrary{"below_window", ACTIVE_SWITCH_LIB, 100240,
                   "shows no pins at host version 100240"},
        BadLibrary{"above_window", ACTIVE_SWITCH_LIB, 200083, "shows no pins"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Loader, InfoPrintsIdentityAndAReadablePinTable) {
  std::ostringstream out;
  modhost::PrintModuleInfo(out, FX_RECORDER, 200000);
  const std::string text = out.str();
  EXPECT_NE(text.find("name:         Fixture Recorder"), std::string::npos);
  EXPECT_NE(text.find("id:           fixture_recorder"), std::string::npos);
  EXPECT_NE(text.find("  records host calls"), std::string::npos) << "about text, indented";
  EXPECT_NE(text.find("module flags: 0x8C0"), std::string::npos);
  EXPECT_NE(text.find("pins (7):"), std::string::npos);
  // index, DSP index, name, direction, type, default, list
  EXPECT_NE(text.find("2  2    \"Choice\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Low,Mid=5,High\""), std::string::npos);
  EXPECT_NE(text.find("\"2.5\""), std::string::npos);
}

TEST(Loader, GuiOnlyPinsTakeADeclarationIndexButNoDspIndex) {
  Engine host;
  host.AddModule(FX_GUI_PAIR, "g");
  const auto& table = host.PinTable("g");
  // Seven declared pins but only three DSP pins: GUI-only pins keep their declaration index and
  // get dsp_index -1.
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0].dsp_index, 0);  // shared: both sides
  EXPECT_EQ(table[2].dsp_index, 2);
  EXPECT_EQ(table[3].dsp_index, -1);  // GUI only
  EXPECT_EQ(host.Dsp("g").Pins().size(), 3u) << "HOST_PIN_COUNT counts DSP pins";
}

TEST(Loader, RepeatedPinsExtendThePinCount) {
  Engine host;
  host.AddModule(FX_REPEATER, "r");
  // A repeat count of 2 adds "Input 2" and "Input 3" after "Input", giving the four pins checked
  // below.
  host.SetRepeatCount("r", 2);
  host.Record("r", "Sum");
  host.Set("r", "Input 3", 5.0);
  host.Run(8);
  const auto counts = host.Log("r").HostCalls(HOST_PIN_COUNT);
  ASSERT_FALSE(counts.empty());
  // The module's own pin table has 4 pins: Sum, Input, Input 2, Input 3.
  EXPECT_EQ(host.Dsp("r").Pins().size(), 4u);
  // Expected sum 0.1 + 0.1 + 0.5, where the 0.5 term belongs to "Input 3", set to 5.0; without the
  // repeat count that pin would not exist.
  EXPECT_FLOAT_EQ(host.Recorded("r", "Sum")[0], 0.1f + 0.1f + 0.5f);
  EXPECT_NE(ErrorOf([] {
              Engine other;
              other.AddModule(FX_RECORDER, "x");
              // A repeat count on a module without a repeating pin is refused with a HostError.
              other.SetRepeatCount("x", 1);
            }).find("has no repeating pin"),
            std::string::npos);
}

// Values count up by one from the last given value, starting at 0; for "OFF=-1,A,B" that gives -1,
// then 0 and 1, and an empty list gives no entries.
TEST(ChoiceList, EntriesCountOnFromTheLastGivenValue) {
  struct Case {
    const char* list;
    std::vector<std::pair<std::string, int32_t>> expected;
  };
  const Case cases[] = {
      {"OFF,ON", {{"OFF", 0}, {"ON", 1}}},
      {"High=1,Low", {{"High", 1}, {"Low", 2}}},
      {"OFF=-1,A,B", {{"OFF", -1}, {"A", 0}, {"B", 1}}},
      {"48=47,49", {{"48", 47}, {"49", 48}}},
      {"Saw,Noise=255", {{"Saw", 0}, {"Noise", 255}}},
      {"a=b,c", {{"a=b", 0}, {"c", 1}}},  // not a number after "=": part of the text
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, int32_t>> got;
    for (const auto& choice : modhost::ParseChoiceList(c.list))
      got.emplace_back(choice.text, choice.value);
    EXPECT_EQ(got, c.expected) << c.list;
  }
}

}  // namespace
