/*
 * Formats the drag info line with snprintf and clamps the returned length to the buffer, so a cut
 * text answers 191; a formatting failure gives an empty string and length zero.
 */
#include "render_text.h"

#include <cstdio>

int32_t ScreenInfoText(char (&out)[SCREEN_INFO_CHARS], bool total_only, double time, double level,
                       double total) {
  const int n = total_only
                    ? std::snprintf(out, sizeof out, "Total Time:%3.4f", total)
                    : std::snprintf(out, sizeof out, "Time:%3.4f, Level:%3.4f, Total Time:%3.4f",
                                    time, level, total);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  return n < SCREEN_INFO_CHARS ? n : SCREEN_INFO_CHARS - 1;
}
