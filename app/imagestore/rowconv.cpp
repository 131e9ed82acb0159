/* The row converters of the renderers: ordered dither to the colour cube
 * of the halftone palette and to hi-colour levels, and the screen gamma
 * applied to finished rows. Every pixel of a row takes the next cell of
 * the current matrix row, wrapping at its end, and one threshold serves
 * all channels of a pixel (disp.h). The cube converters read the 8 x 8
 * cells that fold the cube's tables and thresholds into one lookup a
 * channel. */
#include "render.h"

#include "disp.h"

#include "prefs.h"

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

/* A channel's hi-colour level at threshold t. */
inline BYTE HiLevel(BYTE w, BYTE t) { return (BYTE)((w & 0xF8) + ((w & 7) >= t ? 8 : 0)); }

/* The cube cells of the current matrix row, in the order its pixels take
 * them: cell k serves the pixels k, k + 8, k + 16 ... of the row. */
void RowCells(const BYTE FAR *cells[8]) {
  const BYTE FAR *row = CubeDitherCells + (long)RowDither.row * 8 * DISP_CUBE_CELL_BYTES;
  for (WORD k = 0; k < 8; k++)
    cells[k] = row + (long)((RowDither.column + k) & 7) * DISP_CUBE_CELL_BYTES;
}

inline BYTE CubeIndex(const BYTE FAR *cell, const BYTE FAR *rgb) {
  return (BYTE)(cell[rgb[0]] + cell[256 + rgb[1]] + cell[512 + rgb[2]]);
}

} // namespace

void RowDitherRgbToCube(LPBYTE target, const BYTE FAR *source, WORD count) {
  const BYTE FAR *cells[8];
  RowCells(cells);
  WORD i = 0;
  for (; i + 8 <= count; i += 8, source += 24)
    for (WORD k = 0; k < 8; k++)
      target[i + k] = CubeIndex(cells[k], source + 3 * k);
  for (WORD k = 0; i < count; i++, k++, source += 3)
    target[i] = CubeIndex(cells[k], source);
}

void RowDitherIndexToCube(LPBYTE target, const BYTE FAR *source, WORD count) {
  const BYTE FAR *cells[8];
  RowCells(cells);
  const BYTE FAR *palette = RowDither.palette;
  for (WORD i = 0; i < count; i++)
    target[i] = CubeIndex(cells[i & 7], palette + source[i] * 4);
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
