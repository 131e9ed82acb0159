/* The magic wand's mouse handler (tool slot 3): a click selects the region
 * similar to the clicked pixel, or to the colours of a dragged rectangle,
 * polygon or freehand sample; Shift, Ctrl and Space choose the mode as for
 * the other selection tools, and a plain press on the selection in New
 * mode drags it instead. */
#include "wandtool.h"

#include "edit.h"
#include "lasso.h"
#include "ribbon.h"
#include "select.h"
#include "selmask.h"
#include "selmove.h"
#include "seltools.h"
#include "wandint.h"

#include "bufstore.h"
#include "doc.h"
#include "paint.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"

#include "appstate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "status.h"
#include "stroke.h"

namespace {

// Turns mouse and key messages into one of three courses: a press drags the existing selection,
// samples one pixel and selects at once, or starts a rectangle or outline whose release takes the
// sample. WandToolMouse hands the buttons to Press and Release, and every sampling path ends in
// WandApply. WandTrack carries the mode and area mode from press to release, so the settings of
// the press hold for the whole gesture. Press also prepares undo and the old selection before
// tracking starts.
enum { TRACK_NONE, TRACK_RECT, TRACK_AREA };

struct WandTrackRec {
  short tracking;  /* TRACK_... */
  short mode;      /* the selection mode of the press */
  short areaMode;
};
WandTrackRec WandTrack;

// The low word is x and the high word y, both signed: 0xFFFF0005 gives (5, -1), a point above the
// image.
POINT ImageOf(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

/* The page shows: its mode buttons follow the press and its similarity
 * field must be valid. */
BOOL PageAccepts(short mode) {
  HWND page = WandPageWindow;
  if (!page || !IsWindow(page) || !IsWindowVisible(page))
    return TRUE;
  SelSetRibbonMode(mode);
  for (short m = MASK_NEW; m <= MASK_INTERSECT; m++)
    SendDlgItemMessage(page, 31 + m, WM_USER + 3, m == mode ? 1 : 0, 0);
  // The page's IDOK handling gives the answer; FALSE makes Press stop before it touches undo or
  // the selection.
  return WandPageProc(page, WM_COMMAND, IDOK, 0);
}

/* The outcome of a run: an updatable result, or none. */
void Finish(short r) {
  // An empty intersection still counts as a run, so that Update can try again with other settings.
  if (r >= 0 || r == SEL_ERR_NOSEL) {
    RibbonRefreshPage();
    WandLastRun.changed = FALSE;
    WandSetLastSelection(TRUE, FALSE);
  } else
    WandSetLastSelection(FALSE, TRUE);
  StatusRefresh();
}

short Press(HWND paint, WPARAM wParam, LPARAM lParam, LONG image) {
  POINT p = ImageOf(image);
  HWND view = ToolViewOf(paint);
  const BOOL had = ViewGetInfo(view, 10) > 0;
  if (had && !ToolKeyShift && !ToolKeyCtrl && !ToolKeySpace && SelInput.ribbonMode == MASK_NEW &&
      SelHitTest(view, p)) {
    WandForgetLastSelection();
    SelStartMove(paint, WM_LBUTTONDOWN, wParam, lParam, image);
    return 1;
  }
  SelUpdateCursor(paint, WM_LBUTTONDOWN, p);
  // Without a selection there is nothing to combine with, so the mode falls back to New.
  const short mode = had ? SelInput.effectiveMode : (short)MASK_NEW;
  if (!PageAccepts(mode))
    return 1;
  const short areaMode = ViewGetInfo(view, 11) == DOC_BW ? (short)0 : WandSettings.areaMode;
  const BOOL undoOff = UndoRec.state == UNDO_DISABLED;
  // With undo on, a step is opened whatever the mode. With undo off, only a combining mode keeps
  // the old selection here; New saves further down, after SelClear.
  if (undoOff ? mode != MASK_NEW && !WandSaveSelection() : !UndoBeginSelectionEdit(view, mode)) {
    WandForgetLastSelection();
    return 1;
  }
  FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_FORGET);
  SelClampPoint(view, &p, WM_LBUTTONDOWN);
  if (had && mode == MASK_NEW)
    SelClear(paint, TRUE);
  if (undoOff && mode == MASK_NEW && !WandSaveSelection()) {
    WandForgetLastSelection();
    return 1;
  }
  WandTrack = WandTrackRec{TRACK_NONE, mode, areaMode};
  if (areaMode == 1) {
    UpdateWindow(paint);
    SelRubberRectBegin(paint, p);
    WandTrack.tracking = TRACK_RECT;
    return 1;
  }
  if (areaMode >= 2) {
    UpdateWindow(paint);
    WandTrack.tracking = TRACK_AREA;
    SelLassoTrack(areaMode == 2, paint, WM_LBUTTONDOWN, lParam, image);
    return 1;
  }
  Finish(WandApply(paint, mode, (short)p.y, 0, (short)p.x));
  return 1;
}

/* The sample box into the engine's remembered sample. */
void SetSample(const RECT &box) {
  // Right and bottom are inclusive: columns 10 to 14 are stored as 10 and 14 and cover five
  // pixels.
  WandState.sample[0] = (short)box.left;
  WandState.sample[1] = (short)box.top;
  WandState.sample[2] = (short)box.right;
  WandState.sample[3] = (short)box.bottom;
}

short EndRect(HWND paint, POINT p) {
  SelRubberRectEnd(p, paint);
  const RECT box = SelNormalised(SelRubber);
  // A rectangle of one pixel runs as a click, with area mode 0 instead of 1.
  const BOOL point = box.left == box.right && box.top == box.bottom;
  SetSample(box);
  return WandApply(paint, WandTrack.mode, (short)box.top, point ? (short)0 : (short)1, (short)box.left);
}

short EndArea(HWND paint, LPARAM lParam, LONG image, POINT p) {
  const BOOL polygon = WandTrack.areaMode == 2;
  SelLassoTrack(polygon, paint, WM_LBUTTONUP, lParam, image);
  const RECT box = SelNormalised(SelRubber);
  // Both edges belong to the box, hence the + 1; long holds a product such as 300 * 200 = 60,000,
  // which a short cannot.
  const long w = (long)box.right - box.left + 1, h = (long)box.bottom - box.top + 1;
  // An outline of one pixel runs as a click on that pixel, and one without points as a click at
  // the release position.
  if (LassoPoints.count <= 0 || w * h <= 1) {
    POINT at = LassoPoints.count > 0 ? POINT{box.left, box.top} : p;
    LassoFreePoints();
    SelClampPoint(ToolViewOf(paint), &at, WM_LBUTTONUP);
    return WandApply(paint, WandTrack.mode, (short)at.y, 0, (short)at.x);
  }
  short area = SelPolygonToMask(-1, (short)w, (short)h, MASK_NEW, polygon, FALSE);
  // An answer of 0 carries no code and is shown as out of memory. No run follows, so the undo step
  // of the press is aborted.
  if (area <= 0) {
    ErrShowCode(AppFrameWindow, area < 0 ? area : (short)SEL_ERR_NOMEM, 0, 0);
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    return SEL_ERR_NOMEM;
  }
  SetSample(box);
  WandAreaMask = area;
  short r = WandApply(paint, WandTrack.mode, (short)box.top, WandTrack.areaMode, (short)box.left);
  // Reset before the buffer is freed, so that the engine cannot read a freed mask in a later run.
  WandAreaMask = -1;
  BufFree(area);
  return r;
}

short Release(HWND paint, UINT message, WPARAM wParam, LPARAM lParam, LONG image) {
  POINT p = ImageOf(image);
  if (SelMove.moving) {
    SelMoveToolMouse(paint, message, wParam, lParam, image);
    RibbonRefreshPage();
    SelUpdateCursor(paint, message, p);
    return 1;
  }
  const short tracking = WandTrack.tracking;
  // Tracking ends before the run starts; a release after a plain click or a refused press finds
  // TRACK_NONE and does nothing.
  WandTrack.tracking = TRACK_NONE;
  if (tracking == TRACK_NONE)
    return 1;
  short r = tracking == TRACK_RECT ? EndRect(paint, p) : EndArea(paint, lParam, image, p);
  if (r < 0) {
    WandSetLastSelection(FALSE, TRUE);
    return 1;
  }
  RibbonRefreshPage();
  WandLastRun.changed = FALSE;
  WandSetLastSelection(TRUE, FALSE);
  return 1;
}

} // namespace

