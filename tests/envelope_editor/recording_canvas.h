// A canvas that records every call it receives as one line of text, e.g.
// "gdip_fill_rectangle(1,2,0,0,10,10)", and answers with handles 1, 2, 3...
// in creation order. Menus answer with `menu_choice`, or with what `choose`
// answers when it is set (a user who looks at the menu before choosing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

class RecordingCanvas {
 public:
  RecordingCanvas();
  RecordingCanvas(const RecordingCanvas&) = delete;
  RecordingCanvas& operator=(const RecordingCanvas&) = delete;

  // What the host passes as the device context (or the owner window).
  int32_t Dc() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&table)); }

  GfxCanvas table;
  std::vector<std::string> calls;
  int32_t menu_choice = 0;
  std::function<int32_t(uint32_t menu, int32_t x, int32_t y)> choose;
  uint32_t next_handle = 1;
};
