/*
 * Gives the editor a Windows drawing back end by forwarding each call to GDI, USER menus or the
 * GDI+ flat interface. Every native object crosses the interface as a GfxHandle: Handle turns a
 * pointer into an integer, and Ptr turns it back. Creation calls go through Made, which stores the
 * new object's handle only when GDI+ reports success and 0 otherwise, then returns the GDI+
 * status. Points, rectangles and UTF-16 text are passed by reinterpreting the portable structs,
 * and the static_asserts tie those structs to the Windows layouts. Most methods ignore their
 * leading handle; the others use it as the device context or the owning window.
 */
#include "win32_gfx.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

// Polygon, Polyline, FillRect and PtInRect cast GfxPoint and GfxRect pointers to POINT and RECT,
// and the line brush receives GfxPoint addresses; these checks stop the build if the sizes or the
// offset of the last field differ.
static_assert(sizeof(POINT) == sizeof(GfxPoint) && offsetof(POINT, y) == offsetof(GfxPoint, y));
static_assert(sizeof(RECT) == sizeof(GfxRect) && offsetof(RECT, right) == offsetof(GfxRect, right));
// Font names and strings arrive as char16_t and are cast to WCHAR, which is only sound when both
// have the same size.
static_assert(sizeof(WCHAR) == sizeof(char16_t));

// The few entries of the GDI+ flat interface the editor uses (gdiplus.dll).
// Every object is opaque here.
extern "C" {
int32_t WINAPI GdiplusStartup(ULONG_PTR* token, const GfxStartupInput* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
int32_t WINAPI GdipCreateFromHDC(HDC dc, void** graphics);
int32_t WINAPI GdipDeleteGraphics(void* graphics);
int32_t WINAPI GdipSetSmoothingMode(void* graphics, int32_t mode);
int32_t WINAPI GdipSetPixelOffsetMode(void* graphics, int32_t mode);
int32_t WINAPI GdipSetInterpolationMode(void* graphics, int32_t mode);
int32_t WINAPI GdipCreateSolidFill(uint32_t argb, void** brush);
int32_t WINAPI GdipCreateLineBrushI(const GfxPoint* from, const GfxPoint* to, uint32_t from_argb,
                                    uint32_t to_argb, int32_t wrap_mode, void** brush);
int32_t WINAPI GdipSetLineWrapMode(void* brush, int32_t wrap_mode);
int32_t WINAPI GdipDeleteBrush(void* brush);
int32_t WINAPI GdipCreatePen1(uint32_t argb, float width, int32_t unit, void** pen);
int32_t WINAPI GdipDeletePen(void* pen);
int32_t WINAPI GdipFillRectangleI(void* graphics, void* brush, int32_t x, int32_t y, int32_t width,
                                  int32_t height);
int32_t WINAPI GdipFillPolygonI(void* graphics, void* brush, const GfxPoint* points, int32_t count,
                                int32_t fill_mode);
int32_t WINAPI GdipDrawLineI(void* graphics, void* pen, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2);
int32_t WINAPI GdipDrawCurve2I(void* graphics, void* pen, const GfxPoint* points, int32_t count,
                               float tension);
int32_t WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, void* collection, void** family);
int32_t WINAPI GdipCreateFont(const void* family, float size, int32_t style, int32_t unit,
                              void** font);
int32_t WINAPI GdipDeleteFont(void* font);
int32_t WINAPI GdipDeleteFontFamily(void* family);
int32_t WINAPI GdipCreateStringFormat(int32_t flags, LANGID language, void** format);
int32_t WINAPI GdipSetStringFormatAlign(void* format, int32_t align);
int32_t WINAPI GdipDeleteStringFormat(void* format);
int32_t WINAPI GdipDrawString(void* graphics, const WCHAR* text, int32_t length, const void* font,
                              const GfxRectF* layout, const void* format, const void* brush);
}

namespace {

// T defaults to void for the opaque GDI+ objects; the typed Windows handles use their HXXX__
// struct, so Ptr<HMENU__> yields an HMENU.
template <typename T = void>
T* Ptr(GfxHandle handle) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(handle));
}

