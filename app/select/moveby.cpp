/* Moving the active view's selection by a distance: the engine of the
 * drag's release and of the arrow-key nudge. Consecutive moves of the same
 * kind in one document share one undo step; a move that would leave no
 * selected pixel on the image is refused. */
#include "selmove.h"

#include "paint.h"

#include "edit.h"
#include "select.h"

#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appstate.h"
#include "msgbox.h"
#include "texttool.h"

namespace {

/* The open undo step is a move of this kind in this document that can
 * still be undone: the move joins it. */
BOOL JoinsOpenStep(short doc, short kind) {
  return UndoRec.state == UNDO_AVAILABLE && UndoRec.docId == doc && UndoRec.kind == UNDO_KIND_OWNER &&
         UndoRec.ownerProc == UndoSelectionEditProc && UndoRec.label == (WORD)(UNDO_LABEL_STRING | (SEL_IDS_EDIT_LABEL + kind));
}

/* Image rectangle (inclusive) to the exclusive one the views invalidate,
 * grown by one pixel and one more column. */
RECT Grown(const RECT &r) { return RECT{r.left - 1, r.top - 1, r.right + 3, r.bottom + 2}; }

void InvalidateArea(HWND view, HWND paint, const RECT &area, BOOL withImage, BOOL moveTool) {
  if (withImage) {
    RECT g = Grown(area);
    ViewInvalidateDocRect(view, TRUE, FALSE, &g, FALSE);
  }
  if (!withImage || moveTool)
    InvalidateImageRect(paint, &area);
}

} // namespace

short SelMoveBy(short dx, short dy, BOOL withImage) {
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : (short)0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 0;
  short r = SelOverlapsImage(view, dx, dy);
  if (r == SEL_ERR_NOSEL) {
    MsgBoxById(AppFrameWindow, SEL_IDS_MOVE_OUTSIDE, 0, 0);
    return 0;
  }
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  if (SelMovePending)
    SelCancelPendingMove();
  if (withImage && d.floating > 0 && !d.floatingLifted)
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  const BOOL moveTool = ToolGetCurrent() == TOOL_MOVE;
  const BOOL textEditing = ToolGetCurrent() == TOOL_TEXT && TextUpdatable;
  const short kind = withImage ? SEL_EDIT_MOVE : SEL_EDIT_MOVE_MARQUEE;
  BOOL opened = FALSE;
  if (!textEditing && (UndoRec.state == UNDO_DISABLED || !JoinsOpenStep(doc, kind))) {
    if (!UndoBeginSelectionEdit(view, kind))
      return 0;
    opened = TRUE;
  }
  if (withImage) {
    r = FloatMakeFromSelection(view);
    if (r < 0) {
      if (opened)
        UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
      ErrShowCode(AppFrameWindow, r, 0, 0);
      return r;
    }
  } else
    FloatCommitAndRepaint(view, FLOAT_FORGET);
  if (dx == 0 && dy == 0)
    return 1;
  HWND paint = (HWND)ViewGetInfo(view, 7);
  if (moveTool)
    SelDrawHandleFrame(view, 0);
  const RECT before = d.selKind == SEL_KIND_RECT ? MarqueeRect : SelectionRect;
  InvalidateArea(view, paint, before, withImage, moveTool);
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return EDIT_ERR_INVALID;
  p->selX = (short)(p->selX + dx);
  p->selY = (short)(p->selY + dy);
  p->selChanged = 1;
  DocUnlock(doc);
  OffsetRect(&SelectionRect, dx, dy);
  OffsetRect(&MarqueeRect, dx, dy);
  SelUpdateHandlePoints();
  const RECT after = d.selKind == SEL_KIND_RECT ? MarqueeRect : SelectionRect;
  if (withImage)
    InvalidateArea(view, paint, after, TRUE, moveTool);
  if (moveTool)
    SelShowHandleFrame(view);
  if (AppStatusWindow && IsWindowVisible(AppStatusWindow)) {
    POINT at;
    GetCursorPos(&at);
    SetCursorPos(at.x, at.y);
  }
  return 1;
}
