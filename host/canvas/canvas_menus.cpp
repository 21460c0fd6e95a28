// Pop-up menus, with the canvas as their owner window: built, shown to
// the host's script (which answers with the next queued choice), and
// destroyed with their submenus.
#include "canvas/raster_canvas.h"

namespace modhost {

namespace {

// Submenus nest a few levels at most; deeper means a menu holds itself.
constexpr int32_t MAX_DEPTH = 8;

// A label as the user reads it: '&' marks the access key ("&&" a '&').
std::string Shown(const std::string& label) {
  // Each '&' with a character after it is dropped and that character kept: "&File" gives "File",
  // "A&&B" gives "A&B"; a trailing '&' stays.
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) ++i;
    out += label[i];
  }
  return out;
}

// Strips spaces and tabs from both ends; an all-blank text gives "".
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

// Flattens a menu into one list: separators as "-", submenu entries with id 0 followed by their
// items prefixed "Parent>", so an item reads "Shapes>EXP".
void RasterCanvas::ListMenu(uint32_t menu, const std::string& prefix,
                            std::vector<ShownMenuItem>& out, int32_t depth) const {
  auto it = m_menus.find(menu);
  // The depth limit ends the recursion when a menu appears inside itself.
  if (it == m_menus.end() || depth > MAX_DEPTH) return;
  for (const MenuItem& item : it->second) {
    if (item.flags & GFX_MF_SEPARATOR) {
      out.push_back({prefix + "-", 0, false});
    } else if (item.flags & GFX_MF_POPUP) {
      out.push_back({prefix + Shown(item.text), 0, false});
      ListMenu(item.item, prefix + Shown(item.text) + ">", out, depth + 1);
    } else {
      out.push_back({prefix + Shown(item.text), item.item, (item.flags & GFX_MF_CHECKED) != 0});
    }
  }
}

int32_t RasterCanvas::ResolveChoice(uint32_t menu, const MenuChoice& choice) const {
  // A choice without a path names its command id directly.
  if (choice.path.empty()) return choice.id;
  std::vector<ShownMenuItem> items;
  ListMenu(menu, "", items, 0);
  std::string wanted;
  size_t start = 0;
  // Spaces around the '>' are allowed: "Shapes > EXP".
  while (true) {
    const size_t end = choice.path.find('>', start);
    // Each part between '>' is trimmed and the parts rejoined with a bare '>', matching how
    // ListMenu builds its paths from labels without their '&'.
    wanted += (wanted.empty() ? "" : ">") + Trimmed(choice.path.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (const ShownMenuItem& item : items) {
    // Only command items have a non-zero id, so a path naming a separator or submenu matches
    // nothing; no match returns 0.
    if (item.id != 0 && item.path == wanted) return static_cast<int32_t>(item.id);
  }
  return 0;
}

void RasterCanvas::DestroyMenu(uint32_t menu, int32_t depth) {
  auto it = m_menus.find(menu);
  if (it == m_menus.end() || depth > MAX_DEPTH) return;
  // The items are copied before erasing, since erasing destroys the list being read.
  const std::vector<MenuItem> items = it->second;
  // Erasing before recursing means a menu listed inside itself is gone when reached again.
  m_menus.erase(it);
  for (const MenuItem& item : items) {
    if (item.flags & GFX_MF_POPUP) DestroyMenu(item.item, depth + 1);
  }
}

void RasterCanvas::FillMenuEntries() {
  GfxCanvas& t = m_table;
  t.menu_create_popup = [](GfxCanvas* c) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("menu_create_popup");
    // The handle comes from the canvas's running counter; indexing the map then creates an empty
    // item list for it.
    call.made = self.m_next_handle++;
    self.m_menus[call.made];
    return call.made;
  };
  t.menu_append = [](GfxCanvas* c, uint32_t menu, uint32_t flags, uint32_t item, const char* text) {
    RasterCanvas& self = Self(c);
    CanvasCall& call = self.Record("menu_append", {double(menu), double(flags), double(item)});
    // Separators record no text.
    call.text = text && !(flags & GFX_MF_SEPARATOR) ? text : "";
    auto it = self.m_menus.find(menu);
    if (it == self.m_menus.end()) return 0;
    // A submenu entry must name a menu that already exists.
    if ((flags & GFX_MF_POPUP) && self.m_menus.count(item) == 0) return 0;
    it->second.push_back({flags, item, call.text});
    return 1;
  };
  t.menu_track = [](GfxCanvas* c, uint32_t menu, uint32_t flags, int32_t x, int32_t y) {
    RasterCanvas& self = Self(c);
    self.Record("menu_track", {double(menu), double(flags), double(x), double(y)});
    if (self.m_menus.count(menu) == 0) return 0;
    ShownMenu shown;
    shown.x = x;
    shown.y = y;
    self.ListMenu(menu, "", shown.items, 0);
    // Queued choices come first, one consumed per shown menu; only when none are queued is the
    // answerer asked.
    if (!self.m_menu_choices.empty()) {
      shown.answer = self.ResolveChoice(menu, self.m_menu_choices.front());
      self.m_menu_choices.pop_front();
    } else if (self.m_menu_answerer) {
      shown.answer = self.m_menu_answerer(shown);
    }
    // Every shown menu is kept with its items and answer, whichever way the answer was found.
    self.m_shown_menus.push_back(shown);
    return shown.answer;
  };
  t.menu_destroy = [](GfxCanvas* c, uint32_t menu) {
    RasterCanvas& self = Self(c);
    self.Record("menu_destroy", {double(menu)});
    if (self.m_menus.count(menu) == 0) return 0;
    // Submenus are destroyed along with the menu.
    self.DestroyMenu(menu, 0);
    return 1;
  };
}

}  // namespace modhost
