/* The colour-cube dither cells: for each cell of the 8 x 8 matrix and
 * each of red, green and blue, the share of the cube index that every
 * channel value gives at the cell's threshold. They fold the level and
 * remainder tables, the threshold and the index steps into one table, so
 * that the cube converters do one lookup a channel. Built from those
 * tables at start-up on the classes that have them. */
#include "disp.h"

namespace {

HGLOBAL gCellsBlock;

} // namespace

LPBYTE CubeDitherCells;

short DispBuildCubeCells(void) {
  if (!CubeLevelTables || !DitherThresholds)
    return 0;
  if (!CubeDitherCells) {
    gCellsBlock = GlobalAlloc(GMEM_MOVEABLE, (DWORD)DISP_CUBE_CELL_BYTES * 64);
    CubeDitherCells = gCellsBlock ? (LPBYTE)GlobalLock(gCellsBlock) : nullptr;
    if (!CubeDitherCells) {
      DispFreeCubeCells();
      return 0;
    }
  }
  for (int cell = 0; cell < 64; cell++) {
    const BYTE t = DitherThresholds[cell];
    for (int c = 0; c < 3; c++) {
      const BYTE FAR *level = DISP_CUBE_LEVEL(c), *remainder = DISP_CUBE_REMAINDER(c);
      LPBYTE out = CubeDitherCells + (long)cell * DISP_CUBE_CELL_BYTES + c * 256;
      for (int v = 0; v < 256; v++)
        out[v] = CubeIndexSteps[c][level[v] + (remainder[v] >= t)];
    }
  }
  return 1;
}

void DispFreeCubeCells(void) {
  if (CubeDitherCells)
    GlobalUnlock(gCellsBlock);
  if (gCellsBlock)
    GlobalFree(gCellsBlock);
  gCellsBlock = 0;
  CubeDitherCells = nullptr;
}
