/* The palette messages: WM_PALETTECHANGED to every top-level window when
 * a window's realisation changed the system palette, and
 * WM_QUERYNEWPALETTE to a window as it becomes active, so that it can
 * realise its palette in the foreground; and which DCs may: those of the
 * active window and the windows inside it. */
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

/* A DC of the active window or of a window inside it. */
bool Focused(HDC hdc) {
  HWND w = PaintWindowOfDc(hdc), active = GetActiveWindow();
  return w && active && (w == active || IsChild(active, w));
}

} // namespace

void PaletteWatch() {
  static bool once = [] {
    ScreenSetPaletteHook(Changed);
    ScreenSetPaletteForegroundQuery(Focused);
    return true;
  }();
  (void)once;
}

void PaletteOnActivate(HWND h) { SendMessage(h, WM_QUERYNEWPALETTE, 0, 0); }

} // namespace lv
