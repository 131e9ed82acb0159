/* Zoom commands, the zoom and hand tools and the magnifier. A view's zoom
 * moves by steps along one sequence, 1:16 (or the view's largest
 * reduction) through 1:1 up to 16:1 (or its largest magnification). The
 * View menu's Zoom In and Zoom Out lists, Actual View and the
 * magnifications of Fit in Window step along it; so do the zoom tool's
 * clicks and dragged rectangles, its slider page and the magnifier, a
 * child of the canvas that shows the image about a point one or more
 * steps closer. The hand tool drags the view's scroll position.
 *
 *   zoomcmd.cpp     ZoomStep, ZoomAtPoint, ZoomCommand and what follows
 *                   a change of zoom (window size, other views, rulers)
 *   zoomtool.cpp    the zoom tool's mouse handler, ZoomToRect
 *   handtool.cpp    the hand tool's mouse handler
 *   magnifier.cpp   the "LVZoomMag" window and its state
 *   zoompages.cpp   the ribbon pages of the two tools and the slider
 *
 * Zoom commands: 24624 + n Zoom In n:1 (24625 "1 : 1"), 24640 + n Zoom
 * Out 1:n (24641 "1 : 1 "), 24657 Actual View, 24688 + n Fit in Window
 * at n:1, 24665 the document's other views take this view's zoom, 24666
 * they are centred on this view's centre. */
#pragma once

#include <windows.h>

/* Directions of a step. */
#define ZOOM_STEP_IN 0
#define ZOOM_STEP_OUT 1
#define ZOOM_STEP_ACTUAL 2

/* The zoom tool's modes. */
#define ZOOM_TOOL_IN 0
#define ZOOM_TOOL_OUT 1
#define ZOOM_TOOL_MAGNIFIER 2

#define ZOOM_CMD_ACTUAL 24657
#define ZOOM_CMD_SYNCZOOM 24665
#define ZOOM_CMD_SYNCCENTRE 24666

/* ZoomSliderChanged's dialog argument when the slider itself moved. */
#define ZOOM_SLIDER_MOVED ((HWND)-1)

/* The zoom tool's options and the hand tool's. */
struct ZoomToolOptionsRec {
  short mode;         /* ZOOM_TOOL_... */
  short increment;    /* steps per click, 1 to 4 */
  BOOL alignAll;      /* the document's other views follow */
  BOOL adjustWindow;  /* the view window follows the zoomed image */
};
extern ZoomToolOptionsRec ZoomToolOptions;
extern BOOL HandToolAlignAll;
/* Both back to their defaults: zoom in, increment 1, options off. */
void ZoomToolOptionsReset(void);

/* The magnifier, program-wide. */
struct ZoomMagnifierRec {
  HWND window;            /* 0 when none */
  HWND canvas;            /* the canvas it is a child of */
  POINT centre;           /* the image point under its centre */
  short viewMode, viewFactor; /* the view's zoom when it was made */
  int clientW, clientH;   /* the last one's client size */
};
extern ZoomMagnifierRec ZoomMagnifier;

/* Set while a zoom is being stepped: title updates wait. */
extern BOOL ZoomTitlesHeld;
/* The zoom tool's ribbon page and the hand tool's while open, else 0. */
extern HWND ZoomPageDialog, HandPageDialog;

/* The window follows the zoom: Adjust Window Size, the active view, not
 * full screen View Only. */
BOOL ZoomWindowFollows(HWND view);
/* The view's zoom as the slider's value: 0 for 1:1, n - 1 for n:1, 1 - n
 * for 1:n. */
short ZoomLevel(HWND view);

/* The next zoom along the sequence in the direction (ZOOM_STEP_...): 1
 * when it differs from the view's, 0 at a limit; stored in the view when
 * apply is set. Either place may be null. */
short ZoomStep(HWND view, short direction, BOOL apply, short FAR *mode, short FAR *factor);
/* One step about a canvas point of the canvas: the image point under it
 * stays under it as far as the scroll ranges allow; its new canvas
 * position, clipped to the canvas, goes into place. 0 when nothing
 * changed. */
