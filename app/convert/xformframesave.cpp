/* The untransformed selection of a transform and its undo step: saved at
 * the first apply, put back before every further drag (so each drag
 * transforms the original, never the last result), exchanged with the
 * result by Undo and Redo, and freed when the record is reused. The saved
 * buffers belong to the context until the discard; an id the document
 * holds at that moment is never freed. */
#include "xformframe.h"

#include "edit.h"
#include "select.h"
#include "selmove.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include <utility>

namespace {

/* Undo labels: string ids. */
enum : WORD {
  IDS_RESAMPLE = 50,
  IDS_RESIZE = 51,
  IDS_ROTATE = 52,
  IDS_SKEW = 53,
  IDS_PERSPECTIVE = 54,
  IDS_DISTORT = 55,
};

// The default takes in both rotations and the two level states.
WORD LabelOf(short state) {
  switch (state) {
  case XFORM_RESIZE_DIALOG:
  case XFORM_RESIZE_FREE: return IDS_RESIZE;
  case XFORM_SKEW: return IDS_SKEW;
  case XFORM_PERSPECTIVE: return IDS_PERSPECTIVE;
  case XFORM_DISTORT: return IDS_DISTORT;
  case XFORM_RESAMPLE: return IDS_RESAMPLE;
  default: return IDS_ROTATE;
  }
}

bool WholeImage(short kind, short state) {
  // Levelling and rotation by degrees take the whole image only when nothing is selected; a
  // resample does so whatever the selection.
  return (kind == SEL_KIND_NONE && (state == XFORM_ROTATE_DEGREE || state == XFORM_LEVEL_V || state == XFORM_LEVEL_H)) ||
         state == XFORM_RESAMPLE;
}

XFRECT RectOfWords(const DOCRECORD &d) {
  // Right and bottom are inclusive: selX 10 with selWidth 5 gives 14.
  return XFRECT{d.selX, d.selY, (short)(d.selX + d.selWidth - 1), (short)(d.selY + d.selHeight - 1)};
}

void SetSelectionRect(const XFRECT &r) { SetRect(&SelectionRect, r.left, r.top, r.right, r.bottom); }

// A null d means that the document could not be read, so nothing counts as held. The id becomes -1
// even when the buffer is kept, which stops a later call from freeing it.
void FreeUnlessHeld(short &id, const DOCRECORD *d) {
  if (id > 0 && !(d && (id == d->image || id == d->mask || id == d->floating)))
    BufFree(id);
  id = -1;
}

/* The image under the first selection rectangle and the record's copy of
 * it exchange places. */
void ExchangeImagePart(UNDORECORD FAR *record, short image) {
  const short part = record->ownerBuffer;
  if (part <= 0)
    return;
  const short x = XformContext.startRect.left, y = XformContext.startRect.top;
  const short w = BufGetInfo(part, 1), h = BufGetInfo(part, 2);
  // The present pixels are taken before the copy overwrites them. If that fails, the image and the
  // record both stay as they were.
  const short now = BufShareRect(image, 0, x, y, w, h);
  if (now < 0)
    return;
  BufCopyRect(image, x, y, part, 0, 0, w, h);
  BufFree(part);
  record->ownerBuffer = now;
}

// Expects d locked and unlocks it itself, before the view calls; Swap returns straight afterwards
// without unlocking. Because values are exchanged, not copied, the same code serves Undo and Redo.
void SwapWholeImage(HWND view, LPDOCRECORD d) {
  XFORMCONTEXT &x = XformContext;
  std::swap(x.savedImage, d->image);
  if (x.state == XFORM_RESAMPLE) {
    std::swap(x.savedSelection.mask, d->mask);
    std::swap(x.savedSelection.floating, d->floating);
    std::swap(x.savedSelection.x, d->selX);
    std::swap(x.savedSelection.y, d->selY);
    std::swap(x.savedSelection.width, d->selWidth);
    std::swap(x.savedSelection.height, d->selHeight);
    std::swap(x.savedSelection.kind, d->selKind);
    std::swap(x.savedResX, d->xRes);
    std::swap(x.savedResY, d->yRes);
  }
  std::swap(x.savedFloatingFlag, d->floatingLifted);
  DocUnlock(x.doc);
  if (!view)
    return;
  // The scroll position to go back to is copied out first, because savedScroll takes the current
  // one below. It is set only after ViewResetForDoc.
  XFPOINT scroll = x.savedScroll;
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->savedZoomMode = v->zoomMode;
    v->savedZoomFactor = v->zoomFactor;
    x.savedScroll = {v->scrollX, v->scrollY};
    ViewUnlock(view);
  }
  ViewResetForDoc(view);
  ViewSetScrollPos(view, scroll.x, scroll.y);
  StatusSetResolution(view, 0);
}

