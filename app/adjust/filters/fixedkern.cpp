/* The fixed-kernel filters: Blur, Sharpen, Edge Enhancement and Find
 * Edge as convolutions with 3 x 3 or 5 x 5 integer kernels, one per
 * strength or direction, each with its own way from the sum to a level;
 * Focus picks Blur or Sharpen by its sign. Rows come from a FilterWindow
 * with the edge rows repeated; columns beyond the row repeat the edge
 * columns. */
#include "filter.h"

#include "progress.h"
#include "progressive.h"

namespace {

/* How a kernel's sum becomes a level. */
enum Finish : short {
  FIN_SHIFT3,    /* s >> 3 */
  FIN_DIV14,
  FIN_DIV9,
  FIN_DIV45,
  FIN_DIV25,
  FIN_SHARP4,    /* s <= 0: 0; s >= 1020: 255; else s >> 2 */
  FIN_SHARP2,    /* s <= 0: 0; s >= 510: 255; else s >> 1 */
  FIN_SHARP3,    /* s <= 0: 0; s < 255: s; else 255 */
  FIN_SHARP4DIV3, /* s <= 0: 0; s > 764: 255; else s / 3 */
  FIN_CLAMP,     /* s clamped to 0..255 */
  FIN_CLAMPINV,  /* 255 - (s clamped) */
};

struct FixedKernel {
  short size;
  Finish finish;
  signed char k[25];
};

const FixedKernel kBlur[5] = {
    {3, FIN_SHIFT3, {0, 1, 0, 1, 4, 1, 0, 1, 0}},
    {3, FIN_DIV14, {1, 2, 1, 2, 2, 2, 1, 2, 1}},
    {3, FIN_DIV9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {5, FIN_DIV45, {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5, 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1}},
    {5, FIN_DIV25, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

const FixedKernel kSharpen[5] = {
    {3, FIN_SHARP4, {0, -1, 0, -1, 8, -1, 0, -1, 0}},
    {3, FIN_SHARP2, {0, -1, 0, -1, 6, -1, 0, -1, 0}},
    {3, FIN_SHARP3, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
    {3, FIN_SHARP4DIV3, {-1, -3, -1, -3, 19, -3, -1, -3, -1}},
    {5, FIN_SHARP4, {0, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 24, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0}},
};

const FixedKernel kEdge[5] = {
    {3, FIN_CLAMP, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
    {3, FIN_CLAMP, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
    {3, FIN_CLAMP, {-1, -2, -1, -2, 13, -2, -1, -2, -1}},
    {5, FIN_CLAMP, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 25, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {5, FIN_CLAMP, {-1, -1, -2, -1, -1, -1, -2, -3, -2, -1, -2, -3, 41, -3, -2, -1, -2, -3, -2, -1, -1, -1, -2, -1, -1}},
};

const signed char kFindEdge[3][9] = {
    {-1, -1, -1, -1, 8, -1, -1, -1, -1},
    {-1, 0, 1, -1, 0, 1, -1, 0, 1},
    {-1, -1, -1, 0, 0, 0, 1, 1, 1},
};

template <Finish F> inline BYTE Level(int s) {
  switch (F) {
  case FIN_SHIFT3: return (BYTE)(s >> 3);
  case FIN_DIV14: return (BYTE)(s / 14);
  case FIN_DIV9: return (BYTE)(s / 9);
  case FIN_DIV45: return (BYTE)(s / 45);
  case FIN_DIV25: return (BYTE)(s / 25);
  case FIN_SHARP4: return (BYTE)(s <= 0 ? 0 : s >= 1020 ? 255 : s >> 2);
  case FIN_SHARP2: return (BYTE)(s <= 0 ? 0 : s >= 510 ? 255 : s >> 1);
  case FIN_SHARP3: return (BYTE)(s <= 0 ? 0 : s < 255 ? s : 255);
  case FIN_SHARP4DIV3: return (BYTE)(s <= 0 ? 0 : s > 764 ? 255 : s / 3);
  case FIN_CLAMP: return (BYTE)(s < 0 ? 0 : s > 255 ? 255 : s);
  case FIN_CLAMPINV: return (BYTE)(255 - (s < 0 ? 0 : s > 255 ? 255 : s));
  }
  return 0;
}

/* The level of one processed byte at column x from the window's K rows,
 * edge columns repeated. */
template <int K, Finish F> inline BYTE Pixel(const LPBYTE FAR *rows, const signed char *k, long x, long p) {
  constexpr int n = K / 2;
  const long w = FilterGeometry.width, bpp = FilterGeometry.bytesPerPixel;
  int s = 0;
  for (int r = 0; r < K; r++)
    for (int c = 0; c < K; c++) {
      long cx = x + c - n;
      cx = cx < 0 ? 0 : cx >= w ? w - 1 : cx;
      s += k[r * K + c] * rows[r][cx * bpp + p];
    }
  return Level<F>(s);
}

/* Bytes from..to-1 of a row whose neighbours all lie inside it, every
 * byte processed: the kernel's taps added a chunk at a time into 16-bit
 * sums (the largest magnitude, 41 x 255, fits), zero taps skipped. */
template <int K, Finish F>
void InsideBytes(LPBYTE out, const LPBYTE FAR *rows, const signed char *k, long from, long to) {
  constexpr int n = K / 2;
  constexpr long kChunk = 512;
  const long bpp = FilterGeometry.bytesPerPixel;
  short acc[kChunk];
  for (long at = from; at < to; at += kChunk) {
    const long len = to - at < kChunk ? to - at : kChunk;
    for (long i = 0; i < len; i++)
      acc[i] = 0;
    for (int r = 0; r < K; r++)
      for (int c = 0; c < K; c++) {
        const int v = k[r * K + c];
        if (!v)
          continue;
        const BYTE FAR *src = rows[r] + at + (c - n) * bpp;
        if (v == 1)
          for (long i = 0; i < len; i++)
            acc[i] = (short)(acc[i] + src[i]);
        else if (v == -1)
          for (long i = 0; i < len; i++)
            acc[i] = (short)(acc[i] - src[i]);
        else
          for (long i = 0; i < len; i++)
            acc[i] = (short)(acc[i] + v * src[i]);
      }
    for (long i = 0; i < len; i++)
      out[at + i] = Level<F>(acc[i]);
  }
}

/* One target row: every processed byte of every pixel. */
template <int K, Finish F> void ConvolveRow(LPBYTE out, const LPBYTE FAR *rows, const signed char *k) {
  constexpr int n = K / 2;
  const long w = FilterGeometry.width, bpp = FilterGeometry.bytesPerPixel;
  const long stride = FilterGeometry.channelStride, first = FilterGeometry.channelOffset;
  if (stride == 1 && w > 2 * n) {
    InsideBytes<K, F>(out, rows, k, n * bpp, (w - n) * bpp);
    for (long x = 0; x < n; x++)
      for (long p = 0; p < bpp; p++) {
        out[x * bpp + p] = Pixel<K, F>(rows, k, x, p);
        out[(w - 1 - x) * bpp + p] = Pixel<K, F>(rows, k, w - 1 - x, p);
      }
    return;
  }
  for (long p = first; p < bpp; p += stride)
    for (long x = 0; x < w; x++)
      out[x * bpp + p] = Pixel<K, F>(rows, k, x, p);
}

typedef void (*ROWFN)(LPBYTE, const LPBYTE FAR *, const signed char *);

template <Finish F> ROWFN RowFor(short size) { return size == 5 ? ConvolveRow<5, F> : ConvolveRow<3, F>; }

ROWFN RowFn(short size, Finish f) {
  switch (f) {
  case FIN_SHIFT3: return RowFor<FIN_SHIFT3>(size);
  case FIN_DIV14: return RowFor<FIN_DIV14>(size);
  case FIN_DIV9: return RowFor<FIN_DIV9>(size);
  case FIN_DIV45: return RowFor<FIN_DIV45>(size);
  case FIN_DIV25: return RowFor<FIN_DIV25>(size);
  case FIN_SHARP4: return RowFor<FIN_SHARP4>(size);
  case FIN_SHARP2: return RowFor<FIN_SHARP2>(size);
  case FIN_SHARP3: return RowFor<FIN_SHARP3>(size);
  case FIN_SHARP4DIV3: return RowFor<FIN_SHARP4DIV3>(size);
  case FIN_CLAMP: return RowFor<FIN_CLAMP>(size);
  case FIN_CLAMPINV: return RowFor<FIN_CLAMPINV>(size);
  }
  return nullptr;
}

/* The kernel run: every target row, the meter, the progressive display. */
short Convolve(short size, Finish finish, const signed char *k) {
  FILTERWINDOW w;
  short r = FilterWindowOpen(&w, size, 0);
  if (r != 1)
    return r;
  ROWFN fn = RowFn(size, finish);
  for (;;) {
    r = FilterWindowNext(&w);
    if (r != 1)
      break;
    fn(w.target, w.rows, k);
    if (ProgressStep(w.current + 1)) {
      r = FILTER_ERR_CANCEL;
      break;
    }
    if (!FilterGeometry.testMode)
      FileProgressiveRow(w.target, w.current);
  }
  FilterWindowClose(&w);
  return r < 0 ? r : 0;
}

short Fixed(const FixedKernel *table, short strength) {
  if (strength < 1 || strength > 5)
    return FILTER_ERR_INVALID;
  const FixedKernel &k = table[strength - 1];
  return Convolve(k.size, k.finish, k.k);
}

} // namespace

short FilterBlur(short strength) { return Fixed(kBlur, strength); }
short FilterSharpen(short strength) { return Fixed(kSharpen, strength); }
short FilterEdgeEnhance(short strength) { return Fixed(kEdge, strength); }

short FilterFindEdge(short direction, short invert) {
  if (direction < 0 || direction > 2)
    return FILTER_ERR_INVALID;
  return Convolve(3, invert ? FIN_CLAMPINV : FIN_CLAMP, kFindEdge[direction]);
}

short FilterFocus(short level) {
  if (level < 0)
    return FilterBlur((short)-level);
  if (level > 0)
    return FilterSharpen(level);
  short r = BufCopy(FilterGeometry.target, FilterGeometry.source, 0);
  return r < 0 ? r : 0;
}

short FilterBlur4(void) { return FilterBlur(4); }
