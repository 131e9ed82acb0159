/* The partner channel's row commands as far as the add-on libraries need
 * them: a library given buffer ids reads and writes their rows through
 * the frame window, 4356 filling the public header of a buffer at the
 * start of its buffer information block, 4363 opening a read-write row cursor on a buffer, 4365
 * handing out the current row and moving on, 4364 closing the cursor.
 * Cursors are numbered slots of a small table, so that a number fits the
 * low word of lParam. */
#include "progstandins.h"

#include "msgbox.h"

#include "bufstore.h"

namespace {

enum : WORD { CMD_BUFFERINFO = 4356, CMD_OPENROWS = 4363, CMD_CLOSEROWS = 4364, CMD_NEXTROW = 4365 };
constexpr int kCursors = 8;

struct RowSlot {
  BOOL open;
  ROWCURSOR cursor;
};
RowSlot gSlots[kCursors];

RowSlot *SlotOf(WORD number) { return number >= 1 && number <= kCursors && gSlots[number - 1].open ? &gSlots[number - 1] : nullptr; }

LRESULT Open(HWND frame, short buffer, short row) {
  int i = 0;
  while (i < kCursors && gSlots[i].open)
    i++;
  if (i == kCursors)
    return 0;
  short r = BufOpenRows(buffer, row, BUF_READWRITE, -1, &gSlots[i].cursor);
  if (r < 0) {
    ErrShowCode(frame, r, 0, 0);
    return 0;
  }
  gSlots[i].open = TRUE;
  return i + 1;
}

/* The 28-byte public header at the start of the block. */
LRESULT Info(short buffer, HGLOBAL block) {
  if (buffer <= 0 || !block || GlobalSize(block) < 28)
    return 0;
  WORD *words = (WORD *)GlobalLock(block);
  if (!words)
    return 0;
  short r = BufGetHeader(buffer, words);
  GlobalUnlock(block);
  return r > 0 ? 1 : 0;
}

} // namespace

short IacServeRows(HWND frame, WORD id, LPARAM lParam, LRESULT *result) {
  RowSlot *slot = SlotOf(LOWORD(lParam));
  switch (id) {
  case CMD_BUFFERINFO:
    *result = Info((short)LOWORD(lParam), (HGLOBAL)HIWORD(lParam));
    return 1;
  case CMD_OPENROWS:
    *result = Open(frame, (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 1;
  case CMD_CLOSEROWS:
    if (slot) {
      BufCloseRows(&slot->cursor);
      slot->open = FALSE;
    }
    *result = 1;
    return 1;
  case CMD_NEXTROW:
    *result = slot ? (LRESULT)BufNextRow(&slot->cursor) : 0;
    return 1;
  default:
    return 0;
  }
}
