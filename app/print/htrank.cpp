/* Ranking the pixels of a halftone cell: each pixel of the first basic
 * cell gets the spot function's value at its place, the pixels are sorted
 * by it, copied into every sub-cell of the super-cell with the ties
 * between sub-cells spread in ordered-dither order, and the ranks become
 * thresholds. The records live in the rows of a temporary buffer, one
 * record a row, and are reached through a row cursor. */
#include "halftone.h"

#include <cmath>
#include <cstring>

namespace {

/* Field offsets of a record row. */
const int kX = 0, kY = 2, kSpot = 4, kOrder = 12, kU = 14, kV = 22;

LPBYTE Row(ROWCURSOR FAR *c, long i) { return BufSeekRow(c, (short)i); }

template <class T> T Get(const BYTE *row, int at) {
  T v;
  std::memcpy(&v, row + at, sizeof v);
  return v;
}
template <class T> void Put(LPBYTE row, int at, T v) { std::memcpy(row + at, &v, sizeof v); }

bool Spot(ROWCURSOR FAR *c, long i, double *spot) {
  LPBYTE row = Row(c, i);
  if (!row)
    return false;
  *spot = Get<double>(row, kSpot);
  return true;
}

/* Exchanges the sorted part (x, y, spot value) of records i and j. */
bool Swap(ROWCURSOR FAR *c, long i, long j) {
  BYTE a[HT_RECORD_SORTED], b[HT_RECORD_SORTED];
  LPBYTE row = Row(c, i);
  if (!row)
    return false;
  std::memcpy(a, row, sizeof a);
  if (!(row = Row(c, j)))
    return false;
  std::memcpy(b, row, sizeof b);
  std::memcpy(row, a, sizeof a);
  if (!(row = Row(c, i)))
    return false;
  std::memcpy(row, b, sizeof b);
  return true;
}

} // namespace

double HalftoneSpot(double x, double y, short shape) {
  double X = std::fabs(2 * x - 1), Y = std::fabs(2 * y - 1);
  const double k = 4.0 / 3.0;
  switch (shape) {
  case PRINT_SHAPE_ROUND:
    return X + Y > 1 ? (1 - X) * (1 - X) + (1 - Y) * (1 - Y) : 3 - (X * X + Y * Y);
  case PRINT_SHAPE_ELLIPTICAL: {
    double w = 4 * Y + 3 * (X - 1);
    if (w < 0)
      return 1 - (X * X + (k * Y) * (k * Y)) / 4;
    if (w <= 1)
      return 0.5 - w;
    return ((1 - X) * (1 - X) + (k * (1 - Y)) * (k * (1 - Y))) / 4 - 1;
  }
  case PRINT_SHAPE_DIAMOND:
    return -(X + Y);
  case PRINT_SHAPE_LINE:
    return -Y;
  case PRINT_SHAPE_SQUARE:
    return -std::fmax(X, Y);
  case PRINT_SHAPE_CROSS:
    return -std::fmin(X, Y);
  default:
    return 0;
  }
}

short HtSortBySpot(ROWCURSOR FAR *records, long count) {
  /* An explicit stack of 50 ranges; the smaller side is sorted first, so
   * it is only exhausted by a range larger than any cell. */
  long stack[100];
  int top = 0;
  long lo = 0, hi = count - 1;
  for (;;) {
    while (hi > lo) {
      double pivot, s;
      if (!Spot(records, hi, &pivot))
        return HT_ERR_READ;
      long i = lo - 1, j = hi;
      for (;;) {
        do {
          if (!Spot(records, ++i, &s))
            return HT_ERR_READ;
        } while (s < pivot);
        /* Stops at lo: the record before the range is never read. */
        do {
          if (!Spot(records, --j, &s))
            return HT_ERR_READ;
        } while (s > pivot && j > lo);
        if (i >= j)
          break;
        if (!Swap(records, i, j))
          return HT_ERR_READ;
      }
      if (!Swap(records, i, hi))
        return HT_ERR_READ;
      if (top + 2 > 100)
        return HT_ERR_TOO_LARGE;
      if (i - lo < hi - i) {
        stack[top++] = i + 1, stack[top++] = hi;
        hi = i - 1;
      } else {
        stack[top++] = lo, stack[top++] = i - 1;
        lo = i + 1;
      }
    }
    if (top == 0)
      return 0;
    hi = stack[--top], lo = stack[--top];
  }
}

