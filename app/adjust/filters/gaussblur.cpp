/* Gaussian Blur of the Effects menu on the blur core (gausscore.cpp): each
 * even pixel of each even row is the Gaussian-weighted mean of the 5 x 5
 * block means around it; the odd pixels and rows between are means of
 * their computed neighbours. The target rows are written through a
 * three-row window, so the row before a computed row can be filled once
 * the computed row exists. */
#include "filterkern.h"

#include <algorithm>
#include <cstdlib>

namespace {

/* Row y's even pixels from the block window, then the odd ones. For
 * each place in a block the blocks of non-zero weight are listed once per
 * row; absent block rows have none. */
template <int C> void ComputeRow(const GAUSSCONTEXT &g, LPBYTE const *window, int y, LPBYTE out, int base, int step) {
  struct Term {
    BYTE m, r, weight;
  };
  const int w = FilterGeometry.width, s = g.blockSize, dy0 = y % s + g.offset;
  Term terms[80][25];
  int counts[80];
  for (int xm = 0; xm < s; xm++) {
    counts[xm] = 0;
    for (int m = 0; m < 5; m++) {
      const int dx = std::abs(xm + g.offset - m * s);
      for (int r = 0; r < 5; r++) {
        const int dy = std::abs(dy0 - r * s), j = std::max(dx, dy), k = std::min(dx, dy);
        const BYTE wt = window[r] ? g.weight[(size_t)j * g.side + k] : 0;
        if (wt)
          terms[xm][counts[xm]++] = Term{(BYTE)m, (BYTE)r, wt};
      }
    }
  }
  for (int c = 0, x0 = 0; x0 < w; c++, x0 += s) {
    const int m0 = std::max(0, 2 - c), m1 = std::min(4, g.blocks - 1 - c + 2);
    for (int x = x0 + (x0 & 1); x < std::min(w, x0 + s); x += 2) {
      const Term *t = terms[x - x0];
      DWORD sum[C] = {}, wsum = 0;
      for (int i = 0; i < counts[x - x0]; i++) {
        if (t[i].m < m0 || t[i].m > m1)
          continue;
        const DWORD kw = t[i].weight;
        const BYTE *b = window[t[i].r] + (size_t)(c - 2 + t[i].m) * C;
        for (int ch = 0; ch < C; ch++)
          sum[ch] += kw * b[ch];
        wsum += kw;
      }
      BYTE *o = out + base + (size_t)x * step;
      for (int ch = 0; ch < C; ch++)
        o[ch] = (BYTE)(sum[ch] / wsum);
    }
  }
  for (int x = 1; x < w - 1; x += 2) {
    BYTE *o = out + base + (size_t)x * step;
    for (int ch = 0; ch < C; ch++)
      o[ch] = (BYTE)((o[ch - step] + o[ch + step]) / 2);
  }
  if (w % 2 == 0) {
    BYTE *o = out + base + (size_t)(w - 1) * step;
    for (int ch = 0; ch < C; ch++)
      o[ch] = o[ch - step];
  }
}

/* The processed bytes of dst: the mean of a and b, or a copy of a. */
template <int C> void MeanRow(LPBYTE dst, const BYTE *a, const BYTE *b, int base, int step) {
  for (int x = 0; x < FilterGeometry.width; x++) {
    const size_t i = base + (size_t)x * step;
    for (int ch = 0; ch < C; ch++)
      dst[i + ch] = (BYTE)((a[i + ch] + b[i + ch]) / 2);
  }
}

template <int C> short Blur(GAUSSCONTEXT &g, ROWWINDOW &tw, int base, int step) {
  const int h = FilterGeometry.height;
  LPBYTE window[5], rows[3];
  int y = 0, bandEnd = 0;
  short more;
  while ((more = FilterGaussNextBlockRow(window, &g)) > 0) {
    bandEnd = std::min(bandEnd + (int)g.blockSize, h);
    for (; y < bandEnd; y += 2) {
      short r = BufGetRowPtrs(&tw, (short)(y - 2), rows);
      if (r < 0)
        return r;
      ComputeRow<C>(g, window, y, rows[2], base, step);
      if (ProgressStep(y))
        return FILTER_ERR_CANCEL;
      if (y >= 2) {
        MeanRow<C>(rows[1], rows[0], rows[2], base, step);
        if ((r = FilterRowDone(rows[1], (short)(y - 1))) < 0)
          return r;
      }
      FileProgressiveRow(rows[2], (short)y);
    }
  }
  if (more < 0)
    return more;
  if (h % 2 == 0) {
    short r = BufGetRowPtrs(&tw, (short)(h - 3), rows);
    if (r < 0)
      return r;
    MeanRow<C>(rows[2], rows[1], rows[1], base, step);
    return FilterRowDone(rows[2], (short)(h - 1));
  }
  return 0;
}

} // namespace

short FilterGaussBlur(short variance) {
  if (ProgressStep(0))
    return FILTER_ERR_CANCEL;
  if (FilterGeometry.channelStride != 1) {
    short r = BufCopy(FilterGeometry.target, FilterGeometry.source, 0);
    if (r < 0)
      return r;
  }
  GAUSSCONTEXT g;
  short r = FilterGaussContextOpen(&g, (short)std::clamp<int>(variance, 1, 100));
  if (r < 0)
    return r;
  ROWWINDOW tw;
  r = BufOpenRect(FilterGeometry.target, 0, 3, BUF_READWRITE, &tw);
  if (r < 0) {
    FilterGaussContextClose(&g);
    return r;
  }
  r = FilterByLayout([&](auto channels, int base, int step) { return Blur<decltype(channels)::value>(g, tw, base, step); });
  BufCloseRect(&tw);
  FilterGaussContextClose(&g);
  return r;
}
