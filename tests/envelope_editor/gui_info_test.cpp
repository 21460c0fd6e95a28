// "QV_Envelope Info>": the address of info record B plus a counter in the
// two low bits. The record follows every commit; the value changes at each.
#include <gtest/gtest.h>

#include <vector>

#include "envelope_info.h"
#include "gui_cases.h"
#include "gui_rig.h"

namespace {

const EnvelopeInfo& RecordOf(int32_t value) {
  return *reinterpret_cast<const EnvelopeInfo*>(static_cast<uintptr_t>(value) & ~uintptr_t{3});
}

TEST(EditorInfoRecord, FollowsEveryCommit) {
  GuiRig rig;
  rig.StoreEnvelope(0, Sample());
  rig.StoreFloat(37, 10.0f);
  rig.Initialise();
  rig.Paint();

  const EnvelopeInfo& info = RecordOf(rig.Int(48));
  EXPECT_EQ(info.stage_count, 8);
  EXPECT_EQ(info.start_level.value, Sample().start_level);
  EXPECT_EQ(info.sustain, 2);
  EXPECT_EQ(info.repeat, 1);
  EXPECT_EQ(info.spare, 0.0f);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(info.levels[i], Sample().level[i]);
    EXPECT_EQ(info.times[i], Sample().time[i]);
    EXPECT_EQ(info.shapes[i], Sample().shape[i]);
  }

  rig.Change(39, 0);
  rig.Paint();
  EXPECT_EQ(&RecordOf(rig.Int(48)), &info);
  EXPECT_EQ(info.repeat, 0);

  rig.Gui().SelectNode(0);
  rig.ChangeFloat(41, 3.0f);
  rig.Change(38, 5);
  rig.Paint();
  EXPECT_EQ(info.start_level.value, Tenth(3.0f));
  EXPECT_EQ(info.sustain, 5);

  rig.Gui().SelectNode(3);
  rig.ChangeFloat(42, 1.0f);
  rig.Paint();
  EXPECT_EQ(info.times[2], Tenth(1.0f));  // the working copy itself
}

TEST(EditorInfoRecord, ConsecutiveValuesDiffer) {
  GuiRig rig;
  rig.Initialise();
  rig.Paint();
  for (int32_t i = 0; i < 6; ++i) {
    rig.Change(39, i % 2 == 0 ? 0 : -1);
    rig.Paint();
  }
  rig.Change(55, 2);  // a copy loads, then commits
  const std::vector<PinWrite> writes = rig.WritesTo(48);
  ASSERT_GE(writes.size(), 16u);  // eight empty texts, a load, seven commits, load and commit
  for (size_t i = 1; i < writes.size(); ++i) {
    EXPECT_NE(writes[i].bits, writes[i - 1].bits) << i;
    EXPECT_EQ(&RecordOf(writes[i].bits), &RecordOf(writes[0].bits)) << i;
  }
}

}  // namespace
