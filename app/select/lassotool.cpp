/* The lasso tool (slot 1): an outline collected freehand while the left
 * button is held and as polygon corners between clicks, shown as dotted
 * XOR lines (the outline so far, a rubber line from the last corner to the
 * pointer and, from the second point on, a closing line back to the
 * start); Backspace drops the last corner, Esc gives up and puts the
 * former selection back, a double click closes the outline and commits
 * it as a polygon. With Snap to Edge corners and segments follow the
 * image's strongest edges (snap.cpp). */
#include "lasso.h"

#include "paint.h"
#include "ribbon.h"
#include "select.h"

#include "edit.h"
#include "selmove.h"
#include "seltools.h"

#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "appstate.h"
#include "mainloop.h"
#include "msgbox.h"
#include "progstandins.h"
#include "status.h"
#include "stroke.h"
#include "toolopts.h"

LassoToolState LassoTool;

namespace {

constexpr UINT kIdsLassoHint = 1015, kIdsIdle = 1001;

BOOL Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

BOOL Moved; /* the scroll loop's moved-since-the-press flag */

/* The rubber line and (when shown) the closing line, drawn or erased. */
void DrawMoving(HWND canvas) {
  const LassoToolState &t = LassoTool;
  LassoDrawLine(canvas, t.corner, t.cursor);
  if (t.closing)
    LassoDrawLine(canvas, t.start, t.cursor);
}

void EraseAll(HWND canvas) {
  if (!LassoTool.shown)
    return;
  DrawMoving(canvas);
  LassoDrawPolyline(canvas);
  LassoTool.shown = FALSE;
}

void DrawAll(HWND canvas) {
  if (LassoTool.shown)
    return;
  LassoDrawPolyline(canvas);
  DrawMoving(canvas);
  LassoTool.shown = TRUE;
}

void Finish(HWND canvas) {
  LassoToolState &t = LassoTool;
  if (t.pen)
    DeleteObject(t.pen);
  t.pen = 0;
  LassoFreePoints();
  if (t.snap)
    EdgeSearchClose();
  t.held = t.active = t.shown = t.closing = FALSE;
  ToolDragActive = FALSE;
  if (GetCapture() == canvas)
    ReleaseCapture();
  StatusShowText(MAKEINTRESOURCE(kIdsIdle));
  RibbonRefreshPage();
}

/* The outline given up: the lines erased, the undo step taken back (the
 * former selection returns), a failure's code shown. */
void Cancel(HWND canvas, short code) {
  EraseAll(canvas);
  if (UndoRec.state != UNDO_DISABLED)
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  if (code < 0)
    ErrShowCode(AppFrameWindow, code, 0, 0);
  Finish(canvas);
}

/* The point p taken into the outline: while the button is held it is
 * added and becomes the corner; between clicks it only moves the rubber
 * line. FALSE when the list refused it. */
BOOL Advance(POINT p) {
  LassoToolState &t = LassoTool;
  if (t.held) {
    if (!LassoAddPoint(p, TRUE))
      return FALSE;
    t.corner = p;
    t.closing = LassoPoints.count >= 2;
  }
  t.cursor = p;
  return TRUE;
}

/* One point of a move; in the scroll loop everything is erased before the
 * view scrolls and drawn again after. */
void Track(HWND canvas, POINT p) {
  LassoToolState &t = LassoTool;
  if (!t.active)
    return;
  if (SelInput.eraseOnly) {
    EraseAll(canvas);
    return;
  }
  if (SelInput.skipErase) {
    if (!Advance(p)) {
      Cancel(canvas, 0);
      return;
    }
    DrawAll(canvas);
    return;
  }
  DrawMoving(canvas);
  const POINT from = t.corner;
  if (!Advance(p)) {
    DrawMoving(canvas);
    Cancel(canvas, 0);
    return;
  }
  if (t.held && !Same(from, t.corner))
    LassoDrawLine(canvas, from, t.corner);
  DrawMoving(canvas);
}

void OnMove(HWND canvas, POINT p, POINT canvasPoint) {
  HWND view = ToolViewOf(canvas);
  if (SelInsideBoundary(canvasPoint) || !SelAutoScrollDirections(view, canvasPoint, &SelInput.boundary)) {
    SelClampPoint(view, &p, WM_MOUSEMOVE);
    SelInput.tracked = p;
    StatusShowRect(LassoTool.start.x, LassoTool.start.y, p.x, p.y, 2);
    Track(canvas, p);
  } else
    SelAutoScrollLoop(canvas, p, canvasPoint, &Moved, Track);
}

/* The first press: the undo step opened, the old selection cleared in
 * mode new, the start point (snapped) taken. FALSE when the press is
 * ignored or the outline failed to start. */
BOOL Begin(HWND canvas, POINT &p) {
  HWND view = ToolViewOf(canvas);
  LassoToolState &t = LassoTool;
  if (RibbonShownHeight() > 0 && ModelessWindows.ribbon && !SendMessage(ModelessWindows.ribbon, WM_COMMAND, 1, 0))
    return FALSE;
  LassoFreePoints();
  LassoPoints.lassoTool = TRUE;
  t.half = ViewGetInfo(view, 8) == ZOOM_MAGNIFY ? (short)(ViewGetInfo(view, 9) / 2) : (short)0;
  const BOOL had = ViewGetInfo(view, 10) > 0;
  t.mode = had ? SelInput.effectiveMode : (short)MASK_NEW;
  if (UndoRec.state != UNDO_DISABLED && !UndoBeginSelectionEdit(view, t.mode))
    return FALSE;
  FloatCommitAndRepaint(view, 0x8000 | 1);
  ToolDragActive = TRUE;
  SetCapture(canvas);
  t.active = TRUE;
  t.canvas = canvas;
  t.shown = t.closing = t.held = FALSE;
  t.snap = RibbonLassoOptions.snap != 0;
  if (had && t.mode == MASK_NEW)
    SelClear(canvas, TRUE);
  UpdateWindow(canvas);
  if (t.snap) {
    short r = EdgeSearchOpen(p);
    if (r > 0)
      r = EdgeSnapPoint(&p);
    if (r < 0) {
      Cancel(canvas, r);
      return FALSE;
    }
  }
  t.start = t.corner = t.cursor = p;
  t.pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  StatusShowText(MAKEINTRESOURCE(kIdsLassoHint));
  StatusShowRect(0, 0, 0, 0, -1);
  SelAutoScrollInit(canvas);
  Moved = FALSE;
  t.shown = TRUE;
  return TRUE;
}

void OnPress(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image, POINT p) {
  LassoToolState &t = LassoTool;
  HWND view = ToolViewOf(canvas);
  if (!t.active) {
    SelClampPoint(view, &p, WM_LBUTTONDOWN);
    if (!ToolKeyShift && !ToolKeyCtrl && SelInput.ribbonMode == MASK_NEW && SelHitTest(view, p)) {
      SelStartMove(canvas, message, wParam, lParam, image);
      return;
    }
    if (!Begin(canvas, p))
      return;
  } else
    SelClampPoint(view, &p, WM_MOUSEMOVE);
  t.held = TRUE;
  if (!t.snap || LassoPoints.count == 0) {
    DrawMoving(canvas);
    const POINT from = t.corner;
    if (!LassoAddPoint(p, TRUE)) {
      DrawMoving(canvas);
      Cancel(canvas, 0);
      return;
    }
    t.corner = t.cursor = p;
    t.closing = LassoPoints.count >= 2;
    if (!Same(from, p))
      LassoDrawLine(canvas, from, p);
    DrawMoving(canvas);
    return;
  }
  if (Same(p, t.corner))
    return;
  DrawMoving(canvas);
  short r = EdgeSnapPoint(&p);
  t.cursor = p;
  DrawMoving(canvas);
  if (r > 0)
    r = EdgeTraceSegment(t.corner, p, FALSE);
  if (r <= 0)
    Cancel(canvas, r);
}

void OnDoubleClick(HWND canvas, POINT p) {
  LassoToolState &t = LassoTool;
  if (!t.active || SelMove.moving)
    return;
  HWND view = ToolViewOf(canvas);
  SelUpdateCursor(canvas, WM_LBUTTONUP, p);
  t.held = FALSE;
  EraseAll(canvas);
  short r = 1;
  if (t.snap) {
    if (!Same(t.corner, t.start))
      r = EdgeTraceSegment(t.corner, t.start, TRUE);
    if (r > 0 && !LassoAddPoint(t.start, TRUE))
      r = 0;
  } else if (!LassoAddPoint(t.start, TRUE) || LassoPoints.count < 2)
    r = 0;
  if (r <= 0) {
    Cancel(canvas, r);
    return;
  }
  LassoComputeBounds(t.start, ViewGetInfo(view, 1), ViewGetInfo(view, 2), RibbonAntiAlias != 0);
  SelCommitShape(canvas, t.mode, SEL_SHAPE_POLYGON);
  Finish(canvas);
}

/* Backspace: the last corner dropped with the lines to it, the pointer
 * put on the corner before. */
void BackUp(HWND canvas) {
  LassoToolState &t = LassoTool;
  if (LassoPoints.count <= (t.held ? 2 : 1))
    return;
  DrawMoving(canvas);
  const POINT last = LassoPointAt(LassoPoints.count - 1), prev = LassoPointAt(LassoPoints.count - 2);
  LassoDrawLine(canvas, prev, last);
  LassoDropLastPoint();
  t.corner = t.cursor = prev;
  t.closing = LassoPoints.count >= 2;
  DrawMoving(canvas);
  POINT at = prev;
  SelImageToClient(ToolViewOf(canvas), &at, 1);
  at.x += t.half;
  at.y += t.half;
  ClientToScreen(canvas, &at);
  SetCursorPos(at.x, at.y);
  MSG pending;
  while (PeekMessage(&pending, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD))
    ;
}

BOOL OnKey(HWND canvas, UINT message, WPARAM key, LPARAM keyData) {
  if (SelArrowKeys(canvas, message, key, keyData))
    return TRUE;
  if (!LassoTool.active || message != WM_KEYDOWN)
    return FALSE;
  if (key == VK_ESCAPE)
    Cancel(canvas, 0);
  else if (key == VK_BACK)
    BackUp(canvas);
  return TRUE;
}

HPEN PenFor(BOOL *made) {
  *made = LassoTool.pen == 0;
  return *made ? CreatePen(PS_DOT, 1, RGB(0, 0, 0)) : LassoTool.pen;
}

} // namespace

