/* The selection-edit undo step: every command that replaces or moves a
 * selection first takes a snapshot of the document's selection words
 * (SavedSelection) and makes UndoSelectionEditProc the owner of the undo
 * record. Undo and Redo exchange snapshot and document; a failed or
 * cancelled edit puts the snapshot back. While undo is off only Border,
 * Expand and Soft Edge keep what their dialogs need to cancel. */
#include "paint.h"
#include "select.h"

#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"

#include <utility>
#include "xformframe.h"

// Commands call UndoBeginSelectionEdit before they change anything, and the rest of the step
// arrives as messages at UndoSelectionEditProc, which exchanges, restores or discards. All of it
// works on this one snapshot, so only one edit can be held at a time. Snapshot and document may
// name the same buffers and blocks, so ids are compared before a buffer or block both could hold
// is freed. The last two functions check whether a selection still covers any of the image and
// remove it if not.
SAVEDSELECTION SavedSelection;
BOOL MarqueeRestart;

namespace {

// BeginUndoOff and EndUndoOff both ask this, so the kinds that store something are exactly those
// that release it.
BOOL DialogKind(short kind) { return kind == SEL_EDIT_BORDER || kind == SEL_EDIT_EXPAND || kind == SEL_EDIT_SOFTEDGE; }

// Ids of zero or less stand for no buffer. The reset to -1 makes a second call on the same field
// do nothing.
void FreeBuffer(short &id) {
  if (id > 0)
    BufFree(id);
  id = -1;
}

// A block the document still holds in any of its three words survives; only the snapshot's handle
// is zeroed. Without a document nothing can hold it, so it is freed.
void FreeBlockUnlessHeld(HGLOBAL &block, const DOCRECORD FAR *d) {
  if (block && (!d || (block != d->mergeSettings && block != d->selBlockA && block != d->selBlockB)))
    GlobalFree(block);
  block = 0;
}

// Frees nothing. With saved at 0 a later Discard returns at once, which matters after Restore,
// when the document owns the snapshot's buffers again.
void MarkEmpty(UNDORECORD FAR *record) {
  record->saved = 0;
  record->state = UNDO_EMPTY;
  record->kind = UNDO_KIND_NONE;
}

/* Whether the edit about to start takes a copy of the image under the
 * selection (it will commit the floating image into it, or move pixels). */
BOOL TakesImagePart(short kind, const DOCRECORD FAR *d) {
  switch (kind) {
  case SEL_EDIT_MOVE_MARQUEE:
  case SEL_EDIT_SIZE_MARQUEE: return d->mask > 0 && d->floatingLifted;
  case SEL_EDIT_MOVE:
  case SEL_EDIT_SIZE: return d->mask > 0 && !d->floatingLifted;
  case SEL_EDIT_CLEAR: return FALSE;
  default: return d->floating > 0;
  }
}

short BeginUndoOff(short doc, LPDOCRECORD d, short kind) {
  SavedSelection.editKind = kind;
  UndoRec.docId = doc;
  if (!DialogKind(kind))
    return 1;
  SavedSelection.floatingLifted = d->floatingLifted;
  // Set before the early return, so that EndUndoOff finds nothing to put back when there was no
  // floating image.
  SavedSelection.floating = SavedSelection.imagePart = -1;
  if (d->floating <= 0)
    return 1;
  // A real duplicate, because the document goes on using its own floating buffer while the dialog
  // is open.
  short r = BufCopy(0, d->floating, 0);
  if (r > 0) {
    SavedSelection.floating = r;
    WORD tag = 0;
    BufTag(d->floating, 2, &tag);
    WORD mark = tag ? 1 : 0;
    BufTag(r, 1, &mark);
    r = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (r > 0)
      SavedSelection.imagePart = r;
  }
  if (r > 0)
    return 1;
  // Either copy may have failed; the duplicate is dropped so that no half snapshot remains.
  FreeBuffer(SavedSelection.floating);
  return r;
}

// Ids and handles are copied, not the data behind them: until the edit installs something new,
// document and snapshot name the same buffers.
short BeginUndoOn(short doc, LPDOCRECORD d, short kind) {
  SAVEDSELECTION &s = SavedSelection;
  s.x = d->selX;
  s.y = d->selY;
  s.width = d->selWidth;
  s.height = d->selHeight;
  // The two plain moves leave the mask alone. The -1 tells Restore to keep the document's mask and
  // gives Discard nothing to free.
  s.mask = kind == SEL_EDIT_MOVE_MARQUEE || kind == SEL_EDIT_MOVE ? (short)-1 : d->mask;
  s.mergeSettings = d->mergeSettings;
  s.blockA = d->selBlockA;
  s.blockB = d->selBlockB;
  s.channel = d->mergeChannel;
  s.floating = d->floating;
  s.floatingLifted = d->floatingLifted;
  s.imagePart = -1;
  if (TakesImagePart(kind, d)) {
    // Taken while the image is still unedited. On failure the function leaves before UndoRec is
    // set up below.
    short r = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (r < 0)
      return r;
    s.imagePart = r;
  }
  s.kind = d->selKind;
  s.softMask = d->selAux;
  s.frame = SelectionRect;
  s.editKind = kind;
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.ownerProc = UndoSelectionEditProc;
  // The label id is the base plus the kind, so the label strings must be numbered in the order of
  // the SEL_EDIT_ kinds.
  UndoRec.label = (WORD)(UNDO_LABEL_STRING | (SEL_IDS_EDIT_LABEL + kind));
  return 1;
}

/* Discards the snapshot (the record is about to be reused). */
short Discard(UNDORECORD FAR *record) {
  if (!record->saved)
    return 0;
  SAVEDSELECTION &s = SavedSelection;
  LPDOCRECORD d = DocLock(record->docId);
  // An id the document still uses was not replaced by the edit; freeing it would take the buffer
  // away from the document.
  if (!d || s.mask != d->mask)
    FreeBuffer(s.mask);
  // Exchange never swaps the floating image for a Move, so the snapshot does not own that id.
  if (s.editKind != SEL_EDIT_MOVE && (!d || s.floating != d->floating))
    FreeBuffer(s.floating);
  FreeBuffer(s.imagePart);
  FreeBlockUnlessHeld(s.mergeSettings, d);
  FreeBlockUnlessHeld(s.blockA, d);
  FreeBlockUnlessHeld(s.blockB, d);
  if (d)
    DocUnlock(record->docId);
  record->saved = 0;
  return 1;
}

// Turns a frame with inclusive right and bottom into the half-open form Windows expects:
// {10,10,19,19} becomes {10,10,20,20}. Empty rectangles stay empty, so the callers can still skip
// them.
RECT Exclusive(RECT r) {
  if (!IsRectEmpty(&r)) {
    r.right++;
    r.bottom++;
  }
  return r;
}

void RepaintFrames(HWND view, short kind, const RECT &before, const RECT &after) {
  HWND paint = (HWND)ViewGetInfo(view, 7);
  const BOOL moveTool = ToolGetCurrent() == TOOL_MOVE;
  const RECT frames[2] = {Exclusive(before), Exclusive(after)};
  if (kind == SEL_EDIT_MOVE_MARQUEE) {
    InvalidateImageRect(paint, &frames[0]);
    return;
  }
  if (kind == SEL_EDIT_MOVE || kind == SEL_EDIT_CLEAR || kind == SEL_EDIT_SIZE ||
      (kind >= SEL_EDIT_PASTE_AS && kind <= SEL_EDIT_PASTE_OUTSIDE)) {
    const int grow = kind >= SEL_EDIT_PASTE_AS && moveTool ? 6 : 1;
    for (const RECT &f : frames) {
      if (IsRectEmpty(&f))
        continue;
      RECT g = {f.left - grow, f.top - grow, f.right + grow + 1, f.bottom + grow};
      ViewInvalidateDocRect(view, !moveTool || kind >= SEL_EDIT_PASTE_AS, FALSE, &g, FALSE);
      if (moveTool && kind < SEL_EDIT_PASTE_AS)
        InvalidateImageRect(paint, &f);
    }
    return;
  }
  for (const RECT &f : frames)
    if (!IsRectEmpty(&f)) {
      InvalidateImageRect(paint, &f);
      if (kind == SEL_EDIT_TEXT)
        ViewInvalidateDocRect(view, FALSE, FALSE, &f, FALSE);
    }
}

/* After the selection words changed hands: the marquee of what is now the
 * document's selection, without trimming. */
void RebuildMarquee(HWND view, short kind, BOOL hadSelection, const RECT &before) {
  // Runs after the swap: SelectionRect and the document already hold the new selection, and only
  // the argument before still has the old frame.
  LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
  short now = d ? d->selKind : (short)SEL_KIND_NONE;
  if (d)
    DocUnlock(ViewGetInfo(view, 3));
  // A move keeps the outline's shape, so its rectangle is only shifted: a left edge going from 10
  // to 4 shifts it by -6.
  if (kind == SEL_EDIT_MOVE_MARQUEE || kind == SEL_EDIT_MOVE)
    OffsetRect(&MarqueeRect, SelectionRect.left - before.left, SelectionRect.top - before.top);
  else if (now != SEL_KIND_NONE) {
    MarqueeBuild(view, FALSE);
    if (!hadSelection)
      MarqueeMarkShown((HWND)ViewGetInfo(view, 7));
  } else
    SetRectEmpty(&MarqueeRect);
  MarqueeRestart = TRUE;
}

// Every step here is its own inverse, so the same code serves Undo and Redo: what leaves the
// document goes into the snapshot for the next call.
short Exchange(UNDORECORD FAR *record) {
  SAVEDSELECTION &s = SavedSelection;
  HWND view = DocUndoTargetView();
  LPDOCRECORD d = DocLock(record->docId);
  if (!d)
    return DOC_ERR_INVALID;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  const BOOL hadSelection = d->selKind != SEL_KIND_NONE;
  if (s.imagePart > 0 && s.editKind != SEL_EDIT_CLEAR) {
    // The record's state must already have advanced when the message comes, so UNDO_REDO here
    // means that an Undo is running. The frame the image part came from is in the snapshot at that
    // moment; after the swaps below the document holds it, and Redo reads it there. Both
    // directions thus use the same rectangle.
    const BOOL undoing = record->state == UNDO_REDO;
    const short x = undoing ? s.x : d->selX, y = undoing ? s.y : d->selY;
    const short w = undoing ? s.width : d->selWidth, h = undoing ? s.height : d->selHeight;
    // The present pixels are saved before they are overwritten. If that fails nothing has been
    // swapped yet, so the document stays as it was and only the snapshot is lost.
    short part = BufShareRect(d->image, 0, x, y, w, h);
    if (part < 0) {
      DocUnlock(record->docId);
      SetCursor(old);
      Discard(record);
      return part;
    }
    BufCopyRect(d->image, x, y, s.imagePart, 0, 0, w, h);
    BufFree(s.imagePart);
    s.imagePart = part;
  }
  if (s.editKind != SEL_EDIT_MOVE)
    std::swap(s.floating, d->floating);
  std::swap(s.floatingLifted, d->floatingLifted);
  std::swap(s.channel, d->mergeChannel);
  // For the moves the snapshot's mask is -1, and swapping it in would cost the document its mask.
  if (s.editKind != SEL_EDIT_MOVE_MARQUEE && s.editKind != SEL_EDIT_MOVE)
    std::swap(s.mask, d->mask);
  std::swap(s.mergeSettings, d->mergeSettings);
  std::swap(s.blockA, d->selBlockA);
  std::swap(s.blockB, d->selBlockB);
  std::swap(s.x, d->selX);
  std::swap(s.y, d->selY);
  std::swap(s.width, d->selWidth);
  std::swap(s.height, d->selHeight);
  std::swap(s.softMask, d->selAux);
  std::swap(s.kind, d->selKind);
  DocUnlock(record->docId);
  // Kept because the swap on the next line overwrites it, and both the marquee shift and the
  // repaint need the old frame.
  const RECT before = SelectionRect;
  std::swap(s.frame, SelectionRect);
  RebuildMarquee(view, s.editKind, hadSelection, before);
  if (ToolGetCurrent() == TOOL_MOVE)
    SelUpdateHandlePoints();
  RepaintFrames(view, s.editKind, before, SelectionRect);
  SetCursor(old);
  return 1;
}

/* A failed or cancelled edit with undo on: the snapshot goes back into the
 * document, and what the edit had installed instead is freed. */
short Restore(UNDORECORD FAR *record) {
  SAVEDSELECTION &s = SavedSelection;
  HWND view = DocUndoTargetView();
  LPDOCRECORD d = DocLock(record->docId);
  if (!d)
    return DOC_ERR_INVALID;
  const BOOL hadSelection = d->selKind != SEL_KIND_NONE;
  if (s.imagePart > 0) {
    // Uses the snapshot's frame, not the document's, since the edit may have moved or resized the
    // selection.
    BufCopyRect(d->image, s.x, s.y, s.imagePart, 0, 0, s.width, s.height);
    FreeBuffer(s.imagePart);
  }
  // Only a floating image the edit itself created is freed; if the ids match it is the one about
  // to be put back.
  if (d->floating > 0 && d->floating != s.floating)
    BufFree(d->floating);
  d->floating = s.floating;
  d->floatingLifted = s.floatingLifted;
  if (s.mask != -1) {
    if (d->mask > 0 && d->mask != s.mask)
      BufFree(d->mask);
    d->mask = s.mask;
  }
  if (s.editKind != SEL_EDIT_MOVE && s.editKind != SEL_EDIT_SIZE) {
    // The edit's block goes only when the snapshot has a different one to replace it.
    if (s.mergeSettings && d->mergeSettings && d->mergeSettings != s.mergeSettings)
      GlobalFree(d->mergeSettings);
    if (s.mergeSettings)
      d->mergeSettings = s.mergeSettings;
    if (s.blockA)
      d->selBlockA = s.blockA;
    if (s.blockB)
      d->selBlockB = s.blockB;
  }
  d->selX = s.x;
  d->selY = s.y;
  d->selWidth = s.width;
  d->selHeight = s.height;
  d->selAux = s.softMask;
  d->selKind = s.kind;
  DocUnlock(record->docId);
  const RECT before = SelectionRect;
  SelectionRect = s.frame;
  // Ownership is back with the document, so the record must stop claiming the snapshot.
  MarkEmpty(record);
  if (s.editKind != SEL_EDIT_MOVE_MARQUEE && s.editKind != SEL_EDIT_MOVE)
    RebuildMarquee(view, s.editKind, hadSelection, before);
  else
    MarqueeRestart = TRUE;
  return 1;
}

/* Border, Expand and Soft Edge with undo off: the floating duplicate and
 * the image part are put back (cancelled, failed) or dropped (done). */
short EndUndoOff(UNDORECORD FAR *record, WORD message) {
  SAVEDSELECTION &s = SavedSelection;
  // With undo off the other kinds recorded nothing but editKind, so there is nothing to release.
  if (!DialogKind(s.editKind))
    return 1;
  if (message == SEL_UNDO_DONE) {
    FreeBuffer(s.floating);
    FreeBuffer(s.imagePart);
    return 1;
  }
  LPDOCRECORD d = DocLock(record->docId);
  if (!d)
    return DOC_ERR_INVALID;
  d->floatingLifted = s.floatingLifted;
  if (s.imagePart > 0) {
    // This snapshot holds no frame, so the document's must still be the one it had when the edit
    // began.
    BufCopyRect(d->image, d->selX, d->selY, s.imagePart, 0, 0, d->selWidth, d->selHeight);
    FreeBuffer(s.imagePart);
  }
  if (s.floating > 0) {
    if (d->floating > 0)
      BufFree(d->floating);
    d->floating = s.floating;
    // The document owns the duplicate now; a later FreeBuffer must not reach it.
    s.floating = -1;
  }
  DocUnlock(record->docId);
  return 1;
}

} // namespace

