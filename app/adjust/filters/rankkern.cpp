/* The window statistics: Average, Median, Maximum and Minimum of the
 * N x N window around each pixel, each channel apart. The window covers
 * columns and rows from N/2 before the pixel to N - N/2 - 1 after it and
 * is cut off at the image edges. Each keeps running state per column as
 * the window slides right: the window sum of column sums, a histogram,
 * or a ring of column extremes; the column sums and extremes of a row are
 * made for the whole row at once. */
#include "filterkern.h"

#include <algorithm>

namespace {

const short MAX_CELL = 50;

/* The column sums of the r rows, every byte of the row at once. */
void ColumnSums(WORD *sums, const LPBYTE *rows, int r) {
  const size_t bytes = (size_t)FilterGeometry.rowBytes;
  const BYTE *first = rows[0];
  for (size_t j = 0; j < bytes; j++)
    sums[j] = first[j];
  for (int i = 1; i < r; i++) {
    const BYTE *row = rows[i];
    for (size_t j = 0; j < bytes; j++)
      sums[j] = (WORD)(sums[j] + row[j]);
  }
}

/* The window sum slides over the column sums: the column entering at
 * x + N - N/2 is added, the one leaving at x - N/2 taken off; the mean is
 * the sum times a reciprocal of the count, exact for sums below 2^20. */
template <int C> void AverageRow(LPBYTE out, const LPBYTE *rows, int r, int n, int base, int step, WORD *sums) {
  ColumnSums(sums, rows, r);
  const int w = FilterGeometry.width, half = n / 2, lead = n - half;
  DWORD sum[C] = {};
  long count = 0, counted = -1;
  unsigned long long m = 0;
  auto column = [&](int x, int sign) {
    const WORD *s = sums + base + (size_t)x * step;
    for (int c = 0; c < C; c++)
      sum[c] += (DWORD)(sign * s[c]);
    count += sign * r;
  };
  for (int x = 0; x < lead && x < w; x++)
    column(x, 1);
  for (int x = 0; x < w; x++) {
    if (count != counted) {
      counted = count;
      m = ((1ull << 40) + (unsigned long long)count - 1) / (unsigned long long)count;
    }
    BYTE *o = out + base + (size_t)x * step;
    for (int c = 0; c < C; c++)
      o[c] = (BYTE)((sum[c] * m) >> 40);
    if (x - half >= 0)
      column(x - half, -1);
    if (x + lead < w)
      column(x + lead, 1);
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

/* The column extremes of the n rows, every byte of the row at once. */
template <bool MAX> void ColumnExtremes(LPBYTE ext, const LPBYTE *rows, int n) {
  const size_t bytes = (size_t)FilterGeometry.rowBytes;
  memcpy(ext, rows[0], bytes);
  for (int i = 1; i < n; i++) {
    const BYTE *row = rows[i];
    for (size_t j = 0; j < bytes; j++)
      ext[j] = MAX ? std::max(ext[j], row[j]) : std::min(ext[j], row[j]);
  }
}

/* The ring of the n column extremes around x, per channel the slot of the
 * current extreme; the ring is rescanned only when that slot leaves. */
template <int C, bool MAX> void ExtremeRow(LPBYTE out, const LPBYTE *rows, int n, int base, int step, LPBYTE ext) {
  ColumnExtremes<MAX>(ext, rows, n);
  const int w = FilterGeometry.width, lead = n - n / 2;
  const BYTE neutral = MAX ? 0 : 255;
  BYTE ring[MAX_CELL][C];
  int best[C] = {};
  auto better = [](BYTE a, BYTE b) { return MAX ? a >= b : a <= b; };
  auto column = [&](int x, BYTE *s) {
    for (int c = 0; c < C; c++)
      s[c] = x < w ? ext[base + (size_t)x * step + c] : neutral;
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

/* A row of column sums or extremes, for the run. */
LPBYTE WorkRow(HGLOBAL FAR *block, size_t entry) {
  *block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)FilterGeometry.rowBytes * (DWORD)entry);
  return *block ? (LPBYTE)GlobalLock(*block) : nullptr;
}

void FreeWorkRow(HGLOBAL block) {
  GlobalUnlock(block);
  GlobalFree(block);
}

template <bool MAX> short Extreme(short n) {
  if (n < 1 || n > MAX_CELL)
    return FILTER_ERR_INVALID;
  HGLOBAL block;
  LPBYTE ext = WorkRow(&block, 1);
  if (!ext)
    return FILTER_ERR_NOMEM;
  short r = FilterByLayout([&](auto channels, int base, int step) {
    return FilterRowsLoop(n, (short)-(n / 2), OneChannel(), [&](LPBYTE out, const LPBYTE *rows, short) {
      ExtremeRow<decltype(channels)::value, MAX>(out, rows, n, base, step, ext);
    });
  });
  FreeWorkRow(block);
  return r;
}

} // namespace

short FilterAverage(short n) {
  if (n < 1 || n > MAX_CELL)
    return FILTER_ERR_INVALID;
  HGLOBAL block;
  WORD *sums = (WORD *)WorkRow(&block, sizeof(WORD));
  if (!sums)
    return FILTER_ERR_NOMEM;
  short r = FilterByLayout([&](auto channels, int base, int step) {
    return FilterWindowLoop(n, TRUE, [&](LPBYTE out, const LPBYTE *rows, short count, short) {
      AverageRow<decltype(channels)::value>(out, rows, count, n, base, step, sums);
    });
  });
  FreeWorkRow(block);
  return r;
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
