/* Strip eviction: when a strip must become resident and the pool has no
 * free block, a block is taken from a resident, unlocked strip of the
 * buffer that can spare one best, after writing that strip to swap storage
 * when it is dirty. A strip whose write fails stays resident and dirty. */
#include "bufint.h"
#include "slottable.h"

#include <cstring>

BOOL VmPinning;
short VmPaintMode;

namespace {

constexpr short kListGrowth = 24;

HGLOBAL gListBlock;
EVICTCANDIDATE *gList;
short gListSize;
bool gStealing; /* re-entry guard */

bool GrowList(short n) {
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)n * sizeof(EVICTCANDIDATE));
  if (!b)
    return false;
  auto *l = static_cast<EVICTCANDIDATE *>(GlobalLock(b));
  if (gList) {
    memcpy(l, gList, (size_t)gListSize * sizeof(EVICTCANDIDATE));
    GlobalUnlock(gListBlock);
    GlobalFree(gListBlock);
  }
  gListBlock = b;
  gList = l;
  gListSize = n;
  return true;
}

/* Takes the block of one strip of h: from strip 0 upward when recent work
 * lies in the second half (or the buffer is lazily swapped), else from the
 * last strip down, so that the area of recent work stays resident. A lazy
 * strip first gets a slot of the reserve. */
HGLOBAL EvictOne(BUFHEADER *h) {
  bool up = h->strips / 2 < h->lastLocked || h->lazySlots;
  for (short k = 0; k < h->strips; k++) {
    short i = up ? k : (short)(h->strips - 1 - k);
    STRIPA &a = h->a[i];
    if (!a.block || h->b[i].locks)
      continue;
    if (h->lazySlots && h->b[i].offset < 0 && !VmAssignLazySlot(h, i))
      continue;
    if (VmWriteStrip(h, i) != 1) {
      BufTrace(6);
      continue;
    }
    HGLOBAL b = a.block;
    GlobalUnlock(b);
    a.block = 0;
    a.addr = nullptr;
    h->resident--;
    return b;
  }
  return 0;
}

} // namespace

short VmInitEvictList(void) { return gList || GrowList(80) ? 1 : -1; }

void VmFreeEvictList(void) {
  if (gListBlock) {
    GlobalUnlock(gListBlock);
    GlobalFree(gListBlock);
  }
  gListBlock = 0;
  gList = nullptr;
  gListSize = 0;
}

const EVICTCANDIDATE *VmCandidates(void) { return gList; }

/* Buffers that may give a block in this pass, sorted by priority. Passes
 * 1 and 2 spare buffers marked keep resident; passes 1 and 3 take plain
 * buffers, 2 and 4 lazily swapped ones. */
short VmCollectVictims(short, short pass, short listSize) {
  if (!gList)
    return 0;
  if (listSize > gListSize)
    listSize = gListSize;
  memset(gList, 0, (size_t)gListSize * sizeof(EVICTCANDIDATE));
  short placed = 0;
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0 && placed < listSize;
       id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    bool skip = id == VmCreating || (h->rowTableInUse && h->opens > 0) || h->resident == 0 ||
                h->kind != BUF_KIND_PAGED || h->resident <= h->locked || (pass <= 2 && h->keep) ||
                (h->lazySlots != 0) != (pass % 2 == 0);
    short prio = h->evictFirst || h->lazySlots ? 0 : (short)(1000 - (1000L * h->resident) / h->strips);
    BufUnlockHdr(id);
    if (skip)
      continue;
    short at = 0;
    while (at < placed && gList[at].priority < prio)
      at++;
    for (short j = placed; j > at; j--)
      gList[j] = gList[j - 1];
    gList[at] = {id, prio};
    placed++;
  }
  return placed;
}

HGLOBAL VmEvictFromList(short, short count, BOOL) {
  for (short c = 0; c < count; c++) {
    short id = gList[c].id;
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    VmDropRowTable(h);
    if (h->swapFile <= 0 && h->prefersShared && VmTakeSharedSlots(h) != 1)
      BufTrace(47);
    if (h->swapFile <= 0 && VmEnsureSwap(h, FALSE) != 1) {
      BufUnlockHdr(id);
      return 0;
    }
    HGLOBAL b = 0;
    if (!h->keep && VmFlushSomeStrips(h, 4, TRUE) > 0)
      b = VmTakeBlock(nullptr);
    if (!b)
      b = EvictOne(h);
    if (b && !h->noRecycle)
      h->recycle = TRUE;
    BufUnlockHdr(id);
    if (b)
      return b;
  }
  return 0;
}

HGLOBAL VmStealBlock(short requester, BOOL allowExtra) {
  if (VmBufCount <= 0) {
    BufTrace(34);
    return 0;
  }
  if (gStealing) {
    BufTrace(36);
    return 0;
  }
  gStealing = true;
  if (VmBufCount > gListSize)
    GrowList((short)(gListSize + kListGrowth));
  short size = VmBufCount < gListSize ? VmBufCount : gListSize;
  HGLOBAL b = 0;
  for (short pass = 1; pass <= 4 && !b; pass++) {
    short n = VmCollectVictims(requester, pass, size);
    if (n)
      b = VmEvictFromList(requester, n, allowExtra);
  }
  if (!b && allowExtra && !VmCreating && !VmPinning) {
    BufTrace(48);
    b = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT, VM_BLOCK_BYTES);
    if (!b)
      BufTrace(35);
  }
  gStealing = false;
  return b;
}

