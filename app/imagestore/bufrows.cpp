/* Row cursors, row windows and row pairs: caller-owned records that hand
 * out row addresses while hiding strips, paging and conversions. Each keeps
 * the buffer's header locked and counts as one open accessor until closed.
 * Rows are handed out in place unless a conversion or a private copy is
 * asked for; only then does a scratch row exist. */
#include "bufint.h"

#include "kmrows.h"

#include <cstring>

namespace {

bool Writes(WORD mode) { return (mode & 3) == BUF_READWRITE || (mode & 3) == BUF_WRITEONLY; }

/* Steps shared by every open: the header locked, export states and the
 * recycle mark cleared, then the access begun (a pending fill settled,
 * write access counted, one more accessor, the row table tried). */
BUFHEADER *BeginAccess(short id, WORD mode, short *err) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h) {
    *err = -52;
    return nullptr;
  }
  if (h->kind == BUF_KIND_EXPORT_FILE || h->kind == BUF_KIND_EXPORT_RESIDENT)
    h->kind = BUF_KIND_PAGED;
  h->recycle = FALSE;
  h->origin = 0;
  if (h->kind == BUF_KIND_UNIFORM && Writes(mode)) {
    short r = BufMakePaged(h);
    if (r != 1) {
      BufUnlockHdr(id);
      *err = r < 0 ? r : -52;
      return nullptr;
    }
  }
  if (!h->evictFirst)
    h->keep = TRUE;
  short r = BufBeginAccess(h, (short)(mode & 3));
  if (r < 0) {
    BufUnlockHdr(id);
    *err = r;
    return nullptr;
  }
  *err = 0;
  return h;
}

void EndAccess(BUFHEADER *h) {
  BufEndAccess(h);
  if (!VmPaintMode) {
    if (!h->rowTableInUse)
      VmReleaseRowRange(h);
    BufCheckCounters(h);
    h->recycle = FALSE;
  }
  BufUnlockHdr(h->id);
}

/* The scratch row becomes what the caller sees of the current row. */
void PrepareRow(ROWCURSOR *c, const BYTE *row) {
  if (c->channel >= 0)
    RowExtractChannel(c->scratchRow, row, (WORD)c->width, c->channel, c->bytesPerPixel);
  else if (c->flags & ROWCUR_WIDEN)
    KmBitsToBytes(c->scratchRow, row, (size_t)c->width, 1);
  else
    memcpy(c->scratchRow, row, c->stride);
}

/* A converted row goes back into the buffer; private copies stay the
 * caller's own and are never written back. */
void WriteBack(ROWCURSOR *c) {
  if (c->direct || c->handedRow < 0 || !Writes(c->mode) || (c->flags & (ROWCUR_PRIVATE | ROWCUR_UNIFORM)))
    return;
  if (c->channel >= 0)
    RowInsertChannel(c->row, c->scratchRow, (WORD)c->width, c->channel, c->bytesPerPixel);
  else if (c->flags & ROWCUR_WIDEN)
    KmBytesToBits(c->row, c->scratchRow, (size_t)c->width, 0);
  c->handedRow = -1;
}

/* The lock mode of a cursor's strips: a partial row rewrite must read. */
short StripMode(const ROWCURSOR *c) {
  short m = (short)(c->mode & 3);
  return m == BUF_WRITEONLY && (c->channel >= 0 || (c->flags & ROWCUR_WIDEN)) ? BUF_READWRITE : m;
}

} // namespace

void RowExtractChannel(LPBYTE dst, const BYTE FAR *src, WORD count, short channel, short bytesPerPixel) {
  KmPick(dst, src + channel, 1, count, (unsigned)bytesPerPixel);
}

void RowInsertChannel(LPBYTE dst, const BYTE FAR *src, WORD count, short channel, short bytesPerPixel) {
  LPBYTE d = dst + channel;
  for (WORD i = 0; i < count; i++, d += bytesPerPixel)
    *d = src[i];
}

