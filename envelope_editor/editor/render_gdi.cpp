#include "render_gdi.h"

#include "colours.h"
#include "render_geometry.h"

namespace {

uint32_t Colorref(int32_t native) { return static_cast<uint32_t>(native); }

// A GDI object selected into the device context for one element, selected
// out and deleted when the element is done. `Ok` is false when the object
// could not be made; the element is then not drawn.
class Selected {
 public:
  Selected(Gfx& gfx, GfxHandle dc, GfxHandle object) : m_gfx(gfx), m_dc(dc), m_object(object) {
    if (m_object != 0) m_old = m_gfx.SelectObject(m_dc, m_object);
  }
  ~Selected() {
    if (m_object == 0) return;
    m_gfx.SelectObject(m_dc, m_old);
    m_gfx.DeleteObject(m_dc, m_object);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  bool Ok() const { return m_object != 0; }

 private:
  Gfx& m_gfx;
  GfxHandle m_dc;
  GfxHandle m_object;
  GfxHandle m_old = 0;
};

// A brush for FillRect, which takes it without selection.
class Brush {
 public:
  Brush(Gfx& gfx, GfxHandle dc, int32_t colour)
      : m_gfx(gfx), m_dc(dc), m_brush(gfx.CreateSolidBrush(dc, Colorref(colour))) {}
  ~Brush() {
    if (m_brush != 0) m_gfx.DeleteObject(m_dc, m_brush);
  }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  GfxHandle Handle() const { return m_brush; }

 private:
  Gfx& m_gfx;
  GfxHandle m_dc;
  GfxHandle m_brush;
};

}  // namespace

void GdiRenderer::Fill(int32_t colour, const GfxRect& rect) {
  const Brush brush(m_gfx, m_dc, colour);
  if (brush.Handle() != 0) m_gfx.FillRect(m_dc, rect, brush.Handle());
}

// End point excluded, as GDI draws lines.
void GdiRenderer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_gfx.MoveToEx(m_dc, x1, y1);
  m_gfx.LineTo(m_dc, x2, y2);
}

void GdiRenderer::Background(RenderColour c, int32_t width, int32_t height) {
  Fill(c.native, GfxRect{0, 0, width, height});
}

// Rows 0 to height inclusive.
void GdiRenderer::Region(RenderColour c, int32_t left, int32_t right, int32_t height) {
  Fill(c.native, GfxRect{left, 0, right, SaturatedSum(height, 1)});
}

void GdiRenderer::Highlight(RenderColour c, int32_t left, int32_t right, int32_t height) {
  Fill(c.native, GfxRect{left, 0, right, height});
}

void GdiRenderer::ZeroLine(RenderColour c, int32_t width, int32_t zero_y) {
  const Selected pen(m_gfx, m_dc, m_gfx.CreatePen(m_dc, GFX_PS_SOLID, 1, Colorref(c.native)));
  if (pen.Ok()) Line(0, zero_y, width, zero_y);
}

// Solid: the polygon from the zero line along the curve and back (entries
// 0 .. width+1). Lines: the polyline of entries 0 .. width, which rises from
// the zero line at x = 0.
void GdiRenderer::Envelope(const EnvelopeStyle& style, GfxPoint* curve, int32_t width, int32_t,
                           int32_t) {
  const uint32_t colour = Colorref(style.colour.native);
  if (style.line_style == 0) {
    const Selected pen(m_gfx, m_dc, m_gfx.CreatePen(m_dc, GFX_PS_SOLID, 1, colour));
    const Selected brush(m_gfx, m_dc, m_gfx.CreateSolidBrush(m_dc, colour));
    if (pen.Ok() && brush.Ok()) m_gfx.Polygon(m_dc, curve, width + 2);
    return;
  }
  const Selected pen(m_gfx, m_dc, m_gfx.CreatePen(m_dc, GFX_PS_SOLID, style.line_style, colour));
  if (pen.Ok()) m_gfx.Polyline(m_dc, curve, width + 1);
}

