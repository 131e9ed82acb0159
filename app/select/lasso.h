/* The lasso's point list (one at a time, program-wide) and the polygon
 * fill that turns a closed list into a mask. */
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

/* The closed point list drawn into a work mask of the rubber rectangle's
 * size (value 15 with fill, 255 without), its outer contour filled, and
 * combined with the old mask by the mode into width x height; the list is
 * consumed. New mask, or a negative code. */
short SelPolygonToMask(short old, short width, short height, short mode, BOOL fill, BOOL antiAlias);
