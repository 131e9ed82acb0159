/* The window statistics: Average, Median, Maximum and Minimum of the
 * N x N window around each pixel, each channel apart. The window covers
 * columns and rows from N/2 before the pixel to N - N/2 - 1 after it and
 * is cut off at the image edges. Each keeps running state per column as
 * the window slides right: column sums, a histogram, or a ring of column
 * extremes. */
#include "filterkern.h"

#include <algorithm>

namespace {

const short MAX_CELL = 50;

template <int C>
void AverageRow(LPBYTE out, const LPBYTE *rows, int r, int n, int base, int step) {
  const int w = FilterGeometry.width, half = n / 2, lead = n - half;
  DWORD ring[MAX_CELL][C], sum[C] = {};
  long count = 0;
  auto column = [&](int x) {
    DWORD *s = ring[x % n];
    for (int c = 0; c < C; c++)
      s[c] = 0;
    for (int i = 0; i < r; i++) {
      const BYTE *p = rows[i] + base + (size_t)x * step;
      for (int c = 0; c < C; c++)
        s[c] += p[c];
    }
    for (int c = 0; c < C; c++)
      sum[c] += s[c];
    count += r;
  };
  for (int x = 0; x < lead && x < w; x++)
    column(x);
  for (int x = 0; x < w; x++) {
    BYTE *o = out + base + (size_t)x * step;
    for (int c = 0; c < C; c++)
      o[c] = (BYTE)(sum[c] / (DWORD)count);
    if (x - half >= 0) {
      const DWORD *s = ring[(x - half) % n];
      for (int c = 0; c < C; c++)
        sum[c] -= s[c];
      count -= r;
    }
    if (x + lead < w)
      column(x + lead);
  }
}

/* The sample of rank count / 2 (at least 1) in ascending order, by a
 * histogram that columns enter and leave. */
void MedianRow(LPBYTE out, const LPBYTE *rows, int r, int n, int base, int step) {
  const int w = FilterGeometry.width, half = n / 2, lead = n - half;
  WORD hist[256] = {};
  int m = 0, below = 0, cols = 0; /* below: samples <= m */
  auto add = [&](int x, int d) {
    for (int i = 0; i < r; i++) {
      const BYTE v = rows[i][base + (size_t)x * step];
      hist[v] = (WORD)(hist[v] + d);
      if (v <= m)
        below += d;
    }
    cols += d;
  };
  auto settle = [&] {
    const int rank = std::max(1, r * cols / 2);
    while (below < rank)
      below += hist[++m];
    while (below - hist[m] >= rank)
      below -= hist[m--];
  };
  for (int x = 0; x < lead && x < w; x++)
    add(x, 1);
  settle();
  for (int x = 0; x < w; x++) {
    out[base + (size_t)x * step] = (BYTE)m;
    if (x - half >= 0)
      add(x - half, -1);
    if (x + lead < w)
      add(x + lead, 1);
    settle();
  }
}

template <int C, bool MAX>
void ExtremeRow(LPBYTE out, const LPBYTE *rows, int n, int base, int step) {
  const int w = FilterGeometry.width, lead = n - n / 2;
  const BYTE neutral = MAX ? 0 : 255;
  BYTE ring[MAX_CELL][C];
  int best[C] = {};
  auto better = [](BYTE a, BYTE b) { return MAX ? a >= b : a <= b; };
  auto column = [&](int x, BYTE *s) {
    for (int c = 0; c < C; c++)
      s[c] = neutral;
    if (x >= w)
      return;
    for (int i = 0; i < n; i++) {
      const BYTE *p = rows[i] + base + (size_t)x * step;
      for (int c = 0; c < C; c++)
        if (MAX ? p[c] > s[c] : p[c] < s[c])
          s[c] = p[c];
    }
  };
  for (int j = 0; j < n; j++) {
    column(j < lead ? j : w, ring[j]);
    for (int c = 0; c < C; c++)
      if (j < lead && better(ring[j][c], ring[best[c]][c]))
        best[c] = j;
  }
  for (int x = 0; x < w; x++) {
    BYTE *o = out + base + (size_t)x * step;
    for (int c = 0; c < C; c++)
      o[c] = ring[best[c]][c];
    const int slot = (x + lead) % n;
    column(x + lead, ring[slot]);
    for (int c = 0; c < C; c++) {
      if (best[c] == slot) {
        for (int j = 0; j < n; j++)
          if (MAX ? ring[j][c] > ring[best[c]][c] : ring[j][c] < ring[best[c]][c])
            best[c] = j;
      } else if (better(ring[slot][c], ring[best[c]][c])) {
        best[c] = slot;
      }
    }
  }
}

BOOL OneChannel(void) { return FilterGeometry.channelStride != 1; }

template <bool MAX> short Extreme(short n) {
  if (n < 1 || n > MAX_CELL)
    return FILTER_ERR_INVALID;
  return FilterByLayout([&](auto channels, int base, int step) {
    return FilterRowsLoop(n, (short)-(n / 2), OneChannel(), [&](LPBYTE out, const LPBYTE *rows, short) {
      ExtremeRow<decltype(channels)::value, MAX>(out, rows, n, base, step);
    });
  });
}

} // namespace

short FilterAverage(short n) {
  if (n < 1 || n > MAX_CELL)
    return FILTER_ERR_INVALID;
  return FilterByLayout([&](auto channels, int base, int step) {
    return FilterWindowLoop(n, TRUE, [&](LPBYTE out, const LPBYTE *rows, short count, short) {
      AverageRow<decltype(channels)::value>(out, rows, count, n, base, step);
    });
  });
}

short FilterMedian(short n) {
  if (n < 1 || n > MAX_CELL)
    return FILTER_ERR_INVALID;
  return FilterWindowLoop(n, TRUE, [&](LPBYTE out, const LPBYTE *rows, short count, short) {
    for (int p = FilterGeometry.channelOffset; p < FilterGeometry.bytesPerPixel; p += FilterGeometry.channelStride)
      MedianRow(out, rows, count, n, p, FilterGeometry.bytesPerPixel);
  });
}

short FilterMaximum(short n) { return Extreme<true>(n); }

short FilterMinimum(short n) { return Extreme<false>(n); }
