/* The resampling maps: for each destination column and row, the source
 * index it falls on and the fraction toward the next source pixel.
 * Shrinking maps the first and last pixels onto each other exactly
 * ((D - 1) / (S - 1)); enlarging and equal sizes use D / S. */
#include "resample.h"

#include "bufstore.h"

namespace {

WORD FAR *AllocTable(short entries) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(entries + 4) * sizeof(WORD));
  return h ? static_cast<WORD FAR *>(GlobalLock(h)) : nullptr;
}

void FreeTable(WORD FAR *table) {
  if (!table)
    return;
  HGLOBAL h = (HGLOBAL)GlobalHandle(table);
  GlobalUnlock(h);
  GlobalFree(h);
}

/* One axis: single-precision positions, truncated to index and fraction.
 * The product comes before the quotient so that equal sizes (and every
 * position that falls on a source pixel) map exactly. */
void FillAxis(WORD FAR *index, WORD FAR *fraction, short s, short d, bool eightBit) {
  float divisor = d < s ? (float)(d - 1 > 0 ? d - 1 : 1) : (float)d;
  float multiplier = d < s ? (float)(s - 1) : (float)s;
  for (short i = 0; i < d; i++) {
    float p = (float)i * multiplier / divisor;
    long n = (long)p;
    WORD f = 0;
    if (p < 0) {
      n = 0;
    } else if (n >= s) {
      n = s - 1;
    } else {
      f = (WORD)(long)((p - (float)n) * 65536.0f);
      if (eightBit)
        f >>= 8;
    }
    index[i] = (WORD)n;
    fraction[i] = f;
  }
}

} // namespace

short ResampleBuildMaps(short source, short dest, short fractionMode, WORD FAR *FAR *xIndex,
                        WORD FAR *FAR *xFraction, WORD FAR *FAR *yIndex, WORD FAR *FAR *yFraction) {
  if (source <= 0 || dest <= 0)
    return RES_ERR_INVALID;
  short sw = BufGetInfo(source, 1), sh = BufGetInfo(source, 2);
  short dw = BufGetInfo(dest, 1), dh = BufGetInfo(dest, 2);
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
    return RES_ERR_INVALID;
  WORD FAR *t[4] = {AllocTable(dw), AllocTable(dw), AllocTable(dh), AllocTable(dh)};
  if (!t[0] || !t[1] || !t[2] || !t[3]) {
    ResampleFreeMaps(t[0], t[1], t[2], t[3]);
    return RES_ERR_NOMEM;
  }
  FillAxis(t[0], t[1], sw, dw, fractionMode == 1);
  FillAxis(t[2], t[3], sh, dh, fractionMode == 1);
  *xIndex = t[0];
  *xFraction = t[1];
  *yIndex = t[2];
  *yFraction = t[3];
  return RES_OK;
}

void ResampleFreeMaps(WORD FAR *xIndex, WORD FAR *xFraction, WORD FAR *yIndex, WORD FAR *yFraction) {
  FreeTable(xIndex);
  FreeTable(xFraction);
  FreeTable(yIndex);
  FreeTable(yFraction);
}