short CALLBACK WandToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image) {
  const LPARAM lParam = MAKELONG(x, y);
  POINT p = ImageOf(image);
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
    // SelArrowKeys gets the key first. Otherwise an idle tool refreshes its cursor, and since a
    // key message carries no mouse position, the current one is fetched and converted to image
    // coordinates.
    if (!SelArrowKeys(paint, message, wParam, lParam) && WandTrack.tracking == TRACK_NONE && !SelMove.moving) {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(paint, &at);
      ToolClientToImage(ToolViewOf(paint), at, &p);
      SelUpdateCursor(paint, message, p);
    }
    return 1;
  case WM_MOUSEMOVE:
    if (SelMove.moving)
      return SelMoveToolMouse(paint, message, wParam, lParam, image);
    if (WandTrack.tracking == TRACK_RECT)
      SelRubberRectTrack(p, paint);
    else if (WandTrack.tracking == TRACK_AREA)
      SelLassoTrack(WandTrack.areaMode == 2, paint, message, lParam, image);
    else {
      ToolKeyShift = (wParam & MK_SHIFT) != 0;
      ToolKeyCtrl = (wParam & MK_CONTROL) != 0;
      // The space bar has no MK_ flag in wParam, so its state is asked for separately; Press tests
      // these three flags.
      ToolKeySpace = GetKeyState(VK_SPACE) < 0;
      SelUpdateCursor(paint, message, p);
    }
    return 1;
  case WM_LBUTTONDOWN:
    if (WandTrack.tracking != TRACK_NONE || SelMove.moving)
      return 1;
    return Press(paint, wParam, lParam, image);
  case WM_LBUTTONUP: return Release(paint, message, wParam, lParam, image);
  case WM_RBUTTONDOWN:
    if (WandTrack.tracking == TRACK_NONE && !SelMove.moving) {
      WandForgetLastSelection();
      SelectNone();
    }
    return 1;
  default: return 1;
  }
}
