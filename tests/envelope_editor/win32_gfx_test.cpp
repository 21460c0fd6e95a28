// The Windows back end on the real GDI+, GDI and window manager, drawing
// into a memory bitmap.
#include "win32_gfx.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "gui_cases.h"
#include "gui_rig.h"

namespace {

// A 40 x 20 bitmap selected into a memory device context.
class MemoryDc {
 public:
  MemoryDc() {
    m_dc = CreateCompatibleDC(nullptr);
    // A negative biHeight makes the bitmap top-down, so Pixel(x, y) uses the same top-left origin
    // as the drawing calls.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    // The bitmap that was selected before is kept so the destructor can put it back; the new
    // bitmap is deleted only after that.
    m_old = SelectObject(m_dc, m_bitmap);
  }
  ~MemoryDc() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  GfxHandle Handle() const { return static_cast<GfxHandle>(reinterpret_cast<uintptr_t>(m_dc)); }
  COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  void* m_bits = nullptr;
};

TEST(Win32Gfx, GdiplusStartsAndDrawsIntoADeviceContext) {
  Win32Gfx gfx;
  uint32_t token = 0;
  // GDI+ must be started before any GDI+ call. The token is passed to GdiplusShutdown only after
  // the inner block has destroyed the device context.
  ASSERT_EQ(gfx.GdiplusStartup(&token, GfxStartupInput{}), GFX_OK);
  EXPECT_NE(token, 0u);
  {
    MemoryDc dc;
    GfxHandle graphics = 0, brush = 0;
    ASSERT_EQ(gfx.GdipCreateFromHDC(dc.Handle(), &graphics), GFX_OK);
    // The colour is ARGB: 0xFF0000FF is opaque blue, read back as RGB(0, 0, 255). Pixel (15, 5)
    // lies outside the 10 x 10 fill and stays black.
    ASSERT_EQ(gfx.GdipCreateSolidFill(dc.Handle(), 0xFF0000FFu, &brush), GFX_OK);
    EXPECT_EQ(gfx.GdipFillRectangleI(dc.Handle(), graphics, brush, 0, 0, 10, 10), GFX_OK);
    EXPECT_EQ(gfx.GdipDeleteBrush(dc.Handle(), brush), GFX_OK);
    EXPECT_EQ(gfx.GdipDeleteGraphics(dc.Handle(), graphics), GFX_OK);
    EXPECT_EQ(dc.Pixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(dc.Pixel(15, 5), RGB(0, 0, 0));

    const GfxHandle gdi_brush = gfx.CreateSolidBrush(dc.Handle(), RGB(0, 255, 0));
    ASSERT_NE(gdi_brush, 0u);
    // The right edge is excluded: columns 20 through 29 are filled and column 30 is not.
    EXPECT_TRUE(gfx.FillRect(dc.Handle(), GfxRect{20, 0, 30, 10}, gdi_brush));
    EXPECT_TRUE(gfx.DeleteObject(dc.Handle(), gdi_brush));
    EXPECT_EQ(dc.Pixel(25, 5), RGB(0, 255, 0));
    EXPECT_EQ(dc.Pixel(30, 5), RGB(0, 0, 0));
  }
  gfx.GdiplusShutdown(token);
}

TEST(Win32Gfx, PointInRectangleIsTheWindowManagers) {
  Win32Gfx gfx;
  // The window manager's test excludes the right and bottom edges: x 102 is inside, while x 103
  // equals `right` and is outside.
  const GfxRect r{98, 48, 103, 54};
  EXPECT_TRUE(gfx.PtInRect(r, {102, 53}));
  EXPECT_FALSE(gfx.PtInRect(r, {103, 53}));
}

TEST(Win32Gfx, EditorPaintsIntoAMemoryDeviceContext) {
  GuiRig rig;
  EXPECT_TRUE(rig.Gui().GdiplusReady());
  rig.Initialise();
  rig.Change(59, 2);
  rig.Change(39, 0);
  MemoryDc dc;
  // The panel is painted at the bitmap's size of 40 x 20. The check afterwards is on the text the
  // editor sends, not on pixels.
  rig.Paint(static_cast<int32_t>(dc.Handle()), 40, 20);
  EXPECT_EQ(rig.Text(0),
            TextOf(With(DefaultEnvelope(), [](EnvelopeData& d) { d.repeat_node = 0; })));
}

}  // namespace
