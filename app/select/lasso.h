/* The lasso's point list (one at a time, program-wide), the lasso tool and
 * the two trackers other tools borrow, the snapping of corners and segments
 * to the image's edges, and the polygon fill that turns a closed list into
 * a mask. */
#pragma once

#include <windows.h>

/* More points than this are refused (message 506). */
#define LASSO_MAX_POINTS 10000

/* One point of the list, image coordinates. */
struct LASSOPOINT {
  short x, y;
};

struct LassoPointList {
  HGLOBAL block;   /* LASSOPOINTs, grown one at a time */
  long count;
  POINT last;      /* the last point appended */
  long rightmost;  /* index of the rightmost point */
  BOOL lassoTool;  /* the lasso collects: the rubber rectangle is left alone */
};
extern LassoPointList LassoPoints;

/* Appends p (skipped when skip is set and p repeats the last point); 1, or
 * 0 when refused (the message shown). */
short LassoAddPoint(POINT p, BOOL skip);
/* The list's bounding box into the rubber rectangle, one pixel wider on
 * each side not at the image's edge when anti-aliasing. */
void LassoComputeBounds(POINT start, short imageWidth, short imageHeight, BOOL antiAlias);
void LassoFreePoints(void);
/* Drops the last point; the one before it becomes the last appended. */
void LassoDropLastPoint(void);
/* Point i of the list. */
POINT LassoPointAt(long index);

/* The closed point list drawn into a work mask of the rubber rectangle's
 * size (value 15 with fill, 255 without), its outer contour filled, and
 * combined with the old mask by the mode into width x height; the list is
 * consumed. New mask, or a negative code. */
short SelPolygonToMask(short old, short width, short height, short mode, BOOL fill, BOOL antiAlias);

/* The lasso tool's outline in progress. */
struct LassoToolState {
  BOOL active;      /* an outline is being collected */
  BOOL held;        /* the left button is down (freehand) */
  POINT start;      /* the outline's first point */
  POINT corner;     /* the last point added */
  POINT cursor;     /* the end of the rubber line from the corner */
  BOOL closing;     /* the closing line from start to cursor is shown */
  BOOL shown;       /* the lines are on the canvas */
  short mode;       /* the selection mode taken at the first press */
  BOOL snap;        /* Snap to Edge, read at the first press */
  HPEN pen;         /* dotted, while collecting or tracking */
  short half;       /* half the zoom factor when magnified, else 0 */
  HWND canvas;
  POINT lineEnd;    /* SelRubberLineTrack's end point, for its caller */
  POINT anchor;     /* SelRubberLineTrack's press point */
};
extern LassoToolState LassoTool;

/* Slot 1: the lasso tool's mouse and key handler. */
short CALLBACK SelLassoToolMouse(HWND canvas, UINT message, WPARAM wParam, short x, short y, LONG image);
/* A freehand (polygon 0) or closed (1) point list collected for another
 * tool; the list is left for the caller. 1. */
short SelLassoTrack(BOOL polygon, HWND canvas, UINT message, LPARAM lParam, LONG image);
/* A straight line (press point, end point, press point) into the list; the
 * end point in LassoTool.lineEnd. 1, or 0 when the list could not be made. */
short SelRubberLineTrack(HWND canvas, UINT message, POINT image);
/* Dotted R2_NOTXORPEN lines between image points through the half-pixel
 * offset; drawn twice they are gone. */
void LassoDrawLine(HWND canvas, POINT from, POINT to);
void LassoDrawPolyline(HWND canvas);

/* Snapping to edges. The display types of the pixel layout: 1 RGB, 2 one
 * byte, 3 indexed, 4 black and white, 11 CMYK. */
#define EDGE_ERR_NOPALETTE (-51)
/* Opens the row cursor on the active view's image at the point's row (and
 * for indexed images the 256-entry palette copy); 1 or a negative code. */
short EdgeSearchOpen(POINT p);
void EdgeSearchClose(void);
/* The eight neighbours of (x, y) with clamped borders into the sample
 * buffer; 1, or -1 when a row cannot be read. */
short EdgeSample3x3(short x, short y, short width, short height, short displayType, short channel,
                    short bytesPerPixel, const BYTE FAR *palette);
/* The Sobel strength of the sampled neighbourhood summed over the channels. */
LONG EdgeStrength(short displayType);
/* The point moved onto the strongest edge of the window around it. */
short EdgeSnapPoint(POINT FAR *p);
/* The Bresenham line from (x0, y0) to (x1, y1), both ends included. */
void LinePoints(short x0, short y0, short x1, short y1, POINT FAR *out, long FAR *count);
/* The chain of points following the strongest edge near the segment from a
 * to b added to the lasso's list (drawn unless noDraw); 1 or a code. */
short EdgeTraceSegment(POINT a, POINT b, BOOL noDraw);
