#include <gtest/gtest.h>

#include "assert_recorder.h"
#include "fake_host.h"
#include "test_module.h"

namespace {

// Members are initialised in declaration order, so host and asserts exist before module is built
// with the fake host's static callback.
class PinTableTest : public ::testing::Test {
 protected:
  FakeHost host;
  AssertRecorder asserts;
  TestModule module{&FakeHost::Callback, nullptr};
  float variable_float = 0.0f;
  int32_t variable_int = 0;
  float* variable_buffer = nullptr;
  // Eight samples from 0.0 to 0.7, so a read at offset n from the start returns n/10.
  float buffer[8] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
};

// Four declarations against three host pins: the text declaration flagged only IO_UI_COMMUNICATION
// is skipped, so the enum output becomes pin 2.
TEST_F(PinTableTest, GuiOnlyDeclarationTakesNoDspIndex) {
  host.pin_count = 3;
  module.declarations = {Declare(DT_FLOAT, DR_IN, 0, &variable_float),
                         Declare(DT_INT, DR_IN, 0, &variable_int),
                         Declare(DT_TEXT, DR_IN, IO_UI_COMMUNICATION), Declare(DT_ENUM, DR_OUT)};
  module.Open();
  ASSERT_EQ(module.PinCount(), 3);
  const int32_t types[] = {DT_FLOAT, DT_INT, DT_ENUM};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(module.GetPin(i)->getIndex(), i);
    EXPECT_EQ(module.GetPin(i)->getDataType(), types[i]);
    // Every pin starts out static until the host delivers a status.
    EXPECT_EQ(module.GetPin(i)->getStatus(), PS_STATIC);
  }
  EXPECT_EQ(module.GetPin(0)->getVariablePtr(), &variable_float);
  EXPECT_EQ(module.GetPin(1)->getVariablePtr(), &variable_int);
}

// Adding IO_UI_AND_DSP keeps a GUI-communication declaration in the DSP table, so the float stays
// pin 0 and the int becomes pin 1.
TEST_F(PinTableTest, SharedGuiPinGetsADspPin) {
  host.pin_count = 2;
  module.declarations = {Declare(DT_FLOAT, DR_IN, IO_UI_COMMUNICATION | IO_UI_AND_DSP),
                         Declare(DT_INT, DR_OUT)};
  module.Open();
  EXPECT_EQ(module.GetPin(0)->getDataType(), DT_FLOAT);
  EXPECT_EQ(module.GetPin(1)->getDataType(), DT_INT);
}

// Two declarations and four host pins: the last declaration, flagged IO_REPEATING, supplies pins 1
// to 3.
TEST_F(PinTableTest, RepeatingLastDeclarationFillsTheHostsPinCount) {
  host.pin_count = 4;
  // Pins 2 and 3 get buffer starts four samples apart, so each extra pin can be checked for its
  // own address.
  host.buffers[2] = buffer;
  host.buffers[3] = buffer + 4;
  module.declarations = {Declare(DT_ENUM, DR_IN, 0, &variable_int),
                         Declare(DT_FSAMPLE, DR_IN, IO_REPEATING, &variable_buffer)};
  module.Open();
  ASSERT_EQ(module.PinCount(), 4);
  for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(module.GetPin(i)->getDataType(), DT_FSAMPLE);
  // Only pin 1 is bound to the declared variable_buffer.
  EXPECT_EQ(module.GetPin(1)->getVariablePtr(), &variable_buffer);
  for (int32_t i = 2; i < 4; ++i) {
    EXPECT_EQ(module.GetPin(i)->getIndex(), i);
    // The extra pins keep their buffer address themselves.
    EXPECT_EQ(module.GetPin(i)->getVariablePtr(), &module.GetPin(i)->getLocalValue());
    EXPECT_EQ(module.GetPin(i)->getLocalValue().buffer, host.buffers[i]);
  }
}

// IO_REPEATING counts only on the last declaration. Here it sits on the first, so with two
// declarations and four host pins, pin 2 never gets a declaration.
TEST_F(PinTableTest, RepeatingOnAnEarlierDeclarationDoesNotRepeat) {
  host.pin_count = 4;
  module.declarations = {Declare(DT_FLOAT, DR_IN, IO_REPEATING), Declare(DT_INT)};
  module.Open();
  EXPECT_EQ(module.GetPin(2)->getDataType(), -1);  // never initialised
}

// With no host pins, Pins() is null and GetPin still returns a pin object, reporting the failed
// m_pins check once.
TEST_F(PinTableTest, NoHostPinsLeavesTheTableEmptyAndGetPinReportsIt) {
  host.pin_count = 0;
  module.declarations = {Declare(DT_FLOAT)};
  module.Open();
  EXPECT_EQ(module.Pins(), nullptr);
  SEPin* pin = module.GetPin(0);
  ASSERT_NE(pin, nullptr);  // an inert stand-in, never a crash
  ASSERT_EQ(AssertRecorder::Reports().size(), 1u);
  EXPECT_EQ(AssertRecorder::Reports()[0].expression, "m_pins != 0");
  EXPECT_EQ(AssertRecorder::Reports()[0].source, "SEModule_base");
  EXPECT_FALSE(pin->IsConnected());
}

