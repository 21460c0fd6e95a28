// The screen info line while a node is dragged: its text, layout and font
// in both renderings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_rig.h"

namespace {

using Lines = std::vector<std::string>;

const char* const NODE3 = "Time:1.2500, Level:10.0000, Total Time:10.0000";
const char* const NODE0 = "Time:0.0000, Level:2.5000, Total Time:10.0000";
const char* const TOTAL = "Total Time:10.0000";

// Builds the line the recorder writes for one GDI text draw, with y fixed at 0 and a fixed font
// and background mode. The cases pair align 6 with x 100 for centred text and align 0 with x 3 for
// the zoom layout.
std::string Gdi(int32_t x, const char* text, int32_t align) {
  return "text " + std::to_string(x) + ",0 '" + text + "' font(-10 Terminal) bk1 align" +
         std::to_string(align) + " text";
}

// Builds the line for one GDI+ text draw. `layout` is the layout rectangle exactly as the recorder
// prints it, for example "0,0,200,0" when centred or "3,0,132,0" left of the zoom bar, and the
// font part is fixed.
std::string Gdiplus(const char* text, const char* layout, int32_t align) {
  return std::string("string '") + text + "' " + layout + " align" + std::to_string(align) +
         " Arial/11/0/2 text";
}

TEST(PaintScreenInfo, TextAndLayout) {
  struct Case {
    const char* name;
    int32_t screen_info;
    int32_t display_active;
    int32_t fx;
    int32_t grabbed;  // -1: no drag
    Lines drawn;
  } cases[] = {
      {"all, centred", SCREEN_INFO_ALL, DISPLAY_ON, FX_OFF, 3, {Gdi(100, NODE3, 6)}},
      {"all, zoom layout", SCREEN_INFO_ALL, DISPLAY_ZOOM, FX_OFF, 3, {Gdi(3, NODE3, 0)}},
      {"total only", SCREEN_INFO_TOTAL, DISPLAY_ON, FX_OFF, 3, {Gdi(100, TOTAL, 6)}},
      {"node 0: no time, the start level",
       SCREEN_INFO_ALL,
       DISPLAY_ON,
       FX_OFF,
       0,
       {Gdi(100, NODE0, 6)}},
      {"blended, centred",
       SCREEN_INFO_ALL,
       DISPLAY_ON,
       FX_BLEND,
       0,
       {Gdiplus(NODE0, "0,0,200,0", 1)}},
      {"blended, left of the zoom bar",
       SCREEN_INFO_ALL,
       DISPLAY_ZOOM,
       FX_BLEND_SMOOTH,
       3,
       {Gdiplus(NODE3, "3,0,132,0", 0)}},
      {"blended, total only",
       SCREEN_INFO_TOTAL,
       DISPLAY_ZOOM,
       FX_BLEND,
       3,
       {Gdiplus(TOTAL, "3,0,132,0", 0)}},
      {"screen info None", SCREEN_INFO_NONE, DISPLAY_ON, FX_OFF, 3, {}},
      {"nothing dragged", SCREEN_INFO_ALL, DISPLAY_ON, FX_BLEND, -1, {}},
  };
  // Each case builds its own PaintSetup and PaintRig, so no drag or setting carries over from the
  // case before.
  for (const Case& c : cases) {
    PaintSetup s;
    s.fx = c.fx;
    s.display_active = c.display_active;
    s.screen_info = c.screen_info;
    // Node 0 has no time of its own, so its text shows this start level: 0.25 appears as
    // Level:2.5000 in NODE0.
    s.env.start_level = 0.25f;
    PaintRig p(s);
    // A `grabbed` of -1 skips the grab, and the "nothing dragged" case then expects no text at
    // all.
    if (c.grabbed >= 0) {
      p.GrabNode(c.grabbed);
      // ASSERT ends the test when the grab missed, because the text checks that follow would then
      // compare against the wrong node.
      ASSERT_EQ(p.rig.Gui().DragNode(), c.grabbed) << c.name;
    }
    const PaintScene scene = p.Paint();
    // GDI text lines start with "text " and GDI+ lines with "string ". Merging both into one list
    // means a case that draws in both renderings, or in neither, fails the single comparison.
    Lines drawn = scene.Starting("text ");
    for (const std::string& d : scene.Starting("string ")) drawn.push_back(d);
    EXPECT_EQ(drawn, c.drawn) << c.name;
    // Font selected out and deleted, alignment back to left and top.
    EXPECT_EQ(scene.faults, Lines{}) << c.name;
  }
}

}  // namespace