short HtReplicateSubcells(HTCELL FAR *cell, ROWCURSOR FAR *records, const BYTE FAR *matrix) {
  long h = cell->h, v = cell->v, a = cell->a, b = cell->b;
  long basic = (long)cell->c * v * v, next = basic, hh = h * h;
  for (long i = 0; i < basic; i++) {
    LPBYTE row = Row(records, i);
    if (!row)
      return HT_ERR_READ;
    long x = Get<short>(row, kX), y = Get<short>(row, kY);
    for (long r = 0; r < h; r++)
      for (long q = 0; q < h; q++) {
        LPBYTE to = r == 0 && q == 0 ? Row(records, i) : Row(records, next++);
        if (!to)
          return HT_ERR_READ;
        Put<short>(to, kX, (short)(x + q * v * a - r * v * b));
        Put<short>(to, kY, (short)(y + q * v * b + r * v * a));
        Put<short>(to, kOrder, (short)(hh * i + matrix[r * h + q]));
      }
  }
  return 0;
}

short HtOrderToThreshold(ROWCURSOR FAR *records, long count) {
  for (long i = 0; i < count; i++) {
    LPBYTE row = Row(records, i);
    if (!row)
      return HT_ERR_READ;
    long order = (WORD)Get<short>(row, kOrder), t;
    if (count <= 500)
      t = ((order + 1) * 256 + (count + 1) / 2) / (count + 1);
    else
      t = order * 255 / count + 1;
    Put<short>(row, kOrder, (short)t);
  }
  return 0;
}

short HtRankCellPixels(HTCELL FAR *cell, short records, const BYTE FAR *matrix, short shape) {
  ROWCURSOR c;
  short r = BufOpenRows(records, 0, BUF_READWRITE, -1, &c);
  if (r < 0)
    return r;
  long a = cell->a, b = cell->b, d = cell->d, h = cell->h, box = cell->box;
  double scale = (double)h / ((double)d * cell->c), largest = 0;
  long count = 0;
  for (long j = 0; j < box && r >= 0; j++)
    for (long k = 0; k < box; k++) {
      long X = k - b * d, Y = j;
      double u = (a * X + b * Y) * scale, v = (a * Y - b * X) * scale;
      if (u < 0 || u >= 1 || v < 0 || v >= 1)
        continue;
      LPBYTE row = Row(&c, count++);
      if (!row) {
        r = HT_ERR_READ;
        break;
      }
      Put<short>(row, kX, (short)k);
      Put<short>(row, kY, (short)j);
      Put<double>(row, kU, u);
      Put<double>(row, kV, v);
      if (u > largest)
        largest = u;
    }
  if (r >= 0 && count != (long)cell->c * cell->v * cell->v)
    r = HT_ERR_NO_CELL;
  double offset = (1 - largest) / 2;
  for (long i = 0; r >= 0 && i < count; i++) {
    LPBYTE row = Row(&c, i);
    if (!row)
      r = HT_ERR_READ;
    else
      Put<double>(row, kSpot, HalftoneSpot(Get<double>(row, kU) + offset, Get<double>(row, kV) + offset, shape));
  }
  if (r >= 0)
    r = HtSortBySpot(&c, count);
  if (r >= 0)
    r = HtReplicateSubcells(cell, &c, matrix);
  if (r >= 0)
    r = HtOrderToThreshold(&c, cell->area);
  BufCloseRows(&c);
  return r < 0 ? r : 0;
}
