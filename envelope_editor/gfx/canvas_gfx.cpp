/*
 * Each drawing and menu operation of the canvas back end does one lookup and one forward. With
 * turns the handle into a canvas pointer and checks that the host's table reaches and fills the
 * needed entry. The operation then calls that entry with the canvas as its first argument and
 * passes the other arguments through unchanged. When the lookup fails, GDI+ creations go through
 * Refuse, other GDI+ calls return invalid parameter, and GDI and menu calls return 0, false or the
 * all-ones error value of their Windows counterparts. No state is kept between calls.
 */
#include "canvas_gfx.h"

#include <cstddef>

namespace {

// The canvas at `dc` when it is one and its table holds `entry`; else null.
// Only the mark and the size are read before the entry is known to exist.
template <typename Entry>
GfxCanvas* With(GfxHandle dc, Entry GfxCanvas::*entry) {
  // A zero handle is refused before any cast, so With never dereferences a null canvas.
  if (dc == 0) return nullptr;
  // The handle carries the canvas address as the host passed it, widened through uintptr_t back
  // into a pointer.
  GfxCanvas* canvas = reinterpret_cast<GfxCanvas*>(static_cast<uintptr_t>(dc));
  // A handle without the mark fails here, before size or any entry is read.
  if (canvas->magic != GFX_CANVAS_MAGIC) return nullptr;
  // end is the byte just past the entry: its offset in the struct plus its own size. On a typical
  // 64-bit build, magic and size take 8 bytes and user 8 more, so gdip_create_graphics sits at
  // offset 16 and end is 24. A host size of 16 would refuse it.
  const size_t end = static_cast<size_t>(reinterpret_cast<const char*>(&(canvas->*entry)) -
                                         reinterpret_cast<const char*>(canvas)) +
                     sizeof(Entry);
  // The size test runs first, so the entry itself is read only when the host's table covers it. A
  // short table and a null entry both count as absent.
  if (canvas->size < end || canvas->*entry == nullptr) return nullptr;
  return canvas;
}

// A GDI+ creation that could not be forwarded.
int32_t Refuse(GfxHandle* out) {
  // out may be null. When it is not, 0 is written so that a refused creation reads as handle 0,
  // the failure value canvas.h defines.
  if (out) *out = 0;
  return GFX_INVALID_PARAMETER;
}

}  // namespace

// Start-up has no context to look a canvas up by, so no canvas is consulted. It only checks the
// token pointer and hands out token 1.
int32_t CanvasGfx::GdiplusStartup(uint32_t* token, const GfxStartupInput&) {
  if (!token) return GFX_INVALID_PARAMETER;
  *token = 1;
  return GFX_OK;
}

// Nothing was started, so shutdown ignores whatever token it gets.
void CanvasGfx::GdiplusShutdown(uint32_t) {}

// The caller's output pointer goes straight to the canvas, which fills it. Only a refusal writes
// it here.
int32_t CanvasGfx::GdipCreateFromHDC(GfxHandle dc, GfxHandle* graphics) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_graphics))
    return c->gdip_create_graphics(c, graphics);
  return Refuse(graphics);
}

// Deletions and mode settings have no output to clear, so a refusal is the status alone.
int32_t CanvasGfx::GdipDeleteGraphics(GfxHandle dc, GfxHandle graphics) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_graphics))
    return c->gdip_delete_graphics(c, graphics);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipSetSmoothingMode(GfxHandle dc, GfxHandle graphics, int32_t mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_set_smoothing_mode))
    return c->gdip_set_smoothing_mode(c, graphics, mode);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipSetPixelOffsetMode(GfxHandle dc, GfxHandle graphics, int32_t mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_set_pixel_offset_mode))
    return c->gdip_set_pixel_offset_mode(c, graphics, mode);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipSetInterpolationMode(GfxHandle dc, GfxHandle graphics, int32_t mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_set_interpolation_mode))
    return c->gdip_set_interpolation_mode(c, graphics, mode);
  return GFX_INVALID_PARAMETER;
}

// The colour goes through as given. The canvas sees the same 32-bit ARGB value the caller built.
int32_t CanvasGfx::GdipCreateSolidFill(GfxHandle dc, uint32_t argb, GfxHandle* brush) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_solid_fill))
    return c->gdip_create_solid_fill(c, argb, brush);
  return Refuse(brush);
}

// The C table takes pointers, so the two points go on as the addresses of the caller's objects.
int32_t CanvasGfx::GdipCreateLineBrushI(GfxHandle dc, const GfxPoint& from, const GfxPoint& to,
                                        uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                                        GfxHandle* brush) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_line_brush))
    return c->gdip_create_line_brush(c, &from, &to, from_argb, to_argb, wrap_mode, brush);
  return Refuse(brush);
}

