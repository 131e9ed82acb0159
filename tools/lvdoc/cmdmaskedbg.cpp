/* lvdoc maskedbg: the selected part of an image over the background
 * colour, the mask lying over the image from its top-left corner. */
#include "lvdoc.h"

#include "color.h"
#include "docrows.h"
#include "docstandins.h"

#include <cstdio>

// Makes the mask buffer the document's selection by filling in its record, sets the background
// colour, and writes out the new buffer that DocCopyMaskedOnBg returns.
int LvdocMaskedBg(const LvdocArgs &a) {
  long rgb[3];
  size_t start = 0;
  for (int k = 0; k < 3; k++) {
    // The third part takes the rest of the text. With fewer than two commas, as in "40,90", find
    // gives npos and the colour is refused.
    size_t end = k < 2 ? a[2].find(',', start) : a[2].size();
    if (end == std::string::npos || !LvdocNumber(a[2].substr(start, end - start), 0, 255, &rgb[k]))
      return LvdocFail("the colour is R,G,B, each 0 to 255");
    start = end + 1;
  }
  std::string error;
  short doc = LvdocLoadDoc(a[0], &error);
  short maskType;
  // mask stays 0 when the document did not load, so one test covers both failures and error keeps
  // the message.
  short mask = doc > 0 ? LvdocLoadBuffer(a[1], &maskType, &error) : 0;
  if (mask <= 0)
    return LvdocFail(error);
  LPDOCRECORD d = DocLock(doc);
  const short image = d->image, type = d->type;
  d->mask = mask;
  // The selection rectangle takes the mask's own size, whatever the image's size is.
  d->selX = d->selY = 0;
  BufGetSize(mask, &d->selWidth, &d->selHeight, nullptr);
  d->selKind = 2;
  DocUnlock(doc);
  if (maskType != DOC_GRAY)
    return LvdocFail("the mask is a gray image");
  DWORD bg = RGB(rgb[0], rgb[1], rgb[2]);
  ColorAccessFgBg(COLOR_SET_BG, &bg);
  short out = DocCopyMaskedOnBg(doc, image, -1);
  if (out <= 0)
    return LvdocFail("no copy (" + std::to_string(out) + ")");
  LvdocRows rows;
  if (!LvdocReadBuffer(out, type, &rows))
    return LvdocFail("the copy cannot be read");
  return LvdocWriteRows(a[3], rows, &error) ? 0 : LvdocFail(error);
}
