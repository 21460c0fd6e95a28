// The drawing and menu services the editor uses: GDI+ (flat interface), GDI
// and the window manager's fills, hit tests and pop-up menus. Each operation
// has the platform name and gives the platform's result; the editor never
// knows which back end it talks to. Handles are 32-bit, 0 for failure; GDI+
// operations return a GDI+ status, GFX_OK for success.
//
// Every paint-time operation takes the device context the host passed to
// the paint, and every menu operation the owner window: the Windows back
// end hands them to the system where the call needs them, the canvas back
// end forwards the call to the canvas at that address.
#pragma once

#include <cstdint>

#include "canvas.h"

static_assert(sizeof(GfxPoint) == 8 && sizeof(GfxRect) == 16 && sizeof(GfxRectF) == 16,
              "layouts of POINT, RECT and RectF");

typedef uint32_t GfxHandle;

// What GDI+ start-up is asked for: version 1, no debug callback, neither the
// background thread nor the external codecs suppressed.
struct GfxStartupInput {
  uint32_t version = 1;
  void* debug_callback = nullptr;
  int32_t suppress_background_thread = 0;
  int32_t suppress_external_codecs = 0;
};
static_assert(sizeof(GfxStartupInput) == 16, "layout of GdiplusStartupInput");

class Gfx {
 public:
  // GDI+ start-up and shutdown, outside any paint.
  virtual int32_t GdiplusStartup(uint32_t* token, const GfxStartupInput& input) = 0;
  virtual void GdiplusShutdown(uint32_t token) = 0;

  // GDI+.
  virtual int32_t GdipCreateFromHDC(GfxHandle dc, GfxHandle* graphics) = 0;
  virtual int32_t GdipDeleteGraphics(GfxHandle dc, GfxHandle graphics) = 0;
  virtual int32_t GdipSetSmoothingMode(GfxHandle dc, GfxHandle graphics, int32_t mode) = 0;
  virtual int32_t GdipSetPixelOffsetMode(GfxHandle dc, GfxHandle graphics, int32_t mode) = 0;
  virtual int32_t GdipSetInterpolationMode(GfxHandle dc, GfxHandle graphics, int32_t mode) = 0;
  virtual int32_t GdipCreateSolidFill(GfxHandle dc, uint32_t argb, GfxHandle* brush) = 0;
  virtual int32_t GdipCreateLineBrushI(GfxHandle dc, const GfxPoint& from, const GfxPoint& to,
                                       uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                                       GfxHandle* brush) = 0;
  virtual int32_t GdipSetLineWrapMode(GfxHandle dc, GfxHandle brush, int32_t wrap_mode) = 0;
  virtual int32_t GdipDeleteBrush(GfxHandle dc, GfxHandle brush) = 0;
  virtual int32_t GdipCreatePen1(GfxHandle dc, uint32_t argb, float width, int32_t unit,
                                 GfxHandle* pen) = 0;
  virtual int32_t GdipDeletePen(GfxHandle dc, GfxHandle pen) = 0;
  virtual int32_t GdipFillRectangleI(GfxHandle dc, GfxHandle graphics, GfxHandle brush, int32_t x,
                                     int32_t y, int32_t width, int32_t height) = 0;
  virtual int32_t GdipFillPolygonI(GfxHandle dc, GfxHandle graphics, GfxHandle brush,
                                   const GfxPoint* points, int32_t count, int32_t fill_mode) = 0;
  virtual int32_t GdipDrawLineI(GfxHandle dc, GfxHandle graphics, GfxHandle pen, int32_t x1,
                                int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual int32_t GdipDrawCurve2I(GfxHandle dc, GfxHandle graphics, GfxHandle pen,
                                  const GfxPoint* points, int32_t count, float tension) = 0;
  // A family of the system font collection.
  virtual int32_t GdipCreateFontFamilyFromName(GfxHandle dc, const char16_t* name,
                                               GfxHandle* family) = 0;
  virtual int32_t GdipCreateFont(GfxHandle dc, GfxHandle family, float size, int32_t style,
                                 int32_t unit, GfxHandle* font) = 0;
  virtual int32_t GdipDeleteFont(GfxHandle dc, GfxHandle font) = 0;
  virtual int32_t GdipDeleteFontFamily(GfxHandle dc, GfxHandle family) = 0;
  virtual int32_t GdipCreateStringFormat(GfxHandle dc, int32_t flags, int32_t language,
                                         GfxHandle* format) = 0;
  virtual int32_t GdipSetStringFormatAlign(GfxHandle dc, GfxHandle format, int32_t align) = 0;
  virtual int32_t GdipDeleteStringFormat(GfxHandle dc, GfxHandle format) = 0;
  virtual int32_t GdipDrawString(GfxHandle dc, GfxHandle graphics, const char16_t* text,
                                 int32_t length, GfxHandle font, const GfxRectF& layout,
                                 GfxHandle format, GfxHandle brush) = 0;

  // GDI.
  virtual GfxHandle CreateSolidBrush(GfxHandle dc, uint32_t colour) = 0;
  virtual GfxHandle CreatePen(GfxHandle dc, int32_t style, int32_t width, uint32_t colour) = 0;
  virtual GfxHandle SelectObject(GfxHandle dc, GfxHandle object) = 0;
  virtual bool DeleteObject(GfxHandle dc, GfxHandle object) = 0;
  virtual bool MoveToEx(GfxHandle dc, int32_t x, int32_t y) = 0;
  virtual bool LineTo(GfxHandle dc, int32_t x, int32_t y) = 0;
  virtual bool Polygon(GfxHandle dc, const GfxPoint* points, int32_t count) = 0;
  virtual bool Polyline(GfxHandle dc, const GfxPoint* points, int32_t count) = 0;
  // A font from an all-zero description with this height and face name.
  virtual GfxHandle CreateFontIndirectA(GfxHandle dc, int32_t height, const char* face) = 0;
  virtual uint32_t SetTextColor(GfxHandle dc, uint32_t colour) = 0;
  virtual int32_t SetBkMode(GfxHandle dc, int32_t mode) = 0;
  virtual uint32_t SetTextAlign(GfxHandle dc, uint32_t align) = 0;
  virtual bool TextOutA(GfxHandle dc, int32_t x, int32_t y, const char* text, int32_t length) = 0;

  // Window manager.
  virtual bool FillRect(GfxHandle dc, const GfxRect& rect, GfxHandle brush) = 0;
  virtual bool PtInRect(const GfxRect& rect, GfxPoint point) = 0;
  virtual GfxHandle CreatePopupMenu(GfxHandle window) = 0;
  // `item` is the command id, or the submenu's handle with GFX_MF_POPUP.
  virtual bool AppendMenuA(GfxHandle window, GfxHandle menu, uint32_t flags, uint32_t item,
                           const char* text) = 0;
  // The chosen id, or 0 when the menu was dismissed or has no owner window.
  virtual int32_t TrackPopupMenuEx(GfxHandle window, GfxHandle menu, uint32_t flags, int32_t x,
                                   int32_t y) = 0;
  // Also destroys the submenus attached to the menu.
  virtual bool DestroyMenu(GfxHandle window, GfxHandle menu) = 0;

 protected:
  ~Gfx() = default;
};

// The back end of this build: the Windows services in the DLL, the canvas
// elsewhere. Stateless; shared by every editor of the process.
Gfx& PlatformGfx();
