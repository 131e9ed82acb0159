/* The selection tools' shared state: the input layer (modes, clamp bounds,
 * auto-scroll, arrow keys), the drag of the shape tools with its rubber
 * rectangle, and the shape commit with its mask builders. */
#pragma once

#include <windows.h>

/* Selection cursor kinds: the modes, then moving. */
#define SEL_CURSOR_NEW 0
#define SEL_CURSOR_ADD 1
#define SEL_CURSOR_SUBTRACT 2
#define SEL_CURSOR_INTERSECT 3
#define SEL_CURSOR_MARQUEE 14
#define SEL_CURSOR_MOVE 15

/* Shape states of a drag. */
#define SEL_DRAG_NONE 0
#define SEL_DRAG_RECT 1
#define SEL_DRAG_SQUARE 2
#define SEL_DRAG_ELLIPSE 3
#define SEL_DRAG_CIRCLE 4
#define SEL_DRAG_LINE 5
#define SEL_DRAG_RUBBER 7

/* Shape types of a commit. */
#define SEL_SHAPE_RECT 1
#define SEL_SHAPE_ELLIPSE 2
#define SEL_SHAPE_POLYGON 3

/* Tool ids of the shape tools. */
#define SEL_TOOL_RECT 1
#define SEL_TOOL_ELLIPSE 3
#define SEL_TOOL_LINE 5

typedef struct tagSELINPUT {
  short ribbonMode;    /* 0..3, [UI] SelectMode */
  short effectiveMode; /* chosen by SelUpdateCursor for the next press */
  RECT bounds;         /* SelClampPoint's, inclusive */
  RECT boundary;       /* auto-scroll: the canvas less one pixel */
  short directions;    /* 1 horizontal, 2 vertical */
  BOOL eraseOnly, skipErase, nothingScrolled;
  short arrowSteps;    /* 0..10 */
  BOOL arrowDown;
  POINT tracked;       /* the image point the feedback last followed */
} SELINPUT;
extern SELINPUT SelInput;

typedef struct tagSELDRAG {
  short state;       /* SEL_DRAG_... */
  short mode;        /* the selection mode of the press */
  POINT anchor, last;
  BOOL free, constrain, line, vertical, moved, magnified;
  short fixedW, fixedH;    /* whole pixels */
  float warnW, warnH;      /* as read at the press */
  short clippedW, clippedH;
} SELDRAG;
extern SELDRAG SelDrag;
/* The rubber rectangle: corner 1 fixed, corner 2 following (image). */
extern POINT SelRubber[2];
RECT SelNormalised(const POINT corners[2]);

void SelSetCursor(HWND canvas, short kind);
void SelShowModeOnRibbon(short mode);
void SelClampPoint(HWND view, POINT *point, UINT message);
void SelAutoScrollInit(HWND canvas);
short SelAutoScrollDirections(HWND view, POINT p, const RECT *boundary);
void SelAutoScrollStep(HWND canvas, POINT p, const RECT *boundary, short directions);
short SelArrowKeys(HWND canvas, UINT message, WPARAM key, LPARAM keyData);
/* A tool's feedback for an image point of its drag: erases the last
 * unless skipErase is set, draws the new unless eraseOnly is set. */
/* The canvas point lies within the auto-scroll boundary. */
BOOL SelInsideBoundary(POINT p);
typedef void (*SELTRACKPROC)(HWND canvas, POINT image);
/* Scrolls the view while the drag's pointer stays outside the canvas,
 * the feedback following each step; every pass scrolls or ends. moved is
 * the tool's moved-since-the-press flag. */
void SelAutoScrollLoop(HWND canvas, POINT image, POINT canvasPoint, BOOL *moved, SELTRACKPROC track);
/* The arrow key across a single-line drag moves the line by the key's
 * steps, the pointer going to cursor (screen); FALSE when no such drag
 * takes the key. */
BOOL SelLineArrowKey(HWND canvas, WPARAM key, POINT cursor);
void SelRubberRectBegin(HWND canvas, POINT image);
void SelRubberRectTrack(POINT image, HWND canvas);
void SelRubberRectEnd(POINT image, HWND canvas);

/* Feedback: the dashed frame (PATINVERT, or PATCOPY without invert) and
 * the dotted ellipse (R2_NOTXORPEN); each drawn twice is gone. */
void SelDrawRubberRect(HWND canvas, const POINT corners[2], HBRUSH brush, BOOL invert, POINT origin);
void SelDrawRubberEllipse(HWND canvas);
POINT SelConstrainPoint(POINT anchor, POINT p, BOOL line);
void SelCentredRect(POINT anchor, POINT p, const RECT *bounds);
void SelLineFixed(POINT p);

/* Shape commit. */
short SelCommitShape(HWND canvas, short mode, short shape);
short SelMakeRectMask(short old, short width, short height, short mode);
short SelBuildEllipseMask(short old, short width, short height, short mode, BOOL antiAlias);
/* One point of an ellipse's quarter: x, y and its coverage. */
typedef struct tagELLIPSEPOINT {
  short x, y;
  BYTE coverage;
} ELLIPSEPOINT;
/* The quarter points of the ellipse in a0 x b0 into list (room for
 * capacity); their count. */
long EllipseQuarterPoints(short a0, short b0, ELLIPSEPOINT *list, long capacity, BOOL antiAlias);
/* The points a quarter of an a0 x b0 ellipse can have. */
long EllipseListSize(short a0, short b0);
short EllipseFillMask(short mask, short w, short h, short dx0, short dy0, short combine, const ELLIPSEPOINT *list,
                      long count, BOOL antiAlias);

/* The magic wand's ribbon page: its dialog template and procedure. */
#define WAND_PAGE_ID 326
BOOL CALLBACK WandPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
/* The move tool's ribbon page: its template id and dialog procedure. */
#define IDD_MOVEPAGE 482
BOOL CALLBACK MovePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The page's corners and size of the selection (items 121, 122) and the
 * enabling of its controls. */
void MoveRibbonShowInfo(HWND dialog);
#define SEL_IDS_PAGE_CORNERS 5976      /* "(%d, %d)-(%d, %d)" */
#define SEL_IDS_PAGE_CORNERS_UNIT 5977 /* "(%s, %s)-(%s, %s)" */
#define SEL_IDS_PAGE_SIZE 5978         /* "Width: %d, Height: %d" */
#define SEL_IDS_PAGE_SIZE_UNIT 5979    /* "Width: %s, Height: %s" */
#define SEL_IDS_PAGE_NONE 5980         /* "No selection" */
/* Move To (dialogs 765 and 766): the new place relative to the ruler
 * origin, in pixels, and the range it may take. */
typedef struct tagMOVEDIALOG {
  float newX, newY, startX, startY;
  short width, height, imageWidth, imageHeight;
  float minX, minY, maxX, maxY;
  float xRes, yRes;
  short entryUnit;
  BOOL filling;        /* the fields are being written: their changes are not read */
} MOVEDIALOG;
extern MOVEDIALOG MoveDialog;
BOOL CALLBACK MoveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void MoveDialogInit(HWND dialog);
void MoveDialogShowRange(HWND dialog);
