// Text drawn from a TrueType font (Liberation Sans, the face Wine gives
// for "Arial"), anti-aliased, blended in one colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/rgba_image.h"

namespace modhost {

// Where the font is looked for unless a canvas is told otherwise.
extern const char* const DEFAULT_FONT_PATH;

class TextFace {
 public:
  // An unreadable file leaves a face that draws nothing (Loaded() false).
  explicit TextFace(const std::string& path);
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  bool Loaded() const { return m_info != nullptr; }
  // The advance width of a text at this em size in pixels.
  float Width(const std::u32string& text, float em_pixels) const;
  // Draws with the top of the line at `top` and the text starting at `left`.
  void Draw(RgbaImage& image, const std::u32string& text, float left, float top, float em_pixels,
            uint32_t argb) const;

 private:
  std::vector<uint8_t> m_file;
  struct Info;
  Info* m_info = nullptr;
};

}  // namespace modhost
