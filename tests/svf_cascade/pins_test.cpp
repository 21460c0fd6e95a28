// Identity, pin table and the host version window.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_host.h"
#include "module.h"
#include "svf_fixture.h"

namespace {

// Starts from a zeroed info record with gui_flags preset, so the check below shows whether
// FillModuleInfo writes that field.
TEST(SvfIdentity, NamesFlagsAndAboutText) {
  SEModuleInfo info{};
  info.gui_flags = 0x1234;  // not ours to write
  FillModuleInfo(&info);
  EXPECT_STREQ(info.name, "QV_SVar_Filter_Cascade");
  EXPECT_STREQ(info.id, "State_Variable_Cascading_Filter_Choice_QV2005");
  EXPECT_EQ(info.module_flags, 0x8C0);
  EXPECT_EQ(info.gui_flags, 0x1234);
  const std::string about = info.about;
  // rfind with position 0 can only match at the start, so this is a prefix check on the header.
  EXPECT_EQ(about.rfind("State Variable Cascading Filter with Filter Choice output\nVer:2.90", 0),
            0u);
  // Each expected line is searched with a newline on both sides. It must therefore be a complete
  // line of the about text, neither a fragment nor the first line.
  for (const char* line : {
           "State Variable filter operating within the Stable band 1/3 Nyquist (1/6 Sample Rate "
           "approx)",
           "Extended Cutoff response can be achieved by manipulating Cutoff and Res above the "
           "stable band",
           "Cutoff: Direct Coefficient value Stable band 0->10v = 0->1/3 Nyquist (1/6 Sample Rate "
           "approx)",
           "Resonance: Stable band 0->10v",
           "Cascade: Filter can be cascaded up to 8 times (i.e in series)",
           "   Auto:- Balances the Resonance response according to the Cascade setting",
           "Active On/Off switch (for Auto control etc)",
           "Gate(Poly Reset): Link if used in a Polyphonic chain",
       })
    EXPECT_NE(about.find(std::string("\n") + line + "\n"), std::string::npos) << line;
}

// Expected description of one pin. A null pointer means the module must report a null pointer, not
// an empty string.
struct PinRow {
  const char* name;
  int32_t direction;
  int32_t datatype;
  const char* default_value;
  const char* list;
};

// Indexed by pin number 0 to 9. Enum value lists are the comma-separated text the module must
// report.
const PinRow PINS[10] = {
    {"Audio_in", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"Cutoff (0-10v coeff)", DR_IN, DT_FSAMPLE, "5.00", nullptr},
    {"Res 0-10v", DR_IN, DT_FSAMPLE, "0.00", nullptr},
    {"Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"Filter Choice", DR_IN, DT_ENUM, "0", "Lpf,Hpf,Bpf,Notch,Peak A,Peak B,Bypass,Off"},
    {"Cascade", DR_IN, DT_ENUM, "0", "1,2,3,4,5,6,7,8"},
    {"Active", DR_IN, DT_ENUM, "0", "OFF,ON"},
    {"Res Balancing", DR_IN, DT_ENUM, "1", "Manual,Auto"},
    {"Midi_to_CV:Mono Mode(Poly Reset)", DR_IN, DT_ENUM, "0", "On=1,Off=0"},
    {"Midi_to_CV:Gate(Poly Reset)", DR_IN, DT_FSAMPLE, "0", nullptr},
};

// A null expectation compares the pointer itself; otherwise the two strings are compared by
// content.
void ExpectText(const char* actual, const char* expected, int32_t pin) {
  if (expected == nullptr)
    EXPECT_EQ(actual, nullptr) << pin;
  else
    EXPECT_STREQ(actual, expected) << pin;
}

TEST(SvfPins, TableInsideTheWindow) {
  FakeHost host;
  Module module(&FakeHost::Callback, nullptr);
  for (int32_t i = 0; i < 10; ++i) {
    SEPinProperties p{};
    ASSERT_TRUE(module.GetPinProperties(i, &p)) << i;
    EXPECT_STREQ(p.name, PINS[i].name);
    EXPECT_EQ(p.direction, PINS[i].direction) << i;
    EXPECT_EQ(p.datatype, PINS[i].datatype) << i;
    ExpectText(p.default_value, PINS[i].default_value, i);
    ExpectText(p.value_list, PINS[i].list, i);
    EXPECT_EQ(p.flags, 0) << i;
    EXPECT_NE(p.variable_address, nullptr) << i;
    EXPECT_EQ(p.spare, 0) << i;
  }
  SEPinProperties p{};
  // Index 10 is one past the table: the call returns false and leaves name null.
  EXPECT_FALSE(module.GetPinProperties(10, &p));
  EXPECT_EQ(p.name, nullptr);
}

// Each pin's variable is a distinct member, sized for its data type.
TEST(SvfPins, VariablesAreDistinct) {
  FakeHost host;
  Module module(&FakeHost::Callback, nullptr);
  std::vector<char*> addresses;
  for (int32_t i = 0; i < 10; ++i) {
    SEPinProperties p{};
    module.GetPinProperties(i, &p);
    addresses.push_back(static_cast<char*>(p.variable_address));
  }
  // Compares all 45 pairs of the ten addresses. The return values above are ignored, so a pin that
  // is not filled shows up here as a null address.
  for (size_t a = 0; a < addresses.size(); ++a)
    for (size_t b = a + 1; b < addresses.size(); ++b) EXPECT_NE(addresses[a], addresses[b]);
}

// version is what the host reports, filled is whether name gets written, and answer is the
// expected return of GetPinProperties.
struct WindowCase {
  int32_t version;
  bool filled;
  bool answer;
};

class SvfWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SvfWindow, EveryPinFollowsTheWindow) {
  const WindowCase c = GetParam();
  FakeHost host;
  host.version = c.version;
  Module module(&FakeHost::Callback, nullptr);
  for (int32_t i = 0; i < 10; ++i) {
    SEPinProperties p{};
    EXPECT_EQ(module.GetPinProperties(i, &p), c.answer) << i;
    EXPECT_EQ(p.name != nullptr, c.filled) << i;
  }
}

// Both edges are covered. Versions up to 100288 get nothing and false; 100289 to 200057 get a
// filled pin and true; 200058 and above still get a filled pin, but false.
INSTANTIATE_TEST_SUITE_P(
    Edges, SvfWindow,
    ::testing::Values(WindowCase{0, false, false}, WindowCase{100288, false, false},
                      WindowCase{100289, true, true}, WindowCase{200000, true, true},
                      WindowCase{200057, true, true}, WindowCase{200058, true, false},
                      WindowCase{INT32_MAX, true, false}));

// Above the window the resonance pin is described without a variable.
TEST(SvfPins, ResonanceHasNoVariableAboveTheWindow) {
  FakeHost host;
  host.version = 200058;
  Module module(&FakeHost::Callback, nullptr);
  SEPinProperties p{};
  module.GetPinProperties(Module::PIN_RESONANCE, &p);
  EXPECT_STREQ(p.name, "Res 0-10v");
  EXPECT_EQ(p.variable_address, nullptr);
}

// A host outside the window gets no pins; the object must stay harmless
// even if that host calls its process entry anyway.
TEST(SvfPins, OutsideTheWindowOpenSelectsNothingToProcess) {
  // One version on each side of the window, with the host claiming all ten pins.
  for (int32_t version : {100288, 200058}) {
    FakeHost host;
    host.version = version;
    host.pin_count = 10;
    Module* module = new Module(&FakeHost::Callback, nullptr);
    SEModuleRecord* record = module->Record();
    record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
    // The process entry stays ProcessNothing and no HOST_PROCESS_CHANGED call is made.
    EXPECT_EQ(record->process, &SEModule_base::ProcessNothing) << version;
    EXPECT_EQ(host.CountOf(HOST_PROCESS_CHANGED), 0);
    // Calls the process entry anyway, for 64 samples, then closes the object normally.
    record->process(record->object, 0, 64);
    record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
  }
}

// A host may create only the first few pins. The filter still runs on them,
// but its output pin does not exist: no status may be sent for it, neither
// from the pin handlers nor once the output settles.
TEST(SvfPins, HostWithOnlyTheFirstPinsGetsNoOutputStatus) {
  // Because created never exceeds PIN_OUTPUT and pins count from 0, the output pin is never among
  // the created pins.
  for (int32_t created = 1; created <= Module::PIN_OUTPUT; ++created) {
    SvfDriver d(64);
    d.host.pin_count = created;
    d.Start(1, 0);
    // Four blocks give silent input time to settle, which is when a status report would otherwise
    // be sent.
    for (int block = 0; block < 4; ++block) d.ProcessBlock();
    EXPECT_EQ(d.host.CountOf(HOST_PIN_STATUS), 0) << created << " pins";
  }
}

}  // namespace
