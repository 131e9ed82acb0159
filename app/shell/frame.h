/* The frame window: the program's main window, owner of the MDI client in
 * which the image views live. Every command arrives here as WM_COMMAND and
 * is refused while the program is busy, guarded, and routed by its id. */
#pragma once

#include <windows.h>

LRESULT CALLBACK WNDPROCFRAME(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* A command id within first..last: the routing goes by ranges. */
constexpr bool CmdInRange(WPARAM id, WPARAM first, WPARAM last) { return id >= first && id <= last; }

/* The frame's own state. */
struct FrameStateRec {
  BOOL closing;        /* WM_CLOSE runs */
  BOOL closeAllMode;   /* File > Close All sends WM_CLOSE */
  BOOL shiftClose;     /* Close, Close All or Exit chosen with Shift */
  BOOL deactivated;    /* the frame lost activation */
  BOOL shiftedMenu;    /* a maximised image window's system menu stands first */
  WORD selectedItem;   /* the menu item under the pointer, for hints and F1 */
  BOOL helpUsed;       /* WinHelp was opened */
  BOOL diskCheck;      /* swap files lie on compressed drives */
  BOOL cmsRestart;     /* "KCM_CFG_CHANGE" arrived */
  BOOL compacting;     /* WM_COMPACTING was seen */
  BOOL showScanning;   /* File > Scan > Show Scanning */
  BOOL endSessionDone; /* WM_ENDSESSION released everything */
  WORD currentCommand; /* the command being dispatched */
};
extern FrameStateRec FrameState;

/* The steps every command passes before its handler (below), then the
 * handler and what follows it. */
LRESULT FrameOnCommand(HWND frame, WPARAM id, LPARAM lParam);
/* The clearing a command, a closing menu or a system command does: both
 * modal-state flags, the deferred view repaints, the idle status text. */
void FrameClearModalState(void);
/* Routes a command by its id; the handler's result. */
LRESULT CmdDispatch(HWND frame, WORD id, LPARAM lParam);
/* 1 when a command may run without ending the current tool's pending
 * operation. */
short CmdKeepsToolState(UINT message, WORD id);
/* Lets the tools finish pending work; 0 when an error stops the command. */
short CmdPrepareTools(WORD id);
/* WM_CLOSE to every image view in turn. */
short CmdCloseAll(void);
/* After a command, the selection tools' cursor for the pointer. */
void CmdReplayMouseMove(int x, int y, HWND window);

/* Closing and ending Windows. */
LRESULT FrameOnClose(HWND frame);
LRESULT FrameOnQueryEndSession(HWND frame);
void FrameOnEndSession(HWND frame, BOOL ending);
/* Whether closing the program is refused now (and says so). */
BOOL FrameCloseRefused(void);

/* Palette messages to the image views' canvases and the colour swatch. */
void WndBroadcastPalette(UINT message, WPARAM wParam, LPARAM lParam);
void WndDestroyToolWindows(void);
/* RealizePalette only on 8-bit palette displays. */
UINT WndRealizePalette(HDC dc);
/* The frame's layout: status bar at the bottom, ribbon on top, the MDI
 * client between. */
void FrameLayout(HWND frame, int width, int height);

/* The file, view and convert commands. */
LRESULT CmdFile(HWND frame, WORD id, LPARAM lParam);
LRESULT CmdView(WORD id);
LRESULT CmdConvertTo(WORD id);
short CmdAfterFileOpen(void);
void CmdShowHideAll(BOOL show);
/* A command whose work is not built yet: "%s is not available yet.";
 * 1 when id is one of them. */
BOOL CmdNotAvailable(HWND owner, WORD id);
