/* Linked at load time into TLOUTER: it goes when TLOUTER is freed, and
 * its WEP must run then. */
#include "testlog.h"

#include <windows.h>

extern "C" int TLINNERADD(int a, int b) { return a + b; }

int PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  TestLog("inner LibMain");
  return 1;
}

extern "C" int WEP(int exitFlag) {
  TestLog("inner WEP %d", exitFlag);
  return 1;
}
