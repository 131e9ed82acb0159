/* Zoom limits, window fitting, titles and scrolling of views. A view shows
 * its image at actual size, magnified n:1 or reduced 1:n (n 2 to 16),
 * within limits set by the image's size; its window is sized so that
 * window and image fit the MDI client; its caption carries the zoom ratio;
 * its scroll positions are in zoomed pixels.
 *
 * Zoom commands: 24624 + n Zoom In n:1, 24640 + n Zoom Out 1:n, 24672 + n
 * Fit in Window at 1:n, 24688 + n Fit in Window at n:1. */
#pragma once

#include <windows.h>

#define ZOOM_CMD_IN 24624
#define ZOOM_CMD_OUT 24640
#define ZOOM_CMD_FITREDUCE 24672
#define ZOOM_CMD_FITENLARGE 24688
#define ZOOM_MAX_FACTOR 16

/* The scroll codes carrying their delta in the low word of lParam; 11
 * also repaints the rulers. */
#define VIEW_SB_DELTA 10
#define VIEW_SB_DELTARULERS 11

/* The window metrics the fitting works with, from the screen facts read
 * at start-up. */
struct ZoomMetricsRec {
  int frameW, frameH; /* sizing frame */
  int caption;
  int vScrollW;       /* vertical scroll bar less one border */
  int hScrollH;       /* horizontal scroll bar less one border */
  int minW, minH;     /* smallest window */
  int rulerW, rulerH; /* vertical ruler's width, horizontal ruler's height */
};
void ZoomGetMetrics(ZoomMetricsRec *m);
/* The ruler sizes when the view shows its rulers, else 0. */
void ViewRulerSizes(HWND view, int *width, int *height);

/* The largest magnification (larger side x n at most 32,767) and the
 * largest reduction (smaller side / n at least 2, n at most 16). */
void ZoomLimits(short width, short height, short FAR *maxMagnify, short FAR *maxReduce);
/* The smallest reduction at which the buffer's image with frame and
 * caption fits the MDI client; 16 when none does. */
short ZoomFitReduction(short buffer);
/* The reductions Fit in Window offers (first 0 when none fits); stores
 * the limits in the view. 1, 0 for a dead window. */
short ZoomFitReduceRange(HWND view, short FAR *first, short FAR *last);
/* The magnifications Fit in Window offers: 1 with first 1, or 0 with
 * both 0 when not even 1:1 fits. */
short ZoomFitEnlargeRange(HWND view, short FAR *first, short FAR *last);
/* Sets the view to 1:n, sizes and places its window about the image point
 * that was at the canvas centre; 1. */
short ZoomApplyReduction(HWND view, short n);
/* Sizes and centres the view window for n:1; 1. */
short ViewFitWindow(HWND view, short n);
/* ViewFitWindow, then the zoom command for n:1. */
short ViewFitWindowZoom(HWND view, short n);
/* Fit in Window with the best fitting zoom; beeps when none fits. */
short ViewZoomToFit(HWND view);

/* The view's caption with its zoom ratio (and partial-edit region). */
short ViewUpdateTitle(HWND view);
/* The window text without its zoom suffix, plus the channel name of a
 * single-channel view; the length. */
short ViewTitleBase(HWND view, LPSTR text, short size);
void ViewTitleCutParen(LPSTR text);
void ViewTitleTrimRight(LPSTR text);
/* The window's caption up to the blank before its first '(', plus the
 * source view's zoom suffix. */
short ViewSetAuxTitle(HWND window, HWND source);
short ViewUpdateAuxTitle(void);

/* The size-box corner between the two scroll bars, on the screen or
 * relative to the window; 0 unless both ranges are non-zero. */
short ViewCaptionBitmapRect(HWND view, RECT FAR *rect, BOOL windowRelative);
/* Draws bitmap 248 (249 in a corner below 15 pixels) framed in it. */
short ViewDrawCaptionBitmap(HWND view);

/* The client rectangle with the area of the scroll bars present. */
short ViewGetFullClientRect(HWND window, RECT FAR *rect);
short ViewSetScrollRanges(HWND view);
/* Both scroll positions, each kept inside its range, stored unless the
 * view is iconic; the view is invalidated. */
short ViewSetScrollPos(HWND view, short x, short y);
/* The scrolling part of the view procedure: WM_SIZE, WM_KEYDOWN,
 * WM_HSCROLL, WM_VSCROLL and WM_USER (scroll by the lParam's words). */
LRESULT ViewScrollProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

/* The secondary zoom window, switched off: both answer 0. */
LRESULT CALLBACK WNDPROCGV(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGPROCGV(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Its hooks after files were opened: no refresh is ever pending. */
BOOL ViewAuxRefreshPending(void);
void ViewAuxClose(void);
