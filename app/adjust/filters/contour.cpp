/* Trace Contour: the boundary of the areas above (or below) a threshold,
 * each channel apart: 255 on the inside bytes that touch an outside byte
 * among their four or eight neighbours, 0 everywhere else. Edge rows and
 * columns repeat, so the image edges count as inside. */
#include "filterkern.h"

namespace {

/* Classes of a byte from the bytes above and below it. */
const BYTE OUTSIDE = 0, INSIDE = 1, INSIDE_EDGE = 255;

void ContourRow(LPBYTE out, const LPBYTE *rows, int p, BOOL below, BOOL eight, BYTE t) {
  const int w = FilterGeometry.width, bpp = FilterGeometry.bytesPerPixel;
  auto in = [&](BYTE v) { return below ? v <= t : v >= t; };
  auto cls = [&](int x) -> BYTE {
    const size_t i = (size_t)p + (size_t)x * bpp;
    if (!in(rows[1][i]))
      return OUTSIDE;
    return in(rows[0][i]) && in(rows[2][i]) ? INSIDE : INSIDE_EDGE;
  };
  BYTE left = cls(0), c = left;
  for (int x = 0; x < w; x++) {
    const BYTE right = x + 1 < w ? cls(x + 1) : c;
    BOOL mark = FALSE;
    if (c != OUTSIDE)
      mark = eight ? c == INSIDE_EDGE || left != INSIDE || right != INSIDE
                   : c == INSIDE_EDGE || left == OUTSIDE || right == OUTSIDE;
    out[(size_t)p + (size_t)x * bpp] = mark ? 255 : 0;
    left = c;
    c = right;
  }
}

} // namespace

short FilterTraceContour(short mode, short range, short threshold) {
  const BYTE t = (BYTE)threshold;
  return FilterRowsLoop(3, -1, FilterGeometry.channelStride != 1, [&](LPBYTE out, const LPBYTE *rows, short) {
    for (int p = FilterGeometry.channelOffset; p < FilterGeometry.bytesPerPixel; p += FilterGeometry.channelStride)
      ContourRow(out, rows, p, mode == 1, range == 1, t);
  });
}
