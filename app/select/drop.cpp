/* Moving the selection with its pixels into another document: the check
 * that the pointer of a drag lies over another image view that can take
 * it (same type, both composite), the drop with its mode (a new selection,
 * or pasted inside or outside the target's selection, dialog 772), and
 * the undo step that spans both documents: one record with an entry for
 * each, whose selection words are swapped with the document's by Undo and
 * Redo, and the image part under each selection that the drop changed. */
#include "selmove.h"

#include "edit.h"
#include "marquee.h"
#include "select.h"
#include "seltools.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "stroke.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "uihelpers.h"

#include <utility>

// A drag shares SelMove between two stages: CrossDocCheck leaves a fitting window in
// SelMove.target, and DropOnOtherView carries out the drop on the window it is handed. The drop
// moves handles, not pixels: the floating image, mask and merge blocks in the source's DOCRECORD
// are written into the target's and then cleared in the source. CrossDocUndoBegin has to run
// before that, because its entries are filled from the records as they stand. Its block hangs on
// CrossDocBlock, and CrossDocUndoProc, set as owner in UndoRec, later swaps or frees what it
// holds.
short SelDropMode = SEL_DROP_NEW;

namespace {

const int IDD_DROPMODE = 772;
const WORD kDropModeHelp = 45097;

/* One document's side of the undo record. */
typedef struct tagCROSSDOCENTRY {
  HWND view;
  short doc;
  // These words mirror the DOCRECORD fields that Fill copies and SwapEntry exchanges. A field has
  // to be handled in both: the block is zero-filled, so one left out of Fill would put 0 into the
  // document at the first Undo.
  short kind, x, y, width, height, mask, floating;
  HGLOBAL mergeSettings, blockA, blockB;
  short channel, lifted, softMask;
  short part;                 /* the image under the selection as it was, -1 none */
  short partX, partY, partWidth, partHeight;
} CROSSDOCENTRY;

typedef struct tagCROSSDOCUNDO {
  CROSSDOCENTRY entry[2];     /* the source, then the target */
  short mode;                 /* SEL_DROP_... */
  // Stays zeroed until the first Undo, which puts it into VmPasteInto and keeps here, for Redo,
  // the state the drop had set up.
  PASTEINTO paste;            /* the Paste Inside/Outside state to swap in */
} CROSSDOCUNDO;

/* The block of the open cross-document step, 0 none. */
HGLOBAL CrossDocBlock;

short TypeOf(HWND view) { return (short)ViewGetInfo(view, 5); }

/* The selection rectangle's part on the image; FALSE when none. */
BOOL OnImage(short image, short x, short y, short w, short h, RECT *r) {
  short iw = 0, ih = 0;
  BufGetSize(image, &iw, &ih, nullptr);
  // A selection may hang over the edges: on a 100 x 80 image, one at -10, 70 of 30 x 20 gives r as
  // 0, 70, 20, 80.
  RECT sel = {x, y, x + w, y + h}, all = {0, 0, iw, ih};
  return IntersectRect(r, &sel, &all);
}

void Invalidate(HWND view, short x, short y, short w, short h) {
  if (!view || !IsWindow(view) || w <= 0 || h <= 0)
    return;
  RECT g = {x - 1, y - 1, x + w + 2, y + h + 1};
  ViewInvalidateDocRect(view, TRUE, FALSE, &g, FALSE);
}

void Fill(CROSSDOCENTRY &e, HWND view, const DOCRECORD &d) {
  e.view = view;
  e.doc = ViewGetDocId(view);
  e.kind = d.selKind, e.x = d.selX, e.y = d.selY, e.width = d.selWidth, e.height = d.selHeight;
  e.mask = d.mask, e.floating = d.floating;
  e.mergeSettings = d.mergeSettings, e.blockA = d.selBlockA, e.blockB = d.selBlockB;
  e.channel = d.mergeChannel, e.lifted = d.floatingLifted, e.softMask = d.selAux;
  e.part = -1;
}

/* Keeps the image under the entry's selection: 1, or a negative code. */
short KeepPart(CROSSDOCENTRY &e, short image) {
  RECT r;
  if (!OnImage(image, e.x, e.y, e.width, e.height, &r))
    return 1;
  e.partX = (short)r.left, e.partY = (short)r.top;
  e.partWidth = (short)(r.right - r.left), e.partHeight = (short)(r.bottom - r.top);
  e.part = BufShareRect(image, 0, e.partX, e.partY, e.partWidth, e.partHeight);
  return e.part > 0 ? (short)1 : (e.part < 0 ? e.part : (short)-1);
}

void FreeParts(CROSSDOCUNDO FAR *u) {
  for (CROSSDOCENTRY &e : u->entry) {
    if (e.part > 0)
      BufFree(e.part);
    e.part = -1;
  }
}

void FreeBlock(HGLOBAL h) {
  if (h)
    GlobalFree(h);
}

/* Exchanges the entry's selection with its document's, and the saved
 * image part with the image under it. */
void SwapEntry(CROSSDOCENTRY &e) {
  LPDOCRECORD d = DocLock(e.doc);
  if (!d)
    return;
  const short image = d->image;
  Invalidate(e.view, d->selX, d->selY, d->selWidth, d->selHeight);
  std::swap(e.kind, d->selKind);
  std::swap(e.x, d->selX);
  std::swap(e.y, d->selY);
  std::swap(e.width, d->selWidth);
  std::swap(e.height, d->selHeight);
  std::swap(e.mask, d->mask);
  std::swap(e.floating, d->floating);
  std::swap(e.mergeSettings, d->mergeSettings);
  std::swap(e.blockA, d->selBlockA);
  std::swap(e.blockB, d->selBlockB);
  std::swap(e.channel, d->mergeChannel);
  std::swap(e.lifted, d->floatingLifted);
  std::swap(e.softMask, d->selAux);
  d->selChanged = 1;
  const short x = d->selX, y = d->selY, w = d->selWidth, h = d->selHeight;
  DocUnlock(e.doc);
  if (e.part > 0) {
    // The present pixels are taken before the saved ones go over them and become the new saved
    // part, so the next swap can reverse this one. If taking them fails, part becomes -1 and later
    // swaps leave the image alone.
    const short now = BufShareRect(image, 0, e.partX, e.partY, e.partWidth, e.partHeight);
    BufCopyRect(image, e.partX, e.partY, e.part, 0, 0, e.partWidth, e.partHeight);
    BufFree(e.part);
    e.part = now > 0 ? now : (short)-1;
    Invalidate(e.view, e.partX, e.partY, e.partWidth, e.partHeight);
  }
  Invalidate(e.view, x, y, w, h);
}

/* The paste state with its mask row closed, as the record keeps it. */
void ClosePasteRow(void) {
  // Must run before VmPasteInto is swapped away, or a row cursor would stay open inside the undo
  // block.
  if (VmPasteInto.state == PASTEINTO_ROW_OPEN) {
    BufCloseRows(&VmPasteInto.cursor);
    VmPasteInto.state = PASTEINTO_READY;
  }
}

void Activate(HWND view) {
  if (!view || !IsWindow(view))
    return;
  if (IsIconic(view))
    ShowWindow(view, SW_SHOWNORMAL);
  else if (AppMdiClient)
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)view, 0);
  if (ViewActiveWindow() == view) {
    MarqueeBuild(view, FALSE);
    SelUpdateHandlePoints();
  }
}

