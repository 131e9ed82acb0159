/* The Tune dialogs and the controls they share: the marker bars beside
 * graphs and gradients, the rectangles of dialog items, the map curve
 * window and its curve files, the linear map window, the map dialogs and
 * the level and colour dialogs.
 *
 *   tunemark.cpp      TuneGetItemClientRect and the marker bars
 *   tunemarkdraw.cpp  drawing and erasing the markers
 *
 * Results are 16-bit as in tune.h. */
#pragma once

#include "tune.h"

#include <windows.h>

/* ---- Marker bars ------------------------------------------------------- */

#define TUNE_BARS 4
/* Kinds of TuneBarInit. */
#define TUNE_BAR_HORZ 1
#define TUNE_BAR_VERT 2

/* One bar: the scale's extent in dialog client coordinates, its value
 * range, its markers (marker 0 the lower value) and their paired edits. */
typedef struct tagMARKERBARREC {
  short left;        /* horizontal: the item's left; vertical: left - marker width */
  short base;        /* horizontal: the item's bottom; vertical: top + 1 */
  short right;
  short bottom;      /* the item's bottom + 1 */
  short max, min;
  short count;       /* 1 or 2 */
  BOOL baseLine;
  BOOL zeroTick;
  short vertical;
  RECT marker[2];
  short value[2];
  WORD edit[2];      /* 0 = none */
  short lastHit;
} MARKERBARREC;

/* The program's bars (one dialog with bars is open at a time). */
typedef struct tagMARKERBARS {
  MARKERBARREC bar[TUNE_BARS];
  short count;
  short drag;        /* 0, or bar + 1 while dragging */
  short dragMarker;
  short grab;        /* marker position - mouse coordinate */
  short vertWidth;   /* vertical kind: marker width, half-height */
  short vertHalf;
  short triHalf;     /* horizontal kind: triangle half-width, height */
  short triHeight;
  COLORREF line;
  COLORREF background; /* for callers that paint under the bars */
  HBITMAP bitmap[2];   /* the vertical kind's markers, loaded by the dialog */
} MARKERBARS;
extern MARKERBARS MarkerBar;

/* Marker values show as ink per cent in CMYK Tune dialogs while set (1 at
 * start, 0 while the Histogram dialog runs). */
extern BOOL TuneInkPercentOn;
/* Set by the Tune commands while their dialog runs: the marker colours. */
extern BOOL TuneBarInTuneDlg;

/* The item's window rectangle in the dialog's client coordinates, shrunk
 * by 1 pixel on every side (empty for a missing item). */
void TuneGetItemClientRect(HWND dialog, int item, RECT FAR *rect);

/* Registers bar over the item (bar 0 first in each dialog: it measures
 * the markers and clears the drag); rect receives the item's inner
 * rectangle. */
void TuneBarInit(HWND dialog, int item, short bar, RECT FAR *rect, short kind, short min, short max, short markers,
                 BOOL baseLine, BOOL zeroTick);
/* valueAndEdit: value x 65536 + edit id. Draws without erasing. */
void TuneBarSetMarker(HWND dialog, short bar, short marker, LONG valueAndEdit);
void TuneBarSetMarkerPair(HWND dialog, short bar, short first, short value1, WORD edit1, short value2, WORD edit2);
void TuneBarMoveMarker(HWND dialog, short bar, short marker, short value);
short TuneBarGetMarker(short bar, short marker);
void TuneBarDrawAll(HDC dc);
/* Nonzero while a drag runs or when the message was used. */
BOOL TuneBarHandleMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The scale's arithmetic, shared by the drawing and the tests. */
short TuneBarValueToPos(const MARKERBARREC FAR *bar, short value);
short TuneBarPosToValue(const MARKERBARREC FAR *bar, short pos);
void TuneBarMarkerRect(const MARKERBARREC FAR *bar, short pos, RECT FAR *rect);
short TuneBarMarkerPos(const MARKERBARREC FAR *bar, short marker);
/* One marker drawn, or erased to the ground colour. */
void TuneBarDrawMarker(HDC dc, const MARKERBARREC FAR *bar, short marker, BOOL erase);
