/* Combining a shape's mask into a selection mask: the one primitive behind
 * the selection modes (new, add, subtract, intersect) and the mask copies
 * of the shape tools, the wand and the Select commands. The source lies at
 * (x, y) of the destination and may hang over any of its edges; only the
 * overlap is touched, row by row through the store's cursors. */
#include "select.h"

#include "bufstore.h"

#include "msgbox.h"

namespace {

/* What a row the store could not deliver costs: its swap read error when
 * that was the cause, else no memory for the strip. */
short RowFailure(void) { return VmStats.lastSwapError == SEL_ERR_SWAPREAD ? SEL_ERR_SWAPREAD : SEL_ERR_NOMEM; }

void CombineRow(LPBYTE d, const BYTE FAR *s, int count, short operation) {
  for (int i = 0; i < count; i++) {
    BYTE a = d[i], b = s[i];
    switch (operation) {
    case MASK_ADD: d[i] = a > b ? a : b; break;
    case MASK_SUBTRACT: d[i] = a > b ? (BYTE)(a - b) : 0; break;
    case MASK_INTERSECT: d[i] = a < b ? a : b; break;
    case MASK_COPY: d[i] = b; break;
    default: d[i] = (BYTE)~b; break;
    }
  }
}

/* The part of a span [at, at + length) that lies in [0, limit): its start
 * in the destination, its start in the source and its length (<= 0 for
 * none). */
struct Span {
  int dest, source, length;
};
Span Clip(int at, int length, int limit) {
  Span s{at, 0, length};
  if (at < 0) {
    s.dest = 0;
    s.source = -at;
    s.length = length + at;
  }
  if (s.length > limit - s.dest)
    s.length = limit - s.dest;
  return s;
}

short FillRect(short dest, Span rows, Span cols, BYTE fill) {
  ROWCURSOR c;
  short r = BufOpenRows(dest, (short)rows.dest, BUF_READWRITE, -1, &c);
  if (r < 0) {
    ErrShowCode(0, r, 0, 0);
    return r;
  }
  short result = 1;
  for (int i = 0; i < rows.length; i++) {
    LPBYTE d = BufNextRow(&c);
    if (!d) {
      result = RowFailure();
      break;
    }
    for (int k = 0; k < cols.length; k++)
      d[cols.dest + k] = fill;
  }
  BufCloseRows(&c);
  return result;
}

} // namespace

short MaskCombine(short dest, short source, short width, short height, short x, short y, short operation) {
  const BYTE fill = operation == MASK_SUBTRACT ? 0 : 255;
  if (source == -1)
    operation = MASK_NEW;
  if (operation != MASK_NEW && (operation < MASK_ADD || operation > MASK_COPY) && operation != MASK_COPY_INVERTED)
    return 1;
  short dw, dh;
  short r = BufGetSize(dest, &dw, &dh, nullptr);
  if (r < 0) {
    ErrShowCode(0, r, 0, 0);
    return r;
  }
  Span rows = Clip(y, height, dh), cols = Clip(x, width, dw);
  if (rows.length <= 0 || cols.length <= 0)
    return 1;
  if (operation == MASK_NEW)
    return FillRect(dest, rows, cols, fill);

  short sw, sh;
  r = BufGetSize(source, &sw, &sh, nullptr);
  if (r < 0) {
    ErrShowCode(0, r, 0, 0);
    return r;
  }
  /* A source smaller than it was said to be is never read past. */
  if (rows.length > sh - rows.source)
    rows.length = sh - rows.source;
  if (cols.length > sw - cols.source)
    cols.length = sw - cols.source;
  if (rows.length <= 0 || cols.length <= 0)
    return 1;
  ROWCURSOR d, s;
  r = BufOpenRows(dest, (short)rows.dest, BUF_READWRITE, -1, &d);
  if (r < 0) {
    ErrShowCode(0, r, 0, 0);
    return r;
  }
  r = BufOpenRows(source, (short)rows.source, BUF_READ, -1, &s);
  if (r < 0) {
    BufCloseRows(&d);
    ErrShowCode(0, r, 0, 0);
    return r;
  }
  short result = 1;
  for (int i = 0; i < rows.length; i++) {
    LPBYTE dr = BufNextRow(&d);
    LPBYTE sr = dr ? BufNextRow(&s) : nullptr;
    if (!dr || !sr) {
      result = RowFailure();
      break;
    }
    CombineRow(dr + cols.dest, sr + cols.source, cols.length, operation);
  }
  BufCloseRows(&s);
  BufCloseRows(&d);
  return result;
}
