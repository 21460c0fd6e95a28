// The host's canvas: what it records, what it rasterises, and the PNG it writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas/raster_canvas.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace modhost {
namespace {

// Drives RasterCanvas only through its GfxCanvas function table, passing the table itself as the
// first argument of every call, and then inspects what the canvas recorded, the pixels it drew,
// and the PNG it wrote. CanvasTest gives each test a 40 by 30 white image and one graphics handle.
// Its helpers make solid brushes and pens, read a pixel, and count the pixels of one colour in a
// column. Colours are ARGB words with alpha in the top byte, so WHITE, RED and BLUE are all fully
// opaque.
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t BLUE = 0xFF0000FFu;

// A white canvas with a GDI+ graphics object on it.
class CanvasTest : public ::testing::Test {
 protected:
  // The image is filled before the graphics object is made, so every test compares against white
  // and the call log always begins with gdip_create_graphics.
  CanvasTest() : canvas(40, 30) {
    canvas.Image().Fill(WHITE);
    t = canvas.Table();
    t->gdip_create_graphics(t, &graphics);
  }
  uint32_t Solid(uint32_t argb) {
    uint32_t brush = 0;
    // EXPECT rather than ASSERT: a failed creation is reported and the test carries on with handle
    // 0, which later calls should refuse.
    EXPECT_EQ(t->gdip_create_solid_fill(t, argb, &brush), GFX_OK);
    return brush;
  }
  uint32_t Pen(uint32_t argb, float width) {
    uint32_t pen = 0;
    EXPECT_EQ(t->gdip_create_pen(t, argb, width, GFX_UNIT_PIXEL, &pen), GFX_OK);
    return pen;
  }
  uint32_t At(int32_t x, int32_t y) { return canvas.Image().Pixel(x, y); }
  // Counts the pixels in column x that exactly equal argb. Across a horizontal line this measures
  // the line's thickness in rows.
  int32_t ColumnCount(int32_t x, uint32_t argb) {
    int32_t n = 0;
    for (int32_t y = 0; y < canvas.Image().Height(); ++y) n += At(x, y) == argb;
    return n;
  }

