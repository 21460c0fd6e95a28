// The editor loading envelope texts from a patch and from later pin
// changes: any bytes in any of the eight texts, with any envelope displayed
// and each drawing mode, then painted and edited with the mouse, so that
// whatever a text decodes to (NaN, infinities, huge times, odd stage counts
// and shapes) is also drawn and dragged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas_gfx.h"
#include "editor_pins.h"
#include "envelope_text.h"
#include "fuzz_input.h"
#include "gui_rig.h"
#include "recording_canvas.h"

namespace {

// A text as a patch may hold it: raw bytes (cut at the first NUL by the
// host), or a full-length record whose bytes are all non-zero, which always
// decodes.
std::string Text(FuzzInput& in) {
  if (in.Byte() & 1) return in.Bytes(in.Byte()).c_str();
  std::string text;
  for (int32_t i = 0; i < EnvelopeText::SIZE; ++i) text += static_cast<char>(in.Byte() % 255 + 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  static CanvasGfx gfx;
  RecordingCanvas canvas;
  GuiRig rig(gfx);
  rig.parents[GuiRig::PANEL_CONTEXT] = 1;
  rig.windows[1] = canvas.Dc();

  const int32_t width = 20 + in.Pick(400);
  const int32_t height = 10 + in.Pick(200);
  rig.Store(EP_ENV_DISPLAY, in.Pick(ENV_COUNT));
  rig.Store(EP_FX_MODE, in.Pick(3));
  rig.Store(EP_DISPLAY_ACTIVE, in.Pick(2));
  rig.Store(EP_DISPLAY_MODE, in.Pick(2));
  rig.Store(EP_LOCK_MODE, in.Pick(4));
  const uint8_t stored = in.Byte();
  for (int32_t n = 0; n < ENV_COUNT; ++n)
    if (stored & (1 << n)) rig.StoreText(EP_ENV_TEXT + n, Text(in));

  rig.Initialise(in.Byte() & 1);
  rig.Paint(canvas.Dc(), width, height);

  // Later changes: texts, the displayed envelope, drags across the panel.
  for (int32_t step = 0; step < 16 && !in.Empty(); ++step) {
    switch (in.Pick(4)) {
      case 0:
        rig.ChangeText(EP_ENV_TEXT + static_cast<int32_t>(in.Pick(ENV_COUNT)), Text(in));
        break;
      case 1:
        rig.Change(EP_ENV_DISPLAY, in.Pick(ENV_COUNT));
        break;
      case 2: {
        const int32_t x = in.Pick(255) * width / 254;
        const int32_t y = in.Pick(255) * height / 254;
        const int32_t flags = in.Pick(4) << 2;
        rig.ButtonDown(x, y, flags);
        rig.MouseMove(x + static_cast<int8_t>(in.Byte()), y + static_cast<int8_t>(in.Byte()),
                      flags);
        rig.ButtonUp(x, y, flags);
        break;
      }
      default:
        break;
    }
    rig.Paint(canvas.Dc(), width, height);
    canvas.calls.clear();
    rig.ClearRecords();
  }
  return 0;
}
