/* Ready-made copies of the selection as the user sees it: a private buffer
 * of the composited image or of one channel (cropped to the selection
 * unless the whole image is asked for), the buffer that holds the
 * selection's pixels, and the image a pristine copy of it stands for. */
#include "docrows.h"
#include "edit.h"
#include "docstandins.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

namespace {

BOOL WholeImage(const DOCRECORD &d) {
  short w, h;
  return BufGetSize(d.image, &w, &h, nullptr) == 1 && d.selX <= 0 && d.selY <= 0 &&
         (long)d.selX + d.selWidth >= w && (long)d.selY + d.selHeight >= h;
}

/* The document a view shows, or doc when there is no view. */
short DocOf(HWND view, short doc) {
  if (!view)
    return doc;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return DOC_ERR_INVALID;
  short d = v->doc;
  ViewUnlock(view);
  return d;
}

} // namespace

short DocGetSelectionCopy(LPWORKCOPY work, short doc, short channel, BOOL whole, short FAR *place) {
  if (place)
    *place = 0;
  if (doc <= 0)
    return DOC_ERR_NOIMAGE;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  short buffer;
  short r = DocWorkBegin(work, doc, channel, &buffer);
  if (r < 0)
    return r;
  const BOOL crop = !whole && d.mask > 0 && !WholeImage(d);
  short copy;
  if (work->work == d.image) {
    copy = crop ? BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight) : BufCopy(0, d.image, 0);
  } else if (!crop) {
    copy = work->work;
    work->ownCopy = 0;
  } else {
    copy = BufCopyRectNew(work->work, 0, d.selX, d.selY, d.selWidth, d.selHeight);
  }
  if (place)
    *place = copy > 0 ? copy : 0;
  DocWorkEnd(work);
  return r;
}

short DocGetSelectionImage(HWND view, short doc, BOOL flatten, BOOL make) {
  doc = DocOf(view, doc);
  if (doc <= 0)
    return DOC_ERR_INVALID;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  if (flatten && d.mask > 0 && d.floating > 0 && DocMergeFloating(doc, -1) == 4) {
    short under = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (under < 0)
      return under;
    FloatCommit(doc, 4);
    BufCopyRect(d.image, d.selX, d.selY, under, 0, 0, d.selWidth, d.selHeight);
    BufFree(under);
    WORD modified = 1;
    BufTag(d.floating, 1, &modified);
  }
  if (d.mask <= 0)
    return d.image;
  if (d.floating > 0 || !make)
    return d.floating > 0 ? d.floating : -1;
  short share = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
  if (share < 0)
    return share;
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(share);
    return DOC_ERR_INVALID;
  }
  p->floating = share;
  DocUnlock(doc);
  return share;
}

short DocResolvePristineCopy(short buffer) {
  DOCRECORD d;
  if (!DocCopyRecord(ViewActiveDoc(), &d))
    return buffer;
  return d.image > 0 && BufIsPristineShare(d.image, buffer) == 2 ? d.image : buffer;
}
