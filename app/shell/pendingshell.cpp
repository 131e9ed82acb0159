/* Least bodies of pendingshell.h and of the status bar and progress
 * meter; this file goes when they land. */
#include "pendingshell.h"

#include "progress.h"
#include "status.h"

#include <cstdlib>

short UnitsTextToFloat(LPSTR text, float *value) {
  char *end;
  *value = std::strtof(text, &end);
  return *end == 0;
}
int StatusBarHeight;
short ProgressActive, ProgressCountingMode, ProgressSuppressed, ProgressCancelAll;
LONG ProgressPosMirror;
short StatusCreate(HDC) { return 1; }
void StatusDestroy(void) {}
LRESULT CALLBACK WNDPROCSTATUS(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
void StatusShowRect(int, int, LPARAM, int, short) {}
void StatusHookBusy(short) {}
void WndToggleStatusBar(void) {}