short VmGetBlockFor(BUFHEADER *h, short strip) {
  STRIPA &a = h->a[strip];
  a.block = VmTakeBlock(&a.addr);
  if (!a.block && VmPaintMode == 2 && h->resident > 0 && h->swapFile > 0 && VmStealOwnBlock(h, strip) == 1) {
    /* Painting a view that is not active reuses the buffer's own blocks. */
    h->recycle = !h->noRecycle;
    return 1;
  }
  if (!a.block) {
    a.block = VmStealBlock(h->id, TRUE);
    if (!a.block) {
      if (h->id != VmCreating && !VmPinning)
        BufTrace(33);
      return -82;
    }
    a.addr = static_cast<LPBYTE>(GlobalLock(a.block));
  }
  h->resident++;
  return 1;
}

short VmFlushSomeStrips(BUFHEADER *h, short most, BOOL giveBack) {
  if (h->swapFile <= 0 || h->lazySlots || h->resident == 0)
    return 0;
  if (most > h->strips)
    most = h->strips;
  if (most > h->resident)
    most = h->resident;
  short freed = 0;
  for (short i = 0; i < h->strips && freed < most && h->resident > h->locked; i++) {
    if (!h->a[i].block || h->b[i].locks)
      continue;
    if (VmWriteStrip(h, i) != 1)
      break;
    freed++;
    if (giveBack)
      BufGiveBlock(h, i);
  }
  return freed;
}

/* Moves the block of a strip a sequential cursor has left to the strip it
 * goes to, so that streaming through a large image keeps reusing its own
 * blocks instead of pushing other images out. */
short VmRecycleBlock(BUFHEADER *h, short from, short to, short mode) {
  if (from < 0 || to < 0 || from >= h->strips || to >= h->strips || from == to)
    return 0;
  STRIPA &f = h->a[from];
  STRIPA &t = h->a[to];
  if (!f.block || h->b[from].locks || h->b[from].offset < 0 || t.block)
    return 0;
  if (VmWriteStrip(h, from) != 1) {
    BufTrace(97);
    return 0;
  }
  t.block = f.block;
  t.addr = f.addr;
  f.block = 0;
  f.addr = nullptr;
  if (h->b[to].content == STRIP_DATA && mode != BUF_WRITEONLY) {
    short r = VmReadStrip(h, to);
    if (r != 1) {
      BufGiveBlock(h, to);
      return r;
    }
  }
  return 1;
}

short VmStealOwnBlock(BUFHEADER *h, short strip) {
  for (short i = 0; i < h->strips; i++) {
    STRIPA &a = h->a[i];
    if (i == strip || !a.block || h->b[i].locks || (h->lazySlots && h->b[i].offset < 0))
      continue;
    if (VmWriteStrip(h, i) != 1)
      continue;
    h->a[strip].block = a.block;
    h->a[strip].addr = a.addr;
    a.block = 0;
    a.addr = nullptr;
    return 1;
  }
  return -1;
}

short VmSetPaintMode(short mode) {
  VmPaintMode = mode;
  return 1;
}

short VmPoolHasSpare(short requester) {
  long spare = VmFreeBlocks();
  if (spare >= 4)
    return 1;
  if (VmPaintMode)
    return 0;
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0 && spare < 4;
       id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    if (id == requester)
      continue;
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    if (h->kind == BUF_KIND_PAGED && !(h->rowTableInUse && h->opens > 0))
      for (short i = 0; i < h->strips; i++)
        if (h->a[i].block && !h->b[i].locks)
          spare++;
    BufUnlockHdr(id);
  }
  return spare >= 4 ? 1 : 0;
}

short VmGiveAllBlocks(BUFHEADER *h) {
  if (h->rowTableInUse)
    return 1;
  if ((long)h->strips >= VmPool.blocks - 4)
    return 0;
  short was = VmCreating;
  VmCreating = h->id;
  bool all = true;
  for (short i = 0; i < h->strips && all; i++) {
    STRIPA &a = h->a[i];
    if (a.block)
      continue;
    a.block = VmTakeBlock(&a.addr);
    if (!a.block) {
      a.block = VmStealBlock(h->id, FALSE);
      if (a.block)
        a.addr = static_cast<LPBYTE>(GlobalLock(a.block));
    }
    if (!a.block) {
      all = false;
      break;
    }
    h->resident++;
    if (h->b[i].content != STRIP_FILL && VmReadStrip(h, i) != 1) {
      BufGiveBlock(h, i);
      all = false;
    }
  }
  VmCreating = was;
  return all ? 1 : 0;
}

short BufSetKeep(short id, short mode) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  if (mode == -1) {
    h->evictFirst = TRUE;
    h->keep = FALSE;
  } else if (mode) {
    h->keep = TRUE;
    h->evictFirst = FALSE;
  } else {
    h->keep = FALSE;
  }
  if (h->evictFirst) {
    VmEndSharesOf(h);
    VmDropRowTable(h);
  }
  BufUnlockHdr(id);
  return 1;
}

short BufClearAllKeep(void) {
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0; id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (h) {
      h->keep = FALSE;
      BufUnlockHdr(id);
    }
  }
  return 1;
}

short BufSetNoRecycle(short id, short flag) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  h->noRecycle = flag != 0;
  BufUnlockHdr(id);
  return 1;
}
