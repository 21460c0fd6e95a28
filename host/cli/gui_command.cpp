#include "cli/gui_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "canvas/panel_surface.h"
#include "cli/envelope_view.h"
#include "cli/gui_script.h"
#include "cli/text_table.h"
#include "io/envelope_json.h"
#include "io/patch_file.h"

namespace modhost {

namespace {

// The envelope editor's stage pins act on the node the user last clicked;
// without a click the editor ignores them.
const char* const STAGE_PINS[] = {"Stage Shape", "Stage Level", "Stage Time"};

bool Printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
}

// A text as a reader can take it: quoted when it is plain, its first bytes
// in hex when it is not (an envelope text packs bytes above 0x7F).
std::string ReadableText(const std::string& text) {
  if (Printable(text)) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }
  std::string shown = std::to_string(text.size()) + " bytes:";
  const size_t head = std::min<size_t>(text.size(), 8);
  for (size_t k = 0; k < head; ++k) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(text[k]));
    shown += hex;
  }
  return shown + (text.size() > head ? " ..." : "");
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string ShownValue(const PinDeclaration& pin, const PinValue& value) {
  switch (pin.datatype) {
    case DT_TEXT:
      return ReadableText(value.text);
    case DT_ENUM:
      if (value.is_text) {
        for (const auto& choice : pin.choices) {
          if (choice.text == value.text) {
            return "\"" + choice.text + "\" (" + std::to_string(choice.value) + ")";
          }
        }
      }
      return Number(value.number) + " (not in the list)";
    case DT_INT:
    case DT_BOOL:
      // Exact, also for an address.
      return std::to_string(static_cast<long long>(value.number));
    default:
      return value.is_text ? ReadableText(value.text) : Number(value.number);
  }
}

std::string TypeText(const PinDeclaration& pin) {
  std::string type = DataTypeName(pin.datatype);
  if (pin.IsOutput()) type += " out";
  if (pin.IsDsp()) type += ", shared";
  return type;
}

bool HasGuiPins(const Engine& host, const std::string& module) {
  const auto& table = host.PinTable(module);
  return std::any_of(table.begin(), table.end(),
                     [](const PinDeclaration& pin) { return pin.IsGui(); });
}

void PrintEnvelopes(std::ostream& out, const Engine& host, const std::string& module) {
  const auto& table = host.PinTable(module);
  std::vector<std::string> shapes;
  std::string displayed = "?";
  for (const auto& pin : table) {
    if (pin.name == "Stage Shape") {
      for (const auto& choice : pin.choices) shapes.push_back(choice.text);
    }
    if (pin.name == "Env # / Sample# (edit/display)") {
      const PinValue shown = host.StoredValue(module, pin.declaration);
      displayed = shown.is_text ? shown.text : Number(shown.number);
    }
  }
  out << "  envelopes (levels and times as the editor shows them, ten times the stored value; "
         "displayed: "
      << displayed << "):\n";
  for (int32_t n = 0; n < 8 && n < static_cast<int32_t>(table.size()); ++n) {
    if (table[n].datatype != DT_TEXT) continue;
    PrintEnvelope(out, n + 1, host.StoredValue(module, n).text, shapes);
  }
}

void PrintModule(std::ostream& out, const Engine& host, const std::string& module) {
  out << "module " << module << " (" << host.Identity(module).name << ")\n";
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"#", "name", "type", "value"});
  for (const auto& pin : host.PinTable(module)) {
    if (!pin.IsGui()) continue;
    rows.push_back({std::to_string(pin.declaration), "\"" + pin.name + "\"", TypeText(pin),
                    ShownValue(pin, host.StoredValue(module, pin.declaration))});
  }
  if (rows.size() == 1) {
    out << "  no GUI pins\n";
  } else {
    PrintTable(out, rows);
  }
  if (IsEnvelopeModule(host.Identity(module).name)) PrintEnvelopes(out, host, module);
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Where the sets go: the module named, or the only one with GUI pins.
std::string SetTarget(const std::vector<std::string>& shown) {
  if (shown.size() == 1) return shown[0];
  if (shown.empty()) throw HostError("the patch has no module with GUI pins to edit");
  std::string names;
  for (const auto& name : shown) names += (names.empty() ? "" : ", ") + name;
  throw HostError("edits, --png and --script need --module: several modules have GUI pins (" +
                  names + ")");
}

void ApplySet(Engine& host, const std::string& module, const std::string& set, bool clicked) {
  const size_t equals = set.find('=');
  const std::string name = Trimmed(set.substr(0, equals == std::string::npos ? 0 : equals));
  if (equals == std::string::npos || name.empty()) {
    throw HostError("--set \"" + set + "\": write it \"Pin Name=value\" or \"#index=value\"");
  }
  const std::string value = set.substr(equals + 1);
  const PinDeclaration& pin = host.Pin(module, PinRef(name));
  if (IsEnvelopeModule(host.Identity(module).name) && !clicked) {
    for (const char* stage_pin : STAGE_PINS) {
      if (pin.name != stage_pin) continue;
      throw HostError("module " + module + " pin \"" + pin.name +
                      "\" edits the node a click selects: give --click X,Y on its box first");
    }
  }
  host.SetGui(module, PinRef(pin.declaration), PinValue(value));
}

// The panel painted when the GUI asked for it (or was never painted), as
// a host does between two messages, so that the mouse hits what the user sees.
void PaintIfAsked(GuiInstance& gui, int32_t device_context, bool* painted) {
  if (*painted && gui.RepaintRequests() == 0) return;
  gui.ClearRepaintRequests();
  gui.Paint(device_context);
  *painted = true;
}

