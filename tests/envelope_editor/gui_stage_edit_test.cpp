// Inserting and deleting stages with the click modes: the stages after the
// click move with their time, level and shape, sustain and repeat move with
// them, and the host's echoes of the new counts apply the consistency
// rules. Each case compares the text the next paint commits, byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "mouse_panel.h"

namespace {

struct StageValues {
  float time, level;
  int16_t shape;
};

// An envelope from its stages 1..8 (start level 0.1, level range of
// Sample()).
EnvelopeData Env(int32_t stages, int32_t sustain, int32_t repeat,
                 const std::vector<StageValues>& values) {
  EnvelopeData d = Sample(stages);
  d.sustain_node = sustain;
  d.repeat_node = repeat;
  for (int32_t k = 0; k < 8; ++k) {
    d.time[k] = values[k].time;
    d.level[k] = values[k].level;
    d.shape[k] = values[k].shape;
  }
  return d;
}

// Sample(stages) with its own sustain and repeat.
EnvelopeData Base(int32_t stages, int32_t sustain, int32_t repeat) {
  EnvelopeData d = Sample(stages);
  d.sustain_node = sustain;
  d.repeat_node = repeat;
  return d;
}

struct EditCase {
  const char* name;
  EnvelopeData before;
  int32_t lock;        // "Lock Mode"
  int32_t click_mode;  // 1 Add Stage, 2 Delete Stage
  int32_t stage;
  EnvelopeData after;  // as committed; `before` when nothing changes
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Sample(5): stage i lasts 0.0625 i, ends at level 0.1 (i + 1), has shape
// i - 1; the inactive stages are flat at 0.6.
const EditCase CASES[] = {
    {"AddMovesTheSustainButNotAnEarlierRepeat", Base(5, 4, 2), 0, 1, 3,
     Env(6, 5, 2,
         {{0.0625f, 0.2f, 0},
          {0.125f, 0.3f, 1},
          {0.1875f, 0.3f, 1},  // new: flat at node 2's level, the old stage 3's time
          {0.1875f, 0.4f, 2},
          {0.25f, 0.5f, 3},
          {0.3125f, 0.6f, 4},
          {0.0f, 0.6f, 5},
          {0.0f, 0.6f, 6}})},
    {"AddWithTotalTimeLockSplitsTheTime", Base(5, 4, 2), 3, 1, 3,
     Env(6, 5, 2,
         {{0.0625f, 0.2f, 0},
          {0.125f, 0.3f, 1},
          {0.09375f, 0.3f, 1},
          {0.09375f, 0.4f, 2},
          {0.25f, 0.5f, 3},
          {0.3125f, 0.6f, 4},
          {0.0f, 0.6f, 5},
          {0.0f, 0.6f, 6}})},
    {"AddOnTheFirstStageStartsAtTheStartLevel", Base(5, 4, 2), 0, 1, 1,
     Env(6, 5, 3,
         {{0.0625f, 0.1f, 0},
          {0.0625f, 0.2f, 0},
          {0.125f, 0.3f, 1},
          {0.1875f, 0.4f, 2},
          {0.25f, 0.5f, 3},
          {0.3125f, 0.6f, 4},
          {0.0f, 0.6f, 5},
          {0.0f, 0.6f, 6}})},
    {"AddWithEightStagesDoesNothing", Sample(8), 0, 1, 3, Sample(8)},
    // Sustain 3 moves down to 2 with its stage, then the echo of the new
    // count (2) moves it before the last node.
    {"DeleteMovesTheSustainThenTheEchoMovesItAgain", Base(3, 3, -1), 0, 2, 2,
     Env(2, 1, -1,
         {{0.0625f, 0.2f, 0},
          {0.1875f, 0.4f, 2},
          {0.0f, 0.4f, 3},
          {0.0f, 0.4f, 4},
          {0.0f, 0.4f, 5},
          {0.0f, 0.4f, 6},
          {0.0f, 0.4f, 7},
          {0.0f, 0.4f, 7}})},
    {"DeleteTheSustainedFirstStageSwitchesSustainOff", Base(4, 1, -1), 0, 2, 1,
     Env(3, -1, -1,
         {{0.125f, 0.3f, 1},
          {0.1875f, 0.4f, 2},
          {0.25f, 0.5f, 3},
          {0.0f, 0.5f, 4},
          {0.0f, 0.5f, 5},
          {0.0f, 0.5f, 6},
          {0.0f, 0.5f, 7},
          {0.0f, 0.5f, 7}})},
    // The time goes to the next stage; the sustain moves onto the repeat
    // node, and the echo switches the repeat off.
    {"DeleteWithTotalTimeLockGivesTheTimeToTheNextStage", Base(4, 2, 1), 3, 2, 2,
     Env(3, 1, -1,
         {{0.0625f, 0.2f, 0},
          {0.3125f, 0.4f, 2},
          {0.25f, 0.5f, 3},
          {0.0f, 0.5f, 4},
          {0.0f, 0.5f, 5},
          {0.0f, 0.5f, 6},
          {0.0f, 0.5f, 7},
          {0.0f, 0.5f, 7}})},
    {"DeleteTheLastStageWithTotalTimeLockGivesTheTimeBack", Base(4, 2, 1), 3, 2, 4,
     Env(3, 2, 1,
         {{0.0625f, 0.2f, 0},
          {0.125f, 0.3f, 1},
          {0.4375f, 0.4f, 2},
          {0.0f, 0.4f, 4},
          {0.0f, 0.4f, 5},
          {0.0f, 0.4f, 6},
          {0.0f, 0.4f, 7},
          {0.0f, 0.4f, 7}})},
    {"DeleteWithOneStageDoesNothing", Base(1, -1, -1), 0, 2, 1, Base(1, -1, -1)},
};

class StageEdits : public testing::TestWithParam<EditCase> {};

TEST_P(StageEdits, ClickOnAStage) {
  const EditCase& c = GetParam();
  MousePanel p(c.before, [&](GuiRig& rig) {
    rig.Store(34, c.lock);
    rig.Store(44, c.click_mode);
  });
  ASSERT_EQ(p.rig.Text(0), TextOf(c.before));
  const bool changes = TextOf(c.after) != TextOf(c.before);

  // Below every node box, halfway along the stage.
  p.rig.ButtonDown((p.NodePixel(c.stage - 1).x + p.NodePixel(c.stage).x) / 2, 99);
  EXPECT_EQ(p.gui.SelectedNode(), -1);
  EXPECT_EQ(p.gui.DragNode(), -1);
  EXPECT_EQ(p.gui.Dirty(), changes ? 2 : 0);
  EXPECT_EQ(p.rig.repaints, changes ? 1 : 0);
  if (changes) {
    ASSERT_FALSE(p.rig.writes.empty());
    EXPECT_EQ(p.rig.writes.front().pin, 43);  // the count first
  } else {
    EXPECT_TRUE(p.rig.writes.empty());
  }
  EXPECT_EQ(p.rig.Int(43), c.after.active_stages);
  EXPECT_EQ(p.rig.Int(38), c.after.sustain_node);
  EXPECT_EQ(p.rig.Int(39), c.after.repeat_node);

  p.Repaint();
  EXPECT_EQ(p.rig.Text(0), TextOf(c.after));
}

INSTANTIATE_TEST_SUITE_P(ClickModes, StageEdits, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<EditCase>& info) {
                           return info.param.name;
                         });

}  // namespace
