/* The bucket fill tool: its slot handler, the fill of one click, the
 * colour part of the floating fill and the owner of its undo step. */
#pragma once

#include <windows.h>

#include "undo.h"

short CALLBACK BucketToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The fill at an image point of the paint window's view: 1, 0 refused
 * or ignored, or the error shown. */
short BucketFill(HWND paint, POINT at);
/* A uniform buffer of the foreground colour in the type's pixel form; for
 * a view of one channel a copy of the image's rectangle whose shown
 * channel is the foreground's gray. Its id or an error. */
short BucketMakeColorImage(short doc, HWND view, short type, short x, short y, short width, short height);
short CALLBACK BucketUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
