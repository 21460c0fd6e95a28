// GUI routing: pin storage per instance, the echo of a GUI pin write,
// shared pins and messages between the GUI object and every DSP clone.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "probe.h"
#include "se_gui_base.h"

using modhost::Engine;
using modhost::ObservationKind;

namespace {

// Each test starts with one module "g" from FX_GUI_PAIR at block size 32, so clocks in the logs
// step by 32 per Run(32); the GUI object and the DSP clones of "g" are reached through
// host.Gui("g") and host.Log("g", voice).
class GuiRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetBlockSize(32);
    host.AddModule(FX_GUI_PAIR, "g");
  }
  // Puts "g" in a group of the given size; afterwards host.Value and host.Log take a voice index
  // from 0 to voices - 1, and every clone should see the same GUI traffic.
  void MakeVoices(int32_t voices) {
    modhost::VoiceGroup group;
    group.name = "voices";
    group.voices = voices;
    group.modules = {"g"};
    host.AddVoiceGroup(group);
  }
  // Calls the GUI host callback the way the GUI object does.
  int32_t GuiCall(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr) {
    // Goes through the GUI record instead of an engine method, so the test gets back exactly what
    // the GUI object would, including a text pointer returned as an int32_t.
    return GuiFromRecord(host.Gui("g").Record())->CallHost(opcode, index, value, ptr);
  }
  Engine host;
};

TEST_F(GuiRouting, AGuiPinWriteIsEchoedBeforeItReturns) {
  host.Run(1);
  auto& gui = host.Gui("g");
  gui.Log().Clear();
  // The expected head shows the echo GUI_PIN_CHANGED for pin 3 logged between PROBE_GUI_BEFORE and
  // PROBE_GUI_AFTER, that is, inside the GUIHOST_SET_PIN call rather than later.
  gui.ButtonDown(120, 45);

  std::vector<std::pair<int32_t, int32_t>> sequence;  // (opcode, index) of calls and dispatches
  for (const auto& entry : gui.Log().Entries()) sequence.emplace_back(entry.opcode, entry.index);
  const std::vector<std::pair<int32_t, int32_t>> head = {
      {GUI_BUTTON_DOWN, 120}, {GUIHOST_CAPTURE, 0}, {PROBE_GUI_BEFORE, 3}, {GUIHOST_SET_PIN, 3},
      {GUI_PIN_CHANGED, 3},   {PROBE_GUI_PIN, 3},   {PROBE_GUI_AFTER, 3}};
  ASSERT_GE(sequence.size(), head.size());
  // Only the first seven entries are compared, so anything the GUI logs after the echo does not
  // fail the test.
  sequence.resize(head.size());
  EXPECT_EQ(sequence, head);
  EXPECT_EQ(host.Value("g", "Gui Count").number, 120);
  EXPECT_TRUE(gui.Captured());
  EXPECT_EQ(gui.RepaintRequests(), 1);
  gui.ButtonUp(0, 0);
  EXPECT_FALSE(gui.Captured());
}

TEST_F(GuiRouting, ASharedTextReachesEveryDspCloneBeforeTheNextBlock) {
  MakeVoices(3);
  host.Run(32);
  host.Gui("g").ButtonDown(5, 5);  // writes "from gui" and 0.75 to the shared pins
  // Right after the GUI call every voice still reads "start": the shared write is queued and only
  // reaches the DSP clones with the next block.
  for (int32_t v = 0; v < 3; ++v) EXPECT_EQ(host.Value("g", "Text Out", v).text, "start");
  host.Run(32);
  for (int32_t v = 0; v < 3; ++v) {
    EXPECT_EQ(host.Value("g", "Text Out", v).text, "from gui") << "voice " << v;
    // Two stream values per voice: one from the first block, and one carrying 0.75 at clock 32,
    // the first sample of the second block.
    const auto levels = host.Log("g", v).HostCalls(PROBE_STREAM_VALUE);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FLOAT_EQ(BitsFloat(levels[1].value), 0.75f);
    EXPECT_EQ(levels[1].clock, 32) << "as a status event at the block's start";
  }
  EXPECT_EQ(host.StoredValue("g", "Shared Text").text, "from gui") << "stored with the patch";
}

