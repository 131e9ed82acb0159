/* lvdoc tint: a gray layer tinted over an image through the overlay row
 * reader, as a mask layer is shown over its owner; mode 0 gives the
 * layer's own gray rows. */
#include "lvdoc.h"

#include "docrows.h"

#include <cstdio>

// Loads the layer and the image as two documents and ties them together through the layer's
// record, then reads the tinted rows through a pair of readers. DocOverlayRowsOpen is given only
// the layer, so the image, mode and custom tint must be in that record before the call. Both
// readers are closed together, on a failed row as well as at the end.
int LvdocTint(const LvdocArgs &a) {
  long mode, value = 255, percent = 100, left = 0, width = 32000;
  if (!LvdocNumber(a[2], 0, 255, &mode))
    return LvdocFail("MODE is 0 to 255");
  // Options come in pairs after the four fixed arguments; when one is repeated, the last value
  // counts.
  for (size_t i = 4; i < a.size(); i += 2) {
    if (i + 1 >= a.size())
      return LvdocFail(a[i] + " needs a value");
    const std::string &v = a[i + 1];
    size_t comma = v.find(',');
    // Stays false for an unknown option, which is then refused in the same way as a bad value.
    bool ok = false;
    if (a[i] == "--custom")
      ok = comma != std::string::npos && LvdocNumber(v.substr(0, comma), 0, 255, &value) &&
           LvdocNumber(v.substr(comma + 1), 0, 255, &percent);
    else if (a[i] == "--left")
      ok = LvdocNumber(v, -32000, 32000, &left);
    else if (a[i] == "--width")
      ok = LvdocNumber(v, -32000, 32000, &width);
    if (!ok)
      return LvdocFail("bad option " + a[i] + " " + v);
  }
  std::string error;
  short layer = LvdocLoadDoc(a[0], &error);
  short image = layer > 0 ? LvdocLoadDoc(a[1], &error) : 0;
  if (image <= 0)
    return LvdocFail(error);
  LPDOCRECORD d = DocLock(layer);
  if (d->type != DOC_GRAY) {
    DocUnlock(layer);
    return LvdocFail("the layer is a gray image");
  }
  d->overlaidDoc = image;
  d->tintMode = (short)mode;
  // The value goes in the low byte and the percentage in the high byte: 255,50 gives 255 + 50 *
  // 256 = 13055.
  d->tintCustom = (WORD)(value | percent << 8);
  const short height = BufGetInfo(d->image, 2);
  DocUnlock(layer);
  DOCROWREADER reader, second;
  short r = DocOverlayRowsOpen(layer, 0, (short)left, (short)width, FALSE, BUF_READ, &reader, &second);
  if (r < 1)
    return LvdocFail("rows not opened (" + std::to_string(r) + ")");
  LvdocRows rows;
  // Type and width come from the opened reader, not from the width asked for, whose default is
  // 32000.
  rows.type = reader.tint ? DOC_RGB : DOC_GRAY;
  rows.width = reader.width;
  const size_t n = (size_t)reader.width * (reader.tint ? 3 : 1);
  for (short y = 0; y < height; y++) {
    LPBYTE row = nullptr;
    if (DocOverlayRowsNext(&reader, FALSE, &second, &row) != 1 || !row) {
      DocOverlayRowsClose(&reader, &second);
      return LvdocFail("row " + std::to_string(y) + " cannot be read");
    }
    rows.rows.emplace_back(row, row + n);
  }
  DocOverlayRowsClose(&reader, &second);
  return LvdocWriteRows(a[3], rows, &error) ? 0 : LvdocFail(error);
}
