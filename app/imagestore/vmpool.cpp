/* The strip pool: a fixed number of 65,504-byte blocks taken from the
 * system once and then handed out to strips and taken back by the store
 * itself. A resident strip owns exactly one block.
 *
 * The pool has its full size from the start, but a new pool takes each
 * block from the system only when it is first handed out: a pool sized to
 * the machine's memory holds thousands of blocks, and taking them all
 * before the first window is shown would make every start pay for images
 * it may never open. A free entry not yet taken holds kUnmade. */
#include "bufint.h"
#include "msgbox.h"
#include "standins.h"

#include <cstring>

STRIPPOOL VmPool;

namespace {

constexpr DWORD kMinPoolBytes = 0x60000;     /* below this no pool is made */
constexpr long kMinTable = 8192;
/* Block indices are 16-bit: the pool never outgrows a signed word. */
constexpr long kMaxBlocks = 0x7FFF;
/* A free entry whose block is not yet taken; handles below 0x20 are never
 * issued. */
const HGLOBAL kUnmade = (HGLOBAL)1;

HGLOBAL NewBlock() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT, VM_BLOCK_BYTES); }

/* The system has no block left for an entry not yet taken: the pool keeps
 * the blocks it has, in their order, and N becomes their number. */
void DropUnmade() {
  long n = 0;
  for (long i = 0; i < VmPool.blocks; i++)
    if (VmPool.entries[i] != kUnmade)
      VmPool.entries[n++] = VmPool.entries[i];
  for (long i = n; i < VmPool.blocks; i++)
    VmPool.entries[i] = 0;
  VmPool.blocks = n;
}

/* A table of at least n entries keeping the old ones; false when none. */
bool GrowTable(long n) {
  if (n <= VmPool.capacity)
    return true;
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)n * sizeof(HGLOBAL));
  if (!t)
    return false;
  HGLOBAL *e = static_cast<HGLOBAL *>(GlobalLock(t));
  if (VmPool.entries) {
    memcpy(e, VmPool.entries, (size_t)VmPool.capacity * sizeof(HGLOBAL));
    GlobalUnlock(VmPool.table);
    GlobalFree(VmPool.table);
  }
  VmPool.table = t;
  VmPool.entries = e;
  VmPool.capacity = n;
  return true;
}

} // namespace

LONG VmEstimatePool(void) {
  long long free = GetFreeSpace(0);
  if (VmPool.table)
    free += (long long)VmPool.blocks * VM_BLOCK_BYTES;
  long long margin = free / 5 > 0x400000 ? free / 5 : 0x400000;
  long long size = (free - margin) & ~0xFFFFLL;
  if (size < 8 * 0x10000)
    size = 8 * 0x10000;
  if (size > (long long)kMaxBlocks * VM_BLOCK_BYTES)
    size = ((long long)kMaxBlocks * VM_BLOCK_BYTES) & ~0xFFFFLL;
  return (LONG)size;
}

short VmPoolCreate(void) {
  if (VmPool.table)
    return 1;
  DWORD bytes = VmConfig.poolBlocks > 0 ? (DWORD)(VmConfig.poolBlocks * VM_BLOCK_BYTES)
                                        : (DWORD)VmEstimatePool();
  if (bytes < kMinPoolBytes) {
    BufTrace(31);
    return -1;
  }
  long n = (long)(bytes / VM_BLOCK_BYTES);
  if (n > kMaxBlocks)
    n = kMaxBlocks;
  if (!GrowTable(n > kMinTable ? n : kMinTable)) {
    BufTrace(31);
    return -1;
  }
  VmPool.ram = (LONG)bytes;
  /* The first block is taken now, so that a system with none to give
   * leaves the program without a pool as before; the rest on first use. */
  VmPool.entries[0] = NewBlock();
  for (long i = 1; i < n; i++)
    VmPool.entries[i] = kUnmade;
  VmPool.blocks = n;
  VmPool.inUse = 0;
  VmPool.hint = 0;
  if (!VmPool.entries[0]) {
    GlobalUnlock(VmPool.table);
    GlobalFree(VmPool.table);
    VmPool = STRIPPOOL{};
    BufTrace(32);
    return -1;
  }
  return 1;
}

HGLOBAL VmTakeBlock(LPBYTE *addr) {
  if (!VmPool.table)
    return 0;
  for (long i = VmPool.hint; i < VmPool.blocks; i++) {
    HGLOBAL b = VmPool.entries[i];
    if (!b)
      continue;
    if (b == kUnmade && (b = NewBlock()) == 0) {
      /* Entries below the hint are all handed out and stay in place. */
      DropUnmade();
      i = VmPool.hint - 1;
      continue;
    }
    VmPool.hint = i;
    VmPool.entries[i] = 0;
    VmPool.inUse++;
    VmPool.changed = TRUE;
    if (addr)
      *addr = static_cast<LPBYTE>(GlobalLock(b));
    return b;
  }
  VmPool.hint = VmPool.blocks;
  return 0;
}

