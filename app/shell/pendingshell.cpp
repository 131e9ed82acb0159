/* Least bodies of pendingshell.h; this file goes when they land. */
#include "pendingshell.h"

#include "modalrun.h"
#include "msgbox.h"

#include <cstdio>
#include <cstdlib>

HBRUSH AppMdiBrush;
void DlgCommitCombo(void) {}
void DlgHotKey(WPARAM) {}
void DlgTakeSlotsFromInstance(HINSTANCE) {}
short CmdGetText(WORD id, LPSTR text, short size, BOOL) {
  std::snprintf(text, (size_t)size, "Command %u", id);
  return 1;
}
HBRUSH WndMdiBackgroundBrush(void) { return AppMdiBrush = (HBRUSH)GetStockObject(WHITE_BRUSH); }
void WndFreeCursors(void) {}
void MenuEnableByState(HMENU) {}
short MenuOnInit(HWND, UINT, WPARAM, LPARAM) { return 1; }
short UnitsTextToFloat(LPSTR text, float *value) {
  char *end;
  *value = std::strtof(text, &end);
  return *end == 0;
}

#include "progress.h"
#include "status.h"

int StatusBarHeight;
short ProgressActive, ProgressCountingMode, ProgressSuppressed, ProgressCancelAll;
LONG ProgressPosMirror;
short StatusCreate(HDC) { return 1; }
void StatusDestroy(void) {}
LRESULT CALLBACK WNDPROCSTATUS(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
void StatusShowText(LPCSTR) {}
void StatusShowRect(int, int, LPARAM, int, short) {}
void StatusHookBusy(short) {}
void WndToggleStatusBar(void) {}
