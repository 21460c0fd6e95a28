// Cost of one mouse move through the editor while a node is dragged: the
// GUI dispatcher, the step computation, two pin writes with the host's
// echoes, the DSP notification and the repaint request.
#include <benchmark/benchmark.h>

#include "editor_bench_host.h"

namespace {

// Node 4 of the default envelope dragged back and forth by one pixel, with
// "Lock Mode" state.range(0) and the flags state.range(1).
void BM_DragMove(benchmark::State& state) {
  BenchHost host(400, 200);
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
  BenchHost host(400, 200);
  host.Dispatch(GUI_INITIALISE, 1, 0, nullptr, 0.0f);
  host.Dispatch(GUI_PAINT, 0, 0, &host.panel, 0.0f);
  for (auto _ : state) host.Mouse(GUI_MOUSE_MOVE, 100, 100, 0);
}
BENCHMARK(BM_UncapturedMove);

}  // namespace

BENCHMARK_MAIN();
