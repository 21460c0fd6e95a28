/*
 * RecordingCanvas fills a GfxCanvas function table with lambdas that capture nothing and reach
 * their RecordingCanvas through the table's user pointer. Each call is turned into one text line,
 * "name(arg,arg,...)", and appended to `calls`, and it is answered with a fixed value. Calls that
 * create something also take the next number from `next_handle`, return it, and show it on their
 * line as "->h", so handles count up in creation order. Menu tracking answers with `choose` when
 * it is set and with `menu_choice` otherwise. The helpers in the anonymous namespace format
 * points, wide text, hex colours and comma-separated arguments for those lines.
 */
#include "recording_canvas.h"

#include <sstream>

namespace {

// The constructor sets `user` to the owning RecordingCanvas, so every callback can reach it. The
// header deletes copying, so that pointer cannot be left on a copy.
RecordingCanvas* Self(GfxCanvas* canvas) { return static_cast<RecordingCanvas*>(canvas->user); }

// Formats points as "[x:y x:y]"; for example (1,2) and (3,4) give "[1:2 3:4]", and a count of 0
// gives "[]".
std::string Points(const GfxPoint* points, int32_t count) {
  std::ostringstream out;
  out << "[";
  for (int32_t i = 0; i < count; ++i) out << (i ? " " : "") << points[i].x << ":" << points[i].y;
  out << "]";
  return out.str();
}

// A negative length means the text is read up to its terminating zero, as for font family names.
// Otherwise exactly `length` units are read. Units of 128 and above become '?', so "Aé" is logged
// as "A?".
std::string Wide(const uint16_t* text, int32_t length) {
  std::string out;
  for (int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
    out += static_cast<char>(text[i] < 128 ? text[i] : '?');
  return out;
}

// Lower-case hex with no prefix or padding: 0xFF0000FF gives "ff0000ff", and 0x80 gives "80".
std::string Hex(uint32_t value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

// The empty overload ends the recursion, so no comma follows the last argument.
void Put(std::ostream&) {}
// A comma goes only between arguments, so Put(out, 1, 2, 0) writes "1,2,0".
template <typename T, typename... Rest>
void Put(std::ostream& out, const T& first, const Rest&... rest) {
  out << first;
  if (sizeof...(rest) > 0) out << ",";
  Put(out, rest...);
}

template <typename... Args>
void Log(GfxCanvas* canvas, const char* name, const Args&... args) {
  std::ostringstream out;
  out << name << "(";
  Put(out, args...);
  out << ")";
  Self(canvas)->calls.push_back(out.str());
}

// A creation: logs its arguments and the new handle, "name(args)->h".
template <typename... Args>
uint32_t Made(GfxCanvas* canvas, const char* name, const Args&... args) {
  // The handle is taken before logging. `next_handle` starts at 1, so the first creation returns
  // 1.
  const uint32_t handle = Self(canvas)->next_handle++;
  Log(canvas, name, args...);
  // Appends to the line that Log has just pushed, giving for example "gdip_create_graphics()->1".
  Self(canvas)->calls.back() += "->" + std::to_string(handle);
  return handle;
}

}  // namespace

// `table{}` zero-initialises every entry, so any function not assigned below stays null.
RecordingCanvas::RecordingCanvas() : table{} {
  GfxCanvas& t = table;
  t.magic = GFX_CANVAS_MAGIC;
  t.size = sizeof(GfxCanvas);
  t.user = this;
  // The lambdas capture nothing, so they convert to the plain function pointers the table holds.
  // All state is reached through Self.
  t.gdip_create_graphics = [](GfxCanvas* c, uint32_t* g) {
    *g = Made(c, "gdip_create_graphics");
    // GDI+ entries return 0, the GDI+ status for success. The GDI and menu entries below return 1
    // or a handle instead.
    return 0;
  };
  t.gdip_delete_graphics = [](GfxCanvas* c, uint32_t g) {
    Log(c, "gdip_delete_graphics", g);
    return 0;
  };
  t.gdip_set_smoothing_mode = [](GfxCanvas* c, uint32_t g, int32_t mode) {
    Log(c, "gdip_set_smoothing_mode", g, mode);
    return 0;
  };
  t.gdip_set_pixel_offset_mode = [](GfxCanvas* c, uint32_t g, int32_t mode) {
    Log(c, "gdip_set_pixel_offset_mode", g, mode);
    return 0;
  };
  t.gdip_set_interpolation_mode = [](GfxCanvas* c, uint32_t g, int32_t mode) {
    Log(c, "gdip_set_interpolation_mode", g, mode);
    return 0;
  };
  t.gdip_create_solid_fill = [](GfxCanvas* c, uint32_t argb, uint32_t* b) {
    *b = Made(c, "gdip_create_solid_fill", Hex(argb));
    return 0;
  };
  t.gdip_create_line_brush = [](GfxCanvas* c, const GfxPoint* from, const GfxPoint* to, uint32_t a1,
                                uint32_t a2, int32_t wrap, uint32_t* b) {
    *b = Made(c, "gdip_create_line_brush", Points(from, 1), Points(to, 1), Hex(a1), Hex(a2), wrap);
    return 0;
  };
  t.gdip_set_line_wrap_mode = [](GfxCanvas* c, uint32_t b, int32_t wrap) {
    Log(c, "gdip_set_line_wrap_mode", b, wrap);
    return 0;
  };
  t.gdip_delete_brush = [](GfxCanvas* c, uint32_t b) {
    Log(c, "gdip_delete_brush", b);
    return 0;
  };
  t.gdip_create_pen = [](GfxCanvas* c, uint32_t argb, float width, int32_t unit, uint32_t* p) {
    *p = Made(c, "gdip_create_pen", Hex(argb), width, unit);
    return 0;
  };
  t.gdip_delete_pen = [](GfxCanvas* c, uint32_t p) {
    Log(c, "gdip_delete_pen", p);
    return 0;
  };
  t.gdip_fill_rectangle = [](GfxCanvas* c, uint32_t g, uint32_t b, int32_t x, int32_t y, int32_t w,
                             int32_t h) {
    Log(c, "gdip_fill_rectangle", g, b, x, y, w, h);
    return 0;
  };
  t.gdip_fill_polygon = [](GfxCanvas* c, uint32_t g, uint32_t b, const GfxPoint* pts, int32_t n,
                           int32_t mode) {
    Log(c, "gdip_fill_polygon", g, b, Points(pts, n), mode);
    return 0;
  };
  t.gdip_draw_line = [](GfxCanvas* c, uint32_t g, uint32_t p, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
    Log(c, "gdip_draw_line", g, p, x1, y1, x2, y2);
    return 0;
  };
  t.gdip_draw_curve = [](GfxCanvas* c, uint32_t g, uint32_t p, const GfxPoint* pts, int32_t n,
                         float tension) {
    Log(c, "gdip_draw_curve", g, p, Points(pts, n), tension);
    return 0;
  };
  t.gdip_create_font_family = [](GfxCanvas* c, const uint16_t* name, uint32_t* f) {
    *f = Made(c, "gdip_create_font_family", Wide(name, -1));
    return 0;
  };
  t.gdip_create_font = [](GfxCanvas* c, uint32_t family, float size, int32_t style, int32_t unit,
                          uint32_t* f) {
    *f = Made(c, "gdip_create_font", family, size, style, unit);
    return 0;
  };
  t.gdip_delete_font = [](GfxCanvas* c, uint32_t f) {
    Log(c, "gdip_delete_font", f);
    return 0;
  };
  t.gdip_delete_font_family = [](GfxCanvas* c, uint32_t f) {
    Log(c, "gdip_delete_font_family", f);
    return 0;
  };
  t.gdip_create_string_format = [](GfxCanvas* c, int32_t flags, int32_t language, uint32_t* f) {
    *f = Made(c, "gdip_create_string_format", flags, language);
    return 0;
  };
  t.gdip_set_string_format_align = [](GfxCanvas* c, uint32_t f, int32_t align) {
    Log(c, "gdip_set_string_format_align", f, align);
    return 0;
  };
  t.gdip_delete_string_format = [](GfxCanvas* c, uint32_t f) {
    Log(c, "gdip_delete_string_format", f);
    return 0;
  };
  t.gdip_draw_string = [](GfxCanvas* c, uint32_t g, const uint16_t* text, int32_t length,
                          uint32_t font, const GfxRectF* r, uint32_t format, uint32_t brush) {
    // The length is logged as it was passed, so a caller passing -1 can be told apart from one
    // passing an explicit count.
    Log(c, "gdip_draw_string", g, Wide(text, length), length, font, r->x, r->y, r->width, r->height,
        format, brush);
    return 0;
  };
  t.gdi_create_solid_brush = [](GfxCanvas* c, uint32_t colour) {
    // GDI creations hand the handle back as the return value, not through an out-parameter.
    return Made(c, "gdi_create_solid_brush", Hex(colour));
  };
  t.gdi_create_pen = [](GfxCanvas* c, int32_t style, int32_t width, uint32_t colour) {
    return Made(c, "gdi_create_pen", style, width, Hex(colour));
  };
  t.gdi_select_object = [](GfxCanvas* c, uint32_t object) {
    Log(c, "gdi_select_object", object);
    return 100u;  // the stock object it replaces
  };
  t.gdi_delete_object = [](GfxCanvas* c, uint32_t object) {
    Log(c, "gdi_delete_object", object);
    return 1;
  };
  t.gdi_move_to = [](GfxCanvas* c, int32_t x, int32_t y) {
    Log(c, "gdi_move_to", x, y);
    return 1;
  };
  t.gdi_line_to = [](GfxCanvas* c, int32_t x, int32_t y) {
    Log(c, "gdi_line_to", x, y);
    return 1;
  };
  t.gdi_polygon = [](GfxCanvas* c, const GfxPoint* pts, int32_t n) {
    Log(c, "gdi_polygon", Points(pts, n));
    return 1;
  };
  t.gdi_polyline = [](GfxCanvas* c, const GfxPoint* pts, int32_t n) {
    Log(c, "gdi_polyline", Points(pts, n));
    return 1;
  };
  t.gdi_create_font = [](GfxCanvas* c, int32_t height, const char* face) {
    return Made(c, "gdi_create_font", height, face);
  };
  t.gdi_set_text_color = [](GfxCanvas* c, uint32_t colour) {
    Log(c, "gdi_set_text_color", Hex(colour));
    return 0u;
  };
  t.gdi_set_bk_mode = [](GfxCanvas* c, int32_t mode) {
    Log(c, "gdi_set_bk_mode", mode);
    // Always answers 2 as the previous mode, whatever mode was set before.
    return 2;
  };
  t.gdi_set_text_align = [](GfxCanvas* c, uint32_t align) {
    Log(c, "gdi_set_text_align", align);
    return 0u;
  };
  t.gdi_text_out = [](GfxCanvas* c, int32_t x, int32_t y, const char* text, int32_t length) {
    // Exactly `length` characters are copied, so the text need not end in a zero.
    Log(c, "gdi_text_out", x, y, std::string(text, static_cast<size_t>(length)), length);
    return 1;
  };
  t.user_fill_rect = [](GfxCanvas* c, const GfxRect* r, uint32_t brush) {
    Log(c, "user_fill_rect", r->left, r->top, r->right, r->bottom, brush);
    return 1;
  };
  t.menu_create_popup = [](GfxCanvas* c) { return Made(c, "menu_create_popup"); };
  t.menu_append = [](GfxCanvas* c, uint32_t menu, uint32_t flags, uint32_t item, const char* text) {
    // A null text, as passed for separators, is logged as an empty string.
    Log(c, "menu_append", menu, flags, item, text ? text : "");
    return 1;
  };
  t.menu_track = [](GfxCanvas* c, uint32_t menu, uint32_t flags, int32_t x, int32_t y) {
    Log(c, "menu_track", menu, flags, x, y);
    // `choose` takes precedence. It receives the menu handle and position, and it can look at the
    // calls logged so far before it answers.
    if (Self(c)->choose) return Self(c)->choose(menu, x, y);
    return Self(c)->menu_choice;
  };
  t.menu_destroy = [](GfxCanvas* c, uint32_t menu) {
    Log(c, "menu_destroy", menu);
    return 1;
  };
}
