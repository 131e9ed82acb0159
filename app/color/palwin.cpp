/* The Color Palette window: adapting it to the active image's type. */
#include "palwin.h"

short PalSetImageType(short type, WORD) {
  if (type == 0)
    type = PAL_CLASS_RGB;
  return PalState.window ? 1 : 0;
}

void PalShowCurrentColor(HWND, DWORD FAR *out) {
  if (out)
    *out = 0;
}
