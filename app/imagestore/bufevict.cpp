/* Strip eviction: when a strip must become resident and the pool has no
 * free block, a block is taken from a resident, unlocked strip of the
 * buffer that can spare one best, after writing that strip to swap storage
 * when it is dirty. A strip whose write fails stays resident and dirty. */
#include "bufint.h"
#include "slottable.h"

#include <new>

BOOL VmPinning;

namespace {

constexpr int kListGrowth = 24;

struct Candidate {
  short id;
  long priority; /* lower goes first */
};

Candidate *gList;
int gListSize;
bool gStealing; /* re-entry guard */

bool EnsureList(int n) {
  if (n <= gListSize)
    return true;
  int size = gListSize ? gListSize : 80;
  while (size < n)
    size += kListGrowth;
  Candidate *l = new (std::nothrow) Candidate[size];
  if (!l)
    return false;
  delete[] gList;
  gList = l;
  gListSize = size;
  return true;
}

/* Buffers that may give a block in this pass, sorted by priority. Passes
 * 1 and 2 spare buffers marked keep resident. */
int Collect(int pass) {
  int placed = 0;
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0 && placed < gListSize;
       id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    bool skip = id == VmCreating || h->resident == 0 || h->kind != BUF_KIND_PAGED ||
                h->resident <= h->locked || (pass <= 2 && h->keep);
    long prio = h->evictFirst ? 0 : 1000 - (1000L * h->resident) / h->strips;
    BufUnlockHdr(id);
    if (skip)
      continue;
    int at = 0;
    while (at < placed && gList[at].priority < prio)
      at++;
    for (int j = placed; j > at; j--)
      gList[j] = gList[j - 1];
    gList[at] = {id, prio};
    placed++;
  }
  return placed;
}

/* Takes the block of one strip of h: from strip 0 upward when recent work
 * lies in the second half, else from the last strip down, so that the
 * area of recent work stays resident. */
HGLOBAL EvictOne(BUFHEADER *h) {
  bool up = h->strips / 2 < h->lastLocked;
  for (short k = 0; k < h->strips; k++) {
    short i = up ? k : (short)(h->strips - 1 - k);
    STRIPA &a = h->a[i];
    if (!a.block || h->b[i].locks)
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

HGLOBAL EvictFromList(int count) {
  for (int c = 0; c < count; c++) {
    short id = gList[c].id;
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    if (h->swapFile <= 0 && VmEnsureSwap(h) != 1) {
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

} // namespace

HGLOBAL VmStealBlock(short, BOOL allowExtra) {
  if (VmBufCount <= 0) {
    BufTrace(34);
    return 0;
  }
  if (gStealing) {
    BufTrace(36);
    return 0;
  }
  gStealing = true;
  EnsureList(VmBufCount);
  HGLOBAL b = 0;
  /* Passes 2 and 4 visit buffers on shared-file slots, which this store
   * does not make: passes 1 and 3 are the ones that can find a block. */
  for (int pass = 1; pass <= 3 && !b; pass += 2) {
    int n = Collect(pass);
    if (n)
      b = EvictFromList(n);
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
  if (h->swapFile <= 0 || h->resident == 0)
    return 0;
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
  if (h->evictFirst)
    VmEndSharesOf(h);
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
