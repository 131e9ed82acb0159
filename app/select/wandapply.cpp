/* The magic wand's run and its Update: WandApply installs the grown
 * region as the active view's selection, the last-result state tells
 * whether that result can still be re-run with changed settings, and the
 * selection before a click is kept so that Update can put it back first.
 * The kept selection is recorded at every click (in New mode after the
 * press's clear, so that it is no selection), never left over from an
 * earlier operation. */
#include "wandtool.h"

#include "edit.h"
#include "ribbon.h"
#include "select.h"
#include "selmask.h"
#include "seltools.h"
#include "wandint.h"

#include "bufstore.h"
#include "doc.h"
#include "paint.h"
#include "toolopts.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appstate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "status.h"

#include <initializer_list>

// WandHasResult says that a run exists which Update may repeat. WandRerunning is TRUE while
// WandRunUpdate works, so that WandApply skips the repaint WandRunUpdate has already asked for.
BOOL WandHasResult, WandRerunning;
// A doc of -1 stands for no recorded run. changed means a setting was altered since the run and
// enables Update; undone makes WandRunUpdate begin a new selection edit instead of putting the
// kept selection back.
WANDLASTRUN WandLastRun = {FALSE, FALSE, -1, 0, 0, 0, 0};
short WandAreaMask = -1;
HWND WandPageWindow;

namespace {

const short kCancelled = -10;

/* The duplicate WandSaveSelection made with undo off, -1 none: only this
 * one is ever freed here, whatever an earlier operation left in
 * SavedSelection. */
short KeptDuplicate = -1;

// Does nothing when the page is gone or another tool is current, so the state functions may call
// it at any time.
void EnableUpdateButton(void) {
  if (WandPageWindow && IsWindow(WandPageWindow) && ToolGetCurrent() == TOOL_WAND)
    EnableWindow(GetDlgItem(WandPageWindow, WAND_PAGE_UPDATE), WandHasResult && WandLastRun.changed);
}

/* The duplicate kept with undo off, unless the document holds it now. */
void FreeKeptMask(short doc) {
  if (KeptDuplicate <= 0)
    return;
  // WandLastRun.doc may be -1 here, in which case no document is locked and the duplicate counts
  // as not held.
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  // If the document's mask is this same handle, the document owns it and it is forgotten without
  // being freed. With KeptDuplicate 7 and a document mask of 7, buffer 7 survives; with a document
  // mask of 9, buffer 7 is freed.
  const BOOL held = d && d->mask == KeptDuplicate;
  if (d)
    DocUnlock(doc);
  if (!held)
    BufFree(KeptDuplicate);
  // Cleared whether or not the buffer was freed, so that WandRestoreSelection cannot install a
  // handle the wand no longer owns.
  if (SavedSelection.mask == KeptDuplicate)
    SavedSelection.mask = -1;
  KeptDuplicate = -1;
}

HWND ActiveCanvas(void) {
  HWND view = ViewActiveWindow();
  return view ? GetDlgItem(view, VIEW_CANVAS_ID) : 0;
}

} // namespace

// exists tells whether Update has something to repeat; release also drops the lookup tables and
// the kept mask. After a good rerun it is called with TRUE and FALSE, which keeps both for the
// next Update.
void WandSetLastSelection(BOOL exists, BOOL release) {
  WandHasResult = exists;
  if (!exists)
    WandLastRun.changed = FALSE;
  EnableUpdateButton();
  if (!release)
    return;
  WandFreeTables();
  // Must come before doc is reset, since the document number is needed to see whether that
  // document holds the mask.
  FreeKeptMask(WandLastRun.doc);
  WandLastRun.doc = -1;
  WandLastRun.undone = FALSE;
}

void WandForgetLastSelection(void) { WandSetLastSelection(FALSE, TRUE); }

// Without a result there is nothing to re-run, so the change is not recorded; the next click reads
// the settings anyway.
void WandNoteSettingChanged(void) {
  if (!WandHasResult)
    return;
  WandLastRun.changed = TRUE;
  EnableUpdateButton();
}

// Returns 1 when the selection is recorded, also when there is none or it has no mask, and 0 when
// the document cannot be locked or the mask cannot be copied.
short WandSaveSelection(void) {
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetInfo(view, 3) : (short)-1;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  SAVEDSELECTION &s = SavedSelection;
  // Read before FreeKeptMask runs. Should it be the old duplicate itself, FreeKeptMask finds it
  // held by the document and leaves the buffer valid for the copy below.
  const short current = d->mask;
  DocUnlock(doc);
  FreeKeptMask(doc);
  d = DocLock(doc);
  if (!d)
    return 0;
  // Set before the copy is tried, so a failed copy leaves no stale handle in the record.
  s.mask = -1;
  s.x = d->selX;
  s.y = d->selY;
  s.width = d->selWidth;
  s.height = d->selHeight;
  s.kind = d->selKind;
  DocUnlock(doc);
  s.frame = SelectionRect;
  // Without a mask the rectangle and kind are the whole selection, and nothing needs copying.
  if (current <= 0)
    return 1;
  short copy = BufDuplicate(current, 0);
  if (copy <= 0) {
    ErrShowCode(AppFrameWindow, copy < 0 ? copy : (short)SEL_ERR_NOMEM, 0, 0);
    return 0;
  }
  // The same handle in both places marks the mask as the wand's own; WandRestoreSelection and
  // FreeKeptMask recognise it by that equality.
  s.mask = KeptDuplicate = copy;
  return 1;
}

