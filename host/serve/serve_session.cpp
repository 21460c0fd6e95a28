/*
 * Serves one patch to a web page. The constructor loads the patch file, starts its engine run,
 * runs one block, and lists as panels the modules that have GUI pins and an existing GUI object.
 * Requests paint a panel into a RasterCanvas returned as PNG bytes, pass mouse events, and read or
 * set GUI pins; each ends with Pump, which delivers GUI traffic and, when asked, runs one more
 * block. Saving first has every panel commit, then writes the patch with the loaded PatchFile.
 * RenderWav stands apart: it loads posted patch text into a fresh Patch, runs it for the render
 * length and returns the WAV file's bytes.
 */
#include "serve/serve_session.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "io/paths.h"
#include "io/wav_file.h"

namespace modhost {

namespace {

// Sink for stb's PNG writer: each chunk is appended to the std::string passed as context.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

std::string EncodePng(const RgbaImage& image) {
  std::string png;
  // The row stride is four bytes per RGBA pixel: a 300-pixel-wide panel has 1200-byte rows.
  stbi_write_png_to_func(AppendBytes, &png, image.Width(), image.Height(), 4, image.Bytes().data(),
                         image.Width() * 4);
  return png;
}

bool HasGuiPins(const Engine& host, const std::string& module) {
  const auto& table = host.PinTable(module);
  return std::any_of(table.begin(), table.end(),
                     [](const PinDeclaration& pin) { return pin.IsGui(); });
}

PinView ViewOf(const Engine& host, const std::string& module, const PinDeclaration& pin) {
  PinView view;
  view.index = pin.declaration;
  view.name = pin.name;
  view.datatype = pin.datatype;
  view.output = pin.IsOutput();
  view.choices = pin.choices;
  const PinValue value = host.StoredValue(module, pin.declaration);
  if (pin.datatype == DT_TEXT) {
    view.is_text = true;
    // A text pin holding a number is shown as an empty text.
    view.text = value.is_text ? value.text : "";
    return view;
  }
  view.number = value.number;
  if (value.is_text) {
    // An enumeration stored as its entry's text: the page shows list values.
    for (const Choice& choice : pin.choices) {
      // The last matching choice wins; with no match the number stays as the PinValue holds it.
      if (choice.text == value.text) view.number = choice.value;
    }
  }
  return view;
}

std::string TempPath() {
  char name[] = "/tmp/modhost-serve-XXXXXX";
  // mkstemp fills in the X's and creates the file; the descriptor is closed because WriteWav opens
  // the file again by its path.
  const int fd = mkstemp(name);
  if (fd < 0) throw HostError("cannot make a temporary file for the render");
  close(fd);
  return name;
}

}  // namespace

ServeSession::ServeSession(const ServeOptions& options, GuiThread& gui_thread)
    : m_options(options), m_gui_thread(gui_thread), m_patch(std::make_unique<Patch>()) {
  Engine& host = m_patch->Live();
  host.SetLogging(false);
  m_file = LoadPatchFile(*m_patch, options.patch_path, options.library_dirs);
  host.Start();
  host.Run(host.BlockSize());
  for (const auto& name : m_patch->ModuleNames()) {
    // Panels keep the patch's module order.
    if (HasGuiPins(host, name) && host.Gui(name).Exists()) m_panels.push_back(name);
  }
}

ServeSession::~ServeSession() = default;

bool ServeSession::HasPanel(const std::string& module) const {
  return std::find(m_panels.begin(), m_panels.end(), module) != m_panels.end();
}

void ServeSession::RequirePanel(const std::string& module) const {
  if (!HasPanel(module)) throw HostError("the patch has no GUI module named \"" + module + "\"");
}

std::vector<PanelView> ServeSession::Panels() {
  std::vector<PanelView> panels;
  Engine& host = m_patch->Live();
  for (const auto& name : m_panels) {
    const SEPanel& panel = host.Gui(name).Panel();
    panels.push_back({name, host.Identity(name).name, panel.width, panel.height});
  }
  return panels;
}

RasterCanvas& ServeSession::CanvasFor(const std::string& module, int32_t width, int32_t height,
                                      bool resizable) {
  GuiInstance& gui = m_patch->Live().Gui(module);
  // The first request for a module makes an empty slot here, which the check below fills.
  auto& canvas = m_canvases[module];
  const bool resized =
      canvas && (canvas->Image().Width() != width || canvas->Image().Height() != height);
  // A new size replaces the canvas only when `resizable`; otherwise the old canvas and its size
  // stay, so a 400x300 request on a 200x150 canvas still paints at 200x150.
  if (!canvas || (resized && resizable)) {
    canvas = std::make_unique<RasterCanvas>(width, height);
    canvas->SetMenuAnswerer(
        [this](const ShownMenu& menu) { return m_gui_thread.WaitForChoice(menu); });
    gui.Panel().width = width;
    gui.Panel().height = height;
    // The canvas stands for the window that owns the panel's pop-up menus.
    gui.Contexts()[GuiInstance::WINDOW_CONTEXT].window = canvas->Handle();
  }
  return *canvas;
}

std::string ServeSession::PaintPng(const std::string& module, int32_t width, int32_t height,
                                   bool resizable) {
  RequirePanel(module);
  // Sides outside 1 to MAX_PANEL_SIDE are refused before any canvas is made.
  if (width < 1 || height < 1 || width > MAX_PANEL_SIDE || height > MAX_PANEL_SIDE) {
    throw HostError("a panel is 1 to " + std::to_string(MAX_PANEL_SIDE) + " pixels a side, not " +
                    std::to_string(width) + "x" + std::to_string(height));
  }
  RasterCanvas& canvas = CanvasFor(module, width, height, resizable);
  GuiInstance& gui = m_patch->Live().Gui(module);
  // Requests are cleared before the paint, so only those raised during or after it count when
  // Mouse checks for them.
  gui.ClearRepaintRequests();
  // Filled white first, so nothing of the previous paint shows where the panel draws nothing.
  canvas.Image().Fill(0xFFFFFFFFu);
  gui.Paint(canvas.Handle());
  // The DSP run advances only when `resizable`; with false, only the GUI traffic is delivered.
  Pump(resizable);
  return EncodePng(canvas.Image());
}

bool ServeSession::Mouse(const std::string& module, MouseKind kind, int32_t x, int32_t y,
                         int32_t flags) {
  RequirePanel(module);
  GuiInstance& gui = m_patch->Live().Gui(module);
  const SEPanel& panel = gui.Panel();
  // The panel's own size with resizable false means a mouse event never replaces the canvas.
  RasterCanvas& canvas = CanvasFor(module, panel.width, panel.height, false);
  // As a host does between two messages: a panel that asked for a paint
  // gets it first, so the mouse hits what the user sees.
  if (gui.RepaintRequests() > 0) {
    gui.ClearRepaintRequests();
    canvas.Image().Fill(0xFFFFFFFFu);
    gui.Paint(canvas.Handle());
  }
  switch (kind) {
    case MouseKind::Down:
      gui.ButtonDown(x, y, flags);
      break;
    case MouseKind::Move:
      gui.MouseMove(x, y, flags);
      break;
    case MouseKind::Up:
      gui.ButtonUp(x, y, flags);
      break;
  }
  Pump(true);
  // True tells the page that the panel wants a fresh paint.
  return gui.RepaintRequests() > 0;
}

std::vector<PinView> ServeSession::Pins(const std::string& module) {
  RequirePanel(module);
  const Engine& host = m_patch->Live();
  std::vector<PinView> pins;
  for (const auto& pin : host.PinTable(module)) {
    if (pin.IsGui()) pins.push_back(ViewOf(host, module, pin));
  }
  return pins;
}

PinView ServeSession::SetPin(const std::string& module, int32_t index, const PinValue& value) {
  RequirePanel(module);
  Engine& host = m_patch->Live();
  const PinDeclaration& pin = host.Pin(module, PinRef(index));
  if (!pin.IsGui()) throw HostError("pin " + std::to_string(index) + " is no GUI pin");
  if (pin.datatype == DT_TEXT) {
    throw HostError("pin \"" + pin.name +
                    "\" holds a text the GUI object writes; it is not edited here");
  }
  // Text values pass; a number must be finite, so NaN or infinity never reaches the engine.
  if (!value.is_text && !std::isfinite(value.number)) {
    throw HostError("pin \"" + pin.name + "\" takes a finite number");
  }
  host.SetGui(module, PinRef(index), value);
  Pump(true);
  // The view is read back after the pump, so it shows the value as the engine now stores it.
  return ViewOf(host, module, pin);
}

void ServeSession::Pump(bool run) {
  Engine& host = m_patch->Live();
  host.DeliverGuiTraffic();
  // The DSP objects run on as under a host, so what the GUI sent reaches
  // them and what they answer reaches the GUI; not inside a menu's loop,
  // where the GUI object is still in its mouse call.
  if (run) host.Run(host.BlockSize());
}

void ServeSession::Commit() {
  Engine& host = m_patch->Live();
  // Each panel gets a Paint(0) call and a full pump before the patch is written, so what the GUI
  // objects send then reaches the values SavePatch reads.
  for (const auto& name : m_panels) host.Gui(name).Paint(0);
  Pump(true);
}

std::string ServeSession::PatchText() {
  Commit();
  return SavePatch(*m_patch, m_file);
}

void ServeSession::Save() {
  Commit();
  SavePatchFile(*m_patch, m_file, m_options.patch_path);
}

std::string ServeSession::RenderWav(const std::string& patch_text, const ServeOptions& options) {
  if (!WavSupported()) throw HostError("rendering to WAV needs the Linux build of modhost");
  // A fresh Patch, so rendering leaves the session's live run and its GUI state untouched.
  Patch patch;
  Engine& host = patch.Live();
  host.SetLogging(false);
  PatchOptions load;
  load.source_name = options.patch_path;
  // Relative paths in the posted text resolve against the served patch's folder.
  load.base_dir = DirOf(options.patch_path);
  load.library_dirs = options.library_dirs;
  const PatchFile file = LoadPatch(patch, patch_text, load);
  const int32_t total = file.render.samples;
  if (total <= 0) throw HostError(options.patch_path + " names no render length");
  // With a 30-second limit at 48000 Hz, at most 1440000 samples are accepted.
  if (total > options.max_render_seconds * host.SampleRate()) {
    throw HostError("the render is longer than the page plays (" +
                    std::to_string(static_cast<int>(options.max_render_seconds)) + " s)");
  }
  host.Start();
  host.Run(total);
  std::vector<std::vector<float>> channels;
  for (const auto& [module, pin] : file.render.outputs) {
    channels.push_back(host.Recorded(module, pin));
  }
  // WriteWav refuses an empty channel list, so with no outputs named one silent channel of the
  // full length is written.
  if (channels.empty()) channels.emplace_back(static_cast<size_t>(total), 0.0f);
  const std::string path = TempPath();
  std::string bytes;
  try {
    // The WAV is written to the temporary file and read back whole as the reply's bytes.
    WriteWav(path, channels, static_cast<int>(host.SampleRate()), file.render.format);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
  } catch (...) {
    // The temporary file is removed on the failing path as well as after a normal read.
    std::remove(path.c_str());
    throw;
  }
  std::remove(path.c_str());
  return bytes;
}

}  // namespace modhost
