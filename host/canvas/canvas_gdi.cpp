// The GDI entries, on the canvas as a device context: brushes, pens and a
// font selected into it, lines from the current position, polygons,
// polylines, text, and the window manager's rectangle fill.
#include <cmath>

#include "canvas/raster_canvas.h"

namespace modhost {

namespace {

// A pen of this style marks nothing: StrokeGdi returns before touching the mask.
constexpr int32_t PS_NULL = 5;
constexpr uint32_t TA_RIGHT = 2;
// Centre alignment sets both bits of this mask, one of them the TA_RIGHT bit, so gdi_text_out must
// test it for equality before testing TA_RIGHT alone.
constexpr uint32_t TA_CENTER_BITS = 6;
constexpr uint32_t TA_BOTTOM = 8;
// Baseline alignment includes the TA_BOTTOM bit, so it too is tested by equality first, ahead of
// TA_BOTTOM.
constexpr uint32_t TA_BASELINE = 24;

// Yields an empty list for a null pointer or a count of zero or less, so a call is recorded
// without reading through bad input.
std::vector<GfxPoint> Copy(const GfxPoint* points, int32_t count) {
  return points && count > 0 ? std::vector<GfxPoint>(points, points + count)
                             : std::vector<GfxPoint>();
}

// Each byte becomes the code point of the same value; the cast to uint8_t first keeps bytes 128 to
// 255 from turning negative, so 0xE9 gives U+00E9. Exactly `length` bytes are read, no terminator
// is looked for.
std::u32string Latin1(const char* text, int32_t length) {
  std::u32string out;
  for (int32_t i = 0; i < length; ++i) out += static_cast<char32_t>(static_cast<uint8_t>(text[i]));
  return out;
}

}  // namespace

// The selected pen along the points: one-pixel lines leave out the last
// point; wider pens are strokes centred on the pixels.
void RasterCanvas::StrokeGdi(const std::vector<GfxPoint>& points) {
  const Object& pen = m_objects[m_pen];
  // Fewer than two points make no segment.
  if (pen.style == PS_NULL || points.size() < 2) return;
  // gdi_create_pen stores at least 1, so pens created there at width 1 or less take the pixel
  // walk, the others a filled stroke.
  if (pen.width <= 1.0f) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      // PixelLine stops before its end point, so the shared point of two segments is set once and
      // the polyline's last point is left out.
      m_mask.PixelLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
  } else {
    std::vector<PointF> centred;
    for (const GfxPoint& p : points) {
      // Moving to the pixel centre makes the stroke symmetric about the pixel: point (3, 4)
      // becomes (3.5, 4.5), and a 3-wide horizontal stroke then covers rows 3 to 5.
      centred.push_back({static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f});
    }
    m_mask.StrokePolyline(centred, pen.width, false);
  }
  // Paints whatever the mask now holds in the pen colour; the GDI entries pass 0 where the GDI+
  // entries pass their graphics object's offset.
  PaintMask(Brush::Solid(pen.argb), 0.0f);
}

