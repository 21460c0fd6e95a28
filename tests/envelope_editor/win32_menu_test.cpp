// The editor's pop-up menu on the window manager's real menus: the tracking
// call is replaced by a look at the menu the system holds, which then
// answers with a command as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gui_cases.h"
#include "gui_rig.h"
#include "win32_gfx.h"

namespace {

struct SeenItem {
  UINT state;  // MF_CHECKED, MF_POPUP, MF_SEPARATOR bits
  UINT id;     // command id; -1 for a submenu
  std::string text;
  std::vector<SeenItem> submenu;
};

std::vector<SeenItem> Read(HMENU menu) {
  std::vector<SeenItem> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    SeenItem item;
    item.state = GetMenuState(menu, i, MF_BYPOSITION) & (MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    item.id = GetMenuItemID(menu, i);
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    item.text = text;
    if (HMENU sub = GetSubMenu(menu, i)) item.submenu = Read(sub);
    items.push_back(item);
  }
  return items;
}

// Real menus; tracking reads them and answers `choice`.
class ReadingGfx : public Win32Gfx {
 public:
  int32_t TrackPopupMenuEx(GfxHandle window, GfxHandle menu, uint32_t flags, int32_t x,
                           int32_t y) override {
    owner = window;
    track_flags = flags;
    at = POINT{x, y};
    tracked = reinterpret_cast<HMENU>(static_cast<uintptr_t>(menu));
    seen = Read(tracked);
    for (int i = 0; i < GetMenuItemCount(tracked); ++i)
      if (HMENU sub = GetSubMenu(tracked, i)) submenus.push_back(sub);
    return choice;
  }
  int32_t choice = 0;
  GfxHandle owner = 0;
  uint32_t track_flags = 0;
  POINT at{0, 0};
  HMENU tracked = nullptr;
  std::vector<HMENU> submenus;
  std::vector<SeenItem> seen;
};

// A five-stage envelope, shown in POP-UP mode on a 200 x 100 panel whose
// parent context has a window.
void Show(GuiRig& rig) {
  EnvelopeData env = Sample(5);
  env.sustain_node = 4;
  env.repeat_node = 2;
  rig.StoreEnvelope(0, env);
  rig.StoreFloat(36, Tenfold(env.min_level));
  rig.StoreFloat(37, Tenfold(env.max_level));
  rig.Store(57, 1);
  rig.Store(44, 4);
  rig.parents[GuiRig::PANEL_CONTEXT] = 1;
  rig.windows[1] = 0x10010;
  rig.Initialise();
  rig.Paint(0, 200, 100);
}

TEST(Win32Menu, EditorMenuOnTheSystemsMenus) {
  ReadingGfx gfx;
  GuiRig rig(gfx);
  Show(rig);
  rig.screen_offset = SEPoint{30, 40};
  gfx.choice = 105;
  rig.ButtonDown(60, 99);  // stage 3

  EXPECT_EQ(gfx.owner, 0x10010u);
  EXPECT_EQ(gfx.track_flags, static_cast<uint32_t>(TPM_RETURNCMD | TPM_NONOTIFY));
  EXPECT_EQ(gfx.at.x, 90);
  EXPECT_EQ(gfx.at.y, 139);
  const std::vector<std::string> titles = {
      "Shapes", "Sustain Stage", "Repeat Stage", "Active Stages",     "Box Size", "",     "Zoom",
      "",       "Insert Stage",  "Delete Stage", "Adjust Total Time", "",         "Close"};
  ASSERT_EQ(gfx.seen.size(), titles.size());
  for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(gfx.seen[i].text, titles[i]) << i;
  EXPECT_EQ(gfx.seen[5].state, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(gfx.seen[8].id, 1000u);
  EXPECT_EQ(gfx.seen[9].id, 2000u);
  EXPECT_EQ(gfx.seen[12].id, 0u);

  // Shapes: 14 entries from 100, stage 3's shape (2) checked.
  const std::vector<SeenItem>& shapes = gfx.seen[0].submenu;
  ASSERT_EQ(shapes.size(), 14u);
  for (size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(shapes[i].id, 100u + i);
    EXPECT_EQ((shapes[i].state & MF_CHECKED) != 0, i == 2) << i;
  }
  EXPECT_EQ(shapes[13].text, "STEP");
  EXPECT_EQ(gfx.seen[1].submenu[4].state & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // 204
  EXPECT_EQ(gfx.seen[2].submenu[3].state & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // 303
  EXPECT_EQ(gfx.seen[3].submenu[4].state & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // 404
  EXPECT_EQ(gfx.seen[6].submenu.size(), 11u);
  EXPECT_EQ(gfx.seen[10].submenu[8].text, "200%");
  EXPECT_EQ(gfx.seen[10].submenu[8].id, 708u);

  // Destroyed with its submenus, then the command is done.
  EXPECT_FALSE(IsMenu(gfx.tracked));
  ASSERT_EQ(gfx.submenus.size(), 7u);
  for (HMENU sub : gfx.submenus) EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(rig.Gui().WorkingCopy().shape[2], 5);
  EXPECT_EQ(rig.Int(40), 5);
}

// Without an owner window no menu loop starts: the call returns at once as
// dismissed.
TEST(Win32Menu, MenuWithoutAnOwnerIsNotShown) {
  Win32Gfx gfx;
  const GfxHandle menu = gfx.CreatePopupMenu(0);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(gfx.AppendMenuA(0, menu, GFX_MF_STRING, 1000, "Insert Stage"));
  EXPECT_EQ(gfx.TrackPopupMenuEx(0, menu, GFX_TPM_RETURNCMD | GFX_TPM_NONOTIFY, 10, 10), 0);
  EXPECT_TRUE(gfx.DestroyMenu(0, menu));

  GuiRig rig;
  Show(rig);
  rig.parents.clear();
  rig.ButtonDown(60, 99);
  EXPECT_EQ(rig.Gui().Dirty(), 2);  // dismissed: "Close"
  EXPECT_EQ(rig.Gui().SelectedNode(), -1);
}

}  // namespace