short BufOpenRows(short id, short firstRow, WORD mode, short channel, ROWCURSOR FAR *c) {
  if (!c)
    return -52;
  c->id = -1;
  short err;
  BUFHEADER *h = BeginAccess(id, mode, &err);
  if (!h)
    return err;
  if ((mode & 3) == BUF_WRITEONLY && h->fillStrip && h->materialised == 0)
    mode = (WORD)((mode & ~3) | BUF_READWRITE);
  c->stride = h->stride;
  c->strips = h->strips;
  c->rowsPerStrip = h->rowsPerStrip;
  c->rowsLast = h->rowsLast;
  c->strip = -1;
  c->mode = mode;
  c->width = h->width;
  c->height = h->height;
  c->current = firstRow;
  c->bytesPerPixel = (short)((h->bits + 7) / 8);
  c->channel = h->bits > 8 && channel >= 0 && channel < c->bytesPerPixel ? channel : -1;
  c->flags = (WORD)((h->kind == BUF_KIND_UNIFORM ? ROWCUR_UNIFORM : 0) |
                    ((mode & BUF_ROWS_WIDEN) && h->bits == 1 ? ROWCUR_WIDEN : 0) |
                    ((mode & BUF_ROWS_PRIVATE) ? ROWCUR_PRIVATE : 0));
  c->header = h;
  c->handedRow = -1;
  c->direct = c->flags == 0 && c->channel < 0;
  c->scratch = 0;
  c->scratchRow = nullptr;
  if (!c->direct) {
    DWORD size = (DWORD)c->stride + 8;
    if (c->flags & ROWCUR_WIDEN)
      size = ((DWORD)c->stride + 1) * 8;
    if (c->channel >= 0)
      size = (DWORD)c->width + 8;
    c->scratch = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 6);
    if (!c->scratch) {
      BufTrace(39);
      EndAccess(h);
      return -1;
    }
    c->scratchRow = static_cast<LPBYTE>(GlobalLock(c->scratch));
  }
  c->id = id;
  c->rowTable = FALSE;
  c->rowAddr = nullptr;
  if (c->flags & ROWCUR_UNIFORM) {
    c->row = h->valueAddr;
    PrepareRow(c, c->row);
    return 1;
  }
  BOOL table = FALSE;
  LPBYTE *rows = nullptr;
  VmBuildRowTable(h, (short)(mode & 3), &table, &rows);
  c->rowTable = table;
  c->rowAddr = rows;
  if (firstRow >= 0 && firstRow < h->height && c->rowTable) {
    c->row = c->rowAddr[firstRow];
  } else if (firstRow >= 0 && firstRow < h->height) {
    short strip = (short)(firstRow / h->rowsPerStrip);
    LPBYTE s = BufLockStripAt(h, strip, StripMode(c), &err);
    if (!s) {
      GlobalUnlock(c->scratch);
      GlobalFree(c->scratch);
      c->id = -1;
      EndAccess(h);
      return err;
    }
    c->strip = strip;
    c->stripAddr = s;
    c->stripFirst = (short)(strip * h->rowsPerStrip);
    c->row = s + (size_t)(firstRow - c->stripFirst) * c->stride;
  }
  return 1;
}

LPBYTE BufSeekRow(ROWCURSOR FAR *c, short row) {
  if (!c || c->id < 0 || row < 0 || row >= c->height)
    return nullptr;
  if (c->flags & ROWCUR_UNIFORM) {
    if (c->flags & ROWCUR_PRIVATE)
      PrepareRow(c, c->row);
    return c->scratchRow;
  }
  BUFHEADER *h = static_cast<BUFHEADER *>(c->header);
  WriteBack(c);
  short strip = (short)(row / c->rowsPerStrip);
  if (c->rowTable) {
    c->row = c->rowAddr[row];
    if (c->direct)
      return c->row;
    PrepareRow(c, c->row);
    c->handedRow = row;
    return c->scratchRow;
  }
  if (strip != c->strip) {
    short old = c->strip;
    if (old >= 0)
      BufUnlockStripAt(h, old);
    c->strip = -1;
    if (old >= 0 && h->recycle && VmFreeBlocks() == 0)
      VmRecycleBlock(h, old, strip, StripMode(c));
    short err;
    LPBYTE s = BufLockStripAt(h, strip, StripMode(c), &err);
    if (!s)
      return nullptr;
    c->strip = strip;
    c->stripAddr = s;
    c->stripFirst = (short)(strip * c->rowsPerStrip);
  }
  c->row = c->stripAddr + (size_t)(row - c->stripFirst) * c->stride;
  if (c->direct)
    return c->row;
  PrepareRow(c, c->row);
  c->handedRow = row;
  return c->scratchRow;
}

LPBYTE BufNextRow(ROWCURSOR FAR *c) {
  if (!c)
    return nullptr;
  LPBYTE p = BufSeekRow(c, c->current);
  if (p)
    c->current++;
  return p;
}

LPBYTE BufPrevRow(ROWCURSOR FAR *c) {
  if (!c)
    return nullptr;
  LPBYTE p = BufSeekRow(c, c->current);
  if (p)
    c->current--;
  return p;
}

short BufCloseRows(ROWCURSOR FAR *c) {
  if (!c || c->id < 0)
    return -52;
  BUFHEADER *h = static_cast<BUFHEADER *>(c->header);
  short r = 1;
  if (!(c->flags & ROWCUR_UNIFORM)) {
    WriteBack(c);
    if (c->strip >= 0 && !c->rowTable)
      r = BufUnlockStripAt(h, c->strip);
  }
  if (c->scratch) {
    GlobalUnlock(c->scratch);
    GlobalFree(c->scratch);
    c->scratch = 0;
  }
  BufFreePaintBlock(h);
  c->id = -1;
  EndAccess(h);
  return r;
}