  RasterCanvas canvas;
  GfxCanvas* t;
  uint32_t graphics = 0;
};

TEST_F(CanvasTest, RecordsEachCallWithItsArgumentsAndTheHandleItMade) {
  const uint32_t brush = Solid(RED);
  const GfxPoint triangle[3] = {{1, 2}, {10, 2}, {5, 9}};
  t->gdip_fill_polygon(t, graphics, brush, triangle, 3, GFX_FILL_ALTERNATE);
  const uint16_t text[] = {'H', 'i', 0};
  const GfxRectF layout{3.0f, 0.0f, 30.0f, 0.0f};
  uint32_t family = 0, font = 0;
  // The family name is passed as UTF-16 and recorded as the plain text "Arial".
  t->gdip_create_font_family(t, reinterpret_cast<const uint16_t*>(u"Arial"), &family);
  t->gdip_create_font(t, family, 11.0f, GFX_FONT_REGULAR, GFX_UNIT_PIXEL, &font);
  // A count of 2 draws "Hi" without the terminating zero, and the recording holds exactly those
  // two characters.
  t->gdip_draw_string(t, graphics, text, 2, font, &layout, 0, brush);

  const auto& calls = canvas.Calls();
  // Six calls: the fixture's graphics, the solid fill, the polygon, the font family, the font and
  // the string. The font call at index 4 is not inspected.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].name, "gdip_create_graphics");
  EXPECT_EQ(calls[0].made, graphics);
  EXPECT_EQ(calls[1].name, "gdip_create_solid_fill");
  // Arguments are recorded as doubles, so the colour appears as its numeric value and handles
  // appear as their numbers.
  EXPECT_EQ(calls[1].args, (std::vector<double>{double(RED)}));
  EXPECT_EQ(calls[1].made, brush);
  EXPECT_EQ(calls[2].name, "gdip_fill_polygon");
  EXPECT_EQ(calls[2].args,
            (std::vector<double>{double(graphics), double(brush), 3, GFX_FILL_ALTERNATE}));
  ASSERT_EQ(calls[2].points.size(), 3u);
  EXPECT_EQ(calls[2].points[2].x, 5);
  EXPECT_EQ(calls[2].points[2].y, 9);
  EXPECT_EQ(calls[3].text, "Arial");
  EXPECT_EQ(calls[5].name, "gdip_draw_string");
  EXPECT_EQ(calls[5].text, "Hi");
  EXPECT_EQ(calls[5].args.back(), 0.0);  // layout height
}

TEST_F(CanvasTest, EveryEntryOfTheTableIsFilled) {
  // A null entry is a call the editor sees fail: something left undrawn.
  EXPECT_EQ(t->magic, GFX_CANVAS_MAGIC);
  // The table opens with a magic number and its own size, and the size must equal the struct the
  // test was compiled with.
  EXPECT_EQ(t->size, sizeof(GfxCanvas));
  const auto* bytes = reinterpret_cast<const unsigned char*>(t);
  // Every pointer-sized slot from the first function entry to the end of the struct is treated as
  // a function pointer. memcpy reads each slot as raw bytes, without treating the struct as an
  // array.
  for (size_t at = offsetof(GfxCanvas, gdip_create_graphics); at < sizeof(GfxCanvas);
       at += sizeof(void*)) {
    void* entry = nullptr;
    std::memcpy(&entry, bytes + at, sizeof entry);
    EXPECT_NE(entry, nullptr) << "entry at byte " << at;
  }
}

TEST_F(CanvasTest, ObjectsOfTheWrongKindOrDeletedAreRefused) {
  const uint32_t brush = Solid(RED);
  const uint32_t pen = Pen(RED, 1.0f);
  // A pen given where a brush is expected is refused with GFX_INVALID_PARAMETER, and so is a brush
  // given where a pen is expected.
  EXPECT_EQ(t->gdip_fill_rectangle(t, graphics, pen, 0, 0, 5, 5), GFX_INVALID_PARAMETER);
  EXPECT_EQ(t->gdip_draw_line(t, graphics, brush, 0, 0, 5, 5), GFX_INVALID_PARAMETER);
  EXPECT_EQ(t->gdip_delete_brush(t, brush), GFX_OK);
  // Once deleted, the brush handle is refused as well, and the white pixel at 2,2 shows that none
  // of the refused fills drew anything.
  EXPECT_EQ(t->gdip_fill_rectangle(t, graphics, brush, 0, 0, 5, 5), GFX_INVALID_PARAMETER);
  EXPECT_EQ(At(2, 2), WHITE);
  // A gradient between coincident points has no direction.
  const GfxPoint p{3, 3};
  uint32_t gradient = 0;
  EXPECT_NE(t->gdip_create_line_brush(t, &p, &p, RED, BLUE, GFX_WRAP_TILE, &gradient), GFX_OK);
}

TEST_F(CanvasTest, FilledRectangleCoversExactlyItsPixels) {
  // Default pixel offset, no smoothing: x 2..5, y 3..6, nothing around.
  EXPECT_EQ(t->gdip_fill_rectangle(t, graphics, Solid(RED), 2, 3, 4, 4), GFX_OK);
  for (int32_t y = 1; y < 9; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // With x 2 and width 4 the filled columns are 2 to 5; with y 3 and height 4 the rows are 3
      // to 6. The loop also checks a ring of pixels around the rectangle.
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      EXPECT_EQ(At(x, y), inside ? RED : WHITE) << x << "," << y;
    }
  }
}

