// The editor's view state: scales and node positions after a paint, the
// zoom and scroll rules, the colours, and paints of odd panels.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry.h"
#include "gui_cases.h"
#include "gui_rig.h"

namespace {

// A module with `env` displayed, the display ON, initialised and painted.
struct Shown {
  // Display pin 57 is stored as 1 before pins() runs, so a test can override it: 2 gives the zoom
  // bar and 0 turns the display off. rig is declared before gui, so the reference binds to an
  // already constructed rig.
  explicit Shown(const EnvelopeData& env, int32_t width = 200, int32_t height = 100,
                 std::function<void(GuiRig&)> pins = nullptr) {
    rig.StoreEnvelope(0, env);
    rig.StoreFloat(36, Tenfold(env.min_level));
    rig.StoreFloat(37, Tenfold(env.max_level));
    rig.Store(57, 1);
    if (pins) pins(rig);
    rig.Initialise();
    rig.Paint(0, width, height);
  }
  GuiRig rig;
  GuiModule& gui = rig.Gui();
};

// On the default 200 x 100 panel with total time 1 and level range 1, node k lies at x = k/8. y
// runs from 0 at level 1.0 to 1.0 at level 0, so nodes 0 and 8 sit on the bottom edge.
TEST(EditorGeometry, NodesOfTheDefaultEnvelope) {
  Shown s(DefaultEnvelope());
  EXPECT_EQ(s.gui.TotalTime(), 1.0f);
  EXPECT_EQ(s.gui.LevelRange(), 1.0f);
  EXPECT_EQ(s.gui.LevelScale(), 100.0f);
  EXPECT_EQ(s.gui.TimeScale(), 200.0f);
  for (int32_t k = 0; k <= 8; ++k) {
    EXPECT_EQ(s.gui.Node(k).x, 0.125f * static_cast<float>(k)) << k;
    EXPECT_EQ(s.gui.Node(k).y, k == 0 || k == 8 ? 1.0f : 0.0f) << k;
  }
}

// The bar takes the top 11 rows: the level scale is 100 - 11 = 89, and level 1.0 lies at 11/100 =
// 0.11.
TEST(EditorGeometry, ZoomModeKeepsTheTopRowsForTheBar) {
  Shown s(DefaultEnvelope(), 200, 100, [](GuiRig& rig) { rig.Store(57, 2); });
  EXPECT_EQ(s.gui.LevelScale(), 89.0f);
  EXPECT_FLOAT_EQ(s.gui.Node(1).y, 0.11f);  // level 1.0 lies 11 rows below the top
  EXPECT_EQ(s.gui.Node(0).y, 1.0f);
}

// A total of 0 is drawn as 1.0, and pin 47 shows that as 10.0. Because every time is 0, every node
// lies at x = 0.
TEST(EditorGeometry, EnvelopeOfNoLengthIsDrawnOneUnitLong) {
  Shown s(With(DefaultEnvelope(), [](EnvelopeData& d) {
    for (float& t : d.time) t = 0.0f;
  }));
  EXPECT_EQ(s.gui.TotalTime(), 1.0f);
  EXPECT_EQ(s.rig.Float(47), 10.0f);
  for (int32_t k = 0; k <= 8; ++k) EXPECT_EQ(s.gui.Node(k).x, 0.0f) << k;
}

// The array holds the nine node levels. Without fix_y the range covers 0 and every level, and its
// top is at least the maximum level capped at 1.0: a maximum of 0.3 under a level of 0.5 gives
// 0.5. With fix_y the result is exactly the minimum and maximum.
TEST(EditorGeometry, VerticalRange) {
  const float levels[9] = {0.0f, 0.5f, 0.25f, 0.5f, 0.1f, 0.0f, 0.3f, 0.2f, 0.0f};
  const float wide[9] = {-0.25f, 0.5f, 2.0f, 0.5f, 0.1f, 0.0f, 0.3f, 0.2f, 0.0f};
  struct Case {
    const float* levels;
    bool fix_y;
    float min_level, max_level, lo, hi;
  } cases[] = {
      {levels, false, 0.0f, 1.0f, 0.0f, 1.0f},   // "Maximum Level" 10: the top is 1.0
      {levels, false, 0.0f, 0.3f, 0.0f, 0.5f},   // 3.0: the levels' own top
      {levels, false, 0.0f, 20.0f, 0.0f, 1.0f},  // above 1.0 the top stays 1.0
      {wide, false, 0.0f, 1.0f, -0.25f, 2.0f},   // 0 and every level inside
      {wide, true, -0.1f, 0.3f, -0.1f, 0.3f},    // FixY: exactly the range
      {levels, true, 0.05f, 0.75f, 0.05f, 0.75f},
  };
  for (const Case& c : cases) {
    const LevelBounds b = VerticalRange(c.levels, c.fix_y, c.min_level, c.max_level);
    EXPECT_EQ(b.lo, c.lo) << c.min_level << " " << c.max_level;
    EXPECT_EQ(b.hi, c.hi) << c.min_level << " " << c.max_level;
  }
}

// With the range -0.5..0.5, level 0 falls at the middle (0.5), and level 1.0 falls at -0.5, above
// the top edge.
TEST(EditorGeometry, FixYModeDrawsTheLevelRangeEvenWhenLevelsLieOutside) {
  EnvelopeData env = DefaultEnvelope();
  env.min_level = -0.5f;
  env.max_level = 0.5f;
  Shown s(env, 200, 100, [](GuiRig& rig) { rig.Store(33, 4); });
  EXPECT_EQ(s.gui.LevelRange(), 1.0f);
  EXPECT_EQ(s.gui.Node(0).y, 0.5f);   // level 0 in the middle
  EXPECT_EQ(s.gui.Node(1).y, -0.5f);  // level 1.0 above the panel
}

// A 1000-pixel panel is measured as 800, so the time scale is 800, and node 4 of the default
// envelope lies at the fraction 0.5.
TEST(EditorGeometry, WidePanelsAreMeasuredAt800Pixels) {
  Shown s(DefaultEnvelope(), 1000, 100);
  EXPECT_EQ(s.gui.Width(), 800);
  EXPECT_EQ(s.gui.TimeScale(), 800.0f);
  EXPECT_EQ(s.gui.Node(4).x, 0.5f);
}

// Each size is painted with display 1 and with display 2. The pending repeat change must still be
// committed, the measured width must stay within 0..800, and every node must stay finite.
TEST(EditorGeometry, OddPanelsAndNoDeviceContextStillCommit) {
  const struct {
    int32_t width, height;
  } panels[] = {{0, 0}, {5000, 5000}, {-5, -5}, {1, 1}, {200, 5}};
  for (const auto& p : panels) {
    for (int32_t display : {1, 2}) {
      Shown s(Sample(), 200, 100, [display](GuiRig& rig) { rig.Store(57, display); });
      s.rig.Change(39, 0);
      s.rig.Paint(0, p.width, p.height);
      EXPECT_EQ(s.rig.Text(0), TextOf(With(Sample(), [](EnvelopeData& d) { d.repeat_node = 0; })))
          << p.width << "x" << p.height;
      EXPECT_LE(s.gui.Width(), 800);
      EXPECT_GE(s.gui.Width(), 0);
      for (int32_t k = 0; k <= 8; ++k) {
        EXPECT_TRUE(std::isfinite(s.gui.Node(k).x)) << p.width << "x" << p.height << " node " << k;
        EXPECT_TRUE(std::isfinite(s.gui.Node(k).y)) << p.width << "x" << p.height << " node " << k;
      }
    }
  }
}

// Each non-finite text is painted in modes 0 and 4, with both displays, on a normal panel and then
// on an empty one. The check is only that nothing stays uncommitted.
TEST(EditorGeometry, ForeignTextsWithNonFiniteValuesPaintSafely) {
  const float nan = std::nanf("");
  const float inf = HUGE_VALF;
  const EnvelopeData texts[] = {
      With(Sample(), [&](EnvelopeData& d) { d.level[2] = nan; }),
      With(Sample(), [&](EnvelopeData& d) { d.time[3] = inf; }),
      With(Sample(), [&](EnvelopeData& d) { d.time[3] = -inf; }),
      With(Sample(), [&](EnvelopeData& d) { d.start_level = -3e38f; }),
      With(Sample(), [&](EnvelopeData& d) { d.min_level = nan; }),
      With(Sample(), [&](EnvelopeData& d) { d.max_level = inf; }),
  };
  for (const EnvelopeData& text : texts) {
    for (int32_t mode : {0, 4}) {
      for (int32_t display : {1, 2}) {
        GuiRig rig;
        rig.StoreEnvelope(0, text);
        rig.StoreFloat(37, 10.0f);
        rig.Store(33, mode);
        rig.Store(57, display);
        rig.Initialise();
        rig.Paint(0, 300, 120);
        rig.Paint(0, 0, 0);
        EXPECT_EQ(rig.Gui().Dirty(), 0);
      }
    }
  }
}

// Sends GUI_PAINT directly with a null panel pointer; the pending text is still committed.
TEST(EditorGeometry, NoPanelRecordStillCommits) {
  Shown s(Sample());
  s.rig.Change(39, 0);
  s.rig.Record()->dispatcher(s.rig.Record(), GUI_PAINT, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(s.rig.Text(0), TextOf(With(Sample(), [](EnvelopeData& d) { d.repeat_node = 0; })));
}

// With the display off nothing is measured, so node 8 keeps x = 0 while the repeat change is still
// committed.
TEST(EditorGeometry, DisplayOffMeasuresNothingButCommits) {
  Shown s(Sample(), 200, 100, [](GuiRig& rig) { rig.Store(57, 0); });
  EXPECT_EQ(s.gui.Node(8).x, 0.0f);  // never measured
  s.rig.Change(39, 0);
  s.rig.Paint();
  EXPECT_EQ(s.rig.Text(0), TextOf(With(Sample(), [](EnvelopeData& d) { d.repeat_node = 0; })));
}

// Menu entries 0 and 1 both mean factor 1. From entry 2 to 10 the factor equals the entry.
TEST(EditorZoom, FactorsOfTheMenuEntries) {
  const float factors[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int32_t i = 0; i <= 10; ++i) EXPECT_EQ(ZoomFactor(i), factors[i]) << i;
}

// The scroll is clamped to 0..1 - 1/zoom. At zoom 10, 0.95 becomes 0.9. At zoom 2, 0.6 becomes
// 0.5. At zoom 1 only 0 is allowed.
TEST(EditorZoom, ScrollStaysWithinTheZoomedWidth) {
  EXPECT_EQ(LimitScroll(-0.1f, 10.0f), 0.0f);
  EXPECT_EQ(LimitScroll(0.95f, 10.0f), 0.9f);
  EXPECT_EQ(LimitScroll(0.5f, 10.0f), 0.5f);
  EXPECT_EQ(LimitScroll(0.5f, 1.0f), 0.0f);
  EXPECT_EQ(LimitScroll(0.6f, 2.0f), 0.5f);
}

// Bar positions on a 400-pixel panel. At zoom 10 and scroll 0.9 the thumb starts at 374 and is 5
// pixels wide.
TEST(EditorZoom, BarLayout) {
  const ZoomBar full = ZoomBarLayout(400, 0.0f, 1.0f);
  EXPECT_EQ(full.track_left, 331);
  EXPECT_EQ(full.track_right, 379);
  EXPECT_EQ(full.thumb_left, 331);
  EXPECT_EQ(full.thumb_right, 380);  // covers the whole track
  EXPECT_EQ(full.minus_left, 381);
  EXPECT_EQ(full.minus_right, 389);
  EXPECT_EQ(full.plus_left, 391);
  EXPECT_EQ(full.plus_right, 399);
  const ZoomBar tenfold = ZoomBarLayout(400, 0.9f, 10.0f);
  EXPECT_EQ(tenfold.thumb_left, 374);
  EXPECT_EQ(tenfold.thumb_right - tenfold.thumb_left, 5);
}

// Zoom entry 4 multiplies the time scale: 200 x 4 = 800. Node 1 lies at 0.125 x 4 = 0.5, with no
// scroll subtracted. Dropping to entry 2 allows scrolls up to 0.5, so the scroll is kept; entry 1
// forces it to 0.
TEST(EditorZoom, ScrolledZoomMovesTheTimeScale) {
  Shown s(DefaultEnvelope());
  s.gui.SetZoomIndex(4);
  s.gui.SetScroll(0.5f);
  s.rig.Paint();
  EXPECT_EQ(s.gui.Zoom(), 4.0f);
  EXPECT_EQ(s.gui.Scroll(), 0.5f);
  EXPECT_EQ(s.gui.TimeScale(), 800.0f);
  EXPECT_EQ(s.gui.Node(1).x, 0.5f);  // without the scroll offset
  s.gui.SetZoomIndex(2);             // the scroll follows the smaller range
  EXPECT_EQ(s.gui.Scroll(), 0.5f);
  s.gui.SetZoomIndex(1);
  EXPECT_EQ(s.gui.Scroll(), 0.0f);
}

// Display 2 starts at zoom entry 1. Changing pin 57 from 2 to 0 or 1 resets the entry to 0, the
// factor to 1 and the scroll to 0. Going from 1 to 2 keeps the entry the test set.
TEST(EditorZoom, DisplayActiveOnOrOffFromAPinEndsTheZoom) {
  for (int32_t display : {0, 1}) {
    Shown s(DefaultEnvelope(), 200, 100, [](GuiRig& rig) { rig.Store(57, 2); });
    EXPECT_EQ(s.gui.ZoomIndex(), 1);
    s.gui.SetZoomIndex(5);
    s.gui.SetScroll(0.5f);
    s.rig.Change(57, display);
    EXPECT_EQ(s.gui.ZoomIndex(), 0);
    EXPECT_EQ(s.gui.Zoom(), 1.0f);
    EXPECT_EQ(s.gui.Scroll(), 0.0f);
  }
  Shown s(DefaultEnvelope());
  s.gui.SetZoomIndex(5);
  s.rig.Change(57, 2);
  EXPECT_EQ(s.gui.ZoomIndex(), 5);
}

// Before Initialise, every blend slot holds opaque black.
TEST(EditorColours, ConstructionLeavesOpaqueBlack) {
  GuiRig rig;
  for (int32_t slot = 0; slot < BL_COUNT; ++slot) EXPECT_EQ(rig.Gui().Blend(slot), 0xFF000000u);
}

// The native value keeps red in the low byte, while the blend colour is alpha, red, green, blue
// from the top byte down; the envelope's 0x0000FF and 0xFFFF0000 are the same red. Shading starts
// fully transparent.
TEST(EditorColours, NewModuleColours) {
  GuiRig rig;
  rig.Initialise();
  const GuiModule& g = rig.Gui();
  EXPECT_EQ(g.Colour(CG_BACKGROUND).native, 0x000000);
  EXPECT_EQ(g.Colour(CG_ENVELOPE).native, 0x0000FF);
  EXPECT_EQ(g.Colour(CG_BOXES).native, 0x00FF00);
  EXPECT_EQ(g.Colour(CG_RPT_RELEASE).native, 0xFF0000);
  EXPECT_EQ(g.Colour(CG_MARKER).native, 0x000080);
  EXPECT_EQ(g.Colour(CG_TEXT).native, 0xFFFFFF);
  EXPECT_EQ(g.Blend(BL_BACKGROUND), 0xFF000000u);
  EXPECT_EQ(g.Blend(BL_ENVELOPE), 0xFFFF0000u);
  EXPECT_EQ(g.Blend(BL_BOXES), 0xFF00FF00u);
  EXPECT_EQ(g.Blend(BL_RPT_RELEASE), 0xFF0000FFu);
  EXPECT_EQ(g.Blend(BL_MARKER), 0xFF800000u);
  EXPECT_EQ(g.Blend(BL_TEXT), 0xFFFFFFFFu);
  EXPECT_EQ(g.Blend(BL_SHADING), 0x00000000u);
  EXPECT_EQ(g.BoxPixels(), 10);
}

// -1 gives COLOUR_NONE with blend 0, except on the boxes group. 300 (0x12C) ends as 0x2C in both
// component cases shown. An alpha of 0x17F is masked to 0x7F.
TEST(EditorColours, PinChanges) {
  struct Case {
    const char* what;
    int32_t pin, value, group, native;
    int32_t slot;
    uint32_t blend;
  } cases[] = {
      {"background red none", 21, -1, CG_BACKGROUND, COLOUR_NONE, BL_BACKGROUND, 0u},
      {"text blue none", 54, -1, CG_TEXT, COLOUR_NONE, BL_TEXT, 0u},
      {"marker green none", 50, -1, CG_MARKER, COLOUR_NONE, BL_MARKER, 0u},
      {"rpt red none", 24, -1, CG_RPT_RELEASE, COLOUR_NONE, BL_RPT_RELEASE, 0u},
      {"boxes have no none", 30, -1, CG_BOXES, 0x00FFFF, BL_BOXES, 0xFFFFFF00u},
      {"envelope components masked", 28, 300, CG_ENVELOPE, 0x002CFF, BL_ENVELOPE, 0xFFFF2C00u},
      {"other components as they come", 22, 300, CG_BACKGROUND, 0x002C00, BL_BACKGROUND,
       0xFF002C00u},
      {"alpha masked", 65, 0x17F, CG_TEXT, 0xFFFFFF, BL_TEXT, 0x7FFFFFFFu},
      {"boxes alpha", 63, 0x40, CG_BOXES, 0x00FF00, BL_BOXES, 0x4000FF00u},
  };
  for (const Case& c : cases) {
    GuiRig rig;
    rig.Initialise();
    rig.Change(c.pin, c.value);
    EXPECT_EQ(rig.Gui().Colour(c.group).native, c.native) << c.what;
    EXPECT_EQ(rig.Gui().Blend(c.slot), c.blend) << c.what;
  }
}

// 0x180 ends as the 0x80 byte and -1 as 0xFF, and the 0x40 from pin 69 becomes the alpha, giving
// the blend 0x408000FF.
TEST(EditorColours, ShadingHasOnlyABlendColour) {
  GuiRig rig;
  rig.Initialise();
  rig.Change(66, 0x180);
  rig.Change(68, -1);
  rig.Change(69, 0x40);
  EXPECT_EQ(rig.Gui().Blend(BL_SHADING), 0x408000FFu);
}

// Background components 10, 20 and 30 give the native value 0x1E140A (red lowest) and the blend
// 0xFF0A141E (red below alpha).
TEST(EditorColours, SavedComponentsAreReadAtInitialise) {
  GuiRig rig;
  rig.StoreFloat(37, 10.0f);
  rig.Store(27, 0x1FF);  // envelope red, masked
  rig.Store(62, 0x80);   // envelope alpha
  rig.Store(21, 10);
  rig.Store(22, 20);
  rig.Store(23, 30);
  rig.Store(60, 255);
  rig.Store(51, -1);  // marker blue: none
  rig.Initialise();
  EXPECT_EQ(rig.Gui().Colour(CG_ENVELOPE).red, 0xFF);
  EXPECT_EQ(rig.Gui().Blend(BL_ENVELOPE), 0x80FF0000u);
  EXPECT_EQ(rig.Gui().Colour(CG_BACKGROUND).native, 0x1E140A);
  EXPECT_EQ(rig.Gui().Blend(BL_BACKGROUND), 0xFF0A141Eu);
  EXPECT_EQ(rig.Gui().Colour(CG_MARKER).native, COLOUR_NONE);
  EXPECT_EQ(rig.Gui().Blend(BL_MARKER), 0u);
}

}  // namespace
