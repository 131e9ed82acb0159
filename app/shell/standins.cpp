/* Least stand-ins; see standins.h. */
#include "standins.h"

#include "msgbox.h"
#include "../res/resource.h"

StandinRecord Standins = {0, 100, 2, 0, 0, 0, 0, 0, 0, FALSE, 0, 0};

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmLowResources(short percent) { return Standins.freeResources < percent ? 1 : 0; }

short VmCheckFileWritable(LPCSTR path) {
  HFILE f = _lopen(path, WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    MsgSetFileContext(path);
    MsgBoxById(0, IDS_CANNOTCREATE, 0, 0);
    MsgClearFileContext();
    return 0;
  }
  _lclose(f);
  return 1;
}

short DocUndoGetState(void) { return Standins.undoState; }

void DocUndoSetState(short state) { Standins.undoState = state; }

void StatusRefresh(void) { Standins.statusRefreshes++; }

BOOL AppWindowsIsDebug(void) { return FALSE; }

HWND WndActivateTopModal(void) {
  if (IsWindow(AppFrameWindow))
    SetActiveWindow(AppFrameWindow);
  if (IsWindow(MsgPendingActive))
    SetActiveWindow(MsgPendingActive);
  return GetActiveWindow();
}

short ViewInvalListBegin(void) {
  Standins.invalBegins++;
  return 1;
}

void ViewInvalListFlush(BOOL, BOOL) { Standins.invalFlushes++; }

void ViewInvalListFlushQuiet(BOOL) { Standins.invalQuiet++; }

short DocGetType(short) { return Standins.docType; }

HWND ViewActivePaintWindow(void) { return Standins.activeView; }

BOOL ViewHasSelection(HWND) { return Standins.viewSelection; }

short MarqueeMarkHidden(HWND, short) {
  Standins.marqueeHidden++;
  return 0;
}

short MarqueeMarkShown(HWND) {
  Standins.marqueeShown++;
  return 0;
}

void StandinReset(void) {
  Standins = StandinRecord{};
  Standins.freeResources = 100;
  Standins.undoState = 2;
}
