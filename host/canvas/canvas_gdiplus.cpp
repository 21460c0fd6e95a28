// The GDI+ entries: graphics objects and their modes, solid and gradient
// brushes, pens of a width, rectangles, polygons, lines, cardinal curves
// and strings.
#include <algorithm>
#include <cmath>

#include "canvas/raster_canvas.h"

namespace modhost {

namespace {

// Each span between two given points is drawn as this many straight pieces.
constexpr int32_t CURVE_STEPS = 16;

// A cardinal spline through the points as a polyline; tension 0 is the
// straight polyline through them.
std::vector<PointF> CardinalCurve(const GfxPoint* points, int32_t count, float tension,
                                  float offset) {
  std::vector<PointF> out;
  // Indices before the first point or past the last fall back to that end point, so the first and
  // last spans still have neighbours for their control points.
  auto at = [&](int32_t i) {
    const GfxPoint& p = points[i < 0 ? 0 : (i >= count ? count - 1 : i)];
    return PointF{static_cast<float>(p.x) + offset, static_cast<float>(p.y) + offset};
  };
  // The output holds 1 + (count - 1) * CURVE_STEPS points, or just count points when tension is 0.
  out.push_back(at(0));
  for (int32_t i = 0; i + 1 < count; ++i) {
    const PointF p0 = at(i), p1 = at(i + 1);
    if (tension == 0.0f) {
      out.push_back(p1);
      continue;
    }
    const PointF before = at(i - 1), after = at(i + 2);
    // Control points follow the neighbours' direction scaled by tension over 3: for (0,0), (10,0),
    // (20,10) at tension 0.5, the first span gets c0 = (1.67, 0) and c1 = (6.67, -1.67).
    const PointF c0{p0.x + tension * (p1.x - before.x) / 3.0f,
                    p0.y + tension * (p1.y - before.y) / 3.0f};
    const PointF c1{p1.x - tension * (after.x - p0.x) / 3.0f,
                    p1.y - tension * (after.y - p0.y) / 3.0f};
    // Samples the cubic Bezier from p0 to p1 at t = 1/16 through 1; t = 0 is left out because p0
    // is already the previous span's last point.
    for (int32_t s = 1; s <= CURVE_STEPS; ++s) {
      const float t = static_cast<float>(s) / CURVE_STEPS, u = 1.0f - t;
      out.push_back(
          {u * u * u * p0.x + 3 * u * u * t * c0.x + 3 * u * t * t * c1.x + t * t * t * p1.x,
           u * u * u * p0.y + 3 * u * u * t * c0.y + 3 * u * t * t * c1.y + t * t * t * p1.y});
    }
  }
  return out;
}

std::vector<GfxPoint> Copy(const GfxPoint* points, int32_t count) {
  return points && count > 0 ? std::vector<GfxPoint>(points, points + count)
                             : std::vector<GfxPoint>();
}

}  // namespace

void RasterCanvas::FillGdiplusEntries() {
  GfxCanvas& t = m_table;
  t.gdip_create_graphics = [](GfxCanvas* c, uint32_t* graphics) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_create_graphics");
    // Every entry records its call first, so invalid calls are logged too.
    if (!graphics) return GFX_INVALID_PARAMETER;
    *graphics = call.made = self.Make(Object{Kind::Graphics});
    return GFX_OK;
  };
  t.gdip_delete_graphics = [](GfxCanvas* c, uint32_t graphics) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_graphics", {double(graphics)});
    // The && means erase runs only for a handle of the right kind, so a brush handle passed here
    // is left in place.
    return self.Find(graphics, Kind::Graphics) && self.m_objects.erase(graphics)
               ? GFX_OK
               : GFX_INVALID_PARAMETER;
  };
  t.gdip_set_smoothing_mode = [](GfxCanvas* c, uint32_t graphics, int32_t mode) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_set_smoothing_mode", {double(graphics), double(mode)});
    Object* g = self.Find(graphics, Kind::Graphics);
    if (!g) return GFX_INVALID_PARAMETER;
    // The smoothing mode is kept on the graphics object, from which the drawing entries derive
    // anti-aliasing through AntiAlias.
    g->style = mode;
    return GFX_OK;
  };
  t.gdip_set_pixel_offset_mode = [](GfxCanvas* c, uint32_t graphics, int32_t mode) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_set_pixel_offset_mode", {double(graphics), double(mode)});
    Object* g = self.Find(graphics, Kind::Graphics);
    if (!g) return GFX_INVALID_PARAMETER;
    // Kept on the graphics object, from which the drawing entries take their coordinate shift
    // through Offset.
    g->offset_mode = mode;
    return GFX_OK;
  };
  t.gdip_set_interpolation_mode = [](GfxCanvas* c, uint32_t graphics, int32_t mode) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_set_interpolation_mode", {double(graphics), double(mode)});
    // Images are never drawn here: the mode only needs a graphics object.
    return self.Find(graphics, Kind::Graphics) ? GFX_OK : GFX_INVALID_PARAMETER;
  };
  t.gdip_create_solid_fill = [](GfxCanvas* c, uint32_t argb, uint32_t* brush) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_create_solid_fill", {double(argb)});
    if (!brush) return GFX_INVALID_PARAMETER;
    Object object{Kind::Brush};
    // GDI+ colours are already ARGB and are stored as given, unlike the GDI brush.
    object.brush = Brush::Solid(argb);
    *brush = call.made = self.Make(object);
    return GFX_OK;
  };
  t.gdip_create_line_brush = [](GfxCanvas* c, const GfxPoint* from, const GfxPoint* to,
                                uint32_t from_argb, uint32_t to_argb, int32_t wrap,
                                uint32_t* brush) {
    RasterCanvas& self = Self(c);
    CanvasCall& call =
        self.Record("gdip_create_line_brush", {double(from_argb), double(to_argb), double(wrap)});
    if (!from || !to || !brush) return GFX_INVALID_PARAMETER;
    // The end points are recorded only once they are known to be non-null.
    call.points = {*from, *to};
    // Two coincident points give no direction: no gradient can be built.
    if (from->x == to->x && from->y == to->y) return GFX_GENERIC_ERROR;
    Object object{Kind::Brush};
    object.brush.kind = Brush::Kind::Gradient;
    object.brush.from = {static_cast<float>(from->x), static_cast<float>(from->y)};
    object.brush.to = {static_cast<float>(to->x), static_cast<float>(to->y)};
    object.brush.from_argb = from_argb;
    object.brush.to_argb = to_argb;
    // The wrap is stored unchecked; Brush::At mirrors for GFX_WRAP_TILE_FLIP_X and treats any
    // other value as plain tiling.
    object.brush.wrap = wrap;
    *brush = call.made = self.Make(object);
    return GFX_OK;
  };
  t.gdip_set_line_wrap_mode = [](GfxCanvas* c, uint32_t brush, int32_t wrap) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_set_line_wrap_mode", {double(brush), double(wrap)});
    Object* b = self.Find(brush, Kind::Brush);
    // A solid brush has no wrap mode, so it is refused.
    if (!b || b->brush.kind != Brush::Kind::Gradient) return GFX_INVALID_PARAMETER;
    b->brush.wrap = wrap;
    return GFX_OK;
  };
  t.gdip_delete_brush = [](GfxCanvas* c, uint32_t brush) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_brush", {double(brush)});
    return self.Find(brush, Kind::Brush) && self.m_objects.erase(brush) ? GFX_OK
                                                                        : GFX_INVALID_PARAMETER;
  };
  t.gdip_create_pen = [](GfxCanvas* c, uint32_t argb, float width, int32_t unit, uint32_t* pen) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_create_pen", {double(argb), double(width), double(unit)});
    // The negated test also turns away NaN; width 0 is accepted and drawn one pixel wide by the
    // line and curve entries. The unit is only recorded.
    if (!pen || !(width >= 0.0f)) return GFX_INVALID_PARAMETER;
    Object object{Kind::Pen};
    object.argb = argb;
    object.width = width;
    *pen = call.made = self.Make(object);
    return GFX_OK;
  };
  t.gdip_delete_pen = [](GfxCanvas* c, uint32_t pen) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_pen", {double(pen)});
    return self.Find(pen, Kind::Pen) && self.m_objects.erase(pen) ? GFX_OK : GFX_INVALID_PARAMETER;
  };
  t.gdip_fill_rectangle = [](GfxCanvas* c, uint32_t graphics, uint32_t brush, int32_t x, int32_t y,
                             int32_t width, int32_t height) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_fill_rectangle", {double(graphics), double(brush), double(x), double(y),
                                        double(width), double(height)});
    const Object* g = self.Find(graphics, Kind::Graphics);
    const Object* b = self.Find(brush, Kind::Brush);
    // Both handles must exist with the right kind; a handle of another kind counts as missing.
    if (!g || !b) return GFX_INVALID_PARAMETER;
    const float o = self.Offset(*g);
    const float left = static_cast<float>(x) + o, top = static_cast<float>(y) + o;
    // The offset shifts both corners alike; a negative width or height gives a reversed rectangle,
    // which still fills because crossings are sorted before pairing.
    const float right = left + static_cast<float>(width), bottom = top + static_cast<float>(height);
    self.m_mask.FillPolygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}},
                            self.AntiAlias(*g));
    // The same offset is passed on to painting.
    self.PaintMask(b->brush, o);
    return GFX_OK;
  };
  t.gdip_fill_polygon = [](GfxCanvas* c, uint32_t graphics, uint32_t brush, const GfxPoint* points,
                           int32_t count, int32_t fill_mode) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record(
        "gdip_fill_polygon", {double(graphics), double(brush), double(count), double(fill_mode)});
    call.points = Copy(points, count);
    const Object* g = self.Find(graphics, Kind::Graphics);
    const Object* b = self.Find(brush, Kind::Brush);
    // One or two points give FillPolygon too few corners, so nothing is filled, yet GFX_OK is
    // returned.
    if (!g || !b || !points || count < 0) return GFX_INVALID_PARAMETER;
    // Only the alternate rule is drawn: the editor asks for no other.
    if (fill_mode != GFX_FILL_ALTERNATE) return GFX_NOT_IMPLEMENTED;
    const float o = self.Offset(*g);
    // At tension 0 CardinalCurve only copies the points and adds the offset.
    self.m_mask.FillPolygon(CardinalCurve(points, count, 0.0f, o), self.AntiAlias(*g));
    self.PaintMask(b->brush, o);
    return GFX_OK;
  };
  t.gdip_draw_line = [](GfxCanvas* c, uint32_t graphics, uint32_t pen, int32_t x1, int32_t y1,
                        int32_t x2, int32_t y2) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_draw_line",
                {double(graphics), double(pen), double(x1), double(y1), double(x2), double(y2)});
    const Object* g = self.Find(graphics, Kind::Graphics);
    const Object* p = self.Find(pen, Kind::Pen);
    if (!g || !p) return GFX_INVALID_PARAMETER;
    const GfxPoint ends[2] = {{x1, y1}, {x2, y2}};
    const float o = self.Offset(*g);
    // A pen thinner than a pixel still draws a one-pixel line.
    self.m_mask.StrokePolyline(CardinalCurve(ends, 2, 0.0f, o), std::max(p->width, 1.0f),
                               self.AntiAlias(*g));
    // A line whose ends coincide has zero length, so StrokeSegment marks nothing.
    self.PaintMask(Brush::Solid(p->argb), o);
    return GFX_OK;
  };
  t.gdip_draw_curve = [](GfxCanvas* c, uint32_t graphics, uint32_t pen, const GfxPoint* points,
                         int32_t count, float tension) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_draw_curve",
                                   {double(graphics), double(pen), double(count), double(tension)});
    call.points = Copy(points, count);
    const Object* g = self.Find(graphics, Kind::Graphics);
    const Object* p = self.Find(pen, Kind::Pen);
    // The negated test also rejects a NaN tension.
    if (!g || !p || !points || count < 2 || !(tension >= 0.0f)) return GFX_INVALID_PARAMETER;
    const float o = self.Offset(*g);
    // The curve is stroked as many short segments; pens 2 or wider also get round joins between
    // them.
    self.m_mask.StrokePolyline(CardinalCurve(points, count, tension, o), std::max(p->width, 1.0f),
                               self.AntiAlias(*g));
    self.PaintMask(Brush::Solid(p->argb), o);
    return GFX_OK;
  };
  t.gdip_create_font_family = [](GfxCanvas* c, const uint16_t* name, uint32_t* family) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_create_font_family");
    if (!name || !family) return GFX_INVALID_PARAMETER;
    // The family name is only recorded.
    call.text = Utf8(FromUtf16(name, -1));
    // Every family is drawn with the one face this canvas has.
    if (!self.m_face.Loaded()) return GFX_GENERIC_ERROR;
    *family = call.made = self.Make(Object{Kind::FontFamily});
    return GFX_OK;
  };
  t.gdip_create_font = [](GfxCanvas* c, uint32_t family, float size, int32_t style, int32_t unit,
                          uint32_t* font) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("gdip_create_font",
                                   {double(family), double(size), double(style), double(unit)});
    // The negated test also rejects a NaN size.
    if (!font || !self.Find(family, Kind::FontFamily) || !(size > 0.0f)) {
      return GFX_INVALID_PARAMETER;
    }
    Object object{Kind::Font};
    // Points (3) at the screen's 96 dots an inch; world and pixel units are pixels.
    object.width = unit == 3 ? size * 96.0f / 72.0f : size;
    *font = call.made = self.Make(object);
    return GFX_OK;
  };
  t.gdip_delete_font = [](GfxCanvas* c, uint32_t font) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_font", {double(font)});
    return self.Find(font, Kind::Font) && self.m_objects.erase(font) ? GFX_OK
                                                                     : GFX_INVALID_PARAMETER;
  };
  t.gdip_delete_font_family = [](GfxCanvas* c, uint32_t family) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_font_family", {double(family)});
    return self.Find(family, Kind::FontFamily) && self.m_objects.erase(family)
               ? GFX_OK
               : GFX_INVALID_PARAMETER;
  };
  t.gdip_create_string_format = [](GfxCanvas* c, int32_t flags, int32_t language,
                                   uint32_t* format) {
    RasterCanvas& self = Self(c);
    // Flags and language are only recorded.
    CanvasCall& call = self.Record("gdip_create_string_format", {double(flags), double(language)});
    if (!format) return GFX_INVALID_PARAMETER;
    *format = call.made = self.Make(Object{Kind::StringFormat});
    return GFX_OK;
  };
  t.gdip_set_string_format_align = [](GfxCanvas* c, uint32_t format, int32_t align) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_set_string_format_align", {double(format), double(align)});
    Object* f = self.Find(format, Kind::StringFormat);
    if (!f) return GFX_INVALID_PARAMETER;
    // Any value is stored; gdip_draw_string acts on centre and on 2 and treats the rest as near.
    f->align = align;
    return GFX_OK;
  };
  t.gdip_delete_string_format = [](GfxCanvas* c, uint32_t format) {
    RasterCanvas& self = Self(c);
    self.Record("gdip_delete_string_format", {double(format)});
    return self.Find(format, Kind::StringFormat) && self.m_objects.erase(format)
               ? GFX_OK
               : GFX_INVALID_PARAMETER;
  };
  t.gdip_draw_string = [](GfxCanvas* c, uint32_t graphics, const uint16_t* text, int32_t length,
                          uint32_t font, const GfxRectF* layout, uint32_t format, uint32_t brush) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record(
        "gdip_draw_string",
        {double(graphics), double(length), double(font), double(format), double(brush)});
    const Object* g = self.Find(graphics, Kind::Graphics);
    const Object* f = self.Find(font, Kind::Font);
    const Object* b = self.Find(brush, Kind::Brush);
    // A format of 0 means no format; a non-zero one must exist.
    const Object* sf = format ? self.Find(format, Kind::StringFormat) : nullptr;
    if (!g || !f || !b || !text || !layout || (format && !sf)) return GFX_INVALID_PARAMETER;
    // The layout rectangle is appended to the recorded arguments only once it is known to be
    // non-null.
    for (float v : {layout->x, layout->y, layout->width, layout->height}) call.args.push_back(v);
    const std::u32string wide = FromUtf16(text, length);
    call.text = Utf8(wide);
    float left = layout->x;
    const int32_t align = sf ? sf->align : GFX_ALIGN_NEAR;
    const float width = self.m_face.Width(wide, f->width);
    // With a layout 100 wide and text 40 wide, centre adds 30, and align 2 adds 60 so the text
    // ends at the right edge.
    if (align == GFX_ALIGN_CENTER) left += (layout->width - width) / 2.0f;
    if (align == 2) left += layout->width - width;
    // The brush colour is sampled once, at the text's top-left, so a gradient brush gives the
    // whole string one colour; the layout height is not used.
    self.m_face.Draw(self.m_image, wide, left, layout->y, f->width, b->brush.At(left, layout->y));
    return GFX_OK;
  };
}

}  // namespace modhost
