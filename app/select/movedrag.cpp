/* The drag of the whole selection: the press, each move with its feedback
 * (the pixels, the outline or the dashed frame), the Ctrl axis lock and the release that
 * moves the selection by the distance dragged; and the move tool's mouse
 * handler, which also takes the other selection tools' mouse while a drag
 * runs. In reduced views the drag goes by whole multiples of the factor,
 * so the selection lands where the pointer shows it. */
#include "ribbon.h"
#include "selmove.h"

#include "edit.h"
#include "marquee.h"
#include "paint.h"
#include "select.h"
#include "seltools.h"

#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "view.h"

#include "appstate.h"
#include "progstandins.h"
#include "status.h"
#include "stroke.h"
#include "texttool.h"

#include <cstdlib>

// Tracks a drag in SelMove from press to release while the selection itself stays where it is.
// SelStartMove fills SelMove, prepares the feedback and hands over to DragBegin; each mouse move
// then goes through OnMove to DragTrack, directly or from the auto-scroll loop, and shifts
// SelMove.rubber. OnRelease ends in DragFinish, which passes the distance from anchor to
// lastPosition to SelMoveBy, or drops on another view. XOR feedback is erased by drawing it again,
// so rubber and MarqueeOrigin may change only between an erase and the next draw.
SELMOVEDRAG SelMove;
BOOL SelDragInProgress;

