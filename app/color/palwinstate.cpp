/* The Color Palette window's state record, the class slots of its
 * palette documents and the window title. */
#include "palwin.h"

#include "appinstance.h"
#include "docstandins.h"
#include "zoom.h"

PaletteWindowState PalState;

namespace {
const UINT kIdsTitle = 340;
}

short PalDocSlot(short palClass) {
  switch (palClass) {
  case PAL_CLASS_RGB: return 0;
  case PAL_CLASS_GRAY: return 1;
  case PAL_CLASS_CMYK: return 2;
  default: return -1;
  }
}

void PalUpdateTitle(void) {
  if (!PalState.window || !IsWindow(PalState.window))
    return;
  char title[64];
  LoadString(AppInstance, kIdsTitle, title, sizeof title);
  SetWindowText(PalState.window, title);
  ViewSetAuxTitle(PalState.window, ColorPaletteView);
}
