/*
 * Sets up the editor for paint tests. The constructor stores the envelope, a distinct colour for
 * each group and the drawing settings as pins, initialises, and paints once on device 0 so the
 * panel is measured. Paint replays the editor's paint on the recording canvas, and Names turns the
 * recorded colours into group names.
 */
#include "paint_rig.h"

#include <cmath>

namespace {

struct GroupColour {
  int32_t red_pin;
  int32_t alpha_pin;
  int32_t red, green, blue, alpha;
};

constexpr GroupColour COLOURS[] = {
    {EP_BACKGROUND_RED, EP_BACKGROUND_ALPHA, 1, 2, 3, 0x10},
    {EP_RPT_RED, EP_RPT_ALPHA, 4, 5, 6, 0x20},
    {EP_ENVELOPE_RED, EP_ENVELOPE_ALPHA, 7, 8, 9, 0x30},
    {EP_BOXES_RED, EP_BOXES_ALPHA, 10, 11, 12, 0x40},
    {EP_MARKER_RED, EP_MARKER_ALPHA, 13, 14, 15, 0x50},
    {EP_TEXT_RED, EP_TEXT_ALPHA, 16, 17, 18, 0x60},
    {EP_SHADING_RED, EP_SHADING_ALPHA, 19, 20, 21, 0x70},
};

}  // namespace

Gfx& PaintRig::Canvas() {
  static CanvasGfx gfx;
  return gfx;
}

// Each group has two entries. The native one has red in the low byte, so bg 1,2,3 gives 30201. The
// blend one has alpha on top, so 0x10 then 1,2,3 gives 10010203.
const std::map<std::string, std::string>& PaintRig::Names() {
  static const std::map<std::string, std::string> names = {
      {"30201", "bg"},       {"10010203", "bg"},   {"60504", "rpt"},   {"20040506", "rpt"},
      {"90807", "env"},      {"30070809", "env"},  {"c0b0a", "box"},   {"400a0b0c", "box"},
      {"f0e0d", "mark"},     {"500d0e0f", "mark"}, {"121110", "text"}, {"60101112", "text"},
      {"70131415", "shade"}, {"0", "none"},
  };
  return names;
}

PaintRig::PaintRig(const PaintSetup& setup, Gfx& gfx) : rig(gfx), m_setup(setup) {
  rig.StoreEnvelope(0, setup.env);
  rig.StoreFloat(EP_MIN_LEVEL, Tenfold(setup.env.min_level));
  rig.StoreFloat(EP_MAX_LEVEL, Tenfold(setup.env.max_level));
  // Green and blue are stored at the two pins after the red pin.
  for (const GroupColour& c : COLOURS) {
    rig.Store(c.red_pin, c.red);
    rig.Store(c.red_pin + 1, c.green);
    rig.Store(c.red_pin + 2, c.blue);
    rig.Store(c.alpha_pin, c.alpha);
  }
  rig.Store(EP_FX_MODE, setup.fx);
  rig.Store(EP_DISPLAY_ACTIVE, setup.display_active);
  rig.Store(EP_DISPLAY_MODE, setup.display_mode);
  rig.Store(EP_BOX_SIZE, setup.box_size);
  rig.Store(EP_SHADE_X, setup.shade_x);
  rig.Store(EP_SHADE_Y, setup.shade_y);
  rig.Store(EP_SCREEN_INFO, setup.screen_info);
  if (setup.pins) setup.pins(rig);
  rig.Initialise();
  rig.Paint(0, setup.width, setup.height);
}

PaintScene PaintRig::Paint() {
  canvas.calls.clear();
  // Handles restart at 1, so a scene's handles, such as graphics object 1, do not depend on
  // earlier paints.
  canvas.next_handle = 1;
  rig.Paint(canvas.Dc(), m_setup.width, m_setup.height);
  return ReadScene(canvas.calls, Names());
}

void PaintRig::GrabNode(int32_t k) {
  const GuiModule& gui = rig.Gui();
  const float w = static_cast<float>(gui.Width());
  const float scroll = w * gui.Zoom() * gui.Scroll();
  // The node's x is a fraction of the width, minus the part scrolled off. With width 200, zoom 1,
  // scroll 0 and x 0.25, the click lands at column 50.
  const auto x = static_cast<int32_t>(std::floor(gui.Node(k).x * w - scroll));
  const auto y = static_cast<int32_t>(std::floor(gui.Node(k).y * static_cast<float>(gui.Height())));
  rig.ButtonDown(x, y);
}
