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
