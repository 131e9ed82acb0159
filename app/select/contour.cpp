/* Pixel access and direction steps of the boundary follower (contour.h). */
#include "contour.h"

// Lets the boundary walk step off the grid: each access seeks its row, and a failed seek reads as
// 0 or drops the write, like a pixel outside.
BYTE ContourGet(ContourGrid &g, short x, short y) {
  if (x < 0 || y < 0 || x >= g.width || y >= g.height)
    return 0;
  LPBYTE row = BufSeekRow(g.cursor, y);
  return row ? row[x] : 0;
}

void ContourPut(ContourGrid &g, short x, short y, BYTE value) {
  if (x < 0 || y < 0 || x >= g.width || y >= g.height)
    return;
  LPBYTE row = BufSeekRow(g.cursor, y);
  if (row)
    row[x] = value;
}

void ContourStep(short d, short &x, short &y) {
  static const signed char dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static const signed char dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  // The mask wraps d: 8 is 0, -1 is 7.
  x = (short)(x + dx[d & 7]);
  y = (short)(y + dy[d & 7]);
}
