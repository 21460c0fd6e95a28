// A whole paint, element by element, in both renderings: what is drawn, in
// which order, with which rectangles, points, pens, brushes and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_rig.h"

namespace {

using Lines = std::vector<std::string>;

// The default envelope on a 16 x 20 panel: nodes every 2 columns, levels 0
// (nodes 0 and 8) and 1.0 (rows 20 and 0). Repeat from node 2, sustain 7;
// node 3 is dragged, so stage 3 is highlighted and the screen info shows.
PaintSetup Panel(int32_t fx) {
  PaintSetup s;
  s.fx = fx;
  s.width = 16;
  s.height = 20;
  s.screen_info = SCREEN_INFO_ALL;
  s.env.repeat_node = 2;
  return s;
}

const char* const INFO = "Time:1.2500, Level:10.0000, Total Time:10.0000";

Lines GdiMarkers() {
  Lines out;
  for (int32_t x = 2; x <= 14; x += 2)
    out.push_back("lines " + std::to_string(x) + ",20-" + std::to_string(x) + ",0 mark/1");
  return out;
}

// Outline squares of side 4 around nodes 1..6 (top row) and the two
// level-0 nodes, the filled square of side 5 at the sustain node 7.
Lines Boxes(const std::string& outline, const std::string& filled) {
  Lines out;
  const auto square = [&](int32_t x, int32_t y) {
    const std::string l = std::to_string(x), r = std::to_string(x + 4);
    const std::string t = std::to_string(y), b = std::to_string(y + 4);
    return outline + " [" + l + ":" + t + " " + r + ":" + t + " " + r + ":" + b + " " + l + ":" +
           b + " " + l + ":" + t + "]" + (outline == "curve" ? " t0" : "") + " box/1";
  };
  out.push_back(square(-2, 18));
  for (int32_t k = 1; k <= 6; ++k) out.push_back(square(2 * k - 2, -2));
  out.push_back(filled);
  out.push_back(square(14, 18));
  return out;
}

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PaintOrder, PlainRenderingDrawsEveryElementWithGdi) {
  PaintRig p(Panel(FX_OFF));
  p.GrabNode(3);
  const PaintScene scene = p.Paint();
  const Lines expected = Join({
      {"fill 0,0,16,20 bg",
       "fill 4,0,14,21 rpt",  // nodes 2 to 7, rows 0 to 20 inclusive
       "fill 6,0,8,20 mark",  // stage 3
       "lines 0,20-16,20 env/1",
       // The zero line's left end, one point per column, back at the last
       // column on the zero line.
       "polygon [0:20 0:20 1:10 2:0 3:0 4:0 5:0 6:0 7:0 8:0 9:0 10:0 11:0 12:0 13:0 14:0 15:10 "
       "15:20] env/1 env"},
      GdiMarkers(),
      Boxes("polyline", "fill 12,-2,17,3 box"),
      {std::string("text 8,0 '") + INFO + "' font(-10 Terminal) bk1 align6 text"},
  });
  EXPECT_EQ(scene.drawn, expected);
  EXPECT_EQ(scene.faults, Lines{});
}

// Stage shading at 100% / 100%: each stage closed on the zero line from one
// column after its left node to one column after its right node.
Lines StageShading() {
  Lines out = {"polygon [1:20 1:10 2:0 3:20] mode0 grad([1:10]env>[3:20]shade)/flipx"};
  for (int32_t i = 2; i <= 7; ++i) {
    const std::string l = std::to_string(2 * i - 1), m = std::to_string(2 * i),
                      r = std::to_string(2 * i + 1);
    out.push_back("polygon [" + l + ":20 " + l + ":0 " + m + ":0 " + r + ":20] mode0 grad([" + l +
                  ":0]env>[" + r + ":20]shade)/flipx");
  }
  // The last stage has one column left in the panel.
  out.push_back("polygon [15:20 15:10 16:20] mode0 grad([15:10]env>[16:20]shade)/flipx");
  return out;
}

Lines GdiplusMarkers() {
  Lines out;
  for (int32_t x = 2; x <= 14; x += 2)
    out.push_back("line " + std::to_string(x) + ",0-" + std::to_string(x) + ",20 mark/1");
  return out;
}

TEST(PaintOrder, BlendedRenderingsDrawEveryElementWithGdiplus) {
  for (const int32_t fx : {FX_BLEND, FX_BLEND_SMOOTH}) {
    PaintRig p(Panel(fx));
    p.GrabNode(3);
    const PaintScene scene = p.Paint();
    const Lines smooth =
        fx == FX_BLEND_SMOOTH ? Lines{"smoothing 4", "pixel_offset 2", "interpolation 7"} : Lines{};
    const Lines expected = Join({
        smooth,
        {"fill 0,0,16,20 bg", "fill 4,0,10,20 rpt", "fill 6,0,2,20 mark", "line 0,20-15,20 env/1"},
        StageShading(),
        GdiplusMarkers(),
        {"smoothing 0", "pixel_offset 0", "interpolation 0"},
        Boxes("curve", "fill 12,-2,5,5 box"),
        {std::string("string '") + INFO + "' 0,0,16,0 align1 Arial/11/0/2 text"},
    });
    EXPECT_EQ(scene.drawn, expected) << fx;
    EXPECT_EQ(scene.faults, Lines{}) << fx;
  }
}

TEST(PaintOrder, TheGraphicsObjectSpansTheDrawingAndTheCommitFollowsIt) {
  PaintRig p(Panel(FX_BLEND_SMOOTH));
  p.rig.Change(EP_REPEAT, 1);  // an edit to commit
  p.rig.ClearRecords();
  p.Paint();
  const auto& calls = p.canvas.calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "gdip_create_graphics()->1");
  EXPECT_EQ(calls.back(), "gdip_delete_graphics(1)");
  // The text is written once the canvas has been left.
  ASSERT_EQ(p.rig.WritesTo(0).size(), 1u);
  EXPECT_EQ(p.rig.Text(0),
            TextOf(With(DefaultEnvelope(), [](EnvelopeData& d) { d.repeat_node = 1; })));
}

}  // namespace
