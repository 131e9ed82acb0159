/* The Effects kernels beside the fixed convolutions: Gaussian blur, the
 * window statistics, Despeckle, Emboss, Add Noise and Diffuse, Trace
 * Contour, Motion Blur, Mosaic and Monochrome, and the pieces of them
 * that others read (the noise generator and tables, the trail points).
 * Every kernel takes its settings as arguments and the rest from
 * FilterGeometry, writes every target row, steps the meter once a row
 * and returns 0, -10 (Esc), -1 (no work block) or a row-access error. */
#pragma once

#include "filter.h"

#include "progress.h"
#include "progressive.h"

#include <cstring>
#include <type_traits>

short FilterGaussBlur(short variance);

short FilterAverage(short cell);
short FilterMedian(short cell);
short FilterMaximum(short cell);
short FilterMinimum(short cell);

short FilterDespeckle(short strength);

/* coating 0 foreground, 1 background, 2 midtone; light 0..7 from the top
 * clockwise; depth 1..5. */
short FilterEmboss(short coating, short light, short depth);

short FilterNoiseUniform(short amount);
short FilterNoiseNormal(short amount);
short FilterDiffuse(short cell);

/* mode 0 above, 1 below; range 0 four, 1 eight neighbours. */
short FilterTraceContour(short mode, short range, short threshold);

/* mode 0 camera, 1 light, 2 object. */
short FilterMotionBlur(short length, short angle, short mode);
/* The line's points from (x0, y0) to (x1, y1), the start first, as (x, y)
 * pairs into points when given; answers their number. */
short FilterLinePoints(short x0, short y0, short x1, short y1, short FAR *points);

short FilterMosaic(short unitX, short unitY);
/* tint 0 gray, 1 foreground, 2 background hue and saturation. */
short FilterMonochrome(short tint);

/* The noise generator: seeded from the low 16 bits of the time of day in
 * seconds; each draw is 0..32767. */
void NoiseSeed(void);
WORD NoiseDraw(void);
extern DWORD NoiseState;
/* The uniform table: 512 signed offsets for amount 1..100. */
void NoiseFillUniform(short FAR *table, short amount);
/* The normal table: 16,384 magnitudes and two guards. */
#define NOISE_NORMAL_ENTRIES 16386
void NoiseFillNormal(LPBYTE table, short amount);

/* Layouts of FilterGeometry as the kernels pick their variant. */
#define FILTER_LAYOUT_RGB 1
#define FILTER_LAYOUT_CMYK 11

/* A finished target row: one meter step (-10 after Esc) and the row to the
 * progressive display. */
inline short FilterRowDone(const BYTE FAR *row, short y) {
  if (ProgressStep(y))
    return -10;
  FileProgressiveRow(row, y);
  return 0;
}

/* The layout the frame set: RGB, CMYK, or one byte per processed pixel
 * (grayscale or the shown channel of a single-channel view). */
inline short FilterKernLayout(void) {
  if (FilterGeometry.channelStride != 1)
    return 2;
  return FilterGeometry.bytesPerPixel == 3 ? FILTER_LAYOUT_RGB
         : FilterGeometry.bytesPerPixel == 4 ? FILTER_LAYOUT_CMYK
                                             : 2;
}

/* A row that cannot be read or written. */
#define FILTER_ROW_ERROR (-3)

/* Runs body(channels, first byte, pixel step) as the layout's variant:
 * three or four interleaved channels, or the one processed byte at the
 * channel offset in steps of bytes per pixel. */
template <class Body> short FilterByLayout(Body &&body) {
  switch (FilterKernLayout()) {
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
      r = FILTER_ROW_ERROR;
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