// A pin the host never created has no host index: whatever a module does
// with the stand-in it got, the host must not hear of a pin -1.
TEST_F(PinTableTest, StandInPinMakesNoHostCall) {
  // Each case opens the module with its own host pin count and asks for an index outside the
  // table. It expects one report, naming the check that failed.
  const struct {
    const char* what;
    int32_t host_pins;
    int32_t index;
    const char* report;
  } cases[] = {
      {"no pin table", 0, 0, "m_pins != 0"},
      {"one past the host's pins", 2, 2, "index >= 0 && index < m_pin_count"},
      {"far past the host's pins", 2, 1000, "index >= 0 && index < m_pin_count"},
      {"negative index", 2, -1, "index >= 0 && index < m_pin_count"},
  };
  module.declarations = {Declare(DT_FSAMPLE, DR_OUT), Declare(DT_FLOAT), Declare(DT_FSAMPLE)};
  for (const auto& c : cases) {
    host.pin_count = c.host_pins;
    // The module is reopened on every pass so the pin table matches this case's host_pins.
    module.Open();
    host.Clear();
    host.connected[-1] = 1;  // a host that would answer for any index
    AssertRecorder::Reports().clear();
    SEPin* pin = module.GetPin(c.index);
    ASSERT_NE(pin, nullptr) << c.what;
    pin->TransmitStatus(100, PS_ONE_CHANGE);
    EXPECT_FALSE(pin->IsConnected()) << c.what;
    EXPECT_TRUE(host.calls.empty()) << c.what << ": " << host.calls.size() << " host calls";
    ASSERT_EQ(AssertRecorder::Reports().size(), 1u) << c.what;
    EXPECT_EQ(AssertRecorder::Reports()[0].expression, c.report) << c.what;
    EXPECT_EQ(AssertRecorder::Reports()[0].source, "SEModule_base") << c.what;
  }
}

// One pin of each data type, none with a declared variable, shows what storage each type gets
// inside the pin.
TEST_F(PinTableTest, InternalStorageByDataType) {
  host.pin_count = 5;
  host.buffers[3] = buffer;
  module.declarations = {Declare(DT_ENUM), Declare(DT_TEXT), Declare(DT_INT), Declare(DT_FSAMPLE),
                         Declare(DT_BOOL)};
  module.Open();
  SEPin* enum_pin = module.GetPin(0);
  EXPECT_EQ(enum_pin->getVariablePtr(), &enum_pin->getLocalValue());
  // The enum value is read as 16 bits and starts at 0.
  EXPECT_EQ(*static_cast<int16_t*>(enum_pin->getVariablePtr()), 0);
  EXPECT_EQ(module.GetPin(1)->getVariablePtr(), nullptr);  // texts have no storage
  EXPECT_EQ(*static_cast<int32_t*>(module.GetPin(2)->getVariablePtr()), 0);
  EXPECT_EQ(module.GetPin(3)->getLocalValue().buffer, buffer);
  EXPECT_EQ(*static_cast<uint8_t*>(module.GetPin(4)->getVariablePtr()), 0);
  // Only the audio pin asked for its buffer.
  ASSERT_EQ(host.CountOf(HOST_PIN_BUFFER), 1);
  EXPECT_EQ(host.CallsOf(HOST_PIN_BUFFER)[0].index, 3);
}

// Opens a float input bound to variable_float, an audio input bound to variable_buffer, and an
// audio output that keeps its own buffer, which the host sets to buffer.
class PinEventTest : public PinTableTest {
 protected:
  void SetUp() override {
    host.pin_count = 3;
    host.buffers[2] = buffer;
    module.declarations = {Declare(DT_FLOAT, DR_IN, 0, &variable_float),
                           Declare(DT_FSAMPLE, DR_IN, 0, &variable_buffer),
                           Declare(DT_FSAMPLE, DR_OUT)};
    module.Open();
    variable_buffer = buffer;  // the host writes the buffer address
  }
  // The record that the host passes events through; DeliverStatus and the direct event calls both
  // use it.
  SEModuleRecord* record() { return module.Record(); }
};

// Each status reaches the module unchanged; afterwards a one-change pin reads static, while
// streaming and static stay as they were.
TEST_F(PinEventTest, OneChangeIsSeenOnceThenReadsStatic) {
  const struct {
    int32_t status;
    int32_t after;
  } cases[] = {{PS_ONE_CHANGE, PS_STATIC}, {PS_STREAMING, PS_STREAMING}, {PS_STATIC, PS_STATIC}};
  for (const auto& c : cases) {
    module.status_seen.clear();
    // Clock 0, pin 0: the float input.
    DeliverStatus(host, record(), 0, 0, c.status);
    ASSERT_EQ(module.status_seen.size(), 1u);
    EXPECT_EQ(module.status_seen[0], c.status);
    EXPECT_EQ(module.GetPin(0)->getStatus(), c.after);
  }
}

