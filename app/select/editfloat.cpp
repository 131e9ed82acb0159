/* The floating-image commit used all over the program: the floating image
 * merged into the image, then forgotten, dropped with the selection, or
 * refilled from the merged image and kept floating (a stamp). A floating
 * image, mask and image of one value each over the whole image are
 * merged through a one-pixel document instead of row by row. */
#include "edit.h"

#include "docrows.h"
#include "msgbox.h"
#include "select.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

constexpr short kDebugOnePixel = 1001;

/* Merges through a 1 x 1 document of the image's type when image, mask
 * and floating image each hold one value and the selection is the whole
 * image; 2 done, 0 when it does not apply or failed (the caller merges
 * normally). */
short OnePixelCommit(const DOCRECORD &d) {
  BYTE image[4], mask[4], floating[4];
  if (!BufGetUniformValue(d.image, image) || !BufGetUniformValue(d.mask, mask) ||
      !BufGetUniformValue(d.floating, floating))
    return 0;
  short w, h;
  if (d.selX != 0 || d.selY != 0 || BufGetSize(d.image, &w, &h, nullptr) != 1 || w != d.selWidth ||
      h != d.selHeight)
    return 0;
  short bits = BufGetInfo(d.image, 0);
  short temp = DocCreateWithBuffer(bits, 1, 1, 1, 4, 0, 72.0f, 72.0f, 0, d.type);
  if (temp < 0)
    return 0;
  short tm = BufCreate(8, 1, 1, 1, 4, 0), tf = BufCreate(bits, 1, 1, 1, 4, 0);
  LPDOCRECORD t = DocLock(temp);
  if (tm <= 0 || tf <= 0 || !t) {
    if (t)
      DocUnlock(temp);
    BufFree(tm);
    BufFree(tf);
    DocClose(temp);
    return 0;
  }
  BufFill(t->image, image);
  BufFill(tm, mask);
  BufFill(tf, floating);
  t->mask = tm, t->floating = tf;
  t->selKind = d.selKind;
  t->mergeSettings = d.mergeSettings;
  t->selX = 0, t->selY = 0, t->selWidth = 1, t->selHeight = 1;
  short timage = t->image;
  DocUnlock(temp);
  short r = DocMergeFloating(temp, 0);
  BYTE merged[4] = {0, 0, 0, 0};
  ROWCURSOR c;
  bool read = r > 0 && BufOpenRows(timage, 0, BUF_READ, -1, &c) == 1;
  if (read) {
    LPBYTE row = BufNextRow(&c);
    for (short i = 0; row && i < (bits + 7) / 8; i++)
      merged[i] = row[i];
    BufCloseRows(&c);
  }
  if ((t = DocLock(temp)) != nullptr) {
    t->mergeSettings = 0;
    DocUnlock(temp);
  }
  DocClose(temp);
  if (!read || BufFill(d.image, merged) <= 0)
    return 0;
  WORD modified = 1;
  BufTag(d.image, 1, &modified);
  BufTag(d.floating, 1, &modified);
  DbgTrace(kDebugOnePixel);
  return 2;
}

/* The floating image forgotten (undo on: the undo step owns it). */
void Forget(LPDOCRECORD d) {
  if (UndoRec.state == UNDO_DISABLED) {
    if (d->floating > 0)
      BufFree(d->floating);
    for (HGLOBAL *block : {&d->mergeSettings, &d->selBlockA, &d->selBlockB})
      if (*block)
        GlobalFree(*block);
  }
  d->floating = -1;
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
  d->mergeChannel = 0;
}

} // namespace

short FloatCommit(short doc, WORD flags) {
  short r = DocPrepareBuffers(doc);
  if (r < 0)
    return r;
  if (DocGetAttr(doc, 23) < 0)
    return 1;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  r = 0;
  if (d.image > 0 && d.mask > 0 && d.floating > 0)
    r = OnePixelCommit(d);
  if (r == 0)
    r = DocMergeFloating(doc, 1);
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return 0;
  }
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return EDIT_ERR_INVALID;
  short lifted = p->floatingLifted;
  p->floatingLifted = 0;
  DocUnlock(doc);
  if (flags & FLOAT_DROP)
    return DocDropFloating(doc);
  if (flags & FLOAT_FORGET) {
    if ((p = DocLock(doc)) != nullptr) {
      Forget(p);
      DocUnlock(doc);
    }
  } else if (flags & FLOAT_STAMP) {
    if (r != 3) {
      short s = BufShareRect(d.image, d.floating, d.selX, d.selY, d.selWidth, d.selHeight);
      if (s < 0)
        r = s;
    }
    if ((p = DocLock(doc)) != nullptr) {
      p->floatingLifted = lifted;
      /* The refilled copy lies where it was lifted: the next unlock
       * records that, so that a later merge can skip it. */
      if (r > 0)
        p->floatingAtLock = 0;
      DocUnlock(doc);
    }
  }
  return r;
}

short FloatCommitAndRepaint(HWND view, WORD flags) {
  if (!IsWindow(view))
    return 0;
  short doc = ViewGetDocId(view);
  if (DocGetAttr(doc, 23) <= 0)
    return 1;
  if (FloatCommit(doc, flags) <= 0)
    return 0;
  if (flags & FLOAT_NOREPAINT)
    return 1;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  if (canvas <= 0)
    return 1;
  POINT corners[2] = {{SelectionRect.left, SelectionRect.top}, {SelectionRect.right + 1, SelectionRect.bottom + 1}};
  SelImageToClient(view, corners, 2);
  short values[4] = {(short)corners[0].x, (short)corners[0].y, (short)corners[1].x, (short)corners[1].y};
  ViewClipRectToClient(canvas, values, 4);
  RECT r = {values[0], values[1], values[2], values[3]};
  InvalidateRect(canvas, &r, FALSE);
  ViewWnd.partialPaint = FALSE;
  UpdateWindow(canvas);
  return 1;
}
