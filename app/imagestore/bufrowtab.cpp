/* Whole-buffer row tables: while every strip of a buffer is resident, one
 * table gives the address of every row, and the accessors take rows from
 * it without locking strips. The table is built on open when the pool can
 * spare the blocks, and dropped before anything moves a block (eviction,
 * fills, shares, pins). Strips reached through it carry no lock count, so
 * eviction leaves alone a buffer whose table is in use while an accessor
 * is open.
 *
 * Also here: the open count of accessors with its checks, the row range a
 * caller keeps locked, and making a buffer resident on request. */
#include "bufint.h"

#include <cstring>

namespace {

bool Writes(short mode) { return (mode & 3) == BUF_READWRITE || (mode & 3) == BUF_WRITEONLY; }

/* A fill strip no strip reads any more goes, so that it takes no memory
 * beside the table; false while it is still needed. */
bool FillStripCanGo(BUFHEADER *h) {
  if (!h->fillStrip && !h->fillPending)
    return true;
  if (h->materialised < h->strips || h->opens > 1 || h->fillPending)
    return false;
  VmFreeFillStrip(h);
  return !h->fillStrip;
}

} // namespace

void VmFreeFillStrip(BUFHEADER *h) {
  if (h->fillStrip && h->materialised >= h->strips && h->opens <= 1)
    BufDropFillStrip(h);
}

short VmBuildRowTable(BUFHEADER *h, short mode, BOOL *flag, LPBYTE **table) {
  if (flag)
    *flag = FALSE;
  if (table)
    *table = nullptr;
  if (VmPaintMode != 2 && !h->evictFirst)
    h->keep = TRUE;
  if (h->kind != BUF_KIND_PAGED && h->kind != BUF_KIND_EXPORT_FILE && h->kind != BUF_KIND_EXPORT_RESIDENT)
    return 0;
  if (!h->rowTableInUse) {
    if (h->resident < h->strips || VmSharedSwap.reserve < VmSharedSwap.reserveTarget || h->srcId ||
        h->tgtId[0] || h->tgtId[1] || h->height > 0x4000 || h->planarBlock || !FillStripCanGo(h) ||
        !VmPoolHasSpare(h->id))
      return 0;
    if (!h->rowTable) {
      h->rowTable = GlobalAlloc(GMEM_MOVEABLE, (DWORD)h->height * sizeof(LPBYTE));
      if (!h->rowTable)
        return 0;
      h->rowAddr = static_cast<LPBYTE *>(GlobalLock(h->rowTable));
    }
    for (short i = 0; i < h->strips; i++) {
      LPBYTE s = h->a[i].addr;
      if (!s || h->a[i].swapState == SWAP_SHARED) {
        BufTrace(53);
        return 0;
      }
      short rows = BufRowsIn(h, i);
      LPBYTE *row = h->rowAddr + (size_t)i * h->rowsPerStrip;
      for (short j = 0; j < rows; j++)
        row[j] = s + (size_t)j * h->stride;
    }
    h->rowTableInUse = TRUE;
    h->rowWritten = FALSE;
  }
  if (Writes(mode))
    h->rowWritten = TRUE;
  if (flag)
    *flag = TRUE;
  if (table)
    *table = h->rowAddr;
  return 1;
}

void VmDropRowTable(BUFHEADER *h) {
  if (!h->rowTableInUse)
    return;
  h->rowTableInUse = FALSE;
  if (h->opens > 0)
    BufTrace(54);
  /* Rows written through the table never passed a write lock. */
  if (h->rowWritten)
    for (short i = 0; i < h->strips; i++)
      if (h->a[i].block)
        h->a[i].swapState = SWAP_DIRTY;
  h->rowWritten = FALSE;
  VmFreeLocked(&h->rowTable, nullptr);
  h->rowAddr = nullptr;
}

LPBYTE BufLockStripFast(BUFHEADER *h, short strip, short mode, short *err) {
  if (!h->rowTableInUse)
    return BufLockStripAt(h, strip, mode, err);
  *err = 0;
  if (strip < 0 || strip >= h->strips) {
    *err = -52;
    return nullptr;
  }
  h->accesses++;
  h->lastLocked = strip;
  if (Writes(mode)) {
    h->changes++;
    h->a[strip].swapState = SWAP_DIRTY;
  }
  return h->a[strip].addr;
}

short BufBeginAccess(BUFHEADER *h, short mode) {
  if (h->resident == 0 && h->kind != BUF_KIND_UNIFORM) {
    short r = BufSettlePending(h, (short)(mode & 3));
    if (r < 0)
      return r;
  }
  if (Writes(mode)) {
    h->changes++;
    h->openedForWrite = TRUE;
  }
  h->opens++;
  VmBuildRowTable(h, mode, nullptr, nullptr);
  return 1;
}

void BufEndAccess(BUFHEADER *h) {
  if (h->opens > 0)
    h->opens--;
}

/* After an accessor closes: the counts are checked, and a target whose
 * strips all have their own copies leaves its source. Lock counts are
 * never reset here: each belongs to whoever took it, and its strip must
 * stay put until that holder unlocks. */
void BufCheckCounters(BUFHEADER *h) {
  if (h->opens < 0 || h->opens > 2)
    BufTrace(h->opens < 0 ? 41 : 42);
  if (h->resident < 0 || h->resident > h->strips)
    BufTrace(h->resident < 0 ? 21 : 20);
  if (h->opens <= 0)
    VmEndSharesIfCopied(h);
}

void VmReleaseRowRange(BUFHEADER *h) {
  if (h->rangeFirst < 0)
    return;
  for (short s = h->rangeFirst; s <= h->rangeLast; s++)
    BufUnlockStripAt(h, s);
  h->rangeFirst = h->rangeLast = -1;
}

short BufLockRowRange(short id, short first, short last, short mode) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  short r = 1;
  if (h->kind == BUF_KIND_UNIFORM || h->rowTableInUse) {
    BufUnlockHdr(id);
    return 1;
  }
  VmReleaseRowRange(h);
  if (first < last && VmBuildRowTable(h, mode, nullptr, nullptr) != 1) {
    short s0 = (short)((first > 0 ? first : 0) / h->rowsPerStrip);
    short s1 = (short)((last < h->height ? last : h->height - 1) / h->rowsPerStrip);
    for (short s = s0; s <= s1; s++) {
      short err;
      if (!BufLockStripFast(h, s, mode, &err)) {
        for (short t = s0; t < s; t++)
          BufUnlockStripAt(h, t);
        r = 0;
        break;
      }
    }
    if (r == 1) {
      h->rangeFirst = s0;
      h->rangeLast = s1;
    }
  }
  BufUnlockHdr(id);
  return r;
}

LPBYTE FAR *BufGetRowTable(short id, ROWCURSOR FAR *cursor) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return nullptr;
  LPBYTE *table = nullptr;
  VmBuildRowTable(h, cursor ? (short)(cursor->mode & 3) : BUF_READ, nullptr, &table);
  BufUnlockHdr(id);
  return table;
}

short BufMakeResident(short id, short mode) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  short r = 0;
  if (h->kind == BUF_KIND_PAGED && VmGiveAllBlocks(h) == 1)
    r = VmBuildRowTable(h, mode, nullptr, nullptr) == 1 ? 1 : 0;
  BufUnlockHdr(id);
  return r;
}
