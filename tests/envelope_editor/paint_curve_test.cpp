// The envelope itself: the sampled curve (one point per column), the solid
// fill and the line styles in both renderings, and the three ways the
// blended rendering shades the fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curve_shapes.h"
#include "paint_rig.h"
#include "reference_shapes.h"

namespace {

using Lines = std::vector<std::string>;

std::string Points(const std::vector<std::pair<int32_t, int32_t>>& points) {
  std::string out = "[";
  for (size_t i = 0; i < points.size(); ++i)
    out +=
        (i ? " " : "") + std::to_string(points[i].first) + ":" + std::to_string(points[i].second);
  return out + "]";
}

// One stage from level 0 to level 1 over the whole 64 x 64 panel: column x
// lies at p = x / 64 and is drawn at row 64 - 64 f(p), rounded to the
// nearest row (halves to even).
TEST(PaintCurve, EveryShapeColumnByColumn) {
  for (int16_t shape = 0; shape <= 13; ++shape) {
    PaintSetup s;
    s.width = 64;
    s.height = 64;
    s.env.active_stages = 1;
    s.env.start_level = 0.0f;
    s.env.level[0] = 1.0f;
    s.env.time[0] = 1.0f;
    s.env.shape[0] = shape;
    PaintRig p(s);
    std::vector<std::pair<int32_t, int32_t>> points = {{0, 64}};
    for (int32_t x = 0; x < 64; ++x) {
      const double f = shape == 13 ? 1.0 : ReferenceShape(shape, x / 64.0);
      points.push_back({x, static_cast<int32_t>(std::nearbyint(64.0 - 64.0 * f))});
    }
    points.push_back({63, 64});
    EXPECT_EQ(p.Paint().Starting("polygon"), Lines{"polygon " + Points(points) + " env/1 env"})
        << ShapeName(shape);
  }
}

// Four stages on 8 columns (times 0.25, 0, 0.25, 0.5; nodes at columns 0,
// 2, 2, 4, 8): stage 2 takes no column, the "Step" stage 3 sits at its end
// level from its first column, and rows 62.5 and 37.5 round to even.
PaintSetup StepAndInstant(int32_t fx, int32_t display_mode = 0) {
  PaintSetup s;
  s.fx = fx;
  s.display_mode = display_mode;
  s.width = 8;
  s.height = 100;
  EnvelopeData& e = s.env;
  e.active_stages = 4;
  e.sustain_node = -1;
  e.start_level = 0.0f;
  const float levels[4] = {0.5f, 1.0f, 0.25f, 0.75f};
  const float times[4] = {0.25f, 0.0f, 0.25f, 0.5f};
  for (int32_t i = 0; i < 8; ++i) {
    e.level[i] = levels[i < 4 ? i : 3];
    e.time[i] = i < 4 ? times[i] : 0.0f;
    e.shape[i] = i == 2 ? 13 : 0;
  }
  return s;
}

const char* const CURVE = "0:100 0:100 1:75 2:75 3:75 4:75 5:62 6:50 7:38";

TEST(PaintCurve, FillAndLineStyles) {
  struct Case {
    const char* name;
    int32_t fx;
    int32_t display_mode;
    Lines drawn;
  } cases[] = {
      // The polygon closes on the zero line at the last column.
      {"solid", FX_OFF, 0, {std::string("polygon [") + CURVE + " 7:100] env/1 env"}},
      // A line rises from the zero line at x = 0.
      {"line 1", FX_OFF, 1, {std::string("polyline [") + CURVE + "] env/1"}},
      {"line 3, FixY", FX_OFF, 7, {std::string("polyline [") + CURVE + "] env/3"}},
      {"curve 2", FX_BLEND, 2, {std::string("curve [") + CURVE + "] t0 env/2"}},
      {"curve 3 smoothed", FX_BLEND_SMOOTH, 3, {std::string("curve [") + CURVE + "] t0 env/3"}},
  };
  for (const Case& c : cases) {
    PaintSetup s = StepAndInstant(c.fx, c.display_mode);
    // FixY over the envelope's own range draws the same rows.
    s.env.min_level = 0.0f;
    s.env.max_level = 1.0f;
    PaintRig p(s);
    const PaintScene scene = p.Paint();
    Lines drawn;
    for (const std::string& d : scene.drawn) {
      const bool curve = d.compare(0, 4, "poly") == 0 || d.compare(0, 5, "curve") == 0;
      if (curve && d.find("box/1") == std::string::npos) drawn.push_back(d);
    }
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
}

TEST(PaintCurve, ZeroLineFromEdgeToEdge) {
  PaintSetup s = StepAndInstant(FX_OFF);
  s.env.start_level = -0.25f;  // the zero line rises to row 80
  PaintRig plain(s);
  EXPECT_EQ(plain.Paint().Starting("lines 0,"), Lines{"lines 0,80-8,80 env/1"});
  s.fx = FX_BLEND;
  PaintRig blended(s);
  EXPECT_EQ(blended.Paint().Starting("line 0,"), Lines{"line 0,80-7,80 env/1"});
}

// GDI+ makes no gradient between two coinciding points; the canvas back
// end with that rule.
class GradientRuleGfx : public CanvasGfx {
 public:
  int32_t GdipCreateLineBrushI(GfxHandle dc, const GfxPoint& from, const GfxPoint& to,
                               uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                               GfxHandle* brush) override {
    if (from.x == to.x && from.y == to.y) return 3;  // OutOfMemory, no brush
    return CanvasGfx::GdipCreateLineBrushI(dc, from, to, from_argb, to_argb, wrap_mode, brush);
  }
};

std::string Column(int32_t x, int32_t yc) {
  const int32_t top = yc < 100 ? yc : 100;
  return "fill " + std::to_string(x) + "," + std::to_string(top) + ",1," +
         std::to_string(100 - top) + " grad([0:100]shade>[0:" + std::to_string(yc) + "]env)/flipx";
}

Lines Columns() {
  const int32_t ys[8] = {100, 75, 75, 75, 75, 62, 50, 38};
  Lines out;
  for (int32_t x = 1; x < 8; ++x) out.push_back(Column(x, ys[x]));  // column 0 lies on the line
  return out;
}

Lines Plus(Lines a, const std::string& b) {
  a.push_back(b);
  return a;
}

TEST(PaintShading, ThreeModes) {
  const std::string whole = std::string("polygon [") + CURVE + " 8:100] mode0 grad([0:0]env>";
  struct Case {
    const char* name;
    int32_t fx;
    int32_t shade_x, shade_y;
    Lines drawn;
  } cases[] = {
      // Stage mode: stages 1, 3 and 4; stage 2 has no column. Each gradient
      // reaches the Shading colour at the stage's right end and its height.
      {"stages at 100%",
       FX_BLEND,
       100,
       100,
       {"polygon [1:100 1:75 2:75 3:100] mode0 grad([1:75]env>[3:100]shade)/flipx",
        "polygon [3:100 3:75 4:75 5:100] mode0 grad([3:75]env>[5:100]shade)/flipx",
        "polygon [5:100 5:62 6:50 7:38 8:100] mode0 grad([5:62]env>[8:112]shade)/flipx"}},
      // Gradients shorter than two pixels both ways are made two long.
      {"stages at 10% / 1%",
       FX_BLEND,
       10,
       1,
       {"polygon [1:100 1:75 2:75 3:100] mode0 grad([1:75]env>[3:77]shade)/flipx",
        "polygon [3:100 3:75 4:75 5:100] mode0 grad([3:75]env>[5:77]shade)/flipx",
        "polygon [5:100 5:62 6:50 7:38 8:100] mode0 grad([5:62]env>[7:64]shade)/flipx"}},
      {"stages at 0% / 1%: vertical only",
       FX_BLEND,
       0,
       1,
       {"polygon [1:100 1:75 2:75 3:100] mode0 grad([1:75]env>[1:77]shade)/flipx",
        "polygon [3:100 3:75 4:75 5:100] mode0 grad([3:75]env>[3:77]shade)/flipx",
        "polygon [5:100 5:62 6:50 7:38 8:100] mode0 grad([5:62]env>[5:64]shade)/flipx"}},
      {"stages at 0% / 0%: no gradient, no fill", FX_BLEND, 0, 0, {}},
      // Whole mode: one gradient over the fill, sx = 50 of the width.
      {"whole, X 1050", FX_BLEND, 1050, 100, {whole + "[4:100]shade)/flipx"}},
      {"whole, Y 1020", FX_BLEND, 100, 1020, {whole + "[8:20]shade)/flipx"}},
      {"whole, smoothed: no outline", FX_BLEND_SMOOTH, 1050, 1020, {whole + "[4:20]shade)/flipx"}},
      // Column mode: from the zero line to the curve, column by column.
      {"columns, blend: no outline", FX_BLEND, 1050, 2000, Columns()},
      {"columns, smoothed: outlined", FX_BLEND_SMOOTH, 100, 2000,
       Plus(Columns(), std::string("curve [") + CURVE + "] t0 env/1")},
  };
  GradientRuleGfx gfx;
  for (const Case& c : cases) {
    PaintSetup s = StepAndInstant(c.fx);
    PaintRig p(s, gfx);
    // Pin changes: initialise takes 0 / 0 for a new module's 100 / 100.
    p.rig.Change(EP_SHADE_X, c.shade_x);
    p.rig.Change(EP_SHADE_Y, c.shade_y);
    const PaintScene scene = p.Paint();
    Lines drawn = scene.Starting("polygon");
    for (const std::string& d : scene.Starting("fill")) {
      if (d.find("grad(") != std::string::npos) drawn.push_back(d);
    }
    for (const std::string& d : scene.Starting("curve")) {
      if (d.find("box/1") == std::string::npos) drawn.push_back(d);
    }
    EXPECT_EQ(drawn, c.drawn) << c.name;
    EXPECT_EQ(scene.faults, Lines{}) << c.name;
  }
}

}  // namespace
