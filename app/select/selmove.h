/* Moving the selection: the lift of the selected pixels into the floating
 * image and the move of the selection (with or without its pixels) by a
 * distance, one undo step for each run of moves of the same kind.
 *
 * Results are 16-bit: 1 on success, 0 when nothing was done (a refusal
 * already shown), a negative code on failure.
 */
#pragma once

#include <windows.h>

#include "undo.h"

/* The message shown when a move would leave no selected pixel on the
 * image. */
#define SEL_IDS_MOVE_OUTSIDE 5968

/* Lifts the view's selected pixels into the floating image (the hole
 * takes the background colour unless Preserve Image is on); 1 when
 * lifted or already lifted, else a negative code. */
short FloatMakeFromSelection(HWND view);
/* Moves the active view's selection by (dx, dy), its pixels with it when
 * the flag is set. */
short SelMoveBy(short dx, short dy, BOOL withImage);

/* The drag of the selection (drag type 8): program-wide while a drag runs.
 * Its feedback is DragImage (below). */
typedef struct tagSELMOVEDRAG {
  BOOL moving;         /* a selection drag is in progress */
  short kind;          /* the selection kind at the press */
  short type;          /* 8 the whole selection; 9 nothing under the pointer */
  BOOL withImage;      /* the pixels move, else only the marquee */
  POINT anchor, last;  /* image points of the press and the previous move */
  POINT lastPosition;  /* the point of the last move, used at the release */
  BOOL moved;
  short axis;          /* 0 none, 1 horizontal, 2 vertical (Ctrl) */
  BOOL crossDoc;       /* the pointer is over another view that can take it */
  HWND target;
  RECT rubber;         /* the dragged rectangle, image pixels, inclusive */
  short zoomMode, zoomFactor;
} SELMOVEDRAG;
extern SELMOVEDRAG SelMove;
/* The drag feedback owns the marquee (SelShowMarquee leaves it alone). */
extern BOOL SelDragInProgress;

/* The drag's feedback: with the pixels, bands of the zoomed selection
 * (for a mask also its zoomed mask and room for the image under it), each
 * below 64 KB; else the outline in a 1-bit bitmap of a memory DC; else
 * (no bands, no bitmap) the dashed frame. */
#define DRAG_MAX_BLOCKS 16
#define DRAG_PART_IMAGE 0
#define DRAG_PART_MASK 1
#define DRAG_PART_BACKGROUND 2
typedef struct tagDRAGBAND {
  HGLOBAL image, mask, background;
  short rows;                /* output rows */
} DRAGBAND;
typedef struct tagDRAGIMAGE {
  HWND view;
  HDC memory;
  HBITMAP bitmap, oldBitmap;
  short bitmapWidth, bitmapHeight;
  short blocks;              /* bands in use */
  DRAGBAND band[DRAG_MAX_BLOCKS];
  short bandRows, srcPerBand; /* output and source rows of a full band */
  short zoomMode, factor, channel;
  short source, srcX, srcY, srcWidth, srcHeight, srcBytes;
  short maskX, maskY;        /* the first column and row taken (reduced views) */
  short outWidth, outHeight, outBytes, outType;
  short image, mask, floating;
  HPALETTE palette;
  BOOL isMask;
  short selWidth, selHeight;
  short hiddenFloating;      /* the lifted floating image kept off the canvas */
} DRAGIMAGE;
extern DRAGIMAGE DragImage;
/* Builds the feedback of a drag of the view's selection. */
void DragImagePrepare(HWND view, HWND canvas, BOOL withImage);
/* The bands of the selection's pixels, zoomed; 1, or 0 when the frame is
 * to be used. */
short DragImageBuild(HWND view);
/* Fills band's rows of a part (image, mask or the image under the moved
 * place) from height source rows of width pixels at (x, y), zoomed by the
 * drag's factor; 1 or a negative code. */
short DragImageFillRows(short source, short x, short y, short height, short width, short part, short band);
/* Draws the bands or the bitmap at the dragged rectangle (inclusive image
 * corners). */
void DragImageDraw(HWND canvas, const RECT &rubber);
/* Frees the feedback; the view gets its floating image back. */
void DragImageFree(HWND view);

/* A press on the selection starts a drag of the whole selection. */
short SelStartMove(HWND canvas, UINT message, WPARAM keys, LPARAM lParam, LONG image);
/* The move tool's handler; it also takes the mouse of the other selection
 * tools while a selection drag runs. */
short CALLBACK SelMoveToolMouse(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image);