/* The target's selection before the drop is not all of its image. */
BOOL AsksMode(const DOCRECORD &t) {
  if (t.selKind == SEL_KIND_NONE)
    return FALSE;
  short iw = 0, ih = 0;
  BufGetSize(t.image, &iw, &ih, nullptr);
  // A rectangle over the whole image leaves no outside to choose, so nothing is asked. On a 200 x
  // 100 image a selection at 0, 0 of 199 x 100 does ask, and one of another kind asks whatever its
  // extent.
  return !(t.selKind == SEL_KIND_RECT && t.selX <= 0 && t.selY <= 0 && t.selX + t.selWidth >= iw &&
           t.selY + t.selHeight >= ih);
}

/* Identical palettes, or the user goes on after 5928. */
BOOL PalettesAgree(HWND source, HWND target) {
  const short type = (short)ViewGetInfo(source, 11);
  if (type != DOC_INDEXED)
    return TRUE;
  HPALETTE a = (HPALETTE)ViewGetInfo(source, 17), b = (HPALETTE)ViewGetInfo(target, 17);
  PALETTEENTRY pa[256], pb[256];
  const UINT na = a ? GetPaletteEntries(a, 0, 256, pa) : 0, nb = b ? GetPaletteEntries(b, 0, 256, pb) : 0;
  // Differing counts, such as 16 and 256, settle it without comparing colours; a missing palette
  // counts as 0 entries.
  BOOL same = na == nb;
  for (UINT i = 0; same && i < na; i++)
    same = pa[i].peRed == pb[i].peRed && pa[i].peGreen == pb[i].peGreen && pa[i].peBlue == pb[i].peBlue;
  return same || MsgAskYes(AppFrameWindow, SEL_IDS_PALETTES_DIFFER, 0, 0);
}