void LassoDrawLine(HWND canvas, POINT from, POINT to) {
  POINT ends[2] = {from, to};
  SelImageToClient(ToolViewOf(canvas), ends, 2);
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  BOOL made;
  HPEN pen = PenFor(&made);
  HGDIOBJ old = SelectObject(dc, pen);
  const int rop = SetROP2(dc, R2_NOTXORPEN);
  const int bk = SetBkMode(dc, TRANSPARENT);
  MoveTo(dc, ends[0].x + LassoTool.half, ends[0].y + LassoTool.half);
  LineTo(dc, ends[1].x + LassoTool.half, ends[1].y + LassoTool.half);
  SetBkMode(dc, bk);
  SetROP2(dc, rop);
  SelectObject(dc, old);
  if (made)
    DeleteObject(pen);
  ReleaseDC(canvas, dc);
}

void LassoDrawPolyline(HWND canvas) {
  for (long i = 1; i < LassoPoints.count; i++)
    LassoDrawLine(canvas, LassoPointAt(i - 1), LassoPointAt(i));
}

short CALLBACK SelLassoToolMouse(HWND canvas, UINT message, WPARAM wParam, short x, short y, LONG image) {
  POINT p = {(short)LOWORD(image), (short)HIWORD(image)};
  const POINT canvasPoint = {x, y};
  const LPARAM lParam = MAKELONG(x, y);
  /* Keys may come through the view window: the outline stays on its canvas. */
  if (LassoTool.active)
    canvas = LassoTool.canvas;
  if (SelMove.moving && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP))
    return SelMoveToolMouse(canvas, message, wParam, lParam, image);
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
    if (!OnKey(canvas, message, wParam, lParam) && !ToolDragActive) {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(canvas, &at);
      ToolClientToImage(ToolViewOf(canvas), at, &p);
      SelUpdateCursor(canvas, message, p);
    }
    return 1;
  case WM_MOUSEMOVE:
    if (LassoTool.active)
      OnMove(canvas, p, canvasPoint);
    else
      SelUpdateCursor(canvas, message, p);
    return 1;
  case WM_LBUTTONDOWN: OnPress(canvas, message, wParam, lParam, image, p); return 1;
  case WM_LBUTTONUP: LassoTool.held = FALSE; return 1;
  case WM_LBUTTONDBLCLK: OnDoubleClick(canvas, p); return 1;
  case WM_RBUTTONDOWN:
    if (!ToolDragActive && !LassoTool.active)
      SelectNone();
    return 1;
  default: return 1;
  }
}
