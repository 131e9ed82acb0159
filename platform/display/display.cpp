/* Choosing and starting a screen backend. Headless needs nothing: the
 * desktop draws on its framebuffer and nothing shows it. */
#include "lvdisplay/display.h"

#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lvd {
namespace {

bool gSdl = false;

bool WantSdl() {
  const char *d = std::getenv("LUMIVEX_DISPLAY");
  if (d && *d)
    return std::strcmp(d, "sdl") == 0;
  const char *x = std::getenv("DISPLAY"), *w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

} // namespace

const char *DisplayStart() {
  if (gSdl)
    return "sdl";
  if (WantSdl()) {
    if (SdlStart()) {
      gSdl = true;
      return "sdl";
    }
    std::fprintf(stderr, "lumivex: no SDL window could be opened; running headless\n");
  }
  return "headless";
}

void DisplayStop() {
  if (gSdl)
    SdlStop();
  gSdl = false;
}

} // namespace lvd