/* The handles of the move tool: 0 left middle, 1 top middle, 2 right
 * middle, 3 bottom middle, 4 top left, 5 top right, 6 bottom right, 7
 * bottom left; 8 inside the selection, 9 nothing. */
#define SEL_HANDLE_INSIDE 8
#define SEL_HANDLE_NONE 9
/* The message shown when a resize leaves no part on the image. */
#define SEL_IDS_RESIZE_OUTSIDE 5966

/* A resize by a handle: the rubber rectangle follows the handle's sides. */
typedef struct tagSELRESIZE {
  BOOL active;           /* a handle is being dragged */
  short handle;
  short width, height;   /* the inclusive size at the press */
  RECT rubber;           /* inclusive corners */
  POINT last, lastPosition;
  BOOL keepImage;        /* the pixels are resized, else the marquee */
  RECT bounds;           /* where the handle may go */
} SELRESIZE;
extern SELRESIZE SelResize;

/* The cursor resource over the inside of the selection and the one over
 * a view that can take the dragged selection. */
#define SEL_CURSOR_INSIDE_ID 11
#define SEL_CURSOR_DROP_ID 44
/* The cursor of a drag type: the sizing arrows over the handles (0 and 2
 * west-east, 1 and 3 north-south, 4 and 6 north-west, 5 and 7 north-east),
 * cursor 11 inside, the arrow elsewhere. */
void HandleSetCursor(HWND canvas, short type);
/* The drag type under a canvas point. */
short HandleHitTest(HWND view, POINT canvasPoint);
/* Draws (drawn again, erases) the selection's frame and its handles on
 * the canvas of the window (a view or its canvas), into dc when given;
 * nothing while SelHandleFrameHidden is set. The canvas paint draws it
 * into what it paints while the move tool is current. */
extern BOOL SelHandleFrameHidden;
void SelDrawHandleFrame(HWND window, HDC dc);
/* With the move tool current: the canvas painted at once without the
 * frame, then the frame drawn whole. */
void SelShowHandleFrame(HWND window);
/* The press on a handle, each move (Ctrl: aspect) and the release. */
void ResizeBegin(HWND canvas, short handle, WPARAM keys);
void ResizeTrack(HWND canvas, POINT p, BOOL aspect);
void ResizeEnd(HWND canvas);
/* Resizes the active view's selection to the rectangle: the pixels (the
 * floating image resized) or only the marquee (the mask resampled); 1, 0
 * when refused, or a negative code. */
short SelResizeTo(short left, short top, short width, short height, BOOL marqueeOnly);

/* Dropping the dragged selection with its pixels on another document's
 * view: as a new selection there, or pasted inside or outside the
 * selection it has (dialog 772 asks; the last choice is kept). */
#define SEL_DROP_NEW 1
#define SEL_DROP_INSIDE 2
#define SEL_DROP_OUTSIDE 3
extern short SelDropMode;
/* The question when the two palettes differ. */
#define SEL_IDS_PALETTES_DIFFER 5928
/* The image view (of the frame's MDI client) under a screen point, 0. */
HWND ViewUnderPoint(POINT screen);
/* During a drag of the pixels: whether the pointer lies over another
 * view that can take them; sets SelMove.crossDoc, SelMove.target and the
 * cursor (44 over such a view). */
BOOL CrossDocCheck(HWND canvas, POINT canvasPoint);
/* Moves the source canvas's selection with its pixels into the target
 * view at the screen point; nothing for a target of another type. */
void DropOnOtherView(HWND canvas, HWND target, POINT screen);
BOOL CALLBACK DropModeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The undo step of a drop, spanning both documents; 1 or a negative code
 * (shown). */
short CrossDocUndoBegin(HWND source, HWND target, short targetDoc, short sourceDoc);
short CALLBACK CrossDocUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);

/* The state a resize leaves pending: the selection before it, kept as
 * private copies, so that the next resize of the same document and kind
 * starts again from it rather than from the resized result. */
typedef struct tagSELPENDINGSIZE {
  HWND view;
  short doc;
  BOOL marqueeOnly;
  short mask, floating;  /* kept copies, -1 none */
  short x, y, width, height, kind, softMask;
  RECT marquee, selection;
} SELPENDINGSIZE;
extern SELPENDINGSIZE SelPendingSize;
/* A resize is pending. */
extern BOOL SelMovePending;
/* Saves the view's selection as the pending state, or, when one is
 * pending, puts it back into the document; 1 or a negative code. */
short SelSavePendingSize(HWND view, BOOL marqueeOnly);
/* Forgets the pending state, checking the selection it left. */
void SelCancelPendingMove(void);
