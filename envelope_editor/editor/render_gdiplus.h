// The blended rendering: GDI+ on a graphics object made on the paint's
// device context, ARGB blend colours, gradient shading of the solid fill and
// "Arial" text.
#pragma once

#include "render.h"

class GdiplusRenderer final : public Renderer {
 public:
  GdiplusRenderer(Gfx& gfx, GfxHandle dc, GfxHandle graphics)
      : m_gfx(gfx), m_dc(dc), m_graphics(graphics) {}

  void Background(RenderColour c, int32_t width, int32_t height) override;
  void Region(RenderColour c, int32_t left, int32_t right, int32_t height) override;
  void Highlight(RenderColour c, int32_t left, int32_t right, int32_t height) override;
  void ZeroLine(RenderColour c, int32_t width, int32_t zero_y) override;
  void Envelope(const EnvelopeStyle& style, GfxPoint* curve, int32_t width, int32_t height,
                int32_t zero_y) override;
  void Markers(RenderColour c, const int32_t* xs, int32_t count, int32_t height) override;
  void EndSmoothing() override;
  void ZoomBar(RenderColour fill, RenderColour line, const ::ZoomBar& bar, int32_t width) override;
  void Boxes(RenderColour c, const GfxPoint* corners, int32_t count, int32_t filled,
             int32_t box) override;
  void Text(RenderColour c, const char* text, int32_t length, bool zoom_layout,
            int32_t width) override;

 private:
  void FillSolid(uint32_t argb, int32_t x, int32_t y, int32_t width, int32_t height);
  // The three ways of shading the solid fill.
  void ShadeColumns(const EnvelopeStyle& style, const GfxPoint* curve, int32_t width,
                    int32_t zero_y);
  void ShadeWhole(const EnvelopeStyle& style, const GfxPoint* curve, int32_t width, int32_t height);
  void ShadeStages(const EnvelopeStyle& style, GfxPoint* curve, int32_t width, int32_t zero_y);
  // A curve through `count` points with tension 0.
  void Curve(uint32_t argb, float pen_width, const GfxPoint* points, int32_t count);

  Gfx& m_gfx;
  GfxHandle m_dc;
  GfxHandle m_graphics;
};