// A null pointer maps to 0, so a failed GDI or menu creation comes back as handle 0 with no extra
// check.
GfxHandle Handle(const void* object) {
  return static_cast<GfxHandle>(reinterpret_cast<uintptr_t>(object));
}

// HDC is a pointer to HDC__, so this is Ptr specialised for device contexts.
HDC Dc(GfxHandle dc) { return Ptr<HDC__>(dc); }

// Runs a GDI+ creation and hands back its object as a handle.
template <typename Create>
int32_t Made(GfxHandle* out, Create create) {
  void* object = nullptr;
  const int32_t status = create(&object);
  // On a status other than GFX_OK the handle is forced to 0, even if GDI+ wrote something into
  // object. A null out is allowed: the creation still runs, and only its status is returned.
  if (out) *out = status == GFX_OK ? Handle(object) : 0;
  return status;
}

}  // namespace

// No startup output is requested. The token is stored only when the caller passes somewhere to put
// it.
int32_t Win32Gfx::GdiplusStartup(uint32_t* token, const GfxStartupInput& input) {
  ULONG_PTR value = 0;
  const int32_t status = ::GdiplusStartup(&value, &input, nullptr);
  // The GDI+ token is narrowed to 32 bits here and widened again in GdiplusShutdown, which must
  // receive this same value.
  if (token) *token = static_cast<uint32_t>(value);
  return status;
}

void Win32Gfx::GdiplusShutdown(uint32_t token) { ::GdiplusShutdown(token); }

// The graphics object draws onto the given device context; on failure the caller gets handle 0
// together with the status.
int32_t Win32Gfx::GdipCreateFromHDC(GfxHandle dc, GfxHandle* graphics) {
  return Made(graphics, [&](void** g) { return ::GdipCreateFromHDC(Dc(dc), g); });
}

int32_t Win32Gfx::GdipDeleteGraphics(GfxHandle, GfxHandle graphics) {
  return ::GdipDeleteGraphics(Ptr(graphics));
}

// Mode values are passed through unchecked; GDI+ itself answers an unknown mode with its status.
int32_t Win32Gfx::GdipSetSmoothingMode(GfxHandle, GfxHandle graphics, int32_t mode) {
  return ::GdipSetSmoothingMode(Ptr(graphics), mode);
}

int32_t Win32Gfx::GdipSetPixelOffsetMode(GfxHandle, GfxHandle graphics, int32_t mode) {
  return ::GdipSetPixelOffsetMode(Ptr(graphics), mode);
}

int32_t Win32Gfx::GdipSetInterpolationMode(GfxHandle, GfxHandle graphics, int32_t mode) {
  return ::GdipSetInterpolationMode(Ptr(graphics), mode);
}

int32_t Win32Gfx::GdipCreateSolidFill(GfxHandle, uint32_t argb, GfxHandle* brush) {
  return Made(brush, [&](void** b) { return ::GdipCreateSolidFill(argb, b); });
}

// from and to are passed by address exactly as they are, which the GfxPoint layout checks above
// make valid.
int32_t Win32Gfx::GdipCreateLineBrushI(GfxHandle, const GfxPoint& from, const GfxPoint& to,
                                       uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                                       GfxHandle* brush) {
  return Made(brush, [&](void** b) {
    return ::GdipCreateLineBrushI(&from, &to, from_argb, to_argb, wrap_mode, b);
  });
}

int32_t Win32Gfx::GdipSetLineWrapMode(GfxHandle, GfxHandle brush, int32_t wrap_mode) {
  return ::GdipSetLineWrapMode(Ptr(brush), wrap_mode);
}

int32_t Win32Gfx::GdipDeleteBrush(GfxHandle, GfxHandle brush) {
  return ::GdipDeleteBrush(Ptr(brush));
}

int32_t Win32Gfx::GdipCreatePen1(GfxHandle, uint32_t argb, float width, int32_t unit,
                                 GfxHandle* pen) {
  return Made(pen, [&](void** p) { return ::GdipCreatePen1(argb, width, unit, p); });
}

int32_t Win32Gfx::GdipDeletePen(GfxHandle, GfxHandle pen) { return ::GdipDeletePen(Ptr(pen)); }

