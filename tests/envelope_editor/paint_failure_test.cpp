// Paints that cannot draw everything: a drawing object that cannot be made
// leaves its element undrawn and is never handed on; "Display Active" OFF
// draws nothing yet commits; settings a patch can hold draw safely; every
// object made in a paint is deleted (and selected out) before it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "paint_rig.h"

namespace {

using Lines = std::vector<std::string>;

// The canvas back end with one creation failing, as the platform fails it:
// an error status, and on the GDI side a null handle. The handle a failed
// GDI+ creation leaves behind is garbage, so only its status may count.
class FailingGfx : public CanvasGfx {
 public:
  explicit FailingGfx(std::string failing) : m_failing(std::move(failing)) {}

  int32_t GdipCreateFromHDC(GfxHandle dc, GfxHandle* out) override {
    return Fails("GdipCreateFromHDC", out) ? 1 : CanvasGfx::GdipCreateFromHDC(dc, out);
  }
  int32_t GdipCreateSolidFill(GfxHandle dc, uint32_t argb, GfxHandle* out) override {
    return Fails("GdipCreateSolidFill", out) ? 1 : CanvasGfx::GdipCreateSolidFill(dc, argb, out);
  }
  int32_t GdipCreateLineBrushI(GfxHandle dc, const GfxPoint& from, const GfxPoint& to, uint32_t a,
                               uint32_t b, int32_t wrap, GfxHandle* out) override {
    return Fails("GdipCreateLineBrushI", out)
               ? 1
               : CanvasGfx::GdipCreateLineBrushI(dc, from, to, a, b, wrap, out);
  }
  int32_t GdipCreatePen1(GfxHandle dc, uint32_t argb, float width, int32_t unit,
                         GfxHandle* out) override {
    return Fails("GdipCreatePen1", out) ? 1 : CanvasGfx::GdipCreatePen1(dc, argb, width, unit, out);
  }
  int32_t GdipCreateFontFamilyFromName(GfxHandle dc, const char16_t* name,
                                       GfxHandle* out) override {
    // FontFamilyNotFound: a system without the family or a replacement.
    return Fails("GdipCreateFontFamilyFromName", out)
               ? 14
               : CanvasGfx::GdipCreateFontFamilyFromName(dc, name, out);
  }
  int32_t GdipCreateFont(GfxHandle dc, GfxHandle family, float size, int32_t style, int32_t unit,
                         GfxHandle* out) override {
    return Fails("GdipCreateFont", out)
               ? 1
               : CanvasGfx::GdipCreateFont(dc, family, size, style, unit, out);
  }
  int32_t GdipCreateStringFormat(GfxHandle dc, int32_t flags, int32_t language,
                                 GfxHandle* out) override {
    return Fails("GdipCreateStringFormat", out)
               ? 1
               : CanvasGfx::GdipCreateStringFormat(dc, flags, language, out);
  }
  GfxHandle CreateSolidBrush(GfxHandle dc, uint32_t colour) override {
    return m_failing == "CreateSolidBrush" ? 0 : CanvasGfx::CreateSolidBrush(dc, colour);
  }
  GfxHandle CreatePen(GfxHandle dc, int32_t style, int32_t width, uint32_t colour) override {
    return m_failing == "CreatePen" ? 0 : CanvasGfx::CreatePen(dc, style, width, colour);
  }
  GfxHandle CreateFontIndirectA(GfxHandle dc, int32_t height, const char* face) override {
    return m_failing == "CreateFontIndirectA" ? 0
                                              : CanvasGfx::CreateFontIndirectA(dc, height, face);
  }

