/* What the banded rotation engines share: the pinned band of the source,
 * the rows already completed, the meter counter, and the run of columns
 * of a destination row whose source rows lie in the band. */
#pragma once

#include "resample.h"
#include "xform.h"

#include "bufstore.h"
#include "docrows.h"

typedef struct tagXFBAND {
  LPBYTE FAR *rows;      /* the source's row table of the band */
  LPBYTE FAR *maskRows;  /* the source mask's, or null */
  short first, last;     /* rows as the pin reports them */
  BYTE FAR *done;        /* one byte a destination row, null with one band */
  LONG counter;          /* meter position */
  BOOL check;            /* several bands: test every source row */
} XFBAND;

/* The block of the row-done table (destination height + 4 bytes). */
HGLOBAL XformAllocDone(short height, BYTE FAR *FAR *table);
void XformFreeDone(HGLOBAL block);

/* Columns lo..hi (inclusive) of a destination row of width w whose
 * tested row yAt(i), monotonic in i, lies in low..high; false when none. */
template <class F> bool XformBandColumns(F yAt, short w, long low, long high, long *lo, long *hi) {
  long y0 = yAt(0), y1 = yAt(w - 1);
  bool rising = y1 >= y0;
  long ymin = rising ? y0 : y1, ymax = rising ? y1 : y0;
  if (ymax < low || ymin > high)
    return false;
  long a = 0, b = w - 1;
  /* First column inside (rising: y >= low; falling: y <= high). */
  long l = 0, r = w - 1;
  while (l < r) {
    long m = (l + r) / 2;
    long y = yAt(m);
    if (rising ? y >= low : y <= high)
      r = m;
    else
      l = m + 1;
  }
  a = l;
  /* Last column inside (rising: y <= high; falling: y >= low). */
  l = a;
  r = w - 1;
  while (l < r) {
    long m = (l + r + 1) / 2;
    long y = yAt(m);
    if (rising ? y <= high : y >= low)
      l = m;
    else
      r = m - 1;
  }
  b = l;
  long ya = yAt(a);
  if (ya < low || ya > high)
    return false;
  *lo = a;
  *hi = b;
  return true;
}

/* Renders band after band of the source pinned by BufPinBegin (bands
 * bands, other its mask or 0, kind the rows kept between bands):
 * render(band) answers RES_OK to go on. The meter counts height rows a
 * band; with two bands or more a done table marks the rows completed. The
 * pin is ended unless the last band was reached. */
template <class F>
short XformRenderBands(short source, short other, short kind, short bands, long height, WORD meterText, XFBAND &b,
                       F render) {
  short r = RES_OK;
  bool pinned = true;
  HGLOBAL done = 0;
  ResampleMeterBegin(meterText, (LONG)height * bands);
  if (bands >= 2) {
    done = XformAllocDone((short)height, &b.done);
    b.check = TRUE;
    if (!done)
      r = RES_ERR_BANDS;
  }
  while (r == RES_OK) {
    r = render(b);
    if (r != RES_OK)
      break;
    short n = BufPinNext(source, other, kind, &b.first, &b.last);
    if (n <= 0) {
      pinned = false;
      r = n == 0 ? RES_OK : RES_ERR_BANDS;
      break;
    }
  }
  ResampleMeterEnd();
  if (pinned)
    BufPinEnd(source, other);
  XformFreeDone(done);
  return r;
}

/* Pins refuse a uniform buffer: a paged copy of it, freed by the caller
 * (*copy 0 when the source itself can be pinned). */
short XformPinnable(short source, short FAR *copy);

/* Runs a banded engine, run(source), on a source it can pin: with a mask,
 * the document's image in place of a pristine share of it, and a paged
 * copy in place of a uniform buffer. */
template <class F> short XformOnPinnableSource(short source, short sourceMask, F run) {
  if (sourceMask > 0)
    source = DocResolvePristineCopy(source);
  short copy = 0;
  source = XformPinnable(source, &copy);
  if (source < 0)
    return source;
  short r = run(source);
  if (copy > 0)
    BufFree(copy);
  return r;
}
