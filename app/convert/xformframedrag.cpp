/* The end of a drag of the frame: the untransformed selection saved at the
 * first apply and put back before every later one, then the transform
 * applied again from it; the canvas input of a pending transform, which
 * goes to the state's tracker; and what the trackers share: the scrolling
 * loop while the pointer is outside the canvas and the frame's read-out. */
#include "xformframe.h"

#include "select.h"

#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "seltools.h"
#include "status.h"
#include "stroke.h"
#include "tooldisp.h"
#include "view.h"

// Only the first drag saves the source; each later one puts it back first, so results never
// compound. Just the save can make r negative, since the restore path leaves it at 1.
short XformEndDrag(HWND canvas) {
  XFORMCONTEXT &x = XformContext;
  short r = 1;
  if (x.applied)
    XformRestoreSource(x.view);
  else
    r = XformSaveSource();
  if (r < 0) {
    XformMarkUndoEmpty();
    // The dragged frame is kept in old so that the repaint covers it as well as the frame put back
    // on the selection.
    const XFRECT old = x.frame;
    x.frame = XformSelectionRect();
    if (x.state >= XFORM_RESIZE_DIALOG && x.state <= XFORM_RESAMPLE) {
      x.direction = 0;
      XformSetCornersFromRect(&x.frame);
      XformRepaintWithMargin(x.view, &old, &x.frame);
    } else {
      x.angle = 0;
      XformRotateCorners(&x.startRect, x.points, x.centreX, MAKELONG(0, x.centreY));
      XformCornerAnglesFromPoints();
    }
    ErrShowCode(canvas ? canvas : x.view, r, 0, 0);
    return r;
  }
  // Set before the apply, so the next drag end takes the restore branch even if XformApply fails.
  x.applied = 1;
  if (x.state >= XFORM_RESIZE_DIALOG && x.state <= XFORM_RESAMPLE)
    return XformApply(x.view, x.frame.left, x.frame.top, x.frame.right, x.frame.bottom);
  return 1;
}

short XformToolInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image) {
  if (!XformContext.active || !XformContext.tracker)
    return 0;
  // Going through short keeps the sign: a low word of 0xFFFB is x = -5, a point left of the image.
  XFPOINT p = {(short)LOWORD(image), (short)HIWORD(image)};
  return XformContext.tracker(window, message, wParam, lParam, p);
}

POINT XformCanvasPoint(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

void XformShowFrameReadout(XFPOINT pointer) {
  const XFRECT &f = XformContext.frame;
  RECT frame = {f.left, f.top, f.right, f.bottom};
  StatusShowRect(pointer.x, pointer.y, (LPARAM)(const RECT FAR *)&frame, 0, 5);
}

// Scrolls and moves in turn until the pointer is back inside dragClient, no direction is left to
// scroll, the drag ends or a mouse message waits.
void XformDragScroll(HWND canvas, POINT at, WPARAM keys, XFORMMOVEPROC move) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ToolViewOf(canvas);
  while (x.dragging) {
    if (PtInRect(&x.dragClient, at))
      return;
    const short directions = SelAutoScrollDirections(view, at, &x.dragClient);
    if (!directions)
      return;
    // The frame comes off before the canvas scrolls; frameErased then tells the move callback that
    // it is already gone.
    XformToggleFrame(canvas, nullptr);
    SelAutoScrollStep(canvas, at, &x.dragClient, directions);
    POINT image;
    ToolClientToImage(view, at, &image);
    x.frameErased = 1;
    move(canvas, XFPOINT{(short)image.x, (short)image.y}, keys);
    x.frameErased = 0;
    MSG m;
    // PM_NOREMOVE leaves the message queued, so the normal dispatch still delivers the move or
    // button release.
    if (PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
      return;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
  }
}

short XformTrackMessage(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point,
                        const XFORMTRACKOPS &ops) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ToolViewOf(canvas);
  if (!view || ViewGetDocId(view) != x.doc) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
      XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  switch (message) {
  case WM_KEYUP:
    if (!ops.keyUp)
      return 0;
    [[fallthrough]];
  case WM_KEYDOWN: {
    if (x.dragging)
      return 1;
    // A key message carries no pointer position in lParam, so the cursor is asked for it.
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
    return ops.hover(at);
  }
  case WM_MOUSEMOVE:
    if (!x.dragging)
      return ops.hover(XformCanvasPoint(lParam));
    ops.move(canvas, point, wParam);
    XformDragScroll(canvas, XformCanvasPoint(lParam), wParam, ops.move);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    // A second button pressed during a drag is swallowed and cannot start another.
    return x.dragging ? 1 : ops.press(canvas, message, wParam, lParam);
  case WM_LBUTTONUP:
    return x.dragging ? ops.release(canvas, wParam) : 0;
  default:
    return 0;
  }
}
