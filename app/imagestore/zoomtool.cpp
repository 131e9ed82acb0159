/* The zoom tool (tool 18): a click steps the view's zoom about the point
 * by the increment, in or out by the tool's mode and Shift; a rectangle
 * dragged in zoom-in mode is zoomed to fill the window; a right click
 * goes back to 1:1; in magnifier mode a press opens the magnifier there
 * and a drag carries it along. Auxiliary views (the magnifier, the pad)
 * only step about the point. */
#include "zoomcmd.h"

#include "appstate.h"
#include "bufstore.h"
#include "progstandins.h"
#include "standins.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"
#include "stroke.h"

namespace {

/* The drag in progress, on one canvas. */
enum { kNoDrag, kRectDrag, kMagnifierDrag };
// Shared by the mouse handlers and ZoomToRect. The kind tells whether a drag runs; start and end
// are still read after it has ended, when ZoomToRect takes its rectangle from them.
struct ZoomDrag {
  int kind;
  HWND canvas;
  POINT start, end;     /* canvas points */
  BOOL cancelledPaint;  /* a pending repaint waits for the drag's end */
  RECT pending;
} gDrag;

/* Rectangles smaller than this in either direction are clicks. */
const int kSmallestRect = 3;
/* The zoom-to-rectangle search and stepping stop after this many. */
const int kMostSteps = 32;

// The casts to short keep the sign, so a point 2 pixels left of the canvas is -2 and not 65534.
POINT PointOf(LPARAM l) { return POINT{(short)LOWORD(l), (short)HIWORD(l)}; }

// Orders the corners whichever way the drag went: from (50,40) to (20,70) gives left 20, top 40,
// right 50, bottom 70.
RECT DragRect(void) {
  RECT r{gDrag.start.x < gDrag.end.x ? gDrag.start.x : gDrag.end.x,
         gDrag.start.y < gDrag.end.y ? gDrag.start.y : gDrag.end.y,
         gDrag.start.x < gDrag.end.x ? gDrag.end.x : gDrag.start.x,
         gDrag.start.y < gDrag.end.y ? gDrag.end.y : gDrag.start.y};
  return r;
}

// Drawing by XOR, a second call with the same points removes the frame. Calls therefore come in
// pairs, and start and end must not change while a frame is still to be erased.
void DrawFrame(void) {
  HDC dc = GetDC(gDrag.canvas);
  RECT r = DragRect();
  RenderXorFrame(gDrag.canvas, dc, &r);
  ReleaseDC(gDrag.canvas, dc);
}

/* The mouse stays with the canvas during a drag. */
void Hold(HWND canvas) {
  SetCapture(canvas);
  RECT r;
  GetClientRect(canvas, &r);
  // ClipCursor takes screen coordinates; the rectangle is mapped as two points.
  MapWindowPoints(canvas, 0, (POINT *)&r, 2);
  ClipCursor(&r);
}

void LetGo(void) {
  // Capture is released only if this drag's canvas still has it; the cursor clip is lifted in
  // either case.
  if (GetCapture() == gDrag.canvas)
    ReleaseCapture();
  ClipCursor(nullptr);
  gDrag.kind = kNoDrag;
}

BOOL ShiftIn(WPARAM keys) { return (keys & MK_SHIFT) != 0; }

/* Cursor 15 (zoom out) where a click would zoom out, else 36. */
void SetZoomCursor(BOOL shift) {
  short mode = ZoomToolOptions.mode;
  BOOL out = gDrag.kind == kNoDrag && mode != ZOOM_TOOL_MAGNIFIER &&
             ((mode == ZOOM_TOOL_IN && shift) || (mode == ZOOM_TOOL_OUT && !shift));
  SetCursor(WndLoadCursorCached(out ? CURSOR_ZOOMOUT : CURSOR_ZOOMIN));
}

/* The increment, from the open zoom page's field when it has one; FALSE
 * when the page refuses it. */
BOOL PageIncrement(short *increment) {
  *increment = ZoomToolOptions.increment;
  if (!ZoomPageDialog || !IsWindow(ZoomPageDialog))
    return TRUE;
  // ZoomReadIntField reports a bad entry and leaves the increment untouched; the click is then
  // dropped.
  if (!ZoomReadIntField(ZoomPageDialog, 71, 1, 4, increment, TRUE))
    return FALSE;
  ZoomToolOptions.increment = *increment;
  return TRUE;
}

/* A click: up to increment steps about the point, the window sized first
 * for each when it follows the zoom. */
void Click(HWND view, HWND canvas, WPARAM keys, POINT at) {
  short increment;
  if (!PageIncrement(&increment))
    return;
  // The tool mode, already reversed by Shift, is used directly as the step direction, so the in
  // and out values of the two sets must agree.
  short direction = ZoomToolMode(0, (WORD)keys, nullptr);
  POINT p = at;
  for (short i = 0; i < increment; i++) {
    short mode, factor;
    // ZoomStep supplies the mode and factor to size the window for, before ZoomAtPoint makes the
    // step.
    if (ZoomWindowFollows(view) && ZoomStep(view, direction, FALSE, &mode, &factor))
      ZoomFitWindow(view, mode, factor, ViewGetInfo(view, 1), ViewGetInfo(view, 2));
    // Each step hands back the point for the next one; a step that fails ends the click early,
    // keeping the steps already made.
    if (!ZoomAtPoint(&p, p, canvas, direction))
      break;
  }
  ViewUpdateTitle(view);
  if (ZoomToolOptions.alignAll)
    ZoomSyncViews(view, FALSE);
}

void ActualAt(HWND view, HWND canvas, POINT at) {
  ZoomAtPoint(&at, at, canvas, ZOOM_STEP_ACTUAL);
  ZoomAfterActualView(view);
  ViewUpdateTitle(view);
}

/* Auxiliary views and pick modes: steps about the point, nothing more. */
short AuxMouse(HWND view, HWND canvas, UINT message, WPARAM keys, POINT at) {
  switch (message) {
  case WM_KEYDOWN:
  case WM_MOUSEMOVE:
    WndSetCursorByShift();
    return 1;
  case WM_LBUTTONDOWN: {
    short direction = ShiftIn(keys) ? ZOOM_STEP_OUT : ZOOM_STEP_IN;
    // In zoom-out mode the directions swap, so Shift zooms in.
    if (ZoomToolOptions.mode == ZOOM_TOOL_OUT)
      direction = direction == ZOOM_STEP_IN ? ZOOM_STEP_OUT : ZOOM_STEP_IN;
    // Uses the stored increment without reading the page's field, so no message can appear here.
    for (short i = 0; i < ZoomToolOptions.increment; i++)
      if (!ZoomAtPoint(&at, at, canvas, direction))
        break;
    InvalidateRect(view, nullptr, TRUE);
    return 1;
  }
  case WM_RBUTTONDOWN:
    if (gDrag.kind == kNoDrag)
      ZoomAtPoint(&at, at, canvas, ZOOM_STEP_ACTUAL);
    return 1;
  default:
    return 0;
  }
}

/* Magnifier mode: a press opens or moves it, a drag carries it along. */
short MagnifierMouse(HWND canvas, UINT message, POINT at, LONG image) {
  switch (message) {
  case WM_LBUTTONDOWN:
    // The image point comes packed, x in the low word and y in the high word.
    ZoomShowMagnifierAt(TRUE, POINT{(short)LOWORD(image), (short)HIWORD(image)});
    gDrag.kind = kMagnifierDrag;
    gDrag.canvas = canvas;
    Hold(canvas);
    return 1;
  case WM_MOUSEMOVE:
    if (gDrag.kind != kMagnifierDrag || !ZoomMagnifier.window)
      return 0;
    {
      RECT r;
      GetWindowRect(ZoomMagnifier.window, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      // Centred on the pointer: a magnifier 100 wide with the pointer at x 80 gets its left edge
      // at 30. The move itself repaints nothing; both windows are invalidated below.
      MoveWindow(ZoomMagnifier.window, at.x - w / 2, at.y - h / 2, w, h, FALSE);
      ZoomMagnifier.centre = POINT{(short)LOWORD(image), (short)HIWORD(image)};
      InvalidateRect(ZoomMagnifier.window, nullptr, FALSE);
      InvalidateRect(canvas, nullptr, FALSE);
      MSG waiting;
      // The magnifier is painted at once only if no further mouse move is waiting, so a fast drag
      // skips stale pictures. PM_NOREMOVE leaves the waiting move in the queue.
      if (!PeekMessage(&waiting, canvas, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE))
        UpdateWindow(ZoomMagnifier.window);
      UpdateWindow(canvas);
    }
    return 1;
  case WM_LBUTTONUP:
    if (gDrag.kind == kMagnifierDrag)
      LetGo();
    return 1;
  case WM_KEYDOWN:
  case WM_KEYUP:
    SetZoomCursor(FALSE);
    return 1;
  default:
    return 0;
  }
}

// Must run before gDrag.end changes or LetGo is called, since it erases the frame at its last
// drawn place. Then it gives back the repaint that was held off at the press.
void EndRect(void) {
  DrawFrame();
  if (gDrag.cancelledPaint)
    InvalidateRect(gDrag.canvas, &gDrag.pending, TRUE);
  gDrag.cancelledPaint = FALSE;
}

} // namespace

// Shift turns zoom-in into zoom-out and any other mode into zoom-in. The place pointer may be
// null.
short ZoomToolMode(WORD, WORD keys, short FAR *place) {
  short mode = ZoomToolOptions.mode;
  if (keys & MK_SHIFT)
    mode = mode == ZOOM_TOOL_IN ? ZOOM_TOOL_OUT : ZOOM_TOOL_IN;
  if (place)
    *place = mode;
  return mode;
}

short CALLBACK ZoomToolMouse(HWND canvas, UINT message, WPARAM keys, LPARAM point, LONG image) {
  HWND view = ToolViewOf(canvas);
  if (!view)
    return 0;
  POINT at = PointOf(point);
  if (ViewGetInfo(view, 33) == VIEW_AUX)
    return AuxMouse(view, canvas, message, keys, at);
  // A magnifier drag under way keeps coming here even if the mode has changed meanwhile, so that
  // its button release still frees the mouse.
  if (ZoomToolOptions.mode == ZOOM_TOOL_MAGNIFIER || gDrag.kind == kMagnifierDrag)
    return MagnifierMouse(canvas, message, at, image);

  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
    if (message == WM_KEYDOWN && keys == VK_ESCAPE && gDrag.kind == kRectDrag) {
      EndRect();
      LetGo();
    }
    SetZoomCursor(GetKeyState(VK_SHIFT) < 0);
    return 1;
  case WM_LBUTTONDOWN:
    // Only an unshifted press in zoom-in mode may become a rectangle, so its click waits for the
    // release; other presses step at once.
    if (ZoomToolOptions.mode == ZOOM_TOOL_IN && !ShiftIn(keys)) {
      gDrag.kind = kRectDrag;
      gDrag.canvas = canvas;
      gDrag.start = gDrag.end = at;
      // A repaint under the XOR frame would make the next erase leave marks, so the pending area
      // is remembered and validated until EndRect invalidates it again.
      gDrag.cancelledPaint = GetUpdateRect(canvas, &gDrag.pending, FALSE);
      if (gDrag.cancelledPaint)
        ValidateRect(canvas, nullptr);
      Hold(canvas);
      DrawFrame();
      return 1;
    }
    Click(view, canvas, keys, at);
    return 1;
  case WM_MOUSEMOVE:
    if (gDrag.kind == kRectDrag && gDrag.canvas == canvas) {
      // The first call erases the old frame, the second draws the new one.
      DrawFrame();
      gDrag.end = at;
      DrawFrame();
    }
    return 1;
  case WM_LBUTTONUP: {
    if (gDrag.kind != kRectDrag)
      return 0;
    // The frame goes first, at its old end point; only then may the end move to the release point.
    EndRect();
    gDrag.end = at;
    RECT r = DragRect();
    LetGo();
    // Both sides must reach the minimum: 3 x 3 is a rectangle, 40 x 2 a click.
    if (r.right - r.left >= kSmallestRect && r.bottom - r.top >= kSmallestRect) {
      gDrag.start = POINT{r.left, r.top};
      gDrag.end = POINT{r.right, r.bottom};
      ZoomToRect(view, canvas, ZOOM_STEP_IN);
      if (ZoomToolOptions.alignAll && view == ViewActiveWindow())
        ZoomSyncViews(view, FALSE);
    } else {
      Click(view, canvas, keys, at);
    }
    return 1;
  }
  case WM_RBUTTONUP:
    if (gDrag.kind == kNoDrag)
      ActualAt(view, canvas, at);
    return 1;
  default:
    return 0;
  }
}