TEST_F(CanvasTest, GdiFillRectAndLinesUseTheSelectedObjects) {
  // A COLORREF stores 0x00BBGGRR, so 0xFF in the low byte is red and the pixel reads back as ARGB
  // RED.
  const uint32_t brush = t->gdi_create_solid_brush(t, 0x000000FFu);  // COLORREF red
  const GfxRect rect{1, 1, 4, 3};
  // The right and bottom edges of {1, 1, 4, 3} are excluded, so the fill covers x 1..3 and y 1..2,
  // which the white checks at 4,2 and 3,3 confirm. The call returns 1 on success.
  EXPECT_EQ(t->user_fill_rect(t, &rect, brush), 1);
  EXPECT_EQ(At(1, 1), RED);
  EXPECT_EQ(At(3, 2), RED);
  EXPECT_EQ(At(4, 2), WHITE);
  EXPECT_EQ(At(3, 3), WHITE);
  // One-pixel pen, the end point excluded.
  const uint32_t pen = t->gdi_create_pen(t, GFX_PS_SOLID, 1, 0x00FF0000u);  // blue
  // Selecting returns the object that was selected before, here the stock pen, which is kept so it
  // can be selected again.
  const uint32_t stock = t->gdi_select_object(t, pen);
  EXPECT_NE(stock, 0u);
  t->gdi_move_to(t, 10, 20);
  t->gdi_line_to(t, 20, 20);
  EXPECT_EQ(At(10, 20), BLUE);
  EXPECT_EQ(At(19, 20), BLUE);
  EXPECT_EQ(At(20, 20), WHITE);
  // A pen that is still selected cannot be deleted. Selecting the stock pen back returns the pen,
  // and the second delete succeeds.
  EXPECT_EQ(t->gdi_delete_object(t, pen), 0) << "still selected";
  EXPECT_EQ(t->gdi_select_object(t, stock), pen);
  EXPECT_EQ(t->gdi_delete_object(t, pen), 1);
}

// A one-pixel line to a point far off the panel (an editor drawing extreme
// levels) draws what crosses the panel and returns, as GDI clips it.
TEST_F(CanvasTest, GdiLineFarOffThePanelDrawsItsVisiblePart) {
  const uint32_t pen = t->gdi_create_pen(t, GFX_PS_SOLID, 1, 0x00FF0000u);  // blue
  t->gdi_select_object(t, pen);
  t->gdi_move_to(t, 5, 10);
  // From 5,10 downward only rows 10 to 29 lie on the canvas: row 10 and the last row 29 are blue,
  // and row 9 above the start stays white.
  t->gdi_line_to(t, 5, 2000000000);
  t->gdi_move_to(t, -2000000000, 25);
  // The horizontal line spans the whole surface, so both end columns 0 and 39 are blue while the
  // row above stays white.
  t->gdi_line_to(t, 2000000000, 25);
  EXPECT_EQ(At(5, 10), BLUE);
  EXPECT_EQ(At(5, 29), BLUE);
  EXPECT_EQ(At(5, 9), WHITE);
  EXPECT_EQ(At(0, 25), BLUE);
  EXPECT_EQ(At(39, 25), BLUE);
  EXPECT_EQ(At(20, 24), WHITE);
}

TEST_F(CanvasTest, EvenOddPolygonLeavesTheInnerRingEmpty) {
  // An outer square and an inner one wound the same way, joined by a
  // zero-width cut: the non-zero rule would fill the inner one, the
  // alternate rule leaves it empty.
  const GfxPoint ring[] = {{2, 2}, {22, 2}, {22, 22}, {2, 22}, {2, 2},
                           {8, 8}, {16, 8}, {16, 16}, {8, 16}, {8, 8}};
  // GFX_FILL_ALTERNATE is the even-odd rule, under which the inner square is crossed twice and so
  // lies outside.
  EXPECT_EQ(t->gdip_fill_polygon(t, graphics, Solid(RED), ring, 10, GFX_FILL_ALTERNATE), GFX_OK);
  EXPECT_EQ(At(4, 4), RED);
  EXPECT_EQ(At(20, 12), RED);
  EXPECT_EQ(At(12, 12), WHITE);
  EXPECT_EQ(At(25, 12), WHITE);
}

