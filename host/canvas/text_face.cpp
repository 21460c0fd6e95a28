/*
 * Reads a whole TrueType file into m_file and keeps it, since stb_truetype reads glyph data from
 * that buffer. Width and Draw both step through code points, adding each advance and the kerning
 * with the next. Draw also renders each glyph at its sub-pixel pen position and blends its 0..255
 * coverage into the image. A failed open, an empty file or a failed parse leaves m_info null, and
 * both methods then do nothing.
 */
#include "canvas/text_face.h"

#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace modhost {

// Wine shows the Unix root as drive Z:.
#if defined(_WIN32)
const char* const DEFAULT_FONT_PATH =
    "Z:/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
#else
const char* const DEFAULT_FONT_PATH =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
#endif

// Defined here so that the stb_truetype type stays out of the header.
struct TextFace::Info {
  stbtt_fontinfo font;
};

TextFace::TextFace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  m_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (m_file.empty()) return;
  auto* info = new Info;
  // The offset of the file's first font, which also handles font collections. On failure the Info
  // is deleted, so m_info stays null.
  if (!stbtt_InitFont(&info->font, m_file.data(), stbtt_GetFontOffsetForIndex(m_file.data(), 0))) {
    delete info;
    return;
  }
  m_info = info;
}

TextFace::~TextFace() { delete m_info; }

float TextFace::Width(const std::u32string& text, float em_pixels) const {
  if (!m_info) return 0.0f;
  // Maps the em square to em_pixels, so font units times scale gives pixels.
  const float scale = stbtt_ScaleForMappingEmToPixels(&m_info->font, em_pixels);
  float width = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&m_info->font, static_cast<int>(text[i]), &advance, &bearing);
    width += static_cast<float>(advance) * scale;
    if (i + 1 < text.size()) {
      width += static_cast<float>(stbtt_GetCodepointKernAdvance(
                   &m_info->font, static_cast<int>(text[i]), static_cast<int>(text[i + 1]))) *
               scale;
    }
  }
  return width;
}

void TextFace::Draw(RgbaImage& image, const std::u32string& text, float left, float top,
                    float em_pixels, uint32_t argb) const {
  // A zero, negative or NaN size draws nothing.
  if (!m_info || !(em_pixels > 0.0f)) return;
  const float scale = stbtt_ScaleForMappingEmToPixels(&m_info->font, em_pixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&m_info->font, &ascent, &descent, &gap);
  const float baseline = top + static_cast<float>(ascent) * scale;
  const int base_row = static_cast<int>(std::floor(baseline));
  // The baseline is split into a whole row and a fraction. A top of 10 with a scaled ascent of
  // 11.7 gives baseline 21.7, row 21 and shift_y 0.7.
  const float shift_y = baseline - static_cast<float>(base_row);
  float pen = left;
  std::vector<unsigned char> glyph;
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<int>(text[i]);
    const int pen_col = static_cast<int>(std::floor(pen));
    // The pen is split the same way: the glyph is rasterised at the fractional shift and placed at
    // whole pixels.
    const float shift_x = pen - static_cast<float>(pen_col);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&m_info->font, code, scale, scale, shift_x, shift_y, &x0,
                                        &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A glyph with an empty box, such as a space, draws nothing but still advances the pen.
    if (w > 0 && h > 0) {
      glyph.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      stbtt_MakeCodepointBitmapSubpixel(&m_info->font, glyph.data(), w, h, w, scale, scale, shift_x,
                                        shift_y, code);
      for (int gy = 0; gy < h; ++gy) {
        for (int gx = 0; gx < w; ++gx) {
          const unsigned char value = glyph[static_cast<size_t>(gy) * w + gx];
          // x0 and y0 are relative to the pen column and base row; y0 is negative for ink above
          // the baseline.
          if (value) image.Blend(pen_col + x0 + gx, base_row + y0 + gy, argb, value / 255.0f);
        }
      }
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&m_info->font, code, &advance, &bearing);
    // The pen moves by the same advance and kerning amounts that Width sums.
    pen += static_cast<float>(advance) * scale;
    if (i + 1 < text.size()) {
      pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&m_info->font, code,
                                                              static_cast<int>(text[i + 1]))) *
             scale;
    }
  }
}

}  // namespace modhost
