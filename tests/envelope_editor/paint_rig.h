// An editor set up for paint tests: every colour group with a colour of its
// own (named "bg", "rpt", "env", "box", "mark", "text", "shade" in the
// scenes), the displayed envelope and the drawing settings given, and
// paints recorded on a canvas and read back as scenes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "canvas_gfx.h"
#include "editor_pins.h"
#include "gui_cases.h"
#include "gui_rig.h"
#include "paint_scene.h"
#include "recording_canvas.h"

struct PaintSetup {
  EnvelopeData env = DefaultEnvelope();
  int32_t fx = FX_OFF;
  int32_t display_active = DISPLAY_ON;
  int32_t display_mode = 0;
  int32_t box_size = 0;
  int32_t shade_x = 100;
  int32_t shade_y = 100;
  int32_t screen_info = SCREEN_INFO_NONE;
  int32_t width = 200;
  int32_t height = 100;
  // Pins stored before initialise, after the ones above.
  std::function<void(GuiRig&)> pins;
};

// The colours, as native (GDI) and blend (GDI+) values.
constexpr uint32_t BG_NATIVE = 0x030201, BG_BLEND = 0x10010203;
constexpr uint32_t ENV_NATIVE = 0x090807, ENV_BLEND = 0x30070809;
constexpr uint32_t SHADE_BLEND = 0x70131415;

class PaintRig {
 public:
  explicit PaintRig(const PaintSetup& setup, Gfx& gfx = Canvas());
  PaintRig(const PaintRig&) = delete;
  PaintRig& operator=(const PaintRig&) = delete;

  // One paint of the setup's panel on a fresh recording.
  PaintScene Paint();
  // The first paint made by the constructor measured the panel, so a click
  // at a node's box centre hits it; this grabs node k (and keeps it).
  void GrabNode(int32_t k);

  GuiRig rig;
  RecordingCanvas canvas;

  static Gfx& Canvas();
  static const std::map<std::string, std::string>& Names();

 private:
  PaintSetup m_setup;
};
