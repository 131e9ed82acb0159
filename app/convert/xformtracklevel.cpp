/* Image > Rotate > Level Horizontal and Level Vertical: a reference line
 * with two end handles, laid by the user along a feature that should be
 * level or upright; a double-click on an end rotates the selection (or the
 * whole image) by the angle that levels the line. Esc removes the line and
 * changes nothing. */
#include "xformframe.h"

#include "select.h"
#include "seltools.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "status.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// Measures the slope of a two-ended line and turns the picture by it. XformBeginLevel lays the
// line and installs XformLevelTracker, which sorts the messages itself: a drag moves one end
// through XformLevelMove, and letting go only ends the drag. The double-click stores the angle in
// XformLevelAngle before calling XformRotateByDegree. The line is held in the four corner points
// as a frame without height or width, so each end is stored twice and both copies must stay equal.
const WORD kLevelCursor = 38;
const UINT kIdsLevelHint = 1114, kIdsDegrees = 1004;

bool Horizontal(void) { return XformContext.state == XFORM_LEVEL_H; }

HCURSOR LevelCursor(void) { return LoadCursor(AppInstance, MAKEINTRESOURCE(kLevelCursor)); }

/* The measured angle normalised to -180..179 for the read-out. */
short Normalised(short a) {
  // One correction is enough, because XformLevelMeasure stays within -180 to 270: 270 becomes -90
  // and 180 becomes -180.
  if (a >= 180)
    return (short)(a - 360);
  return a < -180 ? (short)(a + 360) : a;
}

void ShowReadout(void) {
  const XFPOINT *p = XformContext.points;
  // The far end is corner 1 of a level line and corner 3 of an upright one; corner 2 duplicates it
  // in both cases.
  const XFPOINT &end = Horizontal() ? p[1] : p[3];
  StatusShowRect((p[0].x + end.x) / 2, (p[0].y + end.y) / 2, Normalised(XformLevelMeasure()), kIdsDegrees, 1);
}

void Move(HWND canvas, XFPOINT point, WPARAM) {
  XformLevelMove(canvas, point);
  ShowReadout();
}

void RepaintDoc(void) {
  if (XformContext.view && IsWindow(XformContext.view))
    ViewInvalidateDocRect(XformContext.view, TRUE, FALSE, nullptr, FALSE);
}

// Ends a running drag first, then takes the line off the screen while its points are still valid,
// and clears active only after the undo state has been dealt with.
short Escape(HWND canvas) {
  XFORMCONTEXT &x = XformContext;
  if (x.dragging) {
    ReleaseCapture();
    x.dragging = 0;
  }
  XformToggleFrame(canvas, nullptr);
  if (UndoRec.state == UNDO_DISABLED)
    XformUndoProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
  else
    DocUndoSetState(UNDO_OP_BEGIN);
  x.active = 0;
  StatusShowText(0);
  RepaintDoc();
  return 1;
}

short Press(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  const short h = message == WM_LBUTTONDOWN ? XformHitCanvas(XformCanvasPoint(lParam)) : (short)XFORM_NO_HANDLE;
  if (h == XFORM_NO_HANDLE) {
    XformCommitPending(message, (WORD)wParam);
    // The commit can leave the line in place, so the hint is removed only when active has been
    // cleared.
    if (!x.active)
      StatusShowText(0);
    return 0;
  }
  x.anchor = x.points[h];
  x.dragHandle = h;
  XformBeginDrag(canvas, x.anchor, h);
  SelAutoScrollInit(canvas);
  SetCursor(LevelCursor());
  return 1;
}

short Apply(HWND canvas, LPARAM lParam) {
  XFORMCONTEXT &x = XformContext;
  if (XformHitCanvas(XformCanvasPoint(lParam)) == XFORM_NO_HANDLE)
    return 0;
  XformLevelAngle = XformLevelMeasure();
  XformToggleFrame(canvas, nullptr);
  x.active = 0;
  // The same command is passed for both directions; the difference between them is already
  // contained in the measured angle.
  XformRotateByDegree(XFORM_CMD_LEVELV);
  StatusShowText(0);
  RepaintDoc();
  return 1;
}

} // namespace

// Gives the turn that undoes the slope, hence the minus sign. A level line from (100, 100) to
// (200, 110) drops by 6 degrees and yields -6; an upright one from (100, 100) to (110, 200) points
// at 84 degrees and yields 6.
short XformLevelMeasure(void) {
  const XFPOINT *p = XformContext.points;
  if (Horizontal())
    return (short)-XformPointAngle(p[0].x, p[0].y, MAKELONG(p[1].x, p[1].y));
  return (short)-(XformPointAngle(p[0].x, p[0].y, MAKELONG(p[3].x, p[3].y)) - 90);
}