int32_t CanvasGfx::GdipSetLineWrapMode(GfxHandle dc, GfxHandle brush, int32_t wrap_mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_set_line_wrap_mode))
    return c->gdip_set_line_wrap_mode(c, brush, wrap_mode);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipDeleteBrush(GfxHandle dc, GfxHandle brush) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_brush)) return c->gdip_delete_brush(c, brush);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipCreatePen1(GfxHandle dc, uint32_t argb, float width, int32_t unit,
                                  GfxHandle* pen) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_pen))
    return c->gdip_create_pen(c, argb, width, unit, pen);
  return Refuse(pen);
}

int32_t CanvasGfx::GdipDeletePen(GfxHandle dc, GfxHandle pen) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_pen)) return c->gdip_delete_pen(c, pen);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipFillRectangleI(GfxHandle dc, GfxHandle graphics, GfxHandle brush, int32_t x,
                                      int32_t y, int32_t width, int32_t height) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_fill_rectangle))
    return c->gdip_fill_rectangle(c, graphics, brush, x, y, width, height);
  return GFX_INVALID_PARAMETER;
}

// The point array and count are forwarded as given; the canvas reads count points from points.
int32_t CanvasGfx::GdipFillPolygonI(GfxHandle dc, GfxHandle graphics, GfxHandle brush,
                                    const GfxPoint* points, int32_t count, int32_t fill_mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_fill_polygon))
    return c->gdip_fill_polygon(c, graphics, brush, points, count, fill_mode);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipDrawLineI(GfxHandle dc, GfxHandle graphics, GfxHandle pen, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_draw_line))
    return c->gdip_draw_line(c, graphics, pen, x1, y1, x2, y2);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipDrawCurve2I(GfxHandle dc, GfxHandle graphics, GfxHandle pen,
                                   const GfxPoint* points, int32_t count, float tension) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_draw_curve))
    return c->gdip_draw_curve(c, graphics, pen, points, count, tension);
  return GFX_INVALID_PARAMETER;
}

// char16_t and uint16_t have the same size, so the UTF-16 name is reinterpreted, not converted.
int32_t CanvasGfx::GdipCreateFontFamilyFromName(GfxHandle dc, const char16_t* name,
                                                GfxHandle* family) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_font_family))
    return c->gdip_create_font_family(c, reinterpret_cast<const uint16_t*>(name), family);
  return Refuse(family);
}

int32_t CanvasGfx::GdipCreateFont(GfxHandle dc, GfxHandle family, float size, int32_t style,
                                  int32_t unit, GfxHandle* font) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_font))
    return c->gdip_create_font(c, family, size, style, unit, font);
  return Refuse(font);
}

int32_t CanvasGfx::GdipDeleteFont(GfxHandle dc, GfxHandle font) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_font)) return c->gdip_delete_font(c, font);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipDeleteFontFamily(GfxHandle dc, GfxHandle family) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_font_family))
    return c->gdip_delete_font_family(c, family);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipCreateStringFormat(GfxHandle dc, int32_t flags, int32_t language,
                                          GfxHandle* format) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_create_string_format))
    return c->gdip_create_string_format(c, flags, language, format);
  return Refuse(format);
}

int32_t CanvasGfx::GdipSetStringFormatAlign(GfxHandle dc, GfxHandle format, int32_t align) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_set_string_format_align))
    return c->gdip_set_string_format_align(c, format, align);
  return GFX_INVALID_PARAMETER;
}

int32_t CanvasGfx::GdipDeleteStringFormat(GfxHandle dc, GfxHandle format) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_delete_string_format))
    return c->gdip_delete_string_format(c, format);
  return GFX_INVALID_PARAMETER;
}

// As with the family name, the text is reinterpreted as UTF-16 units, and length goes through
// untouched. The layout rectangle is passed by address.
int32_t CanvasGfx::GdipDrawString(GfxHandle dc, GfxHandle graphics, const char16_t* text,
                                  int32_t length, GfxHandle font, const GfxRectF& layout,
                                  GfxHandle format, GfxHandle brush) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdip_draw_string))
    return c->gdip_draw_string(c, graphics, reinterpret_cast<const uint16_t*>(text), length, font,
                               &layout, format, brush);
  return GFX_INVALID_PARAMETER;
}

// GDI creations return the handle itself, so a refusal is 0, the same value the canvas uses for
// its own failures.
GfxHandle CanvasGfx::CreateSolidBrush(GfxHandle dc, uint32_t colour) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_create_solid_brush))
    return c->gdi_create_solid_brush(c, colour);
  return 0;
}

GfxHandle CanvasGfx::CreatePen(GfxHandle dc, int32_t style, int32_t width, uint32_t colour) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_create_pen))
    return c->gdi_create_pen(c, style, width, colour);
  return 0;
}

// The result is the object the canvas reports as previously selected. A refusal gives 0, which
// cannot be told from a canvas that had nothing selected.
GfxHandle CanvasGfx::SelectObject(GfxHandle dc, GfxHandle object) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_select_object))
    return c->gdi_select_object(c, object);
  return 0;
}

