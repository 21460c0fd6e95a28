// What `modhost serve` edits: one patch loaded into a live engine, with a
// canvas for each GUI object's panel. Every operation but the render runs
// on the GUI thread (serve/gui_thread.h); the session itself takes no locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canvas/raster_canvas.h"
#include "io/patch_file.h"
#include "serve/gui_thread.h"

namespace modhost {

struct ServeOptions {
  std::string patch_path;
  std::vector<std::string> library_dirs;
  int32_t port = 8765;  // 0: any free port
  // How long a pop-up menu waits for the page's choice before it is dismissed.
  std::chrono::milliseconds menu_timeout{std::chrono::minutes(2)};
  size_t max_body_bytes = 64 * 1024;
  double max_render_seconds = 120.0;
};

struct PanelView {
  std::string module;
  std::string identity;
  int32_t width = 0, height = 0;
};

// One GUI pin as the page's form shows it.
struct PinView {
  int32_t index = 0;
  std::string name;
  int32_t datatype = 0;
  bool output = false;
  std::vector<Choice> choices;  // enumerations
  bool is_text = false;         // text pins: `text`, else `number`
  double number = 0.0;
  std::string text;
};

enum class MouseKind { Down, Move, Up };

class ServeSession {
 public:
  static constexpr int32_t MAX_PANEL_SIDE = 2048;

  // Loads the patch, opens every object and runs one block, so that what
  // the DSP objects tell their GUI objects at the start has arrived. Menus
  // of the panels are answered through `gui_thread`.
  ServeSession(const ServeOptions& options, GuiThread& gui_thread);
  ~ServeSession();
  ServeSession(const ServeSession&) = delete;
  ServeSession& operator=(const ServeSession&) = delete;

  const std::string& PatchPath() const { return m_options.patch_path; }
  std::vector<PanelView> Panels();
  bool HasPanel(const std::string& module) const;

  // The panel painted at width x height as PNG bytes. Inside a menu's loop
  // (`resizable` false) the panel keeps its size.
  std::string PaintPng(const std::string& module, int32_t width, int32_t height, bool resizable);
  // True when the GUI object asked for a repaint.
  bool Mouse(const std::string& module, MouseKind kind, int32_t x, int32_t y, int32_t flags);

  std::vector<PinView> Pins(const std::string& module);
  // A host pin write as the user's edit: stored and echoed to the GUI
  // object, which may write it back. Returns the pin as it stands then.
  PinView SetPin(const std::string& module, int32_t index, const PinValue& value);

  // The GUI objects' pending edits committed (a paint without drawing),
  // then the patch as its file would hold it.
  std::string PatchText();
  // The same written over the patch's own file (and nowhere else).
  void Save();

  // Runs the patch text in a fresh engine for its render length and
  // returns a WAV file's bytes. Any thread: it touches no live object.
  static std::string RenderWav(const std::string& patch_text, const ServeOptions& options);

 private:
  RasterCanvas& CanvasFor(const std::string& module, int32_t width, int32_t height, bool resizable);
  // Hands the GUI's messages and shared pin values to the DSP objects and,
  // when `run`, runs one block.
  void Pump(bool run);
  void Commit();
  void RequirePanel(const std::string& module) const;

  ServeOptions m_options;
  GuiThread& m_gui_thread;
  // Declared before the patch: the GUI objects hold their addresses.
  std::map<std::string, std::unique_ptr<RasterCanvas>> m_canvases;
  std::unique_ptr<Patch> m_patch;
  PatchFile m_file;
  std::vector<std::string> m_panels;
};

}  // namespace modhost
