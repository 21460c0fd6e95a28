// The back end an editor of this build draws with.
#if defined(_WIN32)
#include "win32_gfx.h"
using PlatformBackEnd = Win32Gfx;
#else
#include "canvas_gfx.h"
using PlatformBackEnd = CanvasGfx;
#endif

namespace {
// Stateless and constant-initialised: ready before any editor is made.
PlatformBackEnd g_platform_gfx;
}  // namespace

Gfx& PlatformGfx() { return g_platform_gfx; }
