/* The hand tool (tool 19): a left drag on the canvas moves the image with
 * the mouse, scrolling the view by each step of the drag. Pending mouse
 * moves are folded into one, so that a slow repaint never lags behind. */
#include "zoomcmd.h"

#include "tooldisp.h"
#include "view.h"
#include "zoom.h"

namespace {

struct HandDrag {
  BOOL on;
  HWND canvas;
  POINT last; /* canvas point of the last step */
} gHand;

POINT PointOf(LPARAM l) { return POINT{(short)LOWORD(l), (short)HIWORD(l)}; }

/* The point of the newest mouse move waiting for the canvas, the others
 * taken from the queue. */
POINT NewestMove(HWND canvas, POINT at) {
  MSG m;
  while (PeekMessage(&m, canvas, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
    at = PointOf(m.lParam);
  return at;
}

} // namespace

short CALLBACK HandToolMouse(HWND canvas, UINT message, WPARAM, LPARAM point, LONG) {
  HWND view = ToolViewOf(canvas);
  if (!view)
    return 0;
  switch (message) {
  case WM_LBUTTONDOWN:
    if (ViewGetInfo(view, 14) <= 0 && ViewGetInfo(view, 15) <= 0) {
      MessageBeep(0);
      return 0;
    }
    gHand.on = TRUE;
    gHand.canvas = canvas;
    gHand.last = PointOf(point);
    SetCapture(canvas);
    return 1;
  case WM_MOUSEMOVE: {
    if (!gHand.on || gHand.canvas != canvas)
      return 0;
    POINT at = NewestMove(canvas, PointOf(point));
    short dx = (short)(gHand.last.x - at.x), dy = (short)(gHand.last.y - at.y);
    gHand.last = at;
    if (dx || dy)
      SendMessage(view, WM_USER, VIEW_SB_DELTARULERS, MAKELONG((WORD)dx, (WORD)dy));
    return 1;
  }
  case WM_LBUTTONUP:
    if (!gHand.on)
      return 0;
    gHand.on = FALSE;
    if (GetCapture() == canvas)
      ReleaseCapture();
    if (HandToolAlignAll)
      ZoomSyncViews(view, FALSE);
    return 1;
  default:
    return 0;
  }
}
