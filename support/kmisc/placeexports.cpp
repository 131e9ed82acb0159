/* KMISC's dialog placement exports: a window moved, its size kept, to the
 * centre or a corner of its reference window or of the screen. */
#include "include/kmisc.h"
#include "kmiscint.h"
#include "placement.h"

extern "C" {

short KXMISCOMOVEDLG2(HWND hwnd, HWND ref, short mode) {
  if (!IsWindow(hwnd))
    return 0;
  int screenW, screenH;
  KmScreenSize(&screenW, &screenH);
  RECT r = {0, 0, screenW, screenH};
  if (ref && IsWindow(ref) && IsWindowVisible(ref))
    GetWindowRect(ref, &r);
  RECT own;
  GetWindowRect(hwnd, &own);
  POINT at;
  if (!KmPlaceDialog(&r, own.right - own.left, own.bottom - own.top, mode, screenW, screenH, &at))
    return 0;
  /* A child window's position is in its parent's client coordinates. */
  if ((GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
    ScreenToClient(GetParent(hwnd), &at);
  return (short)SetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

short KXMISCOMOVEDLG(HWND hwnd, short mode) { return KXMISCOMOVEDLG2(hwnd, GetParent(hwnd), mode); }

} // extern "C"
