// Dragging a node box: the steps per pixel of each resolution, Ctrl and
// Shift, the lock modes, the AMP rules and the limits a drag cannot pass.
// Every case starts from the level envelope on a 200 x 100 panel: a pixel
// is 0.005 time units across and 0.01 level units high.
#include <gtest/gtest.h>

#include <vector>

#include "mouse_panel.h"
#include "mouse_steps.h"

namespace {

constexpr int32_t SHIFT = 0x4;
constexpr int32_t CTRL = 0x8;

// The level envelope with `stages` active and the rest made as the editor
// keeps them; AMP End and Full end it at 0.
EnvelopeData Stages(int32_t stages, int32_t amp = 0) {
  EnvelopeData d = Level();
  d.active_stages = stages;
  d.amp_mode = amp;
  if (amp != 0 && stages < 8) d.level[stages - 1] = 0.0f;
  for (int32_t k = stages; k < 8; ++k) {
    d.time[k] = 0.0f;
    d.level[k] = d.level[stages - 1];
  }
  return d;
}

struct StepCase {
  const char* name;
  int32_t resolution;  // "Edit Resolution"
  int32_t flags;
  int32_t dx, dy;
  float level, time;  // of node 3 after the move, from 0.5 and 0.125
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class DragSteps : public testing::TestWithParam<StepCase> {};

TEST_P(DragSteps, MoveNodeThree) {
  const StepCase& c = GetParam();
  MousePanel p(Level(), [&](GuiRig& rig) { rig.Store(45, c.resolution); });
  p.Drag(3, c.dx, c.dy, c.flags);
  const EnvelopeData d = p.gui.WorkingCopy();
  EXPECT_NEAR(d.level[2], c.level, 1e-6);
  EXPECT_NEAR(d.time[2], c.time, 1e-6);
  EXPECT_NEAR(p.rig.Float(41), c.level * 10.0f, 1e-5);
  EXPECT_NEAR(p.rig.Float(42), c.time * 10.0f, 1e-5);
  EXPECT_EQ(p.rig.to_dsp, std::vector<int32_t>{2});  // stage index of node 3
  EXPECT_EQ(p.gui.Dirty(), 2);
  for (int32_t k = 0; k < 8; ++k) {
    if (k == 2) continue;
    EXPECT_EQ(d.level[k], 0.5f) << k;
    EXPECT_EQ(d.time[k], 0.125f) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, DragSteps,
    testing::Values(StepCase{"NormalUpAndRight", 0, 0, 4, -3, 0.53f, 0.145f},
                    StepCase{"NormalDownAndLeft", 0, 0, -5, 10, 0.4f, 0.1f},
                    StepCase{"ShiftTakesATwentieth", 0, SHIFT, 4, -3, 0.5015f, 0.126f},
                    StepCase{"CtrlTakesTheFinestStep", 0, CTRL, 4, -3, 0.50003f, 0.12504f},
                    StepCase{"CtrlWithShift", 0, CTRL | SHIFT, 4, -3, 0.50003f, 0.12504f},
                    StepCase{"HighTakesATwentieth", 1, 0, 4, -3, 0.5015f, 0.126f},
                    StepCase{"HighWithShift", 1, SHIFT, 4, -3, 0.5015f, 0.126f},
                    StepCase{"UltraTakesTheFinestStep", 2, 0, 4, -3, 0.50003f, 0.12504f},
                    StepCase{"UltraWithShift", 2, SHIFT, 4, -3, 0.50003f, 0.12504f}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// In the zoom layout a move counts ten rows fewer: a level step of 1/90,
// kept on the grid of 0.00001 as 0.01111.
TEST(EditorDrag, ZoomLayoutStepsOnTheLevelGrid) {
  MousePanel p(Level(), [](GuiRig& rig) { rig.Store(57, 2); });
  p.Drag(3, 0, -9);
  EXPECT_NEAR(p.gui.WorkingCopy().level[2], 0.59999f, 1e-6);
}

TEST(EditorDrag, LevelsLandOnTheGrid) {
  EnvelopeData env = Level();
  env.level[2] = 0.123456f;
  MousePanel p(env);
  p.Drag(3, 1, 0, CTRL);
  EXPECT_NEAR(p.gui.WorkingCopy().level[2], 0.12346f, 1e-7);
}

TEST(EditorDrag, LevelGrid) {
  struct Case {
    float v, grid;
  } cases[] = {
      {0.123456f, 0.12346f}, {-0.123456f, -0.12346f}, {0.015625f, 0.01562f},  // 1562.5: even
      {0.046875f, 0.04688f}, {-0.015625f, -0.01562f}, {2.0f, 2.0f},          {-3.0f, -3.0f},
      {0.0f, 0.0f},          {1e30f, 1e30f},  // beyond the grid's reach
      {0.000004f, 0.0f},     {0.000006f, 0.00001f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(OnLevelGrid(c.v), c.grid) << c.v;
}

TEST(EditorDrag, EveryMoveCountsFromThePreviousOne) {
  MousePanel p(Level());
  const GfxPoint n = p.NodePixel(3);
  p.rig.ButtonDown(n.x, n.y);
  for (int32_t i = 1; i <= 5; ++i) p.rig.MouseMove(n.x + 2 * i, n.y - i);
  EXPECT_NEAR(p.gui.WorkingCopy().level[2], 0.55f, 1e-6);
  EXPECT_NEAR(p.gui.WorkingCopy().time[2], 0.175f, 1e-6);
  EXPECT_EQ(p.rig.to_dsp, std::vector<int32_t>(5, 2));
  EXPECT_EQ(p.rig.repaints, 1);  // once until the next paint
  p.rig.ButtonUp(n.x + 10, n.y - 5);
  p.Repaint();
  EXPECT_EQ(p.rig.Text(0), TextOf(With(Level(), [&](EnvelopeData& d) {
              d.level[2] = p.gui.WorkingCopy().level[2];
              d.time[2] = p.gui.WorkingCopy().time[2];
            })));
}

TEST(EditorDrag, StartNodeHasALevelOnly) {
  MousePanel p(Level());
  p.Drag(0, 10, -20);
  const EnvelopeData d = p.gui.WorkingCopy();
  EXPECT_NEAR(d.start_level, 0.7f, 1e-6);
  EXPECT_NEAR(p.rig.Float(41), 7.0f, 1e-5);
  EXPECT_EQ(p.rig.WritesTo(42).size(), 1u);  // shown at the click only
  EXPECT_TRUE(p.rig.to_dsp.empty());
  for (float t : d.time) EXPECT_EQ(t, 0.125f);
}

TEST(EditorDrag, LevelsStayInsideTheRange) {
  EnvelopeData env = Level();
  env.min_level = 0.25f;
  env.max_level = 0.75f;
  MousePanel p(env);
  p.Drag(3, 0, -80);
  EXPECT_EQ(p.gui.WorkingCopy().level[2], 0.75f);
  p.Drag(3, 0, 200);
  EXPECT_EQ(p.gui.WorkingCopy().level[2], 0.25f);
}

struct LockCase {
  const char* name;
  int32_t lock;  // "Lock Mode"
  int32_t amp;   // "AMP Mode"
  int32_t stages;
  int32_t node;
  int32_t dx, dy;
  float level;      // of the node after the move
  float time;       // of the stage ending at it
  float next_time;  // of the stage after it (when there is one)
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class DragRules : public testing::TestWithParam<LockCase> {};

TEST_P(DragRules, Move) {
  const LockCase& c = GetParam();
  const EnvelopeData env = Stages(c.stages, c.amp);
  MousePanel p(env, [&](GuiRig& rig) {
    rig.Store(34, c.lock);
    rig.StoreFloat(58, 1.0f);  // AMP Full: stage 1 at least 0.1
  });
  p.Drag(c.node, c.dx, c.dy);
  const EnvelopeData d = p.gui.WorkingCopy();
  if (c.node == 0) {
    EXPECT_NEAR(d.start_level, c.level, 1e-6);
    return;
  }
  EXPECT_NEAR(d.level[c.node - 1], c.level, 1e-6);
  EXPECT_NEAR(d.time[c.node - 1], c.time, 1e-6);
  if (c.node < 8) {
    EXPECT_NEAR(d.time[c.node], c.next_time, 1e-6);
  }
  EXPECT_NEAR(p.rig.Float(41), c.level * 10.0f, 1e-5);
  EXPECT_NEAR(p.rig.Float(42), c.time * 10.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    LocksAndAmpModes, DragRules,
    testing::Values(
        LockCase{"LockOff", 0, 0, 8, 2, 10, -10, 0.6f, 0.175f, 0.125f},
        LockCase{"LevelsLockedChangesTheTimeOnly", 1, 0, 8, 2, 10, -10, 0.5f, 0.175f, 0.125f},
        LockCase{"TimesLockedChangesTheLevelOnly", 2, 0, 8, 2, 10, -10, 0.6f, 0.125f, 0.125f},
        LockCase{"TotalTimeNextStageGives", 3, 0, 8, 2, 10, -10, 0.6f, 0.175f, 0.075f},
        LockCase{"TotalTimeNextStageTakes", 3, 0, 8, 2, -10, 0, 0.5f, 0.075f, 0.175f},
        LockCase{"TotalTimeNodeStopsAtItsNeighbour", 3, 0, 8, 2, 40, 0, 0.5f, 0.25f, 0.0f},
        LockCase{"TotalTimeLastNodeAlone", 3, 0, 8, 8, -10, 0, 0.5f, 0.075f, 0.0f},
        LockCase{"TimeStopsAtZero", 0, 0, 8, 2, -40, 0, 0.5f, 0.0f, 0.125f},
        // Five stages: 0.625 long, 0.003125 per pixel.
        LockCase{"AmpEndLastNodeOnlyMovesInTime", 0, 1, 5, 5, 10, -10, 0.0f, 0.15625f, 0.0f},
        LockCase{"AmpEndWithTotalTimeLock", 3, 1, 5, 5, 10, -10, 0.0f, 0.15625f, 0.0f},
        LockCase{"AmpEndOtherNodesMove", 0, 1, 5, 4, 0, -10, 0.6f, 0.125f, 0.125f},
        LockCase{"AmpFullStartNodeStaysAtZero", 0, 2, 8, 0, 0, -10, 0.0f, 0.0f, 0.0f},
        LockCase{"AmpFullFirstStageKeepsItsLeastTime", 0, 2, 8, 1, -20, 0, 0.5f, 0.1f, 0.125f},
        LockCase{"AmpOffStartNodeMoves", 0, 0, 8, 0, 0, -10, 0.6f, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<LockCase>& info) { return info.param.name; });

}  // namespace