// Zooms to the highest level at which the rectangle in gDrag still fits, starting from the current
// level. Returns 0, with a beep, if no higher level fits, and 0 without a view record.
short ZoomToRect(HWND view, HWND canvas, short direction) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  short maxMagnify = v->maxMagnify < 1 ? (short)1 : v->maxMagnify;
  ViewUnlock(view);

  RECT r = DragRect();
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, middle;
  // The image point at the rectangle's centre is taken before the zoom changes, as the mapping
  // depends on it; the scrolling at the end needs it.
  ToolClientToImage(view, centre, &middle);
  long size[2] = {r.right - r.left, r.bottom - r.top};
  // From canvas to image pixels, rounded up when magnified: 100 pixels are 34 at 3:1 and 300 at
  // 1:3.
  for (long &s : size)
    s = mode == ZOOM_MAGNIFY ? (s + factor - 1) / factor : mode == ZOOM_REDUCE ? s * factor : s;

  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  RECT room{};
  BOOL follows = ZoomWindowFollows(view);
  // A window that follows the zoom may grow to the MDI client less frame and caption; otherwise
  // the present canvas is all the room there is.
  if (follows && IsWindow(AppMdiClient)) {
    GetClientRect(AppMdiClient, &room);
    room.right -= 2 * m.frameW;
    room.bottom -= 2 * m.frameH + m.caption;
  } else {
    GetClientRect(canvas, &room);
  }
  const long roomW = room.right - m.vScrollW - rulerW, roomH = room.bottom - m.hScrollH - rulerH;

  const int now = ZoomLevel(view);
  int result = now, candidate = now;
  // Candidates are slider levels, and the shown sizes are the image pixels that fit at each. With
  // 600 pixels of room and a rectangle 100 wide, level 5 (6:1) shows 100 and fits, level 6 (7:1)
  // shows 86 and ends the search.
  for (int i = 0; i < kMostSteps; i++, candidate++) {
    long n = candidate >= 0 ? candidate + 1 : 1 - candidate;
    long shownW = candidate > 0 ? (roomW + n - 1) / n : roomW * n;
    long shownH = candidate > 0 ? (roomH + n - 1) / n : roomH * n;
    if (shownW < size[0] || shownH < size[1])
      break;
    result = candidate;
    if (candidate >= maxMagnify - 1)
      break;
  }
  if (result == now) {
    MessageBeep(0);
    return 0;
  }

  // If the window follows, the point does not matter, because the view is scrolled explicitly
  // below; otherwise the steps are made about the rectangle's centre.
  POINT at = follows ? POINT{0, 0} : centre;
  for (int i = 0; i < kMostSteps && ZoomLevel(view) != result; i++)
    if (!ZoomAtPoint(&at, at, canvas, direction))
      break;
  ViewUpdateTitle(view);

  if (follows) {
    if (IsZoomed(view))
      ShowWindow(view, SW_RESTORE);
    // Read again, because the steps may have stopped short of the level sought.
    v = ViewLock(view);
    if (!v)
      return 1;
    mode = v->zoomMode;
    factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
    ViewUnlock(view);
    // The rectangle's size stands in place of the image's, so the window is fitted to the chosen
    // part.
    ZoomFitWindow(view, mode, factor, (short)size[0], (short)size[1]);
    RECT shown;
    GetClientRect(canvas, &shown);
    long c[2] = {middle.x, middle.y};
    for (long &k : c)
      k = mode == ZOOM_MAGNIFY ? k * factor : mode == ZOOM_REDUCE ? k / factor : k;
    // Half the canvas, measured after the resize, is taken off to centre the point: image x 200 at
    // 4:1 is 800, and a canvas 500 wide scrolls to 550. Negative positions become 0.
    long x = c[0] - shown.right / 2, y = c[1] - shown.bottom / 2;
    if (ViewGetInfo(view, 14) > 0)
      SendMessage(view, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG((WORD)(x < 0 ? 0 : x), 0));
    if (ViewGetInfo(view, 15) > 0)
      SendMessage(view, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG((WORD)(y < 0 ? 0 : y), 0));
  }
  return 1;
}