short VmReturnBlock(HGLOBAL block, BOOL unlock) {
  if (!block)
    return 0;
  if (unlock)
    GlobalUnlock(block);
  if (VmPool.inUse <= 0) {
    GlobalFree(block); /* a last-resort block from outside the pool */
    return 1;
  }
  for (long i = 0; i < VmPool.blocks; i++) {
    if (VmPool.entries[i])
      continue;
    VmPool.entries[i] = block;
    VmPool.inUse--;
    VmPool.changed = TRUE;
    if (i < VmPool.hint)
      VmPool.hint = i;
    return 1;
  }
  GlobalFree(block);
  return 1;
}

long VmFreeBlocks(void) { return VmPool.table ? VmPool.blocks - VmPool.inUse : 0; }

short VmResizePool(long target, BOOL report) {
  if (target <= 0)
    return 0;
  if (target > kMaxBlocks)
    target = kMaxBlocks;
  VmPool.hint = 0;
  short r = VmPoolCreate();
  if (r < 0)
    return r;
  if (target == VmPool.blocks)
    return 1;
  if (target < VmPool.blocks) {
    long toGo = VmPool.blocks - target;
    long gone = 0;
    /* Free blocks the lazy-slot reserve may need to be read back into
     * stay; what must go beyond them comes by eviction. */
    long held = VmSharedSwap.reserveTarget - VmSharedSwap.reserve;
    long atOnce = VmPool.blocks - (held < 4 ? held : 4) - VmPool.inUse;
    for (long i = 0; i < VmPool.blocks && gone < toGo && gone < atOnce; i++) {
      if (VmPool.entries[i]) {
        if (VmPool.entries[i] != kUnmade)
          GlobalFree(VmPool.entries[i]);
        VmPool.entries[i] = 0;
        gone++;
      }
    }
    /* Entries emptied above are no longer counted in use; blocks taken by
     * eviction leave the count of those in use. */
    long inUse = VmPool.inUse;
    while (gone < toGo) {
      HGLOBAL b = VmStealBlock(0, FALSE);
      if (!b) {
        if (report)
          ErrShowCode(0, -2, 0, 0);
        break;
      }
      GlobalFree(b);
      inUse--;
      gone++;
    }
    /* Compact: the free blocks left move to the bottom of the table. */
    long lo = 0, hi = VmPool.blocks - 1;
    while (lo < hi) {
      if (VmPool.entries[lo]) {
        lo++;
      } else if (!VmPool.entries[hi]) {
        hi--;
      } else {
        VmPool.entries[lo++] = VmPool.entries[hi];
        VmPool.entries[hi--] = 0;
      }
    }
    VmPool.blocks -= gone;
    VmPool.inUse = inUse;
  } else {
    if (!GrowTable(target)) {
      if (report)
        ErrShowCode(0, -1, 0, 0);
      return 1;
    }
    /* New blocks go above the free ones, handed-out entries stay 0. */
    while (VmPool.blocks < target) {
      HGLOBAL b = NewBlock();
      if (!b) {
        if (report)
          MsgBoxById(0, 5842, (LPARAM)((long)VmPool.blocks * 64), 0);
        break;
      }
      VmPool.entries[VmPool.blocks++] = b;
    }
  }
  VmPool.hint = 0;
  VmPool.changed = TRUE;
  VmWritePoolSize();
  return 1;
}

short VmResizePoolKb(long kilobytes, BOOL report) { return VmResizePool((kilobytes + 63) / 64, report); }

short VmMemoryFit(long blocks) {
  long cap = VmEstimatePool() / 0x10000;
  if (VmPool.table && cap > VmPool.blocks)
    cap = VmPool.blocks;
  if (cap >= 2 * blocks)
    return 1;
  return cap >= blocks ? 2 : 0;
}

short VmTrimPool(void) {
  const long long kFloor = 2 * 1024 * 1024;
  long long free = GetFreeSpace(0);
  if (!VmPool.table || free >= kFloor)
    return 1;
  long target = VmPool.blocks - (long)((kFloor - free + 0xFFFF) / 0x10000);
  if (target >= 16)
    VmResizePool(target, FALSE);
  return 1;
}

short VmShrinkPool(void) {
  if (VmPool.blocks < 16)
    return 0;
  BufTrace(12);
  return VmResizePool(VmPool.blocks - 4, FALSE);
}

void VmFreePool(void) {
  if (!VmPool.table)
    return;
  for (long i = 0; i < VmPool.blocks; i++)
    if (VmPool.entries[i] && VmPool.entries[i] != kUnmade)
      GlobalFree(VmPool.entries[i]);
  GlobalUnlock(VmPool.table);
  GlobalFree(VmPool.table);
  VmPool = STRIPPOOL{};
}
