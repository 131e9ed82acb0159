/* Program-wide state of the shell that several of its windows read: the
 * frame's children, the busy and activation flags that refuse or defer
 * work, and the screen facts read at start-up. Each value has one writer,
 * named beside it; everyone else only reads. */
#pragma once

#include <windows.h>

/* The MDI client of the frame window (frame's WM_CREATE). */
extern HWND AppMdiClient;
/* The status bar window, child id 3 of the frame (AppCreateFrame). */
extern HWND AppStatusWindow;
/* Accelerator table 1 (WinMain). */
extern HACCEL AppAccelTable;

/* The program is the active application (frame's WM_ACTIVATEAPP). */
extern BOOL AppIsActive;
/* The frame window is the active window (frame's WM_ACTIVATE). */
extern BOOL AppFrameActive;
/* An add-on library or plug-in module is running (their hosts). */
extern BOOL ModuleBusy;
/* A selection or painting tool drags (the tools): the main loop passes
 * input straight on, no idle work runs, commands are ignored. */
extern BOOL ToolDragActive;
/* The program was started to edit an embedded object; until 20 seconds
 * after the deferred start-up the frame takes no command but 4133 and
 * ignores the mouse (OLE server, frame's timer 5050). */
extern BOOL AppEmbeddedStart;
/* Esc was pressed in the frame (frame's WM_KEYDOWN); read by long
 * operations. */
extern BOOL AppEscFlag;
/* The user cancelled a series of opens or closes (views, file opening). */
extern BOOL AppStopFlag;
/* The program is really ending (frame's WM_CLOSE and WM_ENDSESSION). */
extern BOOL AppClosingDown;
/* WM_CANCELMODE seen while a box or companion program was up (frame and
 * dialog runner). */
extern short AppCancelModeCount;
/* The status bar is opening an information popup (status bar). */
extern BOOL AppStatusPopupOpening;
/* A popup menu of the status bar is being tracked (status bar). */
extern BOOL AppMenuActive;

/* The two modal-state flags: set while a dialog of the runner is open
 * (dialog runner); the main loop skips idle work while the second is set;
 * commands and accelerators clear both. */
extern BOOL ModalStateFlag1;
extern BOOL ModalStateFlag2;

/* Screen facts read at start-up from a display information context and
 * the system metrics, read again on WM_WININICHANGE (start-up). */
struct AppScreenRec {
  int width, height;       /* HORZRES, VERTRES */
  int bitsPixel, planes;   /* BITSPIXEL, PLANES */
  int logPixelsX;          /* LOGPIXELSX, LOGPIXELSY; 72 when not above 0 */
  int logPixelsY;
  int aspectX, aspectY;    /* ASPECTX, ASPECTY */
  int rasterCaps;          /* RASTERCAPS */
  int fontHeight;          /* the system font's tmHeight */
  int fontAveWidth;        /* and tmAveCharWidth */
  int layoutHeight;        /* tmHeight * 68 / 8 - 20, used for layouts */
  int cxBorder, cyBorder;  /* SM_CXBORDER, SM_CYBORDER */
  int cxVScroll, cyHScroll;
  int cxSize, cySize;      /* size box */
  int cyCaption;
  int cxFrame, cyFrame;
  int cxMin, cyMin;        /* minimum window */
  int cxIcon, cyIcon;
};
extern AppScreenRec AppScreen;
