// A script of what a user does on a panel, one step a line:
//
//   down X Y [shift] [ctrl]   the left button pressed at panel pixel (X, Y)
//   move X Y [shift] [ctrl]   the mouse moved there (a drag while pressed)
//   up X Y [shift] [ctrl]     the button released there
//   click X Y [shift] [ctrl]  down and up at one point
//   menu ID                   the answer to the next pop-up menu: a command id
//   menu Label>Label          ... or the labels of its item and the pop-ups above it
//   set Pin Name=value        a GUI pin written as the user's edit ("#41=value" too)
//   paint                     a paint, as the host does when the panel asks
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/raster_canvas.h"

namespace modhost {

struct GuiScriptStep {
  enum class Kind { Down, Move, Up, Click, Menu, Set, Paint } kind = Kind::Paint;
  int32_t x = 0, y = 0;
  int32_t flags = 0;  // 0x4 Shift, 0x8 Ctrl, as the platform reports them
  MenuChoice choice;  // Menu
  std::string text;   // Set: "Pin Name=value"
};

// Throws HostError naming the file and line of the first step it cannot read.
std::vector<GuiScriptStep> ReadGuiScript(const std::string& path);
std::vector<GuiScriptStep> ParseGuiScript(const std::string& text, const std::string& name);

}  // namespace modhost
