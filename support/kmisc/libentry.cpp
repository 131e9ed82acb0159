/* KMISC's entry and exit: it records its instance handle, which names its
 * string table in the error records it writes, and the screen's size, by
 * which it places dialogs for the rest of the run. */
#include "kmisc.h"
#include "kmiscint.h"

static HINSTANCE gInstance;
static int gScreenW, gScreenH;

HINSTANCE KmInstance(void) { return gInstance; }

void KmScreenSize(int *w, int *h) {
  *w = gScreenW;
  *h = gScreenH;
}

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  if (HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    gScreenW = GetDeviceCaps(dc, HORZRES);
    gScreenH = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
  }
  return 1;
}

int WEP(int) { return 1; }
