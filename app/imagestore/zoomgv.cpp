/* The secondary zoom window, which this program leaves switched off: its
 * window and dialog procedures answer 0 to every message, so View command
 * 24662 finds no such window and its menu item stays unchecked, and the
 * window's hooks have nothing to do. */
#include "zoom.h"

LRESULT CALLBACK WNDPROCGV(HWND, UINT, WPARAM, LPARAM) { return 0; }

BOOL CALLBACK DLGPROCGV(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL ViewAuxRefreshPending(void) { return FALSE; }

void ViewAuxClose(void) {}
