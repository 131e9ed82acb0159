/* The DitherTable block: the Bayer matrix of an order scaled to the step
 * of each channel's palette levels, and the quotient and remainder tables
 * that split a channel value into a level and the rest the ordered rule
 * compares with the matrix byte. */
#include "convert.h"

#include "disp.h"

namespace {

struct Layout {
  WORD tables; /* bytes before the matrices */
  short matrices;
};

Layout LayoutOf(short kind) {
  if (kind == DITHER_BW)
    return {0, 1};
  if (kind == DITHER_GRAY16)
    return {512, 1};
  return {DITHER_MATRIX_RGB, 3};
}

} // namespace

short DitherScaleMatrix(WORD step, WORD cells, const BYTE FAR *source, LPBYTE dest) {
  WORD a = step, n = cells;
  if (a == 256 && n == 256) {
    for (WORD i = 0; i < n; i++)
      dest[i] = (BYTE)(source[i] == 255 ? 255 : source[i] + 1);
    return 0;
  }
  if (a == 256)
    a = 255;
  if (a < n) {
    for (WORD i = 0; i < n; i++)
      dest[i] = (BYTE)((WORD)(a * source[i]) / n + 1);
    return 0;
  }
  for (WORD i = 0; i < n; i++)
    dest[i] = (BYTE)((WORD)(n / 2 + a * (WORD)(source[i] + 1)) / n);
  return (short)((a + n / 2) / n - 1);
}

void DitherBuildLevelTables(short count, short offset, LPBYTE quotient, LPBYTE remainder, BOOL dither) {
  for (long v = 0; v < 256; v++) {
    long w = v;
    if (dither && offset != 0)
      w = (v * (255 - offset) + 127) / 255;
    quotient[v] = (BYTE)(w / count);
    remainder[v] = (BYTE)(dither ? w % count : 0);
  }
}

HGLOBAL DitherBuildTables(short kind, short order) {
  if (order < 0 || order > 4)
    return 0;
  WORD side = (WORD)(1 << order), cells = (WORD)(side * side);
  Layout l = LayoutOf(kind);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)l.tables + (DWORD)l.matrices * cells + 4);
  if (!h)
    return 0;
  LPBYTE t = static_cast<LPBYTE>(GlobalLock(h));
  LPBYTE m0 = t + l.tables;
  if (order > 0)
    DispBuildBayerMatrix(m0, order);
  BOOL dither = order > 0;
  /* The matrix scaled for a step into M, its result as the offset's part. */
  auto ret = [&](WORD step, int matrix) -> short {
    if (!dither)
      return 0;
    return DitherScaleMatrix(step, cells, m0, m0 + matrix * cells);
  };
  switch (kind) {
  case DITHER_BW:
    if (dither)
      DitherScaleMatrix(256, cells, m0, m0);
    break;
  case DITHER_GRAY16:
    DitherBuildLevelTables(17, (short)-ret(17, 0), t, t + 256, dither);
    break;
  default: {
    /* Blue first: scaling M0 in place for red last keeps the Bayer source
     * for the other two. */
    struct Channel {
      short step, plain, base;
    };
    Channel ch[3];
    if (kind == 2)
      ch[0] = {51, 43, 0}, ch[1] = {42, 37, 3}, ch[2] = {51, 43, 0};
    else if (kind == 3)
      ch[0] = ch[1] = ch[2] = {51, 43, 0};
    else
      ch[0] = {36, 32, 3}, ch[1] = {36, 32, 3}, ch[2] = {85, 64, 0};
    for (int c = 2; c >= 0; c--) {
      short offset = (short)(ch[c].base - ret((WORD)ch[c].step, c));
      DitherBuildLevelTables(dither ? ch[c].step : ch[c].plain, dither ? offset : 0, t + 512 * c, t + 512 * c + 256,
                             dither);
    }
    break;
  }
  }
  GlobalUnlock(h);
  return h;
}
