/* The Gaussian blur of a selection mask (the soft edge): the mask is
 * reduced to block means of s x s pixels and each computed pixel is the
 * Gaussian-weighted mean of the 5 x 5 blocks around it, so the cost does
 * not grow with the radius. Every second pixel of every second row is
 * computed; the pixels and rows between are means of their neighbours.
 * Block rows are made band by band into a ring of five, the source and
 * target are reached through row cursors, and the merge puts back the
 * source's bytes on one side of the half-way level. */
#include "filter.h"

#include "bufstore.h"
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum { GAUSS_OK = 0, GAUSS_NOROW = -1, GAUSS_CANCEL = -10 };

/* Block means, weights and the five-block-row ring. */
struct GaussContext {
  int s;         /* block size */
  int offset;    /* distance from a block's first pixel to the centre of the block two before */
  int n;         /* block columns */
  int blockRows;
  int R;         /* weight table side */
  std::vector<BYTE> weight;              /* R x R, weight[j * R + k] */
  std::vector<BYTE> ring[5];             /* block rows b - 2 .. b + 2 by b mod 5 */
  std::vector<DWORD> acc;
  int nextBlockRow;                      /* the block row made next */
  ROWCURSOR src;
};

short MakeBlockRow(GaussContext &g, int b, int w, int h) {
  std::fill(g.acc.begin(), g.acc.end(), 0);
  const int first = b * g.s, rows = std::min(g.s, h - first);
  for (int y = first; y < first + rows; y++) {
    LPBYTE p = BufSeekRow(&g.src, (short)y);
    if (!p)
      return GAUSS_NOROW;
    for (int x = 0; x < w; x++)
      g.acc[x / g.s] += p[x];
  }
  std::vector<BYTE> &out = g.ring[b % 5];
  for (int c = 0; c < g.n; c++) {
    const int bw = std::min(g.s, w - c * g.s);
    out[c] = (BYTE)(g.acc[c] / (DWORD)(bw * rows));
  }
  return GAUSS_OK;
}

/* One computed row y into out (every even x, and the last x of an even
 * width; the odd x between are means). */
void ComputeRow(const GaussContext &g, int y, int w, LPBYTE out) {
  const int b = y / g.s, dy0 = y % g.s + g.offset;
  const BYTE *rows[5];
  int dys[5];
  for (int r = 0; r < 5; r++) {
    const int br = b - 2 + r;
    rows[r] = br >= 0 && br < g.blockRows ? g.ring[br % 5].data() : nullptr;
    dys[r] = std::abs(dy0 - r * g.s);
  }
  int prev = -1;
  for (int x = 0; x < w;) {
    const int c = x / g.s, dx0 = x % g.s + g.offset;
    DWORD sum = 0, wsum = 0;
    for (int m = 0; m < 5; m++) {
      const int bc = c - 2 + m;
      if (bc < 0 || bc >= g.n)
        continue;
      const int dx = std::abs(dx0 - m * g.s);
      for (int r = 0; r < 5; r++) {
        if (!rows[r])
          continue;
        const int j = std::max(dx, dys[r]), k = std::min(dx, dys[r]);
        const DWORD wt = g.weight[(size_t)j * g.R + k];
        if (wt) {
          sum += wt * rows[r][bc];
          wsum += wt;
        }
      }
    }
    out[x] = wsum ? (BYTE)(sum / wsum) : rows[2] ? rows[2][c] : 0;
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
  const int a = std::clamp<int>(radius, 1, 100);
  GaussContext g;
  g.s = std::max(1, 4 * (a + 1) / 5);
  g.offset = 2 * g.s - g.s / 2;
  g.n = (w + g.s - 1) / g.s;
  g.blockRows = (h + g.s - 1) / g.s;
  g.R = 2 * g.s + g.s / 2 + 1;
  g.weight.assign((size_t)g.R * g.R, 0);
  for (int j = 0; j < g.R; j++)
    for (int k = 0; k <= j; k++) {
      const BYTE v = (BYTE)(128.0 * std::exp(-2.0 * (double)(j * j + k * k) / (double)(a * a)));
      g.weight[(size_t)j * g.R + k] = g.weight[(size_t)k * g.R + j] = v;
    }
  for (auto &r : g.ring)
    r.assign((size_t)g.n, 0);
  g.acc.assign((size_t)g.n, 0);
  short r = BufOpenRows(source, 0, BUF_READ, -1, &g.src);
  if (r < 0)
    return r;
  ROWCURSOR dst, merge;
  r = BufOpenRows(target, 0, BUF_READWRITE, -1, &dst);
  if (r < 0) {
    BufCloseRows(&g.src);
    return r;
  }
  const bool merging = mode == 0 || mode == 1;
  if (merging) {
    r = BufOpenRows(source, 0, BUF_READ, -1, &merge);
    if (r < 0) {
      BufCloseRows(&dst);
      BufCloseRows(&g.src);
      return r;
    }
  }
  std::vector<BYTE> last((size_t)w), cur((size_t)w);
  r = GAUSS_OK;
  g.nextBlockRow = 0;
  int lastY = -1;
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
  for (int y = 0; y < h && r == GAUSS_OK;) {
    const int b = y / g.s;
    while (r == GAUSS_OK && g.nextBlockRow <= std::min(b + 2, g.blockRows - 1))
      r = MakeBlockRow(g, g.nextBlockRow++, w, h);
    if (r != GAUSS_OK)
      break;
    ComputeRow(g, y, w, cur.data());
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
    y += (h % 2 == 0 && y == h - 2) ? 1 : 2;
  }
  if (merging)
    BufCloseRows(&merge);
  BufCloseRows(&dst);
  BufCloseRows(&g.src);
  return r;
}
