/* The end of a view that owns its document's life: the record goes, and
 * when nothing else shows the document it is closed with its undo data.
 * An image view keeps its document open only through other image views;
 * an image-view control also through any other control. The magnifier
 * only borrows its view's document, so its record never counts. */
#include "slottable.h"
#include "undo.h"
#include "view.h"

namespace {

/* The magnifier's record: its canvas is the magnifier window itself. */
bool IsMagnifier(LPVIEWRECORD v) {
  char name[16];
  return IsWindow(v->canvas) && GetClassName(v->canvas, name, sizeof name) > 0 && lstrcmpi(name, "LVZoomMag") == 0;
}

/* Records of the kind other than window's own that show doc (the
 * magnifier's aside); -1 when the walk failed. */
short OthersShowing(HWND window, short doc, short kind) {
  short count = 0;
  HWND view;
  short slot = 0;
  while ((slot = ViewEnumNext(slot, &view, kind)) > 0) {
    if (view == window || !IsWindow(view))
      continue;
    LPVIEWRECORD v = ViewLock(view);
    if (!v)
      continue;
    if (v->doc == doc && v->viewKind == kind && !IsMagnifier(v))
      count++;
    ViewUnlock(view);
  }
  return slot < 0 ? -1 : count;
}

/* True when the view's going leaves its document shown nowhere. */
bool LastToShow(HWND window, short doc, short kind) {
  if (OthersShowing(window, doc, VIEW_IMAGE) != 0)
    return false;
  return kind == VIEW_IMAGE || OthersShowing(window, doc, VIEW_AUX) == 0;
}

} // namespace

short ViewFreeRecordAndDoc(HWND window) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return SlotViewTable && IsWindow(window) && (short)GetWindowWord(window, 0) > 0 ? DOC_ERR_INVALID
                                                                                     : DOC_ERR_NOTABLE;
  short doc = v->doc;
  short kind = v->viewKind;
  bool magnifier = IsMagnifier(v);
  ViewUnlock(window);
  bool close = !magnifier && DocCheckId(doc) == 0 && LastToShow(window, doc, kind);
  short r = ViewFreeRecord(window);
  if (r != 1)
    return r;
  if (close) {
    /* Only this document's undo data goes: a step of another document
     * stays undoable. */
    if (UndoRec.docId == doc)
      DocUndoSetState(UNDO_OP_BEGIN);
    DocClose(doc);
  }
  return 1;
}
