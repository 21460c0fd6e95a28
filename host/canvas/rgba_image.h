// An RGBA picture, 8 bits a channel, rows top to bottom: what a canvas
// draws into and writes out as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modhost {

class RgbaImage {
 public:
  RgbaImage(int32_t width = 0, int32_t height = 0, uint32_t argb = 0xFF000000u);

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

  // The pixel as 0xAARRGGBB; 0 outside the picture.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void Fill(uint32_t argb);
  // Source-over: `argb` with its own alpha scaled by `coverage` (0..1).
  void Blend(int32_t x, int32_t y, uint32_t argb, float coverage);

  // False (and a one-line reason) when the file cannot be written.
  bool SavePng(const std::string& path, std::string* error) const;

 private:
  int32_t m_width;
  int32_t m_height;
  std::vector<uint8_t> m_bytes;
};

}  // namespace modhost