TEST_F(GuiRouting, MessagesCrossBetweenGuiAndEveryDspClone) {
  MakeVoices(2);
  host.Run(32);
  host.Gui("g").ButtonDown(9, 0);  // GUIHOST_SEND_TO_DSP index 7, value 9
  // Checked before the second Run: the notification must not be delivered while the GUI call is
  // still running.
  EXPECT_TRUE(host.Log("g", 0).HostCalls(PROBE_NOTIFY).empty()) << "not inside the GUI call";
  host.Run(32);
  for (int32_t v = 0; v < 2; ++v) {
    const auto notes = host.Log("g", v).HostCalls(PROBE_NOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].index, 7);
    EXPECT_EQ(notes[0].value, 9);
  }
  // Each DSP clone answered with HOST_SEND_TO_GUI; the GUI got them after the block.
  std::vector<int32_t> messages;
  for (const auto& m : host.Gui("g").Log().HostCalls(PROBE_GUI_MESSAGE))
    messages.push_back(m.value);
  // Two voices, two answers of 10 each, both delivered to the one GUI object after the block.
  EXPECT_EQ(messages, (std::vector<int32_t>{10, 10}));
}

TEST_F(GuiRouting, GuiTrafficReachesTheDspObjectInTheOrderItWasSent) {
  host.Run(32);
  host.Gui("g").ButtonDown(5, 0);  // Shared Level, Shared Text, then a notification
  host.Run(32);
  std::vector<int32_t> order;  // DSP pin of each status, -1 for the notification
  for (const auto& entry : host.Log("g").Entries()) {
    // Entries from the first block (clock 0) are skipped so only the GUI traffic delivered at
    // clock 32 counts.
    if (entry.clock != 32) continue;
    if (entry.kind == ObservationKind::Event && entry.event.event_type == EV_PIN_STATUS)
      order.push_back(entry.event.param3);
    if (entry.kind == ObservationKind::Dispatch && entry.opcode == MOD_NOTIFY) order.push_back(-1);
  }
  // Shared Level is DSP pin 1 and Shared Text DSP pin 0, so {1, 0, -1} is the send order: level,
  // text, then the notification.
  EXPECT_EQ(order, (std::vector<int32_t>{1, 0, -1}));
}

TEST_F(GuiRouting, AGuiOutputIsTheGuisOwn) {
  host.Run(32);
  host.Gui("g").ButtonDown(4, 0);  // "Gui Out" = 8
  EXPECT_EQ(host.StoredValue("g", "Gui Out").number, 8) << "stored as the GUI wrote it";
  // Only the GUI may write its output; each host path throws HostError, and the stored 8 must
  // survive all three attempts.
  EXPECT_THROW(host.SetGui("g", "Gui Out", 3), modhost::HostError);
  EXPECT_THROW(host.SetGuiEvent(64, "g", "Gui Out", 3), modhost::HostError);
  EXPECT_THROW(host.SetEvent(64, "g", "Gui Out", 3), modhost::HostError);
  EXPECT_EQ(host.StoredValue("g", "Gui Out").number, 8);
}

TEST_F(GuiRouting, HostSideGuiWritesAreStoredEchoedAndForwarded) {
  host.Run(32);
  host.SetGui("g", "Shared Text", "typed");
  host.SetGui("g", "Gui Mode", "C");
  // Host-side writes are echoed to the GUI at once, as GUI pins 0 and 5, before any traffic is
  // delivered to the DSP side.
  const auto pins = host.Gui("g").Log().HostCalls(PROBE_GUI_PIN);
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0].index, 0);
  EXPECT_EQ(pins[1].index, 5);
  // Delivery and a block are both needed before the DSP clone shows the new values.
  host.DeliverGuiTraffic();
  host.Run(1);
  EXPECT_EQ(host.Value("g", "Text Out").text, "typed");
  EXPECT_EQ(host.Value("g", "Gui Mode").text, "C");
}