/* The frame's geometry after Undo (the untransformed selection is back)
 * or Redo (the result is back). */
void SwapGeometry(bool undoing, const XFRECT &before) {
  XFORMCONTEXT &x = XformContext;
  const bool rotation = x.state == XFORM_ROTATE_FREE || x.state == XFORM_ROTATE_DEGREE;
  // Undo need not exchange anything: the untransformed state is known (direction 0, angle 0,
  // corners computed afresh), so the result's values are just stored for Redo.
  if (undoing) {
    x.savedDirection = x.direction;
    x.direction = 0;
    // With applied at 0, the next XformEndDrag saves the source anew instead of restoring it.
    x.applied = 0;
    for (int i = 0; i < 8; i++)
      x.savedPoints[i] = x.points[i];
    if (rotation) {
      x.savedAngle = x.angle;
      x.angle = 0;
      XformRotateCorners(&x.startRect, x.points, x.centreX, MAKELONG(0, x.centreY));
      XformCornerAnglesFromPoints();
    } else {
      x.startRect = before;
      XformSetCornersFromRect(&x.startRect);
    }
    return;
  }
  x.applied = 1;
  std::swap(x.direction, x.savedDirection);
  for (int i = 0; i < 8; i++)
    std::swap(x.points[i], x.savedPoints[i]);
  if (rotation) {
    std::swap(x.angle, x.savedAngle);
    XformCornerAnglesFromPoints();
  } else
    x.startRect = before;
}

short Swap(UNDORECORD FAR *record) {
  XFORMCONTEXT &x = XformContext;
  HWND view = DocUndoTargetView();
  // When the undo target shows another document, the view the transform was started with is used.
  if (!view || ViewGetDocId(view) != x.doc)
    view = x.view;
  LPDOCRECORD d = DocLock(x.doc);
  if (!d)
    return 0;
  // A positive savedImage marks a transform of the whole image; XformSaveSource stores -1 there
  // for a selection.
  if (x.savedImage > 0) {
    SwapWholeImage(view, d);
    return 1;
  }
  // Taken before the exchange, since both the old and the new rectangle are needed for the
  // geometry and the repaint.
  const XFRECT before = RectOfWords(*d);
  XFSAVEDSEL &s = x.savedSelection;
  std::swap(s.mask, d->mask);
  std::swap(s.floating, d->floating);
  std::swap(s.x, d->selX);
  std::swap(s.y, d->selY);
  std::swap(s.width, d->selWidth);
  std::swap(s.height, d->selHeight);
  std::swap(s.kind, d->selKind);
  ExchangeImagePart(record, d->image);
  std::swap(x.savedFloatingFlag, d->floatingLifted);
  d->selChanged = 1;
  const XFRECT after = RectOfWords(*d);
  DocUnlock(x.doc);
  // A record state of UNDO_REDO is read as an undo being carried out; any other state counts as a
  // redo.
  SwapGeometry(record->state == UNDO_REDO, before);
  SetSelectionRect(after);
  x.frame = after;
  if (x.state != XFORM_ROTATE_FREE && x.state != XFORM_ROTATE_DEGREE)
    XformSetCornersFromRect(&after);
  XformRepaintWithMargin(view, &before, &after);
  if (view)
    MarqueeBuild(view, FALSE);
  return 1;
}

short Discard(UNDORECORD FAR *record) {
  XFORMCONTEXT &x = XformContext;
  // The saved flag makes a repeated discard do nothing and return 0.
  if (!record->saved)
    return 0;
  DOCRECORD d;
  // The document may still hold the saved ids: XformSaveSource stores ids, not copies, and
  // XformRestoreSource hands them back. Freeing those would leave the document pointing at freed
  // buffers, hence the check against a fresh copy of its record.
  const bool held = DocCopyRecord(x.doc, &d) != 0;
  FreeUnlessHeld(x.savedImage, held ? &d : nullptr);
  FreeUnlessHeld(x.savedSelection.floating, held ? &d : nullptr);
  FreeUnlessHeld(x.savedSelection.mask, held ? &d : nullptr);
  if (record->ownerBuffer > 0)
    BufFree(record->ownerBuffer);
  record->ownerBuffer = 0;
  x.applied = 0;
  record->saved = 0;
  return 1;
}

} // namespace

