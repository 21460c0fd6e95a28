// The panel surface of the Windows build: a memory device context with a
// 32-bit top-down DIB section selected into it, painted with the real GDI
// and GDI+; the picture leaves as PNG with its BGRA turned into RGBA.
#include <windows.h>

#include <cstdint>

#include "canvas/panel_surface.h"
#include "canvas/rgba_image.h"

namespace modhost {

namespace {

class DibSurface : public PanelSurface {
 public:
  DibSurface(int32_t width, int32_t height) : m_width(width), m_height(height) {
    m_dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_dc && m_bitmap && bits) {
      m_bits = static_cast<uint8_t*>(bits);
      m_old_bitmap = SelectObject(m_dc, m_bitmap);
    }
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  ~DibSurface() override {
    if (m_old_bitmap) SelectObject(m_dc, m_old_bitmap);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
  }

  int32_t DeviceContext() override {
    return m_bits ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_dc)) : 0;
  }
  // No native window: the editor dismisses its menus, as it does without an owner.
  int32_t Window() override { return 0; }
  void QueueMenuChoice(const MenuChoice&) override {}

  void Clear() override {
    if (!m_bits) return;
    GdiFlush();
    for (size_t i = 0; i < Bytes(); ++i) m_bits[i] = 0xFF;
  }
  int32_t Width() const override { return m_width; }
  int32_t Height() const override { return m_height; }

  bool SavePng(const std::string& path, std::string* error) override {
    if (!m_bits) {
      if (error) *error = "cannot make a memory bitmap to paint " + path;
      return false;
    }
    // GDI may batch calls; the bits are read only once they are done.
    GdiFlush();
    RgbaImage image(m_width, m_height);
    for (int32_t y = 0; y < m_height; ++y) {
      for (int32_t x = 0; x < m_width; ++x) {
        const uint8_t* bgra = m_bits + (static_cast<size_t>(y) * m_width + x) * 4;
        // GDI leaves the alpha byte undefined: the picture is opaque.
        const uint32_t argb = 0xFF000000u | static_cast<uint32_t>(bgra[2]) << 16 |
                              static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
        image.Blend(x, y, argb, 1.0f);
      }
    }
    return image.SavePng(path, error);
  }

 private:
  size_t Bytes() const { return static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4; }

  int32_t m_width, m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old_bitmap = nullptr;
  uint8_t* m_bits = nullptr;
};

}  // namespace

std::unique_ptr<PanelSurface> MakePanelSurface(int32_t width, int32_t height) {
  return std::make_unique<DibSurface>(width, height);
}

}  // namespace modhost
