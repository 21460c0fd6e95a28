/*
 * Builds the host canvas. The constructor points the table's user field at this object, selects
 * default GDI objects and then calls the three entry fillers. Handles come from one counter and
 * live in one object map, and the typed lookups reject a handle of the wrong kind. Helpers turn a
 * graphics object's modes into a pixel offset and an anti-aliasing choice, and paint the coverage
 * mask with a brush. Two free functions convert UTF-16 to UTF-32 and UTF-32 to UTF-8.
 */
#include "canvas/raster_canvas.h"

namespace modhost {

RasterCanvas::RasterCanvas(int32_t width, int32_t height, const std::string& font_path)
    : m_table{}, m_image(width, height), m_mask(width, height), m_face(font_path) {
  m_table.magic = GFX_CANVAS_MAGIC;
  m_table.size = sizeof(GfxCanvas);
  // Self() casts this pointer back, which is how every table entry reaches this canvas.
  m_table.user = this;
  // What a fresh device context has selected: a black one-pixel pen, a
  // white brush and a system font.
  Object pen{Kind::GdiPen};
  pen.argb = 0xFF000000u;
  m_pen = Make(pen);
  Object brush{Kind::GdiBrush};
  brush.brush = Brush::Solid(0xFFFFFFFFu);
  m_brush = Make(brush);
  Object font{Kind::GdiFont};
  font.width = 13.0f;
  m_font = Make(font);
  // The defaults are made before the entry fillers run, so with the counter starting at 1 they get
  // handles 1 (pen), 2 (brush) and 3 (font).
  FillGdiplusEntries();
  FillGdiEntries();
  FillMenuEntries();
}

CanvasCall& RasterCanvas::Record(const char* name, std::vector<double> args) {
  // The returned reference points into m_calls and is invalidated by the next push, so callers
  // fill its points, text or made handle before recording another call.
  m_calls.push_back(CanvasCall{name, std::move(args), {}, {}, 0});
  return m_calls.back();
}

uint32_t RasterCanvas::Make(Object object) {
  const uint32_t handle = m_next_handle++;
  m_objects[handle] = object;
  return handle;
}

RasterCanvas::Object* RasterCanvas::Find(uint32_t handle, Kind kind) {
  auto it = m_objects.find(handle);
  // A handle of another kind counts as missing, so a pen passed where a brush is wanted gives
  // null, not the wrong object.
  return it == m_objects.end() || it->second.kind != kind ? nullptr : &it->second;
}

RasterCanvas::Object* RasterCanvas::FindGdi(uint32_t handle) {
  auto it = m_objects.find(handle);
  if (it == m_objects.end()) return nullptr;
  const Kind kind = it->second.kind;
  return kind == Kind::GdiBrush || kind == Kind::GdiPen || kind == Kind::GdiFont ? &it->second
                                                                                 : nullptr;
}

float RasterCanvas::Offset(const Object& graphics) const {
  // Every mode other than these two, including 0, gives the half-pixel shift.
  return graphics.offset_mode == GFX_PIXEL_OFFSET_HIGH_QUALITY || graphics.offset_mode == 4 ? 0.0f
                                                                                            : 0.5f;
}

bool RasterCanvas::AntiAlias(const Object& graphics) const {
  // High quality (2), anti-alias (4) and anti-alias 8 x 8 (5).
  return graphics.style == 2 || graphics.style == GFX_SMOOTHING_ANTI_ALIAS || graphics.style == 5;
}

void RasterCanvas::PaintMask(const Brush& brush, float offset) {
  if (brush.kind == Brush::Kind::Solid) {
    // A solid brush has one colour, so nothing is sampled per pixel.
    m_mask.PaintInto(m_image, [&](int32_t, int32_t) { return brush.argb; });
    return;
  }
  // A gradient is sampled at the pixel's centre in the drawing's coordinates.
  const float centre = 0.5f - offset;
  m_mask.PaintInto(m_image, [&](int32_t x, int32_t y) {
    return brush.At(static_cast<float>(x) + centre, static_cast<float>(y) + centre);
  });
}

std::u32string FromUtf16(const uint16_t* text, int32_t length) {
  std::u32string out;
  if (!text) return out;
  for (int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
    char32_t unit = text[i];
    // Checks that a next unit exists without reading past the given length or the terminating 0.
    const bool more = length < 0 ? text[i + 1] != 0 : i + 1 < length;
    // A high surrogate followed by a low one joins into one code point: 0xD83D 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is kept as its own value.
    if (unit >= 0xD800 && unit < 0xDC00 && more && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out += unit;
  }
  return out;
}

// Encodes by range: one byte below 0x80, two below 0x800, three below 0x10000, and four otherwise.
// For example, U+00E9 gives 0xC3 0xA9.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace modhost
