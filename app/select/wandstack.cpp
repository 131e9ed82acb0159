/* The seed fill's explicit stack of spans, kept in an 8-bit image buffer
 * of 30,720-byte rows (2,048 records of 15 bytes each) so that a region of
 * any size fills without a deep call stack. The buffer doubles when full
 * (a copy of every row each time it grows by one row would be quadratic),
 * up to the store's limit of 16,384 rows; past it a push answers -81. */
#include "wandint.h"

#include <cstring>

LONG WandSpanLimit = WAND_SPAN_MAX_RECORDS;
LONG WandSpanPushes;

namespace {

const short STACK_OK = 1, STACK_NOROW = -1, STACK_OVERFLOW = -81;

struct SpanStack {
  short id;       /* buffer, 0 none */
  ROWCURSOR rows;
  LPBYTE FAR *table;
  LONG capacity;  /* records */
  LONG count;
  short rowCount;
};
SpanStack Stack;

LPBYTE RowOf(LONG record) {
  const short row = (short)(record / WAND_SPAN_ROW_RECORDS);
  LPBYTE p = Stack.table ? Stack.table[row] : BufSeekRow(&Stack.rows, row);
  return p ? p + (record % WAND_SPAN_ROW_RECORDS) * 15 : nullptr;
}

short OpenRows(short id) {
  short r = BufOpenRows(id, 0, BUF_READWRITE, -1, &Stack.rows);
  if (r < 0)
    return r;
  Stack.table = BufGetRowTable(id, &Stack.rows);
  return STACK_OK;
}

/* A buffer of rows rows holding the old rows' records. */
short Grow() {
  const LONG limitRows = (WandSpanLimit + WAND_SPAN_ROW_RECORDS - 1) / WAND_SPAN_ROW_RECORDS;
  LONG rows = (LONG)Stack.rowCount * 2;
  if (rows > limitRows)
    rows = limitRows;
  if (rows <= Stack.rowCount)
    return STACK_OVERFLOW;
  short id = BufCreate(8, WAND_SPAN_ROW_BYTES, (short)rows, 1, 2, 0);
  if (id <= 0)
    return id < 0 ? id : STACK_NOROW;
  ROWCURSOR to;
  short r = BufOpenRows(id, 0, BUF_READWRITE, -1, &to);
  if (r < 0) {
    BufFree(id);
    return r;
  }
  for (short y = 0; y < Stack.rowCount && r >= 0; y++) {
    LPBYTE from = Stack.table ? Stack.table[y] : BufSeekRow(&Stack.rows, y);
    LPBYTE dst = from ? BufSeekRow(&to, y) : nullptr;
    if (!dst)
      r = STACK_NOROW;
    else
      memcpy(dst, from, WAND_SPAN_ROW_BYTES);
  }
  BufCloseRows(&to);
  if (r < 0) {
    BufFree(id);
    return r;
  }
  BufCloseRows(&Stack.rows);
  BufFree(Stack.id);
  Stack.id = id;
  Stack.rowCount = (short)rows;
  Stack.capacity = rows * WAND_SPAN_ROW_RECORDS;
  if (Stack.capacity > WandSpanLimit)
    Stack.capacity = WandSpanLimit;
  r = OpenRows(id);
  if (r < 0) {
    BufFree(id);
    Stack.id = 0;
  }
  return r;
}

} // namespace

short WandSpanStackInit(void) {
  Stack.count = 0;
  Stack.rowCount = 1;
  Stack.capacity = WAND_SPAN_ROW_RECORDS < WandSpanLimit ? WAND_SPAN_ROW_RECORDS : WandSpanLimit;
  WandSpanPushes = 0;
  Stack.id = BufCreate(8, WAND_SPAN_ROW_BYTES, 1, 1, 2, 0);
  if (Stack.id <= 0) {
    short r = Stack.id;
    Stack.id = 0;
    return r < 0 ? r : STACK_NOROW;
  }
  short r = OpenRows(Stack.id);
  if (r < 0) {
    BufFree(Stack.id);
    Stack.id = 0;
  }
  return r;
}

short WandSpanPush(const WANDSPAN FAR *span, BYTE resume) {
  if (!Stack.id)
    return STACK_NOROW;
  if (Stack.count + 1 > Stack.capacity) {
    short r = Grow();
    if (r < 0)
      return r;
  }
  LPBYTE p = RowOf(Stack.count);
  if (!p)
    return STACK_NOROW;
  memcpy(p, span, 14);
  p[14] = resume;
  Stack.count++;
  WandSpanPushes++;
  return STACK_OK;
}

short WandSpanPop(WANDSPAN FAR *span, BYTE FAR *resume) {
  if (Stack.count == 0) {
    *resume = 0;
    return STACK_OK;
  }
  LPBYTE p = RowOf(--Stack.count);
  if (!p) {
    *resume = 0xFF;
    return STACK_OK;
  }
  memcpy(span, p, 14);
  *resume = p[14];
  return STACK_OK;
}

void WandSpanStackFree(void) {
  if (!Stack.id)
    return;
  BufCloseRows(&Stack.rows);
  BufFree(Stack.id);
  Stack.id = 0;
  Stack.table = nullptr;
}
