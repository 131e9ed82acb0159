/* The mouse handler of Rotate Freely: a corner handle dragged turns the
 * frame about the centre by the angle the pointer sweeps, in whole
 * degrees, and every release rotates the untransformed selection again.
 * A press elsewhere, a right press or a press in another document's view
 * ends the transform. While the pointer is outside the canvas the view
 * scrolls toward it. */
#include "xformframe.h"

#include "select.h"
#include "seltools.h"

#include "status.h"
#include "tooldisp.h"
#include "view.h"
#include "stroke.h"

namespace {

constexpr int kIdsDegrees = 1004;

void ShowAngle(void) {
  const XFORMCONTEXT &x = XformContext;
  StatusShowRect(x.centreX, x.centreY, x.angle, kIdsDegrees, 1);
}

POINT CanvasPoint(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

/* Moves the corners to the pointer's angle; the frame is erased first
 * unless it already is, and drawn again after. */
void TurnTo(HWND canvas, XFPOINT pointer, bool erase) {
  XFORMCONTEXT &x = XformContext;
  if (erase)
    XformToggleFrame(canvas, nullptr);
  const short c = XformPointAngle(x.centreX, x.centreY, MAKELONG(pointer.x, pointer.y));
  short a = (short)(x.angle + c - x.lastPointerAngle);
  if (a >= 180)
    a = (short)(a - 360);
  else if (a < -180)
    a = (short)(a + 360);
  x.angle = a;
  XformRotateCorners(&x.startRect, x.points, x.centreX, MAKELONG(a, x.centreY));
  XformFrameFromCorners();
  XformToggleFrame(canvas, nullptr);
  x.lastPointerAngle = c;
  SetCursor(XformClassCursor(c));
  ShowAngle();
}

bool MouseWaiting(void) {
  MSG m;
  return PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) != 0;
}

/* Scrolls while the pointer stays outside the client rectangle and the
 * view can still scroll toward it. */
void AutoScroll(HWND canvas, POINT at) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ToolViewOf(canvas);
  POINT last = at;
  for (bool first = true; x.dragging; first = false) {
    if (PtInRect(&x.dragClient, at))
      return;
    const short directions = SelAutoScrollDirections(view, at, &x.dragClient);
    if (!directions && !first && at.x == last.x && at.y == last.y)
      return;
    if (!directions)
      return;
    XformToggleFrame(canvas, nullptr);
    SelAutoScrollStep(canvas, at, &x.dragClient, directions);
    POINT image;
    ToolClientToImage(view, at, &image);
    TurnTo(canvas, XFPOINT{(short)image.x, (short)image.y}, false);
    if (MouseWaiting())
      return;
    last = at;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
  }
}

short Press(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  const short h = message == WM_LBUTTONDOWN ? XformHitCanvas(CanvasPoint(lParam)) : (short)XFORM_NO_HANDLE;
  if (h == XFORM_NO_HANDLE) {
    XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  x.anchor = x.points[h];
  x.dragHandle = h;
  XformBeginDrag(canvas, x.anchor, h);
  SelAutoScrollInit(canvas);
  SetCursor(XformClassCursor(x.cornerAngle[h]));
  ShowAngle();
  x.lastPointerAngle = XformPointAngle(x.centreX, x.centreY, MAKELONG(x.points[h].x, x.points[h].y));
  return 1;
}

short Release(HWND canvas) {
  XFORMCONTEXT &x = XformContext;
  XformToggleFrame(canvas, nullptr);
  ReleaseCapture();
  x.dragging = 0;
  short r = XformEndDrag(canvas);
  if (r < 0 || !x.applied) {
    XformToggleFrame(canvas, nullptr);
    return 1;
  }
  XformCornerAnglesFromPoints();
  XformRotatedBounds(&x.startRect, x.points, &x.frame, x.angle);
  XformRotateSelection(x.view, MAKELONG(x.frame.right, x.frame.bottom), MAKELONG(x.frame.left, x.frame.top), x.angle,
                       FALSE);
  return 1;
}

} // namespace

void XformRotateMove(HWND canvas, XFPOINT pointer) { TurnTo(canvas, pointer, true); }

short XformRotateTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ToolViewOf(canvas);
  if (!view || ViewGetDocId(view) != x.doc) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
      XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
    if (!x.dragging) {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(canvas, &at);
      const short h = XformHitCanvas(at);
      if (h != XFORM_NO_HANDLE)
        SetCursor(XformClassCursor(x.cornerAngle[h]));
    }
    return 0;
  case WM_MOUSEMOVE: {
    if (x.dragging) {
      XformRotateMove(canvas, point);
      AutoScroll(canvas, CanvasPoint(lParam));
      return 1;
    }
    const short h = XformHitCanvas(CanvasPoint(lParam));
    if (h == XFORM_NO_HANDLE)
      return 0;
    SetCursor(XformClassCursor(x.cornerAngle[h]));
    return 1;
  }
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    return x.dragging ? 1 : Press(canvas, message, wParam, lParam);
  case WM_LBUTTONUP:
    return x.dragging ? Release(canvas) : 0;
  default:
    return 0;
  }
}
