/* The two swap files that buffers share in 64 K slots.
 *
 * The shared swap file is made at start (4 MB on a screen wider than 640
 * pixels, 3 MB otherwise) and lives until exit. A small temporary buffer
 * takes a slot for every strip at once; a buffer that can get no private
 * file is swapped lazily: a strip takes a slot out of a reserve only when
 * eviction takes its block, and the idle step reads such strips back and
 * returns their slots, so the reserve is full again for the next time.
 *
 * The overflow file holds buffers of fewer than 5 strips, which would
 * otherwise each need a file handle of their own. It is adopted from the
 * first small buffer's private file, grows by whole slots, and is deleted
 * with its last slot.
 */
#include "bufint.h"
#include <dos.h>
#include "slottable.h"

#include <cstring>

SWAPFILE VmSharedSwap;
OVERFLOWSWAPFILE VmOverflow;

namespace {

/* The lowest free slot of a map, -1 when none. */
int LowestFree(const LONG *map, int n) {
  for (int i = 0; i < n; i++)
    if (map[i] != -1)
      return i;
  return -1;
}

/* Screen width as the display reports it. */
int ScreenWidth() {
  HDC dc = GetDC(0);
  if (!dc)
    return 640;
  int w = GetDeviceCaps(dc, HORZRES);
  ReleaseDC(0, dc);
  return w;
}

} // namespace

short VmOpenSharedSwap(void) {
  SWAPFILE &s = VmSharedSwap;
  if (s.file > 0)
    return 1;
  short slots = ScreenWidth() > 640 ? 64 : 48;
  bool made = false;
  short first = slots;
  while (slots > 16 && !made) {
    DWORD bytes = (DWORD)slots * VM_SLOT_BYTES;
    made = VmCreateSwapFile(s.path, bytes, -1) == 1;
    if (!made) {
      s.path[0] = '\0';
      made = VmNewSwapFileName(s.path, bytes) == 1;
    }
    if (!made)
      slots = (short)(slots - 8);
  }
  if (slots != first)
    BufTrace(58);
  if (!made) {
    memset(&s, 0, sizeof s);
    return 1; /* no shared file: every use of it finds none */
  }
  s.slots = slots;
  for (short i = 0; i < 64; i++)
    s.map[i] = i < slots ? (LONG)i * VM_SLOT_BYTES : -1;
  s.freeSlots = slots;
  s.file = _lopen(s.path, READ_WRITE | OF_SHARE_DENY_WRITE);
  if (s.file == HFILE_ERROR)
    s.file = 0;
  s.reserveTarget = slots > 40 ? 16 : 8;
  s.reserve = s.reserveTarget;
  return 1;
}

short VmTakeSharedSlots(BUFHEADER *h) {
  SWAPFILE &s = VmSharedSwap;
  if (s.file <= 0 || s.freeSlots < h->strips) {
    BufTrace(16);
    return 0;
  }
  h->swapFile = s.file;
  VmTrackCompressedDrive(h);
  h->sharedSlots = TRUE;
  for (short i = 0; i < h->strips; i++) {
    int slot = LowestFree(s.map, s.slots);
    h->b[i].offset = s.map[slot];
    s.map[slot] = -1;
    s.freeSlots--;
  }
  return 1;
}

short VmUseLazySlots(BUFHEADER *h) {
  SWAPFILE &s = VmSharedSwap;
  if (s.file <= 0 || s.freeSlots <= 0 || s.reserve <= 0 || h->swapFile > 0) {
    BufTrace(14);
    return 0;
  }
  h->swapFile = s.file;
  h->lazySlots = TRUE;
  return 1;
}

HGLOBAL VmAssignLazySlot(BUFHEADER *h, short strip) {
  SWAPFILE &s = VmSharedSwap;
  if (s.reserve <= 0 || !h->a[strip].block || h->b[strip].locks)
    return 0;
  int slot = LowestFree(s.map, s.slots);
  if (slot < 0) {
    BufTrace(18);
    return 0;
  }
  h->b[strip].offset = s.map[slot];
  if (VmPutStrip(h, strip) != 1) {
    h->b[strip].offset = -1;
    BufTrace(95);
    return 0;
  }
  s.map[slot] = -1;
  s.freeSlots--;
  s.reserve--;
  return h->a[strip].block;
}

void VmClearLazySlots(BUFHEADER *h) {
  h->lazySlots = FALSE;
  h->swapFile = -1;
}

void VmReleaseSlot(BUFHEADER *h, short strip) {
  SWAPFILE &s = VmSharedSwap;
  LONG off = h->b[strip].offset;
  if (!(h->sharedSlots || h->lazySlots) || off < 0)
    return;
  int slot = (int)(off / VM_SLOT_BYTES);
  if (slot < s.slots && s.map[slot] == -1) {
    s.map[slot] = off;
    s.freeSlots++;
    if (h->lazySlots)
      s.reserve++;
  }
  h->b[strip].offset = -1;
}