short BufAdjustOpenCount(short id, short increase) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  if (increase)
    h->opens++;
  else if (h->opens > 0)
    h->opens--;
  BufUnlockHdr(id);
  return 1;
}

short BufOpenRect(short id, short firstRow, short count, WORD mode, ROWWINDOW FAR *w) {
  if (!w)
    return -52;
  w->id = -1;
  short err;
  BUFHEADER *h = BeginAccess(id, mode, &err);
  if (!h)
    return err;
  if (firstRow < 0 || firstRow >= h->height || count < 1) {
    BufTrace(56);
    EndAccess(h);
    return -52;
  }
  long n = count / h->rowsPerStrip + 2;
  if (n > h->strips)
    n = h->strips;
  if (4L * h->rowsPerStrip * n + 54 > 65536) {
    BufTrace(100);
    EndAccess(h);
    return -36;
  }
  w->table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(n * sizeof(LPBYTE)));
  if (!w->table) {
    BufTrace(77);
    EndAccess(h);
    return -1;
  }
  w->held = static_cast<LPBYTE *>(GlobalLock(w->table));
  BOOL table = FALSE;
  LPBYTE *rows = nullptr;
  VmBuildRowTable(h, (short)(mode & 3), &table, &rows);
  w->rowTable = table;
  w->rowAddr = rows;
  w->recycleCount = 0;
  if (n > 1 && !table) {
    /* Proves that n strips fit the pool at once, then keeps room for them. */
    short i = 0;
    for (; i < n; i++)
      if (!BufLockStripAt(h, i, (short)(mode & 3), &err))
        break;
    for (short j = 0; j < i; j++)
      BufUnlockStripAt(h, j);
    if (i < n) {
      BufTrace(40);
      GlobalUnlock(w->table);
      GlobalFree(w->table);
      EndAccess(h);
      return -1;
    }
    h->locked = (short)(h->locked + n);
  }
  w->reserved = n > 1 && !table ? (short)n : 0;
  w->stride = h->stride;
  w->strips = h->strips;
  w->width = h->width;
  w->height = h->height;
  w->rowsPerStrip = h->rowsPerStrip;
  w->rowsLast = h->rowsLast;
  w->current = firstRow;
  w->mode = mode;
  w->count = count;
  w->firstStrip = w->lastStrip = -1;
  w->header = h;
  w->id = id;
  return 1;
}

short BufGetRowPtrs(ROWWINDOW FAR *w, short first, LPBYTE FAR *out) {
  if (!w || w->id < 0 || !out)
    return -52;
  BUFHEADER *h = static_cast<BUFHEADER *>(w->header);
  long lo = first > 0 ? first : 0;
  long hi = (long)first + w->count - 1;
  if (hi >= w->height)
    hi = w->height - 1;
  if (lo > hi)
    lo = hi;
  if (w->rowTable) {
    for (short i = 0; i < w->count; i++) {
      long row = (long)first + i;
      out[i] = w->rowAddr[row < 0 ? 0 : row >= w->height ? w->height - 1 : row];
    }
    return 1;
  }
  short s0 = (short)(lo / w->rowsPerStrip), s1 = (short)(hi / w->rowsPerStrip);
  if (w->firstStrip < 0 || s0 < w->firstStrip || s1 > w->lastStrip) {
    /* The strips let go may lend their blocks to the ones taken next when
     * the buffer lost blocks to eviction. */
    w->recycleCount = 0;
    for (short s = w->firstStrip; s >= 0 && s <= w->lastStrip; s++) {
      BufUnlockStripAt(h, s);
      if (w->recycleCount < 16 && (s < s0 || s > s1))
        w->recyclable[w->recycleCount++] = s;
    }
    w->firstStrip = w->lastStrip = -1;
    for (short s = s0; s <= s1; s++) {
      short err;
      if (h->recycle && !h->a[s].block && w->recycleCount > 0)
        VmRecycleBlock(h, w->recyclable[--w->recycleCount], s, (short)(w->mode & 3));
      LPBYTE p = BufLockStripAt(h, s, (short)(w->mode & 3), &err);
      if (!p) {
        for (short t = s0; t < s; t++)
          BufUnlockStripAt(h, t);
        return err;
      }
      w->held[s - s0] = p;
    }
    w->firstStrip = s0;
    w->lastStrip = s1;
  }
  for (short i = 0; i < w->count; i++) {
    long row = (long)first + i;
    row = row < lo ? lo : row > hi ? hi : row;
    short s = (short)(row / w->rowsPerStrip);
    out[i] = w->held[s - w->firstStrip] + (size_t)(row - (long)s * w->rowsPerStrip) * w->stride;
  }
  return 1;
}

