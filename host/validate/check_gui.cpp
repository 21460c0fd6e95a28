// gui: the GUI object under everything a host may do to it — paint before
// initialise and twice in a row, mouse up without down, coordinates outside
// the panel, zero-sized and huge panels, values of every type written to
// every GUI pin, random mouse sessions with menu answers — drawing on the
// host's own surface.
#include <cfloat>
#include <climits>
#include <map>
#include <memory>

#include "canvas/panel_surface.h"
#include "engine/gui_instance.h"
#include "engine/module_probe.h"
#include "validate/check_support.h"
#include "validate/checks.h"
#include "validate/stimulus.h"

namespace modhost {
namespace validate {

namespace {

// GUI pin storage by declaration index, with the immediate echo of every
// write to GUI_PIN_CHANGED that a host gives.
class PinStore : public GuiRouter {
 public:
  explicit PinStore(const std::vector<PinDeclaration>& table) {
    for (const auto& pin : table) {
      if (pin.IsGui()) m_pins[pin.declaration];
      if (pin.IsGui() && pin.datatype == DT_FLOAT) m_float[pin.declaration] = true;
    }
  }
  void Attach(GuiInstance* gui) { m_gui = gui; }
  int32_t Writes() const { return m_writes; }

  const char* GuiGetText(GuiInstance&, int32_t pin) override {
    auto it = m_pins.find(pin);
    return it == m_pins.end() ? nullptr : it->second.text.c_str();
  }
  bool GuiSetText(GuiInstance&, int32_t pin, const char* text) override {
    return Store(pin, nullptr, text ? text : "");
  }
  bool GuiGetPin(GuiInstance&, int32_t pin, int32_t* bits) override {
    auto it = m_pins.find(pin);
    if (it == m_pins.end()) return false;
    *bits = it->second.bits;
    return true;
  }
  bool GuiSetPin(GuiInstance&, int32_t pin, int32_t value, float opt) override {
    auto it = m_pins.find(pin);
    if (it == m_pins.end()) return false;
    int32_t bits = value;
    if (m_float.count(pin)) bits = static_cast<int32_t>(Bits(opt));
    return Store(pin, &bits, nullptr);
  }
  void GuiSendToDsp(GuiInstance&, int32_t, int32_t, void*) override {}

  // A write by the host (a user edit, a stored value).
  bool Store(int32_t pin, const int32_t* bits, const char* text) {
    auto it = m_pins.find(pin);
    if (it == m_pins.end()) return false;
    if (bits) it->second.bits = *bits;
    if (text) it->second.text = text;
    ++m_writes;
    if (m_gui && m_depth < 4) {
      ++m_depth;
      m_gui->Dispatch(GUI_PIN_CHANGED, pin);
      --m_depth;
    }
    return true;
  }