short VmRefillSlotReserve(void) {
  SWAPFILE &s = VmSharedSwap;
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0 && s.reserve < s.reserveTarget;
       id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      return 0;
    if (h->lazySlots) {
      bool stopped = false;
      for (short i = 0; i < h->strips && !stopped; i++) {
        if (h->b[i].offset < 0)
          continue;
        if (s.reserve >= s.reserveTarget) {
          stopped = true;
          break;
        }
        if (!h->a[i].block) {
          if (VmFreeBlocks() <= 0) {
            stopped = true;
            break;
          }
          h->a[i].block = VmTakeBlock(&h->a[i].addr);
          h->resident++;
          if (VmReadStrip(h, i) != 1) {
            BufGiveBlock(h, i);
            stopped = true;
            break;
          }
        }
        VmReleaseSlot(h, i);
        h->a[i].swapState = SWAP_DIRTY;
      }
      bool anySlot = false;
      for (short i = 0; i < h->strips && !anySlot; i++)
        anySlot = h->b[i].offset >= 0;
      if (!anySlot)
        VmClearLazySlots(h);
      if (stopped) {
        BufUnlockHdr(id);
        break;
      }
    }
    BufUnlockHdr(id);
  }
  return 1;
}

short VmAdoptOverflowFile(BUFHEADER *h) {
  OVERFLOWSWAPFILE &o = VmOverflow;
  if (o.file > 0 || h->sharedSlots || h->lazySlots || h->swapFile <= 0 || !h->swapPath[0])
    return 0;
  /* The file is made to hold whole slots, reserved so that no later write
   * finds the disk full. */
  if (DosReserveFileSpace(h->swapFile, (DWORD)h->strips * VM_SLOT_BYTES) != 0)
    return 0;
  lstrcpyn(o.path, h->swapPath, sizeof o.path);
  o.file = h->swapFile;
  for (int j = 0; j < VM_OVERFLOW_SLOTS; j++)
    o.map[j] = j < h->strips ? (LONG)j * VM_SLOT_BYTES : -1;
  o.freeSlots = h->strips;
  o.usedSlots = 0;
  DWORD was = (DWORD)h->strips * h->stripBytes / 1024;
  VmConfig.usedK = (VmConfig.usedK > was ? VmConfig.usedK - was : 0) + (DWORD)h->strips * 64;
  /* The file is the overflow file's now, not the buffer's own. */
  h->swapPath[0] = '\0';
  h->swapFile = -1;
  return 1;
}

short VmUseOverflowFile(BUFHEADER *h) {
  OVERFLOWSWAPFILE &o = VmOverflow;
  if (h->sharedSlots || h->lazySlots || h->onOverflow)
    return 0;
  if (o.file <= 0 && VmAdoptOverflowFile(h) != 1)
    return 0;
  if (h->swapFile > 0)
    return 0; /* a file of its own, and the overflow file is another's */
  if (o.freeSlots < h->strips) {
    int total = o.freeSlots + o.usedSlots;
    if (!VmConfig.enable || total + h->strips > VM_OVERFLOW_SLOTS)
      return 0;
    if (VmConfig.limit && VmConfig.usedK + (DWORD)h->strips * 64 > VmConfig.maxK)
      return 0;
    BYTE drive = o.path[1] == ':' ? (BYTE)((o.path[0] & ~0x20) - 'A' + 1) : 0;
    LONG free = VmGetDiskFree(drive);
    if (free < (LONG)h->strips * VM_SLOT_BYTES + 1024)
      return 0;
    if (DosReserveFileSpace(o.file, (DWORD)(total + h->strips) * VM_SLOT_BYTES) != 0)
      return 0;
    VmConfig.usedK += (DWORD)h->strips * 64;
    for (int j = total; j < total + h->strips; j++)
      o.map[j] = (LONG)j * VM_SLOT_BYTES;
    o.freeSlots = (short)(o.freeSlots + h->strips);
  }
  for (short i = 0; i < h->strips; i++) {
    int slot = LowestFree(o.map, VM_OVERFLOW_SLOTS);
    if (slot < 0) {
      BufTrace(74);
      for (short k = 0; k < i; k++) {
        o.map[h->b[k].offset / VM_SLOT_BYTES] = h->b[k].offset;
        h->b[k].offset = -1;
        o.freeSlots++;
        o.usedSlots--;
      }
      return 0;
    }
    h->b[i].offset = o.map[slot];
    o.map[slot] = -1;
    o.freeSlots--;
    o.usedSlots++;
  }
  h->swapFile = o.file;
  h->onOverflow = TRUE;
  VmTrackCompressedDrive(h);
  return 1;
}

void VmReturnOverflowSlots(BUFHEADER *h) {
  OVERFLOWSWAPFILE &o = VmOverflow;
  for (short i = 0; i < h->strips; i++) {
    LONG off = h->b[i].offset;
    if (off < 0)
      continue;
    int slot = (int)(off / VM_SLOT_BYTES);
    if (slot >= VM_OVERFLOW_SLOTS || o.map[slot] != -1 || o.usedSlots <= 0) {
      BufTrace(75);
    } else {
      o.map[slot] = off;
      o.freeSlots++;
      o.usedSlots--;
    }
    h->b[i].offset = -1;
  }
  if (o.usedSlots < 0)
    BufTrace(76);
  if (o.usedSlots > 0 || o.file <= 0)
    return;
  _lclose(o.file);
  DWORD k = (DWORD)o.freeSlots * 64;
  VmConfig.usedK = VmConfig.usedK > k ? VmConfig.usedK - k : 0;
  VmTempRegistryOp(3, o.path);
  memset(&o, 0, sizeof o);
}

void VmCloseSwapFiles(void) {
  if (VmOverflow.file > 0) {
    _lclose(VmOverflow.file);
    VmTempRegistryOp(3, VmOverflow.path);
  }
  memset(&VmOverflow, 0, sizeof VmOverflow);
  if (VmSharedSwap.file > 0) {
    _lclose(VmSharedSwap.file);
    VmTempRegistryOp(3, VmSharedSwap.path);
  }
  memset(&VmSharedSwap, 0, sizeof VmSharedSwap);
}
