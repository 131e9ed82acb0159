/* The scroll position of any view. Full screen keeps the view window with
 * its scroll bars (the frame is moved so that they lie off the screen), so
 * the bars themselves hold the positions in every mode. */
#include "uihelpers.h"

int WndGetScrollPos(HWND window, int bar) { return GetScrollPos(window, bar); }
