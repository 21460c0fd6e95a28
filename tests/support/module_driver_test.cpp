// The driver's own mechanics, on a probe module that notes what it sees:
// every module suite relies on them, and a fault here would pass unseen
// through all of them.
#include "module_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "se_assert.h"
#include "se_module_base.h"
#include "se_process.h"

namespace {

enum : int32_t { P_IN, P_MODE, P_NAME, P_OUT, P_GUI, P_COUNT };

// Out = In + Mode. Notes each status it receives (with the clock and the
// value it then reads) and each process call; transmits on Out when Mode
// changes and asks to sleep from every process call once told to.
class Probe : public SEModule_base {
 public:
  Probe(SEHostCallback callback, void* host_context)
      : SEModule_base(callback, host_context), m_callback(callback) {}

  struct Seen {
    int32_t clock, pin, status;
    float value;
  };
  std::vector<Seen> seen;
  std::vector<std::pair<int32_t, int32_t>> calls;  // (clock, start)
  bool sleepy = false;

  float* m_in = nullptr;
  int16_t m_mode = 0;
  const char* m_name = nullptr;
  float* m_out = nullptr;

  bool GetPinProperties(int32_t index, SEPinProperties* p) override {
    static const SEPinProperties table[P_COUNT] = {
        {nullptr, DR_IN, DT_FSAMPLE, "In", "5", nullptr, 0, 0},
        {nullptr, DR_IN, DT_ENUM, "Mode", "3", "A,B,C,D", 0, 0},
        {nullptr, DR_IN, DT_TEXT, "Name", nullptr, nullptr, 0, 0},
        {nullptr, DR_OUT, DT_FSAMPLE, "Out", nullptr, nullptr, 0, 0},
        {nullptr, DR_IN, DT_INT, "Gui", "7", nullptr, IO_UI_COMMUNICATION, 0},
    };
    if (index < 0 || index >= P_COUNT) return false;
    *p = table[index];
    void* variables[P_COUNT] = {&m_in, &m_mode, &m_name, &m_out, nullptr};
    p->variable_address = variables[index];
    return true;
  }
  void Open() override {
    SEModule_base::Open();
    SetProcessFunction(ProcessOf<&Probe::Process>());
  }
  void OnPinStatusChanged(SEPin* pin) override {
    const int32_t i = pin->getIndex();
    seen.push_back({SampleClock(), i, pin->getStatus(), i == P_IN ? pin->StreamValue() : m_mode});
    if (i == P_MODE) GetPin(P_OUT)->TransmitStatus(SampleClock(), PS_STREAMING);
  }
  void Process(int32_t start, int32_t count) {
    calls.emplace_back(SampleClock(), start);
    for (int32_t k = start; k < start + count; ++k) m_out[k] = m_in[k] + m_mode;
    if (sleepy) CallHost(HOST_SLEEP);
  }
  // The records of the clone group, walked as a module walks it.
  std::vector<SEModuleRecord*> Clones() {
    std::vector<SEModuleRecord*> out;
    SEModuleRecord* r = nullptr;
    CallHost(HOST_FIRST_CLONE, 0, 0, &r);
    while (r) {
      out.push_back(r);
      m_callback(r, HOST_NEXT_CLONE, 0, 0, &r, 0.0f);
    }
    return out;
  }