int32_t Win32Gfx::GdipFillRectangleI(GfxHandle, GfxHandle graphics, GfxHandle brush, int32_t x,
                                     int32_t y, int32_t width, int32_t height) {
  return ::GdipFillRectangleI(Ptr(graphics), Ptr(brush), x, y, width, height);
}

int32_t Win32Gfx::GdipFillPolygonI(GfxHandle, GfxHandle graphics, GfxHandle brush,
                                   const GfxPoint* points, int32_t count, int32_t fill_mode) {
  return ::GdipFillPolygonI(Ptr(graphics), Ptr(brush), points, count, fill_mode);
}

int32_t Win32Gfx::GdipDrawLineI(GfxHandle, GfxHandle graphics, GfxHandle pen, int32_t x1,
                                int32_t y1, int32_t x2, int32_t y2) {
  return ::GdipDrawLineI(Ptr(graphics), Ptr(pen), x1, y1, x2, y2);
}

int32_t Win32Gfx::GdipDrawCurve2I(GfxHandle, GfxHandle graphics, GfxHandle pen,
                                  const GfxPoint* points, int32_t count, float tension) {
  return ::GdipDrawCurve2I(Ptr(graphics), Ptr(pen), points, count, tension);
}

// A null font collection makes GDI+ look the name up among the installed fonts.
int32_t Win32Gfx::GdipCreateFontFamilyFromName(GfxHandle, const char16_t* name, GfxHandle* family) {
  return Made(family, [&](void** f) {
    return ::GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(name), nullptr, f);
  });
}

// Windows answers a null family with InvalidParameter; some GDI+
// implementations read through it instead, so the answer is given here.
int32_t Win32Gfx::GdipCreateFont(GfxHandle, GfxHandle family, float size, int32_t style,
                                 int32_t unit, GfxHandle* font) {
  if (family == 0) {
    // The handle is cleared exactly as Made clears it on failure, so callers can test the handle
    // alone.
    if (font) *font = 0;
    return GFX_INVALID_PARAMETER;
  }
  return Made(font, [&](void** f) { return ::GdipCreateFont(Ptr(family), size, style, unit, f); });
}

int32_t Win32Gfx::GdipDeleteFont(GfxHandle, GfxHandle font) { return ::GdipDeleteFont(Ptr(font)); }

int32_t Win32Gfx::GdipDeleteFontFamily(GfxHandle, GfxHandle family) {
  return ::GdipDeleteFontFamily(Ptr(family));
}

// The language is cut to a 16-bit LANGID, so a value such as 0x10409 reaches GDI+ as 0x0409.
int32_t Win32Gfx::GdipCreateStringFormat(GfxHandle, int32_t flags, int32_t language,
                                         GfxHandle* format) {
  return Made(format, [&](void** f) {
    return ::GdipCreateStringFormat(flags, static_cast<LANGID>(language), f);
  });
}

int32_t Win32Gfx::GdipSetStringFormatAlign(GfxHandle, GfxHandle format, int32_t align) {
  return ::GdipSetStringFormatAlign(Ptr(format), align);
}

int32_t Win32Gfx::GdipDeleteStringFormat(GfxHandle, GfxHandle format) {
  return ::GdipDeleteStringFormat(Ptr(format));
}

// length goes to GDI+ unchanged; there -1 means the text runs to its NUL terminator.
int32_t Win32Gfx::GdipDrawString(GfxHandle, GfxHandle graphics, const char16_t* text,
                                 int32_t length, GfxHandle font, const GfxRectF& layout,
                                 GfxHandle format, GfxHandle brush) {
  return ::GdipDrawString(Ptr(graphics), reinterpret_cast<const WCHAR*>(text), length, Ptr(font),
                          &layout, Ptr(format), Ptr(brush));
}

// colour is a COLORREF; a failed creation yields handle 0.
GfxHandle Win32Gfx::CreateSolidBrush(GfxHandle, uint32_t colour) {
  return Handle(::CreateSolidBrush(colour));
}

GfxHandle Win32Gfx::CreatePen(GfxHandle, int32_t style, int32_t width, uint32_t colour) {
  return Handle(::CreatePen(style, width, colour));
}

// Returns the object that was selected before, so the caller can select it back before deleting
// its own.
GfxHandle Win32Gfx::SelectObject(GfxHandle dc, GfxHandle object) {
  return Handle(::SelectObject(Dc(dc), Ptr(object)));
}

