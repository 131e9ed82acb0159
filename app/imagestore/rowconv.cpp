/* The row converters of the renderers: ordered dither to the colour cube
 * of the halftone palette and to hi-colour levels, and the screen gamma
 * applied to finished rows. Every pixel of a row takes the next cell of
 * the current matrix row, wrapping at its end, and one threshold serves
 * all channels of a pixel (disp.h). */
#include "render.h"

#include "disp.h"

#include "gammastandin.h"

ROWDITHER RowDither;

short RowDitherBegin(short x, short y) {
  if (!DitherThresholds)
    return 0;
  WORD n = DisplayClass == DISP_HICOLOR ? 4 : 8;
  RowDither.thresholds = DitherThresholds;
  RowDither.size = n;
  RowDither.row = (WORD)(y & (n - 1));
  RowDither.column = (WORD)(x & (n - 1));
  return 1;
}

void RowDitherNextRow(void) { RowDither.row = (WORD)((RowDither.row + 1) & (RowDither.size - 1)); }

namespace {

/* One pixel's red, green and blue to its cube index at threshold t. */
inline BYTE CubeIndex(BYTE r, BYTE g, BYTE b, BYTE t) {
  const BYTE FAR *lr = DISP_CUBE_LEVEL(0), *rr = DISP_CUBE_REMAINDER(0);
  const BYTE FAR *lg = DISP_CUBE_LEVEL(1), *rg = DISP_CUBE_REMAINDER(1);
  const BYTE FAR *lb = DISP_CUBE_LEVEL(2), *rb = DISP_CUBE_REMAINDER(2);
  return (BYTE)(CubeIndexSteps[0][lr[r] + (rr[r] >= t)] + CubeIndexSteps[1][lg[g] + (rg[g] >= t)] +
                CubeIndexSteps[2][lb[b] + (rb[b] >= t)]);
}

/* A channel's hi-colour level at threshold t. */
inline BYTE HiLevel(BYTE w, BYTE t) { return (BYTE)((w & 0xF8) + ((w & 7) >= t ? 8 : 0)); }

} // namespace

void RowDitherRgbToCube(LPBYTE target, const BYTE FAR *source, WORD count) {
  const BYTE FAR *cells = RowDither.thresholds + RowDither.row * RowDither.size;
  WORD mask = (WORD)(RowDither.size - 1), c = RowDither.column;
  for (WORD i = 0; i < count; i++, source += 3, c = (WORD)((c + 1) & mask))
    target[i] = CubeIndex(source[0], source[1], source[2], cells[c]);
}

void RowDitherIndexToCube(LPBYTE target, const BYTE FAR *source, WORD count) {
  const BYTE FAR *cells = RowDither.thresholds + RowDither.row * RowDither.size;
  WORD mask = (WORD)(RowDither.size - 1), c = RowDither.column;
  for (WORD i = 0; i < count; i++, c = (WORD)((c + 1) & mask)) {
    const BYTE FAR *e = RowDither.palette + source[i] * 4;
    target[i] = CubeIndex(e[0], e[1], e[2], cells[c]);
  }
}

void RowDitherRgbTo555(LPBYTE target, const BYTE FAR *source, WORD count) {
  const BYTE FAR *red = HiColorTables, *green = HiColorTables + 256, *blue = HiColorTables + 512;
  const BYTE FAR *cells = RowDither.thresholds + RowDither.row * RowDither.size;
  WORD mask = (WORD)(RowDither.size - 1), c = RowDither.column;
  for (WORD i = 0; i < count; i++, source += 3, target += 3, c = (WORD)((c + 1) & mask)) {
    BYTE t = cells[c];
    target[0] = HiLevel(blue[source[0]], t);
    target[1] = HiLevel(green[source[1]], t);
    target[2] = HiLevel(red[source[2]], t);
  }
}

void RowApplyGamma(LPBYTE pixels, WORD count) {
  const BYTE *red = ScreenGammaTables[0], *green = ScreenGammaTables[1], *blue = ScreenGammaTables[2];
  for (WORD i = 0; i < count; i++, pixels += 3) {
    pixels[0] = blue[pixels[0]];
    pixels[1] = green[pixels[1]];
    pixels[2] = red[pixels[2]];
  }
}
