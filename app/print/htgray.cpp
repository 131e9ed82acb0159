/* The gray screen's inner pass, the one that prints pages of a hundred
 * million pixels: the bilinear rule of the print engines (the same values
 * as ConvBilinearRow, with 16-bit fractions) fused with the transfer and
 * the tile's comparison, eight pixels a byte. Per source row pair the
 * halved differences are cached per source column; per result row the
 * vertical term is folded into each column's base once, so that a result
 * pixel costs two products, a lookup and a comparison, and no division. */
#include "htint.h"

#include "resample.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/* Each byte with its bits in the opposite order. */
struct Reversed {
  BYTE b[256];
  constexpr Reversed() : b() {
    for (unsigned v = 0; v < 256; v++)
      for (int i = 0; i < 8; i++)
        b[v] = (BYTE)(b[v] | (((v >> i) & 1) << (7 - i)));
  }
};
constexpr Reversed kReversed;

} // namespace

void HtPackAtLeast(const BYTE *values, const BYTE *thresholds, long width, LPBYTE out) {
  const BYTE *reversed = kReversed.b;
  long x = 0;
#ifdef __SSE2__
  /* Sixteen comparisons at once: v >= t exactly where max(v, t) == v. */
  for (; x + 16 <= width; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + x));
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(thresholds + x));
    unsigned m = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, t), v));
    *out++ = reversed[m & 0xFF];
    *out++ = reversed[m >> 8];
  }
#endif
  for (; x < width; x += 8) {
    unsigned acc = 0;
    for (long k = 0; k < 8; k++)
      acc = (acc << 1) | (x + k < width && values[x + k] >= thresholds[x + k]);
    *out++ = (BYTE)acc;
  }
}

short HtGrayBegin(HtGray &g, short source, short dest) {
  g.srcW = BufGetInfo(source, 1);
  g.srcH = BufGetInfo(source, 2);
  g.dstW = BufGetInfo(dest, 1);
  short r = ResampleBuildMaps(source, dest, 0, &g.xi, &g.xf, &g.yi, &g.yf);
  if (r < 0)
    return r;
  size_t n = (size_t)g.srcW + 1;
  g.upper.assign(n, 0);
  g.base.assign(n, 0);
  g.dh.assign(n, 0);
  g.dv.assign(n, 0);
  g.dc.assign(n, 0);
  g.values.assign((size_t)g.dstW + 16, 0);
  g.line.assign((size_t)g.dstW + 16, 0);
  g.pair = -1;
  return 1;
}

void HtGrayEnd(HtGray &g) {
  if (g.xi)
    ResampleFreeMaps(g.xi, g.xf, g.yi, g.yf);
  g.xi = g.xf = g.yi = g.yf = nullptr;
}

/* The differences of the source row pair starting at row y. */
static short Refresh(HtGray &g, ROWCURSOR *in, long y) {
  LPBYTE upper = BufSeekRow(in, (short)y);
  if (!upper)
    return HT_ERR_READ;
  std::memcpy(g.upper.data(), upper, (size_t)g.srcW);
  const BYTE *p = g.upper.data(), *q = p;
  if (y < g.srcH - 1 && !(q = BufSeekRow(in, (short)(y + 1))))
    return HT_ERR_READ;
  for (long x = 0; x < g.srcW; x++) {
    int p00 = p[x], p01 = q[x];
    g.dv[(size_t)x] = (short)((p01 - p00) >> 1);
    if (x < g.srcW - 1) {
      int p10 = p[x + 1], p11 = q[x + 1];
      g.dh[(size_t)x] = (short)((p10 - p00) >> 1);
      g.dc[(size_t)x] = (short)((p00 + p11 - p10 - p01) >> 2);
    } else {
      g.dh[(size_t)x] = g.dc[(size_t)x] = 0;
    }
  }
  g.pair = y;
  return 1;
}

short HtGrayScreenRow(HtGray &g, ROWCURSOR *in, short row, const BYTE *transfer, const BYTE *tileRow, short L,
                      short phase, LPBYTE out) {
  long y = g.yi[row];
  if (y != g.pair) {
    short r = Refresh(g, in, y);
    if (r < 0)
      return r;
  }
  const int fy = g.yf[row];
  const BYTE *p = g.upper.data();
  const short *dv = g.dv.data();
  int *base = g.base.data();
  for (long x = 0; x < g.srcW; x++)
    base[x] = p[x] + ((dv[x] * fy) >> 15);
  const short *dh = g.dh.data(), *dc = g.dc.data();
  const WORD *xi = g.xi, *xf = g.xf;
  BYTE *values = g.values.data(), *line = g.line.data();
  for (long c = 0; c < g.dstW; c++) {
    const long x = xi[c];
    const int fx = xf[c];
    const int fxy = (int)(((unsigned)fx * (unsigned)fy) >> 16);
    int v = base[x] + ((dh[x] * fx) >> 15) + ((dc[x] * fxy) >> 14);
    values[c] = transfer[v < 0 ? 0 : v > 255 ? 255 : v];
  }
  /* The tile row laid out along the whole row from the phase on. */
  long start = phase % L, filled = 0;
  while (filled < g.dstW) {
    long n = std::min<long>(L - start, g.dstW - filled);
    std::memcpy(line + filled, tileRow + start, (size_t)n);
    filled += n, start = 0;
  }
  HtPackAtLeast(values, line, g.dstW, out);
  return 1;
}