short XformUndoBegin(short doc, short state) {
  DocUndoSetState(UNDO_OP_BEGIN);
  // Set even when undo is disabled: the buffers saved for repeated drags still have to go through
  // Discard, which ignores a record without this flag.
  UndoRec.saved = 1;
  // Remembered for the commit, which discards directly if undo was disabled at this point and
  // otherwise goes through DocUndoSetState.
  XformContext.undoStateAtStart = UndoRec.state;
  UndoRec.ownerBuffer = 0;
  if (UndoRec.state == UNDO_DISABLED)
    return 1;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  // The pixels under the selection are kept only when there is a selection, SelPreserveImage is
  // off and the transform does not take the whole image.
  if (!SelPreserveImage() && d.selKind != SEL_KIND_NONE && !WholeImage(d.selKind, state)) {
    short part = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (part < 0) {
      UndoRec.saved = 0;
      return part;
    }
    UndoRec.ownerBuffer = part;
  }
  // The record is filled in only once the copy has succeeded, so a failure does not leave an undo
  // step on offer.
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.ownerProc = XformUndoProc;
  UndoRec.label = (WORD)(UNDO_LABEL_STRING | LabelOf(state));
  return 1;
}

short XformSaveSource(void) {
  XFORMCONTEXT &x = XformContext;
  short r = XformUndoBegin(x.doc, x.state);
  if (r < 0)
    return r;
  DOCRECORD d;
  if (!DocCopyRecord(x.doc, &d))
    return DOC_ERR_INVALID;
  // Read before FloatMakeFromSelection, so that Undo brings back the flag as it was before the
  // selection was floated.
  x.savedFloatingFlag = d.floatingLifted;
  const bool whole = WholeImage(d.selKind, x.state);
  if (!whole) {
    r = FloatMakeFromSelection(x.view);
    if (r < 0)
      return r;
    // d is only a snapshot; it is taken again to get the ids and rectangle the document has after
    // the floating.
    if (!DocCopyRecord(x.doc, &d))
      return DOC_ERR_INVALID;
  }
  // Mask and floating start at -1, meaning nothing saved; FreeUnlessHeld passes over ids that are
  // not positive.
  x.savedSelection = {-1, -1, d.selX, d.selY, d.selWidth, d.selHeight, d.selKind};
  if (whole) {
    // The id alone is kept, without copying pixels. Only a resample changes the selection and
    // resolution too, so only then are they saved.
    x.savedImage = d.image;
    if (x.state == XFORM_RESAMPLE) {
      x.savedSelection.mask = d.mask;
      x.savedSelection.floating = d.floating;
      x.savedResX = d.xRes;
      x.savedResY = d.yRes;
    }
    if (LPVIEWRECORD v = x.view ? ViewLock(x.view) : nullptr) {
      x.savedScroll = {v->scrollX, v->scrollY};
      ViewUnlock(x.view);
    }
    return 1;
  }
  x.savedImage = -1;
  x.savedSelection.mask = d.mask;
  x.savedSelection.floating = d.floating;
  // Together with savedSecondary this lets XformRestoreSource set the global rectangles again,
  // which are not part of the document record.
  x.startRect = XformSelectionRect();
  x.savedSecondary = {(short)PrevSelectionRect.left, (short)PrevSelectionRect.top, (short)PrevSelectionRect.right,
                      (short)PrevSelectionRect.bottom};
  return 1;
}

// Frees the last result's mask and floating buffers, unless they are the saved ones, and gives the
// document the saved ids. From then on the context and the document share them until the next
// apply.
void XformRestoreSource(HWND view) {
  XFORMCONTEXT &x = XformContext;
  const XFSAVEDSEL &s = x.savedSelection;
  LPDOCRECORD d = DocLock(x.doc);
  if (!d)
    return;
  // The last result's rectangle, noted before the fields are overwritten, is the area to repaint.
  const XFRECT old = RectOfWords(*d);
  if (d->mask > 0 && d->mask != s.mask)
    BufFree(d->mask);
  if (d->floating > 0 && d->floating != s.floating)
    BufFree(d->floating);
  d->mask = s.mask;
  d->floating = s.floating;
  d->selX = s.x, d->selY = s.y, d->selWidth = s.width, d->selHeight = s.height;
  d->selKind = s.kind;
  DocUnlock(x.doc);
  XformRepaintWithMargin(view, &old, nullptr);
  SetSelectionRect(x.startRect);
  SetRect(&PrevSelectionRect, x.savedSecondary.left, x.savedSecondary.top, x.savedSecondary.right,
          x.savedSecondary.bottom);
}

short CALLBACK XformUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  switch (message) {
  case UNDO_MSG_DISCARD: return Discard(record);
  case UNDO_MSG_SWAP: return Swap(record);
  default: return 0;
  }
}
