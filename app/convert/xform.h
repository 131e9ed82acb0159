/* Geometric transforms: the one transform context of the program, integer
 * trigonometry in whole degrees, the rotation engines (quarter and half
 * turns in tiles, arbitrary angles in pinned bands with nearest, bilinear
 * or bicubic sampling) and the column cache the vertical engines walk.
 *
 * Angles are whole degrees, positive clockwise on the screen (image y
 * grows downward). Source positions are 16.16 fixed point.
 */
#pragma once

#include "bufstore.h"

#include <windows.h>

/* Transform states. */
#define XFORM_ROTATE_DEGREE 0
#define XFORM_ROTATE_FREE 1
#define XFORM_RESIZE_DIALOG 2
#define XFORM_RESIZE_FREE 3
#define XFORM_SKEW 4
#define XFORM_PERSPECTIVE 5
#define XFORM_DISTORT 6
#define XFORM_RESAMPLE 7
#define XFORM_LEVEL_V 8
#define XFORM_LEVEL_H 9

typedef struct tagXFPOINT {
  short x, y;
} XFPOINT;

typedef struct tagXFRECT {
  short left, top, right, bottom;
} XFRECT;

typedef short(FAR *XFORMTRACKER)(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);

/* The untransformed selection kept for repeated drags and Undo. */
typedef struct tagXFSAVEDSEL {
  short mask, floating;
  short x, y, width, height;
  short kind;
} XFSAVEDSEL;

/* The pending transform: one record for the whole program. */
typedef struct tagXFORMCONTEXT {
  short state;
  short active;
  XFORMTRACKER tracker;
  short applied;
  short dragging;
  short doc;
  HWND view;
  short imageWidth, imageHeight;
  XFPOINT points[8];
  XFPOINT savedPoints[8];
  short handleEnabled[8];
  HCURSOR handleCursor[8];
  XFRECT frame;
  XFRECT dragLimit;
  short direction, savedDirection;
  short angle, savedAngle;
  short cornerAngle[4], savedCornerAngle[4];
  short centreX, centreY;
  XFRECT startRect;
  XFSAVEDSEL savedSelection;
  short savedFloatingFlag;
  XFRECT savedSecondary;
  short savedImage;
  float savedResX, savedResY;
  XFRECT extent;
  short undoStateAtStart;
  XFPOINT anchor;
  short dragHandle;
  short lastPointerAngle;
  XFPOINT savedScroll;   /* the view's scroll position of a whole-image transform */
  RECT dragClient;       /* the canvas's client rectangle at the press */
  short dragScrolls;     /* 1 horizontally, 2 vertically */
  short startWidth, startHeight; /* Resize Freely: the frame's at the start */
  XFPOINT lastValidPoint;        /* Distort: the last convex position */
  LONG edgeLine[3][3];           /* Distort: A, B, C of three lines */
  short frameErased;             /* the scrolling loop erased the frame */
} XFORMCONTEXT;
extern XFORMCONTEXT XformContext;

/* Integer trigonometry: 16,384 x sin and tan of whole degrees. */
extern const short XformSinTable[91];
extern const short XformTanTable[46];
short XformSin(short degrees);
short XformCos(short degrees);
short XformAtanIndex(LONG ratio);
short XformPointAngle(short cx, short cy, DWORD point);
void XformRotateCorners(const XFRECT FAR *rect, XFPOINT FAR *points, short cx, DWORD angleAndCy);

/* Arbitrary angles: Fair and Good, and Best through the bicubic kernel. */
short XformRotateArbitrary(short dest, short source, short destMask, short sourceMask, short angle, short quality,
                           short unused, XFRECT FAR *extent);
short XformRotateBest(short dest, short source, short destMask, short sourceMask, short angle, short quality,
                      short unused, XFRECT FAR *extent);

/* Exact turns. The header is the source's (BufGetHeader), by pointer. */
short XformRotateQuarter(short dest, short source, BOOL clockwise, WORD progressBase, const WORD FAR *header);
short XformRotateHalf(DWORD sourceAndDest, const WORD FAR *header, WORD progressBase);
short XformQuarterInMemory(short dest, short source, BOOL clockwise, const WORD FAR *header, WORD progressBase,
                           BOOL perRow, LONG progressStart, LONG progressAmount);
void XformQuarterTableCw(WORD FAR *table, short columns, short rows, short p);
void XformQuarterTableCcw(WORD FAR *table, short columns, short rows, short p);
void XformGatherPixels(LPBYTE out, const BYTE FAR *in, const WORD FAR *table, WORD count, short p);

/* The column cache of the vertical engines: a ring of e column buffers of
 * a band of a rows (a x p bytes each), column k in slot k mod e, and the
 * caller's counter of the next column not yet cached. */
void XformColumnFetch(ROWCURSOR FAR *cursor, short rows, short columns, short p, short column, short FAR *next,
                      short ring, LPBYTE dest, LPBYTE buffers, LPBYTE FAR *rowTable);
void XformColumnFetchByte(ROWCURSOR FAR *cursor, short rows, short columns, short column, short FAR *next, short ring,
                          LPBYTE dest, LPBYTE buffers, LPBYTE FAR *rowTable);
short XformColumnStore(ROWCURSOR FAR *cursor, short rows, short columns, short p, short column, short ring,
                       const BYTE FAR *source, LPBYTE buffers, LPBYTE FAR *rowTable);
short XformColumnStoreByte(ROWCURSOR FAR *cursor, short rows, short columns, short column, short ring,
                           const BYTE FAR *source, LPBYTE buffers, LPBYTE FAR *rowTable);

/* Distort: the frame's four corners (relative to the smallest x and y),
 * the projective mapping from the unit square onto them and its adjugate. */
typedef struct tagXFDISTORT {
  double x[4], y[4];
  double a, b, c, d, e, f, g, h; /* forward */
  double inv[9];                 /* adjugate, row by row */
} XFDISTORT;
void XformDistortCoefficients(XFDISTORT FAR *corners);
short XformDistort(short source, short dest, short sourceMask, DWORD typeAndMask);

/* Skew by the frame's corners: rows (H, the top or bottom edge moved) or
 * columns (V); both masks are required. */
short XformSkewH(short source, short dest, short sourceMask, short destMask, short type);
short XformSkewV(short source, short dest, short sourceMask, short destMask, short type);

/* Perspective by the frame's corners: rows inset (H) or columns (V), at
 * each quality; the engine contract, both masks required. */
short XformPerspectiveFairH(short source, short dest, short sourceMask, DWORD typeAndMask);
short XformPerspectiveGoodH(short source, short dest, short sourceMask, DWORD typeAndMask);
short XformPerspectiveBestH(short source, short dest, short sourceMask, DWORD typeAndMask);
short XformPerspectiveFairV(short source, short dest, short sourceMask, DWORD typeAndMask);
short XformPerspectiveGoodV(short source, short dest, short sourceMask, DWORD typeAndMask);
short XformPerspectiveBestV(short source, short dest, short sourceMask, DWORD typeAndMask);

/* The whole image of the view's document turned by the angle into the
 * frame (corners as x | y << 16); 1 or a negative code, reported except
 * -10. */
short XformRotateImage(HWND view, DWORD bottomRight, DWORD topLeft, short angle);