// A polygon reaching far beyond the surface fills what lies on it.
TEST_F(CanvasTest, PolygonFarOffTheSurfaceFillsItsVisiblePart) {
  const GfxPoint far[] = {
      {-2000000000, 10}, {2000000000, 10}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
  EXPECT_EQ(t->gdip_fill_polygon(t, graphics, Solid(RED), far, 4, GFX_FILL_ALTERNATE), GFX_OK);
  // The top edge lies at y 10: the row above it stays white and the row below is red. Row 10
  // itself sits on the edge and is not checked.
  EXPECT_EQ(At(0, 9), WHITE);
  EXPECT_EQ(At(0, 11), RED);
  EXPECT_EQ(At(39, 29), RED);
}

TEST_F(CanvasTest, GradientTileFlipMirrorsBeyondItsEnd) {
  // Red at x 0, blue at x 10, mirrored: blue again at 10, red at 20.
  const GfxPoint from{0, 0}, to{10, 0};
  uint32_t gradient = 0;
  ASSERT_EQ(t->gdip_create_line_brush(t, &from, &to, RED, BLUE, GFX_WRAP_TILE, &gradient), GFX_OK);
  ASSERT_EQ(t->gdip_set_line_wrap_mode(t, gradient, GFX_WRAP_TILE_FLIP_X), GFX_OK);
  t->gdip_fill_rectangle(t, graphics, gradient, 0, 0, 40, 5);
  EXPECT_EQ(At(0, 2), RED);
  EXPECT_EQ(At(10, 2), BLUE);
  EXPECT_EQ(At(20, 2), RED);
  // Under TILE_FLIP_X, x 5 and x 15 lie at the same distance from the blue end at 10, so they get
  // the same colour.
  EXPECT_EQ(At(5, 2), At(15, 2)) << "mirror images about x 10";
  // A point halfway along is opaque but is an interpolated colour, neither of the two ends.
  EXPECT_EQ(At(5, 2) >> 24, 0xFFu);
  EXPECT_NE(At(5, 2), RED);
  EXPECT_NE(At(5, 2), BLUE);
  // Plain tiles restart: x 15 repeats x 5, x 19 is nearly blue again.
  ASSERT_EQ(t->gdip_set_line_wrap_mode(t, gradient, GFX_WRAP_TILE), GFX_OK);
  t->gdip_fill_rectangle(t, graphics, gradient, 0, 10, 40, 5);
  // Plain tiling has a period of 10, so x 12 matches x 2. Under flipping, x 12 would instead
  // mirror x 8, which the next check rules out.
  EXPECT_EQ(At(12, 12), At(2, 12));
  EXPECT_NE(At(12, 12), At(8, 2));
}

TEST_F(CanvasTest, GradientToTransparentKeepsItsHue) {
  // Opaque red fading to transparent black over white: the colours mix by
  // their opacity, so half way the fill is half-opaque red, not dark red.
  const GfxPoint from{0, 0}, to{10, 0};
  uint32_t gradient = 0;
  ASSERT_EQ(t->gdip_create_line_brush(t, &from, &to, RED, 0x00000000u, GFX_WRAP_TILE, &gradient),
            GFX_OK);
  t->gdip_fill_rectangle(t, graphics, gradient, 0, 0, 10, 5);
  const uint32_t middle = At(5, 2);  // half way along
  // Half-opaque red over white keeps red at 0xFF while green and blue fall to about half (0.5 ×
  // 255 ≈ 127). Mixing the colour channels without weighting them by opacity would darken the red
  // instead.
  EXPECT_EQ((middle >> 16) & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((middle >> 8) & 0xFF), 127, 2);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 127, 2);
}

TEST_F(CanvasTest, HalfTransparentColourBlendsWithWhatIsThere) {
  // Alpha 0x80 is about half, so red over white gives R 255 and G and B near 127. The result is
  // opaque because the white it lands on is opaque.
  t->gdip_fill_rectangle(t, graphics, Solid(0x80FF0000u), 0, 0, 10, 10);
  const uint32_t mixed = At(5, 5);
  EXPECT_EQ(mixed >> 24, 0xFFu);
  EXPECT_EQ((mixed >> 16) & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 127, 1);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 1);
}

TEST_F(CanvasTest, PenWidthSetsTheLinesThickness) {
  struct Case {
    float width;
    int32_t rows;
  };
  // Each case refills the canvas, draws one line along row 15, and counts the blue rows in column
  // 20: widths 1, 3 and 6 must give 1, 3 and 6 rows.
  for (const Case& c : {Case{1.0f, 1}, Case{3.0f, 3}, Case{6.0f, 6}}) {
    canvas.Image().Fill(WHITE);
    t->gdip_draw_line(t, graphics, Pen(BLUE, c.width), 0, 15, 39, 15);
    EXPECT_EQ(ColumnCount(20, BLUE), c.rows) << "width " << c.width;
  }
}

