/* The read-out line of the Sample area (item 173): the pixel under the
 * crosshair in the three views, in the chosen colour model and layout,
 * and the colour-model button that chooses them. */
#include "tune.h"

void TuneShowReadout(short, short) {}

void TuneReadoutText(LPSTR out, short size, short, WORD, BOOL, const short FAR[3][4], const BOOL FAR[3]) {
  if (size > 0)
    out[0] = 0;
}

void TuneModelButtonInit(HWND) {}

void TuneModelButtonFree(void) {}

void TuneModelButtonPaint(HWND, HDC) {}

BOOL TuneModelButtonMouse(HWND, UINT, LPARAM) { return FALSE; }
