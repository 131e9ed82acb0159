/* Image > Resize > Resize Freely: eight handles around the selection move
 * the frame's edges, the corners held to the starting proportions while
 * Shift is down, and every release resizes the untransformed selection to
 * the frame through XformApply. */
#include "xformframe.h"

#include "select.h"
#include "seltools.h"

#include "doc.h"
#include "docrows.h"
#include "status.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// The whole drag lives in XformContext: XformBeginFreeResize fills it and installs the tracker,
// which passes messages on to XformTrackMessage with the four handlers below. Press takes the
// handle's own point as anchor, each Move shifts the frame's edges by the distance from the anchor
// and then advances it, and Release leaves the result to XformEndDrag. The frame is drawn by
// toggling, so it has to be erased before the rectangle changes and toggled again afterwards.
const LPCSTR kHandleCursor[8] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW,
                                 IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZENS};

/* Left, top, right and bottom moved by each handle. */
const BYTE kMoves[8][4] = {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1},
                           {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void Move(HWND canvas, XFPOINT point, WPARAM keys) {
  XformFreeResizeMoveHandle(canvas, XformClampPoint(point), (keys & MK_SHIFT) != 0);
  const XFRECT &f = XformContext.frame;
  StatusShowRect(f.left, f.top, f.right, f.bottom, 3);
}

/* The hover answer: the handle's cursor over an enabled handle. */
short Hover(POINT at) {
  const short h = XformHitCanvas(at);
  if (h == XFORM_NO_HANDLE)
    return 0;
  SetCursor(XformContext.handleCursor[h]);
  return 1;
}

short Press(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  const short h = message == WM_LBUTTONDOWN ? XformHitCanvas(XformCanvasPoint(lParam)) : (short)XFORM_NO_HANDLE;
  if (h == XFORM_NO_HANDLE) {
    XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  // The anchor is the handle's exact point, not the spot that was hit, so the first move brings
  // the edge right to the pointer.
  x.anchor = x.points[h];
  x.dragHandle = h;
  XformBeginDrag(canvas, x.anchor, h);
  SelAutoScrollInit(canvas);
  SetCursor(x.handleCursor[h]);
  return 1;
}

short Release(HWND canvas, WPARAM) {
  XFORMCONTEXT &x = XformContext;
  XformToggleFrame(canvas, nullptr);
  ReleaseCapture();
  x.dragging = 0;
  x.dragHandle = XFORM_NO_HANDLE;
  // A negative result means the resize did not go through; the frame erased above is then toggled
  // again.
  if (XformEndDrag(canvas) < 0)
    XformToggleFrame(canvas, nullptr);
  return 1;
}

} // namespace

short XformBeginFreeResize(void) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.mask <= 0)
    return 1;
  for (int i = 0; i < 8; i++) {
    x.handleEnabled[i] = 1;
    x.handleCursor[i] = LoadCursor(0, kHandleCursor[i]);
  }
  x.applied = 0;
  x.view = view;
  x.doc = ViewGetDocId(view);
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  UpdateWindow(canvas);
  x.tracker = XformFreeResizeTracker;
  x.state = XFORM_RESIZE_FREE;
  x.active = 1;
  x.dragHandle = XFORM_NO_HANDLE;
  x.frame = XformSelectionRect();
  // Taken once, before the first drag, so that Shift keeps the proportions the frame had at the
  // start even after several free drags.
  x.startWidth = (short)(x.frame.right - x.frame.left);
  x.startHeight = (short)(x.frame.bottom - x.frame.top);
  XformToggleFrame(canvas, &x.frame);
  for (int i = 0; i < 8; i++)
    x.savedPoints[i] = x.points[i];
  return 1;
}

void XformFreeResizeMoveHandle(HWND canvas, XFPOINT p, BOOL keep) {
  XFORMCONTEXT &x = XformContext;
  if (!x.frameErased)
    XformToggleFrame(canvas, nullptr);
  const short h = x.dragHandle;
  if (h < 0 || h > 7)
    return;
  const short dx = (short)(p.x - x.anchor.x), dy = (short)(p.y - x.anchor.y);
  XFRECT &f = x.frame;
  const BYTE *m = kMoves[h];
  f.left = (short)(f.left + (m[0] ? dx : 0));
  f.top = (short)(f.top + (m[1] ? dy : 0));
  f.right = (short)(f.right + (m[2] ? dx : 0));
  f.bottom = (short)(f.bottom + (m[3] ? dy : 0));
  const long w0 = x.startWidth, h0 = x.startHeight;
  // Only corners keep proportions; edge handles ignore Shift. The sign of t tells which side is
  // too long, and that side is cut back. From 200 x 100, a width of 240 gives t = 4000 and takes
  // 4000 / 100 = 40 off the width; a height of 120 gives t = -4000 and takes 20 off the height.
  if (keep && h < 4 && w0 > 0 && h0 > 0) {
    const long t = h0 * (f.right - f.left) - w0 * (f.bottom - f.top);
    if (t <= 0) {
      const short d = (short)(t / w0);
      if (h < 2)
        f.top = (short)(f.top - d), p.y = (short)(p.y - d);
      else
        f.bottom = (short)(f.bottom + d), p.y = (short)(p.y + d);
    } else {
      const short d = (short)(t / h0);
      if (h == 0 || h == 3)
        f.left = (short)(f.left + d), p.x = (short)(p.x + d);
      else
        f.right = (short)(f.right - d), p.x = (short)(p.x - d);
    }
  }
  XformToggleFrame(canvas, &f);
  // With proportions held, p was shifted along with the trimmed edge. Storing the raw pointer
  // instead would leave the corner off the pointer by that amount in every later move.
  x.anchor = p;
}

short XformFreeResizeTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point) {
  static const XFORMTRACKOPS ops = {Hover, Move, Press, Release, FALSE};
  return XformTrackMessage(canvas, message, wParam, lParam, point, ops);
}
