/* What the banded rotation engines share: the pinned band of the source,
 * the rows already completed, the meter counter, and the run of columns
 * of a destination row whose source rows lie in the band. */
#pragma once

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
