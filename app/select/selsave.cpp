/* The selection as it was before a Select dialog (Border, Expand): saved
 * when the dialog opens, put back before another preview, before the
 * final run and on Cancel. */
#include "select.h"

#include "bufstore.h"
#include "doc.h"
#include "view.h"
#include "viewwnd.h"

// One snapshot is shared by the save and the restore: the document's selection fields, the mask's
// handle rather than a copy of its pixels, and the two program-wide rectangles. The saved mask
// must stay allocated in between, since the restore puts the same handle back.
EXPANDSAVED ExpandSavedSelection;

void ExpandSaveSelection(void) {
  EXPANDSAVED &s = ExpandSavedSelection;
  s.marquee = MarqueeRect;
  s.selection = SelectionRect;
  s.previewLevel = 0;
  s.view = ViewActiveWindow();
  LPDOCRECORD d = DocLock(ViewGetInfo(s.view, 3));
  if (!d)
    return;
  s.x = d->selX, s.y = d->selY, s.width = d->selWidth, s.height = d->selHeight;
  s.kind = d->selKind, s.mask = d->mask, s.softMask = d->selAux;
  s.mergeSettings = d->mergeSettings, s.blockA = d->selBlockA, s.blockB = d->selBlockB;
  DocUnlock(ViewGetInfo(s.view, 3));
}

void ExpandRestoreSelection(short how) {
  EXPANDSAVED &s = ExpandSavedSelection;
  const short doc = ViewGetInfo(s.view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  // Only a mask that a preview put in place is freed; if the handle equals the saved one, freeing
  // it would leave the record pointing at a freed buffer.
  if (s.previewLevel > 0 && d->selKind != SEL_KIND_NONE && d->mask > 0 && d->mask != s.mask)
    BufFree(d->mask);
  d->selX = s.x, d->selY = s.y, d->selWidth = s.width, d->selHeight = s.height;
  d->selKind = s.kind, d->mask = s.mask, d->selAux = s.softMask;
  d->mergeSettings = s.mergeSettings, d->selBlockA = s.blockA, d->selBlockB = s.blockB;
  DocUnlock(doc);
  // A preview restore leaves previewLevel and both rectangles alone.
  if (s.previewLevel == 0 || how == EXPAND_RESTORE_PREVIEW)
    return;
  HWND paint = (HWND)ViewGetInfo(s.view, 7);
  SelInvalidateRect(s.view, paint);
  SelectionRect = s.selection;
  if (how == EXPAND_RESTORE_OK)
    MarqueeRect = s.marquee;
  else
    MarqueeBuild(s.view, FALSE);
  s.previewLevel = 0;
}