 private:
  SEHostCallback m_callback;
};

DriverOptions Options(int32_t instances = 1, int32_t length = 0) {
  DriverOptions o;
  o.instances = instances;
  o.length = length;
  return o;
}

TEST(ModuleDriver, PointsEveryDspVariableAndWritesDeclaredDefaults) {
  ModuleDriver d(&Construct<Probe>);
  Probe& p = d.Object<Probe>();
  EXPECT_EQ(d.Declarations(), P_COUNT);
  EXPECT_EQ(d.Host().pin_count, P_COUNT - 1);  // the GUI pin has no DSP side
  EXPECT_EQ(p.m_in, d.Buffer(P_IN).data());
  EXPECT_EQ(p.m_out, d.Buffer(P_OUT).data());
  ASSERT_NE(p.m_name, nullptr);
  EXPECT_STREQ(p.m_name, "");
  EXPECT_EQ(d.Buffer(P_IN).size(), 64u);
  d.WriteDefaults();
  EXPECT_EQ(p.m_mode, 3);
  for (float v : d.Buffer(P_IN)) ASSERT_EQ(v, 0.5f);  // 5 V
  d.SetText(P_NAME, "abc");
  EXPECT_STREQ(p.m_name, "abc");
  d.SetBlockSize(16);
  EXPECT_EQ(p.m_in, d.Buffer(P_IN).data());
  EXPECT_EQ(d.Buffer(P_IN).size(), 16u);
  EXPECT_EQ(p.BlockSize(), 16);
}

// The clock over ranges of blocks of 64 samples: (start, count) or an early
// end of the block, then the process call's clock and where the clock
// stands.
TEST(ModuleDriver, RangesMoveTheClockAndAFinishedBlockEnds) {
  struct Step {
    int32_t start, count;  // count -1: EndBlock
    int32_t call_clock, clock, block_start;
  };
  const Step steps[] = {
      {0, 10, 0, 10, 0},     {10, 54, 10, 64, 64},  {0, 5, 64, 69, 64},
      {0, -1, -1, 128, 128}, {0, -1, -1, 128, 128}, {0, 64, 128, 192, 192},
  };
  ModuleDriver d(&Construct<Probe>);
  d.Open();
  Probe& p = d.Object<Probe>();
  for (const Step& s : steps) {
    p.calls.clear();
    if (s.count < 0) {
      d.EndBlock();
      EXPECT_TRUE(p.calls.empty());
    } else {
      d.Process(s.start, s.count);
      ASSERT_EQ(p.calls.size(), 1u);
      EXPECT_EQ(p.calls[0], std::make_pair(s.call_clock, s.start));
    }
    EXPECT_EQ(d.Clock(), s.clock) << s.start << "+" << s.count;
    EXPECT_EQ(d.BlockStart(), s.block_start) << s.start << "+" << s.count;
  }
  d.SetClock(200);
  EXPECT_EQ(d.BlockStart(), 192);
}

TEST(ModuleDriver, StatusArrivesAtTheClockWithItsSampleInTheBuffer) {
  ModuleDriver d(&Construct<Probe>);
  d.Open();
  Probe& p = d.Object<Probe>();
  d.SetClock(70);
  d.FillBuffer(P_IN, 0.25f, 6);
  d.Status(P_IN, PS_ONE_CHANGE);
  d.SetEnum(P_MODE, 2);
  d.Status(P_MODE, PS_STREAMING);
  ASSERT_EQ(p.seen.size(), 2u);
  EXPECT_EQ(p.seen[0].clock, 70);
  EXPECT_EQ(p.seen[0].status, PS_ONE_CHANGE);
  EXPECT_EQ(p.seen[0].value, 0.25f);  // sample 6 of the block at 64
  EXPECT_EQ(p.seen[1].pin, P_MODE);
  EXPECT_EQ(p.seen[1].value, 2.0f);
  EXPECT_EQ(d.Transmissions(P_OUT), (std::vector<std::pair<int32_t, int32_t>>{{70, 2}}));
  EXPECT_EQ(d.Assertions(), 0);
}

TEST(ModuleDriver, RunCutsProcessCallsAtActionsAndBlockEnds) {
  ModuleDriver d(&Construct<Probe>, Options(1, 200));
  d.Open();
  Probe& p = d.Object<Probe>();
  std::vector<std::pair<int32_t, int32_t>> order;  // (clock, action)
  d.At(100, [&] { order.emplace_back(d.Clock(), 1); });
  d.At(30, [&] { order.emplace_back(d.Clock(), 0); });
  d.At(100, [&] { order.emplace_back(d.Clock(), 2); });
  d.RunUntil(150);
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{30, 0}, {100, 1}, {100, 2}}));
  EXPECT_EQ(d.ProcessCalls(), (std::vector<std::pair<int32_t, int32_t>>{
                                  {0, 30}, {30, 34}, {64, 36}, {100, 28}, {128, 22}}));
  EXPECT_EQ(p.calls[3], std::make_pair(100, 36));
  EXPECT_EQ(d.Clock(), 150);
}