/* Where the dropped selection lands: under the pointer as it was dragged,
 * pushed back so that some of it stays on the image. */
POINT DropPosition(HWND target, const DOCRECORD &s, const DOCRECORD &t, POINT screen) {
  HWND canvas = (HWND)ViewGetInfo(target, 7);
  POINT at{}, image{};
  // On an icon the pointer gives no place in the image: the selection lands where the target's own
  // is, or without one at the image point of client position 0, 0.
  if (IsIconic(target)) {
    if (t.selKind != SEL_KIND_NONE)
      return POINT{t.selX, t.selY};
    ToolClientToImage(target, at, &image);
    return image;
  }
  at = screen;
  ScreenToClient(canvas, &at);
  ToolClientToImage(target, at, &image);
  // The anchor keeps the grabbed pixel under the pointer: with selX 40, anchor.x 50 and the
  // pointer over column 120, x becomes 110.
  long x = (long)image.x + s.selX - SelMove.anchor.x, y = (long)image.y + s.selY - SelMove.anchor.y;
  short iw = 0, ih = 0;
  BufGetSize(t.image, &iw, &ih, nullptr);
  // For an image 200 wide and a selection of 60, x 198 stays, x 199 becomes 140, flush with the
  // right edge, x -59 stays with one column showing, and x -60 becomes 0.
  if (x >= iw - 1)
    x = iw - s.selWidth;
  if (x + s.selWidth < 1)
    x = 0;
  if (y >= ih - 1)
    y = ih - s.selHeight;
  if (y + s.selHeight < 1)
    y = 0;
  return POINT{(int)x, (int)y};
}

/* Ends a Paste Inside/Outside of a third document by stamping it. */
void EndPasteInto(short sourceDoc, short targetDoc) {
  if (VmPasteInto.state == PASTEINTO_NONE)
    return;
  // The two documents of the drop are left out: the target's floating image has been committed by
  // now, and the source's goes along with the drop.
  if (VmPasteInto.doc != sourceDoc && VmPasteInto.doc != targetDoc && VmPasteInto.view && IsWindow(VmPasteInto.view))
    FloatCommitAndRepaint(VmPasteInto.view, FLOAT_NOREPAINT | FLOAT_STAMP);
  VmCancelPasteInto();
}

/* Modes 2 and 3: the dropped pixels shown inside or outside the target's
 * former selection, kept as a copy. */
void StartPasteInto(HWND target, short doc, const DOCRECORD &t, short floating, short mode) {
  // A copy is needed because the undo entry keeps the original mask and frees it when the step is
  // discarded. Without a mask, or when the copy fails, VmPasteInto is left as it is and the drop
  // remains an ordinary floating selection.
  const short kept = t.mask > 0 ? BufCopy(0, t.mask, 0) : (short)-1;
  if (kept <= 0)
    return;
  VmPasteInto = PASTEINTO{};
  VmPasteInto.state = PASTEINTO_READY;
  VmPasteInto.doc = doc;
  VmPasteInto.image = t.image;
  VmPasteInto.floating = floating;
  VmPasteInto.mask = kept;
  VmPasteInto.x = t.selX, VmPasteInto.y = t.selY;
  VmPasteInto.width = t.selWidth, VmPasteInto.height = t.selHeight;
  VmPasteInto.outside = mode == SEL_DROP_OUTSIDE ? 1 : 0;
  VmPasteInto.view = target;
}

