// The plain rendering: GDI on the paint's device context, opaque native
// colours, one-pixel solid pens and the "Terminal" font.
#pragma once

#include "render.h"

// Each element makes its GDI objects, selects them and deletes them before returning; an object
// that cannot be made leaves that element undrawn.
class GdiRenderer final : public Renderer {
 public:
  // Holds the device context without owning it; the Gfx reference must outlive the renderer.
  GdiRenderer(Gfx& gfx, GfxHandle dc) : m_gfx(gfx), m_dc(dc) {}

  void Background(RenderColour c, int32_t width, int32_t height) override;
  void Region(RenderColour c, int32_t left, int32_t right, int32_t height) override;
  void Highlight(RenderColour c, int32_t left, int32_t right, int32_t height) override;
  void ZeroLine(RenderColour c, int32_t width, int32_t zero_y) override;
  // Ignores height and zero_y, since the zero line is already in the curve entries.
  void Envelope(const EnvelopeStyle& style, GfxPoint* curve, int32_t width, int32_t height,
                int32_t zero_y) override;
  void Markers(RenderColour c, const int32_t* xs, int32_t count, int32_t height) override;
  // Nothing to restore, as this rendering sets no smoothing modes.
  void EndSmoothing() override {}
  void ZoomBar(RenderColour fill, RenderColour line, const ::ZoomBar& bar, int32_t width) override;
  void Boxes(RenderColour c, const GfxPoint* corners, int32_t count, int32_t filled,
             int32_t box) override;
  void Text(RenderColour c, const char* text, int32_t length, bool zoom_layout,
            int32_t width) override;

 private:
  void Fill(int32_t colour, const GfxRect& rect);
  // Moves to the start and draws towards the end, which GDI leaves undrawn.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  Gfx& m_gfx;
  GfxHandle m_dc;
};
