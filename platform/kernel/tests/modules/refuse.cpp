#include "testlog.h"

#include <windows.h>

int PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  TestLog("LibMain refuses");
  return 0;
}

extern "C" int WEP(int exitFlag) {
  TestLog("WEP %d", exitFlag);
  return 1;
}
