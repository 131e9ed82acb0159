/* The retouch kernels of the blur and sharpen tools and their
 * convolution over a small rectangle of the stroke's saved copy. Each row
 * keeps per column the sums of the pixels at each vertical distance, so
 * an output combines three (or five) columns with the table's weights;
 * the sums stay within 16 bits for every kernel (at most 128 x 255). */
#include "blursharp.h"

#include "bufstore.h"
#include "filter.h"
#include "stroke.h"

namespace {

const RETOUCHKERNEL kBlur[5] = {
    {3, {0, 1, 4}, 8},
    {3, {1, 2, 2}, 14},
    {3, {1, 1, 1}, 9},
    {5, {1, 1, 2, 1, 2, 3, 5}, 45},
    {5, {1, 1, 1, 1, 1, 1, 1}, 25},
};

const RETOUCHKERNEL kSharpen[5] = {
    {3, {0, -1, 8}, 4},
    {3, {-1, -1, 16}, 8},
    {3, {-1, -2, 24}, 12},
    {5, {-1, -1, -2, -1, -2, -3, 80}, 40},
    {5, {0, -1, -2, -1, -5, -8, 128}, 60},
};

/* The rectangle's rows, the kernel's reach above and below included. */
constexpr short kMaxRows = PAINT_TILE_SIDE + 4;
/* Columns of the rectangle and the reach on either side. */
constexpr short kMaxColumns = PAINT_TILE_SIDE + 4;

long Clamp(long v, long n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

BYTE Level(int s, int divisor) { return (BYTE)(s <= 0 ? 0 : s >= 255 * divisor ? 255 : s / divisor); }

/* One output byte from the column sums at reach n around column c:
 * sums[d][c] holds the pixels at vertical distance d (two of them for
 * d > 0). */
BYTE Combine3(const short (*sums)[kMaxColumns], long c, const RETOUCHKERNEL *k) {
  const short corner = k->w[0], edge = k->w[1], centre = k->w[2];
  const int s = corner * (sums[1][c - 1] + sums[1][c + 1]) + edge * (sums[0][c - 1] + sums[0][c + 1] + sums[1][c]) +
                centre * sums[0][c];
  return Level((short)s, k->divisor);
}

BYTE Combine5(const short (*sums)[kMaxColumns], long c, const RETOUCHKERNEL *k) {
  const short *w = k->w;
  const int s = w[0] * (sums[2][c - 2] + sums[2][c + 2]) + w[3] * (sums[1][c - 2] + sums[1][c + 2]) +
                w[2] * (sums[0][c - 2] + sums[0][c + 2]) + w[1] * (sums[2][c - 1] + sums[2][c + 1]) +
                w[4] * (sums[1][c - 1] + sums[1][c + 1]) + w[5] * (sums[0][c - 1] + sums[0][c + 1]) +
                w[2] * sums[2][c] + w[5] * sums[1][c] + w[6] * sums[0][c];
  return Level((short)s, k->divisor);
}

/* Rows y - n .. y + height - 1 + n of source (the nearest image row
 * beyond the edges), columns x - n .. x + width - 1 + n (the edge column
 * beyond them), into the tile's processed bytes. */
short Convolve(short source, short x, short y, short width, short height, const RETOUCHKERNEL *k, WORD tileStride,
               LPBYTE tile) {
  const short n = (short)(k->size / 2);
  const long imageW = FilterGeometry.width, imageH = FilterGeometry.height, bpp = FilterGeometry.bytesPerPixel;
  if (width < 1 || height < 1 || width > PAINT_TILE_SIDE || height > PAINT_TILE_SIDE || bpp < 1 || bpp > 4)
    return RETOUCH_NONE;
  const short first = (short)Clamp(y - n, imageH), last = (short)Clamp(y + height - 1 + n, imageH);
  ROWWINDOW window;
  short r = BufOpenRect(source, first, (short)(last - first + 1), BUF_READ, &window);
  if (r != 1)
    return r < 0 ? r : FILTER_ERR_ROW;
  LPBYTE rows[kMaxRows];
  r = BufGetRowPtrs(&window, first, rows);
  if (r != 1) {
    BufCloseRect(&window);
    return r < 0 ? r : FILTER_ERR_ROW;
  }
  long column[kMaxColumns];
  for (long c = 0; c < width + 2 * n; c++)
    column[c] = Clamp(x - n + c, imageW) * bpp;
  short sums[3][kMaxColumns];
  const long stride = FilterGeometry.channelStride > 0 ? FilterGeometry.channelStride : 1;
  for (short j = 0; j < height; j++) {
    const BYTE FAR *at[5];
    for (short d = (short)-n; d <= n; d++)
      at[d + n] = rows[Clamp((long)y + j + d, imageH) - first];
    LPBYTE out = tile + (size_t)j * tileStride;
    for (long p = FilterGeometry.channelOffset; p < bpp; p += stride) {
      for (long c = 0; c < width + 2 * n; c++) {
        const long b = column[c] + p;
        sums[0][c] = at[n][b];
        for (short d = 1; d <= n; d++)
          sums[d][c] = (short)(at[n - d][b] + at[n + d][b]);
      }
      for (long i = 0; i < width; i++)
        out[i * bpp + p] = n == 1 ? Combine3(sums, i + n, k) : Combine5(sums, i + n, k);
    }
  }
  BufCloseRect(&window);
  return RETOUCH_DONE;
}

} // namespace

const RETOUCHKERNEL *RetouchKernel(BOOL sharpen, short strength) {
  if (strength < 1 || strength > 5)
    return nullptr;
  return sharpen ? &kSharpen[strength - 1] : &kBlur[strength - 1];
}

short RetouchConvolve3(short source, short x, short y, short width, short height, const RETOUCHKERNEL *k,
                       WORD tileStride, LPBYTE tile) {
  return Convolve(source, x, y, width, height, k, tileStride, tile);
}

short RetouchConvolve5(short source, short x, short y, short width, short height, const RETOUCHKERNEL *k,
                       WORD tileStride, LPBYTE tile) {
  return Convolve(source, x, y, width, height, k, tileStride, tile);
}

short RetouchFilter(short source, short x, short y, short width, short height, BOOL sharpen, short strength,
                    LPBYTE tile) {
  const RETOUCHKERNEL *k = RetouchKernel(sharpen, strength);
  if (!k || !tile || x < 0 || y < 0 || width < 1 || height < 1 || width > PAINT_TILE_SIDE ||
      height > PAINT_TILE_SIDE)
    return RETOUCH_NONE;
  FilterSetGeometry(source);
  const WORD tileStride = (WORD)(width * FilterGeometry.bytesPerPixel);
  if (x + width > FilterGeometry.width)
    width = (short)(FilterGeometry.width - x);
  if (y + height > FilterGeometry.height)
    height = (short)(FilterGeometry.height - y);
  return k->size == 3 ? RetouchConvolve3(source, x, y, width, height, k, tileStride, tile)
                      : RetouchConvolve5(source, x, y, width, height, k, tileStride, tile);
}