/* With undo off the target's former selection goes now. */
void FreeTargetSelection(const DOCRECORD &t, short mode) {
  if (UndoRec.state != UNDO_DISABLED)
    return;
  if (t.floating > 0)
    BufFree(t.floating);
  // In the other two modes StartPasteInto still has to copy this mask.
  if (mode == SEL_DROP_NEW && t.mask > 0)
    BufFree(t.mask);
  FreeBlock(t.mergeSettings);
  FreeBlock(t.selBlockA);
  FreeBlock(t.selBlockB);
}

} // namespace

HWND ViewUnderPoint(POINT screen) {
  if (!AppFrameWindow || !AppMdiClient)
    return 0;
  POINT p = screen;
  ScreenToClient(AppFrameWindow, &p);
  // ChildWindowFromPoint also returns hidden children, so one of those does not bar the way to the
  // MDI client. A visible one does, and so does the frame itself when no child is hit.
  HWND child = ChildWindowFromPoint(AppFrameWindow, p);
  if (!child || (child != AppMdiClient && IsWindowVisible(child)))
    return 0;
  p = screen;
  ScreenToClient(AppMdiClient, &p);
  HWND mdi = ChildWindowFromPoint(AppMdiClient, p);
  if (!mdi || mdi == AppMdiClient)
    return 0;
  HWND view = 0;
  for (short slot = ViewEnumNext(0, &view, VIEW_IMAGE); slot > 0; slot = ViewEnumNext(slot, &view, VIEW_IMAGE))
    if (view == mdi || (HWND)ViewGetInfo(view, 7) == mdi)
      return view;
  return 0;
}

BOOL CrossDocCheck(HWND canvas, POINT canvasPoint) {
  HWND active = ViewActiveWindow();
  if (!active)
    return FALSE;
  POINT screen = canvasPoint;
  ClientToScreen(canvas, &screen);
  RECT own;
  GetWindowRect(active, &own);
  HWND target = 0;
  if (!PtInRect(&own, screen)) {
    HWND v = ViewUnderPoint(screen);
    // Two windows of one document are no target for each other: both records would be the same
    // one, and clearing the source would wipe out the drop.
    if (v && v != active && ViewGetDocId(v) != ViewGetDocId(active) &&
        DocGetAttr(ViewGetDocId(v), 35) == DocGetAttr(ViewGetDocId(active), 35) && ViewGetChannel(v) < 0 &&
        ViewGetChannel(active) < 0)
      target = v;
  }
  SelMove.target = target;
  const BOOL over = target != 0;
  if (over != SelMove.crossDoc) {
    SelMove.crossDoc = over;
    if (over) {
      if (HCURSOR c = LoadCursor(AppInstance, MAKEINTRESOURCE(SEL_CURSOR_DROP_ID)))
        SetCursor(c);
    } else
      SelSetCursor(canvas, SelMove.withImage ? SEL_CURSOR_MOVE : SEL_CURSOR_MARQUEE);
  }
  return over;
}

BOOL CALLBACK DropModeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    // Button ids are 30 plus the mode, so mode 2 is button 32.
    CheckRadioButton(dialog, 31, 33, 30 + SelDropMode);
    WndCenterPopup(dialog, 1);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case 31:
    case 32:
    case 33: CheckRadioButton(dialog, 31, 33, LOWORD(wParam)); return TRUE;
    case IDOK:
      for (short m = SEL_DROP_NEW; m <= SEL_DROP_OUTSIDE; m++)
        if (IsDlgButtonChecked(dialog, 30 + m))
          SelDropMode = m;
      EndDialog(dialog, SelDropMode);
      return TRUE;
    // 0 is no mode, so DropOnOtherView gives up; SelDropMode keeps its value.
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

