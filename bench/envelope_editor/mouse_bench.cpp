// Cost of one mouse move through the editor while a node is dragged: the
// GUI dispatcher, the step computation, two pin writes with the host's
// echoes, the DSP notification and the repaint request.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "canvas_gfx.h"
#include "editor_pins.h"
#include "gui_module.h"

namespace {

// A GUI host that stores pins and texts and reports every write back to the
// editor before the write returns, as the real host does.
class BenchHost {
 public:
  BenchHost() {
    m_gui = new GuiModule(&BenchHost::Callback, this, m_gfx);
    m_record = m_gui->Record();
  }
  ~BenchHost() { Dispatch(GUI_CLOSE, 0, 0, nullptr, 0.0f); }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  void Set(int32_t pin, int32_t value) { m_pins[pin] = value; }
  void Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    m_record->dispatcher(m_record, opcode, index, value, ptr, opt);
  }
  void Mouse(int32_t opcode, int32_t x, int32_t y, int32_t flags) {
    float bits;
    std::memcpy(&bits, &flags, sizeof bits);
    Dispatch(opcode, x, y, &panel, bits);
  }
  GuiModule& Gui() { return *m_gui; }

  SEPanel panel{400, 200, 2};

 private:
  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt) {
    auto* host = static_cast<BenchHost*>(static_cast<SEGuiRecord*>(record)->host_context);
    return host->Answer(opcode, index, value, ptr, opt);
  }

  int32_t Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    switch (opcode) {
      case GUIHOST_GET_PIN:
        *static_cast<int32_t*>(ptr) = m_pins[index];
        return 1;
      case GUIHOST_SET_PIN:
        if (index == EP_MIN_LEVEL || index == EP_MAX_LEVEL || index == EP_STAGE_LEVEL ||
            index == EP_STAGE_TIME || index == EP_TOTAL_TIME || index == EP_MIN_AMP_TIME)
          std::memcpy(&m_pins[index], &opt, sizeof opt);
        else
          m_pins[index] = value;
        Dispatch(GUI_PIN_CHANGED, index, 0, nullptr, 0.0f);
        return 0;
      case GUIHOST_GET_TEXT:
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_texts[index].c_str()));
      case GUIHOST_SET_TEXT:
        m_texts[index] = static_cast<const char*>(ptr);
        Dispatch(GUI_PIN_CHANGED, index, 0, nullptr, 0.0f);
        return 0;
      case GUIHOST_CAPTURE:
        m_captured = true;
        return 0;
      case GUIHOST_RELEASE:
        m_captured = false;
        return 0;
      case GUIHOST_IS_CAPTURED:
        return m_captured ? 1 : 0;
      default:
        return 0;
    }
  }

  CanvasGfx m_gfx;
  GuiModule* m_gui = nullptr;
  SEGuiRecord* m_record = nullptr;
  std::map<int32_t, int32_t> m_pins;
  std::map<int32_t, std::string> m_texts;
  bool m_captured = false;
};

// Node 4 of the default envelope dragged back and forth by one pixel, with
// "Lock Mode" state.range(0) and the flags state.range(1).
void BM_DragMove(benchmark::State& state) {
  BenchHost host;
  host.Set(EP_MAX_LEVEL, 0x41200000);  // 10.0: a saved module, no fresh defaults
  host.Set(EP_LOCK_MODE, static_cast<int32_t>(state.range(0)));
  host.Set(EP_DISPLAY_ACTIVE, 1);
  host.Dispatch(GUI_INITIALISE, 1, 0, nullptr, 0.0f);
  host.Dispatch(GUI_PAINT, 0, 0, &host.panel, 0.0f);
  // Node 4 of the default envelope, at the top in the middle.
  const GuiModule::NodePos& n = host.Gui().Node(4);
  const int32_t x = static_cast<int32_t>(n.x * 400.0f);
  const int32_t y = static_cast<int32_t>(n.y * 200.0f);
  host.Mouse(GUI_BUTTON_DOWN, x, y, 0);
  if (host.Gui().DragNode() != 4) state.SkipWithError("node 4 not taken");
  const int32_t flags = static_cast<int32_t>(state.range(1));
  int32_t step = 0;
  for (auto _ : state) {
    step ^= 1;
    host.Mouse(GUI_MOUSE_MOVE, x + step, y + step, flags);
  }
  host.Mouse(GUI_BUTTON_UP, x, y, 0);
  state.SetLabel(state.range(0) == 3 ? "total time lock" : "no lock");
}
BENCHMARK(BM_DragMove)->Args({0, 0})->Args({3, 0})->Args({0, 0x8});

// A move with no node dragged and no capture: the editor only asks the
// host whether it holds the capture.
void BM_UncapturedMove(benchmark::State& state) {
  BenchHost host;
  host.Dispatch(GUI_INITIALISE, 1, 0, nullptr, 0.0f);
  host.Dispatch(GUI_PAINT, 0, 0, &host.panel, 0.0f);
  for (auto _ : state) host.Mouse(GUI_MOUSE_MOVE, 100, 100, 0);
}
BENCHMARK(BM_UncapturedMove);

}  // namespace

BENCHMARK_MAIN();