short ZoomAtPoint(POINT FAR *place, POINT at, HWND canvas, short direction);
/* The zoom commands of the View menu on the view; 1 when the view took
 * the command, 0 for a dead view. */
short ZoomCommand(HWND view, WORD command);
/* Zooms so that the rectangle dragged with the zoom tool fills the window;
 * 0 (after a beep) when the zoom would not change. */
short ZoomToRect(HWND view, HWND canvas, short direction);
/* Sizes the view window for that zoom of an image of width by height:
 * zoomed image, rulers and non-client size, cut to the MDI client and
 * centred in it. */
short ZoomFitWindow(HWND view, short mode, short factor, short width, short height);
/* After a change of zoom of the active view: its window follows (Adjust
 * Window Size) and with Align All Views the other views are centred. */
short ZoomAfterChange(HWND view);
/* The same after Actual View, sizing the window for 1:1. */
short ZoomAfterActualView(HWND view);
/* Flag 1: the document's other image views take this view's zoom; flag
 * 0: they are scrolled so that this view's centre is at theirs. */
short ZoomSyncViews(HWND view, BOOL zoom);
/* Shows or hides the ruler windows of a view that shows rulers. */
void ZoomShowRulers(HWND view, BOOL show);
/* One step about the canvas centre (flag 0 in, else out), then the
 * window and the zoom page follow. */
short ZoomStepAtCenter(HWND view, short flag);
/* A zoomed view is maximised at 1:1; a view at 1:1 is restored and
 * fitted. */
short ZoomResetView(HWND view);

/* The zoom tool's handler of canvas input (also for auxiliary views). */
short CALLBACK ZoomToolMouse(HWND canvas, UINT message, WPARAM keys, LPARAM point, LONG image);
/* The tool's mode that applies, inverted when Shift is among the key flags
 * (zoom in becomes zoom out; zoom out and magnifier become zoom in); also
 * into place when given. */
short ZoomToolMode(WORD unused, WORD keys, short FAR *place);
/* The hand tool's handler of canvas input. */
short CALLBACK HandToolMouse(HWND canvas, UINT message, WPARAM keys, LPARAM point, LONG image);

/* The zoom page follows the active view; the slider range into the places
 * (-15 to 15 without an active view). */
void ZoomUpdateControls(short FAR *minimum, short FAR *maximum);
void ZoomGetLimits(short FAR *minimum, short FAR *maximum);
/* " (%d:%d)" for the slider value into item 122. */
void ZoomShowRatio(HWND dialog);
/* A change of the slider (ZOOM_SLIDER_MOVED) or of the page's hidden
 * ratio field. */
void ZoomSliderChanged(HWND dialog, short item);
/* A signed number from the edit within the range into place: 1; else 0
 * and, with report, message 2003 or 2004 with the focus on the field. */
short ZoomReadIntField(HWND dialog, short item, short minimum, short maximum, short FAR *place, BOOL report);
BOOL CALLBACK ZoomToolPage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK HandToolPage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The magnifier. */
LRESULT CALLBACK WNDPROCZOOMMAGNIFIER(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Registers "LVZoomMag" once; 0 after showing -64 when it cannot. */
short ZoomRegisterMagnifier(void);
/* Opens the magnifier on the canvas about the image point, its zoom the
 * increment's steps from the view's in the direction, or reuses the one
 * there; the magnifier, 0 when it cannot be made. */
HWND ZoomOpenMagnifier(HWND view, HWND canvas, short direction, POINT image);
/* Opens or moves the magnifier of the active view to the image point, or
 * to the canvas centre without the at-point flag. */
HWND ZoomShowMagnifierAt(BOOL atPoint, POINT image);
/* For the magnifier of the active view's canvas: 0 hides it, 1 centres
 * and shows it, 2 centres it. */
void ZoomPlaceMagnifier(short operation, HWND canvas);
/* The magnifier shows the view's channel. */
void ZoomSyncMagnifierChannel(HWND view);
void ZoomInvalidateMagnifier(void);
void ZoomDestroyMagnifier(void);
/* After a tool change: the clone tool's marker timer follows, the
 * magnifier comes with the zoom tool in magnifier mode and goes with any
 * other tool, and the Practice Pad follows. */
void ViewOnToolChange(void);
