#include "testlog.h"

#include <windows.h>

extern "C" int TLADD(int a, int b) { return a + b; }
extern "C" int TLNAMED(void) { return 3; }
extern "C" int TLHIDDEN(void) { return 4; }
/* An inline function's static that nothing else defines: GCC would make
 * it a "unique" symbol, which keeps a library from ever being unloaded. */
inline int &TlCalls() {
  static int calls;
  return calls;
}
extern "C" int TLCOUNT(void) { return ++TlCalls(); }

int PASCAL LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine) {
  TestLog("LibMain %u %u %u \"%s\"", hInstance, wDataSeg, cbHeapSize, lpszCmdLine);
  return 1;
}

extern "C" int WEP(int exitFlag) {
  TestLog("WEP %d", exitFlag);
  return 1;
}
