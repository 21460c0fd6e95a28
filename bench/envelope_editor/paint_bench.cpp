// Cost of one paint of an 800 x 200 panel in each rendering, through a
// canvas that only records each call's operation in a fixed log: what is
// measured is the editor's own work (normalising, measuring, sampling the
// curve, shading and laying out every element), not a rasteriser's.
#include <benchmark/benchmark.h>

#include <cstring>

#include "editor_bench_host.h"
#include "envelope_text.h"

namespace {

// Records the operation of every call, with a sum over the points handed
// to it so that nothing handed over goes unread; handles count up.
class LogCanvas {
 public:
  // Zero-initialising the table leaves every entry not assigned below null. Each entry is a
  // captureless lambda, so it converts to a plain function pointer, and each logs its own op code
  // from 1 to 37.
  LogCanvas() : table{} {
    table.magic = GFX_CANVAS_MAGIC;
    table.size = sizeof(GfxCanvas);
    table.user = this;
    // Creating entries like this write a fresh handle through h and return 0, while entries such
    // as gdi_create_solid_brush return the handle itself.
    table.gdip_create_graphics = [](GfxCanvas* c, uint32_t* h) { return Make(c, 1, h); };
    table.gdip_delete_graphics = [](GfxCanvas* c, uint32_t) { return Log(c, 2); };
    table.gdip_set_smoothing_mode = [](GfxCanvas* c, uint32_t, int32_t) { return Log(c, 3); };
    table.gdip_set_pixel_offset_mode = [](GfxCanvas* c, uint32_t, int32_t) { return Log(c, 4); };
    table.gdip_set_interpolation_mode = [](GfxCanvas* c, uint32_t, int32_t) { return Log(c, 5); };
    table.gdip_create_solid_fill = [](GfxCanvas* c, uint32_t, uint32_t* h) {
      return Make(c, 6, h);
    };
    table.gdip_create_line_brush = [](GfxCanvas* c, const GfxPoint*, const GfxPoint*, uint32_t,
                                      uint32_t, int32_t, uint32_t* h) { return Make(c, 7, h); };
    table.gdip_set_line_wrap_mode = [](GfxCanvas* c, uint32_t, int32_t) { return Log(c, 8); };
    table.gdip_delete_brush = [](GfxCanvas* c, uint32_t) { return Log(c, 9); };
    table.gdip_create_pen = [](GfxCanvas* c, uint32_t, float, int32_t, uint32_t* h) {
      return Make(c, 10, h);
    };
    table.gdip_delete_pen = [](GfxCanvas* c, uint32_t) { return Log(c, 11); };
    table.gdip_fill_rectangle = [](GfxCanvas* c, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                                   int32_t) { return Log(c, 12); };
    table.gdip_fill_polygon = [](GfxCanvas* c, uint32_t, uint32_t, const GfxPoint* p, int32_t n,
                                 int32_t) { return Points(c, 13, p, n); };
    table.gdip_draw_line = [](GfxCanvas* c, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                              int32_t) { return Log(c, 14); };
    table.gdip_draw_curve = [](GfxCanvas* c, uint32_t, uint32_t, const GfxPoint* p, int32_t n,
                               float) { return Points(c, 15, p, n); };
    table.gdip_create_font_family = [](GfxCanvas* c, const uint16_t*, uint32_t* h) {
      return Make(c, 16, h);
    };
    table.gdip_create_font = [](GfxCanvas* c, uint32_t, float, int32_t, int32_t, uint32_t* h) {
      return Make(c, 17, h);
    };
    table.gdip_delete_font = [](GfxCanvas* c, uint32_t) { return Log(c, 18); };
    table.gdip_delete_font_family = [](GfxCanvas* c, uint32_t) { return Log(c, 19); };
    table.gdip_create_string_format = [](GfxCanvas* c, int32_t, int32_t, uint32_t* h) {
      return Make(c, 20, h);
    };
    table.gdip_set_string_format_align = [](GfxCanvas* c, uint32_t, int32_t) { return Log(c, 21); };
    table.gdip_delete_string_format = [](GfxCanvas* c, uint32_t) { return Log(c, 22); };
    table.gdip_draw_string = [](GfxCanvas* c, uint32_t, const uint16_t*, int32_t, uint32_t,
                                const GfxRectF*, uint32_t, uint32_t) { return Log(c, 23); };
    table.gdi_create_solid_brush = [](GfxCanvas* c, uint32_t) { return Handle(c, 24); };
    table.gdi_create_pen = [](GfxCanvas* c, int32_t, int32_t, uint32_t) { return Handle(c, 25); };
    table.gdi_select_object = [](GfxCanvas* c, uint32_t) { return Handle(c, 26); };
    // Log returns 0, so these GDI-style entries all return 1.
    table.gdi_delete_object = [](GfxCanvas* c, uint32_t) { return Log(c, 27) + 1; };
    table.gdi_move_to = [](GfxCanvas* c, int32_t, int32_t) { return Log(c, 28) + 1; };
    table.gdi_line_to = [](GfxCanvas* c, int32_t, int32_t) { return Log(c, 29) + 1; };
    table.gdi_polygon = [](GfxCanvas* c, const GfxPoint* p, int32_t n) {
      return Points(c, 30, p, n) + 1;
    };
    table.gdi_polyline = [](GfxCanvas* c, const GfxPoint* p, int32_t n) {
      return Points(c, 31, p, n) + 1;
    };
    table.gdi_create_font = [](GfxCanvas* c, int32_t, const char*) { return Handle(c, 32); };
    table.gdi_set_text_color = [](GfxCanvas* c, uint32_t) { return Handle(c, 33); };
    table.gdi_set_bk_mode = [](GfxCanvas* c, int32_t) { return Log(c, 34) + 1; };
    table.gdi_set_text_align = [](GfxCanvas* c, uint32_t) { return Handle(c, 35); };
    table.gdi_text_out = [](GfxCanvas* c, int32_t, int32_t, const char*, int32_t) {
      return Log(c, 36) + 1;
    };
    table.user_fill_rect = [](GfxCanvas* c, const GfxRect*, uint32_t) { return Log(c, 37) + 1; };
  }
  LogCanvas(const LogCanvas&) = delete;
  LogCanvas& operator=(const LogCanvas&) = delete;

