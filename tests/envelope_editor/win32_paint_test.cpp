// The editor's paint on the real GDI, GDI+ and window manager, into a
// memory bitmap: every rendering and layout draws without fault, and where
// nothing overlaps the pixels have the colours asked for.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "editor_pins.h"
#include "gui_cases.h"
#include "gui_rig.h"
#include "win32_gfx.h"

namespace {

constexpr int32_t W = 200;
constexpr int32_t H = 100;

// A W x H bitmap selected into a memory device context.
class MemoryDc {
 public:
  MemoryDc() {
    m_dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_old = SelectObject(m_dc, m_bitmap);
  }
  ~MemoryDc() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  int32_t Handle() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_dc)); }
  COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  void* m_bits = nullptr;
};

// The real back end on a system without the text's font family.
class NoArialGfx : public Win32Gfx {
 public:
  int32_t GdipCreateFontFamilyFromName(GfxHandle, const char16_t*, GfxHandle* family) override {
    ++refused;
    if (family) *family = 0;
    return 14;  // FontFamilyNotFound
  }
  int32_t refused = 0;
};

// Opaque colours: background dark blue, envelope orange.
void StoreColours(GuiRig& rig) {
  rig.Store(EP_BACKGROUND_RED + 2, 128);
  rig.Store(EP_ENVELOPE_RED, 255);
  rig.Store(EP_ENVELOPE_RED + 1, 128);
  for (int32_t alpha = EP_BACKGROUND_ALPHA; alpha <= EP_TEXT_ALPHA; ++alpha) rig.Store(alpha, 255);
  rig.Store(EP_TEXT_RED, 255);
  rig.Store(EP_SHADING_ALPHA, 255);
}

struct Case {
  int32_t fx;
  int32_t display_active;
  int32_t shade_y;
};

// The default envelope, node 3 dragged with the screen info on.
void PaintDefault(Gfx& gfx, const Case& c, MemoryDc& dc) {
  GuiRig rig(gfx);
  rig.StoreFloat(EP_MAX_LEVEL, 10.0f);
  StoreColours(rig);
  rig.Store(EP_FX_MODE, c.fx);
  rig.Store(EP_DISPLAY_ACTIVE, c.display_active);
  rig.Store(EP_SCREEN_INFO, SCREEN_INFO_ALL);
  rig.Store(EP_SHADE_X, 100);
  rig.Store(EP_SHADE_Y, c.shade_y);
  rig.Initialise(false);
  rig.Paint(dc.Handle(), W, H);
  // Node 3 of the default envelope: column 75, at level 1.0.
  rig.ButtonDown(75, c.display_active == DISPLAY_ZOOM ? 11 : 0);
  ASSERT_EQ(rig.Gui().DragNode(), 3);
  rig.Paint(dc.Handle(), W, H);
  EXPECT_EQ(rig.Text(0), TextOf(DefaultEnvelope()));
}

const Case CASES[] = {
    {FX_OFF, DISPLAY_ON, 100},           {FX_OFF, DISPLAY_ZOOM, 100},
    {FX_BLEND, DISPLAY_ON, 100},         {FX_BLEND, DISPLAY_ZOOM, 1100},
    {FX_BLEND_SMOOTH, DISPLAY_ON, 2000}, {FX_BLEND_SMOOTH, DISPLAY_ZOOM, 100},
};

TEST(Win32Paint, EveryRenderingDrawsTheDefaultEnvelope) {
  for (const Case& c : CASES) {
    MemoryDc dc;
    PaintDefault(PlatformGfx(), c, dc);
    // Above stage 1's rising line: background.
    EXPECT_EQ(dc.Pixel(5, 40), RGB(0, 0, 128)) << c.fx << " " << c.display_active;
    // Inside the plain solid fill: the envelope colour.
    if (c.fx == FX_OFF) {
      EXPECT_EQ(dc.Pixel(110, 60), RGB(255, 128, 0)) << c.display_active;
    }
  }
}

TEST(Win32Paint, WithoutTheFontFamilyTheTextIsLeftOut) {
  for (const Case& c : CASES) {
    if (c.fx == FX_OFF) continue;
    NoArialGfx gfx;
    MemoryDc dc;
    PaintDefault(gfx, c, dc);
    EXPECT_EQ(gfx.refused, 1) << c.fx << " " << c.display_active;
    EXPECT_EQ(dc.Pixel(5, 40), RGB(0, 0, 128)) << c.fx << " " << c.display_active;
  }
}

// GDI+ itself refuses a font on no family, as the paint relies on.
TEST(Win32Paint, FontOnNoFamilyIsRefused) {
  Win32Gfx gfx;
  GfxHandle font = 99;
  EXPECT_EQ(gfx.GdipCreateFont(0, 0, 11.0f, GFX_FONT_REGULAR, GFX_UNIT_PIXEL, &font),
            GFX_INVALID_PARAMETER);
  EXPECT_EQ(font, 0u);
}

}  // namespace
