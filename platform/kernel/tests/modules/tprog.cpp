/* A program the task tests start with WinExec: it logs what it sees, takes
 * two turns and ends with its command line's number as its result. */
#include "testlog.h"

#include <windows.h>

#include <cstdlib>

static int gValue; /* per instance */

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  TestLog("start %s inst=%u prev=%u value=%d show=%d", lpCmdLine, hInstance, hPrevInstance, gValue, nCmdShow);
  gValue = std::atoi(lpCmdLine);
  if (hPrevInstance) {
    int mine = gValue;
    int got = GetInstanceData(hPrevInstance, (BYTE *)&gValue, sizeof gValue);
    TestLog("prev value %d (%d bytes)", gValue, got);
    gValue = mine;
    int local = 0;
    TestLog("stack copy %d", GetInstanceData(hPrevInstance, (BYTE *)&local, sizeof local));
  }
  for (int i = 0; i < 2; ++i) {
    TestLog("%s turn %d", lpCmdLine, i);
    Yield();
  }
  TestLog("end %s", lpCmdLine);
  return gValue;
}
