/* The column cache of the vertical engines: columns of a band of rows
 * gathered into a ring of contiguous column buffers several at a time,
 * and written back into the rows once the ring is full or the last
 * column is stored. Rows come from the whole-buffer row table when there
 * is one, else through the cursor. */
#include "xform.h"

#include <cstring>

namespace {

LPBYTE Row(ROWCURSOR FAR *cursor, LPBYTE FAR *rowTable, short i) {
  return rowTable ? rowTable[i] : BufSeekRow(cursor, i);
}

} // namespace

void XformColumnFetch(ROWCURSOR FAR *cursor, short rows, short columns, short p, short column, short FAR *next,
                      short ring, LPBYTE dest, LPBYTE buffers, LPBYTE FAR *rowTable) {
  const long slot = (long)rows * p;
  if (column >= *next) {
    long n = columns < ring + column - 1 ? columns - column : *next + ring - column;
    /* Never past the last column. */
    if (n > columns - column)
      n = columns - column;
    for (short i = 0; i < rows; i++) {
      const BYTE *src = Row(cursor, rowTable, i);
      if (!src)
        continue;
      for (long k = 0; k < n; k++) {
        long col = column + k;
        std::memcpy(buffers + (col % ring) * slot + (long)i * p, src + col * p, (size_t)p);
      }
    }
    *next = (short)(column + n);
  }
  std::memcpy(dest, buffers + (column % ring) * slot, (size_t)slot);
}

void XformColumnFetchByte(ROWCURSOR FAR *cursor, short rows, short columns, short column, short FAR *next, short ring,
                          LPBYTE dest, LPBYTE buffers, LPBYTE FAR *rowTable) {
  XformColumnFetch(cursor, rows, columns, 1, column, next, ring, dest, buffers, rowTable);
}

short XformColumnStore(ROWCURSOR FAR *cursor, short rows, short columns, short p, short column, short ring,
                       const BYTE FAR *source, LPBYTE buffers, LPBYTE FAR *rowTable) {
  const long slot = (long)rows * p;
  long s = column % ring;
  std::memcpy(buffers + s * slot, source, (size_t)slot);
  if (s != ring - 1 && columns - column != 1)
    return (short)(columns - column - 1);
  long k = s + 1;
  for (short i = 0; i < rows; i++) {
    LPBYTE dst = Row(cursor, rowTable, i);
    if (!dst)
      continue;
    for (long j = 0; j < k; j++)
      std::memcpy(dst + (column - k + 1 + j) * p, buffers + j * slot + (long)i * p, (size_t)p);
  }
  return rows;
}

short XformColumnStoreByte(ROWCURSOR FAR *cursor, short rows, short columns, short column, short ring,
                           const BYTE FAR *source, LPBYTE buffers, LPBYTE FAR *rowTable) {
  return XformColumnStore(cursor, rows, columns, 1, column, ring, source, buffers, rowTable);
}
