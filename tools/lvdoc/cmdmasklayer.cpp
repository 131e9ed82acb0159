/* lvdoc masklayer: an image-sized mask made the document's selection (the
 * part inside the bounding rectangle of its non-zero bytes), shown as a
 * tinted mask layer in a view of the document and handed back; writes
 * the owner's mask afterwards and prints the selection kind it got. */
#include "lvdoc.h"

#include "docrows.h"
#include "standins.h"
#include "viewwnd.h"

#include <cstdio>

namespace {

/* The smallest rectangle holding every non-zero byte; empty when none. */
RECT Bounds(const LvdocRows &mask) {
  RECT r = {mask.width, (int)mask.rows.size(), 0, 0};
  for (int y = 0; y < (int)mask.rows.size(); y++)
    for (int x = 0; x < mask.width; x++)
      if (mask.rows[(size_t)y][(size_t)x]) {
        r.left = x < r.left ? x : r.left;
        r.top = y < r.top ? y : r.top;
        r.right = x + 1 > r.right ? x + 1 : r.right;
        r.bottom = y + 1;
      }
  return r;
}

/* Gives doc the part of the mask inside its bounds as a mask selection;
 * no selection when the mask selects nothing. */
bool Select(short doc, short mask, const LvdocRows &rows, std::string *error) {
  RECT b = Bounds(rows);
  if (b.right <= b.left)
    return true;
  const short w = (short)(b.right - b.left), h = (short)(b.bottom - b.top);
  short part = BufCreate(8, w, h, 1, 4, 0);
  if (part <= 0 || BufCopyRect(part, 0, 0, mask, (short)b.left, (short)b.top, w, h) < 0) {
    if (part > 0)
      BufFree(part);
    *error = "the selection cannot be made";
    return false;
  }
  LPDOCRECORD d = DocLock(doc);
  d->mask = part;
  d->selX = (short)b.left;
  d->selY = (short)b.top;
  d->selWidth = w;
  d->selHeight = h;
  d->selKind = 2;
  DocUnlock(doc);
  return true;
}

} // namespace

int LvdocMaskLayer(const LvdocArgs &a) {
  std::string error;
  short doc = LvdocLoadDoc(a[0], &error);
  short maskType = 0;
  short mask = doc > 0 ? LvdocLoadBuffer(a[1], &maskType, &error) : 0;
  if (mask <= 0)
    return LvdocFail(error);
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  LvdocRows rows;
  short w, h, mw, mh;
  BufGetSize(d.image, &w, &h, nullptr);
  BufGetSize(mask, &mw, &mh, nullptr);
  if (maskType != DOC_GRAY || mw != w || mh != h)
    return LvdocFail("the mask is a gray image of the image's size");
  bool selected = LvdocReadBuffer(mask, DOC_GRAY, &rows) && Select(doc, mask, rows, &error);
  BufFree(mask);
  if (!selected)
    return LvdocFail(error.empty() ? "the mask cannot be read" : error);
  HWND view = LvdocView(doc);
  if (!view)
    return LvdocFail("no view window");
  ViewWnd.active = view;
  short added = DocMaskLayer(view, 2);
  /* Handed back to a view that is not active: the marquee, which would
   * trim the mask to its content, is not built. */
  ViewWnd.active = 0;
  short removed = added == 1 ? DocMaskLayer(view, 0) : 0;
  LvdocCloseView(view);
  if (added != 1 || removed != 1)
    return LvdocFail("the layer was not added and removed (" + std::to_string(added) + ", " +
                     std::to_string(removed) + ")");
  DocCopyRecord(doc, &d);
  printf("selKind: %d\n", d.selKind);
  if (d.mask <= 0 || !LvdocReadBuffer(d.mask, DOC_GRAY, &rows))
    return LvdocFail("the owner has no mask");
  return LvdocWriteRows(a[2], rows, &error) ? 0 : LvdocFail(error);
}
