// An editor as the mouse meets it: initialised from a patch with envelope 0
// displayed, painted on a recording canvas through the canvas back end,
// with its window context able to own a menu on that canvas.
#pragma once

#include <functional>

#include "canvas_gfx.h"
#include "gui_cases.h"
#include "gui_rig.h"
#include "recording_canvas.h"

// Eight stages 0.125 long, every node at level 0.5: on a 200 x 100 panel
// node k sits at (25 k, 50), far from every other box.
inline EnvelopeData Level() {
  EnvelopeData d = DefaultEnvelope();
  d.start_level = 0.5f;
  for (float& level : d.level) level = 0.5f;
  return d;
}

class MousePanel {
 public:
  // `pins` stores further pin values before initialise. The parent of the
  // panel's context has the canvas as its window.
  explicit MousePanel(const EnvelopeData& env, std::function<void(GuiRig&)> pins = nullptr,
                      int32_t width = 200, int32_t height = 100)
      : m_width(width), m_height(height) {
    rig.StoreEnvelope(0, env);
    rig.StoreFloat(36, Tenfold(env.min_level));
    rig.StoreFloat(37, Tenfold(env.max_level));
    rig.Store(57, 1);
    rig.parents[GuiRig::PANEL_CONTEXT] = 1;
    rig.windows[1] = canvas.Dc();
    if (pins) pins(rig);
    rig.Initialise();
    Repaint();
  }

  // A paint at the panel's size, which commits pending edits, and the paint
  // the commit's echo asks for, so that no repaint request is pending.
  void Repaint() {
    rig.Paint(canvas.Dc(), m_width, m_height);
    if (rig.repaints > 0) rig.Paint(canvas.Dc(), m_width, m_height);
    rig.ClearRecords();
    canvas.calls.clear();
  }

  // The pixel at the centre of node k's box.
  GfxPoint NodePixel(int32_t k) const {
    const GuiModule::NodePos& n = gui.Node(k);
    const float w = static_cast<float>(m_width);
    const float scroll_px = w * gui.Zoom() * gui.Scroll();
    return GfxPoint{static_cast<int32_t>(n.x * w - scroll_px),
                    static_cast<int32_t>(n.y * static_cast<float>(m_height))};
  }

  // Button down on node k, a move by (dx, dy) with `flags`, button up.
  void Drag(int32_t k, int32_t dx, int32_t dy, int32_t flags = 0) {
    const GfxPoint p = NodePixel(k);
    rig.ButtonDown(p.x, p.y);
    rig.MouseMove(p.x + dx, p.y + dy, flags);
    rig.ButtonUp(p.x + dx, p.y + dy);
  }

  CanvasGfx gfx;
  RecordingCanvas canvas;
  GuiRig rig{gfx};
  GuiModule& gui = rig.Gui();

 private:
  int32_t m_width;
  int32_t m_height;
};
