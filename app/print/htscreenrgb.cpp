/* RGB to eight colours through three screens, resampled to the printer's
 * pixel size in the same pass: red against the cyan screen, green against
 * magenta's, blue against yellow's, each with its own phase. */
#include "htint.h"

#include "convint.h"
#include "doc.h"

#include <cstring>

namespace {

/* Three 1-bit planes of the size in a type-12 document, rows aligned to 2. */
short MakeEight(ConvFrame &f, short width, short height, float res, short planes[3]) {
  // The planes are made before the document, so a failure at plane k has only the k earlier ones
  // to free.
  for (short k = 0; k < 3; k++)
    if ((planes[k] = BufCreate(1, width, height, 1, 2, 0)) < 0) {
      short r = planes[k];
      for (short j = 0; j < k; j++)
        BufFree(planes[j]);
      return r;
    }
  short doc = DocCreate(0, res, res, 0, HT_DOC_EIGHT);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d) {
    for (short k = 0; k < 3; k++)
      BufFree(planes[k]);
    return doc < 0 ? doc : (short)DOC_ERR_INVALID;
  }
  d->attachedBuffer3 = planes[0], d->attachedBuffer4 = planes[1], d->attachedBuffer5 = planes[2];
  DocUnlock(doc);
  f.result = doc;
  return 1;
}

short Screen(ConvFrame &f, const HtTile tiles[3], const short xp[3], const short yp[3], short width, short height,
             float res) {
  short planes[3];
  short r = MakeEight(f, width, height, res, planes);
  if (r < 0)
    return r;
  if ((r = BufOpenRows(f.source, 0, BUF_READ, -1, &f.in)) < 0)
    return r;
  f.inOpen = true;
  ROWCURSOR out[3];
  // Counts the cursors that did open, since the clean-up below may close and tag only those.
  short opened = 0;
  for (; opened < 3; opened++)
    if ((r = BufOpenRows(planes[opened], 0, BUF_WRITEONLY, -1, &out[opened])) < 0)
      break;
  ConvBilinear b;
  // One set of maps serves all three planes because they share one size, so planes[0] stands for
  // the others.
  if (r > 0)
    r = ConvBilinearBegin(b, f.source, planes[0], 3);
  BYTE transfer[3][256];
  HtColourTransfer(transfer);
  std::vector<BYTE> values((size_t)width + 8);
  if (r > 0)
    ConvFrameMeter(f, HT_TEXT_EIGHT, height);
  for (short y = 0; r > 0 && y < height; y++) {
    for (short k = 0; r > 0 && k < 3; k++) {
      if ((r = ConvBilinearRow(b, &f.in, y, k, values.data())) < 0)
        break;
      LPBYTE d = BufSeekRow(&out[k], y);
      if (!d) {
        r = HT_ERR_READ;
        break;
      }
      // The packed pixels may not fill the row: at width 17 they take 3 bytes of a 4-byte row, and
      // the last byte stays 0 only through this.
      std::memset(d, 0, out[k].stride);
      HtScreenRow(values.data(), transfer[k], tiles[k].Row((long)y + yp[k]), tiles[k].L, xp[k], width, d);
    }
    // A cancel leaves through r like a failure, so the cursors are still closed below.
    if (r > 0 && ProgressStep(y))
      r = HT_CANCELLED;
  }
  ConvBilinearEnd(b);
  for (short k = 0; k < opened; k++) {
    BufCloseRows(&out[k]);
    WORD tag = 1;
    BufTag(planes[k], 1, &tag);
  }
  return r < 0 ? r : 1;
}

} // namespace

short HtScreenRgb(short doc, short width, short height, short resolution) {
  const PrintScreensRec &s = PrintSettings.screens;
  short ids[3] = {};
  // One trivial cell (0) is enough to send the whole picture to the ordered dither; the tiles
  // already built are freed first.
  for (int k = 0; k < 3; k++) {
    ids[k] = HtBuildScreenCell(s.angle[k], s.freq[k], resolution, s.shape);
    if (ids[k] <= 0) {
      short r = ids[k];
      for (int j = 0; j < k; j++)
        BufFree(ids[j]);
      return r == 0 ? DitherRgbTo8ColorForPrint(doc, width, height, resolution, resolution, 3) : r;
    }
  }
  HtTile tiles[3];
  short r = 1;
  // Goes on after a failure because HtLoadTile also frees the tile's buffer; stopping early would
  // leak the remaining ones.
  for (int k = 0; k < 3; k++) {
    short loaded = HtLoadTile(ids[k], tiles[k]);
    if (loaded < 0)
      r = loaded;
  }
  if (r < 0)
    return r;
  // Zeros stand when HtPlatePhases returns without shifting. With equal 45 degree screens and a
  // cell v of 5, red starts at tile column 2, row 0, green at 0, 2 and blue at 2, 5.
  short xp[4] = {}, yp[4] = {};
  HtPlatePhases(resolution, xp, yp, FALSE);
  ConvFrame f{};
  r = ConvFrameBegin(f, doc);
  if (r > 0)
    r = Screen(f, tiles, xp, yp, width, height, resolution);
  return ConvFrameEnd(f, r, 0);
}
