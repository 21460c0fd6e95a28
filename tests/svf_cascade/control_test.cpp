// Pin events: Active, Filter Choice, Res Balancing and the poly reset.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "svf_fixture.h"

namespace {

using Statuses = std::vector<std::pair<int32_t, int32_t>>;

// Leaves some state in every stage so a clear is visible.
void Excite(SvfDriver& d) {
  // A block at 0.7 charges the filter; the input then goes back to zero, so only the state, not a
  // live input, can keep a later block from being silent.
  d.Fill(d.input, 0.7f);
  d.ProcessBlock();
  d.Fill(d.input, 0.0f);
}

// The comparison is exact on both integrators of all eight stages: a clear has to zero them, not
// merely make them small.
bool StagesAtRest(const SvfDriver& d) {
  for (int k = 0; k < 8; ++k)
    if (d.module->Stages()[k].band != 0.0f || d.module->Stages()[k].low != 0.0f) return false;
  return true;
}

TEST(SvfOpen, SelectsLowPassAndClearsTheState) {
  SvfDriver d;
  SEModuleRecord* record = d.module->Record();
  // Open is sent through the record's dispatcher, as a host sends it, rather than through the
  // driver's Start, so only what Open itself does is checked.
  record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
  // Choice 0 is the entry Open picks, and it announces it with exactly one HOST_PROCESS_CHANGED.
  EXPECT_EQ(d.CurrentProcess(), EntryForChoice(0));
  EXPECT_EQ(d.host.CountOf(HOST_PROCESS_CHANGED), 1);
  EXPECT_TRUE(StagesAtRest(d));
}

TEST(SvfActive, OffSelectsOffAndReportsOneChangeAtTheEvent) {
  SvfDriver d;
  d.SetClock(128);
  // Start(active 0, choice 2): with Active off the stored choice 2 is overruled by the entry for
  // choice 7, and the one status is stamped with the clock set just before, 128.
  d.Start(0, 2);
  EXPECT_EQ(d.CurrentProcess(), EntryForChoice(7));
  EXPECT_EQ(d.OutputStatuses(), (Statuses{{128, PS_ONE_CHANGE}}));
}

// While Active is OFF no other pin selects a process function or speaks.
TEST(SvfActive, OffIgnoresFilterChoiceAndOtherPins) {
  SvfDriver d;
  d.Start(0, 0);
  // Drops what Start logged, so the counts below see only the events that follow.
  d.host.Clear();
  for (int16_t choice : {0, 3, 6, 7}) d.SetEnum(Module::PIN_CHOICE, choice);
  d.SetEnum(Module::PIN_CASCADE, 5);
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  EXPECT_EQ(d.CurrentProcess(), EntryForChoice(7));
  EXPECT_EQ(d.host.CountOf(HOST_PROCESS_CHANGED), 0);
  EXPECT_TRUE(d.OutputStatuses().empty());
  // Output is prefilled with 5.0 so the check below shows the entry writes every sample as zero
  // rather than leaving the buffer alone.
  d.Fill(d.input, 0.9f);
  d.Fill(d.output, 5.0f);
  d.ProcessBlock();
  for (float v : d.output) ASSERT_EQ(v, 0.0f);
}

struct OnCase {
  int16_t choice;
  // Pairs each choice with the status Out should carry when Active turns on.
  int32_t status;  // reported on "Out" when Active turns ON
};

class SvfActiveOn : public ::testing::TestWithParam<OnCase> {};

TEST_P(SvfActiveOn, ClearsTheStateSelectsTheChoiceAndReports) {
  const OnCase c = GetParam();
  SvfDriver d;
  d.Start(1, 0);
  // 7 is the top of the cascade list, eight stages, so Excite reaches every stage StagesAtRest
  // looks at.
  d.SetEnum(Module::PIN_CASCADE, 7);
  Excite(d);
  ASSERT_FALSE(StagesAtRest(d));
  d.SetEnum(Module::PIN_ACTIVE, 0);
  *static_cast<int16_t*>(d.variables[Module::PIN_CHOICE]) = c.choice;
  d.host.Clear();
  d.SetClock(640);
  d.SetEnum(Module::PIN_ACTIVE, 1);
  // Turning Active on clears the stages even though Excite left state in them.
  EXPECT_TRUE(StagesAtRest(d));
  EXPECT_EQ(d.CurrentProcess(), EntryForChoice(c.choice));
  // The status carries the clock of the Active event, 640.
  EXPECT_EQ(d.OutputStatuses(), (Statuses{{640, c.status}}));
}

// Only choice 7 reports PS_ONE_CHANGE on turning on; the other seven report PS_STREAMING.
INSTANTIATE_TEST_SUITE_P(Choices, SvfActiveOn,
                         ::testing::Values(OnCase{0, PS_STREAMING}, OnCase{1, PS_STREAMING},
                                           OnCase{2, PS_STREAMING}, OnCase{3, PS_STREAMING},
                                           OnCase{4, PS_STREAMING}, OnCase{5, PS_STREAMING},
                                           OnCase{6, PS_STREAMING}, OnCase{7, PS_ONE_CHANGE}));

// A pin event while ON re-selects by choice and keeps the state.
TEST(SvfChoice, ChangingChoiceKeepsTheState) {
  SvfDriver d;
  d.Start(1, 0);
  Excite(d);
  // A copy of stage 0 taken before the event, compared exactly afterwards.
  const SvfStage before = d.module->Stages()[0];
  d.SetEnum(Module::PIN_CHOICE, 3);
  EXPECT_EQ(d.CurrentProcess(), EntryForChoice(3));
  EXPECT_EQ(d.module->Stages()[0].band, before.band);
  EXPECT_EQ(d.module->Stages()[0].low, before.low);
}

TEST(SvfChoice, ValuesOutsideTheListKeepTheProcessFunction) {
  for (int16_t bad : {int16_t(-1), int16_t(8), int16_t(255), int16_t(-32768)}) {
    SvfDriver d;
    d.Start(1, 4);
    d.host.Clear();
    // -1, 8, 255 and the int16 minimum all lie outside 0..7; the entry for choice 4 must stay and
    // no HOST_PROCESS_CHANGED may go out.
    d.SetEnum(Module::PIN_CHOICE, bad);
    EXPECT_EQ(d.CurrentProcess(), EntryForChoice(4)) << bad;
    EXPECT_EQ(d.host.CountOf(HOST_PROCESS_CHANGED), 0) << bad;
    // A block still runs after the bad value with the kept entry.
    d.ProcessBlock();
  }
}

struct BalanceCase {
  int16_t balancing;
  int16_t cascade;
  float balance;
};

class SvfBalance : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(SvfBalance, FollowsCascadeInAutoOnly) {
  const BalanceCase c = GetParam();
  SvfDriver d;
  d.Start(1, 0);
  // Balancing is set first and Cascade after, so Balance must be worked out again on a cascade
  // event, not only on a balancing event.
  d.SetEnum(Module::PIN_BALANCING, c.balancing);
  d.SetEnum(Module::PIN_CASCADE, c.cascade);
  EXPECT_EQ(d.module->Balance(), c.balance);
}

// Auto (1) takes 0.1 off per list step: cascade 0 gives 1.0, cascade 3 gives 0.7, cascade 7 gives
// 0.3; Manual (0) stays at 1.0 whatever the cascade.
INSTANTIATE_TEST_SUITE_P(AutoAndManual, SvfBalance,
                         ::testing::Values(BalanceCase{1, 0, 1.0f}, BalanceCase{1, 1, 0.9f},
                                           BalanceCase{1, 2, 0.8f}, BalanceCase{1, 3, 0.7f},
                                           BalanceCase{1, 4, 0.6f}, BalanceCase{1, 5, 0.5f},
                                           BalanceCase{1, 6, 0.4f}, BalanceCase{1, 7, 0.3f},
                                           BalanceCase{0, 0, 1.0f}, BalanceCase{0, 7, 1.0f},
                                           // Outside the list: balanced as the nearest stage count.
                                           BalanceCase{1, -5, 1.0f}, BalanceCase{1, 100, 0.3f},
                                           BalanceCase{0, 100, 1.0f}));

// A cascade value outside the list never runs more than eight stages.
TEST(SvfCascade, OutOfListValuesRunOneToEightStages) {
  struct Row {
    int16_t bad;
    int16_t same_as;
  };
  // -1 and -32768 must run as 0, one stage; 8 and 32767 as 7, eight stages.
  for (Row r : {Row{-1, 0}, Row{-32768, 0}, Row{8, 7}, Row{32767, 7}}) {
    SvfDriver bad, good;
    // Both drivers get the same setup: Active on, choice 0, a streaming input of 0.5.
    for (SvfDriver* d : {&bad, &good}) {
      d->Start(1, 0);
      d->SetStatus(Module::PIN_INPUT, PS_STREAMING);
      d->Fill(d->input, 0.5f);
    }
    bad.SetEnum(Module::PIN_CASCADE, r.bad);
    good.SetEnum(Module::PIN_CASCADE, r.same_as);
    bad.ProcessBlock();
    good.ProcessBlock();
    // The outputs must match sample for sample, not approximately.
    EXPECT_EQ(bad.output, good.output) << r.bad;
  }
}

// Poly reset: what a gate event with a given value does in each mono mode.
struct GateCase {
  // Also the test's name, after spaces become underscores.
  const char* what;
  int16_t mono_mode;
  bool reset_first;
  float gate;
  bool clears;
};

class SvfPolyReset : public ::testing::TestWithParam<GateCase> {};

TEST_P(SvfPolyReset, GateEventClearsWhenItShould) {
  const GateCase c = GetParam();
  SvfDriver d;
  d.Start(1, 0);
  d.SetEnum(Module::PIN_MONO_MODE, c.mono_mode);
  // Reset before Excite, so in mono mode On the reset is armed when the gate comes.
  if (c.reset_first) d.Reset();
  Excite(d);
  ASSERT_FALSE(StagesAtRest(d));
  // Kept so the check below can show the gate left the process function as it was.
  const SEProcessEntry before = d.CurrentProcess();
  d.host.Clear();
  // The whole gate buffer holds the value, so the sample the event reads has it whatever the
  // clock.
  d.Fill(d.gate, c.gate);
  d.SetStatus(Module::PIN_GATE, PS_ONE_CHANGE);
  EXPECT_EQ(StagesAtRest(d), c.clears);
  // The gate runs no selection and reports nothing.
  EXPECT_EQ(d.CurrentProcess(), before);
  EXPECT_TRUE(d.OutputStatuses().empty());
}

// Used as a gate value: NaN does not count as positive, so it leaves the filter running.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// In mono mode Off any positive value clears, even 1e-30; zero, negative and NaN do not. In On
// only a gate after a reset clears, and only a positive one.
INSTANTIATE_TEST_SUITE_P(MonoModes, SvfPolyReset,
                         ::testing::Values(GateCase{"off positive", 0, false, 0.5f, true},
                                           GateCase{"off tiny positive", 0, false, 1e-30f, true},
                                           GateCase{"off zero", 0, false, 0.0f, false},
                                           GateCase{"off negative", 0, false, -0.5f, false},
                                           GateCase{"off NaN", 0, false, NaN, false},
                                           GateCase{"on without reset", 1, false, 0.5f, false},
                                           GateCase{"on after reset", 1, true, 0.5f, true},
                                           GateCase{"on after reset zero", 1, true, 0.0f, false},
                                           // Any value other than Off=0 behaves as On.
                                           GateCase{"out of list after reset", 5, true, 0.5f, true},
                                           GateCase{"out of list without reset", -3, false, 0.5f,
                                                    false}),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so every space in what becomes an underscore.
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(SvfPolyReset, MonoModeOnClearsOncePerReset) {
  SvfDriver d;
  d.Start(1, 0);
  d.SetEnum(Module::PIN_MONO_MODE, 1);
  // A streaming input keeps the kernel running rather than settling to Hold.
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  // Arms the reset, which the next check confirms before any gate.
  d.Reset();
  EXPECT_TRUE(d.module->ResetArmed());
  d.Fill(d.gate, 1.0f);
  // Two rounds show the reset can be armed and used again after a clear.
  for (int round = 0; round < 2; ++round) {
    Excite(d);
    d.SetStatus(Module::PIN_GATE, PS_ONE_CHANGE);
    EXPECT_TRUE(StagesAtRest(d)) << round;
    // The gate that cleared also disarms.
    EXPECT_FALSE(d.module->ResetArmed());
    // A second gate without a reset leaves the filter running.
    Excite(d);
    d.SetStatus(Module::PIN_GATE, PS_ONE_CHANGE);
    EXPECT_FALSE(StagesAtRest(d)) << round;
    // Re-arms for the next round.
    d.Reset();
  }
}

TEST(SvfPolyReset, MonoModeOffClearsOnEveryPositiveGate) {
  SvfDriver d;
  d.Start(1, 0);
  d.Fill(d.gate, 1.0f);
  for (int round = 0; round < 3; ++round) {
    Excite(d);
    // A PS_STREAMING gate event clears just as a PS_ONE_CHANGE one does.
    d.SetStatus(Module::PIN_GATE, PS_STREAMING);
    EXPECT_TRUE(StagesAtRest(d)) << round;
  }
}

// MOD_RESET arms only in mono mode On; Open disarms.
TEST(SvfPolyReset, ResetArmsOnlyInMonoModeOn) {
  SvfDriver d;
  d.Start(1, 0);
  // Mono mode starts at Off, so this reset must leave nothing armed.
  d.Reset();
  EXPECT_FALSE(d.module->ResetArmed());
  d.SetEnum(Module::PIN_MONO_MODE, 1);
  d.Reset();
  EXPECT_TRUE(d.module->ResetArmed());
  SEModuleRecord* record = d.module->Record();
  // Open, sent through the dispatcher, disarms a reset left over from before.
  record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
  EXPECT_FALSE(d.module->ResetArmed());
}

// A stored Mono Mode On written before Open is still in force after it.
TEST(SvfPolyReset, MonoModeStoredBeforeOpenSurvivesOpen) {
  SvfDriver d;
  *static_cast<int16_t*>(d.variables[Module::PIN_MONO_MODE]) = 1;
  d.Start(1, 0);
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  Excite(d);
  d.Fill(d.gate, 1.0f);
  d.SetStatus(Module::PIN_GATE, PS_ONE_CHANGE);
  // No reset yet, so the first positive gate must leave the filter running.
  EXPECT_FALSE(StagesAtRest(d));
  d.Reset();
  d.SetStatus(Module::PIN_GATE, PS_ONE_CHANGE);
  EXPECT_TRUE(StagesAtRest(d));
}

// The gate is read at the event's own sample of its buffer.
TEST(SvfPolyReset, ReadsTheGateAtTheEventSample) {
  SvfDriver d;
  d.Start(1, 0);
  Excite(d);
  d.Fill(d.gate, 0.0f);
  // Three whole blocks plus 17, so the event falls on sample 17 of the current block.
  d.SetClock(d.block_size * 3 + 17);
  // Only sample 17 is positive; a clear shows the gate was read there and not at sample 0.
  d.gate[17] = 1.0f;
  d.SetStatus(Module::PIN_GATE, PS_STREAMING);
  EXPECT_TRUE(StagesAtRest(d));
}

}  // namespace
