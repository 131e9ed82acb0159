/* A library that links another one at load time. */
#include "testlog.h"

#include <windows.h>

extern "C" int TLINNERADD(int a, int b);
extern "C" int TLOUTERADD(int a, int b) { return TLINNERADD(a, b); }

extern "C" int WEP(int exitFlag) {
  TestLog("outer WEP %d", exitFlag);
  return 1;
}
