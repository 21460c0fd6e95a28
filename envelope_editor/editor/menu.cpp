/*
 * Builds and runs the editor's pop-up menu from seven fixed lists of comma-separated entries. Each
 * list owns a block of command ids starting at its base, and MenuEntryOf maps a chosen id back to
 * its list and entry. RunEditorMenu makes one submenu per list, adds the stage and close items,
 * tracks the menu, then destroys every menu it created. It returns 0 when no menu was made.
 */
#include "menu.h"

namespace {

// Each row holds the title, the entries, the base id, the entry count and the entries per column.
// The counts must match the strings because MenuEntryOf relies on them.
const MenuList LISTS[LIST_COUNT] = {
    {"Shapes",
     "LINEAR,EXP,INV_EXP,EXP2,INV_EXP2,ROOT,INV_ROOT,EXP_ROOT,INV_EXP_ROOT,S_CRV1,INV_S_CRV1,"
     "S_CRV2,INV_S_CRV2,STEP",
     MENU_SHAPES, 14, 32},
    {"Sustain Stage", "OFF,1,2,3,4,5,6,7", MENU_SUSTAIN, 8, 11},
    {"Repeat Stage", "OFF,Start,1,2,3,4,5,6", MENU_REPEAT, 8, 11},
    {"Active Stages", "1,2,3,4,5,6,7,8", MENU_ACTIVE_STAGES, 8, 16},
    {"Box Size", "A,B,C,D,E,F,G,H,I,J,K,L", MENU_BOX_SIZE, 12, 32},
    {"Zoom", "OFF,100%,200%,300%,400%,500%,600%,700%,800%,900%,1000%", MENU_ZOOM, 11, 32},
    {"Adjust Total Time", "10%,25%,50%,75%,90%,110%,125%,150%,200%,1000%", MENU_ADJUST_TOTAL, 10,
     32},
};

// These follow the Adjust Total Time entries in order, so entry 5 (110%) gives 1.1.
const float ADJUST_FACTORS[10] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.1f, 1.25f, 1.5f, 2.0f, 10.0f};

// Entries longer than this are cut; the longest here has 12 characters.
constexpr int32_t MAX_ENTRY = 31;

}  // namespace

const MenuList& MenuListOf(int32_t list) { return LISTS[list]; }

bool MenuEntryOf(int32_t id, int32_t* list, int32_t* entry) {
  for (int32_t l = 0; l < LIST_COUNT; ++l) {
    // An id outside every block returns false and leaves list and entry unset.
    if (id >= LISTS[l].base && id < LISTS[l].base + LISTS[l].count) {
      *list = l;
      *entry = id - LISTS[l].base;
      return true;
    }
  }
  return false;
}

float AdjustTotalFactor(int32_t entry) {
  // Entries outside 0..9 give a factor of 1.0.
  return entry >= 0 && entry < 10 ? ADJUST_FACTORS[entry] : 1.0f;
}

void AppendMenuList(Gfx& gfx, GfxHandle owner, GfxHandle menu, const char* entries, int32_t base,
                    int32_t checked, int32_t column) {
  const char* p = entries;
  for (int32_t i = 0; *p != '\0'; ++i) {
    while (*p != '\0' && static_cast<unsigned char>(*p) <= 32) ++p;
    char text[MAX_ENTRY + 1];
    int32_t n = 0;
    for (; *p != '\0' && *p != ','; ++p)
      if (n < MAX_ENTRY) text[n++] = *p;
    text[n] = '\0';
    if (*p == ',') ++p;
    const int32_t id = base + i;
    uint32_t flags = GFX_MF_STRING;
    // An out-of-block checked id ticks nothing.
    if (id == checked) flags |= GFX_MF_CHECKED;
    // An index that is a nonzero multiple of column starts a new column, for example index 32 with
    // column 32.
    if (i > 0 && column > 0 && i % column == 0) flags |= GFX_MF_MENUBARBREAK;
    gfx.AppendMenuA(owner, menu, flags, static_cast<uint32_t>(id), text);
  }
}

int32_t RunEditorMenu(Gfx& gfx, GfxHandle owner, const MenuChecks& checks, int32_t x, int32_t y) {
  GfxHandle sub[LIST_COUNT];
  for (int32_t l = 0; l < LIST_COUNT; ++l) {
    sub[l] = gfx.CreatePopupMenu(owner);
    // A submenu that could not be created is neither filled nor attached.
    if (sub[l] != 0)
      AppendMenuList(gfx, owner, sub[l], LISTS[l].entries, LISTS[l].base, checks.id[l],
                     LISTS[l].column);
  }
  const GfxHandle menu = gfx.CreatePopupMenu(owner);
  bool attached[LIST_COUNT] = {};
  auto submenu = [&](int32_t l) {
    // Attachment is recorded so that only unattached submenus are destroyed separately below.
    if (menu != 0 && sub[l] != 0)
      attached[l] =
          gfx.AppendMenuA(owner, menu, GFX_MF_STRING | GFX_MF_POPUP, sub[l], LISTS[l].title);
  };
  auto item = [&](int32_t id, const char* text) {
    if (menu != 0) gfx.AppendMenuA(owner, menu, GFX_MF_STRING, static_cast<uint32_t>(id), text);
  };
  auto separator = [&]() {
    if (menu != 0) gfx.AppendMenuA(owner, menu, GFX_MF_SEPARATOR, 0, nullptr);
  };
  submenu(LIST_SHAPES);
  submenu(LIST_SUSTAIN);
  submenu(LIST_REPEAT);
  submenu(LIST_ACTIVE_STAGES);
  submenu(LIST_BOX_SIZE);
  separator();
  submenu(LIST_ZOOM);
  separator();
  item(MENU_INSERT_STAGE, "Insert Stage");
  item(MENU_DELETE_STAGE, "Delete Stage");
  submenu(LIST_ADJUST_TOTAL);
  separator();
  item(MENU_CLOSE, "Close");

  int32_t id = 0;
  // The chosen command id is returned directly rather than posted.
  if (menu != 0) id = gfx.TrackPopupMenuEx(owner, menu, GFX_TPM_RETURNCMD | GFX_TPM_NONOTIFY, x, y);
  // Destroying a menu destroys the submenus attached to it; the others
  // are destroyed on their own.
  if (menu != 0) gfx.DestroyMenu(owner, menu);
  for (int32_t l = 0; l < LIST_COUNT; ++l)
    if (sub[l] != 0 && !attached[l]) gfx.DestroyMenu(owner, sub[l]);
  return id;
}
