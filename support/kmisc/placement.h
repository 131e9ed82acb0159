/* Where KMISC places a dialog relative to a reference rectangle (the
 * reference window's, or the whole screen's), kept on the screen. */
#pragma once

#include <windows.h>

#define KM_PLACE_CENTRE 1
#define KM_PLACE_TOPLEFT 2
#define KM_PLACE_BOTTOMLEFT 3
#define KM_PLACE_TOPRIGHT 4
#define KM_PLACE_BOTTOMRIGHT 5

/* The new top-left corner of a w x h window for mode 1 to 5, raised to 0
 * and then lowered to screen size - window size; FALSE (nothing written)
 * for another mode. */
BOOL KmPlaceDialog(const RECT *ref, int w, int h, short mode, int screenW, int screenH, POINT *at);