namespace {

const short kTypeWhole = 8;

// The casts to short keep the sign: a low word of 0xFFFE is column -2, not 65534.
POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }
POINT CanvasPoint(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

BOOL Reducing() { return SelMove.zoomMode == ZOOM_REDUCE && SelMove.zoomFactor > 1; }

/* Down to a multiple of the factor (toward minus infinity). */
long Snap(long v) {
  // With a factor of 4, 7 gives 4 and -5 gives -((5 + 3) / 4) * 4 = -8; plain division would round
  // -5 up to -4 and make the steps uneven around zero.
  const long f = SelMove.zoomFactor;
  return v >= 0 ? v / f * f : -((-v + f - 1) / f) * f;
}

void DrawFrame(HWND canvas) {
  const POINT corners[2] = {{SelMove.rubber.left, SelMove.rubber.top}, {SelMove.rubber.right, SelMove.rubber.bottom}};
  SelDrawRubberRect(canvas, corners, MarqueeBrush(), TRUE, MarqueeOrigin);
}

BOOL HasBlocks() { return DragImage.blocks > 0; }

/* The XOR feedback: the outline bitmap or the dashed frame. */
void DrawXor(HWND canvas) {
  if (DragImage.bitmap)
    DragImageDraw(canvas, SelMove.rubber);
  else
    DrawFrame(canvas);
}

/* A mouse move already waits: the pixels are drawn for that one. */
BOOL MoveWaiting(HWND canvas) {
  MSG m;
  return PeekMessage(&m, canvas, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE | PM_NOYIELD);
}

/* The pixels at the dragged place: what they leave repainted at once,
 * then the bands drawn. */
void DrawPixels(HWND canvas) {
  HWND view = ToolViewOf(canvas);
  // The rubber rectangle is inclusive, so one is added to its right and bottom before it becomes a
  // client rectangle.
  POINT c[2] = {{SelMove.rubber.left, SelMove.rubber.top}, {SelMove.rubber.right + 1, SelMove.rubber.bottom + 1}};
  SelImageToClient(view, c, 2);
  RECT at = {c[0].x, c[0].y, c[1].x, c[1].y};
  // Taking the new place out of the update region first makes UpdateWindow repaint only what the
  // pixels left uncovered, not the area about to be drawn over.
  ValidateRect(canvas, &at);
  UpdateWindow(canvas);
  DragImageDraw(canvas, SelMove.rubber);
}

void NoteZoom(HWND view) {
  // These defaults stand when the view can't be locked or its factor isn't positive, so Snap never
  // gets a zero divisor from here.
  SelMove.zoomMode = ZOOM_ACTUAL;
  SelMove.zoomFactor = 1;
  if (LPVIEWRECORD v = ViewLock(view)) {
    if (v->zoomMode != ZOOM_ACTUAL && v->zoomFactor > 0) {
      SelMove.zoomMode = v->zoomMode;
      SelMove.zoomFactor = v->zoomFactor;
    }
    ViewUnlock(view);
  }
}

/* Whether the pixels move with this press. */
BOOL MovesImage(WPARAM keys) {
  const short tool = ToolGetCurrent();
  if (tool == TOOL_TEXT && TextUpdatable)
    return keys == 0;
  // With SelMarqueeOnly set, the move tool drags the outline alone unless Shift is down at the
  // press.
  if (tool == TOOL_MOVE && SelMarqueeOnly)
    return (keys & MK_SHIFT) != 0;
  return TRUE;
}

void DragBegin(POINT p, HWND canvas) {
  HWND view = ToolViewOf(canvas);
  SelMove.moving = TRUE;
  SelClampPoint(view, &p, WM_LBUTTONDOWN);
  ToolDragActive = TRUE;
  SetCapture(canvas);
  SelDragInProgress = TRUE;
  SelMove.moved = FALSE;
  SelDrawHandleFrame(canvas, 0);
  SelHandleFrameHidden = TRUE;
  // Pending paints run before the first XOR draw; one arriving later would wipe the frame, and the
  // next erase would then draw it instead.
  UpdateWindow(canvas);
  if (HasBlocks())
    DrawPixels(canvas);
  else
    DrawXor(canvas);
  SelMove.anchor = SelMove.last = SelMove.lastPosition = p;
  SelSetCursor(canvas, SelMove.withImage ? SEL_CURSOR_MOVE : SEL_CURSOR_MARQUEE);
  SelAutoScrollInit(canvas);
}

void DragTrack(HWND canvas, POINT p) {
  if (Reducing()) {
    p.x = Snap(p.x);
    p.y = Snap(p.y);
  }
  if (!SelInput.skipErase) {
    if (HasBlocks())
      InvalidateImageRect(canvas, &SelMove.rubber);
    else
      DrawXor(canvas);
  }
  // The feedback is gone but rubber and last are unchanged, so the call that follows has to set
  // skipErase, or XOR feedback would be drawn back in.
  if (SelInput.eraseOnly)
    return;
  long dx = (long)p.x - SelMove.last.x, dy = (long)p.y - SelMove.last.y;
  if (GetKeyState(VK_CONTROL) < 0) {
    // The first step that isn't zero picks the axis and holds it until Ctrl is let go: dx 3, dy -5
    // locks to vertical, and a tie locks to horizontal.
    if (SelMove.axis == 0 && (dx || dy))
      SelMove.axis = labs(dx) < labs(dy) ? 2 : 1;
    if (SelMove.axis == 1) {
      p.y = SelMove.last.y;
      dy = 0;
    } else if (SelMove.axis == 2) {
      p.x = SelMove.last.x;
      dx = 0;
    }
  } else
    SelMove.axis = 0;
  OffsetRect(&SelMove.rubber, (int)dx, (int)dy);
  if (HasBlocks()) {
    // When the draw is skipped, rubber and last still advance, so the waiting move starts from the
    // right place.
    if (!MoveWaiting(canvas))
      DrawPixels(canvas);
  } else {
    // Shifting the dash pattern has to wait until the old frame is erased, because the erase needs
    // the origin it was drawn with.
    MarqueeOrigin = POINT{(MarqueeOrigin.x + 1) % 8, (MarqueeOrigin.y + 1) % 8};
    DrawXor(canvas);
  }
  SelMove.last = SelMove.lastPosition = p;
}

void DragEnd(HWND canvas) {
  SelDragInProgress = FALSE;
  SelMove.moving = FALSE;
  // Erase before DragImageFree: the choice of feedback here depends on what DragImage still holds.
  if (HasBlocks())
    InvalidateImageRect(canvas, &SelMove.rubber);
  else
    DrawXor(canvas);
  DragImageFree(ToolViewOf(canvas));
}

void DragFinish(HWND canvas, POINT p, POINT canvasPoint) {
  // A drop on another view skips SelMoveBy. The target is copied out so that SelMove is already
  // reset when the drop runs.
  if (SelMove.crossDoc) {
    DragEnd(canvas);
    ToolDragActive = FALSE;
    ReleaseCapture();
    SelMove.crossDoc = FALSE;
    HWND target = SelMove.target;
    SelMove.target = 0;
    SelHandleFrameHidden = FALSE;
    POINT screen = canvasPoint;
    ClientToScreen(canvas, &screen);
    DropOnOtherView(canvas, target, screen);
    return;
  }
  // Under an axis lock the release point is tracked once more; otherwise the drag ends at the last
  // tracked position.
  if (SelMove.axis)
    DragTrack(canvas, p);
  DragEnd(canvas);
  // A plain click must not get here, as SelMoveBy can open an undo step and float the pixels even
  // for a distance of zero.
  if (SelMove.moved)
    SelMoveBy((short)(SelMove.lastPosition.x - SelMove.anchor.x), (short)(SelMove.lastPosition.y - SelMove.anchor.y),
              SelMove.withImage);
  SelHandleFrameHidden = FALSE;
  SelShowHandleFrame(canvas);
}

void OnMove(HWND canvas, POINT p, POINT canvasPoint) {
  SelMove.moved = TRUE;
  if (SelMove.withImage && CrossDocCheck(canvas, canvasPoint))
    return;
  if (SelInsideBoundary(canvasPoint)) {
    SelClampPoint(ToolViewOf(canvas), &p, WM_MOUSEMOVE);
    DragTrack(canvas, p);
    const RECT &r = SelMove.rubber;
    StatusShowRect(r.left, r.top, r.right, r.bottom, 2);
  } else
    SelAutoScrollLoop(canvas, p, canvasPoint, &SelMove.moved, DragTrack);
}

void OnRelease(HWND canvas, POINT p, POINT canvasPoint) {
  ToolDragActive = FALSE;
  ReleaseCapture();
  SelClampPoint(ToolViewOf(canvas), &p, WM_LBUTTONUP);
  if (Reducing()) {
    p.x = Snap(p.x);
    p.y = Snap(p.y);
  }
  DragFinish(canvas, p, canvasPoint);
  RibbonRefreshPage();
}

} // namespace

