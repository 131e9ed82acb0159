/* Four CMYK plates to four one-bit plates: each plate in turn becomes the
 * plates document's image and goes through the gray screen (its own
 * frequency, angle and phase) or a dither engine; with calibration the
 * gray curve is replaced for the plate by the complement of its own curve
 * (the gray curve for black) and restored afterwards. Identical 45 degree
 * screens are shifted against each other by half and whole cells so that
 * the plates' dots do not print on top of each other. */
#include "htint.h"

#include "convint.h"
#include "doc.h"

#include <cstring>

namespace {

short *PlaneWord(DOCRECORD &d, int j) {
  short *words[4] = {&d.attachedBuffer3, &d.attachedBuffer4, &d.attachedBuffer5, &d.attachedBuffer6};
  return words[j];
}

/* The gray curve, the first of the plate curves; null without a set. */
LPBYTE LockGrayCurve(void) { return PrintSettings.curves ? (LPBYTE)GlobalLock(PrintSettings.curves) : nullptr; }

void SetGrayCurve(const BYTE *curve) {
  if (LPBYTE g = LockGrayCurve()) {
    std::memcpy(g, curve, 256);
    GlobalUnlock(PrintSettings.curves);
  }
}

void SetImage(short doc, short image) {
  if (LPDOCRECORD d = DocLock(doc)) {
    d->image = image;
    DocUnlock(doc);
  }
}

/* Runs engine (plate index) for every plate of the plates document and
 * gathers the results' buffers into the last result, of type 13. */
template <class Engine> short EachPlate(short doc, Engine engine) {
  short planes[4] = {};
  if (LPDOCRECORD d = DocLock(doc)) {
    for (int j = 0; j < 4; j++)
      planes[j] = *PlaneWord(*d, j);
    DocUnlock(doc);
  } else {
    return DOC_ERR_INVALID;
  }
  bool calibrate = PrintJob.calibrate && PrintSettings.curves;
  BYTE saved[4][256];
  if (calibrate)
    for (short k = 0; k < 4; k++)
      PrintGetCurve(k, saved[k]);
  short taken[4] = {}, result = 0, r = 1;
  for (int j = 0; j < 4 && r > 0; j++) {
    if (calibrate) {
      const BYTE *K = saved[j == PRINT_PLATE_K ? 0 : j + 1];
      BYTE G[256];
      for (int i = 0; i < 256; i++)
        G[i] = (BYTE)(255 - K[255 - i]);
      SetGrayCurve(G);
    }
    SetImage(doc, planes[j]);
    r = engine(j);
    if (r <= 0)
      break;
    if (result > 0)
      DocClose(result);
    result = r;
    if (LPDOCRECORD d = DocLock(result)) {
      taken[j] = d->image;
      d->image = 0;
      DocUnlock(result);
    }
  }
  SetImage(doc, 0);
  if (calibrate)
    SetGrayCurve(saved[0]);
  if (r <= 0) {
    for (short id : taken)
      if (id > 0)
        BufFree(id);
    if (result > 0)
      DocClose(result);
    return r < 0 ? r : (short)HT_ERR_READ;
  }
  LPDOCRECORD d = DocLock(result);
  for (int j = 0; j < 4; j++) {
    WORD tag = 1;
    BufTag(taken[j], 1, &tag);
    if (d)
      *PlaneWord(*d, j) = taken[j];
  }
  if (d) {
    d->type = HT_DOC_BITPLATES;
    DocUnlock(result);
  }
  return result;
}

} // namespace

void HtPlatePhases(short resolution, short FAR *xPhases, short FAR *yPhases, BOOL black) {
  const PrintScreensRec &s = PrintSettings.screens;
  int n = black ? 4 : 3;
  for (int j = 0; j < n; j++)
    if (s.angle[j] != 450 || s.freq[j] != s.freq[0])
      return;
  if (s.shape == PRINT_SHAPE_LINE)
    return;
  HTCELL cell{};
  HtClearCandidates();
  HtChooseCell(&cell, 450, s.freq[0], resolution);
  short v = cell.v, c = (short)(v / 2);
  const short x[4] = {c, 0, c, v}, y[4] = {0, c, v, c};
  for (int j = 0; j < n; j++)
    xPhases[j] = x[j], yPhases[j] = y[j];
}

short HtScreenPlates(short doc, short width, short height, short resolution) {
  const PrintScreensRec &s = PrintSettings.screens;
  short xp[4] = {}, yp[4] = {};
  HtPlatePhases(resolution, xp, yp, TRUE);
  return EachPlate(doc, [&](int j) {
    return HtScreenGray(doc, width, height, resolution, s.freq[j], s.angle[j], s.shape, xp[j], yp[j]);
  });
}

short DitherPlates(short doc, short width, short height, short xRes, short yRes, short order) {
  return EachPlate(doc, [&](int) {
    if (order < 0)
      return DitherGrayToBwDiffusedForPrint(doc, width, height, MAKELONG(yRes, xRes));
    return DitherGrayToBwForPrint(doc, width, height, xRes, yRes, order);
  });
}
