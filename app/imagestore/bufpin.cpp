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
  VmDropRowTable(h);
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

} // namespace

void VmPinReset(BUFHEADER *h, BUFHEADER *other, BOOL freeTables) {
  Reset(h, freeTables);
  Reset(other, freeTables);
}

/* Everything a pin took goes back: its locks, its tables and the one open
 * count it added to each buffer; other holders keep theirs. */
void VmPinRelease(BUFHEADER *m, BUFHEADER *o) {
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

namespace {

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

/* Pins one strip: a fill-equal strip takes no block. Answers whether it
 * counts against the budget, or -1 on failure. */
int PinStrip(BUFHEADER *h, short s) {
  if (h->pinFlags[s])
    return 1;
  bool fill = h->b[s].content == STRIP_FILL && h->fillAddr;
  short err;
  if (!BufLockStripAt(h, s, BUF_READ, &err))
    return -1;
  if (!fill)
    h->pinFlags[s] = 1;
  return fill ? 0 : 1;
}

/* The pin table and its run of rows with addresses. */
void Covered(BUFHEADER *h, long *first, long *end) {
  short f, e;
  VmBuildPinTable(h, &f, &e);
  *first = f < 0 ? h->height : f;
  *end = e < 0 ? h->height : e;
}

} // namespace

/* Rows of strips the pin holds point into their blocks, rows of fill-equal
 * strips at the fill strip, all others are null. The band is the run of
 * rows with addresses from the first strip that has them to the first
 * gap after it. */
void VmBuildPinTable(BUFHEADER *h, short *first, short *end) {
  *first = *end = -1;
  bool gapAfter = false;
  for (short s = 0; s < h->strips; s++) {
    LPBYTE base = nullptr;
    size_t step = h->stride;
    if (h->b[s].content == STRIP_FILL && h->fillAddr) {
      base = h->fillAddr;
      step = 0;
    } else if (h->pinFlags[s] && h->a[s].addr) {
      base = h->a[s].addr;
    }
    short rows = BufRowsIn(h, s);
    for (short j = 0; j < rows; j++)
      h->pinAddr[s * h->rowsPerStrip + j] = base ? base + j * step : nullptr;
    if (!base) {
      gapAfter = *first >= 0;
      continue;
    }
    if (*first < 0)
      *first = (short)(s * h->rowsPerStrip);
    if (!gapAfter)
      *end = (short)(s * h->rowsPerStrip + rows);
  }
}

short VmPinCovers(BUFHEADER *h, short first, short end) {
  if (!h->pinAddr || first >= end || first < 0 || end > h->height)
    return 0;
  for (short r = first; r < end; r++)
    if (!h->pinAddr[r])
      return 0;
  return 1;
}

namespace {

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
    VmPinRelease(m, o);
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
  if (end - first < c || !VmPinCovers(m, (short)first, (short)end) ||
      (o && !VmPinCovers(o, (short)first, (short)end))) {
    BufTrace(9099);
    VmPinRelease(m, o);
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
    VmPinRelease(m, o);
    return 0;
  }
  VmPinReset(m, o, FALSE);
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
  if (o)
    Covered(o, &cf, &ce);
  bool ok = !failed && VmPinCovers(m, (short)first, (short)end) && (!o || VmPinCovers(o, (short)first, (short)end));
  if (!ok) {
    BufTrace(9009);
    VmPinRelease(m, o);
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
  VmPinRelease(m, Lock(other));
  return 1;
}
