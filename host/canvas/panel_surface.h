// What `modhost gui` paints a panel on: a device context for the editor's
// paint, the window that owns its pop-up menus, and the picture written
// out as PNG. Linux builds paint on the host's raster canvas; the Windows
// build paints with the real GDI and GDI+ into a memory bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "canvas/raster_canvas.h"

namespace modhost {

class PanelSurface {
 public:
  virtual ~PanelSurface() = default;

  // The device context a paint draws on (0 when the surface could not be made).
  virtual int32_t DeviceContext() = 0;
  // The owner window of the panel's pop-up menus (0: menus are dismissed).
  virtual int32_t Window() = 0;
  // The answer to the next menu shown; dropped where no window owns menus.
  virtual void QueueMenuChoice(const MenuChoice& choice) = 0;

  // Opaque white, so that what the next paint leaves is the whole panel.
  virtual void Clear() = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // False (and a one-line reason) when the file cannot be written.
  virtual bool SavePng(const std::string& path, std::string* error) = 0;
};

// The build's surface of width x height pixels.
std::unique_ptr<PanelSurface> MakePanelSurface(int32_t width, int32_t height);

}  // namespace modhost
