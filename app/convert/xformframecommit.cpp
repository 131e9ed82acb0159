/* The end of a pending transform before another command or a click: the
 * frame erased, transform mode off, the transform's undo data dropped
 * (the result stays as the floating selection), the selection trimmed
 * when the transform may have left empty margins, and dropped when it lies
 * wholly outside the image. Exit (the program's, or the last view of the
 * transform's document closing) drops the undo data and nothing more;
 * Close and Close All do not trim. */
#include "xformframe.h"

#include "select.h"
#include "selmove.h"

#include "doc.h"
#include "docrows.h"
#include "frame.h"
#include "paint.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

namespace {

void DropUndoData(void) {
  if (XformContext.undoStateAtStart == UNDO_DISABLED)
    XformUndoProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
  else
    DocUndoSetState(UNDO_OP_BEGIN);
}

bool ShowsTransformDoc(HWND view) { return view && ViewGetDocId(view) == XformContext.doc; }

bool IsMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

/* The rotation sampled less than the selection rectangle holds, or the
 * transform leaves empty corners: the selection is cut to its content. */
bool NeedsTrim(bool applied) {
  const XFORMCONTEXT &x = XformContext;
  if (!applied)
    return false;
  if (x.state == XFORM_SKEW || x.state == XFORM_DISTORT)
    return true;
  return x.state == XFORM_ROTATE_FREE && (SelectionRect.right - SelectionRect.left + 5 > x.extent.right - x.extent.left ||
                                          SelectionRect.bottom - SelectionRect.top + 5 > x.extent.bottom - x.extent.top);
}

void DropSelection(HWND view) {
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  MarqueeMarkHidden(canvas, 2);
  if (LPDOCRECORD d = DocLock(XformContext.doc)) {
    SelForgetWords(d, TRUE);
    DocUnlock(XformContext.doc);
  }
  SetRectEmpty(&SelectionRect);
  SetRectEmpty(&PrevSelectionRect);
  SetRectEmpty(&MarqueeRect);
}

} // namespace

short XformCommitPending(UINT message, WORD id) {
  XFORMCONTEXT &x = XformContext;
  if (x.dragging)
    return 0;
  HWND active = ViewActiveWindow();
  /* Exit, also from a view of another document: the transform's last
   * view is closing, and its undo data must not outlive it. */
  if (message == WM_COMMAND && id == XFORM_CMD_EXIT) {
    x.active = 0;
    DropUndoData();
    return 1;
  }
  const short tool = ToolGetCurrent();
  if ((!IsMouse(message) || tool == TOOL_ZOOM || tool == TOOL_HAND) && CmdKeepsToolState(message, id))
    return 1;
  if (!x.active)
    return 0;
  if (ShowsTransformDoc(active))
    XformToggleFrame((HWND)ViewGetInfo(active, 7), nullptr);
  const bool applied = x.applied != 0;
  x.active = 0;
  DOCRECORD d;
  if (!DocCopyRecord(x.doc, &d))
    return 0;
  if ((x.state == XFORM_LEVEL_V || x.state == XFORM_LEVEL_H) && d.mask <= 0)
    return 1;
  DropUndoData();
  HWND view = x.view && IsWindow(x.view) ? x.view : active;
  RECT image = {0, 0, BufGetInfo(d.image, 1), BufGetInfo(d.image, 2)}, sel = SelectionRect, meet;
  sel.right++;
  sel.bottom++;
  const bool outside = !IntersectRect(&meet, &sel, &image);
  const bool closing = message == WM_COMMAND &&
                       (id == XFORM_CMD_EXIT || id == XFORM_CMD_CLOSE || id == XFORM_CMD_CLOSEALL);
  if (!closing && view) {
    /* Another document's view keeps its own rectangles. */
    const bool other = active && active != view;
    const RECT kept[3] = {SelectionRect, MarqueeRect, PrevSelectionRect};
    if (NeedsTrim(applied) || outside)
      MarqueeBuild(view, TRUE);
    if (outside)
      DropSelection(view);
    if (other) {
      SelectionRect = kept[0];
      MarqueeRect = kept[1];
      PrevSelectionRect = kept[2];
    }
  }
  if (tool == TOOL_MOVE && view)
    SelDrawHandleFrame((HWND)ViewGetInfo(view, 7), 0);
  return 1;
}
