/*
 * Stores bytes in R, G, B, A order while the interface uses 0xAARRGGBB, so Fill, Pixel and Blend
 * each reorder channels. Blend composites source-over with unpremultiplied colour, and SavePng
 * passes the bytes to stb_image_write as they are.
 */
#include "canvas/rgba_image.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace modhost {

// Negative sizes clamp to 0, which leaves an empty byte buffer that SavePng refuses to write.
RgbaImage::RgbaImage(int32_t width, int32_t height, uint32_t argb)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_bytes(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4) {
  Fill(argb);
}

uint32_t RgbaImage::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  // Each row is m_width * 4 bytes, with no padding.
  const uint8_t* p = &m_bytes[(static_cast<size_t>(y) * m_width + x) * 4];
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[2];
}

void RgbaImage::Fill(uint32_t argb) {
  for (size_t i = 0; i < m_bytes.size(); i += 4) {
    m_bytes[i] = static_cast<uint8_t>(argb >> 16);
    m_bytes[i + 1] = static_cast<uint8_t>(argb >> 8);
    m_bytes[i + 2] = static_cast<uint8_t>(argb);
    m_bytes[i + 3] = static_cast<uint8_t>(argb >> 24);
  }
}

void RgbaImage::Blend(int32_t x, int32_t y, uint32_t argb, float coverage) {
  // Written as !(coverage > 0) so that a NaN coverage is skipped as well.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !(coverage > 0.0f)) return;
  // Alpha 0x80 at coverage 0.5 gives a ≈ 128/255 * 0.5 ≈ 0.25; coverage above 1 counts as 1.
  const float a = static_cast<float>(argb >> 24) / 255.0f * std::min(coverage, 1.0f);
  if (a <= 0.0f) return;
  uint8_t* p = &m_bytes[(static_cast<size_t>(y) * m_width + x) * 4];
  const float src[3] = {static_cast<float>((argb >> 16) & 0xFF),
                        static_cast<float>((argb >> 8) & 0xFF), static_cast<float>(argb & 0xFF)};
  const float dst_a = p[3] / 255.0f;
  // out_a is at least a, so it is above 0 here. Over an opaque pixel it is 1, and each channel
  // becomes a plain mix weighted by a.
  const float out_a = a + dst_a * (1.0f - a);
  for (int c = 0; c < 3; ++c) {
    const float mixed = (src[c] * a + p[c] * dst_a * (1.0f - a)) / out_a;
    p[c] = static_cast<uint8_t>(std::lround(std::min(mixed, 255.0f)));
  }
  p[3] = static_cast<uint8_t>(std::lround(out_a * 255.0f));
}

bool RgbaImage::SavePng(const std::string& path, std::string* error) const {
  if (m_width == 0 || m_height == 0) {
    if (error) *error = "cannot write an empty picture to " + path;
    return false;
  }
  // The stride passed is m_width * 4, matching the unpadded rows.
  if (!stbi_write_png(path.c_str(), m_width, m_height, 4, m_bytes.data(), m_width * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace modhost