void ApplyClick(GuiInstance& gui, int32_t device_context, const std::string& text, bool* painted) {
  int x = 0, y = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &end) != 2) {
    throw HostError("--click \"" + text + "\": write it X,Y (panel pixels)");
  }
  if (!gui.Exists()) return;
  PaintIfAsked(gui, device_context, painted);
  gui.ButtonDown(x, y);
  gui.ButtonUp(x, y);
}

void ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > 8192 ||
      h > 8192) {
    throw HostError("--size \"" + text + "\": write it WxH, 1 to 8192 pixels each");
  }
  *width = w;
  *height = h;
}

// A script's steps on the target's panel; mouse steps are dropped on a
// module without a GUI object.
void PlayScript(Engine& host, const std::string& module, PanelSurface& surface,
                const std::vector<GuiScriptStep>& steps, bool* clicked, bool* painted) {
  GuiInstance& gui = host.Gui(module);
  for (const GuiScriptStep& step : steps) {
    using Kind = GuiScriptStep::Kind;
    switch (step.kind) {
      case Kind::Menu:
        surface.QueueMenuChoice(step.choice);
        continue;
      case Kind::Set:
        ApplySet(host, module, step.text, *clicked);
        continue;
      default:
        break;
    }
    if (!gui.Exists()) continue;
    PaintIfAsked(gui, surface.DeviceContext(), painted);
    switch (step.kind) {
      case Kind::Down:
        gui.ButtonDown(step.x, step.y, step.flags);
        *clicked = true;
        break;
      case Kind::Move:
        gui.MouseMove(step.x, step.y, step.flags);
        break;
      case Kind::Up:
        gui.ButtonUp(step.x, step.y, step.flags);
        break;
      case Kind::Click:
        gui.ButtonDown(step.x, step.y, step.flags);
        gui.ButtonUp(step.x, step.y, step.flags);
        *clicked = true;
        break;
      default:
        gui.ClearRepaintRequests();
        gui.Paint(surface.DeviceContext());
        break;
    }
  }
}

}  // namespace

void RunGuiCommand(const GuiOptions& options, std::ostream& out) {
  if (options.save && !options.output_path.empty()) {
    throw HostError("give --save or -o, not both");
  }
  int32_t width = 0, height = 0;
  if (!options.size.empty()) ParseSize(options.size, &width, &height);
  const std::vector<GuiScriptStep> script = options.script_path.empty()
                                                ? std::vector<GuiScriptStep>()
                                                : ReadGuiScript(options.script_path);
  // Made before the patch, so that it outlives the GUI objects that hold its address.
  std::unique_ptr<PanelSurface> surface;
  Patch patch;
  Engine& host = patch.Live();
  const PatchFile file = LoadPatchFile(patch, options.patch_path, options.library_dirs);

  std::vector<std::string> shown;
  if (!options.module.empty()) {
    const auto& names = patch.ModuleNames();
    if (std::find(names.begin(), names.end(), options.module) == names.end()) {
      throw HostError(options.patch_path + " has no module named \"" + options.module + "\"");
    }
    shown.push_back(options.module);
  } else {
    for (const auto& name : patch.ModuleNames()) {
      if (HasGuiPins(host, name)) shown.push_back(name);
    }
  }

  // One block, so that what the DSP objects tell their GUI objects at the
  // start (the envelope module's selected envelope) has arrived, as it has
  // by the time a user sees a panel.
  host.Start();
  host.Run(host.BlockSize());
  const bool drawing = !options.png_path.empty() || !options.script_path.empty();
  const std::string target = options.edits.empty() && !drawing ? "" : SetTarget(shown);
  if (width > 0) {
    for (const auto& name : shown) {
      host.Gui(name).Panel().width = width;
      host.Gui(name).Panel().height = height;
    }
  }
  int32_t device_context = 0;
  if (drawing) {
    // The surface names the target's window too, so its pop-up menus reach it.
    GuiInstance& gui = host.Gui(target);
    surface = MakePanelSurface(gui.Panel().width, gui.Panel().height);
    device_context = surface->DeviceContext();
    if (device_context == 0) throw HostError("cannot make a surface to paint the panel on");
    gui.Contexts()[GuiInstance::WINDOW_CONTEXT].window = surface->Window();
  }
  bool clicked = false;
  bool painted = false;
  for (const auto& edit : options.edits) {
    if (edit.kind == GuiEdit::Kind::Click) {
      ApplyClick(host.Gui(target), device_context, edit.text, &painted);
      clicked = true;
    } else {
      ApplySet(host, target, edit.text, clicked);
    }
  }
  if (surface) PlayScript(host, target, *surface, script, &clicked, &painted);
  // The envelope editor commits its edits to the envelope texts at the end
  // of a paint; a panel with no device context is measured but not drawn.
  if (options.paint || !options.edits.empty() || drawing) {
    for (const auto& name : shown) {
      GuiInstance& gui = host.Gui(name);
      if (!gui.Exists()) continue;
      if (surface && name == target) {
        // A fresh picture: what the last paint leaves is the whole panel.
        surface->Clear();
        gui.Paint(device_context);
      } else {
        gui.Paint(0);
      }
    }
  }
  host.DeliverGuiTraffic();

  std::ostringstream text;
  for (const auto& name : shown) PrintModule(text, host, name);
  if (!options.png_path.empty()) {
    std::string error;
    if (!surface->SavePng(options.png_path, &error)) throw HostError(error);
    text << "painted " << options.png_path << " (" << surface->Width() << "x" << surface->Height()
         << ")\n";
  }
  const std::string saved_to = options.save ? options.patch_path : options.output_path;
  if (!saved_to.empty()) {
    SavePatchFile(patch, file, saved_to);
    text << "saved " << saved_to << "\n";
  }
  out << text.str();
}

}  // namespace modhost
