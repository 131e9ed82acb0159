/* KMISC's entry and exit: it records its instance handle, which names its
 * string table in the error records it writes. */
#include "kmisc.h"
#include "kmiscint.h"

static HINSTANCE gInstance;

HINSTANCE KmInstance(void) { return gInstance; }

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  return 1;
}

int WEP(int) { return 1; }
