/* The selection words of a document: the program-wide rectangles of the
 * active view's selection, removing a selection (SelClear, Select None),
 * trimming a mask to its content and filling a buffer with one pixel.
 * While undo is on, the buffers and blocks a selection drops belong to the
 * selection-edit undo step and are only forgotten here. */
#include "paint.h"
#include "ribbon.h"
#include "select.h"

#include "edit.h"
#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include "progstandins.h"
#include "standins.h"

// Removing a selection always ends in SelForgetWords, which resets the document's words; SelClear
// then empties the rectangles below, after using them for the repaint. SelectNone puts an undo
// snapshot and the commit of the floating image before that. Trimming works on the mask buffer
// first, and SelTrimMask then moves the document's frame to match.
RECT SelectionRect;
RECT MarqueeRect;
RECT PrevSelectionRect;
POINT HandlePoints[8];
BOOL ShowMarquee = TRUE;

namespace {

void FreeBlock(HGLOBAL block) {
  if (block)
    GlobalFree(block);
}

} // namespace

// The caller holds the document's lock. Pass freeOwned as FALSE when an undo snapshot still names
// the buffers and blocks, or Undo would bring back freed ones.
void SelForgetWords(DOCRECORD FAR *d, BOOL freeOwned) {
  if (freeOwned) {
    if (d->mask > 0)
      BufFree(d->mask);
    if (d->floating > 0)
      BufFree(d->floating);
    FreeBlock(d->mergeSettings);
    FreeBlock(d->selBlockA);
    FreeBlock(d->selBlockB);
  }
  d->selX = d->selY = d->selWidth = d->selHeight = 0;
  // Buffers use -1 for none, while the memory handles below use 0.
  d->mask = d->floating = -1;
  d->selKind = d->selAux = d->floatingLifted = 0;
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
  d->mergeChannel = 0;
}

void SelClear(HWND paint, BOOL invalidate) {
  short doc = ViewGetInfo(ToolViewOf(paint), 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  BOOL had = d->selKind != SEL_KIND_NONE;
  DocUnlock(doc);
  if (had)
    MarqueeMarkHidden(paint, 0);
  // The lock was given up while the marquee was hidden, so the record is fetched again instead of
  // reusing the old pointer.
  d = DocLock(doc);
  if (!d)
    return;
  SelForgetWords(d, UndoRec.state == UNDO_DISABLED);
  DocUnlock(doc);
  if (invalidate && had && (ToolGetCurrent() == TOOL_MOVE || ShowMarquee))
    InvalidateImageRect(paint, &SelectionRect);
  SetRectEmpty(&SelectionRect);
  SetRectEmpty(&MarqueeRect);
}

void SelectNone(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return;
  if (ViewGetInfo(view, 10) <= 0) {
    MessageBeep(0);
    return;
  }
  // The snapshot must precede the commit below, which writes the floating image into the
  // document's image.
  if (UndoRec.state != UNDO_DISABLED && !UndoBeginSelectionEdit(view, SEL_EDIT_NONE))
    return;
  FloatCommitAndRepaint(view, 0x8000 | 1);
  HWND paint = (HWND)ViewGetInfo(view, 7);
  // Asked again because the commit may already have ended the selection.
  if (ViewGetInfo(view, 10) > 0)
    SelClear(paint, TRUE);
  RibbonRefreshPage();
  short doc = ViewGetInfo(view, 3);
  if (LPDOCRECORD d = DocLock(doc)) {
    d->selChanged = 1;
    DocUnlock(doc);
  }
  if (ViewPadWindow)
    ViewPadEnableApply(0);
}

// On success the caller gets the id to use from now on: the same mask if nothing was cut, or a
// smaller one with the old buffer freed. On an error the old mask still belongs to the caller.
short MaskTrimToContent(short mask, SELBOX FAR *box) {
  short w, h;
  short r = BufGetSize(mask, &w, &h, nullptr);
  if (r < 0)
    return r;
  ROWCURSOR c;
  r = BufOpenRows(mask, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  int left = w, right = -1, top = -1, bottom = -1;
  BOOL selected = FALSE;
  for (int y = 0; y < h; y++) {
    const BYTE FAR *row = BufNextRow(&c);
    if (!row) {
      BufCloseRows(&c);
      return VmStats.lastSwapError == SEL_ERR_SWAPREAD ? SEL_ERR_SWAPREAD : SEL_ERR_NOMEM;
    }
    int first = 0;
    // Any nonzero value widens the box, so soft edges are kept, but at least one value of 128 or
    // more is needed for the mask to count as a selection.
    while (first < w && !row[first])
      first++;
    if (first == w)
      continue;
    int last = w - 1;
    // Needs no lower bound, because row[first] is known to be nonzero.
    while (!row[last])
      last--;
    for (int x = first; x <= last && !selected; x++)
      selected = row[x] >= 128;
    left = first < left ? first : left;
    right = last > right ? last : right;
    top = top < 0 ? y : top;
    bottom = y;
  }
  BufCloseRows(&c);
  if (!selected)
    return SEL_ERR_NOSEL;
  // Content in columns 3 to 7 of row 2 alone gives {3, 2, 5, 1}.
  SELBOX kept = {(short)left, (short)top, (short)(right - left + 1), (short)(bottom - top + 1)};
  if (box)
    *box = kept;
  if (kept.left == 0 && kept.top == 0 && kept.width == w && kept.height == h)
    return mask;
  short cut = BufShareRect(mask, 0, kept.left, kept.top, kept.width, kept.height);
  if (cut < 0)
    return cut;
  BufFree(mask);
  return cut;
}

short SelTrimMask(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  if (d->mask <= 0) {
    DocUnlock(doc);
    return 1;
  }
  SELBOX box;
  short r = MaskTrimToContent(d->mask, &box);
  if (r > 0) {
    d->mask = r;
    // The box is relative to the old mask: selX 40 with box.left 3 becomes 43.
    d->selX = (short)(d->selX + box.left);
    d->selY = (short)(d->selY + box.top);
    d->selWidth = box.width;
    d->selHeight = box.height;
  } else {
    // Reached for an empty mask and for read or memory errors alike; the document ends up without
    // a selection and the caller gets the code.
    BufFree(d->mask);
    d->mask = -1;
    d->selX = d->selY = d->selWidth = d->selHeight = 0;
    d->selKind = d->selAux = 0;
  }
  DocUnlock(doc);
  return r > 0 ? 1 : r;
}

short ImageFill(short buffer, DWORD value) {
  // Lowest byte first: 0x00332211 fills with 11 22 33 00.
  BYTE pixel[4] = {LOBYTE(LOWORD(value)), HIBYTE(LOWORD(value)), LOBYTE(HIWORD(value)), HIBYTE(HIWORD(value))};
  return BufFill(buffer, pixel);
}
