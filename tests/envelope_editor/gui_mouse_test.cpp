// Clicks in the editor panel: which node box a click takes, a level pulled
// into range at the click, the click modes, the zoom band and the capture
// that a drag holds until the button is released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hit_test.h"
#include "mouse_panel.h"

namespace {

TEST(EditorHitTest, BoxRectangleIncludesItsFarEdges) {
  struct Case {
    float cx, cy;
    int32_t box_px;
    GfxRect rect;
  } cases[] = {
      {100.0f, 50.0f, 4, {98, 48, 103, 54}},   // size A: columns 98..102, rows 48..53
      {100.0f, 50.0f, 26, {87, 37, 114, 65}},  // size L
      {100.7f, 50.7f, 10, {95, 45, 106, 57}},  // centres between pixels truncate
      {-0.5f, 99.5f, 4, {-2, 97, 2, 103}},     // towards zero, also left of the panel
      {3.0f, 1.0f, 5, {1, -1, 6, 5}},          // an odd size takes the lower half
  };
  for (const Case& c : cases) {
    const GfxRect r = NodeHitRect(c.cx, c.cy, c.box_px);
    EXPECT_EQ(r.left, c.rect.left) << c.cx << "," << c.cy << " " << c.box_px;
    EXPECT_EQ(r.top, c.rect.top) << c.cx << "," << c.cy << " " << c.box_px;
    EXPECT_EQ(r.right, c.rect.right) << c.cx << "," << c.cy << " " << c.box_px;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.cx << "," << c.cy << " " << c.box_px;
  }
}

TEST(EditorHitTest, StageUnderAColumn) {
  const float cum[9] = {0.0f, 0.25f, 0.25f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  struct Case {
    int32_t x;
    int32_t stages;
    float scroll_px;
    int32_t stage;
  } cases[] = {
      {0, 4, 0.0f, 1},   {49, 4, 0.0f, 1},  {50, 4, 0.0f, 3},  // stage 2 takes no column
      {99, 4, 0.0f, 3},  {100, 4, 0.0f, 4}, {199, 4, 0.0f, 4},
      {200, 4, 0.0f, 0},  // beyond the last node
      {150, 3, 0.0f, 0},  // beyond node 3 when three stages are active
      {49, 4, 50.0f, 3},  // scrolled by 50 pixels
      {-5, 4, 0.0f, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StageAt(c.x, cum, c.stages, 200.0f, c.scroll_px), c.stage) << c.x << " " << c.stages;
}

// Clicks around node 4 at (100, 50) with box size A, in click mode None:
// only a click inside the hit rectangle selects anything.
TEST(EditorMouse, BoxSizeAHitRectangle) {
  struct Case {
    int32_t x, y;
    bool hit;
  } cases[] = {
      {100, 50, true}, {98, 48, true},   {102, 53, true},  {98, 53, true},
      {97, 50, false}, {103, 50, false}, {100, 47, false}, {100, 54, false},
  };
  for (const Case& c : cases) {
    MousePanel p(Level(), [](GuiRig& rig) { rig.Store(44, 3); });
    ASSERT_EQ(p.NodePixel(4).x, 100);
    ASSERT_EQ(p.NodePixel(4).y, 50);
    p.rig.ButtonDown(c.x, c.y);
    EXPECT_EQ(p.gui.SelectedNode(), c.hit ? 4 : -1) << c.x << "," << c.y;
    EXPECT_EQ(p.gui.DragNode(), c.hit ? 4 : -1) << c.x << "," << c.y;
    EXPECT_EQ(p.rig.captured, c.hit) << c.x << "," << c.y;
  }
}

TEST(EditorMouse, HighestNodeWinsWhereBoxesOverlap) {
  // Stage 3 of no time puts nodes 2 and 3 on the same column, node 3 at
  // row 43.75 above node 2 at row 50; their 10-pixel boxes share rows 45..49.
  EnvelopeData env = Level();
  env.time[2] = 0.0f;
  env.level[2] = 0.5625f;
  MousePanel p(env, [](GuiRig& rig) { rig.Store(56, 3); });
  const GfxPoint n2 = p.NodePixel(2), n3 = p.NodePixel(3);
  ASSERT_EQ(n2.x, n3.x);
  ASSERT_EQ(n2.y, 50);
  p.rig.ButtonDown(n2.x, 47);
  EXPECT_EQ(p.gui.DragNode(), 3);
  p.rig.ButtonUp(n2.x, 47);
  p.rig.ButtonDown(n2.x, 53);  // below node 3's box: node 2
  EXPECT_EQ(p.gui.DragNode(), 2);
}

TEST(EditorMouse, ClickShowsTheNodeOnTheStagePinsAndCaptures) {
  EnvelopeData env = Level();
  env.shape[2] = 7;
  env.time[2] = 0.25f;
  MousePanel p(env);
  const GfxPoint n3 = p.NodePixel(3);
  p.rig.ButtonDown(n3.x, n3.y);
  EXPECT_TRUE(p.rig.captured);
  EXPECT_EQ(p.rig.Int(40), 7);
  EXPECT_EQ(p.rig.Float(41), 5.0f);
  EXPECT_EQ(p.rig.Float(42), 2.5f);
  EXPECT_EQ(p.gui.Dirty(), 2);
  EXPECT_EQ(p.rig.repaints, 1);

  p.rig.ButtonUp(n3.x, n3.y);
  EXPECT_FALSE(p.rig.captured);
  EXPECT_EQ(p.gui.DragNode(), -1);
  EXPECT_EQ(p.gui.SelectedNode(), 3);  // stays selected

  // Node 0 has no stage: "Step" and no time.
  const GfxPoint n0 = p.NodePixel(0);
  p.rig.ButtonDown(n0.x, n0.y);
  EXPECT_EQ(p.rig.Int(40), 13);
  EXPECT_EQ(p.rig.Float(41), 5.0f);
  EXPECT_EQ(p.rig.Float(42), 0.0f);
}

TEST(EditorMouse, LevelOutsideTheRangeIsPulledInAtTheClick) {
  struct Case {
    float level;
    float min_level, max_level;
    float pulled;
  } cases[] = {
      {1.5f, 0.0f, 1.0f, 1.0f},
      {-0.75f, -0.5f, 1.0f, -0.5f},
      {0.25f, 0.0f, 1.0f, 0.25f},
  };
  for (const Case& c : cases) {
    EnvelopeData env = Level();
    env.level[1] = c.level;
    env.min_level = c.min_level;
    env.max_level = c.max_level;
    MousePanel p(env);
    const GfxPoint n2 = p.NodePixel(2);
    p.rig.ButtonDown(n2.x, n2.y);
    EXPECT_EQ(p.gui.WorkingCopy().level[1], c.pulled) << c.level;
    EXPECT_EQ(p.rig.Float(41), Tenfold(c.pulled)) << c.level;
  }
}

TEST(EditorMouse, ChangeShapeSelectsThenCyclesTheShape) {
  EnvelopeData env = Level();
  env.shape[3] = 12;
  env.time[3] = 0.5f;  // stage 4 spans columns 54..127 of 200
  MousePanel p(env);
  const int32_t x = (p.NodePixel(3).x + p.NodePixel(4).x) / 2;
  p.rig.ButtonDown(x, 90);
  EXPECT_EQ(p.gui.SelectedNode(), 4);
  EXPECT_EQ(p.gui.DragNode(), -1);
  EXPECT_FALSE(p.rig.captured);
  EXPECT_EQ(p.rig.Int(40), 12);
  EXPECT_EQ(p.rig.Float(42), 5.0f);
  EXPECT_EQ(p.gui.WorkingCopy().shape[3], 12);

  std::vector<int16_t> shapes;
  for (int i = 0; i < 3; ++i) {
    p.rig.ButtonUp(x, 90);
    p.rig.ButtonDown(x, 90);
    shapes.push_back(p.gui.WorkingCopy().shape[3]);
    EXPECT_EQ(p.rig.Int(40), shapes.back());
  }
  EXPECT_EQ(shapes, (std::vector<int16_t>{13, 0, 1}));
  p.Repaint();
  EXPECT_EQ(p.rig.Text(0), TextOf(With(env, [](EnvelopeData& d) { d.shape[3] = 1; })));
}

// Clicks that change nothing: no write, no repaint, no commit.
TEST(EditorMouse, ClicksThatDoNothing) {
  struct Case {
    const char* name;
    int32_t display_active;
    int32_t click_mode;
    int32_t x, y;
  } cases[] = {
      {"DisplayOff", 0, 0, 110, 80},
      {"DisplayOffOnANode", 0, 0, 100, 50},
      {"RightOfThePanel", 1, 0, 200, 80},
      {"ClickModeNone", 1, 3, 110, 80},
  };
  for (const Case& c : cases) {
    MousePanel p(Level(), [&](GuiRig& rig) {
      rig.Store(57, c.display_active);
      rig.Store(44, c.click_mode);
    });
    p.rig.ButtonDown(c.x, c.y);
    EXPECT_TRUE(p.rig.writes.empty()) << c.name;
    EXPECT_EQ(p.rig.repaints, 0) << c.name;
    EXPECT_EQ(p.gui.Dirty(), 0) << c.name;
    EXPECT_EQ(p.gui.SelectedNode(), -1) << c.name;
    EXPECT_TRUE(p.canvas.calls.empty()) << c.name;
  }
}

TEST(EditorMouse, UnknownClickModeOnlyMarksForCommit) {
  MousePanel p(Level(), [](GuiRig& rig) { rig.Store(44, 7); });
  p.rig.ButtonDown(110, 80);
  EXPECT_EQ(p.gui.Dirty(), 2);
  EXPECT_EQ(p.rig.repaints, 1);
  EXPECT_TRUE(p.rig.writes.empty());
}

// The zoom band at W = 400: the plus button right of column 389, the minus
// button right of 379, the scroll track from 331, the plot left of it.
TEST(EditorMouse, ZoomBand) {
  struct Case {
    const char* name;
    std::vector<int32_t> clicks;  // columns of button downs (with ups) on row 5
    int32_t zoom_index;
    float scroll;
    bool captured;  // by the last click
    bool menu;      // the last click opened the menu
  } cases[] = {
      {"Plus", {390}, 2, 0.0f, false, false},
      {"PlusStopsAt1000Percent", std::vector<int32_t>(12, 399), 10, 0.0f, false, false},
      {"Minus", {390, 390, 385}, 2, 0.0f, false, false},
      {"MinusStopsAt100Percent", {385, 380}, 1, 0.0f, false, false},
      {"TrackAtFullSize", {355}, 1, 0.0f, true, false},
      {"TrackCentresTheThumb", {390, 355}, 2, 0.25f, true, false},
      {"TrackEndIsLimited", {390, 379}, 2, 0.5f, true, false},
      {"TrackStart", {390, 331}, 2, 0.0f, true, false},
      {"LeftOfTheTrackOpensTheMenu", {330}, 1, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    MousePanel p(
        Level(), [](GuiRig& rig) { rig.Store(57, 2); }, 400, 100);
    for (size_t i = 0; i < c.clicks.size(); ++i) {
      if (i > 0) p.rig.ButtonUp(c.clicks[i - 1], 5);
      p.canvas.calls.clear();
      p.rig.ButtonDown(c.clicks[i], 5);
    }
    EXPECT_EQ(p.gui.ZoomIndex(), c.zoom_index) << c.name;
    EXPECT_EQ(p.gui.Zoom(), c.zoom_index < 2 ? 1.0f : static_cast<float>(c.zoom_index)) << c.name;
    EXPECT_EQ(p.gui.Scroll(), c.scroll) << c.name;
    EXPECT_EQ(p.rig.captured, c.captured) << c.name;
    bool tracked = false;
    for (const std::string& call : p.canvas.calls) tracked |= call.rfind("menu_track(", 0) == 0;
    EXPECT_EQ(tracked, c.menu) << c.name;
    EXPECT_EQ(p.gui.Dirty(), c.menu ? 2 : 0) << c.name;  // the dismissed menu marks
  }
}

TEST(EditorMouse, ZoomThumbFollowsTheMouseOnTheBarOnly) {
  MousePanel p(
      Level(), [](GuiRig& rig) { rig.Store(57, 2); }, 400, 100);
  p.rig.ButtonDown(390, 5);
  p.rig.ButtonUp(390, 5);
  p.rig.ButtonDown(355, 5);  // zoom 2, thumb centred: scroll 0.25
  ASSERT_TRUE(p.rig.captured);
  struct Move {
    int32_t x, y;
    float scroll;
  } moves[] = {
      {367, 5, 0.5f},                       // 12 columns right
      {343, 5, 0.0f},                       // the thumb at the track's start
      {367, 11, 0.0f},                      // below the bar: ignored
      {330, 5, 0.0f},                       // left of the track: ignored
      {361, 10, 0.375f}, {385, 5, 0.375f},  // right of the track: kept
  };
  for (const Move& m : moves) {
    p.rig.MouseMove(m.x, m.y);
    EXPECT_EQ(p.gui.Scroll(), m.scroll) << m.x << "," << m.y;
  }
  EXPECT_TRUE(p.rig.to_dsp.empty());
  EXPECT_EQ(p.gui.Dirty(), 0);
  p.rig.ButtonUp(385, 5);
  EXPECT_FALSE(p.rig.captured);
  p.rig.MouseMove(343, 5);  // no longer dragged
  EXPECT_EQ(p.gui.Scroll(), 0.375f);
}

TEST(EditorMouse, ScrolledNodesAreHitWhereTheyAreDrawn) {
  MousePanel p(
      Level(), [](GuiRig& rig) { rig.Store(57, 2); }, 400, 100);
  p.rig.ButtonDown(390, 5);  // 200%: node k at 100 k
  p.rig.ButtonUp(390, 5);
  p.rig.ButtonDown(379, 5);  // scrolled by half: 400 pixels
  p.rig.ButtonUp(379, 5);
  p.Repaint();
  ASSERT_EQ(p.gui.Scroll(), 0.5f);
  const GfxPoint n5 = p.NodePixel(5);
  ASSERT_EQ(n5.x, 100);
  p.rig.ButtonDown(n5.x, n5.y);
  EXPECT_EQ(p.gui.DragNode(), 5);
}

TEST(EditorMouse, MovesWithoutCaptureDoNothing) {
  MousePanel p(Level());
  p.rig.MouseMove(100, 20);
  const GfxPoint n4 = p.NodePixel(4);
  p.rig.ButtonDown(n4.x, n4.y);
  p.rig.ButtonUp(n4.x, n4.y);
  p.rig.ClearRecords();
  p.rig.MouseMove(n4.x + 5, n4.y - 5);
  EXPECT_TRUE(p.rig.writes.empty());
  EXPECT_TRUE(p.rig.to_dsp.empty());
  EXPECT_EQ(p.gui.WorkingCopy().level[3], 0.5f);
}

}  // namespace
