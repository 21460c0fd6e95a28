// The panel's furniture in both renderings: the repeat/release region, the
// selected stage, stage markers, node boxes and the zoom bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paint_rig.h"

namespace {

using Lines = std::vector<std::string>;

// The default envelope on a 16 x 20 panel: node k at column 2k.
PaintSetup Small(int32_t fx) {
  PaintSetup s;
  s.fx = fx;
  // Eight stages over 16 columns put node k at column 2k.
  s.width = 16;
  s.height = 20;
  return s;
}

// Gives a sustain node and a repeat node, together with the region's expected left and right
// columns.
struct RegionCase {
  const char* name;
  int32_t sustain;
  int32_t repeat;
  int32_t left;  // -1: no region
  int32_t right;
};

// Plain: rows 0 to H inclusive; blended: height H from row 0.
Lines Region(int32_t fx, const RegionCase& c) {
  if (c.left < 0) return {};
  const std::string l = std::to_string(c.left);
  if (fx == FX_OFF) return {"fill " + l + ",0," + std::to_string(c.right) + ",21 rpt"};
  return {"fill " + l + ",0," + std::to_string(c.right - c.left) + ",20 rpt"};
}

TEST(PaintRegion, SpansOfSustainAndRepeat) {
  // With node k at column 2k, repeat 3 alone runs from column 6 to the edge. Sustain 3 with repeat
  // 1 spans columns 2 to 6. Sustain 9 names no node, so no region is drawn.
  const RegionCase cases[] = {
      {"one-shot", -1, -1, -1, 0},
      {"all repeating: the whole width", -1, 0, 0, 16},
      {"no sustain: from the repeat node to the edge", -1, 3, 6, 16},
      {"repeat before sustain: between them", 3, 1, 2, 6},
      {"repeat from the start", 3, 0, 0, 6},
      {"repeat after sustain: from sustain to the edge", 3, 5, 6, 16},
      {"repeat at sustain", 3, 3, 6, 16},
      {"release only", 7, -1, 14, 16},
      {"a node no envelope has counts as OFF", 9, -1, -1, 0},
  };
  for (const int32_t fx : {FX_OFF, FX_BLEND}) {
    for (const RegionCase& c : cases) {
      PaintSetup s = Small(fx);
      s.env.sustain_node = c.sustain;
      s.env.repeat_node = c.repeat;
      PaintRig p(s);
      EXPECT_EQ(p.Paint().In("rpt"), Region(fx, c)) << c.name << ", fx " << fx;
    }
  }
}

TEST(PaintRegion, NoneWithoutAColour) {
  for (const int32_t fx : {FX_OFF, FX_BLEND}) {
    PaintSetup s = Small(fx);
    s.env.repeat_node = 1;
    // A -1 in pin EP_RPT_RED + 1 removes the region colour; then nothing is filled, not even under
    // the none label.
    s.pins = [](GuiRig& rig) { rig.Store(EP_RPT_RED + 1, -1); };
    PaintRig p(s);
    const PaintScene scene = p.Paint();
    EXPECT_EQ(scene.In("rpt"), Lines{}) << fx;
    EXPECT_EQ(scene.In("none"), Lines{}) << fx;
  }
}

// Zoomed to 200% and scrolled half way, node k lies at 4k - 16: the region
// and the highlight are clipped to the panel, and vanish when nothing of
// them is left.
TEST(PaintRegion, ClippedToThePanelWhenZoomed) {
  struct Case {
    const char* name;
    int32_t sustain, repeat, selected;
    Lines drawn;
  } cases[] = {
      {"left of the panel", 3, 1, 2, {}},
      {"across the left edge", 6, 1, 5, {"fill 0,0,8,21 rpt", "fill 0,0,4,20 mark"}},
      {"up to the right edge", -1, 7, 8, {"fill 12,0,16,21 rpt", "fill 12,0,16,20 mark"}},
  };
  for (const Case& c : cases) {
    // Zoom index 2 and scroll 0.5 move node k to 4k - 16. In the second case the region from node
    // 1 (-12) to node 6 (8) is cut at 0, and stage 5 spans 0 to 4.
    PaintSetup s = Small(FX_OFF);
    s.env.sustain_node = c.sustain;
    s.env.repeat_node = c.repeat;
    PaintRig p(s);
    p.rig.Gui().SetZoomIndex(2);
    p.rig.Gui().SetScroll(0.5f);
    p.rig.Gui().SelectNode(c.selected);
    const PaintScene scene = p.Paint();
    Lines drawn = scene.In("rpt");
    for (const std::string& m : scene.In("mark")) drawn.push_back(m);
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
}

// Stage k is drawn between nodes k - 1 and k. Stage 1 covers columns 0 to 2 and stage 8 columns 14
// to 16, given as a right edge when plain and as a width of 2 when blended.
TEST(PaintHighlight, TheSelectedStageUnlessNodeZeroOrNoMarkerColour) {
  struct Case {
    const char* name;
    int32_t fx;
    int32_t selected;
    bool no_marker;
    Lines drawn;
  } cases[] = {
      {"stage 1", FX_OFF, 1, false, {"fill 0,0,2,20 mark"}},
      {"stage 8", FX_OFF, 8, false, {"fill 14,0,16,20 mark"}},
      {"stage 8 blended", FX_BLEND, 8, false, {"fill 14,0,2,20 mark"}},
      {"node 0 has no stage", FX_OFF, 0, false, {}},
      {"no marker colour", FX_OFF, 4, true, {}},
  };
  for (const Case& c : cases) {
    PaintSetup s = Small(c.fx);
    // A -1 in EP_MARKER_RED + 2 removes the marker colour.
    if (c.no_marker) s.pins = [](GuiRig& rig) { rig.Store(EP_MARKER_RED + 2, -1); };
    PaintRig p(s);
    p.rig.Gui().SelectNode(c.selected);
    const PaintScene scene = p.Paint();
    EXPECT_EQ(scene.In("mark"), c.drawn) << c.name;
    if (c.no_marker) {
      EXPECT_EQ(scene.In("mark/1"), Lines{}) << c.name;  // no stage markers either
    }
  }
}

// Three active stages of 0.25, 0.25 and 0.5: nodes at columns 0, 4, 8, 16;
// sustain at node 2.
PaintSetup ThreeStages(int32_t fx) {
  PaintSetup s = Small(fx);
  // Only three stages are active, so only nodes 0 to 3 get boxes, and only the inner nodes get
  // markers.
  s.env.active_stages = 3;
  s.env.time[0] = 0.25f;
  s.env.time[1] = 0.25f;
  s.env.time[2] = 0.5f;
  s.env.sustain_node = 2;
  return s;
}

TEST(PaintMarkersAndBoxes, ThreeActiveStages) {
  struct Case {
    int32_t fx;
    Lines markers;
    Lines boxes;
  } cases[] = {
      {FX_OFF,
       {"lines 4,20-4,0 mark/1", "lines 8,20-8,0 mark/1"},
       {"polyline [-2:18 2:18 2:22 -2:22 -2:18] box/1", "polyline [2:-2 6:-2 6:2 2:2 2:-2] box/1",
        "fill 6,-2,11,3 box", "polyline [14:-2 18:-2 18:2 14:2 14:-2] box/1"}},
      {FX_BLEND,
       {"line 4,0-4,20 mark/1", "line 8,0-8,20 mark/1"},
       {"curve [-2:18 2:18 2:22 -2:22 -2:18] t0 box/1", "curve [2:-2 6:-2 6:2 2:2 2:-2] t0 box/1",
        "fill 6,-2,5,5 box", "curve [14:-2 18:-2 18:2 14:2 14:-2] t0 box/1"}},
  };
  // Markers stand at columns 4 and 8, drawn upward when plain and downward when blended. Boxes are
  // 4 pixels, centred on each node. The sustain node at column 8 is filled with a 5-pixel square
  // instead of outlined.
  for (const Case& c : cases) {
    PaintRig p(ThreeStages(c.fx));
    const PaintScene scene = p.Paint();
    EXPECT_EQ(scene.In("mark/1"), c.markers) << c.fx;
    Lines boxes = scene.In("box/1");
    const Lines fills = scene.In("box");
    // The fills go in at index 2 so that the list follows node order 0, 1, 2, 3.
    boxes.insert(boxes.begin() + 2, fills.begin(), fills.end());
    EXPECT_EQ(boxes, c.boxes) << c.fx;
  }
}

// Box size L: 26-pixel boxes; the sustain node's square is 27 pixels wide.
TEST(PaintMarkersAndBoxes, LargestBoxes) {
  struct Case {
    int32_t fx;
    std::string node0;
    std::string sustain;
  } cases[] = {
      {FX_OFF, "polyline [-13:87 13:87 13:113 -13:113 -13:87] box/1", "fill 162,-13,189,14 box"},
      {FX_BLEND, "curve [-13:87 13:87 13:113 -13:113 -13:87] t0 box/1", "fill 162,-13,27,27 box"},
  };
  for (const Case& c : cases) {
    PaintSetup s;
    s.fx = c.fx;
    s.box_size = 11;
    PaintRig p(s);
    // Box size 11 gives 26-pixel boxes. Node 0's outline spans -13 to 13, and the sustain node's
    // filled square spans 162 to 189.
    EXPECT_EQ(p.rig.Gui().BoxPixels(), 26);
    const PaintScene scene = p.Paint();
    const Lines outlines = scene.In("box/1");
    // Nine nodes give eight outlines, since the sustain node has a fill in place of its outline.
    ASSERT_EQ(outlines.size(), 8u) << c.fx;
    EXPECT_EQ(outlines[0], c.node0) << c.fx;
    EXPECT_EQ(scene.In("box"), Lines{c.sustain}) << c.fx;
  }
}

// The zoom bar's parts: fills in the Envelope colour, lines in the Text
// colour.
Lines ZoomBarOf(const PaintScene& scene) {
  Lines out;
  for (const std::string& d : scene.drawn) {
    // The fill prefix is tested first, so the suffix compare only runs on strings at least five
    // characters long.
    const bool text_line = d.size() > 7 && d.compare(d.size() - 7, 7, " text/1") == 0;
    const bool env_fill = d.compare(0, 5, "fill ") == 0 && d.compare(d.size() - 4, 4, " env") == 0;
    if (text_line || env_fill) out.push_back(d);
  }
  return out;
}

TEST(PaintZoomBar, ButtonsThumbAndTrack) {
  struct Case {
    int32_t fx;
    Lines bar;
  } cases[] = {
      {FX_OFF,
       {"fill 181,1,190,10 env", "lines 182,5-189,5 text/1", "fill 191,1,200,10 env",
        "lines 192,5-199,5 text/1", "lines 195,2-195,9 text/1", "fill 174,1,179,10 env",
        "lines 131,1-179,1-179,9-131,9-131,1 text/1"}},
      {FX_BLEND_SMOOTH,
       {"fill 181,1,9,9 env", "line 182,5-188,5 text/1", "fill 191,1,9,9 env",
        "line 192,5-198,5 text/1", "line 195,2-195,8 text/1", "fill 174,1,5,9 env",
        "line 131,1-178,1 text/1", "line 179,1-179,8 text/1", "line 179,9-132,9 text/1",
        "line 131,9-131,2 text/1"}},
  };
  for (const Case& c : cases) {
    PaintSetup s;
    s.fx = c.fx;
    s.display_active = DISPLAY_ZOOM;
    PaintRig p(s);
    // 1000%, scrolled to the end: a 5-pixel thumb at the track's right end.
    p.rig.Gui().SetZoomIndex(10);
    p.rig.Gui().SetScroll(1.0f);
    const PaintScene scene = p.Paint();
    EXPECT_EQ(ZoomBarOf(scene), c.bar) << c.fx;
    if (c.fx != FX_OFF) {
      // Drawn after anti-aliasing is off.
      const auto crisp = std::find(scene.drawn.begin(), scene.drawn.end(), "interpolation 0");
      const auto bar = std::find(scene.drawn.begin(), scene.drawn.end(), c.bar.front());
      EXPECT_LT(crisp, bar);
    }
  }
}

TEST(PaintZoomBar, OnlyInZoomMode) {
  // Without DISPLAY_ZOOM, neither rendering draws any part of the bar.
  for (const int32_t fx : {FX_OFF, FX_BLEND}) {
    PaintSetup s;
    s.fx = fx;
    PaintRig p(s);
    EXPECT_EQ(ZoomBarOf(p.Paint()), Lines{}) << fx;
  }
}

}  // namespace
