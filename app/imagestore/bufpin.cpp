/* Pinned bands: every row of a band of one buffer, and optionally of a
 * second one of the same height, at a fixed address at once, sliding down
 * the image band by band with an overlap. The band's strips are locked, so
 * eviction never takes them. A pin releases only the locks it took, and
 * refuses buffers that other accessors hold open. */
#include "bufint.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr short kMaxPinRows = 16384;

BUFHEADER *Lock(short id) { return id > 0 ? BufLockHdr(id) : nullptr; }

/* Unlocks the strips the pin holds; the tables stay unless asked. */
void Reset(BUFHEADER *h, bool freeTables) {
  if (!h)
    return;
  h->recycle = FALSE;
  if (h->pinFlags) {
    for (short i = 0; i < h->strips; i++)
      if (h->pinFlags[i]) {
        BufUnlockStripAt(h, i);
        h->pinFlags[i] = 0;
      }
    memset(h->pinAddr, 0, (size_t)h->height * sizeof(LPBYTE));
  }
  if (freeTables && h->pinTable) {
    GlobalUnlock(h->pinTable);
    GlobalFree(h->pinTable);
    h->pinTable = 0;
    h->pinAddr = nullptr;
    h->pinFlags = nullptr;
    h->pinFirst = h->pinEnd = -1;
  }
}

void Release(BUFHEADER *m, BUFHEADER *o) {
  for (BUFHEADER *h : {m, o}) {
    if (!h)
      continue;
    Reset(h, true);
    if (h->opens > 0)
      h->opens--;
    BufUnlockHdr(h->id);
  }
  VmPinning = FALSE;
}

bool AllocTable(BUFHEADER *h) {
  if (h->pinTable)
    return true;
  DWORD bytes = (DWORD)h->height * sizeof(LPBYTE) + (DWORD)h->strips;
  h->pinTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h->pinTable)
    return false;
  h->pinAddr = static_cast<LPBYTE *>(GlobalLock(h->pinTable));
  h->pinFlags = reinterpret_cast<BYTE *>(h->pinAddr + h->height);
  return true;
}

/* Pins one strip: a fill-equal strip points at the fill strip and takes no
 * block. Answers whether it counts against the budget, or -1 on failure. */
int PinStrip(BUFHEADER *h, short s) {
  bool fill = h->b[s].content == STRIP_FILL && h->fillAddr;
  short err;
  LPBYTE p = BufLockStripAt(h, s, BUF_READ, &err);
  if (!p)
    return -1;
  if (!fill)
    h->pinFlags[s] = 1;
  short rows = BufRowsIn(h, s);
  for (short j = 0; j < rows; j++)
    h->pinAddr[s * h->rowsPerStrip + j] = fill ? h->fillAddr : p + (size_t)j * h->stride;
  return fill ? 0 : 1;
}

/* The run of rows with addresses that starts at the first such row. */
void Covered(const BUFHEADER *h, long *first, long *end) {
  long r = 0;
  while (r < h->height && !h->pinAddr[r])
    r++;
  *first = r;
  while (r < h->height && h->pinAddr[r])
    r++;
  *end = r;
}

short StripsFor(const BUFHEADER *h, long first, long end) {
  return h ? (short)((end - 1) / h->rowsPerStrip - first / h->rowsPerStrip + 1) : 0;
}

} // namespace

