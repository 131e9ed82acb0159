/* The scroll position of any view: the full-screen view has no scroll
 * bars, so the program keeps its positions itself. */
#include "uihelpers.h"

#include "standins.h"

int WndGetScrollPos(HWND window, int bar) {
  if (window && window == ViewFullScreenWindow())
    return ViewFullScreenScroll(bar);
  return GetScrollPos(window, bar);
}
