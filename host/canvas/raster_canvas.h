// The host's drawing surface for the editor's Linux back end: fills the
// canvas table, records every call with its arguments, and rasterises the
// same calls into an RGBA picture. It also stands for the owner window of
// pop-up menus: it records each menu shown and answers with the choices a
// host queued (0, a dismissed menu, when none is left).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/brush.h"
#include "canvas/coverage_mask.h"
#include "canvas/rgba_image.h"
#include "canvas/text_face.h"
#include "envelope_editor/gfx/canvas.h"

namespace modhost {

// One call as it reached the canvas.
struct CanvasCall {
  std::string name;              // the table entry, e.g. "gdip_fill_rectangle"
  std::vector<double> args;      // its numbers in order: handles, coordinates, colours, modes
  std::vector<GfxPoint> points;  // its point list, when it takes one
  std::string text;              // its text or face name, as UTF-8
  uint32_t made = 0;             // the handle a creation answered with (0: none or failed)
};

// A menu answer a host scripts: a command id, or a label path such as
// "Shapes>EXP" (labels of nested pop-ups joined by '>').
struct MenuChoice {
  int32_t id = 0;
  std::string path;
};

struct ShownMenuItem {
  std::string path;  // "Shapes>EXP"; separators are "-"
  uint32_t id = 0;   // the command id (0 for pop-ups and separators)
  bool checked = false;
};

struct ShownMenu {
  int32_t x = 0, y = 0;
  std::vector<ShownMenuItem> items;
  int32_t answer = 0;
};

class RasterCanvas {
 public:
  RasterCanvas(int32_t width, int32_t height, const std::string& font_path = DEFAULT_FONT_PATH);
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  GfxCanvas* Table() { return &m_table; }
  // The canvas's address: the device context of a paint, the owner window of a menu.
  int32_t Handle() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&m_table)); }

  RgbaImage& Image() { return m_image; }
  const std::vector<CanvasCall>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  bool FontLoaded() const { return m_face.Loaded(); }
  bool SavePng(const std::string& path, std::string* error) const {
    return m_image.SavePng(path, error);
  }

  void QueueMenuChoice(const MenuChoice& choice) { m_menu_choices.push_back(choice); }
  // Asked for the chosen id when no queued choice is left: a host that shows
  // the menu to its user and waits. Without one the menu is dismissed (0).
  using MenuAnswerer = std::function<int32_t(const ShownMenu&)>;
  void SetMenuAnswerer(MenuAnswerer answerer) { m_menu_answerer = std::move(answerer); }
  const std::vector<ShownMenu>& ShownMenus() const { return m_shown_menus; }

 private:
  enum class Kind {
    Graphics,
    Brush,
    Pen,
    FontFamily,
    Font,
    StringFormat,
    GdiBrush,
    GdiPen,
    GdiFont
  };
  struct Object {
    explicit Object(Kind k = Kind::Brush) : kind(k) {}
    Kind kind;
    Brush brush;              // brushes (GDI+ and GDI)
    uint32_t argb = 0;        // pens
    float width = 1.0f;       // pens; em pixels for fonts
    int32_t style = 0;        // GDI pens; smoothing mode of a graphics object
    int32_t offset_mode = 0;  // graphics objects
    int32_t align = 0;        // string formats
  };
  struct MenuItem {
    uint32_t flags;
    uint32_t item;
    std::string text;
  };

  static RasterCanvas& Self(GfxCanvas* table) { return *static_cast<RasterCanvas*>(table->user); }
  CanvasCall& Record(const char* name, std::vector<double> args = {});
  uint32_t Make(Object object);
  Object* Find(uint32_t handle, Kind kind);
  Object* FindGdi(uint32_t handle);
  // GDI+ coordinates to pixel space: pixel centres lie on whole numbers
  // unless the graphics object offsets them by half a pixel.
  float Offset(const Object& graphics) const;
  bool AntiAlias(const Object& graphics) const;
  void PaintMask(const Brush& brush, float offset);
  void StrokeGdi(const std::vector<GfxPoint>& points);

  void FillGdiplusEntries();
  void FillGdiEntries();
  void FillMenuEntries();
  void ListMenu(uint32_t menu, const std::string& prefix, std::vector<ShownMenuItem>& out,
                int32_t depth) const;
  int32_t ResolveChoice(uint32_t menu, const MenuChoice& choice) const;
  void DestroyMenu(uint32_t menu, int32_t depth);

  GfxCanvas m_table;
  RgbaImage m_image;
  CoverageMask m_mask;
  TextFace m_face;
  std::vector<CanvasCall> m_calls;
  std::map<uint32_t, Object> m_objects;
  uint32_t m_next_handle = 1;

  // GDI state of the device context.
  uint32_t m_pen, m_brush, m_font;
  GfxPoint m_position{0, 0};
  uint32_t m_text_colour = 0;
  int32_t m_bk_mode = 2;
  uint32_t m_text_align = 0;

  std::map<uint32_t, std::vector<MenuItem>> m_menus;
  std::deque<MenuChoice> m_menu_choices;
  std::vector<ShownMenu> m_shown_menus;
  MenuAnswerer m_menu_answerer;
};

// UTF-16 (length -1: up to a terminating 0) as UTF-32 and as UTF-8.
std::u32string FromUtf16(const uint16_t* text, int32_t length);
std::string Utf8(const std::u32string& text);

}  // namespace modhost
