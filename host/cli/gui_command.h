// `modhost gui PATCH`: the GUI pins a patch stores for its modules' GUI
// objects (and, for the envelope module, its envelopes decoded), after
// writing GUI pins as the host does for a user's edit; saves the patch with
// what the GUI objects made of them. Paints a panel (on the host's canvas,
// or with the real GDI on Windows: canvas/panel_surface.h) and writes it as
// PNG, and plays a script of mouse actions and menu choices on it (menus
// are dismissed on Windows, where no window owns them).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace modhost {

// One edit, as the user makes it: a GUI pin written ("Pin Name=value" or
// "#index=value") or a click on the panel ("X,Y" in panel pixels).
struct GuiEdit {
  enum class Kind { Set, Click } kind;
  std::string text;
};

struct GuiOptions {
  std::string patch_path;
  std::vector<std::string> library_dirs;
  std::string module;          // only this module; empty: every module with GUI pins
  std::vector<GuiEdit> edits;  // in order
  bool paint = false;          // paint once even without edits
  bool save = false;           // write back to patch_path
  std::string output_path;     // write the patch here
  std::string png_path;        // paint the panel to this PNG file
  std::string size;            // "WxH": the panel size; empty: the panel's own
  std::string script_path;     // a script of mouse actions and menu choices (cli/gui_script.h)
};

// Throws HostError with one line; prints nothing on failure.
void RunGuiCommand(const GuiOptions& options, std::ostream& out);

}  // namespace modhost