// With block_start 100, a status at clock 105 on pin 1 reads variable_buffer[5], which is 0.5. On
// pin 2, clock 100 reads buffer[0], which is 0.0, and clock 107 reads buffer[7], which is 0.7.
TEST_F(PinEventTest, StreamValueReadsTheSampleAtTheEventClock) {
  host.block_start = 100;
  DeliverStatus(host, record(), 105, 1, PS_ONE_CHANGE);  // declared variable
  DeliverStatus(host, record(), 100, 2, PS_ONE_CHANGE);  // internal storage
  DeliverStatus(host, record(), 107, 2, PS_ONE_CHANGE);
  EXPECT_EQ(module.stream_values, (std::vector<float>{0.5f, 0.0f, 0.7f}));
  // No HOST_PIN_BLOCK_START query names pin 0, the non-audio input.
  for (const HostCall& c : host.CallsOf(HOST_PIN_BLOCK_START)) EXPECT_NE(c.index, 0);
}

// A block of 8 from clock 100 covers clocks 100 to 107. Clock 99 lies one before it and 108 one
// past, so each reads 0 and each is reported.
TEST_F(PinEventTest, StreamValueOutsideTheBufferReadsZero) {
  host.block_start = 100;
  module.SetBlockSize(8);
  DeliverStatus(host, record(), 99, 1, PS_ONE_CHANGE);
  DeliverStatus(host, record(), 108, 1, PS_ONE_CHANGE);
  EXPECT_EQ(module.stream_values, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(AssertRecorder::Reports().size(), 2u);
}

TEST_F(PinEventTest, StreamValueOnANonAudioPinIsReported) {
  // StreamValue on the float pin returns 0 and reports SEPin's failed datatype check.
  EXPECT_EQ(module.GetPin(0)->StreamValue(), 0.0f);
  ASSERT_EQ(AssertRecorder::Reports().size(), 1u);
  EXPECT_EQ(AssertRecorder::Reports()[0].expression, "m_datatype == DT_FSAMPLE");
  EXPECT_EQ(AssertRecorder::Reports()[0].source, "SEPin");
}

// The host clock is 10 and the event is stamped 11: the mismatch is reported, but pin 0 still gets
// the status.
TEST_F(PinEventTest, EventAtAnotherClockIsReportedButStillDelivered) {
  host.sample_clock = 10;
  SETimedEvent event{11, EV_PIN_STATUS, PS_STREAMING, 0, 0};
  record()->event(record()->object, &event);
  ASSERT_EQ(AssertRecorder::Reports().size(), 1u);
  EXPECT_EQ(AssertRecorder::Reports()[0].expression, "e->time_stamp == SampleClock()");
  EXPECT_EQ(module.pins_seen, std::vector<int32_t>{0});
}

// Pin 7 is past the three host pins, so the status reaches no pin.
TEST_F(PinEventTest, StatusForAPinTheHostNeverCreatedIsIgnored) {
  DeliverStatus(host, record(), 0, 7, PS_STREAMING);
  EXPECT_TRUE(module.pins_seen.empty());
}

// Data, call, unknown type 3 and reset events must each be handled without reaching a pin or
// reporting anything.
TEST_F(PinEventTest, DataCallAndUnknownEvents) {
  // Static, so that the lambda without captures, which converts to SECallEntry, can record its
  // argument.
  static SEModule_base* called_with;
  called_with = nullptr;
  SECallEntry call = [](void* object) { called_with = static_cast<SEModule_base*>(object); };
  SETimedEvent events[] = {
      {0, EV_DATA, 42, 0x12345678, 0},
      {0, EV_CALL, 0, 0, static_cast<int32_t>(reinterpret_cast<intptr_t>(call))},
      {0, 3, 1, 1, 0},
      {0, EV_RESET, 0, 0, 0},
  };
  for (SETimedEvent& e : events) record()->event(record()->object, &e);
  // The data event shows up as 42 and 0x5678, the low 16 bits of its 0x12345678 field.
  EXPECT_EQ(module.timed_data, (std::vector<int32_t>{0, 42, 0x5678}));
  EXPECT_EQ(called_with, &module);
  EXPECT_TRUE(module.pins_seen.empty());
  EXPECT_TRUE(AssertRecorder::Reports().empty());
}

// Only index 1 is marked connected, so pin 1 reads connected and pin 0 does not. TransmitStatus on
// pin 2 makes one HOST_PIN_STATUS call carrying the record, index 2, the status, and clock 777 in
// its pointer value.
TEST_F(PinEventTest, TransmitStatusAndIsConnectedAskTheHostForThisPin) {
  host.connected[1] = 1;
  module.GetPin(2)->TransmitStatus(777, PS_ONE_CHANGE);
  const auto sent = host.CallsOf(HOST_PIN_STATUS);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].record, record());
  EXPECT_EQ(sent[0].index, 2);
  EXPECT_EQ(sent[0].value, PS_ONE_CHANGE);
  EXPECT_EQ(sent[0].PtrValue(), 777);
  EXPECT_TRUE(module.GetPin(1)->IsConnected());
  EXPECT_FALSE(module.GetPin(0)->IsConnected());
}

}  // namespace
