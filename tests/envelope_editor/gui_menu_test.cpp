// The pop-up menu as the canvas records it (submenus, items, ids, checks,
// where it opens and who owns it) and the effect of every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mouse_panel.h"

namespace {

// One appended menu entry as the canvas recorded it. Equality compares flags, id and text, so a
// whole submenu can be checked with a single EXPECT_EQ.
struct MenuItem {
  uint32_t flags;
  uint32_t item;  // id, or the submenu's handle
  std::string text;
  bool operator==(const MenuItem& o) const {
    return flags == o.flags && item == o.item && text == o.text;
  }
};

// Lets gtest print mismatched items readably.
std::ostream& operator<<(std::ostream& os, const MenuItem& m) {
  return os << "{" << m.flags << "," << m.item << "," << m.text << "}";
}

// The menus the canvas saw, rebuilt from its record.
struct Menus {
  // Menu handles, in the order the menus were created.
  std::vector<uint32_t> created;
  // The entries of each menu, keyed by its handle and kept in append order.
  std::map<uint32_t, std::vector<MenuItem>> items;
  std::vector<std::vector<int32_t>> tracks;  // menu, flags, x, y
  // Handles in the order they were destroyed.
  std::vector<uint32_t> destroyed;
};

// Splits the text between the first '(' and the last ')' on commas; for example
// "menu_append(7,16,3,Shapes)" gives 7, 16, 3 and Shapes. An empty list, "f()", gives no
// arguments.
std::vector<std::string> Args(const std::string& call) {
  const size_t open = call.find('('), close = call.rfind(')');
  std::vector<std::string> out;
  std::stringstream in(call.substr(open + 1, close - open - 1));
  for (std::string arg; std::getline(in, arg, ',');) out.push_back(arg);
  return out;
}

// Parses in base 10 and stops at the first non-digit, so trailing text is ignored and a string
// with no leading digits gives 0.
uint32_t Number(const std::string& s) {
  return static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
}

// Walks the canvas record once and keeps only the four menu calls, matched by prefix. Drawing and
// other calls fall through every branch.
Menus Parse(const std::vector<std::string>& calls) {
  Menus m;
  for (const std::string& call : calls) {
    // rfind with a start position of 0 can only match at the start, so this is a starts-with test.
    if (call.rfind("menu_create_popup()->", 0) == 0) {
      // The new handle is the number after the call's "->".
      m.created.push_back(Number(call.substr(call.find("->") + 2)));
    } else if (call.rfind("menu_append(", 0) == 0) {
      const std::vector<std::string> a = Args(call);
      // Entries with only three arguments, such as separators, get an empty text.
      m.items[Number(a[0])].push_back(
          MenuItem{Number(a[1]), Number(a[2]), a.size() > 3 ? a[3] : ""});
    } else if (call.rfind("menu_track(", 0) == 0) {
      std::vector<int32_t> t;
      // atoi keeps the sign, so coordinates are read as signed values.
      for (const std::string& a : Args(call)) t.push_back(std::atoi(a.c_str()));
      m.tracks.push_back(t);
    } else if (call.rfind("menu_destroy(", 0) == 0) {
      m.destroyed.push_back(Number(Args(call)[0]));
    }
  }
  return m;
}

// Flag bits as they appear in the recorded menu_append calls; STRING sets no bit at all.
constexpr uint32_t STRING = 0x0, CHECKED = 0x8, POPUP = 0x10, SEPARATOR = 0x800;

// A five-stage envelope: stage 3 has shape 2, sustain 4, repeat 2.
EnvelopeData Five() {
  // Sample(5) has five active stages, and stage i+1 has shape i, so stage 3 has shape 2.
  EnvelopeData d = Sample(5);
  d.sustain_node = 4;
  d.repeat_node = 2;
  return d;
}

// The x of the middle of stage c; y 99 lies below every node box.
int32_t StageX(const MousePanel& p, int32_t c) {
  // Stage c runs from node c-1 to node c, so its middle is the midpoint of those two node pixels.
  return (p.NodePixel(c - 1).x + p.NodePixel(c).x) / 2;
}

// Expected items for a submenu whose ids count up from base. Only the item whose id equals checked
// gets CHECKED; for example, base 200 with checked 204 checks "4". Every id here is 100 or more,
// so a checked value of 0 checks none.
std::vector<MenuItem> List(const std::vector<std::string>& texts, uint32_t base, uint32_t checked) {
  std::vector<MenuItem> out;
  for (size_t i = 0; i < texts.size(); ++i) {
    const uint32_t id = base + static_cast<uint32_t>(i);
    out.push_back(MenuItem{id == checked ? CHECKED : STRING, id, texts[i]});
  }
  return out;
}

TEST(EditorMenu, ItemsSubmenusIdsAndChecks) {
  MousePanel p(Five(), [](GuiRig& rig) {
    rig.Store(44, 4);  // POP-UP
    rig.Store(56, 3);  // box size D
  });
  // The screen offset is added when the menu is placed: it opens at x+300, and at y 299, which is
  // 99 plus 200.
  p.rig.screen_offset = SEPoint{300, 200};
  const int32_t x = StageX(p, 3);
  p.rig.ButtonDown(x, 99);

  const Menus m = Parse(p.canvas.calls);
  // Seven submenus and the main menu; the main one is created last, after the submenus it holds.
  ASSERT_EQ(m.created.size(), 8u);
  const uint32_t main = m.created.back();
  const std::vector<uint32_t> sub(m.created.begin(), m.created.end() - 1);
  // Insert and Delete are plain items with ids 1000 and 2000, and Close has id 0.
  EXPECT_EQ(m.items.at(main), (std::vector<MenuItem>{{POPUP, sub[0], "Shapes"},
                                                     {POPUP, sub[1], "Sustain Stage"},
                                                     {POPUP, sub[2], "Repeat Stage"},
                                                     {POPUP, sub[3], "Active Stages"},
                                                     {POPUP, sub[4], "Box Size"},
                                                     {SEPARATOR, 0, ""},
                                                     {POPUP, sub[5], "Zoom"},
                                                     {SEPARATOR, 0, ""},
                                                     {STRING, 1000, "Insert Stage"},
                                                     {STRING, 2000, "Delete Stage"},
                                                     {POPUP, sub[6], "Adjust Total Time"},
                                                     {SEPARATOR, 0, ""},
                                                     {STRING, 0, "Close"}}));
  // Shape ids run from 100; stage 3's shape 2 checks 102.
  EXPECT_EQ(m.items.at(sub[0]),
            List({"LINEAR", "EXP", "INV_EXP", "EXP2", "INV_EXP2", "ROOT", "INV_ROOT", "EXP_ROOT",
                  "INV_EXP_ROOT", "S_CRV1", "INV_S_CRV1", "S_CRV2", "INV_S_CRV2", "STEP"},
                 100, 102));
  // Sustain node 4 checks id 204.
  EXPECT_EQ(m.items.at(sub[1]), List({"OFF", "1", "2", "3", "4", "5", "6", "7"}, 200, 204));
  // "Start" takes 301, so repeat node 2 checks 303.
  EXPECT_EQ(m.items.at(sub[2]), List({"OFF", "Start", "1", "2", "3", "4", "5", "6"}, 300, 303));
  // Five active stages check the fifth entry, 404.
  EXPECT_EQ(m.items.at(sub[3]), List({"1", "2", "3", "4", "5", "6", "7", "8"}, 400, 404));
  // Box size pin 3, "D", checks 503.
  EXPECT_EQ(m.items.at(sub[4]),
            List({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}, 500, 503));
  // Zoom is off, so 600 is checked.
  EXPECT_EQ(m.items.at(sub[5]), List({"OFF", "100%", "200%", "300%", "400%", "500%", "600%", "700%",
                                      "800%", "900%", "1000%"},
                                     600, 600));
  // Total-time items are actions, so none of them is checked.
  EXPECT_EQ(
      m.items.at(sub[6]),
      List({"10%", "25%", "50%", "75%", "90%", "110%", "125%", "150%", "200%", "1000%"}, 700, 0));

  // Opened at the mouse on the screen, returning the command; destroyed
  // with its submenus before anything is done.
  ASSERT_EQ(m.tracks.size(), 1u);
  // Tracked on the main menu with flags 0x180, at the mouse in screen coordinates.
  EXPECT_EQ(m.tracks[0], (std::vector<int32_t>{static_cast<int32_t>(main), 0x180, x + 300, 299}));
  // Only the main handle is destroyed; no submenu is destroyed on its own.
  EXPECT_EQ(m.destroyed, std::vector<uint32_t>{main});
  // The destroy is the last canvas call, so the menu is gone before any command acts.
  EXPECT_EQ(p.canvas.calls.back(), "menu_destroy(" + std::to_string(main) + ")");
}

TEST(EditorMenu, ChecksFollowTheState) {
  struct Case {
    const char* name;
    std::function<void(EnvelopeData&)> env;
    std::vector<std::string> checked;  // "id" of every checked item
  } cases[] = {
      {"SustainAndRepeatOff",
       [](EnvelopeData& d) {
         // With both nodes off, the "OFF" entries 200 and 300 are checked.
         d.sustain_node = -1;
         d.repeat_node = -1;
       },
       {"102", "200", "300", "404", "500", "600"}},
      {"RepeatStart",
       [](EnvelopeData& d) { d.repeat_node = 0; },
       {"102", "204", "301", "404", "500", "600"}},
      {"StepShape",
       [](EnvelopeData& d) { d.shape[2] = 13; },
       {"113", "204", "303", "404", "500", "600"}},
      // Nodes from a foreign text that no list holds check nothing.
      {"ForeignNodes",
       [](EnvelopeData& d) {
         // Values beyond every list check no item in the sustain or repeat menu.
         d.sustain_node = 0x7FFFFFFF;
         d.repeat_node = 0x7FFFFFFF;
       },
       {"102", "404", "500", "600"}},
      {"NegativeNodes",
       [](EnvelopeData& d) {
         d.sustain_node = -5;
         d.repeat_node = -100;
       },
       {"102", "404", "500", "600"}},
  };
  for (const Case& c : cases) {
    MousePanel p(With(Five(), c.env), [](GuiRig& rig) { rig.Store(44, 4); });
    p.rig.ButtonDown(StageX(p, 3), 99);
    std::vector<std::string> checked;
    // Gathers checks from all the menus together.
    for (const auto& [menu, items] : Parse(p.canvas.calls).items)
      for (const MenuItem& item : items)
        if (item.flags & CHECKED) checked.push_back(std::to_string(item.item));
    // Sorting makes the order fixed; all the ids have three digits, so string order matches
    // numeric order.
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, c.checked) << c.name;
  }
}

