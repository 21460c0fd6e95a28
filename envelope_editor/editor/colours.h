// The editor's colours. Each of six groups holds a native colour for the
// plain (GDI) drawing and red, green, blue and alpha components from its
// pins; the blended (GDI+) drawing uses ARGB blend colours built from the
// same components. Four groups can be switched off by a component of -1.
#pragma once

#include <cstdint>

// The groups, in the order the editor keeps them.
enum : int32_t {
  CG_TEXT,
  CG_MARKER,
  CG_BACKGROUND,
  CG_BOXES,
  CG_ENVELOPE,
  CG_RPT_RELEASE,
  CG_COUNT,
};

// The blend colours, in the order the editor keeps them.
enum : int32_t {
  BL_BACKGROUND,
  BL_BOXES,
  BL_ENVELOPE,
  BL_RPT_RELEASE,
  BL_MARKER,
  BL_SHADING,
  BL_TEXT,
  BL_COUNT,
};

// A native colour meaning "do not draw this element".
constexpr int32_t COLOUR_NONE = -1;

struct ColourGroup {
  int32_t native;
  int32_t red;
  int32_t green;
  int32_t blue;
  int32_t alpha;
};

struct ColourGroupPins {
  int32_t red_pin;  // green and blue follow it
  int32_t alpha_pin;
  bool may_be_none;        // a component of -1 switches the group off
  bool masked_components;  // red, green and blue are stored AND 255
  int32_t blend;           // its blend colour
};

const ColourGroupPins& GroupPins(int32_t group);

// The group and component (0 red, 1 green, 2 blue, 3 alpha) a pin sets;
// false for a pin of no colour group.
bool GroupComponentOfPin(int32_t pin, int32_t* group, int32_t* component);

// A component as the group stores it: alphas and the masked groups' colour
// components AND 255, the others as they come.
int32_t StoredComponent(int32_t group, int32_t component, int32_t value);
void SetComponent(ColourGroup& colour, int32_t component, int32_t value);

// Red in the low byte, then green, then blue; COLOUR_NONE where allowed.
int32_t NativeColour(const ColourGroup& colour, bool may_be_none);

// Blue in the low byte, then green, red and alpha.
uint32_t BlendColour(int32_t red, int32_t green, int32_t blue, int32_t alpha);