// Returns 1 when the edit may go on and 0 when it must not start.
short UndoBeginSelectionEdit(HWND view, short kind) {
  short doc = ViewGetInfo(view, 3);
  // Comes before the snapshot is taken: BeginUndoOn overwrites SavedSelection, and the ids of an
  // earlier step would be lost with it.
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short r = UndoRec.state == UNDO_DISABLED ? BeginUndoOff(doc, d, kind) : BeginUndoOn(doc, d, kind);
  DocUnlock(doc);
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return 0;
  }
  return 1;
}

short CALLBACK UndoSelectionEditProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  short r = 1;
  switch (message) {
  case UNDO_MSG_DISCARD: return Discard(record);
  case UNDO_MSG_SWAP: r = Exchange(record); break;
  case SEL_UNDO_DONE:
  case SEL_UNDO_CANCELLED:
  case SEL_UNDO_ABORT:
    // With undo off each ending has something to release or put back. With undo on, a finished
    // edit needs nothing, because the snapshot stays for Undo.
    if (record->state == UNDO_DISABLED)
      r = EndUndoOff(record, message);
    else if (message != SEL_UNDO_DONE)
      r = Restore(record);
    break;
  default: return 1;
  }
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    // Emptying the record would overwrite UNDO_DISABLED and so switch undo on, hence the test.
    if (record->state != UNDO_DISABLED)
      MarkEmpty(record);
  }
  return r;
}

