// The editor on the canvas back end: what a paint hands the canvas, and an
// editor whose GDI+ start-up failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_gfx.h"
#include "gui_cases.h"
#include "gui_rig.h"
#include "recording_canvas.h"

namespace {

using Calls = std::vector<std::string>;

// The canvas back end, with GDI+ start-up and shutdown watched.
class WatchedGfx : public CanvasGfx {
 public:
  // The start-up status chosen here decides the outcome: GFX_OK, the default, writes token 0x1234
  // and succeeds. Any other status is returned as it is and leaves the token unwritten, so the
  // editor sees a failed start-up.
  explicit WatchedGfx(int32_t startup_status = GFX_OK) : m_status(startup_status) {}
  // Counts every start-up and keeps the last input, so the test can check the version and options
  // the editor passed.
  int32_t GdiplusStartup(uint32_t* token, const GfxStartupInput& input) override {
    ++startups;
    last_input = input;
    if (m_status != GFX_OK) return m_status;
    *token = 0x1234;
    return GFX_OK;
  }
  // Records each token handed back; an empty list proves shutdown was never called.
  void GdiplusShutdown(uint32_t token) override { shutdowns.push_back(token); }

  int32_t startups = 0;
  GfxStartupInput last_input;
  std::vector<uint32_t> shutdowns;

 private:
  int32_t m_status;
};

TEST(EditorCanvas, ConstructionTellsTheHostThenStartsGdiplus) {
  WatchedGfx gfx;
  {
    GuiRig rig(gfx);
    ASSERT_EQ(rig.calls.size(), 2u);
    EXPECT_EQ(rig.calls[0].opcode, GUIHOST_SET_SIZE);
    // The size call carries 200 in its index and 100 in its value, the panel's width and height.
    EXPECT_EQ(rig.calls[0].index, 200);
    EXPECT_EQ(rig.calls[0].value, 100);
    EXPECT_EQ(rig.calls[1].opcode, GUIHOST_INIT_OPTION);
    EXPECT_EQ(rig.calls[1].index, 1);
    EXPECT_EQ(gfx.startups, 1);
    EXPECT_EQ(gfx.last_input.version, 1u);
    EXPECT_EQ(gfx.last_input.debug_callback, nullptr);
    EXPECT_EQ(gfx.last_input.suppress_background_thread, 0);
    EXPECT_EQ(gfx.last_input.suppress_external_codecs, 0);
    EXPECT_TRUE(gfx.shutdowns.empty());
  }
  // Shutdown gets the token from start-up, once, and only when the rig is destroyed.
  EXPECT_EQ(gfx.shutdowns, std::vector<uint32_t>{0x1234});
}

struct PaintCase {
  const char* name;
  int32_t display_active;
  int32_t fx_mode;
  Calls calls;  // the calls that open the drawing, then the one that closes it
};

TEST(EditorCanvas, PaintHandsTheCanvasItsGraphics) {
  const PaintCase cases[] = {
      {"blend", 1, 1, {"gdip_create_graphics()->1", "gdip_delete_graphics(1)"}},
      {"blend and smooth",
       1,
       2,
       {"gdip_create_graphics()->1", "gdip_set_smoothing_mode(1,4)",
        "gdip_set_pixel_offset_mode(1,2)", "gdip_set_interpolation_mode(1,7)",
        "gdip_delete_graphics(1)"}},
      {"zoom bar", 2, 1, {"gdip_create_graphics()->1", "gdip_delete_graphics(1)"}},
      {"display off", 0, 2, {}},
  };
  // Each case builds a fresh back end, canvas and rig, so no recorded call carries over from the
  // case before.
  for (const PaintCase& c : cases) {
    CanvasGfx gfx;
    RecordingCanvas canvas;
    GuiRig rig(gfx);
    rig.Initialise();
    rig.Change(57, c.display_active);
    rig.Change(59, c.fx_mode);
    // Setting pin 39 to 0 makes the repeat node 0; this is the edit the text check below expects.
    rig.Change(39, 0);
    rig.Paint(canvas.Dc());
    // An empty expectation means the paint must not touch the canvas at all.
    if (c.calls.empty()) {
      EXPECT_EQ(canvas.calls, c.calls) << c.name;
    } else {
      // Only the opening calls, as a prefix, and the closing call, as the very last one, are
      // compared; the drawing calls between them vary and are not checked here.
      ASSERT_GE(canvas.calls.size(), c.calls.size()) << c.name;
      EXPECT_EQ(Calls(canvas.calls.begin(), canvas.calls.begin() + c.calls.size() - 1),
                Calls(c.calls.begin(), c.calls.end() - 1))
          << c.name;
      EXPECT_EQ(canvas.calls.back(), c.calls.back()) << c.name;
    }
    // Drawn or not, the edit reaches the text.
    EXPECT_EQ(rig.Text(0),
              TextOf(With(DefaultEnvelope(), [](EnvelopeData& d) { d.repeat_node = 0; })))
        << c.name;
  }
}

TEST(EditorCanvas, NoDeviceContextNoCanvasCall) {
  CanvasGfx gfx;
  RecordingCanvas canvas;
  GuiRig rig(gfx);
  rig.Initialise();
  // A device context of 0 must produce no canvas call, even on an initialised editor.
  rig.Paint(0);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(EditorCanvas, FailedGdiplusStartupLeavesAWorkingEditorThatNeverCallsGdiplus) {
  WatchedGfx gfx(GFX_GENERIC_ERROR);
  RecordingCanvas canvas;
  {
    GuiRig rig(gfx);
    // The failed start-up is visible right after construction, before any paint.
    EXPECT_FALSE(rig.Gui().GdiplusReady());
    rig.Initialise();
    rig.Change(59, 2);
    rig.Change(39, 0);
    rig.Paint(canvas.Dc());
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(rig.Text(0),
              TextOf(With(DefaultEnvelope(), [](EnvelopeData& d) { d.repeat_node = 0; })));
  }
  // A start-up that never succeeded is never shut down.
  EXPECT_TRUE(gfx.shutdowns.empty());
}

}  // namespace
