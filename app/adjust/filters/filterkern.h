/* What the Effects kernels beside the fixed convolutions share (their
 * entries are in filter.h): the row walks over the source, the layout
 * dispatch, and the pieces others read: the noise generator and tables
 * and the trail's line points. */
#pragma once

#include "filter.h"

#include "progress.h"
#include "progressive.h"

#include <cstring>
#include <type_traits>

/* The line's points from (x0, y0) to (x1, y1), the start first, as (x, y)
 * pairs into points when given; answers their number. */
short FilterLinePoints(short x0, short y0, short x1, short y1, short FAR *points);

/* The noise generator: seeded from the low 16 bits of the time of day in
 * seconds; each draw is 0..32767. */
void NoiseSeed(void);
WORD NoiseDraw(void);
/* The uniform table: 512 signed offsets for amount 1..100. */
void NoiseFillUniform(short FAR *table, short amount);
/* The normal table: 16,384 magnitudes and two guards. */
#define NOISE_NORMAL_ENTRIES 16386
void NoiseFillNormal(LPBYTE table, short amount);

/* A finished target row: one meter step (-10 after Esc) and the row to the
 * progressive display. */
inline short FilterRowDone(const BYTE FAR *row, short y) {
  if (ProgressStep(y))
    return FILTER_ERR_CANCEL;
  FileProgressiveRow(row, y);
  return 0;
}

/* Runs body(channels, first byte, pixel step) as the layout's variant:
 * three or four interleaved channels, or the one processed byte at the
 * channel offset in steps of bytes per pixel. */
template <class Body> short FilterByLayout(Body &&body) {
  switch (FilterGeometry.layout) {
  case FILTER_LAYOUT_RGB:
    return body(std::integral_constant<int, 3>{}, 0, 3);
  case FILTER_LAYOUT_CMYK:
    return body(std::integral_constant<int, 4>{}, 0, 4);
  default:
    return body(std::integral_constant<int, 1>{}, FilterGeometry.channelOffset, FilterGeometry.bytesPerPixel);
  }
}

/* The row walk of the kernels that read a window of source rows: a
 * write-only cursor on the target and a window of count source rows; for
 * each target row y, fn(target row, rows, y) gets the source rows from
 * y + first on (rows outside the image repeat the edge row), the target row
 * first a copy of source row y when copy is set; then the row is done. */
template <class Fn> short FilterRowsLoop(short count, short first, BOOL copy, Fn &&fn) {
  ROWCURSOR dst;
  ROWWINDOW win;
  short r = BufOpenRows(FilterGeometry.target, 0, BUF_WRITEONLY, -1, &dst);
  if (r < 0)
    return r;
  r = BufOpenRect(FilterGeometry.source, 0, count, BUF_READ, &win);
  if (r < 0) {
    BufCloseRows(&dst);
    return r;
  }
  LPBYTE rows[64];
  const size_t bytes = (size_t)FilterGeometry.width * FilterGeometry.bytesPerPixel;
  r = 0;
  for (short y = 0; y < FilterGeometry.height && r == 0; y++) {
    r = BufGetRowPtrs(&win, (short)(y + first), rows);
    if (r < 0)
      break;
    LPBYTE out = BufSeekRow(&dst, y);
    if (!out) {
      r = FILTER_ERR_ROW;
      break;
    }
    if (copy)
      memcpy(out, rows[-first], bytes);
    fn(out, (const LPBYTE *)rows, y);
    r = FilterRowDone(out, y);
  }
  BufCloseRect(&win);
  BufCloseRows(&dst);
  return r;
}

/* The row walk of the kernels on a FilterWindow of n rows: fn(target row,
 * rows, count, y) for each row y, the rows from y - n/2 on; in the clipped
 * form only the count rows inside the image, else all n with the edge rows
 * repeated. The window starts the target row as a copy of the source row
 * on a single-channel view. */
template <class Fn> short FilterWindowLoop(short n, BOOL clipped, Fn &&fn) {
  FILTERWINDOW win;
  short r = FilterWindowOpen(&win, n, 0);
  if (r < 0)
    return r;
  while ((r = clipped ? FilterWindowNextClipped(&win) : FilterWindowNext(&win)) == 1) {
    const short first = clipped ? win.firstValid : 0, end = clipped ? win.lastValid : n;
    fn(win.target, (const LPBYTE *)win.rows + first, (short)(end - first), win.current);
    if ((r = FilterRowDone(win.target, win.current)) < 0)
      break;
  }
  FilterWindowClose(&win);
  return r;
}
