/* lvdoc compose: a floating image at (X, Y) over an image, as the
 * composite row reader shows it, or as the merge writes it (--merge);
 * prints what a merge would answer. */
#include "lvdoc.h"

#include "docrows.h"

#include <cstdio>

// Attaches the floating image to the loaded document, then takes one of two ways to the result: it
// merges and reads the image buffer back, or it gathers the composite rows one at a time and
// leaves the image unmerged. Both fill the same LvdocRows, so a single write at the end serves
// them.
int LvdocCompose(const LvdocArgs &a) {
  long x, y;
  if (!LvdocNumber(a[3], -32000, 32000, &x) || !LvdocNumber(a[4], -32000, 32000, &y))
    return LvdocFail("X and Y are whole numbers");
  const bool merge = a.size() == 7;
  if (merge && a[6] != "--merge")
    return LvdocFail("unknown option " + a[6]);
  std::string error;
  short doc = LvdocLoadDoc(a[0], &error);
  if (doc <= 0 || !LvdocSetFloating(doc, a[1], a[2], x, y, &error))
    return LvdocFail(error);
  // Asked in both modes, and before the real merge below, so the answer describes the floating
  // image still in place.
  printf("merge: %d\n", DocMergeFloating(doc, -1));
  LvdocRows rows;
  LPDOCRECORD d = DocLock(doc);
  const short image = d->image, type = d->type;
  DocUnlock(doc);
  if (merge) {
    short r = DocMergeFloating(doc, 1);
    if (r < 0)
      return LvdocFail("merge failed (" + std::to_string(r) + ")");
    if (!LvdocReadBuffer(image, type, &rows))
      return LvdocFail("the image cannot be read");
  } else {
    short w, h;
    BufGetSize(image, &w, &h, nullptr);
    DOCROWREADER reader;
    short r = DocRowsOpen(doc, 0, 0, w, FALSE, BUF_READ, &reader);
    if (r < 1)
      return LvdocFail("rows not opened (" + std::to_string(r) + ")");
    // Bytes in one row: a width of 100 gives 300 for RGB, 400 for CMYK and 100 otherwise.
    const size_t n = (size_t)w * (type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1);
    rows.type = type;
    rows.width = w;
    for (short row = 0; row < h; row++) {
      const BYTE *p = DocRowsNext(&reader, FALSE);
      if (!p) {
        // The reader is closed on this way out too, as after the last row.
        DocRowsClose(&reader);
        return LvdocFail("row " + std::to_string(row) + " cannot be read");
      }
      rows.rows.emplace_back(p, p + n);
    }
    DocRowsClose(&reader);
  }
  return LvdocWriteRows(a[5], rows, &error) ? 0 : LvdocFail(error);
}