TEST(ModuleDriver, LaidSignalsReachTheBuffersBlockByBlockAndOutputsAreKept) {
  ModuleDriver d(&Construct<Probe>, Options(1, 200));
  d.RecordOutput(P_OUT);
  d.Open();
  d.SetEnum(P_MODE, 1);
  d.LaySignal(P_IN, 62, {0.5f, 0.25f, 0.125f});
  d.RunUntil(200);
  const std::vector<float>& out = d.Recorded(P_OUT);
  ASSERT_EQ(out.size(), 200u);
  EXPECT_EQ(out[61], 1.0f);
  EXPECT_EQ(out[62], 1.5f);
  EXPECT_EQ(out[63], 1.25f);  // across the block boundary
  EXPECT_EQ(out[64], 1.125f);
  EXPECT_EQ(out[199], 1.125f);  // the last sample held
}

TEST(ModuleDriver, CloneGroupWalksInInstanceOrderFromAnyMember) {
  ModuleDriver d(&Construct<Probe>, Options(3));
  const std::vector<SEModuleRecord*> group = {d.Record(0), d.Record(1), d.Record(2)};
  EXPECT_EQ(d.Object<Probe>(2).Clones(), group);
  EXPECT_EQ(d.Object<Probe>(0).Clones(), group);
  // Each step of a walk goes through the current member's own record.
  EXPECT_EQ(d.Calls(HOST_NEXT_CLONE, 2).size(), 2u);
}

TEST(ModuleDriver, HonouredSleepSkipsProcessCallsUntilAnEventWakes) {
  DriverOptions o = Options(2, 256);
  o.honour_sleep = true;
  ModuleDriver d(&Construct<Probe>, o);
  d.RecordOutput(P_OUT);
  d.Open();
  d.Object<Probe>(0).sleepy = true;
  d.ProcessBlock();
  d.ProcessBlock();
  EXPECT_TRUE(d.Sleeping(0));
  EXPECT_FALSE(d.Sleeping(1));
  EXPECT_EQ(d.ProcessCalls(0).size(), 1u);
  EXPECT_EQ(d.ProcessCalls(1).size(), 2u);
  EXPECT_EQ(d.Recorded(P_OUT, 0).size(), 256u);  // kept while asleep too
  d.Status(P_IN, PS_ONE_CHANGE, 0);
  EXPECT_FALSE(d.Sleeping(0));
  d.ProcessBlock();
  EXPECT_EQ(d.ProcessCalls(0).size(), 2u);
  EXPECT_EQ(d.Calls(HOST_SLEEP, 0).size(), 2u);
  EXPECT_EQ(d.Calls(HOST_SLEEP, 0)[1].time, 128);
}

// Each object's calls reach the host of its own driver, whichever was made
// last.
TEST(ModuleDriver, DriversSideBySideAnswerTheirOwnObjects) {
  ModuleDriver a(&Construct<Probe>), b(&Construct<Probe>);
  a.Open();
  b.Open();
  a.SetClock(64);
  b.SetClock(640);
  a.Status(P_IN, PS_STREAMING);
  b.Status(P_IN, PS_STREAMING);
  EXPECT_EQ(a.Object<Probe>().seen.at(0).clock, 64);
  EXPECT_EQ(b.Object<Probe>().seen.at(0).clock, 640);
  for (const HostCall& c : a.Host().calls) EXPECT_EQ(c.record, a.Record());
}

int g_passed_on = 0;
void PassedOn(const char*, const char*, int32_t) { ++g_passed_on; }

TEST(ModuleDriver, CountsReportsAndPassesThemOn) {
  const SEAssertHandler before = SetAssertHandler(&PassedOn);
  {
    ModuleDriver a(&Construct<Probe>);
    ReportAssertion("first", "test", 1);
    ModuleDriver b(&Construct<Probe>);
    ReportAssertion("second", "test", 2);
    EXPECT_EQ(a.Assertions(), 2);
    EXPECT_EQ(b.Assertions(), 1);
    EXPECT_EQ(g_passed_on, 2);
  }
  EXPECT_EQ(SetAssertHandler(before), &PassedOn);
}

}  // namespace
