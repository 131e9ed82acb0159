/* The windowing layer's side of the screen backends: their service call
 * from the message loops, and a change of the screen's size. */
#include "internal/backend.h"
#include "internal/paint.h"
#include "internal/screen.h"
#include "internal/wnd.h"
#include "surface.h"

#include <windows.h>

namespace lv {
namespace {

void (*gService)(bool) = nullptr;

} // namespace

void BackendSetService(void (*service)(bool idle)) { gService = service; }

void BackendService(bool idle) {
  if (gService)
    gService(idle);
}

bool DesktopResize(int width, int height) {
  Surface &s = ScreenSurface();
  if (width == s.w && height == s.h)
    return true;
  int bits = s.planes > 1 ? s.planes : s.bitsPixel; /* planes of one bit each */
  if (!ScreenSetFormat(width, height, bits))
    return false;
  Wnd *d = WndDesktop();
  d->rc = d->client = d->normal = RECT{0, 0, width, height};
  /* Maximised top-level windows follow the screen. */
  for (HWND h : WndAll())
    if (Wnd *w = WndGet(h); w && WndIsTop(w) && (w->style & WS_MAXIMIZE))
      ShowWindow(h, SW_SHOWMAXIMIZED);
  InvalidateScreenArea(Region::Rect(0, 0, width, height));
  return true;
}

} // namespace lv
