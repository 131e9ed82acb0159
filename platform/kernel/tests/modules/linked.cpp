/* Linked into the tests at load time: its entry runs before main. */
#include <windows.h>

static HINSTANCE gEntered;

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gEntered = hInstance;
  return 1;
}

extern "C" HINSTANCE TLLINKEDENTRY(void) { return gEntered; }
