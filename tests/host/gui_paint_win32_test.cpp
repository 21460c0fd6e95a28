// `modhost gui --png` in the Windows build paints with the real GDI and GDI+
// into a memory bitmap; each FX mode of the default envelope is compared
// pixel by pixel with the picture the Linux canvas drew (docs/editor-*.png).
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "cli/gui_command.h"

namespace {

// A channel off by more than this is a pixel that disagrees: room for
// anti-aliasing and text rendered by another engine, not for a wrong colour.
constexpr int TOLERANCE = 48;
struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

Picture Load(const std::string& path) {
  Picture picture;
  int channels = 0;
  picture.pixels.reset(stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4));
  return picture;
}

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("/\\")); }

TEST(GuiPaintWindows, EachFxModeAgreesWithTheLinuxCanvasPicture) {
#if !defined(_WIN32)
  GTEST_SKIP() << "the Linux build paints on the canvas that drew the reference pictures";
#endif
  // The share printed is the figure to read; the floor catches a panel drawn
  // differently in more than edge pixels (anti-aliasing and text hinting
  // differ a little between the two).
  const struct {
    const char* mode;
    const char* reference;
    double floor;
  } cases[] = {
      {"OFF", "editor-off.png", 0.95},
      {"Blend", "editor-blend.png", 0.95},
      {"Blend+Smooth", "editor-blend-smooth.png", 0.95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string png = std::string(HOST_TEST_DIR) + "/paint_win32_" + c.reference;
    std::remove(png.c_str());
    modhost::GuiOptions options;
    options.patch_path = std::string(SOURCE_DIR) + "/examples/envelope_panel.json";
    options.library_dirs = {Folder(ENVELOPE_EDITOR_LIB)};
    options.edits = {{modhost::GuiEdit::Kind::Set, std::string("GUI_FX_Mode=") + c.mode}};
    options.png_path = png;
    options.size = "400x200";
    std::ostringstream out;
    modhost::RunGuiCommand(options, out);

    const Picture painted = Load(png);
    const Picture reference = Load(std::string(SOURCE_DIR) + "/docs/" + c.reference);
    ASSERT_TRUE(painted.pixels) << png;
    ASSERT_TRUE(reference.pixels) << c.reference;
    ASSERT_EQ(painted.width, reference.width);
    ASSERT_EQ(painted.height, reference.height);

    const int compared = painted.width * painted.height;
    int agreeing = 0;
    for (int i = 0; i < compared; ++i) {
      bool close = true;
      for (int channel = 0; channel < 4; ++channel) {
        const int a = painted.pixels.get()[i * 4 + channel];
        const int b = reference.pixels.get()[i * 4 + channel];
        close = close && std::abs(a - b) <= TOLERANCE;
      }
      agreeing += close;
    }
    const double share = static_cast<double>(agreeing) / compared;
    std::printf(
        "GDI/GDI+ under Wine vs host canvas, %-12s: %.1f%% of %d pixels agree within %d/255\n",
        c.mode, share * 100.0, compared, TOLERANCE);
    EXPECT_GE(share, c.floor);
  }
}

}  // namespace