 private:
  bool Fails(const char* name, GfxHandle* out) {
    if (m_failing != name) return false;
    if (out) *out = 0xBAD;
    return true;
  }
  std::string m_failing;
};

// The kinds of drawing in a scene: the first word of each line, and "text"
// for either text call.
std::vector<std::string> Kinds(const PaintScene& scene) {
  std::vector<std::string> kinds;
  for (const std::string& d : scene.drawn) {
    std::string kind = d.substr(0, d.find(' '));
    if (kind == "string") kind = "text";
    if (kind == "smoothing" || kind == "pixel_offset" || kind == "interpolation") continue;
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

TEST(PaintFailure, AnObjectThatCannotBeMadeLeavesOnlyItsElementsUndrawn) {
  struct Case {
    int32_t fx;
    const char* failing;
    Lines kinds;  // what is still drawn
  } cases[] = {
      {FX_OFF, "", {"fill", "lines", "polygon", "polyline", "text"}},
      {FX_OFF, "CreateSolidBrush", {"lines", "polyline", "text"}},
      {FX_OFF, "CreatePen", {"fill", "text"}},
      {FX_OFF, "CreateFontIndirectA", {"fill", "lines", "polygon", "polyline"}},
      {FX_BLEND, "", {"curve", "fill", "line", "polygon", "text"}},
      {FX_BLEND, "GdipCreateSolidFill", {"curve", "line", "polygon"}},
      {FX_BLEND, "GdipCreateLineBrushI", {"curve", "fill", "line", "text"}},
      {FX_BLEND, "GdipCreatePen1", {"fill", "polygon", "text"}},
      {FX_BLEND_SMOOTH, "GdipCreateFontFamilyFromName", {"curve", "fill", "line", "polygon"}},
      {FX_BLEND_SMOOTH, "GdipCreateFont", {"curve", "fill", "line", "polygon"}},
      {FX_BLEND_SMOOTH, "GdipCreateStringFormat", {"curve", "fill", "line", "polygon"}},
      {FX_BLEND, "GdipCreateFromHDC", {}},
  };
  for (const Case& c : cases) {
    FailingGfx gfx(c.failing);
    PaintSetup s;
    s.fx = c.fx;
    s.screen_info = SCREEN_INFO_ALL;
    s.display_active = DISPLAY_ZOOM;
    PaintRig p(s, gfx);
    p.GrabNode(3);
    const PaintScene scene = p.Paint();
    EXPECT_EQ(Kinds(scene), c.kinds) << c.failing;
    // Nothing used that was not made, nothing left behind.
    EXPECT_EQ(scene.faults, Lines{}) << c.failing;
    // Whatever was drawn, the nodes are measured and the edit committed.
    EXPECT_EQ(p.rig.Gui().Node(2).x, 0.25f) << c.failing;
    EXPECT_EQ(p.rig.Gui().Dirty(), 0) << c.failing;
  }
}

// A font family that does not exist never reaches the font.
TEST(PaintFailure, MissingFontFamilyIsNotHandedToTheFont) {
  FailingGfx gfx("GdipCreateFontFamilyFromName");
  PaintSetup s;
  s.fx = FX_BLEND;
  s.screen_info = SCREEN_INFO_ALL;
  PaintRig p(s, gfx);
  p.GrabNode(1);
  p.Paint();
  for (const std::string& call : p.canvas.calls) {
    EXPECT_EQ(call.find("gdip_create_font("), std::string::npos) << call;
    EXPECT_EQ(call.find("gdip_draw_string("), std::string::npos) << call;
  }
}

TEST(PaintFailure, DisplayOffDrawsNothingButMeasuresTotalsAndCommits) {
  for (const int32_t fx : {FX_OFF, FX_BLEND_SMOOTH}) {
    PaintSetup s;
    s.fx = fx;
    s.display_active = DISPLAY_OFF;
    PaintRig p(s);
    p.rig.Gui().SelectNode(2);
    p.rig.ChangeFloat(EP_STAGE_TIME, 3.75f);  // stage 2: 0.375, the total 1.25
    p.rig.ClearRecords();
    const PaintScene scene = p.Paint();
    EXPECT_EQ(p.canvas.calls, Lines{}) << fx;
    EXPECT_EQ(p.rig.Float(EP_TOTAL_TIME), 12.5f) << fx;
    EXPECT_EQ(p.rig.Text(0),
              TextOf(With(DefaultEnvelope(), [](EnvelopeData& d) { d.time[1] = 0.375f; })))
        << fx;
  }
}

// Values no editor writes but a patch or a connected module can: nothing
// of them may crash the paint or leave an object behind.
TEST(PaintFailure, OddSettingsDrawSafely) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(PaintSetup&)> set;
  } cases[] = {
      {"huge levels", [](PaintSetup& s) { s.env.level[2] = 3e38f; }},
      {"infinite and NaN levels",
       [&](PaintSetup& s) {
         s.env.level[1] = inf;
         s.env.level[4] = nan;
       }},
      {"negative and NaN times",
       [&](PaintSetup& s) {
         s.env.time[2] = -0.5f;
         s.env.time[5] = nan;
       }},
      {"sustain and repeat beyond the nodes",
       [](PaintSetup& s) {
         s.env.sustain_node = 40;
         s.env.repeat_node = -7;
       }},
      {"shape beyond the list", [](PaintSetup& s) { s.env.shape[3] = 300; }},
      {"huge box size", [](PaintSetup& s) { s.box_size = 0x7FFFFFF0; }},
      {"negative box size", [](PaintSetup& s) { s.box_size = -9; }},
      {"huge shading",
       [](PaintSetup& s) {
         s.shade_x = 0x7FFFFFFF;
         s.shade_y = 0x7FFFFFF;
       }},
      {"negative shading",
       [](PaintSetup& s) {
         s.shade_x = -500;
         s.shade_y = -3000;
       }},
      {"huge whole shading",
       [](PaintSetup& s) {
         s.shade_x = 0x7FFFFFFF;
         s.shade_y = 5;
       }},
      {"huge column shading", [](PaintSetup& s) { s.shade_y = 0x7FFFFFFF; }},
      {"no width", [](PaintSetup& s) { s.width = 0; }},
      {"no height", [](PaintSetup& s) { s.height = 0; }},
      {"wider than 800", [](PaintSetup& s) { s.width = 5000; }},
      {"display mode beyond the list", [](PaintSetup& s) { s.display_mode = -1; }},
      {"FX mode beyond the list", [](PaintSetup& s) { s.fx = 9; }},
  };
  for (const Case& c : cases) {
    for (const int32_t fx : {FX_OFF, FX_BLEND_SMOOTH}) {
      PaintSetup s;
      s.fx = fx;
      s.display_active = DISPLAY_ZOOM;
      s.screen_info = SCREEN_INFO_ALL;
      c.set(s);
      PaintRig p(s);
      p.rig.Gui().SelectNode(3);
      const PaintScene scene = p.Paint();
      EXPECT_EQ(scene.faults, Lines{}) << c.name << ", fx " << fx;
      EXPECT_FALSE(scene.drawn.empty()) << c.name << ", fx " << fx;
    }
  }
}

// Every rendering, line style, shading mode and layout.
TEST(PaintFailure, EveryObjectIsDeletedAndSelectedOut) {
  for (const int32_t fx : {FX_OFF, FX_BLEND, FX_BLEND_SMOOTH}) {
    for (const int32_t mode : {0, 1, 3, 6}) {
      for (const int32_t active : {DISPLAY_ON, DISPLAY_ZOOM}) {
        for (const int32_t shade_y : {100, 1100, 2000}) {
          PaintSetup s;
          s.fx = fx;
          s.display_mode = mode;
          s.display_active = active;
          s.shade_y = shade_y;
          s.screen_info = SCREEN_INFO_ALL;
          s.env.sustain_node = 4;
          s.env.repeat_node = 2;
          PaintRig p(s);
          p.GrabNode(5);
          const PaintScene scene = p.Paint();
          EXPECT_EQ(scene.faults, Lines{})
              << fx << " mode " << mode << " active " << active << " shade " << shade_y;
        }
      }
    }
  }
}

}  // namespace