TEST_F(CanvasTest, CurveOfTensionZeroIsThePolylineThroughItsPoints) {
  const GfxPoint points[] = {{0, 20}, {20, 0}, {39, 20}};
  // With zero tension the curve is two straight segments: (0,20)–(20,0) passes through 10,10, and
  // (20,0)–(39,20) passes through about 30,10. The point 20,10 below the apex lies on neither.
  t->gdip_draw_curve(t, graphics, Pen(BLUE, 1.0f), points, 3, 0.0f);
  EXPECT_EQ(At(10, 10), BLUE);
  EXPECT_EQ(At(20, 0), BLUE);
  EXPECT_EQ(At(30, 10), BLUE);
  EXPECT_EQ(At(20, 10), WHITE);
}

TEST_F(CanvasTest, SmoothingGivesEdgesPartialCoverage) {
  const GfxPoint triangle[] = {{0, 0}, {30, 0}, {0, 30}};
  // The high-quality pixel offset alone does not smooth: 14,15 sits on the diagonal edge yet must
  // be fully red or fully white.
  t->gdip_set_pixel_offset_mode(t, graphics, GFX_PIXEL_OFFSET_HIGH_QUALITY);
  t->gdip_fill_polygon(t, graphics, Solid(RED), triangle, 3, GFX_FILL_ALTERNATE);
  EXPECT_TRUE(At(14, 15) == RED || At(14, 15) == WHITE) << "hard edge without smoothing";
  canvas.Image().Fill(WHITE);
  t->gdip_set_smoothing_mode(t, graphics, GFX_SMOOTHING_ANTI_ALIAS);
  t->gdip_fill_polygon(t, graphics, Solid(RED), triangle, 3, GFX_FILL_ALTERNATE);
  EXPECT_EQ(At(5, 5), RED);
  EXPECT_NE(At(14, 15), RED);
  EXPECT_NE(At(14, 15), WHITE);
}

