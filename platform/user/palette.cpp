/* The palette messages: WM_PALETTECHANGED to every top-level window when
 * a window's realisation changed the system palette, and
 * WM_QUERYNEWPALETTE to a window as it becomes active, so that it can
 * realise its palette in the foreground. */
#include "internal/palette.h"
#include "internal/paint.h"
#include "internal/screen.h"

#include <windows.h>

namespace lv {
namespace {

/* A realisation inside WM_PALETTECHANGED does not announce itself again. */
bool gTelling = false;

void Changed(HDC hdc) {
  if (gTelling)
    return;
  gTelling = true;
  SendMessage(HWND_BROADCAST, WM_PALETTECHANGED, PaintWindowOfDc(hdc), 0);
  gTelling = false;
}

} // namespace

void PaletteWatch() {
  static bool once = [] {
    ScreenSetPaletteHook(Changed);
    return true;
  }();
  (void)once;
}

void PaletteOnActivate(HWND h) { SendMessage(h, WM_QUERYNEWPALETTE, 0, 0); }

} // namespace lv