TEST_F(GuiRouting, AGuiOutputReachesTheGuiInputsConnectedToIt) {
  host.AddModule(FX_GUI_PAIR, "other");
  host.Connect("g", "Gui Out", "other", "Gui Count");
  // A GUI output may feed a GUI-only input but not a shared pin; the refused connection must leave
  // the first one intact.
  EXPECT_THROW(host.Connect("g", "Gui Out", "other", "Shared Level"), modhost::HostError);
  host.Run(1);
  host.Gui("other").Log().Clear();
  host.Gui("g").ButtonDown(21, 0);  // "Gui Out" = 42
  // ButtonDown(21, 0) sets "Gui Out" to 42, which lands in the connected input and is echoed once
  // to the other GUI as its pin 3.
  EXPECT_EQ(host.StoredValue("other", "Gui Count").number, 42);
  const auto changes = host.Gui("other").Log().HostCalls(PROBE_GUI_PIN);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].index, 3);
}

TEST_F(GuiRouting, GuiPinReadsAnswerFromTheInstancesStorage) {
  host.Set("g", "Shared Level", 0.125);
  host.Run(1);
  EXPECT_STREQ(reinterpret_cast<const char*>(GuiCall(GUIHOST_GET_TEXT, 0)), "start");
  int32_t bits = 0;
  GuiCall(GUIHOST_GET_PIN, 1, 0, &bits);
  EXPECT_FLOAT_EQ(BitsFloat(bits), 0.125f);
  GuiCall(GUIHOST_GET_PIN, 5, 0, &bits);
  EXPECT_EQ(bits, 1) << "enumeration default \"1\"";
  GuiCall(GUIHOST_GET_PIN, 3, 0, &bits);
  EXPECT_EQ(bits, 3);
  // An index that is no GUI pin changes nothing and reads 0.
  bits = 77;
  // The 77 placed first proves the call overwrote the output with 0 rather than leaving it
  // untouched.
  GuiCall(GUIHOST_GET_PIN, 2, 0, &bits);
  EXPECT_EQ(bits, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(GuiCall(GUIHOST_GET_TEXT, 99)), "");
}

TEST_F(GuiRouting, WindowContextsFormATreeEndingInAWindow) {
  host.Run(1);
  auto& gui = host.Gui("g");
  gui.Contexts()[modhost::GuiInstance::PANEL_CONTEXT].screen_offset = SEPoint{300, 120};
  const int32_t panel = gui.Panel().context;
  // The panel context has no window of its own (handle 0), but its parent has one.
  EXPECT_EQ(GuiCall(GUIHOST_WINDOW_HANDLE, panel), 0);
  const int32_t parent = GuiCall(GUIHOST_PARENT, panel);
  EXPECT_NE(GuiCall(GUIHOST_WINDOW_HANDLE, parent), 0);
  SEPoint point{0, 0};
  GuiCall(GUIHOST_SCREEN_OFFSET, panel, 0, &point);
  EXPECT_EQ(point.x, 300);
  EXPECT_EQ(point.y, 120);
  // Even a context the host never gave out leads to a window.
  EXPECT_NE(GuiCall(GUIHOST_WINDOW_HANDLE, GuiCall(GUIHOST_PARENT, parent)), 0);
}

TEST_F(GuiRouting, GuiObjectsAreInitialisedAfterTheDspObjectsOpen) {
  host.Run(1);
  const auto dispatches = host.Gui("g").Log().Dispatches();
  ASSERT_FALSE(dispatches.empty());
  EXPECT_EQ(dispatches[0].opcode, GUI_INITIALISE);
  EXPECT_EQ(dispatches[0].index, 0) << "not loaded from a patch";
}

}  // namespace