// Returns 1 if the selection, shifted by dx and dy, would cover image pixels, SEL_ERR_NOSEL if
// not, or a read error. Nothing is changed, so a move can be tested beforehand.
short SelOverlapsImage(HWND view, short dx, short dy) {
  short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return SEL_ERR_NOSEL;
  short iw = 0, ih = 0;
  BufGetSize(d->image, &iw, &ih, nullptr);
  const short mask = d->mask, kind = d->selKind;
  // Widened to long, since the sum of two shorts may not fit in a short.
  const long x = (long)d->selX + dx, y = (long)d->selY + dy;
  const long w = d->selWidth, h = d->selHeight;
  DocUnlock(doc);
  // Intersection with the image: x = -5 and w = 20 give left 0 and right 15.
  const long left = x > 0 ? x : 0, top = y > 0 ? y : 0;
  const long right = x + w < iw ? x + w : iw, bottom = y + h < ih ? y + h : ih;
  if (kind == SEL_KIND_NONE || mask <= 0 || right <= left || bottom <= top)
    return SEL_ERR_NOSEL;
  if (kind == SEL_KIND_RECT)
    return 1;
  ROWCURSOR c;
  // Starts at the first mask row inside the image; with y = -3 that is row 3.
  short r = BufOpenRows(mask, (short)(top - y), BUF_READ, -1, &c);
  if (r < 0)
    return r;
  short found = SEL_ERR_NOSEL;
  for (long row = top; row < bottom && found == SEL_ERR_NOSEL; row++) {
    const BYTE FAR *m = BufNextRow(&c);
    if (!m) {
      found = VmStats.lastSwapError == SEL_ERR_SWAPREAD ? SEL_ERR_SWAPREAD : SEL_ERR_NOMEM;
      break;
    }
    for (long col = left; col < right; col++)
      if (m[col - x] >= 128) {
        found = 1;
        break;
      }
  }
  BufCloseRows(&c);
  return found;
}

short SelValidateOrClear(HWND view) {
  short r = SelOverlapsImage(view, 0, 0);
  // Read errors return here as well, so a selection is removed only when it was found to cover
  // nothing.
  if (r != SEL_ERR_NOSEL)
    return r;
  HWND paint = (HWND)ViewGetInfo(view, 7);
  MarqueeMarkHidden(paint, 0);
  short doc = ViewGetInfo(view, 3);
  if (LPDOCRECORD d = DocLock(doc)) {
    SelForgetWords(d, TRUE);
    DocUnlock(doc);
  }
  // The program-wide rectangles describe the active view and must not be emptied for another one.
  // The repaint comes first because it needs the old frame.
  if (view == ViewActiveWindow()) {
    if (ToolGetCurrent() == TOOL_MOVE || XformPending())
      InvalidateImageRect(paint, &SelectionRect);
    SetRectEmpty(&SelectionRect);
    SetRectEmpty(&MarqueeRect);
  }
  return SEL_ERR_NOSEL;
}