short SelStartMove(HWND canvas, UINT, WPARAM keys, LPARAM, LONG image) {
  HWND view = ToolViewOf(canvas);
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.selKind == SEL_KIND_NONE)
    return 1;
  SelMove.type = kTypeWhole;
  SelMove.crossDoc = FALSE;
  SelMove.target = 0;
  SelMove.axis = 0;
  // Decided once at the press, so changing keys during the drag doesn't alter what the release
  // moves.
  SelMove.withImage = MovesImage(keys);
  SelMove.kind = d.selKind;
  SelMove.rubber = d.selKind == SEL_KIND_RECT ? MarqueeRect : SelectionRect;
  if (d.floating > 0 && !d.floatingLifted)
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  // The zoom must be noted before Reducing is asked, and the drag image prepared before DragBegin
  // draws the first feedback.
  NoteZoom(view);
  DragImagePrepare(view, canvas, SelMove.withImage);
  POINT p = ImagePoint(image);
  if (Reducing()) {
    p.x = Snap(p.x);
    p.y = Snap(p.y);
  }
  DragBegin(p, canvas);
  return 1;
}

short CALLBACK SelMoveToolMouse(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image) {
  const POINT p = ImagePoint(image), canvasPoint = CanvasPoint(lParam);
  // Both flags are read before the switch, so the release branches still know which drag ran after
  // clearing ToolDragActive.
  const BOOL resizing = SelResize.active && ToolDragActive;
  const BOOL dragging = (SelMove.moving && ToolDragActive) || resizing;
  HWND view = ToolViewOf(canvas);
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP: SelArrowKeys(canvas, message, wParam, lParam); return 1;
  case WM_MOUSEMOVE:
    if (resizing)
      ResizeTrack(canvas, p, GetKeyState(VK_CONTROL) < 0);
    else if (dragging)
      OnMove(canvas, p, canvasPoint);
    else {
      SelMove.type = HandleHitTest(view, canvasPoint);
      if (ToolGetCurrent() == TOOL_MOVE)
        HandleSetCursor(canvas, SelMove.type);
    }
    return 1;
  case WM_LBUTTONDOWN:
    if (dragging)
      return 1;
    if (ToolGetCurrent() == TOOL_MOVE) {
      SelMove.type = HandleHitTest(view, canvasPoint);
      if (SelMove.type == kTypeWhole)
        SelStartMove(canvas, message, wParam, lParam, image);
      else if (SelMove.type < SEL_HANDLE_INSIDE)
        ResizeBegin(canvas, SelMove.type, wParam);
    } else if ((ToolGetCurrent() == TOOL_TEXT && TextUpdatable) || SelHitTest(view, p) == 1)
      SelStartMove(canvas, message, wParam, lParam, image);
    return 1;
  case WM_LBUTTONUP:
    if (resizing) {
      ToolDragActive = FALSE;
      ReleaseCapture();
      ResizeTrack(canvas, p, GetKeyState(VK_CONTROL) < 0);
      ResizeEnd(canvas);
      RibbonRefreshPage();
    } else if (dragging)
      OnRelease(canvas, p, canvasPoint);
    return 1;
  case WM_RBUTTONDOWN:
    if (dragging)
      return 1;
    if (SelMovePending)
      SelCancelPendingMove();
    SelectNone();
    return 1;
  default: return 1;
  }
}
