/*
 * Turns a list of recorded canvas calls into a scene. Each line is parsed into a name, arguments
 * and result, and a Reader replays the calls in order. It tracks every drawing object from
 * creation to deletion, along with the GDI selection, and writes one description per drawing call.
 * Finish reports what is still alive, selected or misaligned, and ReadScene returns the drawn
 * lines together with these faults.
 */
#include "paint_scene.h"

#include <set>

namespace {

struct Call {
  std::string name;
  std::vector<std::string> args;
  std::string result;  // after "->", or empty
};

// Splits "name(a,b,[1:2 3:4])->5"; texts keep their commas (they are put
// back together by the readers of the text calls).
Call Parse(const std::string& line) {
  Call c;
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  c.name = line.substr(0, open);
  // The result is searched for only after the last ')', so an arrow inside the arguments is never
  // taken for it.
  const size_t arrow = line.find("->", close);
  if (arrow != std::string::npos) c.result = line.substr(arrow + 2);
  const std::string inner = line.substr(open + 1, close - open - 1);
  // An empty argument list gives no arguments rather than one empty argument.
  if (inner.empty()) return c;
  std::string part;
  // Every comma splits. The point lists use ':' and spaces, so '[1:2 3:4]' stays a single
  // argument.
  for (char ch : inner) {
    if (ch == ',') {
      c.args.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  c.args.push_back(part);
  return c;
}

// Joins v[from, to) with commas, which rebuilds a text that Parse split.
std::string Join(const std::vector<std::string>& v, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += (i > from ? "," : "") + v[i];
  return out;
}

class Reader {
 public:
  explicit Reader(const std::map<std::string, std::string>& names) : m_names(names) {}

  void Read(const Call& c) {
    // Any call other than gdi_line_to ends a pending move_to/line_to path. Consecutive segments
    // therefore become one 'lines' entry, drawn with the pen selected at that moment.
    if (c.name != "gdi_line_to") Flush();
    const auto& a = c.args;
    if (c.name == "gdip_create_graphics") {
      Make(c.result, "graphics");
    } else if (c.name == "gdip_delete_graphics" || c.name == "gdip_delete_brush" ||
               c.name == "gdip_delete_pen" || c.name == "gdip_delete_font" ||
               c.name == "gdip_delete_font_family" || c.name == "gdip_delete_string_format" ||
               c.name == "gdi_delete_object") {
      Delete(a[0]);
    } else if (c.name == "gdip_set_smoothing_mode") {
      Use(a[0]);
      Draw("smoothing " + a[1]);
    } else if (c.name == "gdip_set_pixel_offset_mode") {
      Use(a[0]);
      Draw("pixel_offset " + a[1]);
    } else if (c.name == "gdip_set_interpolation_mode") {
      Use(a[0]);
      Draw("interpolation " + a[1]);
    } else if (c.name == "gdip_create_solid_fill") {
      Make(c.result, Name(a[0]));
    } else if (c.name == "gdip_create_line_brush") {
      // A gradient reads as its two end points with their colour names, e.g.
      // grad([1:10]env>[3:20]shade).
      Make(c.result, "grad(" + a[0] + Name(a[2]) + ">" + a[1] + Name(a[3]) + ")");
      if (a[4] != "0") m_faults.push_back("gradient not built with wrap mode tile");
    } else if (c.name == "gdip_set_line_wrap_mode") {
      Use(a[0]);
      // Wrap mode 1 shows as /flipx; any other value shows as /wrap followed by that value.
      m_objects[a[0]] += a[1] == "1" ? "/flipx" : "/wrap" + a[1];
    } else if (c.name == "gdip_create_pen") {
      Make(c.result, Name(a[0]) + "/" + a[1] + (a[2] == "0" ? "" : "/unit" + a[2]));
    } else if (c.name == "gdip_fill_rectangle") {
      Draw("fill " + Join(a, 2, 6) + " " + Use(a[1]), a[0]);
    } else if (c.name == "gdip_fill_polygon") {
      Draw("polygon " + a[2] + " mode" + a[3] + " " + Use(a[1]), a[0]);
    } else if (c.name == "gdip_draw_line") {
      Draw("line " + a[2] + "," + a[3] + "-" + a[4] + "," + a[5] + " " + Use(a[1]), a[0]);
    } else if (c.name == "gdip_draw_curve") {
      Draw("curve " + a[2] + " t" + a[3] + " " + Use(a[1]), a[0]);
    } else if (c.name == "gdip_create_font_family") {
      Make(c.result, a[0]);
    } else if (c.name == "gdip_create_font") {
      Make(c.result, Use(a[0]) + "/" + a[1] + "/" + a[2] + "/" + a[3]);
    } else if (c.name == "gdip_create_string_format") {
      Make(c.result, "format");
      if (a[0] != "0" || a[1] != "0") m_faults.push_back("string format with flags or language");
    } else if (c.name == "gdip_set_string_format_align") {
      Use(a[0]);
      // The alignment replaces the format's description, so a drawn string names its format as,
      // e.g., align1.
      m_objects[a[0]] = "align" + a[1];
    } else if (c.name == "gdip_draw_string") {
      // graphics, text..., length, font, x, y, w, h, format, brush
      const size_t n = a.size();
      // With n arguments, the text is a[1..n-9], a[n-7] is the font, a[n-6..n-3] the rectangle,
      // a[n-2] the format and a[n-1] the brush. The line lists the rectangle, format, font and
      // brush in that order.
      Draw("string '" + Join(a, 1, n - 8) + "' " + Join(a, n - 6, n - 2) + " " + Use(a[n - 2]) +
               " " + Use(a[n - 7]) + " " + Use(a[n - 1]),
           a[0]);
    } else if (c.name == "gdi_create_solid_brush") {
      // GDI objects carry a kind, so Select and Selected can hold one object per kind.
      Make(c.result, Name(a[0]), "brush");
    } else if (c.name == "gdi_create_pen") {
      // GDI pen arguments are style, width and colour; the style is shown only when it is not 0.
      Make(c.result, Name(a[2]) + "/" + a[1] + (a[0] == "0" ? "" : "/style" + a[0]), "pen");
    } else if (c.name == "gdi_create_font") {
      Make(c.result, "font(" + a[0] + " " + a[1] + ")", "font");
    } else if (c.name == "gdi_select_object") {
      Select(a[0]);
    } else if (c.name == "gdi_move_to") {
      m_path = a[0] + "," + a[1];
    } else if (c.name == "gdi_line_to") {
      m_path += "-" + a[0] + "," + a[1];
    } else if (c.name == "gdi_polygon") {
      Draw("polygon " + a[0] + " " + Selected("pen") + " " + Selected("brush"));
    } else if (c.name == "gdi_polyline") {
      Draw("polyline " + a[0] + " " + Selected("pen"));
    } else if (c.name == "gdi_set_text_color") {
      m_text_colour = Name(a[0]);
    } else if (c.name == "gdi_set_bk_mode") {
      m_bk_mode = a[0];
    } else if (c.name == "gdi_set_text_align") {
      m_align = a[0];
    } else if (c.name == "gdi_text_out") {
      // The last argument is left out of the text. The line then adds the selected font,
      // background mode, alignment and text colour in force at the call.
      Draw("text " + a[0] + "," + a[1] + " '" + Join(a, 2, a.size() - 1) + "' " + Selected("font") +
           " bk" + m_bk_mode + " align" + m_align + " " + m_text_colour);
    } else if (c.name == "user_fill_rect") {
      Draw("fill " + Join(a, 0, 4) + " " + Use(a[4]));
    } else {
      m_faults.push_back("unexpected call " + c.name);
    }
  }

  void Finish() {
    Flush();
    for (const auto& o : m_alive) m_faults.push_back("left alive: " + o + " " + m_objects[o]);
    for (const auto& s : m_selection) m_faults.push_back("left selected: " + s.second);
    // The text alignment must be back at its starting 0 when the paint ends.
    if (m_align != "0") m_faults.push_back("text alignment left at " + m_align);
  }

  std::vector<std::string> drawn;
  std::vector<std::string> m_faults;

 private:
  std::string Name(const std::string& hex) const {
    auto it = m_names.find(hex);
    return it == m_names.end() ? hex : it->second;
  }
  void Make(const std::string& handle, const std::string& what, const std::string& kind = "") {
    m_objects[handle] = what;
    m_kinds[handle] = kind;
    m_alive.insert(handle);
  }
  void Delete(const std::string& handle) {
    // Deleting twice, or deleting a handle never made, is a fault. Deleting an object that is
    // still selected is also a fault, though the selection entry is kept.
    if (!m_alive.erase(handle)) m_faults.push_back("deleted what is not alive: " + handle);
    for (const auto& s : m_selection)
      if (s.second == handle) m_faults.push_back("deleted while selected: " + handle);
  }
  // The object's description; a fault when it is not alive.
  std::string Use(const std::string& handle) {
    // An unknown handle yields an empty description.
    if (!m_alive.count(handle)) m_faults.push_back("used what is not alive: " + handle);
    return m_objects[handle];
  }
  // GDI: selecting an object puts it in; selecting the stock object (100)
  // takes out the one selected last.
  void Select(const std::string& handle) {
    if (handle == "100") {
      if (m_order.empty()) {
        m_faults.push_back("selected back with nothing selected");
        return;
      }
      m_selection.erase(m_order.back());
      m_order.pop_back();
      return;
    }
    Use(handle);
    const std::string kind = m_kinds[handle];
    // Selecting a second object of a kind without taking the first out is a fault; the newer
    // object replaces the older one.
    if (m_selection.count(kind)) m_faults.push_back("selected over a " + kind);
    m_selection[kind] = handle;
    m_order.push_back(kind);
  }
  std::string Selected(const std::string& kind) {
    auto it = m_selection.find(kind);
    // With nothing of that kind selected, the line names 'no-pen', 'no-brush' or 'no-font'.
    if (it == m_selection.end()) return "no-" + kind;
    return m_objects[it->second];
  }
  void Draw(const std::string& what, const std::string& graphics = "") {
    // GDI+ draws pass their graphics object, which must be alive; GDI draws pass none.
    if (!graphics.empty()) Use(graphics);
    drawn.push_back(what);
  }
  void Flush() {
    if (m_path.empty()) return;
    drawn.push_back("lines " + m_path + " " + Selected("pen"));
    m_path.clear();
  }

  const std::map<std::string, std::string>& m_names;
  std::map<std::string, std::string> m_objects;
  std::map<std::string, std::string> m_kinds;
  std::set<std::string> m_alive;
  std::map<std::string, std::string> m_selection;  // kind -> handle
  std::vector<std::string> m_order;
  std::string m_path;
  std::string m_text_colour = "black";
  std::string m_bk_mode = "2";
  std::string m_align = "0";
};

}  // namespace

std::vector<std::string> PaintScene::Starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& d : drawn)
    if (d.compare(0, prefix.size(), prefix) == 0) out.push_back(d);
  return out;
}

std::vector<std::string> PaintScene::In(const std::string& colour) const {
  std::vector<std::string> out;
  for (const auto& d : drawn) {
    // Only an exact match of the last word counts, so 'env' does not match 'env/1'. Lines without
    // a space are skipped.
    const size_t space = d.rfind(' ');
    if (space != std::string::npos && d.substr(space + 1) == colour) out.push_back(d);
  }
  return out;
}

PaintScene ReadScene(const std::vector<std::string>& calls,
                     const std::map<std::string, std::string>& names) {
  Reader reader(names);
  for (const auto& line : calls) reader.Read(Parse(line));
  // Finish runs after every call has been read, so a pending path is still drawn and leftover
  // objects are counted.
  reader.Finish();
  return PaintScene{reader.drawn, reader.m_faults};
}
