/* Image > Transform > Distort: each corner of the selection moves freely
 * while the quadrilateral stays convex with its corners in order (the
 * pointer must lie strictly below the three lines through the other
 * corners, fixed at the press; else the corner stays at its last such
 * place). A release applies the distortion, unless Shift is held, so that
 * several corners can move before one apply. */
#include "xformframe.h"

#include "select.h"
#include "seltools.h"

#include "doc.h"
#include "docrows.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

namespace {

const LPCSTR kHandleCursor[8] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW,
                                 IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZENS};
/* The lines (from, to) through the other corners of each dragged corner. */
const BYTE kLines[4][3][2] = {{{1, 2}, {2, 3}, {1, 3}},
                              {{3, 0}, {2, 3}, {2, 0}},
                              {{3, 0}, {0, 1}, {3, 1}},
                              {{1, 2}, {0, 1}, {0, 2}}};

short Hover(POINT at) {
  const short h = XformHitCanvas(at);
  if (h == XFORM_NO_HANDLE)
    return 0;
  SetCursor(XformContext.handleCursor[h]);
  return 1;
}

void Move(HWND canvas, XFPOINT point, WPARAM) {
  point = XformDistortAccept(point);
  XformDistortMove(canvas, point);
  XformShowFrameReadout(point);
}

short Press(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  const short h = message == WM_LBUTTONDOWN ? XformHitCanvas(XformCanvasPoint(lParam)) : (short)XFORM_NO_HANDLE;
  if (h == XFORM_NO_HANDLE) {
    XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  x.anchor = x.lastValidPoint = x.points[h];
  x.dragHandle = h;
  XformBeginDrag(canvas, x.anchor, h);
  SelAutoScrollInit(canvas);
  SetCursor(x.handleCursor[h]);
  for (int i = 0; i < 3; i++) {
    LONG *l = x.edgeLine[i];
    XformLineThrough(x.points[kLines[h][i][0]], x.points[kLines[h][i][1]], &l[0], &l[1], &l[2]);
  }
  return 1;
}

short Release(HWND canvas, WPARAM keys) {
  XFORMCONTEXT &x = XformContext;
  ReleaseCapture();
  x.dragging = 0;
  if (keys & MK_SHIFT)
    return 1;
  XformToggleFrame(canvas, nullptr);
  if (XformEndDrag(canvas) < 0)
    XformToggleFrame(canvas, nullptr);
  return 1;
}

} // namespace

void XformLineThrough(XFPOINT p1, XFPOINT p2, LONG FAR *a, LONG FAR *b, LONG FAR *c) {
  *a = (LONG)p2.y - p1.y;
  *b = (LONG)p1.x - p2.x;
  *c = (LONG)p2.x * p1.y - (LONG)p2.y * p1.x;
}

BOOL XformBelowLine(LONG y, LONG x, LONG a, LONG b, LONG c) { return a * x + b * y + c < 0; }

XFPOINT XformDistortAccept(XFPOINT p) {
  XFORMCONTEXT &x = XformContext;
  for (const LONG *l : x.edgeLine)
    if (!XformBelowLine(p.y, p.x, l[0], l[1], l[2]))
      return x.lastValidPoint;
  x.lastValidPoint = p;
  return p;
}

void XformDistortMove(HWND canvas, XFPOINT pointer) {
  XFORMCONTEXT &x = XformContext;
  if (!x.frameErased)
    XformToggleFrame(canvas, nullptr);
  XFPOINT &c = x.points[x.dragHandle & 3];
  c.x = (short)(c.x + pointer.x - x.anchor.x);
  c.y = (short)(c.y + pointer.y - x.anchor.y);
  x.anchor = pointer;
  XformFrameFromCorners();
  XformToggleFrame(canvas, nullptr);
}

short XformBeginDistort(void) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.mask <= 0)
    return 1;
  for (int i = 0; i < 8; i++) {
    x.handleEnabled[i] = i < 4;
    x.handleCursor[i] = LoadCursor(0, kHandleCursor[i]);
  }
  x.applied = 0;
  x.view = view;
  x.doc = ViewGetDocId(view);
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  UpdateWindow(canvas);
  x.tracker = XformDistortTracker;
  x.state = XFORM_DISTORT;
  x.frame = XformSelectionRect();
  x.dragHandle = XFORM_NO_HANDLE;
  x.active = 1;
  XformToggleFrame(canvas, &x.frame);
  for (int i = 0; i < 8; i++)
    x.savedPoints[i] = x.points[i];
  return 1;
}

short XformDistortTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point) {
  static const XFORMTRACKOPS ops = {Hover, Move, Press, Release, FALSE};
  return XformTrackMessage(canvas, message, wParam, lParam, point, ops);
}