  // The editor reaches this table through the integer passed as Paint's dc argument, which is the
  // table's address.
  int32_t Dc() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&table)); }
  // Only the log position is reset; point_sum and next_handle keep growing over all iterations,
  // which is enough for DoNotOptimize to see the points read.
  void Clear() { count = 0; }

  GfxCanvas table;
  static constexpr int32_t LOG_SIZE = 8192;
  uint8_t log[LOG_SIZE] = {};
  int32_t count = 0;
  int64_t point_sum = 0;
  uint32_t next_handle = 1;

 private:
  // Recovers the owning object from the user pointer set in the constructor, which is why copying
  // is deleted: a copy's table would still point at the original.
  static LogCanvas* Self(GfxCanvas* c) { return static_cast<LogCanvas*>(c->user); }
  static int32_t Log(GfxCanvas* c, uint8_t op) {
    LogCanvas* self = Self(c);
    // Calls past LOG_SIZE still return 0 but are not recorded, so count, and the calls counter
    // built from it, stops at 8192.
    if (self->count < LOG_SIZE) self->log[self->count++] = op;
    return 0;
  }
  static uint32_t Handle(GfxCanvas* c, uint8_t op) {
    Log(c, op);
    return Self(c)->next_handle++;
  }
  static int32_t Make(GfxCanvas* c, uint8_t op, uint32_t* h) {
    *h = Handle(c, op);
    return 0;
  }
  static int32_t Points(GfxCanvas* c, uint8_t op, const GfxPoint* p, int32_t n) {
    int64_t sum = 0;
    // Adds x plus y of each point; a count of zero or less adds nothing.
    for (int32_t i = 0; i < n; ++i) sum += p[i].x + p[i].y;
    Self(c)->point_sum += sum;
    return Log(c, op);
  }
};

