/* The Gaussian blur of a selection mask (the soft edge): the mask is
 * reduced to block means of s x s pixels and each computed pixel is the
 * Gaussian-weighted mean of the 5 x 5 blocks around it, so the cost does
 * not grow with the radius. Every second pixel of every second row is
 * computed; the pixels and rows between are means of their neighbours.
 * The block rows come from the blur core (gausscore.cpp), the target is
 * written through a row cursor, and the merge puts back the source's
 * bytes on one side of the half-way level. */
#include "filter.h"

#include "bufstore.h"
#include "progress.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const short GAUSS_OK = 0, GAUSS_NOROW = -1, GAUSS_CANCEL = -10;

/* One computed row y into out (every even x, and the last x of an even
 * width; the odd x between are means) from the window of block rows. */
void ComputeRow(const GAUSSCONTEXT &g, LPBYTE const *window, int y, int w, LPBYTE out) {
  const int s = g.blockSize, dy0 = y % s + g.offset;
  int dys[5];
  for (int r = 0; r < 5; r++)
    dys[r] = std::abs(dy0 - r * s);
  int prev = -1;
  for (int x = 0; x < w;) {
    const int c = x / s, dx0 = x % s + g.offset;
    DWORD sum = 0, wsum = 0;
    for (int m = 0; m < 5; m++) {
      const int bc = c - 2 + m;
      if (bc < 0 || bc >= g.blocks)
        continue;
      const int dx = std::abs(dx0 - m * s);
      for (int r = 0; r < 5; r++) {
        if (!window[r])
          continue;
        const int j = std::max(dx, dys[r]), k = std::min(dx, dys[r]);
        const DWORD wt = g.weight[(size_t)j * g.side + k];
        if (wt) {
          sum += wt * window[r][bc];
          wsum += wt;
        }
      }
    }
    out[x] = wsum ? (BYTE)(sum / wsum) : window[2][c];
    if (prev >= 0 && x - prev == 2)
      out[x - 1] = (BYTE)((out[prev] + out[x]) / 2);
    prev = x;
    x += (w % 2 == 0 && x == w - 2) ? 1 : 2;
  }
}

} // namespace

void FilterMaskMerge(LPBYTE dst, const BYTE FAR *src, short count, short mode) {
  if (mode == 1) {
    for (short i = 0; i < count; i++)
      if (src[i] >= 128)
        dst[i] = src[i];
  } else if (mode == 0) {
    for (short i = 0; i < count; i++)
      if (src[i] < 128)
        dst[i] = src[i];
  }
}

short FilterGaussBlurMask(short target, short source, BOOL progress, short width, short height, short radius,
                          short mode) {
  FilterGeometry.progressText = FILTER_TEXT_SOFTEDGE;
  FilterGeometry.width = width;
  FilterGeometry.height = height;
  FilterGeometry.bytesPerPixel = 1;
  FilterGeometry.channelOffset = 0;
  FilterGeometry.channelStride = 1;
  FilterGeometry.target = target;
  FilterGeometry.source = source;
  const int w = width, h = height;
  if (w <= 0 || h <= 0)
    return -52;
  if (progress && ProgressStep(0))
    return GAUSS_CANCEL;
  GAUSSCONTEXT g;
  short r = FilterGaussContextOpen(&g, (short)std::clamp<int>(radius, 1, 100));
  if (r < 0)
    return r;
  ROWCURSOR dst, merge;
  r = BufOpenRows(target, 0, BUF_READWRITE, -1, &dst);
  if (r < 0) {
    FilterGaussContextClose(&g);
    return r;
  }
  const bool merging = mode == 0 || mode == 1;
  if (merging) {
    r = BufOpenRows(source, 0, BUF_READ, -1, &merge);
    if (r < 0) {
      BufCloseRows(&dst);
      FilterGaussContextClose(&g);
      return r;
    }
  }
  std::vector<BYTE> last((size_t)w), cur((size_t)w);
  /* Puts row y of the blur into the target and merges it. */
  auto emit = [&](int y, const BYTE *row) -> short {
    LPBYTE t = BufSeekRow(&dst, (short)y);
    if (!t)
      return GAUSS_NOROW;
    memcpy(t, row, (size_t)w);
    if (merging) {
      LPBYTE srow = BufSeekRow(&merge, (short)y);
      if (!srow)
        return GAUSS_NOROW;
      t = BufSeekRow(&dst, (short)y);
      FilterMaskMerge(t, srow, (short)w, mode);
      if (progress && ProgressStep(y + 1))
        return GAUSS_CANCEL;
    }
    return GAUSS_OK;
  };
  LPBYTE window[5];
  int y = 0, lastY = -1, bandEnd = 0;
  r = GAUSS_OK;
  while (r == GAUSS_OK) {
    const short more = FilterGaussNextBlockRow(window, &g);
    if (more <= 0) {
      r = more < 0 ? more : GAUSS_OK;
      break;
    }
    bandEnd = std::min(bandEnd + (int)g.blockSize, h);
    for (; y < bandEnd && r == GAUSS_OK; y += (h % 2 == 0 && y == h - 2) ? 1 : 2) {
      ComputeRow(g, window, y, w, cur.data());
      if (progress && ProgressStep(y)) {
        r = GAUSS_CANCEL;
        break;
      }
      if (lastY >= 0 && y - lastY == 2) {
        for (int x = 0; x < w; x++)
          last[x] = (BYTE)((last[x] + cur[x]) / 2);
        r = emit(y - 1, last.data());
      }
      if (r == GAUSS_OK)
        r = emit(y, cur.data());
      std::swap(last, cur);
      lastY = y;
    }
  }
  if (merging)
    BufCloseRows(&merge);
  BufCloseRows(&dst);
  FilterGaussContextClose(&g);
  return r;
}
