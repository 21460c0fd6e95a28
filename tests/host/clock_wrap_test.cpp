// The sample clock wraps modulo 2^32: a run that starts just before the wrap
// behaves exactly like one that starts at 0, with every clock moved along.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/sample_clock.h"
#include "probe.h"

using modhost::ClockAdd;
using modhost::ClockDiff;
using modhost::Engine;

namespace {

constexpr int32_t BLOCK = 16;
constexpr int32_t SAMPLES = 64;

// What one run looked like, with every clock taken relative to the start.
struct Trace {
  std::vector<std::vector<int32_t>> calls;   // rec: offset, start, count of every process call
  std::vector<std::vector<int32_t>> events;  // rec2: offset, stamp offset, type, pin
  std::vector<std::vector<int32_t>> probes;  // rec: pin, value bits, offset of the module's clock
  std::vector<float> out;
  int32_t now = 0;
};

Trace RunFrom(int32_t start) {
  Engine host;
  host.SetBlockSize(BLOCK);
  host.SetStartClock(start);
  host.AddModule(FX_RECORDER, "rec");
  host.AddModule(FX_RECORDER, "rec2");
  host.Connect("rec", "Out", "rec2", "In");
  host.Record("rec2", "Out");
  // Events in the block before the wrap, in the block that contains it, and
  // after it; the audio change is read back with StreamValue at its sample.
  host.SetAt(ClockAdd(start, 5), "rec", "Offset", 0.5);
  host.SetAt(ClockAdd(start, 12), "rec", "In", 3.0);
  host.SetAt(ClockAdd(start, 40), "rec", "Count", 4);
  host.Run(SAMPLES / 2);
  host.SetAt(ClockAdd(start, 50), "rec", "In", 1.0);  // scheduled while running
  host.Run(SAMPLES / 2);

  Trace trace;
  for (const auto& call : host.Log("rec").ProcessCalls()) {
    trace.calls.push_back({ClockDiff(call.clock, start), call.start, call.count});
  }
  for (const auto& event : host.Log("rec2").Events()) {
    trace.events.push_back({ClockDiff(event.clock, start), ClockDiff(event.event.time_stamp, start),
                            event.event.event_type, event.event.param3});
  }
  for (const auto& probe : host.Log("rec").HostCalls(PROBE_STREAM_VALUE)) {
    const auto clock = static_cast<int32_t>(static_cast<intptr_t>(probe.ptr));
    trace.probes.push_back({probe.index, probe.value, ClockDiff(clock, start)});
  }
  trace.out = host.Recorded("rec2", "Out");
  trace.now = ClockDiff(host.Now(), start);
  return trace;
}

TEST(ClockWrap, ArithmeticIsModuloTwoToThe32) {
  EXPECT_EQ(ClockAdd(0x7FFFFFFF, 1), INT32_MIN);
  EXPECT_EQ(ClockAdd(-1, 1), 0);
  EXPECT_EQ(ClockAdd(INT32_MIN, -1), 0x7FFFFFFF);
  EXPECT_EQ(ClockDiff(INT32_MIN + 2, 0x7FFFFFFE), 4);
  EXPECT_EQ(ClockDiff(0x7FFFFFFE, INT32_MIN + 2), -4);
  EXPECT_TRUE(modhost::ClockBefore(0x7FFFFFFF, INT32_MIN));
  EXPECT_FALSE(modhost::ClockBefore(INT32_MIN, 0x7FFFFFFF));
}

class StartClocks : public ::testing::TestWithParam<int32_t> {};

TEST_P(StartClocks, ARunAcrossTheWrapMatchesARunFromZero) {
  const Trace reference = RunFrom(0);
  const Trace wrapped = RunFrom(GetParam());
  EXPECT_EQ(wrapped.calls, reference.calls);
  EXPECT_EQ(wrapped.events, reference.events);
  EXPECT_EQ(wrapped.probes, reference.probes);
  EXPECT_EQ(wrapped.out, reference.out);
  EXPECT_EQ(wrapped.now, SAMPLES);
}

TEST_P(StartClocks, TheAudioChangeIsReadAtItsOwnSample) {
  const Trace trace = RunFrom(GetParam());
  bool seen = false;
  for (const auto& probe : trace.probes) {
    if (probe[0] == 0 && probe[2] == 12) {
      EXPECT_FLOAT_EQ(BitsFloat(probe[1]), 0.3f);
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
  ASSERT_EQ(trace.out.size(), static_cast<size_t>(SAMPLES));
  EXPECT_FLOAT_EQ(trace.out[11], 0.25f + 0.5f);  // the default 2.5 V plus the offset
  EXPECT_FLOAT_EQ(trace.out[12], 0.3f + 0.5f);
  EXPECT_FLOAT_EQ(trace.out[50], 0.1f + 0.5f);
}

// Signed wrap inside a block (and inside the block of the audio change), signed wrap on a block
// edge, the unsigned wrap to 0 inside a block, and a start that is no multiple of the block size.
INSTANTIATE_TEST_SUITE_P(Host, StartClocks,
                         ::testing::Values(0x7FFFFFF8, 0x7FFFFFF0 - BLOCK, -20, 12345));

// Real modules compute clocks of their own (the filter announces when its
// output settles, the envelope counts its stages): across the wrap they must
// play what they play from 0, with no signed overflow on the way.
struct ModuleCase {
  const char* library;
  const char* input;
  const char* output;
};

std::vector<float> PlayFrom(const ModuleCase& c, int32_t start) {
  Engine host;
  host.SetBlockSize(BLOCK);
  host.SetStartClock(start);
  host.AddModule(c.library, "m");
  host.Record("m", c.output);
  host.SetAt(start, "m", "Active", 1);
  host.SetAt(ClockAdd(start, 3), "m", c.input, 1.0);
  host.SetAt(ClockAdd(start, 70), "m", c.input, 0.0);
  host.Run(8 * SAMPLES);
  return host.Recorded("m", c.output);
}

TEST(ClockWrap, ModulesPlayAcrossTheWrapAsFromZero) {
  const ModuleCase cases[] = {
      {SVF_CASCADE_LIB, "Audio_in", "Out"},
      {ENVELOPE_EDITOR_LIB, "Gate/Trigger", "Env.Out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    const std::vector<float> reference = PlayFrom(c, 0);
    ASSERT_NE(reference[100], 0.0f);  // the module plays at all
    // The wrap lands at every point of the run in turn, so whichever process
    // call a module does its clock arithmetic in straddles it once.
    for (int32_t before = 1; before < 8 * SAMPLES; before += 3) {
      SCOPED_TRACE(before);
      EXPECT_EQ(PlayFrom(c, ClockAdd(0x7FFFFFFF, -before)), reference);
      EXPECT_EQ(PlayFrom(c, -before), reference);
    }
  }
}

TEST(ClockWrap, NothingCanBeScheduledBeforeTheStartClock) {
  Engine host;
  host.AddModule(FX_RECORDER, "rec");
  EXPECT_THROW(host.SetAt(-1, "rec", "Offset", 1.0), modhost::HostError);
  host.SetStartClock(0x7FFFFFF0);
  EXPECT_THROW(host.SetAt(0x7FFFFFEF, "rec", "Offset", 1.0), modhost::HostError);
  EXPECT_NO_THROW(host.SetAt(INT32_MIN + 3, "rec", "Offset", 1.0));  // just after the wrap
  host.Run(1);
  EXPECT_THROW(host.SetStartClock(0), modhost::HostError);
}

}  // namespace
