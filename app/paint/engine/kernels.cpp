/* The blend kernels of the paint engine: tight loops over the work
 * block's image, coverage and colour cursors, which they advance. A pixel
 * of coverage 0 is skipped; a conditional mode skips pixels whose test
 * fails; every other pixel is mixed with the colour by its coverage,
 * (colour x a + old x (255 - a)) / 255. Beside them the row helpers other
 * tools share. */
#include "stroke.h"

#include "rowops.h"

#include <cstring>

namespace {

/* The conditional modes' tests: mode 0 paints where the pixel is light
 * enough, mode 1 where it is darker; every other mode paints. */
inline bool AtLeast(short mode, int pixel, int threshold) {
  return mode == PAINT_IF_DARKER ? pixel >= threshold : mode == PAINT_IF_LIGHTER ? pixel < threshold : true;
}
inline bool Above(short mode, int pixel, int threshold) {
  return mode == PAINT_IF_DARKER ? pixel > threshold : mode == PAINT_IF_LIGHTER ? pixel < threshold : true;
}
/* The source kernels: mode 0 where the source is darker than the pixel,
 * mode 1 where it is lighter. */
inline bool SourceTest(short mode, int pixel, int source) {
  return mode == PAINT_IF_DARKER ? source < pixel : mode == PAINT_IF_LIGHTER ? source > pixel : true;
}

inline BYTE Mix(int color, int a, int old) { return (BYTE)((color * a + old * (255 - a)) / 255); }

/* A uniform colour into pixels of Bytes bytes; test(i) decides for pixel
 * i whether it is painted. */
template <int Bytes, class Test> void Uniform(PAINTWORKBLOCK *b, WORD n, Test test) {
  BYTE c[4];
  memcpy(c, b->args.src, Bytes);
  LPBYTE d = b->args.dst;
  const BYTE *m = b->args.mask;
  for (WORD i = 0; i < n; i++, d += Bytes) {
    const int a = m[i];
    if (a == 0 || !test(i, d))
      continue;
    if (a == 255) {
      memcpy(d, c, Bytes);
      continue;
    }
    for (int k = 0; k < Bytes; k++)
      d[k] = Mix(c[k], a, d[k]);
  }
  b->args.dst = d;
  b->args.mask = m + n;
  b->args.src += (size_t)n * Bytes;
}

} // namespace

BYTE PaintMix(BYTE color, BYTE coverage, BYTE old) { return Mix(color, coverage, old); }

void PaintBlendGray(PAINTWORKBLOCK *b, WORD n, short mode) {
  const int t = b->threshold;
  for (WORD i = 0; i < n; i++, b->args.dst++, b->args.src++, b->args.mask++) {
    const int a = *b->args.mask, old = *b->args.dst;
    if (a && AtLeast(mode, old, t))
      *b->args.dst = Mix(*b->args.src, a, old);
  }
}

void PaintBlendRgb(PAINTWORKBLOCK *b, WORD n) {
  Uniform<3>(b, n, [](WORD, const BYTE *) { return true; });
}

void PaintBlendRgbIf(PAINTWORKBLOCK *b, WORD n, short mode) {
  const int t = b->threshold;
  for (WORD i = 0; i < n; i++, b->args.dst += 3, b->args.src += 3, b->args.mask++) {
    const int a = *b->args.mask;
    LPBYTE d = b->args.dst;
    const BYTE *c = b->args.src;
    if (a == 0 || !Above(mode, RowLuminance(d[0], d[1], d[2]), t))
      continue;
    for (int k = 0; k < 3; k++)
      d[k] = a == 255 ? c[k] : Mix(c[k], a, d[k]);
  }
}

void PaintBlendCmyk(PAINTWORKBLOCK *b, WORD n) {
  Uniform<4>(b, n, [](WORD, const BYTE *) { return true; });
}

void PaintBlendCmykIf(PAINTWORKBLOCK *b, const BYTE *rgb, WORD n, short mode) {
  const int t = b->threshold;
  const WORD start = b->rgbOffset;
  Uniform<4>(b, n, [&](WORD i, const BYTE *) {
    const BYTE *p = rgb + start + (size_t)i * 3;
    return AtLeast(mode, RowLuminance(p[0], p[1], p[2]), t);
  });
  b->rgbOffset = (WORD)(start + n * 3);
}

void PaintBlendChannel(PAINTWORKBLOCK *b, WORD n, short bpp, short mode) {
  const int t = b->threshold;
  for (WORD i = 0; i < n; i++, b->args.dst += bpp, b->args.src += bpp, b->args.mask++) {
    const int a = *b->args.mask, old = *b->args.dst;
    if (a && AtLeast(mode, old, t))
      *b->args.dst = Mix(*b->args.src, a, old);
  }
}

void PaintBlendSourceGray(PAINTWORKBLOCK *b, WORD n, short mode) {
  for (WORD i = 0; i < n; i++, b->args.dst++, b->args.src++, b->args.mask++) {
    const int a = *b->args.mask, old = *b->args.dst;
    if (a && SourceTest(mode, old, *b->args.src))
      *b->args.dst = Mix(*b->args.src, a, old);
  }
}

void PaintBlendSourceRgb(PAINTWORKBLOCK *b, WORD n, short mode, short bpp) {
  for (WORD i = 0; i < n; i++, b->args.dst += bpp, b->args.src += bpp, b->args.mask++) {
    const int a = *b->args.mask;
    LPBYTE d = b->args.dst;
    const BYTE *s = b->args.src;
    if (a == 0)
      continue;
    const int lp = (30 * d[0] + 59 * d[1] + 11 * d[2]) / 255, ls = (30 * s[0] + 59 * s[1] + 11 * s[2]) / 255;
    if (!SourceTest(mode, lp, ls))
      continue;
    for (int k = 0; k < bpp; k++)
      d[k] = Mix(s[k], a, d[k]);
  }
}

void PaintBlendSourceChannel(PAINTWORKBLOCK *b, WORD n, short bpp, short mode) {
  for (WORD i = 0; i < n; i++, b->args.dst += bpp, b->args.src += bpp, b->args.mask++) {
    const int a = *b->args.mask, old = *b->args.dst;
    if (a && SourceTest(mode, old, *b->args.src))
      *b->args.dst = Mix(*b->args.src, a, old);
  }
}

void RowScalePercent(LPBYTE row, short percent, WORD n) {
  if (percent >= 100)
    return;
  for (WORD i = 0; i < n; i++)
    row[i] = (BYTE)(percent * row[i] / 100);
}

void RowLookup(LPBYTE row, const BYTE *table, WORD n) {
  for (WORD i = 0; i < n; i++)
    row[i] = table[row[i]];
}

void PaintThresholdRow(LPBYTE row, WORD n, BYTE level) {
  for (WORD i = 0; i < n; i++)
    row[i] = row[i] > level ? 255 : 0;
}

void TileClearOutside(LPBYTE tile, short width, short height, short left, short top, short innerWidth,
                      short innerHeight) {
  for (short y = 0; y < height; y++)
    for (short x = 0; x < width; x++)
      if (x < left || x >= left + innerWidth || y < top || y >= top + innerHeight)
        tile[(size_t)y * width + x] = 0;
}

short RowsPadOdd(LPBYTE destination, const BYTE *source, WORD rowBytes, WORD rows) {
  if (rowBytes % 2 == 0)
    return 0;
  for (WORD y = 0; y < rows; y++) {
    memcpy(destination + (size_t)y * (rowBytes + 1), source + (size_t)y * rowBytes, rowBytes);
    destination[(size_t)y * (rowBytes + 1) + rowBytes] = 0;
  }
  return 1;
}
