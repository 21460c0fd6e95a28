// The panel surface of the Linux build: the host's raster canvas is both the
// device context and the window that answers menus with scripted choices.
#include "canvas/panel_surface.h"

namespace modhost {

namespace {

class CanvasSurface : public PanelSurface {
 public:
  CanvasSurface(int32_t width, int32_t height)
      : m_width(width), m_height(height), m_canvas(width, height) {}

  int32_t DeviceContext() override { return m_canvas.Handle(); }
  int32_t Window() override { return m_canvas.Handle(); }
  void QueueMenuChoice(const MenuChoice& choice) override { m_canvas.QueueMenuChoice(choice); }

  void Clear() override { m_canvas.Image().Fill(0xFFFFFFFFu); }
  int32_t Width() const override { return m_width; }
  int32_t Height() const override { return m_height; }
  bool SavePng(const std::string& path, std::string* error) override {
    return m_canvas.SavePng(path, error);
  }

 private:
  int32_t m_width, m_height;
  RasterCanvas m_canvas;
};

}  // namespace

std::unique_ptr<PanelSurface> MakePanelSurface(int32_t width, int32_t height) {
  return std::make_unique<CanvasSurface>(width, height);
}

}  // namespace modhost
