// The elements of one paint, drawn by either rendering: plain GDI in opaque
// native colours (GUI_FX_Mode OFF) or GDI+ in blend colours with shaded
// fills (Blend, Blend+Smooth). The paint works out every element's geometry
// and calls them in drawing order; a renderer only turns them into calls of
// the drawing layer, creating and deleting its pens, brushes and fonts
// inside each call. A creation that fails leaves its element undrawn: no
// null object is handed on to the next call.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "gfx.h"

// One colour group as both renderings see it.
struct RenderColour {
  int32_t native;  // COLORREF, or COLOUR_NONE
  uint32_t blend;  // ARGB
};

// What the envelope's fill or line needs.
struct EnvelopeStyle {
  int32_t line_style;     // 0 solid fill, 1..3 line width in pixels
  RenderColour colour;    // Envelope
  uint32_t shading;       // Shading blend colour
  int32_t shade_x;        // "Shading X%"
  int32_t shade_y;        // "Shading Y%"
  bool outline;           // Blend+Smooth: the column shading gets an outline
  const int32_t* node_x;  // x of nodes 0..8
  int32_t stages;         // A
};

class Renderer {
 public:
  // The rectangle (0, 0) to (width, height).
  virtual void Background(RenderColour c, int32_t width, int32_t height) = 0;
  // Columns left .. right-1, the whole panel height.
  virtual void Region(RenderColour c, int32_t left, int32_t right, int32_t height) = 0;
  // Columns left .. right-1, rows 0 .. height-1.
  virtual void Highlight(RenderColour c, int32_t left, int32_t right, int32_t height) = 0;
  virtual void ZeroLine(RenderColour c, int32_t width, int32_t zero_y) = 0;
  // The curve buffer of SampleCurve; the GDI+ shading changes entries of it.
  virtual void Envelope(const EnvelopeStyle& style, GfxPoint* curve, int32_t width, int32_t height,
                        int32_t zero_y) = 0;
  // A full-height line at each x.
  virtual void Markers(RenderColour c, const int32_t* xs, int32_t count, int32_t height) = 0;
  // Anti-aliasing (and its companions) off for everything after.
  virtual void EndSmoothing() = 0;
  virtual void ZoomBar(RenderColour fill, RenderColour line, const ZoomBar& bar, int32_t width) = 0;
  // Boxes of side `box` with their top-left corners; the one at `filled` (or
  // none, -1) is a filled square one pixel larger.
  virtual void Boxes(RenderColour c, const GfxPoint* corners, int32_t count, int32_t filled,
                     int32_t box) = 0;
  // A line of text at the top: from x = 3 in the zoom layout, else centred.
  virtual void Text(RenderColour c, const char* text, int32_t length, bool zoom_layout,
                    int32_t width) = 0;

 protected:
  ~Renderer() = default;
};
