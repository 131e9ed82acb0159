/* The two trackers other tools build on the lasso's point list: a freehand
 * or closed outline dragged with the button held (the magic wand's and the
 * eyedropper's area samples) and a straight rubber line from the press
 * point (the eyedropper's line sample). The list is left for the caller. */
#include "lasso.h"

#include "paint.h"
#include "select.h"

#include "seltools.h"

#include "tooldisp.h"
#include "undo.h"
#include "view.h"

#include "appstate.h"
#include "status.h"

namespace {

void EndDrag(HWND canvas) {
  LassoToolState &t = LassoTool;
  if (t.pen)
    DeleteObject(t.pen);
  t.pen = 0;
  t.closing = FALSE;
  ToolDragActive = FALSE;
  if (GetCapture() == canvas)
    ReleaseCapture();
}

/* Any failure: the outline erased, the wand's undo step taken back, the
 * list freed and the drag ended. */
void Fail(HWND canvas) {
  if (LassoTool.closing)
    LassoDrawLine(canvas, LassoTool.start, LassoTool.cursor);
  LassoDrawPolyline(canvas);
  if (ToolGetCurrent() == TOOL_WAND && UndoRec.state != UNDO_DISABLED)
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  LassoFreePoints();
  EndDrag(canvas);
}

/* The segment between two image points without the half-pixel offset. */
void PlainLine(HWND canvas, POINT from, POINT to) {
  const short half = LassoTool.half;
  LassoTool.half = 0;
  LassoDrawLine(canvas, from, to);
  LassoTool.half = half;
}

} // namespace

short SelLassoTrack(BOOL polygon, HWND canvas, UINT message, LPARAM, LONG image) {
  LassoToolState &t = LassoTool;
  HWND view = ToolViewOf(canvas);
  POINT p = {(short)LOWORD(image), (short)HIWORD(image)};
  switch (message) {
  case WM_LBUTTONDOWN:
    SelClampPoint(view, &p, ToolDragActive ? WM_MOUSEMOVE : WM_LBUTTONDOWN);
    t.half = ViewGetInfo(view, 8) == ZOOM_MAGNIFY ? (short)(ViewGetInfo(view, 9) / 2) : (short)0;
    LassoFreePoints();
    LassoPoints.lassoTool = FALSE;
    ToolDragActive = TRUE;
    SetCapture(canvas);
    SelRubber[0] = SelRubber[1] = p;
    t.start = p;
    t.closing = FALSE;
    t.pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    StatusShowRect(0, 0, 0, 0, -1);
    if (!LassoAddPoint(p, TRUE)) {
      Fail(canvas);
      return 1;
    }
    t.corner = t.cursor = p;
    return 1;
  case WM_MOUSEMOVE:
    if (!ToolDragActive)
      return 1;
    SelClampPoint(view, &p, WM_MOUSEMOVE);
    StatusShowRect(t.start.x, t.start.y, p.x, p.y, 2);
    LassoDrawLine(canvas, t.corner, p);
    if (polygon && t.closing)
      LassoDrawLine(canvas, t.start, t.cursor);
    if (!LassoAddPoint(p, TRUE)) {
      LassoDrawLine(canvas, t.corner, p);
      if (polygon && t.closing)
        LassoDrawLine(canvas, t.start, t.cursor);
      Fail(canvas);
      return 1;
    }
    t.corner = t.cursor = p;
    t.closing = polygon && LassoPoints.count >= 2;
    if (t.closing)
      LassoDrawLine(canvas, t.start, t.cursor);
    return 1;
  case WM_LBUTTONUP:
    if (!ToolDragActive)
      return 1;
    if (ToolGetCurrent() == TOOL_WAND)
      SelUpdateCursor(canvas, message, p);
    SelClampPoint(view, &p, WM_LBUTTONUP);
    LassoDrawPolyline(canvas);
    if (t.closing)
      LassoDrawLine(canvas, t.start, t.cursor);
    t.closing = FALSE;
    if (!LassoAddPoint(p, TRUE) || (polygon && !LassoAddPoint(t.start, FALSE))) {
      LassoFreePoints();
      if (ToolGetCurrent() == TOOL_WAND && UndoRec.state != UNDO_DISABLED)
        UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    }
    EndDrag(canvas);
    return 1;
  default: return 1;
  }
}

short SelRubberLineTrack(HWND canvas, UINT message, POINT p) {
  LassoToolState &t = LassoTool;
  switch (message) {
  case WM_LBUTTONDOWN:
    LassoFreePoints();
    LassoPoints.lassoTool = FALSE;
    SelRubber[0] = SelRubber[1] = p;
    if (!LassoAddPoint(p, TRUE))
      return 0;
    ToolDragActive = TRUE;
    SetCapture(canvas);
    t.anchor = t.cursor = p;
    t.pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    return 1;
  case WM_MOUSEMOVE:
    if (!ToolDragActive)
      return 1;
    PlainLine(canvas, t.anchor, t.cursor);
    PlainLine(canvas, t.anchor, p);
    t.cursor = p;
    return 1;
  case WM_LBUTTONUP:
    if (!ToolDragActive)
      return 1;
    PlainLine(canvas, t.anchor, t.cursor);
    t.lineEnd = p;
    EndDrag(canvas);
    if (!LassoAddPoint(p, TRUE) || !LassoAddPoint(t.anchor, TRUE)) {
      LassoFreePoints();
      return 0;
    }
    return 1;
  default: return 1;
  }
}