// Returns 0 only when the mask copy fails. The copy is made before the document is touched, so
// that failure leaves the current selection as it was.
short WandRestoreSelection(void) {
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetInfo(view, 3) : (short)-1;
  const SAVEDSELECTION &s = SavedSelection;
  /* With undo off the document gets a copy of its own: the kept one stays
   * the wand's, whatever becomes of the document's selection. */
  short mask = s.mask;
  if (mask > 0 && mask == KeptDuplicate) {
    mask = BufDuplicate(KeptDuplicate, 0);
    if (mask <= 0) {
      ErrShowCode(AppFrameWindow, mask < 0 ? mask : (short)SEL_ERR_NOMEM, 0, 0);
      return 0;
    }
  }
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 1;
  // The document's mask is freed unless it is the saved handle itself, which may be about to be
  // installed again. With 7 kept, 9 its copy and 12 in the document, 12 is freed, 9 goes in and 7
  // stays for the next Update.
  if (d->mask > 0 && d->mask != s.mask)
    BufFree(d->mask);
  d->selX = s.x;
  d->selY = s.y;
  d->selWidth = s.width;
  d->selHeight = s.height;
  d->mask = mask;
  d->selKind = s.kind;
  DocUnlock(doc);
  SelectionRect = s.frame;
  return 1;
}

// Mind the parameter order: y comes before areaMode and x comes last. Returns 1 when a selection
// was installed, otherwise a negative code.
short WandApply(HWND paint, short mode, short y, short areaMode, short x) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND view = ToolViewOf(paint);
  const short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    SetCursor(cursor);
    return DOC_ERR_INVALID;
  }
  const BOOL had = d->selKind != SEL_KIND_NONE;
  const short old = d->mask;
  const short type = d->type;
  DocUnlock(doc);
  if (had)
    MarqueeMarkHidden(paint, 0);
  // In New mode the grower gets no mask to combine with; the other modes hand it the document's
  // present one.
  const short current = mode != MASK_NEW ? old : (short)-1;
  const RECT saved = SelectionRect;
  short frame[4];
  short result = WandGrowRegion(view, doc, current, mode, y, x, frame, 0, 0, areaMode, RibbonAntiAlias != 0);
  SetCursor(cursor);
  // A positive result is the handle of the new mask; zero and negative values are failures, zero
  // being reported as SEL_ERR_NOMEM.
  if (result <= 0) {
    SelectionRect = saved;
    // The combination left nothing selected, so the selection is cleared instead of keeping the
    // old one.
    if (result == SEL_ERR_NOSEL) {
      FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_FORGET);
      SelClear(paint, TRUE);
      return SEL_ERR_NOSEL;
    }
    // A cancelled run shows no message, but still aborts the undo step and brings the old marquee
    // back.
    if (result != kCancelled)
      ErrShowCode(AppFrameWindow, result < 0 ? result : (short)SEL_ERR_NOMEM, 0, 0);
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    if (had)
      MarqueeMarkShown(paint);
    return result < 0 ? result : (short)SEL_ERR_NOMEM;
  }
  const BOOL undoOff = UndoRec.state == UNDO_DISABLED;
  d = DocLock(doc);
  if (d) {
    // The replaced mask is freed here only with undo off, and not if the grower returned the same
    // handle or if it is the duplicate Update still needs.
    if (mode != MASK_NEW && undoOff && old > 0 && old != result && old != KeptDuplicate)
      BufFree(old);
    d->selX = frame[0];
    d->selY = frame[1];
    // frame holds inclusive corners, hence the 1: left 10 and right 19 make a width of 10.
    d->selWidth = (short)(frame[2] - frame[0] + 1);
    d->selHeight = (short)(frame[3] - frame[1] + 1);
    d->mask = result;
    d->selKind = SEL_KIND_MASK;
    d->selChanged = 1;
    if (undoOff)
      for (HGLOBAL block : {d->mergeSettings, d->selBlockA, d->selBlockB})
        if (block)
          GlobalFree(block);
    // With undo on the blocks are merely detached from the document; with undo off they were freed
    // just above. Either way the document must not keep the handles.
    d->mergeSettings = d->selBlockA = d->selBlockB = 0;
    if (mode == MASK_NEW)
      d->selAux = 0;
    DocUnlock(doc);
  }
  SetRect(&SelectionRect, frame[0], frame[1], frame[2], frame[3]);
  if (!WandRerunning && mode != MASK_NEW)
    InvalidateImageRect(paint, &MarqueeRect);
  MarqueeBuild(view, mode == MASK_SUBTRACT || mode == MASK_INTERSECT);
  MarqueeMarkShown(paint);
  WandLastRun.doc = doc;
  WandLastRun.mode = mode;
  WandLastRun.imageClass = WandState.imageClass;
  WandLastRun.channel = WandState.channel;
  // DOC_INDEXED16 is recorded as DOC_INDEXED; SameAsLastRun compares this value with the view's
  // type.
  WandLastRun.type = type == DOC_INDEXED16 ? DOC_INDEXED : type;
  return 1;
}

