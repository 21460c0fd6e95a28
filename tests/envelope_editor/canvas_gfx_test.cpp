// The canvas back end: every operation reaches the canvas entry of the same
// name with its arguments and returns the canvas's answer; without a canvas,
// or without the entry, the operation fails and nothing is called.
#include "canvas_gfx.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "recording_canvas.h"

namespace {

using Call = std::function<int64_t(Gfx&, GfxHandle dc)>;

// One forwarded operation of the back end. `call` takes the handle, so each test can pass a live
// canvas, 0 or a damaged canvas. `expected` must be the only entry in the canvas's record after a
// live call.
struct ForwardCase {
  const char* expected;  // the canvas's record of the call
  Call call;
  int64_t answer;   // what the operation returns from the recording canvas
  int64_t failure;  // what it returns without a canvas
};

// Points shared by the polygon, curve and polyline cases. A case that passes a count of 2 uses
// only the first two, which is why its expected record lists two pairs.
const GfxPoint PTS[3] = {{1, 2}, {3, 4}, {5, 6}};

// Each create case fills its out-handle with 99 first. The expected answer 1 must therefore come
// from the canvas, and a failure of 0 means the back end cleared the handle rather than leaving it
// as it was.
const ForwardCase CASES[] = {
    {"gdip_create_graphics()->1",
     [](Gfx& g, GfxHandle dc) {
       // The status and the handle are folded into one number: h on GFX_OK, otherwise -h - 1. A
       // failure of -1 therefore means a non-OK status with the handle set to 0 (-0 - 1).
       GfxHandle h = 99;
       const int32_t status = g.GdipCreateFromHDC(dc, &h);
       return status == GFX_OK ? int64_t{h} : -int64_t{h} - 1;
     },
     1, -1},
    {"gdip_delete_graphics(7)", [](Gfx& g, GfxHandle dc) { return g.GdipDeleteGraphics(dc, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_set_smoothing_mode(7,4)",
     [](Gfx& g, GfxHandle dc) { return g.GdipSetSmoothingMode(dc, 7, 4); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_set_pixel_offset_mode(7,2)",
     [](Gfx& g, GfxHandle dc) { return g.GdipSetPixelOffsetMode(dc, 7, 2); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_set_interpolation_mode(7,7)",
     [](Gfx& g, GfxHandle dc) { return g.GdipSetInterpolationMode(dc, 7, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_create_solid_fill(80ff0000)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       // The status is ignored here; only the handle is compared.
       g.GdipCreateSolidFill(dc, 0x80FF0000u, &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_create_line_brush([1:2],[3:4],ff00ff00,ff0000ff,0)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       g.GdipCreateLineBrushI(dc, PTS[0], PTS[1], 0xFF00FF00u, 0xFF0000FFu, GFX_WRAP_TILE, &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_set_line_wrap_mode(7,1)",
     [](Gfx& g, GfxHandle dc) { return g.GdipSetLineWrapMode(dc, 7, GFX_WRAP_TILE_FLIP_X); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_delete_brush(7)", [](Gfx& g, GfxHandle dc) { return g.GdipDeleteBrush(dc, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_create_pen(ff123456,1.5,0)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       g.GdipCreatePen1(dc, 0xFF123456u, 1.5f, GFX_UNIT_WORLD, &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_delete_pen(7)", [](Gfx& g, GfxHandle dc) { return g.GdipDeletePen(dc, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_fill_rectangle(7,8,1,2,30,40)",
     [](Gfx& g, GfxHandle dc) { return g.GdipFillRectangleI(dc, 7, 8, 1, 2, 30, 40); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_fill_polygon(7,8,[1:2 3:4 5:6],0)",
     [](Gfx& g, GfxHandle dc) { return g.GdipFillPolygonI(dc, 7, 8, PTS, 3, GFX_FILL_ALTERNATE); },
     0, GFX_INVALID_PARAMETER},
    {"gdip_draw_line(7,8,1,2,3,4)",
     [](Gfx& g, GfxHandle dc) { return g.GdipDrawLineI(dc, 7, 8, 1, 2, 3, 4); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_draw_curve(7,8,[1:2 3:4],0.5)",
     [](Gfx& g, GfxHandle dc) { return g.GdipDrawCurve2I(dc, 7, 8, PTS, 2, 0.5f); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_create_font_family(Arial)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       g.GdipCreateFontFamilyFromName(dc, u"Arial", &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_create_font(7,11,0,2)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       g.GdipCreateFont(dc, 7, 11.0f, GFX_FONT_REGULAR, GFX_UNIT_PIXEL, &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_delete_font(7)", [](Gfx& g, GfxHandle dc) { return g.GdipDeleteFont(dc, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_delete_font_family(7)",
     [](Gfx& g, GfxHandle dc) { return g.GdipDeleteFontFamily(dc, 7); }, 0, GFX_INVALID_PARAMETER},
    {"gdip_create_string_format(0,0)->1",
     [](Gfx& g, GfxHandle dc) {
       GfxHandle h = 99;
       g.GdipCreateStringFormat(dc, 0, GFX_LANG_NEUTRAL, &h);
       return int64_t{h};
     },
     1, 0},
    {"gdip_set_string_format_align(7,1)",
     [](Gfx& g, GfxHandle dc) { return g.GdipSetStringFormatAlign(dc, 7, GFX_ALIGN_CENTER); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_delete_string_format(7)",
     [](Gfx& g, GfxHandle dc) { return g.GdipDeleteStringFormat(dc, 7); }, 0,
     GFX_INVALID_PARAMETER},
    {"gdip_draw_string(7,Time,4,8,3,0,132,0,9,10)",
     [](Gfx& g, GfxHandle dc) {
       // The length passed is 4, so the record shows only "Time" of "Time:1". The rectangle's four
       // values and the last two arguments follow it in order.
       return g.GdipDrawString(dc, 7, u"Time:1", 4, 8, GfxRectF{3.0f, 0.0f, 132.0f, 0.0f}, 9, 10);
     },
     0, GFX_INVALID_PARAMETER},
    {"gdi_create_solid_brush(ff00)->1",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.CreateSolidBrush(dc, 0xFF00u)}; }, 1, 0},
    {"gdi_create_pen(0,3,ff)->1",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.CreatePen(dc, GFX_PS_SOLID, 3, 0xFFu)}; }, 1, 0},
    {"gdi_select_object(7)", [](Gfx& g, GfxHandle dc) { return int64_t{g.SelectObject(dc, 7)}; },
     100, 0},
    {"gdi_delete_object(7)", [](Gfx& g, GfxHandle dc) { return int64_t{g.DeleteObject(dc, 7)}; }, 1,
     0},
    {"gdi_move_to(1,2)", [](Gfx& g, GfxHandle dc) { return int64_t{g.MoveToEx(dc, 1, 2)}; }, 1, 0},
    {"gdi_line_to(3,4)", [](Gfx& g, GfxHandle dc) { return int64_t{g.LineTo(dc, 3, 4)}; }, 1, 0},
    {"gdi_polygon([1:2 3:4 5:6])",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.Polygon(dc, PTS, 3)}; }, 1, 0},
    {"gdi_polyline([1:2 3:4])",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.Polyline(dc, PTS, 2)}; }, 1, 0},
    {"gdi_create_font(-10,Terminal)->1",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.CreateFontIndirectA(dc, -10, "Terminal")}; }, 1,
     0},
    {"gdi_set_text_color(ffffff)",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.SetTextColor(dc, 0xFFFFFFu)}; }, 0, 0xFFFFFFFF},
    {"gdi_set_bk_mode(1)",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.SetBkMode(dc, GFX_BK_TRANSPARENT)}; }, 2, 0},
    {"gdi_set_text_align(6)",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.SetTextAlign(dc, GFX_TA_CENTER)}; }, 0,
     0xFFFFFFFF},
    {"gdi_text_out(3,0,Total,5)",
     [](Gfx& g, GfxHandle dc) { return int64_t{g.TextOutA(dc, 3, 0, "Total Time", 5)}; }, 1, 0},
    {"user_fill_rect(0,1,200,100,7)",
     [](Gfx& g, GfxHandle dc) {
       return int64_t{g.FillRect(dc, GfxRect{0, 1, 200, 100}, 7)};
     },
     1, 0},
    {"menu_create_popup()->1", [](Gfx& g, GfxHandle w) { return int64_t{g.CreatePopupMenu(w)}; }, 1,
     0},
    {"menu_append(7,16,8,Shapes)",
     [](Gfx& g, GfxHandle w) { return int64_t{g.AppendMenuA(w, 7, GFX_MF_POPUP, 8, "Shapes")}; }, 1,
     0},
    {"menu_track(7,384,30,40)",
     [](Gfx& g, GfxHandle w) {
       // The record expects the OR of the two flags to print as 384. The answer 1000 is the
       // menu_choice the first test gives the canvas.
       return int64_t{g.TrackPopupMenuEx(w, 7, GFX_TPM_RETURNCMD | GFX_TPM_NONOTIFY, 30, 40)};
     },
     1000, 0},
    {"menu_destroy(7)", [](Gfx& g, GfxHandle w) { return int64_t{g.DestroyMenu(w, 7)}; }, 1, 0},
};

// The back end receives only this number and must find the canvas through it.
GfxHandle HandleOf(RecordingCanvas& canvas) { return static_cast<GfxHandle>(canvas.Dc()); }

// A fresh back end and canvas per case keep the record to exactly the one call under test.
TEST(CanvasGfx, EveryOperationReachesItsEntry) {
  for (const ForwardCase& c : CASES) {
    CanvasGfx gfx;
    RecordingCanvas canvas;
    canvas.menu_choice = 1000;
    EXPECT_EQ(c.call(gfx, HandleOf(canvas)), c.answer) << c.expected;
    EXPECT_EQ(canvas.calls, std::vector<std::string>{c.expected});
  }
}

TEST(CanvasGfx, NoCanvasNoCall) {
  for (const ForwardCase& c : CASES) {
    CanvasGfx gfx;
    RecordingCanvas canvas;
    // Handle 0 must fail with the case's failure value.
    EXPECT_EQ(c.call(gfx, 0), c.failure) << "context 0: " << c.expected;

    // With the table's mark cleared, the handle points at something that is not a canvas, and the
    // operation must fail without calling anything.
    canvas.table.magic = 0;  // not a canvas
    EXPECT_EQ(c.call(gfx, HandleOf(canvas)), c.failure) << "no mark: " << c.expected;
    EXPECT_TRUE(canvas.calls.empty()) << c.expected;
  }
}

TEST(CanvasGfx, EntriesMissingFromTheTableFail) {
  for (const ForwardCase& c : CASES) {
    CanvasGfx gfx;
    // A host built with a table that ends before every entry.
    RecordingCanvas older;
    // A table size equal to the offset of gdip_create_graphics declares a table that ends before
    // that entry. Every operation must fail on it and call nothing.
    older.table.size = offsetof(GfxCanvas, gdip_create_graphics);
    EXPECT_EQ(c.call(gfx, HandleOf(older)), c.failure) << "short table: " << c.expected;
    EXPECT_TRUE(older.calls.empty()) << c.expected;
  }
  // A table that leaves one entry null.
  CanvasGfx gfx;
  RecordingCanvas canvas;
  // Only the nulled entry fails. The curve entry beside it still forwards, and its record shows
  // all three points and the tension 0.0 printed as 0.
  canvas.table.gdip_draw_line = nullptr;
  EXPECT_EQ(gfx.GdipDrawLineI(HandleOf(canvas), 1, 2, 0, 0, 5, 5), GFX_INVALID_PARAMETER);
  EXPECT_EQ(gfx.GdipDrawCurve2I(HandleOf(canvas), 1, 2, PTS, 3, 0.0f), GFX_OK);
  EXPECT_EQ(canvas.calls, std::vector<std::string>{"gdip_draw_curve(1,2,[1:2 3:4 5:6],0)"});
}

// Startup takes no device context; the only check on the token is that it is nonzero.
TEST(CanvasGfx, StartupNeedsNoCanvas) {
  CanvasGfx gfx;
  uint32_t token = 0;
  EXPECT_EQ(gfx.GdiplusStartup(&token, GfxStartupInput{}), GFX_OK);
  EXPECT_NE(token, 0u);
  gfx.GdiplusShutdown(token);
}

// For the rectangle (98,48)-(103,54), the left and top edges are inside and x = 103 and y = 54 are
// outside, so (102,53) is the last point inside.
TEST(CanvasGfx, PointInRectangleExcludesRightAndBottom) {
  CanvasGfx gfx;
  const GfxRect r{98, 48, 103, 54};
  EXPECT_TRUE(gfx.PtInRect(r, {98, 48}));
  EXPECT_TRUE(gfx.PtInRect(r, {102, 53}));
  EXPECT_FALSE(gfx.PtInRect(r, {103, 50}));
  EXPECT_FALSE(gfx.PtInRect(r, {100, 54}));
  EXPECT_FALSE(gfx.PtInRect(r, {97, 50}));
  EXPECT_FALSE(gfx.PtInRect(r, {100, 47}));
}

}  // namespace
