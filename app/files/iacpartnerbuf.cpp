/* What the program has handed to partners: the buffers made through 4362
 * and not yet handed back (only these may become a document's or be
 * freed at a partner's word), and the row cursors it issued (a partner
 * gives back the cursor's number, which is looked up here, so that a
 * number never issued or already closed reaches no cursor). A buffer is
 * the session's of the companion that ran when it was made (none
 * outside a companion session). */
#include "iac.h"

#include "msgbox.h"

namespace {

constexpr int kBuffers = 32;
constexpr int kCursors = 16;
/* Cursor numbers start here, so that a small number or a buffer id given
 * in its place is no cursor. */
constexpr WORD kCursorBase = 0x4C00;

struct PartnerBuffer {
  short id;       /* 0 free slot */
  HWND session;   /* the companion running when it was made, 0 none */
};
PartnerBuffer gBuffers[kBuffers];

struct IssuedCursor {
  BOOL open;
  ROWCURSOR cursor;
};
IssuedCursor gCursors[kCursors];

PartnerBuffer *FindBuffer(short id) {
  if (id <= 0)
    return nullptr;
  for (PartnerBuffer &b : gBuffers)
    if (b.id == id)
      return &b;
  return nullptr;
}

BOOL Remember(short id) {
  for (PartnerBuffer &b : gBuffers)
    if (b.id == 0) {
      b = PartnerBuffer{id, IacCompanionWindow};
      return TRUE;
    }
  return FALSE;
}

} // namespace

short IacPartnerCreateBuffer(short bits, short width, short height) {
  if ((bits != 1 && bits != 8 && bits != 24 && bits != 32) || width <= 0 || height <= 0)
    return IAC_ERR_INVALID;
  short id = BufCreate(bits, width, height, 1, 4, 0);
  if (id <= 0)
    return id < 0 ? id : IAC_ERR_NOMEM;
  if (!Remember(id)) {
    BufFree(id);
    return IAC_ERR_NOMEM;
  }
  return id;
}

BOOL IacPartnerOwnsBuffer(short buffer) {
  PartnerBuffer *b = FindBuffer(buffer);
  return b && b->session == IacCompanionWindow && BufGetInfo(buffer, 0) > 0;
}


void IacPartnerAdoptBuffer(short buffer) {
  if (buffer > 0 && !FindBuffer(buffer))
    Remember(buffer);
}

void IacCursorsCloseFor(short buffer) {
  for (IssuedCursor &c : gCursors)
    if (c.open && c.cursor.id == buffer) {
      BufCloseRows(&c.cursor);
      c.open = FALSE;
    }
}

void IacPartnerReleaseBuffer(short buffer) {
  if (PartnerBuffer *b = FindBuffer(buffer)) {
    IacCursorsCloseFor(buffer);
    b->id = 0;
  }
}

void IacPartnerFreeBuffer(short buffer) {
  IacCursorsCloseFor(buffer);
  IacPartnerReleaseBuffer(buffer);
  BufFree(buffer);
}

void IacPartnerFreeBuffers(void) {
  for (PartnerBuffer &b : gBuffers)
    if (b.id > 0 && b.session == IacCompanionWindow)
      IacPartnerFreeBuffer(b.id);
}

LRESULT IacCursorOpen(HWND frame, short buffer, short row) {
  int i = 0;
  while (i < kCursors && gCursors[i].open)
    i++;
  if (i == kCursors)
    return 0;
  short r = buffer > 0 ? BufOpenRows(buffer, row, BUF_READWRITE, -1, &gCursors[i].cursor) : IAC_ERR_INVALID;
  if (r < 0 || r == 0) {
    ErrShowCode(frame, r < 0 ? r : IAC_ERR_INVALID, 0, 0);
    return 0;
  }
  gCursors[i].open = TRUE;
  return kCursorBase + i;
}

ROWCURSOR FAR *IacCursorFind(WORD handle) {
  if (handle < kCursorBase || handle >= kCursorBase + kCursors)
    return nullptr;
  IssuedCursor &c = gCursors[handle - kCursorBase];
  return c.open ? &c.cursor : nullptr;
}

short IacCursorClose(WORD handle) {
  ROWCURSOR FAR *c = IacCursorFind(handle);
  if (!c)
    return 0;
  BufCloseRows(c);
  gCursors[handle - kCursorBase].open = FALSE;
  return 1;
}

short IacCursorCount(void) {
  short n = 0;
  for (const IssuedCursor &c : gCursors)
    n += c.open ? 1 : 0;
  return n;
}