void RasterCanvas::FillGdiEntries() {
  GfxCanvas& t = m_table;
  t.gdi_create_solid_brush = [](GfxCanvas* c, uint32_t colour) {
    RasterCanvas& self = Self(c);
    // The call is recorded before anything is checked, so failed calls appear in the log too;
    // `made` then records the handle handed out.
    CanvasCall& call = self.Record("gdi_create_solid_brush", {double(colour)});
    Object object{Kind::GdiBrush};
    // GDI colours arrive as COLORREF and are turned into opaque ARGB here, once, at creation.
    object.brush = Brush::Solid(ArgbFromColorref(colour));
    return call.made = self.Make(object);
  };
  t.gdi_create_pen = [](GfxCanvas* c, int32_t style, int32_t width, uint32_t colour) {
    RasterCanvas& self = Self(c);
    CanvasCall& call =
        self.Record("gdi_create_pen", {double(style), double(width), double(colour)});
    Object object{Kind::GdiPen};
    object.style = style;
    // A width of zero or less is stored as 1, so such a pen takes the one-pixel path in StrokeGdi.
    object.width = static_cast<float>(std::max(width, 1));
    object.argb = ArgbFromColorref(colour);
    return call.made = self.Make(object);
  };
  t.gdi_select_object = [](GfxCanvas* c, uint32_t handle) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_select_object", {double(handle)});
    const Object* object = self.FindGdi(handle);
    // An unknown handle selects nothing and returns 0.
    if (!object) return 0u;
    // Any found object that is neither pen nor brush goes into the font slot.
    uint32_t& slot = object->kind == Kind::GdiPen     ? self.m_pen
                     : object->kind == Kind::GdiBrush ? self.m_brush
                                                      : self.m_font;
    const uint32_t before = slot;
    slot = handle;
    // The previously selected handle is returned so the caller can select it back.
    return before;
  };
  t.gdi_delete_object = [](GfxCanvas* c, uint32_t handle) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_delete_object", {double(handle)});
    // An object still selected stays, as GDI keeps it.
    if (!self.FindGdi(handle) || handle == self.m_pen || handle == self.m_brush ||
        handle == self.m_font) {
      return 0;
    }
    self.m_objects.erase(handle);
    return 1;
  };
  t.gdi_move_to = [](GfxCanvas* c, int32_t x, int32_t y) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_move_to", {double(x), double(y)});
    // Moving draws nothing; it only sets where the next gdi_line_to starts.
    self.m_position = {x, y};
    return 1;
  };
  t.gdi_line_to = [](GfxCanvas* c, int32_t x, int32_t y) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_line_to", {double(x), double(y)});
    // The end pixel is left out by the pixel walk, and the position then moves onto it, so chained
    // gdi_line_to calls set each joint once.
    self.StrokeGdi({self.m_position, {x, y}});
    self.m_position = {x, y};
    return 1;
  };
  t.gdi_polygon = [](GfxCanvas* c, const GfxPoint* points, int32_t count) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdi_polygon", {double(count)});
    // The points are recorded even when the call then fails.
    call.points = Copy(points, count);
    // With exactly two points FillPolygon, which needs three, fills nothing, and only the outline
    // is drawn.
    if (!points || count < 2) return 0;
    // Interior by the alternate rule with the brush, then the outline.
    std::vector<PointF> corners;
    for (int32_t i = 0; i < count; ++i) {
      corners.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    }
    // No anti-aliasing: GDI fills are hard-edged.
    self.m_mask.FillPolygon(corners, false);
    // The interior is painted before the outline is stroked, so the pen lies over the brush.
    self.PaintMask(self.m_objects[self.m_brush].brush, 0.0f);
    std::vector<GfxPoint> closed = call.points;
    // Repeating the first point closes the outline, since StrokeGdi itself draws only an open
    // chain.
    closed.push_back(points[0]);
    self.StrokeGdi(closed);
    return 1;
  };
  t.gdi_polyline = [](GfxCanvas* c, const GfxPoint* points, int32_t count) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdi_polyline", {double(count)});
    call.points = Copy(points, count);
    if (!points || count < 2) return 0;
    // Unlike gdi_polygon, nothing is filled and the chain is left open.
    self.StrokeGdi(call.points);
    return 1;
  };
  t.gdi_create_font = [](GfxCanvas* c, int32_t height, const char* face) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdi_create_font", {double(height)});
    // The face name is only recorded.
    call.text = face ? face : "";
    // A negative height is the em height; a positive one the cell height,
    // which this face fills at about 0.87 em. Every face is drawn with the
    // canvas's one face.
    Object object{Kind::GdiFont};
    // The font's em size is kept in its width field: height -16 gives 16, height 20 gives 17.4,
    // and height 0 falls back to 13.
    object.width = height < 0 ? static_cast<float>(-height)
                              : (height == 0 ? 13.0f : static_cast<float>(height) * 0.87f);
    return call.made = self.Make(object);
  };
  t.gdi_set_text_color = [](GfxCanvas* c, uint32_t colour) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_set_text_color", {double(colour)});
    const uint32_t before = self.m_text_colour;
    self.m_text_colour = colour;
    // As in GDI, the previous value is returned.
    return before;
  };
  t.gdi_set_bk_mode = [](GfxCanvas* c, int32_t mode) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_set_bk_mode", {double(mode)});
    const int32_t before = self.m_bk_mode;
    self.m_bk_mode = mode;
    return before;
  };
  t.gdi_set_text_align = [](GfxCanvas* c, uint32_t align) {
    RasterCanvas& self = Self(c);
    self.Record("gdi_set_text_align", {double(align)});
    const uint32_t before = self.m_text_align;
    self.m_text_align = align;
    return before;
  };
  t.gdi_text_out = [](GfxCanvas* c, int32_t x, int32_t y, const char* text, int32_t length) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdi_text_out", {double(x), double(y), double(length)});
    // A null text or negative length fails; a length of 0 draws an empty string and returns 1.
    if (!text || length < 0) return 0;
    const std::u32string wide = Latin1(text, length);
    call.text = Utf8(wide);
    // The em size comes from whichever font is selected.
    const float em = self.m_objects[self.m_font].width;
    float left = static_cast<float>(x);
    const float width = self.m_face.Width(wide, em);
    // With width 40 at x = 100, centred text starts at 80 and right-aligned text at 60.
    if ((self.m_text_align & TA_CENTER_BITS) == TA_CENTER_BITS) {
      left -= width / 2.0f;
    } else if (self.m_text_align & TA_RIGHT) {
      left -= width;
    }
    float top = static_cast<float>(y);
    // For em 16, baseline alignment puts the top at y - 14.4 and bottom alignment at y - 18.4.
    if ((self.m_text_align & TA_BASELINE) == TA_BASELINE) {
      top -= em * 0.9f;
    } else if (self.m_text_align & TA_BOTTOM) {
      top -= em * 1.15f;
    }
    // The opaque background mode is not drawn behind the text.
    self.m_face.Draw(self.m_image, wide, left, top, em, ArgbFromColorref(self.m_text_colour));
    return 1;
  };
  t.user_fill_rect = [](GfxCanvas* c, const GfxRect* rect, uint32_t brush) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("user_fill_rect", {double(brush)});
    const Object* b = self.FindGdi(brush);
    // The handle must be a GDI brush; a GDI+ brush handle or a null rect fails.
    if (!rect || !b || b->kind != Kind::GdiBrush) return 0;
    // The rectangle is placed ahead of the brush handle in the recorded arguments, and only once
    // the call is known to be valid.
    call.args.insert(call.args.begin(), {double(rect->left), double(rect->top), double(rect->right),
                                         double(rect->bottom)});
    const float l = static_cast<float>(rect->left), tp = static_cast<float>(rect->top);
    const float r = static_cast<float>(rect->right), bt = static_cast<float>(rect->bottom);
    // With one sample per pixel at its centre, right and bottom are exclusive: left 2, right 5
    // fills columns 2, 3 and 4.
    self.m_mask.FillPolygon({{l, tp}, {r, tp}, {r, bt}, {l, bt}}, false);
    self.PaintMask(b->brush, 0.0f);
    return 1;
  };
}

}  // namespace modhost
