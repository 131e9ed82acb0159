/* Image > Transform > Skew and Perspective: the four corners of the
 * selection. The first move decides the direction (Perspective also by
 * Shift, horizontal, or Ctrl, vertical, at the start); Skew moves the
 * dragged corner and, unless Shift is held, its partner along that
 * direction; Perspective moves the partner the mirrored way. Every release
 * applies the transform to the untransformed selection. */
#include "xformframe.h"

#include "select.h"
#include "seltools.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>

namespace {

// Turns the drag of one corner into shifts of one or two corners. Both commands start in
// XformBeginSkewPerspective and share the handlers; x.state tells them apart. The direction in
// XformContext is 0 while undecided, 1 for horizontal and 2 for vertical. XformSkewMove chooses
// it, and it then governs the cursor, the limits and which corner is the partner.
const WORD kSkewCursor = 38, kPerspectiveCursor = 39;
/* Below this distance from the press in both directions a skew waits. */
const short kSkewSlack = 3;
// Corners run clockwise from the top left. The horizontal partner shares the top or bottom edge,
// the vertical one the left or right side: for corner 0 these are 1 and 3.
const short kHorizontalPartner[4] = {1, 0, 3, 2};
const short kVerticalPartner[4] = {3, 2, 1, 0};

HCURSOR DirectionCursor(void) {
  const XFORMCONTEXT &x = XformContext;
  if (x.direction == 1)
    return LoadCursor(0, IDC_SIZEWE);
  if (x.direction == 2)
    return LoadCursor(0, IDC_SIZENS);
  return LoadCursor(AppInstance, MAKEINTRESOURCE(x.state == XFORM_SKEW ? kSkewCursor : kPerspectiveCursor));
}

short Hover(POINT at) {
  if (XformHitCanvas(at) == XFORM_NO_HANDLE)
    return 0;
  SetCursor(DirectionCursor());
  return 1;
}

void Move(HWND canvas, XFPOINT point, WPARAM keys) {
  // The limits are set when XformSkewMove picks a direction, so until then the pointer is passed
  // on unclamped.
  if (XformContext.direction != 0)
    point = XformClampPoint(point);
  XformSkewMove(canvas, point, keys);
  XformShowFrameReadout(point);
}

short Press(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  const short h = message == WM_LBUTTONDOWN ? XformHitCanvas(XformCanvasPoint(lParam)) : (short)XFORM_NO_HANDLE;
  if (h == XFORM_NO_HANDLE) {
    XformCommitPending(message, (WORD)wParam);
    return 0;
  }
  x.anchor = x.points[h];
  x.dragHandle = h;
  XformBeginDrag(canvas, x.anchor, h);
  SelAutoScrollInit(canvas);
  SetCursor(DirectionCursor());
  return 1;
}

short Release(HWND canvas, WPARAM) {
  XFORMCONTEXT &x = XformContext;
  // A click without a deciding move still runs XformEndDrag, which is given direction 1 for the
  // occasion. Setting it back to 0 afterwards leaves the choice open for the next drag.
  const bool undecided = x.direction == 0;
  if (undecided)
    x.direction = 1;
  XformToggleFrame(canvas, nullptr);
  ReleaseCapture();
  x.dragging = 0;
  if (XformEndDrag(canvas) < 0)
    XformToggleFrame(canvas, nullptr);
  if (undecided)
    x.direction = 0;
  return 1;
}

} // namespace

short XformBeginSkew(void) { return XformBeginSkewPerspective(XFORM_SKEW); }

short XformBeginPerspective(void) { return XformBeginSkewPerspective(XFORM_PERSPECTIVE); }

short XformBeginSkewPerspective(short state) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.mask <= 0)
    return 1;
  x.state = state;
  for (int i = 0; i < 8; i++)
    x.handleEnabled[i] = i < 4;
  x.applied = 0;
  x.view = view;
  x.doc = ViewGetDocId(view);
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  UpdateWindow(canvas);
  x.tracker = XformSkewTracker;
  x.frame = XformSelectionRect();
  x.direction = x.savedDirection = 0;
  x.dragHandle = XFORM_NO_HANDLE;
  x.active = 1;
  XformToggleFrame(canvas, &x.frame);
  for (int i = 0; i < 8; i++)
    x.savedPoints[i] = x.points[i];
  return 1;
}

void XformSkewMove(HWND canvas, XFPOINT pointer, WPARAM keys) {
  XFORMCONTEXT &x = XformContext;
  const bool skew = x.state == XFORM_SKEW;
  // The anchor stays put while the skew waits, so small moves add up: after a press at (100, 100),
  // (102, 98) does nothing, but (103, 100) starts with dx = 3. Perspective has no such threshold.
  if (skew && x.direction == 0 && std::abs(pointer.x - x.anchor.x) < kSkewSlack &&
      std::abs(pointer.y - x.anchor.y) < kSkewSlack)
    return;
  const bool partner = !(keys & MK_SHIFT);
  // Keys count only while the direction is open, and Shift wins over Ctrl. The pointer arrived
  // unclamped, so it must be clamped to the new limits before dx and dy are taken from it.
  if (!skew && x.direction == 0 && (keys & (MK_SHIFT | MK_CONTROL))) {
    x.direction = (keys & MK_SHIFT) ? 1 : 2;
    XformLimitPerspective(x.dragHandle);
    pointer = XformClampPoint(pointer);
  }
  if (!x.frameErased)
    XformToggleFrame(canvas, nullptr);
  const short dx = (short)(pointer.x - x.anchor.x), dy = (short)(pointer.y - x.anchor.y);
  x.anchor = pointer;
  if (x.direction == 0) {
    // The larger distance decides, and a tie goes to horizontal: (4, -9) gives 2, (5, -5) gives 1.
    x.direction = std::abs(dx) < std::abs(dy) ? 2 : 1;
    if (skew)
      XformLimitSkew(pointer.y, pointer.x);
    else
      XformLimitPerspective(x.dragHandle);
    SetCursor(DirectionCursor());
  }
  // The mask keeps the index inside the four-entry partner tables whatever dragHandle holds.
  const short h = x.dragHandle & 3;
  XFPOINT *p = x.points;
  XFPOINT &hp = p[kHorizontalPartner[h]], &vp = p[kVerticalPartner[h]];
  if (skew && x.direction == 1) {
    p[h].x = (short)(p[h].x + dx);
    if (partner)
      hp.x = (short)(hp.x + dx);
  } else if (skew) {
    p[h].y = (short)(p[h].y + dy);
    if (partner)
      vp.y = (short)(vp.y + dy);
  } else {
    p[h].x = (short)(p[h].x + dx);
    p[h].y = (short)(p[h].y + dy);
    // The partner's shift is reversed along the direction and equal across it. With direction 1,
    // moving corner 0 by (10, 4) moves corner 1 by (-10, 4), so the top edge gets 20 shorter but
    // keeps its slope; with direction 2, (3, 8) moves corner 3 by (3, -8).
    XFPOINT &q = x.direction == 1 ? hp : vp;
    q.x = (short)(q.x + (x.direction == 1 ? -dx : dx));
    q.y = (short)(q.y + (x.direction == 1 ? dy : -dy));
  }
  XformFrameFromCorners();
  XformToggleFrame(canvas, nullptr);
}

short XformSkewTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point) {
  static const XFORMTRACKOPS ops = {Hover, Move, Press, Release, TRUE};
  return XformTrackMessage(canvas, message, wParam, lParam, point, ops);
}