// Returns 1 when the step is recorded or undo is off, else a negative code with no step set up.
// Expects SelDropMode to be set and an unlifted floating image of the source to be stamped
// already.
short CrossDocUndoBegin(HWND source, HWND target, short targetDoc, short sourceDoc) {
  if (UndoRec.state == UNDO_DISABLED)
    return 1;
  DocUndoSetState(UNDO_OP_BEGIN);
  DOCRECORD s, t;
  if (!DocCopyRecord(sourceDoc, &s) || !DocCopyRecord(targetDoc, &t))
    return EDIT_ERR_INVALID;
  HGLOBAL block = GlobalAlloc(GHND, sizeof(CROSSDOCUNDO));
  CROSSDOCUNDO FAR *u = block ? (CROSSDOCUNDO FAR *)GlobalLock(block) : nullptr;
  if (!u) {
    FreeBlock(block);
    ErrShowCode(AppFrameWindow, SEL_ERR_NOMEM, 0, 0);
    return SEL_ERR_NOMEM;
  }
  Fill(u->entry[0], source, s);
  Fill(u->entry[1], target, t);
  u->mode = SelDropMode;
  short r = 1;
  // The source's pixels are kept unless a lifted floating image already carries them, because
  // FloatMakeFromSelection may take them out of the image. The target's are kept only when its
  // floating image is about to be merged into it.
  if (!s.floatingLifted || s.floating <= 0)
    r = KeepPart(u->entry[0], s.image);
  if (r > 0 && t.floating > 0)
    r = KeepPart(u->entry[1], t.image);
  if (r < 0) {
    FreeParts(u);
    GlobalUnlock(block);
    GlobalFree(block);
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  GlobalUnlock(block);
  CrossDocBlock = block;
  // The record is filled in last, so that a failure above leaves none that relies on a freed
  // block.
  UndoRec.docId = targetDoc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.ownerProc = CrossDocUndoProc;
  UndoRec.label = (WORD)(UNDO_LABEL_STRING | (SEL_IDS_EDIT_LABEL + SEL_EDIT_MOVE));
  return 1;
}

short CALLBACK CrossDocUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  CROSSDOCUNDO FAR *u = CrossDocBlock ? (CROSSDOCUNDO FAR *)GlobalLock(CrossDocBlock) : nullptr;
  if (!u)
    return 0;
  switch (message) {
  case UNDO_MSG_SWAP: {
    for (CROSSDOCENTRY &e : u->entry)
      SwapEntry(e);
    ClosePasteRow();
    std::swap(u->paste, VmPasteInto);
    /* The step belongs to the document shown after it, so that its Edit
     * menu offers the way back. */
    const CROSSDOCENTRY &shown = u->entry[record->state == UNDO_REDO ? 0 : 1];
    record->docId = shown.doc;
    HWND view = shown.view;
    GlobalUnlock(CrossDocBlock);
    Activate(view);
    return 1;
  }
  case UNDO_MSG_DISCARD: {
    CROSSDOCENTRY &t = u->entry[1];
    // While Undo is available the entry has the target's former selection, which the target's
    // record no longer holds, so it is freed whole.
    if (record->state == UNDO_AVAILABLE) {
      if (t.floating > 0)
        BufFree(t.floating);
      if (t.mask > 0)
        BufFree(t.mask);
      FreeBlock(t.mergeSettings);
      FreeBlock(t.blockA);
      FreeBlock(t.blockB);
    } else {
      DOCRECORD s;
      // After an Undo the entry has the dropped selection instead. If the source had a lifted
      // floating image before the drop, that same buffer is back in its record and must not be
      // freed; one made for the drop has another id and goes.
      if (t.floating > 0 && (!DocCopyRecord(u->entry[0].doc, &s) || s.floating != t.floating))
        BufFree(t.floating);
    }
    if (u->paste.mask > 0 && u->paste.mask != VmPasteInto.mask)
      BufFree(u->paste.mask);
    FreeParts(u);
    break;
  }
  // The drop has handed nothing over yet, so only the kept pixels are freed, not the selection
  // handles in the entries.
  case SEL_UNDO_ABORT: FreeParts(u); break;
  default: GlobalUnlock(CrossDocBlock); return 0;
  }
  GlobalUnlock(CrossDocBlock);
  GlobalFree(CrossDocBlock);
  CrossDocBlock = 0;
  if (message == SEL_UNDO_ABORT) {
    record->state = UNDO_EMPTY;
    record->kind = UNDO_KIND_NONE;
    record->saved = 0;
    record->docId = 0;
  }
  return 1;
}

