// The screen info line shown while a node is dragged, with the values the
// pins show (ten times the stored ones).
#pragma once

#include <cstdint>

// Room for the longest line, three values of any size included.
constexpr int32_t SCREEN_INFO_CHARS = 192;

// "Total Time:..." alone, or "Time:..., Level:..., Total Time:..."; answers
// the length of the text written into `out` (NUL-terminated, cut to fit).
int32_t ScreenInfoText(char (&out)[SCREEN_INFO_CHARS], bool total_only, double time, double level,
                       double total);
