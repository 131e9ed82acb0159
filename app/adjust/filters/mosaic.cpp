/* Mosaic: cells of X unit by Y unit pixels from the top-left corner, each
 * filled with its mean colour, channel by channel. The last cell of a row
 * and the last band of rows take what remains. A band's sums are made
 * from its source rows, then every target row of the band is written from
 * the one row of cell means. */
#include "filterkern.h"

#include <algorithm>

namespace {


template <int C> short Mosaic(int ux, int uy, int base, int step, DWORD *sums, LPBYTE means) {
  const int w = FilterGeometry.width, h = FilterGeometry.height, cells = (w + ux - 1) / ux;
  const BOOL one = FilterGeometry.channelStride != 1;
  const size_t rowBytes = (size_t)w * FilterGeometry.bytesPerPixel;
  ROWCURSOR src, dst;
  short r = BufOpenRows(FilterGeometry.source, 0, BUF_READ, -1, &src);
  if (r < 0)
    return r;
  r = BufOpenRows(FilterGeometry.target, 0, BUF_WRITEONLY, -1, &dst);
  if (r < 0) {
    BufCloseRows(&src);
    return r;
  }
  r = 0;
  for (int y0 = 0; y0 < h && r == 0; y0 += uy) {
    const int rows = std::min(uy, h - y0);
    memset(sums, 0, sizeof(DWORD) * (size_t)cells * C);
    for (int y = y0; y < y0 + rows && r == 0; y++) {
      const BYTE *s = BufSeekRow(&src, (short)y);
      if (!s) {
        r = FILTER_ERR_ROW;
        break;
      }
      for (int x = 0; x < w; x++)
        for (int c = 0; c < C; c++)
          sums[(size_t)(x / ux) * C + c] += s[base + (size_t)x * step + c];
    }
    for (int x = 0; x < w && r == 0; x++) {
      const int cell = x / ux, width = std::min(ux, w - cell * ux);
      for (int c = 0; c < C; c++)
        means[base + (size_t)x * step + c] = (BYTE)(sums[(size_t)cell * C + c] / (DWORD)(width * rows));
    }
    for (int y = y0; y < y0 + rows && r == 0; y++) {
      LPBYTE t = BufSeekRow(&dst, (short)y);
      const BYTE *s = one ? BufSeekRow(&src, (short)y) : means;
      if (!t || !s) {
        r = FILTER_ERR_ROW;
        break;
      }
      memcpy(t, s, rowBytes);
      if (one)
        for (int x = 0; x < w; x++)
          t[base + (size_t)x * step] = means[base + (size_t)x * step];
      r = FilterRowDone(t, (short)y);
    }
  }
  BufCloseRows(&dst);
  BufCloseRows(&src);
  return r;
}

} // namespace

short FilterMosaic(short unitX, short unitY) {
  if (unitX < 1 || unitY < 1)
    return FILTER_ERR_INVALID;
  const int w = FilterGeometry.width, cells = (w + unitX - 1) / unitX;
  const DWORD sumBytes = (DWORD)cells * 4 * sizeof(DWORD);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sumBytes + (DWORD)w * FilterGeometry.bytesPerPixel);
  if (!block)
    return FILTER_ERR_NOMEM;
  LPBYTE base = (LPBYTE)GlobalLock(block);
  short r = FilterByLayout([&](auto channels, int first, int step) {
    return Mosaic<decltype(channels)::value>(unitX, unitY, first, step, (DWORD *)base, base + sumBytes);
  });
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}
