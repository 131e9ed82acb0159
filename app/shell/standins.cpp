/* Least stand-ins; see standins.h. */
#include "standins.h"

StandinRecord Standins = {0, {0}, 0, 0, 100, 2, 0};

namespace {

/* The message texts that take a text as their first argument. */
bool TakesText(UINT id) { return id == 421 || id == 3993; }

} // namespace

short MsgBoxById(HWND, UINT id, LPARAM arg1, LPARAM) {
  Standins.msgId = id;
  Standins.msgArg[0] = 0;
  if (TakesText(id) && arg1)
    lstrcpyn(Standins.msgArg, (LPCSTR)arg1, sizeof Standins.msgArg);
  Standins.msgCount++;
  return 1;
}

short ErrShowCode(HWND hwnd, short code, LPARAM arg1, LPARAM arg2) {
  if (code == -10)
    return 0;
  if (code == -1)
    return MsgBoxById(hwnd, 9, 0, 0);
  return MsgBoxById(hwnd, (UINT)(4000 + code), arg1, arg2);
}

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmLowResources(short percent) { return Standins.freeResources < percent ? 1 : 0; }

short VmCheckFileWritable(LPCSTR path) {
  HFILE f = _lopen(path, WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    MsgBoxById(0, 3993, (LPARAM)path, 0);
    return 0;
  }
  _lclose(f);
  return 1;
}

short DocUndoGetState(void) { return Standins.undoState; }

void DocUndoSetState(short state) { Standins.undoState = state; }

void StatusRefresh(void) { Standins.statusRefreshes++; }

BOOL AppWindowsIsDebug(void) { return FALSE; }

void StandinReset(void) {
  Standins = StandinRecord{};
  Standins.freeResources = 100;
  Standins.undoState = 2;
}