short BufPinBegin(short main, short other, short bandRows, LPBYTE FAR *FAR *mainTable,
                  LPBYTE FAR *FAR *otherTable, short FAR *firstRow, short FAR *lastRow) {
  BUFHEADER *m = Lock(main);
  if (!m)
    return -52;
  BUFHEADER *o = other > 0 ? Lock(other) : nullptr;
  if ((other > 0 && !o) || m->kind != BUF_KIND_PAGED || (o && o->kind != BUF_KIND_PAGED) ||
      m->opens > 0 || (o && (o->opens > 0 || o->height != m->height))) {
    if (o)
      BufUnlockHdr(other);
    BufUnlockHdr(main);
    return -52;
  }
  for (BUFHEADER *h : {m, o}) {
    if (h && h->resident == 0 && BufSettlePending(h, BUF_READ) < 0) {
      if (o)
        BufUnlockHdr(other);
      BufUnlockHdr(main);
      return -1;
    }
  }
  m->opens++;
  if (o)
    o->opens++;
  if (m->height > kMaxPinRows || !AllocTable(m) || (o && !AllocTable(o))) {
    Release(m, o);
    return -1;
  }
  long c = bandRows < m->height ? bandRows : m->height;
  long budget = VmPool.blocks - 4;
  VmPinning = TRUE;
  short k = (short)(m->bits / 8 > 1 ? m->bits / 8 : 1);
  long counted = 0;
  short mi = 0, oi = 0;
  bool failed = false;
  /* One strip of the other buffer, then k of the main one, so that both
   * advance over about the same rows. */
  while (!failed && counted < budget) {
    bool progressed = false;
    if (o && oi < o->strips) {
      if (mi < m->strips && counted + 1 + k > budget)
        break;
      int n = PinStrip(o, oi++);
      failed = n < 0;
      counted += n > 0 ? n : 0;
      progressed = true;
    }
    for (short j = 0; j < k && !failed && mi < m->strips && counted < budget; j++) {
      int n = PinStrip(m, mi++);
      failed = n < 0;
      counted += n > 0 ? n : 0;
      progressed = true;
    }
    if (!progressed)
      break;
  }
  VmPinning = FALSE;
  m->pinBudget = (short)counted;
  if (o)
    o->pinBudget = (short)counted;
  long first, end;
  Covered(m, &first, &end);
  if (o) {
    long of, oe;
    Covered(o, &of, &oe);
    first = of > first ? of : first;
    end = oe < end ? oe : end;
  }
  if (end - first < c || end <= first) {
    BufTrace(9099);
    Release(m, o);
    return -82;
  }
  if (mainTable)
    *mainTable = m->pinAddr;
  if (otherTable)
    *otherTable = o ? o->pinAddr : nullptr;
  if (firstRow)
    *firstRow = (short)(first == 0 ? -c : first);
  if (lastRow)
    *lastRow = (short)(end == m->height ? end + c : end);
  for (BUFHEADER *h : {m, o})
    if (h) {
      h->pinFirst = (short)first;
      h->pinEnd = (short)end;
    }
  short bands = (short)((m->height + (end - first) - 1) / (end - first));
  if (o)
    BufUnlockHdr(other);
  BufUnlockHdr(main);
  return bands;
}

short BufPinNext(short main, short other, short overlap, short FAR *firstRow, short FAR *lastRow) {
  BUFHEADER *m = Lock(main);
  if (!m)
    return -1;
  BUFHEADER *o = other > 0 ? Lock(other) : nullptr;
  if (!m->pinTable || (other > 0 && (!o || !o->pinTable))) {
    if (o)
      BufUnlockHdr(other);
    BufUnlockHdr(main);
    return -1;
  }
  long pf = m->pinFirst, pe = m->pinEnd;
  if (pe >= m->height) {
    Release(m, o);
    return 0;
  }
  Reset(m, false);
  Reset(o, false);
  long c = overlap;
  long first = pe - c - 1 > 0 ? pe - c - 1 : 0;
  long end = 2 * pe - pf < m->height ? 2 * pe - pf : m->height;
  while (StripsFor(m, first, end) + StripsFor(o, first, end) > m->pinBudget && end > first) {
    end -= m->rowsPerStrip;
    if (end - first < c) {
      end = first + c;
      break;
    }
  }
  if (end > m->height)
    end = m->height;
  bool failed = false;
  VmPinning = TRUE;
  for (BUFHEADER *h : {o, m}) {
    if (!h)
      continue;
    for (short s = (short)(first / h->rowsPerStrip); !failed && s <= (end - 1) / h->rowsPerStrip; s++)
      failed = PinStrip(h, s) < 0;
  }
  VmPinning = FALSE;
  long cf, ce;
  Covered(m, &cf, &ce);
  bool ok = !failed && cf <= first && ce >= end;
  if (ok && o) {
    Covered(o, &cf, &ce);
    ok = cf <= first && ce >= end;
  }
  if (!ok) {
    BufTrace(9009);
    Release(m, o);
    return -1;
  }
  for (BUFHEADER *h : {m, o})
    if (h) {
      h->pinFirst = (short)first;
      h->pinEnd = (short)end;
    }
  if (firstRow)
    *firstRow = (short)first;
  if (lastRow)
    *lastRow = (short)(end == m->height ? end + c : end);
  if (o)
    BufUnlockHdr(other);
  BufUnlockHdr(main);
  return 1;
}

short BufPinEnd(short main, short other) {
  BUFHEADER *m = Lock(main);
  if (!m)
    return -52;
  Release(m, Lock(other));
  return 1;
}
