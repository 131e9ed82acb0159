/* The threshold tile: every record of the super-cell puts its threshold
 * at its place and at the c - 1 places the lattice repeats it to inside
 * the square tile; the tile is then turned by the angle's quarter turns.
 * Both work on a block of the whole tile and write it out by rows, the
 * tile being at most about a thousand pixels on a side. */
#include "halftone.h"

#include <cstring>
#include <vector>

namespace {

short WriteTile(short tile, const std::vector<BYTE> &t, short side) {
  ROWCURSOR c;
  short r = BufOpenRows(tile, 0, BUF_WRITEONLY, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < side && r >= 0; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    if (!row)
      r = HT_ERR_READ;
    else
      std::memcpy(row, t.data() + (size_t)y * side, (size_t)side);
  }
  BufCloseRows(&c);
  return r < 0 ? r : 0;
}

short ReadTile(short tile, std::vector<BYTE> &t, short side) {
  ROWCURSOR c;
  short r = BufOpenRows(tile, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < side && r >= 0; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    if (!row)
      r = HT_ERR_READ;
    else
      std::memcpy(t.data() + (size_t)y * side, row, (size_t)side);
  }
  BufCloseRows(&c);
  return r < 0 ? r : 0;
}

long Wrap(long v, long L) {
  v %= L;
  return v < 0 ? v + L : v;
}

} // namespace

short HtFillTile(HTCELL FAR *cell, short tile, short records) {
  long L = cell->L, stepX = (long)cell->d * cell->a, stepY = (long)cell->d * cell->b;
  std::vector<BYTE> t((size_t)L * L, 0);
  ROWCURSOR c;
  short r = BufOpenRows(records, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  for (long i = 0; i < cell->area; i++) {
    LPBYTE row = BufSeekRow(&c, (short)i);
    if (!row) {
      r = HT_ERR_READ;
      break;
    }
    short sx, sy, threshold;
    std::memcpy(&sx, row + 0, 2);
    std::memcpy(&sy, row + 2, 2);
    std::memcpy(&threshold, row + 12, 2);
    long x = Wrap(sx, L), y = Wrap(sy, L);
    for (long k = 0; k < cell->c; k++) {
      t[(size_t)y * L + x] = (BYTE)threshold;
      x += stepX, y += stepY;
      if (x >= L)
        x -= L;
      if (y >= L)
        y -= L;
    }
  }
  BufCloseRows(&c);
  return r < 0 ? r : WriteTile(tile, t, (short)L);
}

short HtRotateTile(short dest, short source, short quadrant, short side) {
  long L = side;
  std::vector<BYTE> in((size_t)L * L), out((size_t)L * L);
  short r = ReadTile(source, in, side);
  if (r < 0)
    return r;
  for (long i = 0; i < L; i++)
    for (long j = 0; j < L; j++) {
      long si = quadrant == 1 ? L - 1 - j : quadrant == 2 ? L - 1 - i : j;
      long sj = quadrant == 1 ? i : quadrant == 2 ? L - 1 - j : L - 1 - i;
      out[(size_t)i * L + j] = in[(size_t)si * L + sj];
    }
  return WriteTile(dest, out, side);
}
