/* The two full-screen modes of the frame and the floating windows beside
 * them.
 *
 * Edit (command 24660) moves the frame so that its caption lies above the
 * screen and its menu at the top, the MDI client and status bar filling
 * the rest; it lasts until left. View Only (24664) moves caption, menu,
 * ribbon and status bar off the screen, hides the floating windows and
 * lets the active view fill the screen while a loop of its own runs: the
 * scrolling keys and Shift and Ctrl work, any other key press or a
 * command ends it. Both put the frame back exactly where it was. */
#pragma once

#include <windows.h>

#define FULLSCREEN_EDIT 0
#define FULLSCREEN_LEAVE_EDIT 1
#define FULLSCREEN_VIEW_ONLY 2

/* Up to this many floating windows are hidden by View Only. */
#define FULLSCREEN_MAX_FLOATING 8

typedef struct tagFULLSCREENSTATE {
  BOOL editOn;             /* Edit full screen is on */
  BOOL viewOnly;           /* the View Only loop runs */
  RECT editSaved;          /* the frame's window rectangle before Edit */
  BOOL editViewMaximised;  /* the active view was maximised before Edit */
  POINT position, size;    /* the frame's full-screen place, for its WM_GETMINMAXINFO */
  int clientHeight;        /* the MDI client's full-screen height */
} FULLSCREENSTATE;
extern FULLSCREENSTATE ViewFullScreenState;

/* Operation 0 enters Edit full screen, 1 leaves it, 2 runs View Only
 * until a key press, a command or WM_QUIT ends it (WM_QUIT is posted
 * again afterwards, a key handed to the accelerators, a command other
 * than 24664 posted to the frame); 0. */
LRESULT ViewFullScreen(short operation);
BOOL ViewFullScreenEditOn(void);
BOOL ViewFullScreenViewOnly(void);
/* Either mode is on: the frame keeps its size and layout to this module. */
BOOL ViewFullScreenActive(void);
/* The frame's WM_GETMINMAXINFO while a mode is on: its full-screen place
 * and size, as maximised, smallest and largest size; 0. */
LRESULT ViewFullScreenMinMax(MINMAXINFO *info);
/* The status bar was clicked: a floating window whose top lies less than
 * half a scroll-bar height above the bar's top (or lower) moves up to
 * that height, keeping its size. */
void ViewAlignPalettesToFrame(HWND statusBar);
