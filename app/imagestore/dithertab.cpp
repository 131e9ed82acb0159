/* The ordered-dither tables of the display state: the Bayer matrices, the
 * thresholds scaled from them, the colour-cube level and remainder tables
 * and the hi-colour tables through the screen gamma. The renderers step
 * through a matrix row by row, one cell a pixel; see disp.h. */
#include "disp.h"
#include "dispint.h"

#include "prefs.h"

namespace {

/* The 2 x 2 positions, as (x, y), from which every larger matrix grows. */
const BYTE kBase[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};

const short kCubeStep = 51;     /* 256 values over 6 levels */
const short kVgaGrayStep = 17;  /* 256 values over 16 levels */

} // namespace

BYTE DitherMatrix[64];
LPBYTE MonoThresholds;
LPBYTE DitherThresholds;
LPBYTE CubeLevelTables;
BYTE CubeIndexSteps[3][6];
LPBYTE HiColorTables;

void DispBuildBayerMatrix(LPBYTE out, short order) {
  if (!out || order < 1 || order > 4)
    return;
  /* Position i * N + j of the next list is twice position j of this one
   * plus base position i. */
  BYTE list[2][256][2];
  int n = 4, cur = 0;
  for (int i = 0; i < 4; i++)
    list[0][i][0] = kBase[i][0], list[0][i][1] = kBase[i][1];
  for (short o = 2; o <= order; o++) {
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < n; j++) {
        list[1 - cur][i * n + j][0] = (BYTE)(2 * list[cur][j][0] + kBase[i][0]);
        list[1 - cur][i * n + j][1] = (BYTE)(2 * list[cur][j][1] + kBase[i][1]);
      }
    cur = 1 - cur;
    n *= 4;
  }
  int side = 1 << order;
  for (int k = 0; k < n; k++)
    out[list[cur][k][1] * side + list[cur][k][0]] = (BYTE)k;
}

short DispScaleMatrix(short levels, short cells, const BYTE FAR *matrix, LPBYTE out) {
  if (cells <= 0 || !matrix || !out)
    return 0;
  long l = levels, n = cells;
  if (l < n) {
    for (long i = 0; i < n; i++)
      out[i] = (BYTE)(matrix[i] * l / n + 1);
    return 0;
  }
  for (long i = 0; i < n; i++)
    out[i] = (BYTE)(((matrix[i] + 1) * l + n / 2) / n);
  return (short)((l + n / 2) / n - 1);
}

/* Values move by offset (kept within 0..255) before they are split; with
 * dither off the remainder is dropped and the level rounded. */
void DispBuildLevelTables(short step, short offset, LPBYTE level, LPBYTE remainder, BOOL dither) {
  if (step <= 0 || !level || !remainder)
    return;
  for (int v = 0; v < 256; v++) {
    int w = v + offset;
    w = w < 0 ? 0 : w > 255 ? 255 : w;
    level[v] = (BYTE)(dither ? w / step : (w + step / 2) / step);
    remainder[v] = (BYTE)(dither ? w % step : 0);
  }
}

void DispBuildHiColorTables(void) {
  if (!HiColorTables)
    return;
  for (int c = 0; c < 3; c++)
    for (int v = 0; v < 256; v++)
      HiColorTables[c * 256 + v] = (BYTE)((ScreenGammaTables[c][v] * 248 + 127) / 255);
}

short DispBuildDitherTables(BOOL dither) {
  if (!MonoThresholds && !(MonoThresholds = DispNewBlock(64)))
    return 0;
  DispBuildBayerMatrix(DitherMatrix, 3);
  if (dither)
    DispScaleMatrix(255, 64, DitherMatrix, MonoThresholds);

  if (DisplayClass == DISP_MONO || DisplayClass == DISP_PALETTE) {
    if (!DitherThresholds && !(DitherThresholds = DispNewBlock(64)))
      return 0;
    if (!CubeLevelTables && !(CubeLevelTables = DispNewBlock(6 * 256)))
      return 0;
    DispScaleMatrix(kCubeStep, 64, DitherMatrix, DitherThresholds);
    for (int c = 0; c < 3; c++)
      DispBuildLevelTables(kCubeStep, 0, DISP_CUBE_LEVEL(c), DISP_CUBE_REMAINDER(c), TRUE);
    for (int i = 0; i < 6; i++) {
      CubeIndexSteps[0][i] = (BYTE)(36 * i);
      CubeIndexSteps[1][i] = (BYTE)(6 * i);
      CubeIndexSteps[2][i] = (BYTE)i;
    }
  } else if (DisplayClass == DISP_HICOLOR) {
    DispBuildBayerMatrix(DitherMatrix, 2);
    /* 16 cells used; the block keeps the 8 x 8 size whatever the class. */
    if (!DitherThresholds && !(DitherThresholds = DispNewBlock(64)))
      return 0;
    if (!HiColorTables && !(HiColorTables = DispNewBlock(3 * 256)))
      return 0;
    DispScaleMatrix(8, 16, DitherMatrix, DitherThresholds);
    DispBuildHiColorTables();
  }
  return 1;
}

short DispBuild17LevelTables(HLOCAL FAR *levels, HLOCAL FAR *thresholds) {
  if (!levels || !thresholds)
    return 0;
  *levels = *thresholds = 0;
  HLOCAL lh = LocalAlloc(LPTR, 512);
  HLOCAL th = lh ? LocalAlloc(LPTR, 64) : 0;
  LPBYTE l = th ? (LPBYTE)LocalLock(lh) : nullptr;
  LPBYTE t = l ? (LPBYTE)LocalLock(th) : nullptr;
  if (!t) {
    if (l)
      LocalUnlock(lh);
    if (th)
      LocalFree(th);
    if (lh)
      LocalFree(lh);
    return 0;
  }
  BYTE matrix[64];
  DispBuildBayerMatrix(matrix, 3);
  DispBuildLevelTables(kVgaGrayStep, 0, l, l + 256, TRUE);
  DispScaleMatrix(kVgaGrayStep, 64, matrix, t);
  LocalUnlock(th);
  LocalUnlock(lh);
  *levels = lh;
  *thresholds = th;
  return 1;
}
