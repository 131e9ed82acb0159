/* Motion Blur: each pixel averaged with the pixels of a straight trail of
 * the given length running from it away from the angle's direction. The
 * horizontal angles keep a running sum along the row; the others walk
 * the trail's line points over a window of the rows it crosses. Camera
 * writes the mean, Light only brightens, Object only darkens. */
#include "filterkern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const short MODE_LIGHT = 1, MODE_OBJECT = 2;

BYTE Combine(int mean, BYTE source, short mode) {
  if (mode == MODE_LIGHT)
    return (BYTE)std::max<int>(mean, source);
  if (mode == MODE_OBJECT)
    return (BYTE)std::min<int>(mean, source);
  return (BYTE)mean;
}

/* Angle 0 (the trail to the left) or 180 (to the right) along one row. */
template <int C> void HorizontalRow(LPBYTE out, const BYTE *src, int len, BOOL right, short mode, int base, int step) {
  const int w = FilterGeometry.width;
  WORD sum[C] = {};
  for (int i = 0; i < w; i++) {
    const int x = right ? w - 1 - i : i, gone = right ? x + len : x - len;
    const BYTE *s = src + base + (size_t)x * step;
    for (int c = 0; c < C; c++)
      sum[c] = (WORD)(sum[c] + s[c]);
    if (gone >= 0 && gone < w)
      for (int c = 0; c < C; c++)
        sum[c] = (WORD)(sum[c] - src[base + (size_t)gone * step + c]);
    const int k = std::min(i + 1, len);
    for (int c = 0; c < C; c++)
      out[base + (size_t)x * step + c] = Combine(sum[c] / k, s[c], mode);
  }
}

/* One row along the trail's points (pairs of column and row offsets);
 * rows[dy0 + dy] is the row at offset dy. Where every usable point lies
 * inside the row, the sums are made for the whole stretch at once, a
 * shifted source row at a time, and divided by a reciprocal; near the
 * sides the walk stops at the first point outside. */
template <int C>
void TrailRow(LPBYTE out, const LPBYTE *rows, const short *pts, int usable, int dy0, short mode, int base, int step,
              WORD *acc) {
  const int w = FilterGeometry.width;
  int inside0 = 0, inside1 = w;
  for (int i = 1; i < usable; i++) {
    inside0 = std::max(inside0, -pts[2 * i]);
    inside1 = std::min(inside1, w - pts[2 * i]);
  }
  const BYTE *self = rows[dy0];
  if (inside0 < inside1) {
    const size_t b0 = (size_t)inside0 * step, b1 = (size_t)inside1 * step;
    for (size_t j = b0; j < b1; j++)
      acc[j] = self[j];
    for (int i = 1; i < usable; i++) {
      const BYTE *p = rows[dy0 + pts[2 * i + 1]];
      const ptrdiff_t d = (ptrdiff_t)pts[2 * i] * step;
      for (size_t j = b0; j < b1; j++)
        acc[j] = (WORD)(acc[j] + p[j + d]);
    }
    /* floor(s / usable) as (s m) >> 24, exact for s up to 255 usable. */
    const DWORD m = ((1UL << 24) + usable - 1) / usable;
    if (mode == 0 && (C > 1 || step == 1)) {
      for (size_t j = b0; j < b1; j++)
        out[j] = (BYTE)((acc[j] * m) >> 24);
    } else {
      for (int x = inside0; x < inside1; x++)
        for (int c = 0; c < C; c++) {
          const size_t j = base + (size_t)x * step + c;
          out[j] = Combine((int)((acc[j] * m) >> 24), self[j], mode);
        }
    }
  }
  for (int x = 0; x < w; x++) {
    if (x == inside0 && inside0 < inside1)
      x = inside1;
    if (x >= w)
      break;
    const BYTE *s = self + base + (size_t)x * step;
    WORD sum[C];
    for (int c = 0; c < C; c++)
      sum[c] = s[c];
    int k = 1;
    for (int i = 1; i < usable; i++) {
      const int col = x + pts[2 * i];
      if (col < 0 || col >= w)
        break;
      const BYTE *p = rows[dy0 + pts[2 * i + 1]] + base + (size_t)col * step;
      for (int c = 0; c < C; c++)
        sum[c] = (WORD)(sum[c] + p[c]);
      k++;
    }
    for (int c = 0; c < C; c++)
      out[base + (size_t)x * step + c] = Combine(sum[c] / k, s[c], mode);
  }
}

short Trail(short len, short angle, short mode, BOOL copy) {
  const double theta = angle * 0.017453293, x = len * std::cos(theta), y = len * std::sin(theta);
  const short dx = (short)(x >= 0 ? x + 0.5 : x - 0.5), dy = (short)(std::fabs(y) + 0.5);
  const BOOL down = angle > 0;
  const short count = FilterLinePoints(0, 0, (short)-dx, down ? dy : (short)-dy, nullptr);
  const DWORD rowBytes = (DWORD)FilterGeometry.width * FilterGeometry.bytesPerPixel;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)count * 2 * sizeof(short) + rowBytes * sizeof(WORD));
  if (!block)
    return FILTER_ERR_NOMEM;
  short *pts = (short *)GlobalLock(block);
  WORD *acc = (WORD *)(pts + 2 * count);
  FilterLinePoints(0, 0, (short)-dx, down ? dy : (short)-dy, pts);
  const int h = FilterGeometry.height, dy0 = down ? 0 : dy;
  short r = FilterByLayout([&](auto channels, int base, int step) {
    return FilterRowsLoop((short)(dy + 1), (short)-dy0, copy || !down, [&](LPBYTE out, const LPBYTE *rows, short row) {
      if (!down && row == 0)
        return;
      int usable = 1;
      while (usable < count && row + pts[2 * usable + 1] >= 0 && row + pts[2 * usable + 1] < h)
        usable++;
      TrailRow<decltype(channels)::value>(out, rows, pts, usable, dy0, mode, base, step, acc);
    });
  });
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

} // namespace

short FilterLinePoints(short x0, short y0, short x1, short y1, short FAR *points) {
  const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0), sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const BOOL xMajor = ax >= ay;
  const int major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  const short count = (short)(major + 1);
  if (!points)
    return count;
  int x = x0, y = y0, d = 2 * minor - major;
  for (int i = 0; i < count; i++) {
    points[2 * i] = (short)x;
    points[2 * i + 1] = (short)y;
    if (d >= 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      d -= 2 * major;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
    d += 2 * minor;
  }
  return count;
}

short FilterMotionBlur(short len, short angle, short mode) {
  if (len < 1 || len > 50 || angle < -180 || angle > 180)
    return FILTER_ERR_INVALID;
  const BOOL copy = FilterGeometry.channelStride != 1;
  if (angle != 0 && angle != 180 && angle != -180)
    return Trail(len, angle, mode, copy);
  const BOOL right = angle != 0;
  return FilterByLayout([&](auto channels, int base, int step) {
    return FilterRowsLoop(1, 0, copy, [&](LPBYTE out, const LPBYTE *rows, short) {
      HorizontalRow<decltype(channels)::value>(out, rows[0], len, right, mode, base, step);
    });
  });
}
