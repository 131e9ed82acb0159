/* Least stand-ins for services of other areas that the settings and the
 * memory guards call before those areas exist. Each keeps the name and
 * result its callers rely on, and records what it was asked so that tests
 * can check it. They go when the real services land:
 *   MsgBoxById, ErrShowCode     message boxes and error codes (shell)
 *   DbgTrace, VmLowResources,
 *   VmCheckFileWritable         image memory settings (imagestore)
 *   DocUndoGetState,
 *   DocUndoSetState             the undo record (imagestore)
 *   StatusRefresh               the status bar (shell)
 *   AppWindowsIsDebug           GetSystemMetrics(SM_DEBUG) of the windowing layer
 */
#pragma once

#include <windows.h>

/* Shows message id; records it and answers 1 (OK). */
short MsgBoxById(HWND hwnd, UINT id, LPARAM arg1, LPARAM arg2);
/* Shows error code: -10 shows nothing and answers 0; -1 shows message 9;
 * any other code message 4000 + code. */
short ErrShowCode(HWND hwnd, short code, LPARAM arg1, LPARAM arg2);
/* A numbered debug trace; recorded only. */
void DbgTrace(short code);
/* 1 when free system resources are below percent. */
short VmLowResources(short percent);
/* 1 when the file opens for writing; else message 3993 naming it and 0. */
short VmCheckFileWritable(LPCSTR path);
/* The undo record's state: 1 disabled, 2 empty, 3 undo, 4 redo. */
short DocUndoGetState(void);
void DocUndoSetState(short state);
void StatusRefresh(void);
/* Nonzero on a debug build of Windows. */
BOOL AppWindowsIsDebug(void);

/* What the stand-ins were last asked, for tests. */
struct StandinRecord {
  UINT msgId;          /* last message shown, 0 when none */
  char msgArg[260];    /* its first argument when it was a text */
  int msgCount;        /* messages shown */
  short lastTrace;     /* last debug trace */
  short freeResources; /* free system resources in percent, 100 by default */
  short undoState;     /* the undo record's state */
  int statusRefreshes; /* StatusRefresh calls */
};
extern StandinRecord Standins;
/* Back to the state at program start. */
void StandinReset(void);
