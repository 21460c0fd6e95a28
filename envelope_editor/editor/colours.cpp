/*
 * Maps editor pins to six colour groups and packs each group's components for drawing.
 * GroupComponentOfPin finds the group and component a pin writes, StoredComponent masks the value
 * as that group keeps it, and SetComponent stores it. NativeColour and BlendColour then pack the
 * components into the two colour layouts.
 */
#include "colours.h"

#include "editor_pins.h"

namespace {

// GroupPins and GroupComponentOfPin index these rows by CG_ value, so the rows must stay in the
// CG_ order.
constexpr ColourGroupPins GROUPS[CG_COUNT] = {
    {EP_TEXT_RED, EP_TEXT_ALPHA, true, false, BL_TEXT},
    {EP_MARKER_RED, EP_MARKER_ALPHA, true, false, BL_MARKER},
    {EP_BACKGROUND_RED, EP_BACKGROUND_ALPHA, true, false, BL_BACKGROUND},
    {EP_BOXES_RED, EP_BOXES_ALPHA, false, false, BL_BOXES},
    {EP_ENVELOPE_RED, EP_ENVELOPE_ALPHA, false, true, BL_ENVELOPE},
    {EP_RPT_RED, EP_RPT_ALPHA, true, false, BL_RPT_RELEASE},
};

}  // namespace

const ColourGroupPins& GroupPins(int32_t group) { return GROUPS[group]; }

bool GroupComponentOfPin(int32_t pin, int32_t* group, int32_t* component) {
  for (int32_t g = 0; g < CG_COUNT; ++g) {
    const ColourGroupPins& pins = GROUPS[g];
    int32_t c = -1;
    if (pin >= pins.red_pin && pin < pins.red_pin + 3) c = pin - pins.red_pin;
    if (pin == pins.alpha_pin) c = 3;
    if (c >= 0) {
      *group = g;
      *component = c;
      return true;
    }
  }
  return false;
}

// Example: 300 given as an alpha is stored as 44, while -1 given as the text group's red stays -1,
// which NativeColour then turns into COLOUR_NONE.
int32_t StoredComponent(int32_t group, int32_t component, int32_t value) {
  return component == 3 || GROUPS[group].masked_components ? value & 255 : value;
}

void SetComponent(ColourGroup& colour, int32_t component, int32_t value) {
  switch (component) {
    case 0:
      colour.red = value;
      break;
    case 1:
      colour.green = value;
      break;
    case 2:
      colour.blue = value;
      break;
    default:
      colour.alpha = value;
      break;
  }
}

int32_t NativeColour(const ColourGroup& c, bool may_be_none) {
  if (may_be_none && (c.red == COLOUR_NONE || c.green == COLOUR_NONE || c.blue == COLOUR_NONE))
    return COLOUR_NONE;
  return (c.red & 255) | (c.green & 255) << 8 | (c.blue & 255) << 16;
}

uint32_t BlendColour(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  return static_cast<uint32_t>(blue & 255) | static_cast<uint32_t>(green & 255) << 8 |
         static_cast<uint32_t>(red & 255) << 16 | static_cast<uint32_t>(alpha & 255) << 24;
}