// The stage shows selected while the menu is open: the menu asks the host
// for a repaint itself, before it is tracked.
TEST(EditorMenu, StageShowsSelectedWhileTheMenuIsOpen) {
  MousePanel p(Five(), [](GuiRig& rig) { rig.Store(44, 4); });
  int32_t selected = -2, repaints = -1;
  // The choose callback runs while the menu is tracked, so it sees the selection and repaint count
  // while the menu is open. It returns 0, the Close id.
  p.canvas.choose = [&](uint32_t, int32_t, int32_t) {
    selected = p.gui.SelectedNode();
    repaints = p.rig.repaints;
    return 0;
  };
  p.rig.ButtonDown(StageX(p, 2), 99);
  // A stage is selected through its end node, so stage 2 shows as node 2.
  EXPECT_EQ(selected, 2);
  // Exactly one repaint was asked for before tracking began.
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(p.gui.SelectedNode(), -1);  // cleared when it closes
  EXPECT_EQ(p.gui.DragNode(), -1);
}

struct CommandCase {
  const char* name;
  int32_t click_mode;
  int32_t id;  // chosen on stage 3 of Five()
  std::function<void(MousePanel&)> check;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class MenuCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(MenuCommands, OnStageThree) {
  const CommandCase& c = GetParam();
  MousePanel p(Five(), [&](GuiRig& rig) {
    rig.Store(44, c.click_mode);
    rig.Store(57, c.click_mode == 4 ? 1 : 2);  // the zoom band opens it in other modes
  });
  // The id the canvas returns from tracking, as if the user had picked it.
  p.canvas.menu_choice = c.id;
  // In mode 4 a click at y 99, below the boxes, opens the menu; other modes click at y 5, in the
  // zoom band that pin 57 set to 2.
  p.rig.ButtonDown(StageX(p, 3), c.click_mode == 4 ? 99 : 5);
  // Exactly one menu must open, or the checks below test nothing.
  ASSERT_EQ(Parse(p.canvas.calls).tracks.size(), 1u);
  c.check(p);
}

// Sample's five active times, 0.0625 times (i+1).
const float SAMPLE_TIMES[5] = {0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f};

INSTANTIATE_TEST_SUITE_P(
    Commands, MenuCommands,
    testing::Values(CommandCase{"Shape", 4, 105,
                                [](MousePanel& p) {
                                  // Id 105 selects shape 5, the id minus 100, which is also
                                  // written to pin 40.
                                  EXPECT_EQ(p.gui.WorkingCopy().shape[2], 5);
                                  EXPECT_EQ(p.rig.Int(40), 5);
                                  // After a shape command stage 3 stays selected and held for
                                  // dragging, unlike after Close.
                                  EXPECT_EQ(p.gui.SelectedNode(), 3);
                                  EXPECT_EQ(p.gui.DragNode(), 3);
                                  // Dirty reads 2 after edits to the envelope and 0 after
                                  // view-only commands such as box size or zoom.
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                }},
                    CommandCase{"Sustain", 4, 203,
                                [](MousePanel& p) {
                                  // Id 203 is sustain node 3, which is also written to pin 38.
                                  EXPECT_EQ(p.gui.WorkingCopy().sustain_node, 3);
                                  EXPECT_EQ(p.rig.Int(38), 3);
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                }},
                    CommandCase{"SustainOff", 4, 200,
                                [](MousePanel& p) {
                                  EXPECT_EQ(p.gui.WorkingCopy().sustain_node, -1);
                                  EXPECT_EQ(p.rig.Int(38), -1);
                                }},
                    CommandCase{"SustainBeforeTheRepeatIsRefused", 4, 201,
                                [](MousePanel& p) {
                                  // Id 201 asks for sustain 1 with repeat at 2; the sustain stays
                                  // at 4.
                                  EXPECT_EQ(p.gui.WorkingCopy().sustain_node, 4);
                                  EXPECT_EQ(p.rig.Int(38), 4);
                                }},
                    CommandCase{"RepeatOff", 4, 300,
                                [](MousePanel& p) {
                                  EXPECT_EQ(p.gui.WorkingCopy().repeat_node, -1);
                                  EXPECT_EQ(p.rig.Int(39), -1);
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                }},
                    CommandCase{"RepeatStart", 4, 301,
                                [](MousePanel& p) {
                                  EXPECT_EQ(p.gui.WorkingCopy().repeat_node, 0);
                                  EXPECT_EQ(p.rig.Int(39), 0);
                                }},
                    CommandCase{"RepeatOne", 4, 302,
                                [](MousePanel& p) { EXPECT_EQ(p.rig.Int(39), 1); }},
                    CommandCase{"RepeatAtTheSustainIsRefused", 4, 305,
                                [](MousePanel& p) {
                                  // Id 305 asks for repeat 4, equal to the sustain, so the repeat
                                  // stays at 2.
                                  EXPECT_EQ(p.gui.WorkingCopy().repeat_node, 2);
                                  EXPECT_EQ(p.rig.Int(39), 2);
                                }},
                    CommandCase{"FewerActiveStages", 4, 402,
                                [](MousePanel& p) {
                                  const EnvelopeData d = p.gui.WorkingCopy();
                                  // Id 402 leaves three active stages. Sustain 4 is pulled back to
                                  // node 2, before the last node, and repeat 2 is no longer before
                                  // it, so the repeat is turned off.
                                  EXPECT_EQ(d.active_stages, 3);
                                  EXPECT_EQ(d.sustain_node, 2);  // before the last node
                                  EXPECT_EQ(d.repeat_node, -1);  // no longer before the sustain
                                  EXPECT_EQ(p.rig.Int(43), 3);
                                  EXPECT_EQ(p.rig.Int(38), 2);
                                  EXPECT_EQ(p.rig.Int(39), -1);
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                }},
                    CommandCase{"MoreActiveStagesTakeTheLastTime", 4, 407,
                                [](MousePanel& p) {
                                  const EnvelopeData d = p.gui.WorkingCopy();
                                  EXPECT_EQ(d.active_stages, 8);
                                  // The added stages 6 to 8 take the last active time, 0.3125.
                                  for (int k = 5; k < 8; ++k)
                                    EXPECT_EQ(d.time[k], SAMPLE_TIMES[4]) << k;
                                  EXPECT_EQ(p.rig.Int(43), 8);
                                }},
                    CommandCase{"BoxSize", 4, 505,
                                [](MousePanel& p) {
                                  // Id 505 is box size "F", index 5, drawn at 14 pixels.
                                  EXPECT_EQ(p.gui.BoxPixels(), 14);
                                  EXPECT_EQ(p.rig.Int(56), 5);
                                  EXPECT_EQ(p.gui.Dirty(), 0);
                                }},
                    CommandCase{"Zoom", 4, 603,
                                [](MousePanel& p) {
                                  // Id 603 gives zoom index 3 at factor 3 and shows the zoom bar
                                  // (display 2).
                                  EXPECT_EQ(p.gui.ZoomIndex(), 3);
                                  EXPECT_EQ(p.gui.Zoom(), 3.0f);
                                  EXPECT_EQ(p.gui.DisplayActive(), 2);
                                  EXPECT_EQ(p.rig.Int(57), 2);
                                  EXPECT_EQ(p.gui.Dirty(), 0);
                                }},
                    CommandCase{"ZoomOffInPopUpModeHidesTheBar", 4, 600,
                                [](MousePanel& p) {
                                  EXPECT_EQ(p.gui.ZoomIndex(), 0);
                                  EXPECT_EQ(p.gui.Zoom(), 1.0f);
                                  EXPECT_EQ(p.gui.Scroll(), 0.0f);
                                  EXPECT_EQ(p.gui.DisplayActive(), 1);
                                  EXPECT_EQ(p.rig.Int(57), 1);
                                }},
                    CommandCase{"ZoomOffInChangeShapeModeKeepsTheBar", 0, 600,
                                [](MousePanel& p) {
                                  // In mode 0 zoom off keeps index 1 and the bar, with the factor
                                  // at 1.
                                  EXPECT_EQ(p.gui.ZoomIndex(), 1);
                                  EXPECT_EQ(p.gui.Zoom(), 1.0f);
                                  EXPECT_EQ(p.gui.DisplayActive(), 2);
                                  EXPECT_EQ(p.rig.Int(57), 2);
                                  EXPECT_EQ(p.gui.Dirty(), 0);
                                }},
                    CommandCase{"ZoomInAddStageMode", 1, 610,
                                [](MousePanel& p) {
                                  // Id 610 is zoom index 10; in mode 1 the click opens the menu
                                  // without adding a stage.
                                  EXPECT_EQ(p.gui.ZoomIndex(), 10);
                                  EXPECT_EQ(p.gui.WorkingCopy().active_stages, 5);  // nothing added
                                }},
                    CommandCase{"InsertStage", 4, 1000,
                                [](MousePanel& p) {
                                  const EnvelopeData d = p.gui.WorkingCopy();
                                  // Inserting on stage 3 gives six stages. The new node takes the
                                  // level of the node before it, and sustain 4 moves up to 5.
                                  EXPECT_EQ(d.active_stages, 6);
                                  EXPECT_EQ(d.level[2], d.level[1]);
                                  EXPECT_EQ(d.time[2], SAMPLE_TIMES[2]);
                                  EXPECT_EQ(d.sustain_node, 5);
                                  EXPECT_EQ(p.rig.Int(43), 6);
                                  EXPECT_EQ(p.gui.SelectedNode(), -1);
                                }},
                    CommandCase{"DeleteStage", 4, 2000,
                                [](MousePanel& p) {
                                  // Deleting stage 3 shifts the later stages down, so index 2
                                  // takes the old 0.25, and sustain 4 moves down to 3.
                                  const EnvelopeData d = p.gui.WorkingCopy();
                                  EXPECT_EQ(d.active_stages, 4);
                                  EXPECT_EQ(d.time[2], SAMPLE_TIMES[3]);
                                  EXPECT_EQ(d.sustain_node, 3);
                                  EXPECT_EQ(p.rig.Int(43), 4);
                                }},
                    CommandCase{"Close", 4, 0,
                                [](MousePanel& p) {
                                  // Close clears the selection and keeps shape 2, while Dirty
                                  // still reads 2.
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                  EXPECT_EQ(p.gui.SelectedNode(), -1);
                                  EXPECT_EQ(p.gui.WorkingCopy().shape[2], 2);
                                }},
                    CommandCase{"UnknownIdClosesTheMenu", 4, 9999,
                                [](MousePanel& p) {
                                  // An id that no command knows acts like Close.
                                  EXPECT_EQ(p.gui.Dirty(), 2);
                                  EXPECT_EQ(p.gui.SelectedNode(), -1);
                                }}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// "Adjust Total Time" 200% on a total of 10.0: the active stages double,
// the pin shows 20.0 and the stage stays selected after the button is up.
TEST(EditorMenu, AdjustTotalTimeDoubles) {
  MousePanel p(Level(), [](GuiRig& rig) { rig.Store(44, 4); });
  // Level() has eight times of 0.125, a total of 1.0, and the pin shows ten times that.
  ASSERT_EQ(p.rig.Float(47), 10.0f);
  // Id 708 is the ninth entry, 200%.
  p.canvas.menu_choice = 708;
  p.rig.ButtonDown(110, 80);  // stage 5
  p.rig.ButtonUp(110, 80);
  EXPECT_EQ(p.rig.Float(47), 20.0f);
  EXPECT_EQ(p.gui.SelectedNode(), 5);
  EXPECT_EQ(p.gui.DragNode(), 5);
  EXPECT_EQ(p.gui.Dirty(), 2);
  // Each 0.125 doubles to 0.25, so the pin shows 2.0 times 10.
  for (float t : p.gui.WorkingCopy().time) EXPECT_EQ(t, 0.25f);
  p.Repaint();
  EXPECT_TRUE(p.rig.WritesTo(47).empty());  // the paint finds the same total
  EXPECT_EQ(p.rig.Text(0), TextOf(With(Level(), [](EnvelopeData& d) {
              for (float& t : d.time) t = 0.25f;
            })));
}

TEST(EditorMenu, AdjustTotalTimeStretchesActiveStagesOnly) {
  EnvelopeData env = Five();
  MousePanel p(env, [](GuiRig& rig) { rig.Store(44, 4); });
  p.canvas.menu_choice = 702;  // 50%
  p.rig.ButtonDown(StageX(p, 2), 99);
  const EnvelopeData d = p.gui.WorkingCopy();
  // At 50% each active time is halved and the inactive zeros stay. The total 0.9375 becomes
  // 0.46875, so the pin shows 4.6875.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(d.time[k], SAMPLE_TIMES[k] * 0.5f) << k;
  for (int k = 5; k < 8; ++k) EXPECT_EQ(d.time[k], 0.0f) << k;
  EXPECT_EQ(p.rig.Float(47), 4.6875f);
}

TEST(EditorMenu, AdjustTotalTimeRefusesATotalBelowATenThousandth) {
  EnvelopeData env = Level();
  for (float& t : env.time) t = 0.00001f;  // total 0.0008 on the pin
  MousePanel p(env, [](GuiRig& rig) { rig.Store(44, 4); });
  const float total = p.rig.Float(47);
  // 10% of the pin total 0.0008 would be 0.00008, under a ten-thousandth, so nothing may change.
  p.canvas.menu_choice = 700;  // 10%
  p.rig.ButtonDown(110, 80);
  EXPECT_EQ(p.rig.Float(47), total);
  EXPECT_TRUE(p.rig.WritesTo(47).empty());
  for (float t : p.gui.WorkingCopy().time) EXPECT_EQ(t, 0.00001f);
  // The refusal selects nothing and leaves Dirty at 0, but a repaint is still asked for.
  EXPECT_EQ(p.gui.SelectedNode(), -1);
  EXPECT_EQ(p.gui.Dirty(), 0);
  EXPECT_GE(p.rig.repaints, 1);
}

// The owner is the window of the nearest context above the panel's that
// has one; a context without a parent ends the search, and a menu without
// an owner is not shown (dismissed).
TEST(EditorMenu, OwnerWindowSearch) {
  struct Case {
    const char* name;
    // Each context's parent, as the rig answers it.
    std::map<int32_t, int32_t> parents;
    std::vector<int32_t> window_contexts;     // contexts whose window is the canvas
    // Each step asks for a context's parent, then for that parent's window, and climbs only while
    // no window is found.
    std::vector<std::vector<int32_t>> asked;  // {opcode, context} in order
    bool shown;
  } cases[] = {
      {"ParentsWindow", {{2, 1}}, {1}, {{27, 2}, {12, 1}}, true},
      {"TwoLevelsUp", {{2, 5}, {5, 9}}, {9}, {{27, 2}, {12, 5}, {27, 5}, {12, 9}}, true},
      {"PanelsOwnWindowIsNotAsked",
       {{2, 5}, {5, 9}},
       {2, 9},
       {{27, 2}, {12, 5}, {27, 5}, {12, 9}},
       true},
      {"NoParent", {}, {2}, {{27, 2}}, false},
      {"NoWindowUpTheChain",
       {{2, 5}, {5, 9}},
       {},
       {{27, 2}, {12, 5}, {27, 5}, {12, 9}, {27, 9}},
       false},
  };
  for (const Case& c : cases) {
    MousePanel p(Five(), [&](GuiRig& rig) {
      rig.Store(44, 4);
      // Parents and windows are set before the panel is built; clearing the windows leaves only
      // the contexts a case lists.
      rig.parents = c.parents;
      rig.windows.clear();
    });
    // A listed context's window is the canvas, so a menu it owns reaches the recording.
    for (int32_t context : c.window_contexts) p.rig.windows[context] = p.canvas.Dc();
    // Id 105 would set stage 3 to shape 5, so the shape shows whether the menu was acted on.
    p.canvas.menu_choice = 105;
    p.rig.ButtonDown(StageX(p, 3), 99);
    std::vector<std::vector<int32_t>> asked;
    // Only parent and window queries are kept, in the order they were made.
    for (const HostCall& call : p.rig.calls)
      if (call.opcode == GUIHOST_PARENT || call.opcode == GUIHOST_WINDOW_HANDLE)
        asked.push_back({call.opcode, call.index});
    EXPECT_EQ(asked, c.asked) << c.name;
    // Any canvas call at all means the menu was built and shown.
    EXPECT_EQ(!p.canvas.calls.empty(), c.shown) << c.name;
    // Not shown: dismissed, so the stage keeps its shape.
    EXPECT_EQ(p.gui.WorkingCopy().shape[2], c.shown ? 5 : 2) << c.name;
    EXPECT_EQ(p.gui.Dirty(), 2) << c.name;
  }
}

}  // namespace