short BufGetRowPtrsChecked(ROWWINDOW FAR *w, short first, LPBYTE FAR *out) {
  if (w && w->id >= 0 && (long)first + w->count > w->height)
    BufTrace(57);
  return BufGetRowPtrs(w, first, out);
}

short BufNextRowPtrs(ROWWINDOW FAR *w, LPBYTE FAR *out) {
  if (!w)
    return 0;
  short r = BufGetRowPtrs(w, w->current, out);
  if (r != 1)
    return 0;
  w->current++;
  return 1;
}

short BufCloseRect(ROWWINDOW FAR *w) {
  if (!w || w->id < 0)
    return -52;
  BUFHEADER *h = static_cast<BUFHEADER *>(w->header);
  for (short s = w->firstStrip; !w->rowTable && s >= 0 && s <= w->lastStrip; s++)
    BufUnlockStripAt(h, s);
  GlobalUnlock(w->table);
  GlobalFree(w->table);
  h->locked = (short)(h->locked > w->reserved ? h->locked - w->reserved : 0);
  w->id = -1;
  EndAccess(h);
  return 1;
}

short BufOpenRowPair(short id, WORD mode, ROWPAIR FAR *p) {
  if (!p)
    return -52;
  p->id = 0;
  short err;
  BUFHEADER *h = BeginAccess(id, mode, &err);
  if (!h)
    return err;
  p->strip[0] = p->strip[1] = -1;
  BOOL table = FALSE;
  LPBYTE *rows = nullptr;
  VmBuildRowTable(h, (short)(mode & 3), &table, &rows);
  p->rowTable = table;
  p->rowAddr = rows;
  short want[2] = {0, (short)(h->strips > 1 && !table ? h->strips - 1 : -1)};
  if (table)
    want[0] = -1;
  for (int k = 0; k < 2; k++) {
    if (want[k] < 0)
      continue;
    p->data[k] = BufLockStripAt(h, want[k], (short)(mode & 3), &err);
    if (!p->data[k]) {
      if (k == 1) {
        BufTrace(43);
        BufUnlockStripAt(h, 0);
      }
      EndAccess(h);
      return err;
    }
    p->strip[k] = want[k];
    p->first[k] = (short)(want[k] * h->rowsPerStrip);
  }
  p->stride = h->stride;
  p->mode = mode;
  p->header = h;
  p->height = h->height;
  p->rowsPerStrip = h->rowsPerStrip;
  p->id = id;
  return 1;
}

short BufGetRowPair(short rowA, short rowB, LPBYTE FAR *a, LPBYTE FAR *b, ROWPAIR FAR *p) {
  if (!p || p->id <= 0)
    return -52;
  BUFHEADER *h = static_cast<BUFHEADER *>(p->header);
  short rows[2] = {rowA, rowB};
  LPBYTE *outs[2] = {a, b};
  short need[2];
  for (int k = 0; k < 2; k++) {
    rows[k] = rows[k] < 0 ? 0 : rows[k] >= p->height ? (short)(p->height - 1) : rows[k];
    need[k] = (short)(rows[k] / p->rowsPerStrip);
  }
  if (p->rowTable) {
    for (int k = 0; k < 2; k++)
      if (outs[k])
        *outs[k] = p->rowAddr[rows[k]];
    return 1;
  }
  for (int k = 0; k < 2; k++) {
    int slot = p->strip[0] == need[k] ? 0 : p->strip[1] == need[k] ? 1 : -1;
    if (slot < 0) {
      /* Refill the slot the other row does not need. */
      slot = p->strip[0] != need[1 - k] ? 0 : 1;
      if (p->strip[slot] >= 0)
        BufUnlockStripAt(h, p->strip[slot]);
      p->strip[slot] = -1;
      short err;
      LPBYTE d = BufLockStripAt(h, need[k], (short)(p->mode & 3), &err);
      if (!d)
        return err;
      p->strip[slot] = need[k];
      p->first[slot] = (short)(need[k] * p->rowsPerStrip);
      p->data[slot] = d;
    }
    if (outs[k])
      *outs[k] = p->data[slot] + (size_t)(rows[k] - p->first[slot]) * p->stride;
  }
  return 1;
}

short BufCloseRowPair(ROWPAIR FAR *p) {
  if (!p || p->id <= 0)
    return -52;
  BUFHEADER *h = static_cast<BUFHEADER *>(p->header);
  for (short s : p->strip)
    if (s >= 0)
      BufUnlockStripAt(h, s);
  p->id = 0;
  EndAccess(h);
  return 1;
}