short WandRunUpdate(HWND page) {
  (void)page;
  HWND view = ViewActiveWindow();
  if (!view || !WandHasResult || ViewGetInfo(view, 3) != WandLastRun.doc)
    return 0;
  HWND paint = ActiveCanvas();
  const short mode = WandLastRun.mode;
  WandRerunning = TRUE;
  // Done before the selection is replaced, while MarqueeRect still covers the old marquee.
  InvalidateImageRect(paint, &MarqueeRect);
  // The condition groups as (not undone, or undo disabled): then the kept selection is put back,
  // otherwise a new selection edit is begun. If either fails, the result is forgotten.
  if (!WandLastRun.undone || UndoRec.state == UNDO_DISABLED ? !WandRestoreSelection()
                                                            : !UndoBeginSelectionEdit(view, mode)) {
    WandRerunning = FALSE;
    WandForgetLastSelection();
    return 0;
  }
  short r = WandApply(paint, mode, WandState.sample[1], WandSettings.areaMode, WandState.sample[0]);
  // An empty outcome in a combining mode still counts as a result, so Update can be tried again
  // with other settings; in New mode it ends the result. A cancelled run leaves changed set, and
  // Update stays enabled.
  if (r > 0 || (r == SEL_ERR_NOSEL && mode != MASK_NEW)) {
    RibbonRefreshPage();
    WandLastRun.changed = FALSE;
    WandLastRun.undone = FALSE;
    // Called after changed is cleared, because it sets the button from that flag.
    WandSetLastSelection(TRUE, FALSE);
  } else if (r != kCancelled)
    WandSetLastSelection(FALSE, TRUE);
  WandRerunning = FALSE;
  StatusRefresh();
  return 1;
}

void WandSettingsFromLists(const WandOptionsRec *lists) {
  WANDSETTINGS &w = WandSettings;
  const short *a = lists->a, *b = lists->b, *c = lists->c, *d = lists->d;
  // An unknown sample kind, such as 5, falls back to 0. The other values are taken over unchecked.
  w.areaMode = a[0] >= 0 && a[0] <= 3 ? a[0] : (short)0;
  w.grayComparedBy = a[1];
  w.grayTolerance = a[2];
  w.grayRange[0] = a[3];
  w.grayRange[1] = a[4];
  w.colorComparedBy = b[0];
  w.rgbTolerance = b[1];
  w.hsbTolerance = c[0];
  w.hueTolerance = c[1];
  w.satTolerance = c[2];
  w.briTolerance = c[3];
  // The lists store minus and plus side by side, the settings all minus values first. For i = 1,
  // b[4] goes to rgbRange[1] and b[5] to rgbRange[4].
  for (int i = 0; i < 3; i++) {
    w.rgbRange[i] = b[2 + 2 * i];
    w.rgbRange[3 + i] = b[3 + 2 * i];
    w.hsbRange[i] = c[4 + 2 * i];
    w.hsbRange[3 + i] = c[5 + 2 * i];
  }
  w.cmykComparedBy = d[0];
  w.cmykTolerance = d[1];
  for (int i = 0; i < 4; i++) {
    w.cmykRange[i] = d[2 + 2 * i];
    w.cmykRange[4 + i] = d[3 + 2 * i];
  }
}

// The exact inverse of WandSettingsFromLists; an index changed in one must be changed in the
// other, or stored options come back in the wrong fields.
void WandSettingsToLists(WandOptionsRec *lists) {
  const WANDSETTINGS &w = WandSettings;
  short *a = lists->a, *b = lists->b, *c = lists->c, *d = lists->d;
  a[0] = w.areaMode;
  a[1] = w.grayComparedBy;
  a[2] = w.grayTolerance;
  a[3] = w.grayRange[0];
  a[4] = w.grayRange[1];
  b[0] = w.colorComparedBy;
  b[1] = w.rgbTolerance;
  c[0] = w.hsbTolerance;
  c[1] = w.hueTolerance;
  c[2] = w.satTolerance;
  c[3] = w.briTolerance;
  for (int i = 0; i < 3; i++) {
    b[2 + 2 * i] = w.rgbRange[i];
    b[3 + 2 * i] = w.rgbRange[3 + i];
    c[4 + 2 * i] = w.hsbRange[i];
    c[5 + 2 * i] = w.hsbRange[3 + i];
  }
  d[0] = w.cmykComparedBy;
  d[1] = w.cmykTolerance;
  for (int i = 0; i < 4; i++) {
    d[2 + 2 * i] = w.cmykRange[i];
    d[3 + 2 * i] = w.cmykRange[4 + i];
  }
}
