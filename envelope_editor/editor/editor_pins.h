// The editor's GUI pins, by declaration index (the module's pin table
// declares them). Float pins that show a level or a time carry ten times the
// stored value.
#pragma once

#include <cstdint>

enum : int32_t {
  EP_ENV_TEXT = 0,  // 0..7, the envelope texts
  EP_ENV_DISPLAY = 20,
  EP_BACKGROUND_RED = 21,  // then green, blue
  EP_RPT_RED = 24,
  EP_ENVELOPE_RED = 27,
  EP_BOXES_RED = 30,
  EP_DISPLAY_MODE = 33,
  EP_LOCK_MODE = 34,
  EP_AMP_MODE = 35,
  EP_MIN_LEVEL = 36,
  EP_MAX_LEVEL = 37,
  EP_SUSTAIN = 38,
  EP_REPEAT = 39,
  EP_STAGE_SHAPE = 40,
  EP_STAGE_LEVEL = 41,
  EP_STAGE_TIME = 42,
  EP_ACTIVE_STAGES = 43,
  EP_LEFT_CLICK_MODE = 44,
  EP_EDIT_RESOLUTION = 45,
  EP_SCREEN_INFO = 46,
  EP_TOTAL_TIME = 47,
  EP_INFO = 48,
  EP_MARKER_RED = 49,
  EP_TEXT_RED = 52,
  EP_COPY_FROM = 55,
  EP_BOX_SIZE = 56,
  EP_DISPLAY_ACTIVE = 57,
  EP_MIN_AMP_TIME = 58,
  EP_FX_MODE = 59,
  EP_BACKGROUND_ALPHA = 60,
  EP_RPT_ALPHA = 61,
  EP_ENVELOPE_ALPHA = 62,
  EP_BOXES_ALPHA = 63,
  EP_MARKER_ALPHA = 64,
  EP_TEXT_ALPHA = 65,
  EP_SHADING_RED = 66,  // then green, blue, alpha
  EP_SHADING_ALPHA = 69,
  EP_SHADE_X = 70,
  EP_SHADE_Y = 71,
};

// Values of the enumerated pins the editor tests.
enum : int32_t {
  AMP_OFF = 0,
  AMP_END = 1,
  AMP_FULL = 2,
  LOCK_OFF = 0,
  LOCK_LEVELS = 1,
  LOCK_TIMES = 2,
  LOCK_TOTAL_TIME = 3,
  DISPLAY_OFF = 0,
  DISPLAY_ON = 1,
  DISPLAY_ZOOM = 2,
  FX_OFF = 0,
  FX_BLEND = 1,
  FX_BLEND_SMOOTH = 2,
  CLICK_CHANGE_SHAPE = 0,
  CLICK_ADD_STAGE = 1,
  CLICK_DELETE_STAGE = 2,
  CLICK_NONE = 3,
  CLICK_POPUP = 4,
  SCREEN_INFO_NONE = 0,
  SCREEN_INFO_ALL = 1,
  SCREEN_INFO_TOTAL = 2,
};
