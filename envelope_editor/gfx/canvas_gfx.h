// The drawing layer on a host-owned canvas: the device context of a paint
// (and the owner window of a menu) is the address of a GfxCanvas, and every
// call goes to the canvas entry of the same name. A context of 0, a table
// without the canvas mark, or an entry the table does not fill makes the
// call fail without drawing. GDI+ start-up always succeeds: a canvas needs
// no library, and none exists yet when an editor is made.
#pragma once

#include "gfx.h"

// Has no fields. Every call takes its canvas from the handle argument, so nothing ties an instance
// to one canvas or one paint.
class CanvasGfx : public Gfx {
 public:
  // Fails only when token is null; otherwise it writes token 1 and returns GFX_OK.
  int32_t GdiplusStartup(uint32_t* token, const GfxStartupInput& input) override;
  // Does nothing, so any token value is accepted.
  void GdiplusShutdown(uint32_t token) override;

  // When the context is refused, *graphics is set to 0; otherwise the canvas writes it. The other
  // Create members with an output handle behave the same way.
  int32_t GdipCreateFromHDC(GfxHandle dc, GfxHandle* graphics) override;
  // GDI+ members without an output return GFX_INVALID_PARAMETER for a refused context, and
  // otherwise whatever status the canvas returns.
  int32_t GdipDeleteGraphics(GfxHandle dc, GfxHandle graphics) override;
  int32_t GdipSetSmoothingMode(GfxHandle dc, GfxHandle graphics, int32_t mode) override;
  int32_t GdipSetPixelOffsetMode(GfxHandle dc, GfxHandle graphics, int32_t mode) override;
  int32_t GdipSetInterpolationMode(GfxHandle dc, GfxHandle graphics, int32_t mode) override;
  int32_t GdipCreateSolidFill(GfxHandle dc, uint32_t argb, GfxHandle* brush) override;
  int32_t GdipCreateLineBrushI(GfxHandle dc, const GfxPoint& from, const GfxPoint& to,
                               uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                               GfxHandle* brush) override;
  int32_t GdipSetLineWrapMode(GfxHandle dc, GfxHandle brush, int32_t wrap_mode) override;
  int32_t GdipDeleteBrush(GfxHandle dc, GfxHandle brush) override;
  int32_t GdipCreatePen1(GfxHandle dc, uint32_t argb, float width, int32_t unit,
                         GfxHandle* pen) override;
  int32_t GdipDeletePen(GfxHandle dc, GfxHandle pen) override;
  int32_t GdipFillRectangleI(GfxHandle dc, GfxHandle graphics, GfxHandle brush, int32_t x,
                             int32_t y, int32_t width, int32_t height) override;
  int32_t GdipFillPolygonI(GfxHandle dc, GfxHandle graphics, GfxHandle brush,
                           const GfxPoint* points, int32_t count, int32_t fill_mode) override;
  int32_t GdipDrawLineI(GfxHandle dc, GfxHandle graphics, GfxHandle pen, int32_t x1, int32_t y1,
                        int32_t x2, int32_t y2) override;
  int32_t GdipDrawCurve2I(GfxHandle dc, GfxHandle graphics, GfxHandle pen, const GfxPoint* points,
                          int32_t count, float tension) override;
  // The name must be UTF-16; the canvas receives the same code units unconverted.
  int32_t GdipCreateFontFamilyFromName(GfxHandle dc, const char16_t* name,
                                       GfxHandle* family) override;
  int32_t GdipCreateFont(GfxHandle dc, GfxHandle family, float size, int32_t style, int32_t unit,
                         GfxHandle* font) override;
  int32_t GdipDeleteFont(GfxHandle dc, GfxHandle font) override;
  int32_t GdipDeleteFontFamily(GfxHandle dc, GfxHandle family) override;
  int32_t GdipCreateStringFormat(GfxHandle dc, int32_t flags, int32_t language,
                                 GfxHandle* format) override;
  int32_t GdipSetStringFormatAlign(GfxHandle dc, GfxHandle format, int32_t align) override;
  int32_t GdipDeleteStringFormat(GfxHandle dc, GfxHandle format) override;
  int32_t GdipDrawString(GfxHandle dc, GfxHandle graphics, const char16_t* text, int32_t length,
                         GfxHandle font, const GfxRectF& layout, GfxHandle format,
                         GfxHandle brush) override;

  // GDI members return a handle, a bool or a previous value rather than a GDI+ status. A refused
  // context gives 0, false or all ones.
  GfxHandle CreateSolidBrush(GfxHandle dc, uint32_t colour) override;
  GfxHandle CreatePen(GfxHandle dc, int32_t style, int32_t width, uint32_t colour) override;
  GfxHandle SelectObject(GfxHandle dc, GfxHandle object) override;
  bool DeleteObject(GfxHandle dc, GfxHandle object) override;
  // Reports success only; this interface has no output for the previous position.
  bool MoveToEx(GfxHandle dc, int32_t x, int32_t y) override;
  bool LineTo(GfxHandle dc, int32_t x, int32_t y) override;
  bool Polygon(GfxHandle dc, const GfxPoint* points, int32_t count) override;
  bool Polyline(GfxHandle dc, const GfxPoint* points, int32_t count) override;
  GfxHandle CreateFontIndirectA(GfxHandle dc, int32_t height, const char* face) override;
  uint32_t SetTextColor(GfxHandle dc, uint32_t colour) override;
  int32_t SetBkMode(GfxHandle dc, int32_t mode) override;
  uint32_t SetTextAlign(GfxHandle dc, uint32_t align) override;
  bool TextOutA(GfxHandle dc, int32_t x, int32_t y, const char* text, int32_t length) override;

  // Takes the paint's device context, even though it belongs to the window manager group.
  bool FillRect(GfxHandle dc, const GfxRect& rect, GfxHandle brush) override;
  // The only member that takes no handle; it never reaches a canvas.
  bool PtInRect(const GfxRect& rect, GfxPoint point) override;
  // Menu members take the owner window, which is looked up as a canvas exactly like a paint
  // context.
  GfxHandle CreatePopupMenu(GfxHandle window) override;
  bool AppendMenuA(GfxHandle window, GfxHandle menu, uint32_t flags, uint32_t item,
                   const char* text) override;
  // Returns the canvas's chosen id. 0 stands for both a dismissed menu and a refused window.
  int32_t TrackPopupMenuEx(GfxHandle window, GfxHandle menu, uint32_t flags, int32_t x,
                           int32_t y) override;
  bool DestroyMenu(GfxHandle window, GfxHandle menu) override;
};
