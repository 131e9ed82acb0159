/* Files dropped on the MDI client: each opens as if named on the command
 * line, one after another, until one fails and the list stops. */
#include "fsave.h"

#include "appstate.h"
#include "files.h"
#include "msgbox.h"
#include "fopen.h"
#include "progress.h"

#include <shellapi.h>

namespace {

WNDPROC gClientProc;

/* The states in which the program refuses to close also refuse drops. */
BOOL Busy() { return ModalDepth > 0 || MsgBoxDepth > 0 || ProgressActive || CompanionBusy; }

void OpenDropped(HDROP drop) {
  HWND frame = AppFrameWindow;
  if (IsIconic(frame))
    ShowWindow(frame, SW_RESTORE);
  if (Busy())
    return;
  SetActiveWindow(frame);
  UINT n = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  FileSaveFailed = FALSE;
  for (UINT i = 0; i < n && !FileSaveFailed; i++) {
    char name[260];
    if (DragQueryFile(drop, i, name, sizeof name) && lstrlen(name) < (int)sizeof name - 1)
      FileOpenByName(frame, OPEN_ROAD_WINDOW, name);
  }
}

LRESULT CALLBACK DropClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    OpenDropped((HDROP)wParam);
    DragFinish((HDROP)wParam);
  }
  return CallWindowProc(gClientProc, hwnd, message, wParam, lParam);
}

} // namespace

void FileEnableDropFiles(HWND mdiClient) {
  if (!mdiClient)
    return;
  SetClassWord(mdiClient, GCW_STYLE, (WORD)(GetClassWord(mdiClient, GCW_STYLE) | CS_DBLCLKS));
  DragAcceptFiles(mdiClient, TRUE);
  gClientProc = SetWindowProc(mdiClient, DropClientProc);
}