void DropOnOtherView(HWND canvas, HWND target, POINT screen) {
  HWND source = ToolViewOf(canvas);
  if (!source || !target || !IsWindow(target) || TypeOf(target) != TypeOf(source))
    return;
  const short sdoc = ViewGetDocId(source), tdoc = ViewGetDocId(target);
  DOCRECORD s, t;
  if (!DocCopyRecord(sdoc, &s) || !DocCopyRecord(tdoc, &t) || s.selKind == SEL_KIND_NONE)
    return;
  if (!PalettesAgree(source, target))
    return;
  if (SelMovePending)
    SelCancelPendingMove();
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  short mode = SEL_DROP_NEW;
  if (AsksMode(t)) {
    HelpContext = kDropModeHelp;
    mode = (short)DlgRunModal(AppInstance, IDD_DROPMODE, AppFrameWindow, (DLGPROC)DropModeProc);
    if (mode <= 0)
      return;
  }
  // A drop that asked nothing sets this back to SEL_DROP_NEW, so the next dialog starts there.
  SelDropMode = mode;
  // An unlifted floating image is merged into the source first, so that the undo step starts from
  // the stamped image.
  if (s.floating > 0 && !s.floatingLifted)
    FloatCommitAndRepaint(source, FLOAT_NOREPAINT | FLOAT_STAMP);
  if (CrossDocUndoBegin(source, target, tdoc, sdoc) < 0) {
    Invalidate(source, s.selX, s.selY, s.selWidth, s.selHeight);
    return;
  }
  // Comes after CrossDocUndoBegin, which has kept the pixels this overwrites.
  if (t.floating > 0)
    FloatCommitAndRepaint(target, FLOAT_NOREPAINT);
  EndPasteInto(sdoc, tdoc);
  short r = FloatMakeFromSelection(source);
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    if (UndoRec.state != UNDO_DISABLED && UndoRec.ownerProc == CrossDocUndoProc)
      CrossDocUndoProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    Invalidate(source, s.selX, s.selY, s.selWidth, s.selHeight);
    return;
  }
  // The commit and the lifting may have changed both records since they were copied, so they are
  // read again.
  DocCopyRecord(sdoc, &s);
  DocCopyRecord(tdoc, &t);
  FreeTargetSelection(t, mode);
  const POINT at = DropPosition(target, s, t, screen);
  LPDOCRECORD p = DocLock(tdoc);
  if (!p)
    return;
  p->selKind = s.selKind;
  p->selX = (short)at.x, p->selY = (short)at.y;
  p->selWidth = s.selWidth, p->selHeight = s.selHeight;
  p->mask = s.mask, p->floating = s.floating;
  p->mergeSettings = s.mergeSettings, p->selBlockA = s.selBlockA, p->selBlockB = s.selBlockB;
  p->selAux = s.selAux;
  // Marks the image as lifted, so that a further drop into a third document carries it on without
  // stamping it here first.
  p->floatingLifted = 1;
  p->marqueeState = 1;
  p->selChanged = 1;
  DocUnlock(tdoc);
  Invalidate(source, s.selX, s.selY, s.selWidth, s.selHeight);
  // The handles are only forgotten here, not freed, since the target now has them. Doing this
  // second means that a failed lock on the target leaves the source's selection in place.
  if ((p = DocLock(sdoc)) != nullptr) {
    p->selKind = SEL_KIND_NONE;
    p->selX = p->selY = p->selWidth = p->selHeight = 0;
    p->mask = p->floating = -1;
    p->mergeSettings = p->selBlockA = p->selBlockB = 0;
    p->selAux = p->floatingLifted = p->marqueeState = p->mergeChannel = 0;
    p->selChanged = 1;
    DocUnlock(sdoc);
  }
  ViewEnsureChannelMerge(target);
  if (mode != SEL_DROP_NEW)
    StartPasteInto(target, tdoc, t, s.floating, mode);
  Invalidate(target, (short)at.x, (short)at.y, s.selWidth, s.selHeight);
  Activate(target);
}