 private:
  struct Stored {
    int32_t bits = 0;
    std::string text;
  };
  std::map<int32_t, Stored> m_pins;
  std::map<int32_t, bool> m_float;
  GuiInstance* m_gui = nullptr;
  int32_t m_depth = 0;
  int32_t m_writes = 0;
};

struct Counts {
  int32_t paints = 0, mouse = 0;
};

void Paint(GuiInstance& gui, PanelSurface& surface, Counts& counts, int32_t width, int32_t height) {
  gui.Paint(surface.DeviceContext(), width, height);
  ++counts.paints;
}

CaseResult GuiCase(const CheckContext& context, int32_t index) {
  CaseResult result;
  Random random(CaseSeed(context.seed, "gui", index));
  auto library = LoadForCase(context);
  const auto table = ProbePinTable(*library, DEFAULT_HOST_VERSION);
  PinStore store(table);
  GuiInstance gui(library, &store, "m");
  if (!gui.Create()) {
    result.Fail("makeModule type 2 gave no GUI object");
    return result;
  }
  store.Attach(&gui);
  auto surface = MakePanelSurface(320, 200);
  gui.Contexts()[GuiInstance::WINDOW_CONTEXT].window = surface->Window();
  Counts counts;
  auto mouse = [&](int32_t opcode, int32_t x, int32_t y) {
    if (random.Chance(0.3)) surface->QueueMenuChoice(MenuChoice{random.Below(64), ""});
    const int32_t flags = random.Pick(std::vector<int32_t>{0, 0x1, 0x4, 0x8, 0xC});
    if (opcode == GUI_BUTTON_DOWN) gui.ButtonDown(x, y, flags);
    if (opcode == GUI_BUTTON_UP) gui.ButtonUp(x, y, flags);
    if (opcode == GUI_MOUSE_MOVE) gui.MouseMove(x, y, flags);
    ++counts.mouse;
  };

  // Before initialise, and the odd orders.
  Paint(gui, *surface, counts, 200, 100);
  mouse(GUI_BUTTON_UP, 10, 10);
  gui.Initialise(random.Chance(0.5));
  Paint(gui, *surface, counts, 200, 100);
  Paint(gui, *surface, counts, 200, 100);
  mouse(GUI_BUTTON_UP, 50, 50);
  mouse(GUI_MOUSE_MOVE, 60, 40);

  // Outside the panel, and panels of no size and of a huge one.
  const std::vector<std::pair<int32_t, int32_t>> far = {
      {-1, -1}, {-5000, 40}, {100, 100000}, {INT_MAX / 2, INT_MIN / 2}, {200, 100}};
  for (const auto& point : far) {
    mouse(GUI_BUTTON_DOWN, point.first, point.second);
    mouse(GUI_MOUSE_MOVE, -point.first, point.second / 2);
    mouse(GUI_BUTTON_UP, point.first, -point.second);
  }
  for (const auto& size : std::vector<std::pair<int32_t, int32_t>>{
           {0, 0}, {0, 100}, {200, 0}, {1, 1}, {32767, 32767}, {100000, 50}}) {
    Paint(gui, *surface, counts, size.first, size.second);
    mouse(GUI_BUTTON_DOWN, size.first / 2, size.second / 2);
    mouse(GUI_MOUSE_MOVE, size.first, size.second);
    mouse(GUI_BUTTON_UP, size.first + 1, size.second + 1);
    Paint(gui, *surface, counts, size.first, size.second);
  }

  // Values of every type to every GUI pin, each echoed, then a paint.
  const std::vector<int32_t> integers = {0, 1, -1, 7, 255, 256, 32767, -32768, INT_MAX, INT_MIN};
  const std::vector<float> floats = {0.0f, 1.0f,  -1.0f, 0.5f,   10.0f,   -10.0f,
                                     1e6f, -1e6f, 1e30f, -1e30f, FLT_MIN, FLT_MAX};
  for (const auto& pin : table) {
    if (!pin.IsGui()) continue;
    std::vector<int32_t> values = integers;
    for (const auto& bound : BoundValues(pin)) values.push_back(bound.i);
    values.push_back(static_cast<int32_t>(random.Next()));
    for (int32_t value : values) store.Store(pin.declaration, &value, nullptr);
    for (float value : floats) {
      const int32_t bits = static_cast<int32_t>(Bits(value));
      store.Store(pin.declaration, &bits, nullptr);
    }
    for (TextKind kind :
         {TextKind::Empty, TextKind::Random, TextKind::Long, TextKind::RandomBytes}) {
      store.Store(pin.declaration, nullptr, MakeText(kind, random, "").c_str());
    }
    // Leave it at a value of its own type, then draw what that gives.
    const RawValue value = RandomValue(pin, random);
    if (pin.datatype == DT_FLOAT) {
      const int32_t bits = static_cast<int32_t>(Bits(value.f));
      store.Store(pin.declaration, &bits, nullptr);
    } else if (pin.datatype == DT_TEXT) {
      store.Store(pin.declaration, nullptr, value.text.c_str());
    } else {
      store.Store(pin.declaration, &value.i, nullptr);
    }
    Paint(gui, *surface, counts, 200, 100);
  }

  // Random mouse sessions with paints and messages from the DSP side between.
  const int32_t events = Scaled(context, 100, 1000);
  for (int32_t k = 0; k < events; ++k) {
    const int32_t x = random.Below(240) - 20, y = random.Below(140) - 20;
    const int32_t what = random.Below(10);
    if (what < 2) {
      mouse(GUI_BUTTON_DOWN, x, y);
    } else if (what < 4) {
      mouse(GUI_BUTTON_UP, x, y);
    } else if (what < 8) {
      mouse(GUI_MOUSE_MOVE, x, y);
    } else if (what < 9) {
      Paint(gui, *surface, counts, 200, 100);
    } else {
      gui.Dispatch(GUI_MODULE_MESSAGE, 0, static_cast<int32_t>(random.Next()), nullptr);
    }
  }
  Paint(gui, *surface, counts, 200, 100);
  gui.Close();

  result.figure = std::to_string(counts.paints) + " paints, " + std::to_string(counts.mouse) +
                  " mouse events, " + std::to_string(store.Writes()) + " pin writes";
  return result;
}

}  // namespace

CheckResult CheckGui(const CheckContext& context) {
  const auto results =
      RunCases(Scaled(context, 1, 4), [&](int32_t index) { return GuiCase(context, index); });
  return Summarise("gui", results,
                   std::to_string(results.size()) + " sessions; first: " + results[0].figure);
}

}  // namespace validate
}  // namespace modhost
