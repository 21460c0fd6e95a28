// The editor's pop-up menu: its command ids, its seven lists and how the
// menu is built, tracked and destroyed through the drawing layer.
#pragma once

#include <cstdint>

#include "gfx.h"

// Command ids: each list's entries count up from its base.
enum : int32_t {
  MENU_CLOSE = 0,
  MENU_SHAPES = 100,
  MENU_SUSTAIN = 200,
  MENU_REPEAT = 300,
  MENU_ACTIVE_STAGES = 400,
  MENU_BOX_SIZE = 500,
  MENU_ZOOM = 600,
  MENU_ADJUST_TOTAL = 700,
  MENU_INSERT_STAGE = 1000,
  MENU_DELETE_STAGE = 2000,
};

// One submenu: its title in the main menu, its entries, the id of the
// first and the number of entries per menu column.
struct MenuList {
  const char* title;
  const char* entries;  // comma-separated
  int32_t base;
  int32_t count;
  int32_t column;
};

enum : int32_t {
  LIST_SHAPES,
  LIST_SUSTAIN,
  LIST_REPEAT,
  LIST_ACTIVE_STAGES,
  LIST_BOX_SIZE,
  LIST_ZOOM,
  LIST_ADJUST_TOTAL,
  LIST_COUNT,
};
const MenuList& MenuListOf(int32_t list);

// The list an id belongs to and its entry there; false for the items and
// for ids of no list.
bool MenuEntryOf(int32_t id, int32_t* list, int32_t* entry);

// "Adjust Total Time": the factor of entry 0..9.
float AdjustTotalFactor(int32_t entry);

// Appends one item per entry of a comma-separated list to `menu`: entry i
// gets id base + i, the entry whose id is `checked` is checked, and every
// column-th entry starts a new column. Blanks and control characters at an
// entry's start are skipped.
void AppendMenuList(Gfx& gfx, GfxHandle owner, GfxHandle menu, const char* entries, int32_t base,
                    int32_t checked, int32_t column);

// The checked id of each list (one that matches no entry checks nothing).
struct MenuChecks {
  int32_t id[LIST_COUNT];
};

// Builds the menu, tracks it at the screen position (x, y) owned by
// `owner`, destroys it and returns the chosen id, 0 when it was dismissed
// or could not be shown.
int32_t RunEditorMenu(Gfx& gfx, GfxHandle owner, const MenuChecks& checks, int32_t x, int32_t y);
