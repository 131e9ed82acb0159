/* The halftone cell: which small integer direction approximates the
 * screen angle best at the wanted cell size, how often the cell doubles
 * to hold at least 100 pixels, and the build of the threshold tile that
 * repeats that cell over the printer's grid. The build tries the
 * candidates in turn until one gives a consistent cell. */
#include "halftone.h"

#include "disp.h"

#include <cmath>
#include <new>

namespace {

HTCANDIDATE Candidate(short x, short y) {
  return {x, y, std::atan2((double)y, (double)x) * 180.0 / M_PI, std::sqrt((double)(x * x + y * y)), 0};
}

} // namespace

HTCANDIDATE HtCandidates[HT_CANDIDATES] = {
    Candidate(1, 0), Candidate(7, 1), Candidate(6, 1), Candidate(5, 1), Candidate(4, 1),
    Candidate(7, 2), Candidate(3, 1), Candidate(5, 2), Candidate(7, 3), Candidate(2, 1),
    Candidate(7, 4), Candidate(5, 3), Candidate(3, 2), Candidate(7, 5), Candidate(4, 3),
    Candidate(5, 4), Candidate(6, 5), Candidate(7, 6), Candidate(1, 1)};

void HtClearCandidates(void) {
  for (HTCANDIDATE &c : HtCandidates)
    c.used = 0;
}

short HtChooseCell(HTCELL FAR *cell, short angle, short frequency, short resolution) {
  /* Any angle, negative ones too, lands in one turn. */
  int A = angle % 3600;
  if (A < 0)
    A += 3600;
  cell->quadrant = (short)(A / 900);
  int a = A % 900;
  bool swapped = a > 450;
  double theta = a * 0.1;
  if (swapped)
    theta = 90.0 - theta;
  int choice = 0;
  long v = 1;
  /* No frequency means no cell to size: the trivial one, never R / 0. */
  if (frequency > 0) {
    double s = (double)resolution / frequency * 10.0, best = 0.0;
    for (int i = 0; i < HT_CANDIDATES; i++) {
      const HTCANDIDATE &c = HtCandidates[i];
      if (c.used)
        continue;
      double m = std::floor(s / c.length + 0.5);
      if (m < 1)
        continue;
      double w = c.length * m, e = std::fabs(c.angle - theta), k = 1.0 - e / 90.0;
      double score = std::fmin(s, w) / std::fmax(s, w) * k * k;
      if (score > best) {
        best = score;
        v = m > 32767 ? 32767 : (long)m;
        choice = i;
      }
    }
  }
  HtCandidates[choice].used = 1;
  cell->v = (short)v;
  if (choice != 0) {
    cell->a = swapped ? HtCandidates[choice].y : HtCandidates[choice].x;
    cell->b = swapped ? HtCandidates[choice].x : HtCandidates[choice].y;
  } else {
    cell->a = 1, cell->b = 0;
    if (swapped)
      cell->quadrant = (short)((cell->quadrant + 1) & 3);
  }
  return choice == 0 && v == 1 ? 1 : 0;
}

short HtCellGeometry(HTCELL FAR *cell) {
  long c = (long)cell->a * cell->a + (long)cell->b * cell->b, d = cell->v, n = 0;
  while (c * d * d < 100 && c * d * d < 65536)
    d *= 2, n++;
  cell->c = (short)c;
  cell->n = (short)n;
  cell->h = (short)(1 << n);
  cell->area = c * d * d;
  if (c * d >= 32768 || d * (cell->a + cell->b) > 181)
    return 1;
  cell->d = (short)d;
  cell->L = (short)(c * d);
  cell->box = (short)(d * (cell->a + cell->b));
  return 0;
}

namespace {

/* One attempt with the cell chosen: the tile's id, or a negative code. */
short BuildTile(HTCELL &cell, short shape) {
  int side = cell.h;
  BYTE *matrix = new (std::nothrow) BYTE[(size_t)side * side];
  if (!matrix)
    return HT_ERR_NOMEM;
  if (cell.n == 0)
    matrix[0] = 0;
  else
    DispBuildBayerMatrix(matrix, cell.n);
  short records = BufCreateTemp(8, HT_RECORD_BYTES, (short)((long)cell.box * cell.box), 1, 4, 0);
  short tile = records < 0 ? records : BufCreate(8, cell.L, cell.L, 1, 4, 0);
  short r = tile;
  if (r > 0)
    r = HtRankCellPixels(&cell, records, matrix, shape);
  if (r >= 0)
    r = HtFillTile(&cell, tile, records);
  if (r >= 0 && cell.quadrant != 0) {
    short turned = BufCreate(8, cell.L, cell.L, 1, 4, 0);
    r = turned < 0 ? turned : HtRotateTile(turned, tile, cell.quadrant, cell.L);
    BufFree(tile);
    tile = turned;
  }
  delete[] matrix;
  if (records > 0)
    BufFree(records);
  if (r < 0) {
    if (tile > 0)
      BufFree(tile);
    return r;
  }
  return tile;
}

} // namespace

short HtBuildScreenCell(short angle, short frequency, short resolution, short shape) {
  HtClearCandidates();
  short r = HT_ERR_NO_CELL;
  for (int attempt = 0; attempt < HT_CANDIDATES && r == HT_ERR_NO_CELL; attempt++) {
    HTCELL cell{};
    if (HtChooseCell(&cell, angle, frequency, resolution))
      return 0;
    if (HtCellGeometry(&cell))
      return HT_ERR_TOO_LARGE;
    r = BuildTile(cell, shape);
  }
  return r;
}
