/* Moving the selection: the lift of the selected pixels into the floating
 * image and the move of the selection (with or without its pixels) by a
 * distance, one undo step for each run of moves of the same kind.
 *
 * Results are 16-bit: 1 on success, 0 when nothing was done (a refusal
 * already shown), a negative code on failure.
 */
#pragma once

#include <windows.h>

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
 * The feedback is the dashed frame of the dragged rectangle. */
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

/* A press on the selection starts a drag of the whole selection. */
short SelStartMove(HWND canvas, UINT message, WPARAM keys, LPARAM lParam, LONG image);
/* The move tool's handler; it also takes the mouse of the other selection
 * tools while a selection drag runs. */
short CALLBACK SelMoveToolMouse(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image);
