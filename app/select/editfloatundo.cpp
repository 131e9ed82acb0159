/* Select > Make Floating and Stamp Floating with their undo steps. The
 * step keeps a copy of the image under the selection (for Make Floating
 * only when lifting leaves a hole); undoing puts it back and keeps what
 * was there instead, so a second Undo redoes. Make Floating's step also
 * toggles the floating flag. */
#include "edit.h"
#include "editint.h"

#include "docrows.h"
#include "msgbox.h"
#include "select.h"
#include "selmove.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

namespace {

enum : WORD { CMD_STAMP = 8217, CMD_MAKEFLOATING = 8279 };

/* Prepares the undo step of the command; 1 to go on, else the error. */
short PrepareUndo(HWND view, WORD label, bool saveImage) {
  if (UndoRec.state == UNDO_DISABLED)
    return 1;
  DocUndoSetState(UNDO_OP_BEGIN);
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  short saved = 0;
  if (saveImage) {
    saved = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (saved < 0)
      return saved;
  }
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.label = label;
  UndoRec.ownerBuffer = saved;
  UndoRec.ownerProc = label == CMD_STAMP ? UndoStampFloatingProc : UndoMakeFloatingProc;
  return 1;
}

/* A failed command drops the step it prepared and shows its error. */
void Failed(short code) {
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  ErrShowCode(AppFrameWindow, code, 0, 0);
}

/* The owners' shared part. */
short OwnerProc(WORD message, UNDORECORD FAR *record, bool toggleFloating) {
  if (!record->saved)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    record->saved = 0;
    if (record->ownerBuffer > 0)
      BufFree(record->ownerBuffer);
    record->ownerBuffer = 0;
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 1;
  short doc = record->docId;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 1;
  HWND view = ViewActiveWindow();
  if (toggleFloating) {
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      p->floatingLifted = p->floatingLifted ? 0 : 1;
      DocUnlock(doc);
    }
    if (!d.floatingLifted)
      ViewEnsureChannelMerge(view);
  }
  if (record->ownerBuffer > 0) {
    short aside = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    short r = aside < 0 ? aside
                        : BufCopyRect(d.image, d.selX, d.selY, record->ownerBuffer, 0, 0, d.selWidth, d.selHeight);
    if (r < 0) {
      if (aside > 0)
        BufFree(aside);
      ErrShowCode(AppFrameWindow, r, 0, 0);
    } else {
      BufFree(record->ownerBuffer);
      record->ownerBuffer = aside;
    }
  }
  RECT area = SelectionRect;
  EditRepaintDoc(view, &area, TRUE);
  return 1;
}

} // namespace

short EditMakeFloating(HWND view) {
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  if (d.floating > 0 && !d.floatingLifted)
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  short r = PrepareUndo(view, CMD_MAKEFLOATING, !EditFlags.preserveImage);
  if (r > 0)
    r = FloatMakeFromSelection(view);
  if (r < 0) {
    Failed(r);
    return r;
  }
  if (!EditFlags.preserveImage) {
    RECT area = SelectionRect;
    EditRepaintDoc(view, &area, TRUE);
  }
  return r;
}

short EditStampFloating(HWND view) {
  short r = PrepareUndo(view, CMD_STAMP, true);
  if (r > 0 && FloatCommitAndRepaint(view, FLOAT_NOREPAINT) <= 0)
    r = 0;
  if (r <= 0) {
    if (r < 0)
      Failed(r);
    else if (UndoRec.state != UNDO_DISABLED)
      DocUndoSetState(UNDO_OP_BEGIN);
    return r;
  }
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    d->floatingLifted = 1;
    DocUnlock(doc);
  }
  ViewEnsureChannelMerge(view);
  return 1;
}

short CALLBACK UndoMakeFloatingProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  return OwnerProc(message, record, true);
}

short CALLBACK UndoStampFloatingProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  return OwnerProc(message, record, false);
}