// Eight stages with every kind of curve, a repeat region and a selected
// stage, on an 800 x 200 panel.
EnvelopeData BenchEnvelope() {
  EnvelopeData d = DefaultEditorEnvelope();
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    // Stage 0 gets level 0.1, time 0.05 and shape 1; stage 3 gets level 0.4, time 0.2 and shape 4.
    d.level[i] = 0.1f + 0.1f * static_cast<float>(i);
    d.time[i] = 0.05f * static_cast<float>(i + 1);
    d.shape[i] = static_cast<int16_t>(1 + i);
  }
  d.sustain_node = 5;
  d.repeat_node = 2;
  return d;
}

// One benchmark row: its label, the values written to the FX mode, display mode and shade Y pins,
// and whether the canvas table's address is passed.
struct Setting {
  const char* label;
  int32_t fx;
  int32_t display_mode;
  int32_t shade_y;
  bool canvas;
};

// The row index is the benchmark argument state.range(0), so the order here is the order of the
// reported cases.
const Setting SETTINGS[] = {
    {"no canvas (measure and commit only)", FX_OFF, 0, 100, false},
    {"OFF (GDI), solid", FX_OFF, 0, 100, true},
    {"OFF (GDI), line 2", FX_OFF, 2, 100, true},
    {"Blend, stage shading", FX_BLEND, 0, 100, true},
    {"Blend, whole shading", FX_BLEND, 0, 1100, true},
    {"Blend, column shading", FX_BLEND, 0, 2000, true},
    {"Blend+Smooth, stage shading", FX_BLEND_SMOOTH, 0, 100, true},
    {"Blend+Smooth, column shading", FX_BLEND_SMOOTH, 0, 2000, true},
};

void BM_Paint(benchmark::State& state) {
  const Setting& s = SETTINGS[state.range(0)];
  BenchHost host(800, 200);
  host.SetFloat(EP_MAX_LEVEL, 10.0f);
  host.Set(EP_DISPLAY_ACTIVE, DISPLAY_ZOOM);
  host.Set(EP_FX_MODE, s.fx);
  host.Set(EP_DISPLAY_MODE, s.display_mode);
  host.Set(EP_SHADE_X, 100);
  host.Set(EP_SHADE_Y, s.shade_y);
  for (int32_t pin = EP_ENVELOPE_RED; pin < EP_ENVELOPE_RED + 3; ++pin) host.Set(pin, 200);
  // The encoded string is a temporary, which is fine because SetText copies it into the host's map
  // before it is destroyed.
  host.SetText(0, EncodeEnvelope(BenchEnvelope()).c_str());
  host.Dispatch(GUI_INITIALISE, 1, 0, nullptr, 0.0f);
  LogCanvas canvas;
  // Rows with canvas false pass 0 instead of the table's address, so this LogCanvas cannot be
  // called and their calls counter stays 0.
  const int32_t dc = s.canvas ? canvas.Dc() : 0;
  host.Paint(dc);  // the first paint commits; the measured ones draw only
  for (auto _ : state) {
    // Clearing before each paint makes count, read after the loop, cover only the last paint.
    canvas.Clear();
    host.Paint(dc);
    benchmark::DoNotOptimize(canvas.point_sum);
  }
  state.counters["calls"] = canvas.count;
  state.SetLabel(s.label);
}
// DenseRange runs indices 0 to 7 from the array's size, so a row added to SETTINGS becomes a case
// with no other change.
BENCHMARK(BM_Paint)->DenseRange(0, sizeof SETTINGS / sizeof SETTINGS[0] - 1);

}  // namespace

BENCHMARK_MAIN();