short XformBeginLevel(WORD command) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d))
    return 1;
  const bool horizontal = command == XFORM_CMD_LEVELH;
  for (int i = 0; i < 8; i++) {
    // The remaining corners lie on the same two spots, so one of each pair is enough to be hit.
    x.handleEnabled[i] = i == 0 || i == (horizontal ? 1 : 3);
    x.handleCursor[i] = LevelCursor();
  }
  x.applied = 0;
  x.view = view;
  x.doc = ViewGetDocId(view);
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  UpdateWindow(canvas);
  x.state = horizontal ? XFORM_LEVEL_H : XFORM_LEVEL_V;
  x.active = 1;
  x.tracker = XformLevelTracker;
  x.frame = XformSelectionRect();
  x.direction = x.savedDirection = 0;
  x.dragHandle = XFORM_NO_HANDLE;
  // A selection is optional here: without one the line is laid across the whole image.
  const bool mask = d.mask > 0;
  const short l = mask ? x.frame.left : (short)0, t = mask ? x.frame.top : (short)0;
  const short r = mask ? x.frame.right : x.imageWidth, b = mask ? x.frame.bottom : x.imageHeight;
  XFRECT line;
  if (horizontal) {
    const short y = mask ? (short)((t + b) / 2) : (short)(x.imageHeight / 2);
    // The ends lie one sixth in from either side. With l = 60 and r = 660 they are 110 + 50 = 160
    // and 10 + 550 = 560.
    line = {(short)(mask ? r / 6 + l * 5 / 6 : x.imageWidth / 6), y,
            (short)(mask ? l / 6 + r * 5 / 6 : x.imageWidth * 5 / 6), y};
  } else {
    const short cx = mask ? (short)((l + r) / 2) : (short)(x.imageWidth / 2);
    line = {cx, (short)(mask ? b / 6 + t * 5 / 6 : x.imageHeight / 6), cx,
            (short)(mask ? t / 6 + b * 5 / 6 : x.imageHeight * 5 / 6)};
  }
  XformToggleFrame(canvas, &line);
  for (int i = 0; i < 8; i++)
    x.savedPoints[i] = x.points[i];
  StatusShowText(MAKEINTRESOURCE(kIdsLevelHint));
  return 1;
}

void XformLevelMove(HWND canvas, XFPOINT pointer) {
  XFORMCONTEXT &x = XformContext;
  if (!x.frameErased)
    XformToggleFrame(canvas, nullptr);
  const short h = x.dragHandle;
  XFPOINT *p = x.points;
  if (h >= 0 && h < 4) {
    p[h].x = (short)(p[h].x + pointer.x - x.anchor.x);
    p[h].y = (short)(p[h].y + pointer.y - x.anchor.y);
    /* Horizontal: 0 and 3, 1 and 2 coincide; vertical: 0 and 1, 3 and 2. */
    static const short kTwin[2][4] = {{1, 0, 3, 2}, {3, 2, 1, 0}};
    // The twin receives a copy instead of the same shift, so the two points of an end cannot drift
    // apart and open the line into a frame.
    p[kTwin[Horizontal() ? 1 : 0][h]] = p[h];
  }
  x.anchor = pointer;
  XformFrameFromCorners();
  XformToggleFrame(canvas, nullptr);
}

short XformLevelTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ToolViewOf(canvas);
  if (!view || ViewGetDocId(view) != x.doc) {
    // On a canvas that shows another document only a button press counts, and it goes to the
    // commit; other messages are left alone.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
      XformCommitPending(message, (WORD)wParam);
      if (!x.active)
        StatusShowText(0);
    }
    return 0;
  }
  switch (message) {
  case WM_KEYDOWN: {
    if (wParam == VK_ESCAPE)
      return Escape(canvas);
    // A key message carries no pointer position, so it is fetched and converted to canvas
    // coordinates for the hit test.
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
    if (!x.dragging && XformHitCanvas(at) != XFORM_NO_HANDLE)
      SetCursor(LevelCursor());
    return 1;
  }
  case WM_MOUSEMOVE:
    StatusShowText(MAKEINTRESOURCE(kIdsLevelHint));
    if (x.dragging) {
      Move(canvas, point, wParam);
      XformDragScroll(canvas, XformCanvasPoint(lParam), wParam, Move);
      return 1;
    }
    if (XformHitCanvas(XformCanvasPoint(lParam)) == XFORM_NO_HANDLE)
      return 0;
    SetCursor(LevelCursor());
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    // Another button pressed during a drag is swallowed, so it can neither restart the drag nor
    // trigger a commit.
    return x.dragging ? 1 : Press(canvas, message, wParam, lParam);
  case WM_LBUTTONUP:
    if (!x.dragging)
      return 0;
    ReleaseCapture();
    x.dragging = 0;
    return 1;
  // Windows sends down and up before the double-click, so the first click has already begun and
  // ended a drag by now.
  case WM_LBUTTONDBLCLK:
    return x.dragging ? 1 : Apply(canvas, lParam);
  default:
    return 0;
  }
}