// The canvas answers with an int, and any nonzero result becomes true, as a Windows BOOL does.
bool CanvasGfx::DeleteObject(GfxHandle dc, GfxHandle object) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_delete_object))
    return c->gdi_delete_object(c, object) != 0;
  return false;
}

// Unlike the Windows call, no previous position is returned; only success is reported.
bool CanvasGfx::MoveToEx(GfxHandle dc, int32_t x, int32_t y) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_move_to)) return c->gdi_move_to(c, x, y) != 0;
  return false;
}

bool CanvasGfx::LineTo(GfxHandle dc, int32_t x, int32_t y) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_line_to)) return c->gdi_line_to(c, x, y) != 0;
  return false;
}

bool CanvasGfx::Polygon(GfxHandle dc, const GfxPoint* points, int32_t count) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_polygon))
    return c->gdi_polygon(c, points, count) != 0;
  return false;
}

bool CanvasGfx::Polyline(GfxHandle dc, const GfxPoint* points, int32_t count) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_polyline))
    return c->gdi_polyline(c, points, count) != 0;
  return false;
}

GfxHandle CanvasGfx::CreateFontIndirectA(GfxHandle dc, int32_t height, const char* face) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_create_font))
    return c->gdi_create_font(c, height, face);
  return 0;
}

// 0 is black, a valid previous colour, so a refusal must use the all-ones value to be told apart.
uint32_t CanvasGfx::SetTextColor(GfxHandle dc, uint32_t colour) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_set_text_color))
    return c->gdi_set_text_color(c, colour);
  return 0xFFFFFFFFu;  // CLR_INVALID
}

// A refusal returns 0, which is neither of the background modes a successful call reports.
int32_t CanvasGfx::SetBkMode(GfxHandle dc, int32_t mode) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_set_bk_mode)) return c->gdi_set_bk_mode(c, mode);
  return 0;
}

// 0 is a valid previous alignment, since GFX_TA_LEFT and GFX_TA_TOP are both 0. A refusal
// therefore returns all ones.
uint32_t CanvasGfx::SetTextAlign(GfxHandle dc, uint32_t align) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_set_text_align))
    return c->gdi_set_text_align(c, align);
  return 0xFFFFFFFFu;  // GDI_ERROR
}

bool CanvasGfx::TextOutA(GfxHandle dc, int32_t x, int32_t y, const char* text, int32_t length) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::gdi_text_out))
    return c->gdi_text_out(c, x, y, text, length) != 0;
  return false;
}

// The rectangle goes to the canvas by address, with right and bottom excluded as GfxRect states.
bool CanvasGfx::FillRect(GfxHandle dc, const GfxRect& rect, GfxHandle brush) {
  if (GfxCanvas* c = With(dc, &GfxCanvas::user_fill_rect))
    return c->user_fill_rect(c, &rect, brush) != 0;
  return false;
}

// Pure geometry: answered here, with the window manager's rule.
bool CanvasGfx::PtInRect(const GfxRect& rect, GfxPoint point) {
  // Take left 0 and right 10: x = 0 is inside and x = 10 is outside. A rectangle with right <=
  // left or bottom <= top contains no point.
  return rect.left <= point.x && point.x < rect.right && rect.top <= point.y &&
         point.y < rect.bottom;
}

// Menu calls look the canvas up by the owner window instead of a paint's context. A window of 0
// gives menu 0, and every later menu call on that window is refused too.
GfxHandle CanvasGfx::CreatePopupMenu(GfxHandle window) {
  if (GfxCanvas* c = With(window, &GfxCanvas::menu_create_popup)) return c->menu_create_popup(c);
  return 0;
}

// item is forwarded unchanged, whether it is a command id or a submenu handle marked by
// GFX_MF_POPUP in flags.
bool CanvasGfx::AppendMenuA(GfxHandle window, GfxHandle menu, uint32_t flags, uint32_t item,
                            const char* text) {
  if (GfxCanvas* c = With(window, &GfxCanvas::menu_append))
    return c->menu_append(c, menu, flags, item, text) != 0;
  return false;
}

// A refusal returns 0, the same answer as a dismissed menu, so the caller cannot tell the two
// apart.
int32_t CanvasGfx::TrackPopupMenuEx(GfxHandle window, GfxHandle menu, uint32_t flags, int32_t x,
                                    int32_t y) {
  if (GfxCanvas* c = With(window, &GfxCanvas::menu_track))
    return c->menu_track(c, menu, flags, x, y);
  return 0;
}

// Destroying a menu also destroys its attached submenus on the canvas side. A caller that destroys
// a submenu separately after its parent hands the canvas a handle it has already dropped.
bool CanvasGfx::DestroyMenu(GfxHandle window, GfxHandle menu) {
  if (GfxCanvas* c = With(window, &GfxCanvas::menu_destroy)) return c->menu_destroy(c, menu) != 0;
  return false;
}
