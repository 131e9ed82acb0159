/* Rulers of the image views and the brush-shape editor's shape files.
 *
 * A ruler's layout (label step, tick spacings and levels) depends only on
 * the pixels per unit, the zoom and the label room, so each view keeps the
 * last one in its ruler cache and computes it again only when that key
 * changes. Brush-shape files are a 16-byte header and rows of 8-bit
 * coverage values; they load as black-and-white 8-bit buffers. */
#pragma once

#include <windows.h>

/* Ruler window child ids. */
#define RULER_CORNER 1
#define RULER_HORIZONTAL 2
#define RULER_VERTICAL 3

#define RULER_MAX_LEVELS 6

/* The ruler cache: the key and the layout computed for it. */
typedef struct tagRULERLAYOUT {
  float pixelsPerUnit;  /* key: before any reduction */
  short zoomMode;       /* key: ZOOM_... */
  short zoomFactor;     /* key */
  short unit;           /* key: UNIT_... */
  short labelRoom;      /* key: widest label in pixels, with its margin */
  LONG labelStep;       /* label step in units, 0 while the cache is empty */
  float labelPixels;    /* label step in pixels (image pixels when magnified) */
  float tickPixels;     /* smallest tick step, likewise */
  short levels;         /* tick levels below the labels */
  short levelTicks[RULER_MAX_LEVELS]; /* smallest ticks between two ticks of each level */
} RULERLAYOUT, FAR *LPRULERLAYOUT;

/* The block a view keeps while its rulers are shown: the layout first, so
 * that the cache functions take the block, and whether showing the rulers
 * grew the window (hiding them shrinks it only then). */
typedef struct tagRULERCACHE {
  RULERLAYOUT layout;
  BOOL windowGrown;
} RULERCACHE, FAR *LPRULERCACHE;

/* View > Rulers: 4616 shows and 4617 hides the rulers of the active view
 * (the corner box, child 1, and the bordered horizontal and vertical
 * rulers, children 2 and 3, of class "LVRuler"); 1, or 0 without an
 * active view or when the rulers cannot be made. */
short RulerCommand(WORD command);
/* The procedure of class "LVRuler": painting, and on the corner box the
 * drag that sets the origin and the double click that resets it. */
LRESULT CALLBACK WNDPROCRULER(HWND ruler, UINT message, WPARAM wParam, LPARAM lParam);
/* Draws the view's horizontal (RULER_HORIZONTAL) or vertical ruler into
 * dc: ticks, labels from the origin, the white inner edge and the mark;
 * nothing but the edge and the mark without a document. */
void RulerPaint(HWND view, HDC dc, short id);
/* Draws the corner box: black and white edges and two dotted marks. */
void RulerPaintCorner(HWND corner, HDC dc);
/* An XOR cross-hair through canvas point (x, y) of the view (drawing it
 * again erases it); inside the canvas the position readout shows the
 * image point and the mouse cursor is hidden, outside it is shown. */
void RulerCrossHair(POINT point, HWND view);

/* Every image view with rulers takes the unit (0 to 5) and repaints its
 * two rulers; 1, or 0 for another unit. */
short RulerSetUnit(short unit);
/* A dotted mark across the horizontal ruler at x (RulerDrawMarkV) or the
 * vertical ruler at y (RulerDrawMarkH): every second pixel XOR light gray,
 * so that drawing it again erases it; nothing for a negative position. */
void RulerDrawMarkV(HDC dc, int x);
void RulerDrawMarkH(HDC dc, int y);
/* Moves the cursor marks of the active view's rulers to canvas column x
 * and row y (-1 none), painting pending rulers first. */
void RulerMoveMarks(HWND view, short y, short x);
/* The corner box's release at canvas point (x, y): a coordinate inside the
 * canvas sets the view's origin to the image column (row) under it, one
 * outside leaves it; the program-wide origin takes the view's. */
void RulerSetOriginAt(HWND view, int x, int y);
/* The active view's origin and the program-wide origin become 0. */
void RulerResetOrigin(void);
/* Repaints (erasing) the chosen ruler windows of the view. */
void RulerInvalidate(HWND view, BOOL corner, BOOL horizontal, BOOL vertical);

/* Pixels per unit for a unit 0 to 5 at a resolution in dots per inch; 0
 * for another unit. */
float RulerPixelsPerUnit(short unit, float dpi);
/* The label room: the wider of the image width's and the image height's
 * label in whole units ("%d"), each in characters of the given size plus 2
 * pixels. */
short RulerLabelRoom(float pixelsPerUnit, short width, short height, short charW, short charH);
/* Computes the layout for the key into layout. */
void RulerComputeLayout(LPRULERLAYOUT layout, float pixelsPerUnit, short zoomMode, short zoomFactor,
                        short unit, short labelRoom);
/* The layout for the key, from the cache block when its key matches, else
 * computed and stored there; null when the block cannot be locked. Pair
 * with GlobalUnlock. */
LPRULERLAYOUT RulerCachedLayout(HGLOBAL cache, float pixelsPerUnit, short zoomMode, short zoomFactor,
                                short unit, short labelRoom);

/* Brush-shape files (dimensions 1 to 80). Loading gives a new 8-bit
 * buffer whose bytes are 0 or 255, or 0 after showing why; saving writes
 * the buffer's rows into a temporary file beside path that replaces it
 * only when complete: 1, or 0 after showing why with the old file kept. */
#define BRUSH_SHAPE_MAX 80
short BrushShapeLoad(HWND owner, LPCSTR path);
short BrushShapeSave(HWND owner, LPCSTR path, short buffer);
