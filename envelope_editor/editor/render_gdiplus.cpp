#include "render_gdiplus.h"

#include "render_geometry.h"

namespace {

// Owners of the GDI+ objects of one element: each deletes its object, and
// holds none (0) when the creation failed, so that nothing is drawn with it.
template <int32_t (Gfx::*Delete)(GfxHandle, GfxHandle)>
class Owned {
 public:
  Owned(Gfx& gfx, GfxHandle dc) : m_gfx(gfx), m_dc(dc) {}
  ~Owned() {
    if (m_handle != 0) (m_gfx.*Delete)(m_dc, m_handle);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  // Takes the result of a creation: the object only when the status is Ok.
  bool Take(int32_t status, GfxHandle handle) {
    if (status == GFX_OK) m_handle = handle;
    return m_handle != 0;
  }
  GfxHandle Handle() const { return m_handle; }
  explicit operator bool() const { return m_handle != 0; }

 private:
  Gfx& m_gfx;
  GfxHandle m_dc;
  GfxHandle m_handle = 0;
};

using Brush = Owned<&Gfx::GdipDeleteBrush>;
using Pen = Owned<&Gfx::GdipDeletePen>;
using Font = Owned<&Gfx::GdipDeleteFont>;
using FontFamily = Owned<&Gfx::GdipDeleteFontFamily>;
using StringFormat = Owned<&Gfx::GdipDeleteStringFormat>;

bool MakeSolid(Gfx& gfx, GfxHandle dc, uint32_t argb, Brush& brush) {
  GfxHandle h = 0;
  const int32_t status = gfx.GdipCreateSolidFill(dc, argb, &h);
  return brush.Take(status, h);
}

bool MakePen(Gfx& gfx, GfxHandle dc, uint32_t argb, float width, Pen& pen) {
  GfxHandle h = 0;
  const int32_t status = gfx.GdipCreatePen1(dc, argb, width, GFX_UNIT_WORLD, &h);
  return pen.Take(status, h);
}

// Every gradient of the shading: built with wrap mode tile, then mirrored
// beyond its end point. Two coinciding points make no gradient.
bool MakeGradient(Gfx& gfx, GfxHandle dc, GfxPoint from, GfxPoint to, uint32_t from_argb,
                  uint32_t to_argb, Brush& brush) {
  GfxHandle h = 0;
  const int32_t status =
      gfx.GdipCreateLineBrushI(dc, from, to, from_argb, to_argb, GFX_WRAP_TILE, &h);
  if (!brush.Take(status, h)) return false;
  gfx.GdipSetLineWrapMode(dc, brush.Handle(), GFX_WRAP_TILE_FLIP_X);
  return true;
}

int32_t Min3(int32_t a, int32_t b, int32_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
int32_t Max3(int32_t a, int32_t b, int32_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
int32_t Limited(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A percentage of a length, truncated towards zero.
int32_t Percent(int64_t length, int32_t percent) { return Saturated(length * percent / 100); }

}  // namespace

void GdiplusRenderer::FillSolid(uint32_t argb, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
  Brush brush(m_gfx, m_dc);
  if (MakeSolid(m_gfx, m_dc, argb, brush))
    m_gfx.GdipFillRectangleI(m_dc, m_graphics, brush.Handle(), x, y, width, height);
}

void GdiplusRenderer::Curve(uint32_t argb, float pen_width, const GfxPoint* points, int32_t count) {
  Pen pen(m_gfx, m_dc);
  if (MakePen(m_gfx, m_dc, argb, pen_width, pen))
    m_gfx.GdipDrawCurve2I(m_dc, m_graphics, pen.Handle(), points, count, 0.0f);
}

void GdiplusRenderer::Background(RenderColour c, int32_t width, int32_t height) {
  FillSolid(c.blend, 0, 0, width, height);
}

void GdiplusRenderer::Region(RenderColour c, int32_t left, int32_t right, int32_t height) {
  FillSolid(c.blend, left, 0, right - left, height);
}

void GdiplusRenderer::Highlight(RenderColour c, int32_t left, int32_t right, int32_t height) {
  FillSolid(c.blend, left, 0, right - left, height);
}

// Both end points are drawn here: the line ends one column earlier than
// GDI's to cover the same pixels.
void GdiplusRenderer::ZeroLine(RenderColour c, int32_t width, int32_t zero_y) {
  Pen pen(m_gfx, m_dc);
  if (MakePen(m_gfx, m_dc, c.blend, 1.0f, pen))
    m_gfx.GdipDrawLineI(m_dc, m_graphics, pen.Handle(), 0, zero_y, width - 1, zero_y);
}

void GdiplusRenderer::Envelope(const EnvelopeStyle& style, GfxPoint* curve, int32_t width,
                               int32_t height, int32_t zero_y) {
  if (style.line_style != 0) {
    Curve(style.colour.blend, static_cast<float>(style.line_style), curve, width + 1);
    return;
  }
  if (style.shade_y >= 2000)
    ShadeColumns(style, curve, width, zero_y);
  else if (style.shade_x >= 1000 || style.shade_y >= 1000)
    ShadeWhole(style, curve, width, height);
  else
    ShadeStages(style, curve, width, zero_y);
}

// Column mode: every column from the zero line to the curve, shading colour
// at the zero line, envelope colour at the curve.
void GdiplusRenderer::ShadeColumns(const EnvelopeStyle& style, const GfxPoint* curve, int32_t width,
                                   int32_t zero_y) {
  for (int32_t x = 0; x < width; ++x) {
    const int32_t yc = curve[x + 1].y;
    Brush brush(m_gfx, m_dc);
    if (!MakeGradient(m_gfx, m_dc, GfxPoint{0, zero_y}, GfxPoint{0, yc}, style.shading,
                      style.colour.blend, brush))
      continue;
    const int64_t rise = static_cast<int64_t>(yc) - zero_y;
    m_gfx.GdipFillRectangleI(m_dc, m_graphics, brush.Handle(), x, yc < zero_y ? yc : zero_y, 1,
                             Saturated(rise < 0 ? -rise : rise));
  }
  if (style.outline) Curve(style.colour.blend, 1.0f, curve, width + 1);
}

// Whole mode: one gradient over the whole fill, from the top-left corner
// towards a point at the given percentages of the panel.
void GdiplusRenderer::ShadeWhole(const EnvelopeStyle& style, const GfxPoint* curve, int32_t width,
                                 int32_t height) {
  const int32_t sx = style.shade_x >= 1000 ? style.shade_x - 1000 : style.shade_x;
  const int32_t sy = style.shade_y >= 1000 ? style.shade_y - 1000 : style.shade_y;
  const GfxPoint to{Percent(width, sx), Percent(height, sy)};
  Brush brush(m_gfx, m_dc);
  if (MakeGradient(m_gfx, m_dc, GfxPoint{0, 0}, to, style.colour.blend, style.shading, brush))
    m_gfx.GdipFillPolygonI(m_dc, m_graphics, brush.Handle(), curve, width + 2, GFX_FILL_ALTERNATE);
}

// Stage mode: each stage's part of the fill with a gradient of its own,
// starting at its first column's level and reaching the shading colour at
// the given percentages of the stage's width and height. The buffer is
// closed on the zero line around the stage for the time of its fill.
void GdiplusRenderer::ShadeStages(const EnvelopeStyle& style, GfxPoint* curve, int32_t width,
                                  int32_t zero_y) {
  for (int32_t i = 1; i <= style.stages; ++i) {
    const int32_t xl = Limited(SaturatedSum(style.node_x[i - 1], 1), 0, width);
    const int32_t xr = Limited(SaturatedSum(style.node_x[i], 1), 0, width);
    // A stage with no column in view covers nothing.
    if (xr <= xl) continue;
    const GfxPoint kept1 = curve[xr + 1];
    const GfxPoint kept2 = curve[xr + 2];
    curve[xl] = GfxPoint{xl, zero_y};
    curve[xr + 1] = GfxPoint{xr, zero_y};
    curve[xr + 2] = GfxPoint{xl, zero_y};
    const int32_t ya = curve[xl + 1].y;
    const int32_t yb = curve[xr - 1].y;
    const int32_t top = Min3(ya, yb, zero_y);
    const int32_t bottom = Max3(ya, yb, zero_y);
    int32_t gx = Percent(xr - xl, style.shade_x);
    int32_t gy = Percent(static_cast<int64_t>(bottom) - top, style.shade_y);
    if (gx <= 1 && gy <= 1) {
      if (style.shade_x != 0) gx = 2;
      if (style.shade_y != 0) gy = 2;
    }
    Brush brush(m_gfx, m_dc);
    if (MakeGradient(m_gfx, m_dc, GfxPoint{xl, ya},
                     GfxPoint{SaturatedSum(xl, gx), SaturatedSum(ya, gy)}, style.colour.blend,
                     style.shading, brush))
      m_gfx.GdipFillPolygonI(m_dc, m_graphics, brush.Handle(), curve + xl, xr - xl + 2,
                             GFX_FILL_ALTERNATE);
    curve[xr + 1] = kept1;
    curve[xr + 2] = kept2;
  }
}

void GdiplusRenderer::Markers(RenderColour c, const int32_t* xs, int32_t count, int32_t height) {
  if (count <= 0) return;
  Pen pen(m_gfx, m_dc);
  if (!MakePen(m_gfx, m_dc, c.blend, 1.0f, pen)) return;
  for (int32_t i = 0; i < count; ++i)
    m_gfx.GdipDrawLineI(m_dc, m_graphics, pen.Handle(), xs[i], 0, xs[i], height);
}

// Blend and Blend+Smooth alike: the modes go back to their defaults.
void GdiplusRenderer::EndSmoothing() {
  m_gfx.GdipSetSmoothingMode(m_dc, m_graphics, GFX_SMOOTHING_DEFAULT);
  m_gfx.GdipSetPixelOffsetMode(m_dc, m_graphics, GFX_PIXEL_OFFSET_DEFAULT);
  m_gfx.GdipSetInterpolationMode(m_dc, m_graphics, GFX_INTERPOLATION_DEFAULT);
}

// The same pixels as the plain rendering: GDI+ draws a line's end point, so
// every line ends one pixel earlier.
void GdiplusRenderer::ZoomBar(RenderColour fill, RenderColour line, const ::ZoomBar& bar,
                              int32_t width) {
  const int32_t w = width;
  Brush brush(m_gfx, m_dc);
  MakeSolid(m_gfx, m_dc, fill.blend, brush);
  Pen pen(m_gfx, m_dc);
  MakePen(m_gfx, m_dc, line.blend, 1.0f, pen);
  const auto rect = [&](int32_t x, int32_t y, int32_t rw, int32_t rh) {
    if (brush) m_gfx.GdipFillRectangleI(m_dc, m_graphics, brush.Handle(), x, y, rw, rh);
  };
  const auto line_to = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (pen) m_gfx.GdipDrawLineI(m_dc, m_graphics, pen.Handle(), x1, y1, x2, y2);
  };
  rect(w - 19, 1, 9, 9);
  line_to(w - 18, 5, w - 12, 5);
  rect(w - 9, 1, 9, 9);
  line_to(w - 8, 5, w - 2, 5);
  line_to(w - 5, 2, w - 5, 8);
  rect(bar.thumb_left, 1, bar.thumb_right - bar.thumb_left, 9);
  line_to(bar.track_left, 1, bar.track_right - 1, 1);
  line_to(bar.track_right, 1, bar.track_right, 8);
  line_to(bar.track_right, 9, bar.track_left + 1, 9);
  line_to(bar.track_left, 9, bar.track_left, 2);
}

void GdiplusRenderer::Boxes(RenderColour c, const GfxPoint* corners, int32_t count, int32_t filled,
                            int32_t box) {
  Brush brush(m_gfx, m_dc);
  MakeSolid(m_gfx, m_dc, c.blend, brush);
  Pen pen(m_gfx, m_dc);
  MakePen(m_gfx, m_dc, c.blend, 1.0f, pen);
  const int32_t side = SaturatedSum(box, 1);
  for (int32_t k = 0; k < count; ++k) {
    if (k == filled) {
      if (brush)
        m_gfx.GdipFillRectangleI(m_dc, m_graphics, brush.Handle(), corners[k].x, corners[k].y, side,
                                 side);
    } else if (pen) {
      GfxPoint outline[5];
      BoxOutline(corners[k], box, outline);
      m_gfx.GdipDrawCurve2I(m_dc, m_graphics, pen.Handle(), outline, 5, 0.0f);
    }
  }
}

// Each object is made only from the one before it that exists: a font
// family that cannot be found (a system without "Arial") leaves the text
// undrawn instead of reaching the font with a null family.
void GdiplusRenderer::Text(RenderColour c, const char* text, int32_t length, bool zoom_layout,
                           int32_t width) {
  char16_t wide[256];
  if (length < 0) length = 0;
  if (length > 255) length = 255;
  for (int32_t i = 0; i < length; ++i)
    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  wide[length] = 0;

  // The handle is read only after the creation has filled it.
  GfxHandle h = 0;
  int32_t status = m_gfx.GdipCreateFontFamilyFromName(m_dc, u"Arial", &h);
  FontFamily family(m_gfx, m_dc);
  if (!family.Take(status, h)) return;
  h = 0;
  status = m_gfx.GdipCreateFont(m_dc, family.Handle(), 11.0f, GFX_FONT_REGULAR, GFX_UNIT_PIXEL, &h);
  Font font(m_gfx, m_dc);
  if (!font.Take(status, h)) return;
  h = 0;
  status = m_gfx.GdipCreateStringFormat(m_dc, 0, GFX_LANG_NEUTRAL, &h);
  StringFormat format(m_gfx, m_dc);
  if (!format.Take(status, h)) return;
  m_gfx.GdipSetStringFormatAlign(m_dc, format.Handle(),
                                 zoom_layout ? GFX_ALIGN_NEAR : GFX_ALIGN_CENTER);
  Brush brush(m_gfx, m_dc);
  if (!MakeSolid(m_gfx, m_dc, c.blend, brush)) return;
  // In the zoom layout the text stays left of the zoom bar.
  const GfxRectF layout = zoom_layout ? GfxRectF{3.0f, 0.0f, static_cast<float>(width - 68), 0.0f}
                                      : GfxRectF{0.0f, 0.0f, static_cast<float>(width), 0.0f};
  m_gfx.GdipDrawString(m_dc, m_graphics, wide, length, font.Handle(), layout, format.Handle(),
                       brush.Handle());
}