void GdiRenderer::Markers(RenderColour c, const int32_t* xs, int32_t count, int32_t height) {
  if (count <= 0) return;
  const Selected pen(m_gfx, m_dc, m_gfx.CreatePen(m_dc, GFX_PS_SOLID, 1, Colorref(c.native)));
  if (!pen.Ok()) return;
  for (int32_t i = 0; i < count; ++i) Line(xs[i], height, xs[i], 0);
}

// Rectangle right and bottom edges and line end points excluded. Without a
// Text colour the lines are left out, as the blended rendering draws them
// transparent.
void GdiRenderer::ZoomBar(RenderColour fill, RenderColour line, const ::ZoomBar& bar,
                          int32_t width) {
  const int32_t w = width;
  const Brush brush(m_gfx, m_dc, fill.native);
  const bool lines = line.native != COLOUR_NONE;
  const Selected pen(m_gfx, m_dc,
                     lines ? m_gfx.CreatePen(m_dc, GFX_PS_SOLID, 1, Colorref(line.native)) : 0);
  if (brush.Handle() != 0) m_gfx.FillRect(m_dc, GfxRect{w - 19, 1, w - 10, 10}, brush.Handle());
  if (pen.Ok()) Line(w - 18, 5, w - 11, 5);
  if (brush.Handle() != 0) m_gfx.FillRect(m_dc, GfxRect{w - 9, 1, w, 10}, brush.Handle());
  if (pen.Ok()) {
    Line(w - 8, 5, w - 1, 5);
    Line(w - 5, 2, w - 5, 9);
  }
  if (brush.Handle() != 0)
    m_gfx.FillRect(m_dc, GfxRect{bar.thumb_left, 1, bar.thumb_right, 10}, brush.Handle());
  if (!pen.Ok()) return;
  m_gfx.MoveToEx(m_dc, bar.track_left, 1);
  m_gfx.LineTo(m_dc, bar.track_right, 1);
  m_gfx.LineTo(m_dc, bar.track_right, 9);
  m_gfx.LineTo(m_dc, bar.track_left, 9);
  m_gfx.LineTo(m_dc, bar.track_left, 1);
}

void GdiRenderer::Boxes(RenderColour c, const GfxPoint* corners, int32_t count, int32_t filled,
                        int32_t box) {
  const Brush brush(m_gfx, m_dc, c.native);
  const Selected pen(m_gfx, m_dc, m_gfx.CreatePen(m_dc, GFX_PS_SOLID, 1, Colorref(c.native)));
  for (int32_t k = 0; k < count; ++k) {
    const GfxPoint p = corners[k];
    if (k == filled) {
      const int32_t far = SaturatedSum(box, 1);
      if (brush.Handle() != 0)
        m_gfx.FillRect(m_dc, GfxRect{p.x, p.y, SaturatedSum(p.x, far), SaturatedSum(p.y, far)},
                       brush.Handle());
    } else if (pen.Ok()) {
      GfxPoint outline[5];
      BoxOutline(p, box, outline);
      m_gfx.Polyline(m_dc, outline, 5);
    }
  }
}

void GdiRenderer::Text(RenderColour c, const char* text, int32_t length, bool zoom_layout,
                       int32_t width) {
  // Without a Text colour nothing is written, as in the blended rendering.
  if (c.native == COLOUR_NONE) return;
  {
    const Selected font(m_gfx, m_dc, m_gfx.CreateFontIndirectA(m_dc, -10, "Terminal"));
    if (!font.Ok()) return;
    m_gfx.SetTextColor(m_dc, Colorref(c.native));
    m_gfx.SetBkMode(m_dc, GFX_BK_TRANSPARENT);
    if (zoom_layout) {
      m_gfx.SetTextAlign(m_dc, GFX_TA_LEFT | GFX_TA_TOP);
      m_gfx.TextOutA(m_dc, 3, 0, text, length);
    } else {
      m_gfx.SetTextAlign(m_dc, GFX_TA_CENTER | GFX_TA_TOP);
      m_gfx.TextOutA(m_dc, width / 2, 0, text, length);
    }
  }  // the old font back, this one deleted
  m_gfx.SetTextAlign(m_dc, GFX_TA_LEFT | GFX_TA_TOP);
}