bool Win32Gfx::DeleteObject(GfxHandle, GfxHandle object) {
  return ::DeleteObject(Ptr(object)) != 0;
}

// The previous pen position is not asked for.
bool Win32Gfx::MoveToEx(GfxHandle dc, int32_t x, int32_t y) {
  return ::MoveToEx(Dc(dc), x, y, nullptr) != 0;
}

bool Win32Gfx::LineTo(GfxHandle dc, int32_t x, int32_t y) { return ::LineTo(Dc(dc), x, y) != 0; }

bool Win32Gfx::Polygon(GfxHandle dc, const GfxPoint* points, int32_t count) {
  return ::Polygon(Dc(dc), reinterpret_cast<const POINT*>(points), count) != 0;
}

bool Win32Gfx::Polyline(GfxHandle dc, const GfxPoint* points, int32_t count) {
  return ::Polyline(Dc(dc), reinterpret_cast<const POINT*>(points), count) != 0;
}

// The whole LOGFONTA is zeroed first, so every field except the height and face name keeps its
// zero default.
GfxHandle Win32Gfx::CreateFontIndirectA(GfxHandle, int32_t height, const char* face) {
  LOGFONTA description;
  std::memset(&description, 0, sizeof description);
  description.lfHeight = height;
  // At most LF_FACESIZE - 1 (31) characters are copied, so the zeroed last byte always ends the
  // name; a 40-character face is cut to 31. A null face leaves the name empty.
  if (face) std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
  return Handle(::CreateFontIndirectA(&description));
}

// Returns the text colour the context had before.
uint32_t Win32Gfx::SetTextColor(GfxHandle dc, uint32_t colour) {
  return ::SetTextColor(Dc(dc), colour);
}

int32_t Win32Gfx::SetBkMode(GfxHandle dc, int32_t mode) { return ::SetBkMode(Dc(dc), mode); }

uint32_t Win32Gfx::SetTextAlign(GfxHandle dc, uint32_t align) {
  return ::SetTextAlign(Dc(dc), align);
}

bool Win32Gfx::TextOutA(GfxHandle dc, int32_t x, int32_t y, const char* text, int32_t length) {
  return ::TextOutA(Dc(dc), x, y, text, length) != 0;
}

// The brush is read as an HBRUSH; the rectangle uses the layout checked above.
bool Win32Gfx::FillRect(GfxHandle dc, const GfxRect& rect, GfxHandle brush) {
  return ::FillRect(Dc(dc), reinterpret_cast<const RECT*>(&rect), Ptr<HBRUSH__>(brush)) != 0;
}

// The point is passed by value, so it is rebuilt as a POINT field by field rather than cast.
bool Win32Gfx::PtInRect(const GfxRect& rect, GfxPoint point) {
  return ::PtInRect(reinterpret_cast<const RECT*>(&rect), POINT{point.x, point.y}) != 0;
}

// The menu is created with no owner; the owner is supplied only when it is tracked.
GfxHandle Win32Gfx::CreatePopupMenu(GfxHandle) { return Handle(::CreatePopupMenu()); }

bool Win32Gfx::AppendMenuA(GfxHandle, GfxHandle menu, uint32_t flags, uint32_t item,
                           const char* text) {
  return ::AppendMenuA(Ptr<HMENU__>(menu), flags, item, text) != 0;
}

// A menu needs an owner window to send its commands to; without one the
// system refuses it, and so does this layer, before any menu loop starts.
int32_t Win32Gfx::TrackPopupMenuEx(GfxHandle window, GfxHandle menu, uint32_t flags, int32_t x,
                                   int32_t y) {
  // 0 is also what the system call returns when it fails or nothing is chosen, so callers need no
  // separate case.
  if (window == 0) return 0;
  // No TPMPARAMS are given, so there is no exclusion rectangle.
  return ::TrackPopupMenuEx(Ptr<HMENU__>(menu), flags, x, y, Ptr<HWND__>(window), nullptr);
}

bool Win32Gfx::DestroyMenu(GfxHandle, GfxHandle menu) {
  return ::DestroyMenu(Ptr<HMENU__>(menu)) != 0;
}