TEST_F(CanvasTest, TextDrawsDarkPixelsInsideItsBox) {
  // Without a loaded font no glyphs can be drawn, so the rest of the test would mean nothing.
  ASSERT_TRUE(canvas.FontLoaded());
  uint32_t family = 0, font = 0;
  ASSERT_EQ(t->gdip_create_font_family(t, reinterpret_cast<const uint16_t*>(u"Arial"), &family),
            GFX_OK);
  ASSERT_EQ(t->gdip_create_font(t, family, 11.0f, GFX_FONT_REGULAR, GFX_UNIT_PIXEL, &font), GFX_OK);
  const GfxRectF layout{2.0f, 2.0f, 36.0f, 0.0f};
  const uint16_t text[] = {'W', 'M', 'W'};
  ASSERT_EQ(t->gdip_draw_string(t, graphics, text, 3, font, &layout, 0, Solid(0xFF000000u)),
            GFX_OK);
  int32_t dark_inside = 0, dark_outside = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      // A pixel is dark when its low (blue) byte is below 0x80. White has 0xFF there and the black
      // text has 0.
      const bool dark = (At(x, y) & 0xFF) < 0x80;
      // The layout has zero height, so the test bounds the text to rows 2 to 15, which an 11-pixel
      // font fits inside.
      const bool inside = x >= 2 && x < 38 && y >= 2 && y < 16;
      (inside ? dark_inside : dark_outside) += dark;
    }
  }
  EXPECT_GT(dark_inside, 10);
  EXPECT_EQ(dark_outside, 0);
  // GDI text in its text colour, centred on x.
  canvas.Image().Fill(WHITE);
  // The font must be selected into the context before gdi_text_out will use it.
  t->gdi_select_object(t, t->gdi_create_font(t, -10, "Terminal"));
  t->gdi_set_text_align(t, GFX_TA_CENTER | GFX_TA_TOP);
  // Centre alignment at x 20 places dark pixels on both sides of column 20.
  t->gdi_text_out(t, 20, 10, "II", 2);
  int32_t left = 0, right = 0;
  for (int32_t y = 10; y < 22; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      if ((At(x, y) & 0xFF) < 0x80) ++(x < 20 ? left : right);
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(CanvasTest, MenuAnswersWithTheQueuedChoicesByIdOrLabelPath) {
  const uint32_t menu = t->menu_create_popup(t);
  const uint32_t shapes = t->menu_create_popup(t);
  t->menu_append(t, shapes, GFX_MF_STRING, 10, "LINEAR");
  t->menu_append(t, shapes, GFX_MF_STRING | GFX_MF_CHECKED, 11, "EXP");
  t->menu_append(t, menu, GFX_MF_STRING | GFX_MF_POPUP, shapes, "Shapes");
  t->menu_append(t, menu, GFX_MF_SEPARATOR, 0, nullptr);
  t->menu_append(t, menu, GFX_MF_STRING, 40, "&Close");
  // Queued choices answer the next menu_track calls in order. A choice is either an item id or a
  // label path, and the spaces around '>' in "Shapes > EXP" still match the item recorded as
  // "Shapes>EXP".
  canvas.QueueMenuChoice({0, "Shapes > EXP"});
  canvas.QueueMenuChoice({40, ""});
  canvas.QueueMenuChoice({0, "Shapes>CUBIC"});
  const uint32_t flags = GFX_TPM_RETURNCMD | GFX_TPM_NONOTIFY;
  // With RETURNCMD the call returns the chosen item's id, 11 for EXP. An unknown path, or an empty
  // queue, returns 0.
  EXPECT_EQ(t->menu_track(t, menu, flags, 5, 6), 11);
  EXPECT_EQ(t->menu_track(t, menu, flags, 5, 6), 40);
  EXPECT_EQ(t->menu_track(t, menu, flags, 5, 6), 0) << "no such item";
  EXPECT_EQ(t->menu_track(t, menu, flags, 5, 6), 0) << "nothing queued: dismissed";

  const auto& shown = canvas.ShownMenus();
  // All four tracks are recorded as shown menus, including the unmatched one and the dismissed
  // one.
  ASSERT_EQ(shown.size(), 4u);
  // Five items: the popup "Shapes", its two children listed by path, the separator shown as "-",
  // and "Close" with its '&' marker removed.
  ASSERT_EQ(shown[0].items.size(), 5u);
  EXPECT_EQ(shown[0].items[0].path, "Shapes");
  EXPECT_EQ(shown[0].items[2].path, "Shapes>EXP");
  EXPECT_TRUE(shown[0].items[2].checked);
  EXPECT_EQ(shown[0].items[3].path, "-");
  EXPECT_EQ(shown[0].items[4].path, "Close");
  EXPECT_EQ(shown[0].x, 5);

  // Destroying the menu takes its submenu with it.
  EXPECT_EQ(t->menu_destroy(t, menu), 1);
  // The submenu was destroyed with its parent, so appending to it fails with 0.
  EXPECT_EQ(t->menu_append(t, shapes, GFX_MF_STRING, 12, "STEP"), 0);
}

TEST_F(CanvasTest, PngIsWrittenAndReadsBack) {
  t->gdip_fill_rectangle(t, graphics, Solid(RED), 0, 0, 20, 30);
  const std::string path = std::string(HOST_TEST_DIR) + "/canvas_test.png";
  std::string error;
  // SavePng returns false on failure and fills error, which the assertion then prints.
  ASSERT_TRUE(canvas.SavePng(path, &error)) << error;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  // In stbi_load's RGBA layout, pixel x,y starts at byte (y × 40 + x) × 4. At 5,5, inside the red
  // fill, R is 0xFF and G is 0; at 30,5, outside the fill, white gives G 0xFF.
  const unsigned char* left = pixels + (5 * 40 + 5) * 4;
  const unsigned char* right = pixels + (5 * 40 + 30) * 4;
  EXPECT_EQ(left[0], 0xFF);
  EXPECT_EQ(left[1], 0x00);
  EXPECT_EQ(right[1], 0xFF);
  stbi_image_free(pixels);
  std::remove(path.c_str());
  // Writing into a folder that does not exist fails, and the error message names the path that
  // failed.
  EXPECT_FALSE(canvas.SavePng("/nonexistent-folder/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
}  // namespace modhost
