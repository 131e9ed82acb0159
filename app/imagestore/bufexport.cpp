/* Swap storage seen from outside: preparing a buffer so that a partner
 * program can read its pixels from the private swap file, and the idle
 * write-back that leaves clean strips for eviction to drop. */
#include "bufint.h"
#include "slottable.h"
#include "standins.h"
#include "status.h"

short BufPrepareExternal(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short r = 1;
  if (h->kind == BUF_KIND_UNIFORM) {
    r = -52;
  } else if (h->kind == BUF_KIND_EXPORT_FILE || h->kind == BUF_KIND_EXPORT_RESIDENT) {
    BufTrace(50);
  } else if (h->resident == h->strips) {
    h->kind = BUF_KIND_EXPORT_RESIDENT;
  } else if (h->lazySlots) {
    BufTrace(51);
    r = -1;
  } else if (h->swapFile > 0 && h->swapPath[0]) {
    /* Every strip goes to the file: dirty ones are written, fill-equal and
     * shared ones get their content first. */
    for (short i = 0; i < h->strips && r == 1; i++) {
      STRIPA &a = h->a[i];
      if (!a.block && (h->b[i].content == STRIP_FILL || a.swapState == SWAP_SHARED ||
                       a.swapState == SWAP_NONE)) {
        short err;
        if (!BufLockStripAt(h, i, BUF_READWRITE, &err)) {
          r = err;
          break;
        }
        BufUnlockStripAt(h, i);
      }
      if (a.block)
        r = VmWriteStrip(h, i);
    }
    if (r == 1)
      h->kind = BUF_KIND_EXPORT_FILE;
    else
      BufTrace(98);
  } else {
    BufTrace(52);
    r = -53;
  }
  BufUnlockHdr(id);
  return r;
}

short BufClearExternal(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  if (h->kind == BUF_KIND_EXPORT_FILE || h->kind == BUF_KIND_EXPORT_RESIDENT)
    h->kind = BUF_KIND_PAGED;
  BufUnlockHdr(id);
  return 1;
}

short BufGetSwapPath(short id, LPSTR out) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short r = h->kind == BUF_KIND_UNIFORM ? -52 : 1;
  if (r == 1 && out)
    lstrcpy(out, h->swapPath);
  BufUnlockHdr(id);
  return r;
}

short BufGetHeaderAndSwapPath(short id, LPBYTE out) {
  if (!out)
    return -52;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  /* Written word by word, little-endian, as partner programs read it. */
  const WORD *words = reinterpret_cast<const WORD *>(h);
  for (int i = 0; i < 14; i++) {
    WORD w = i == 13 ? 0 : words[i];
    out[2 * i] = LOBYTE(w);
    out[2 * i + 1] = HIBYTE(w);
  }
  if (h->kind != BUF_KIND_UNIFORM)
    lstrcpy(reinterpret_cast<LPSTR>(out + 36), h->swapPath);
  BufUnlockHdr(id);
  return 1;
}

short VmIdleFlush(void) {
  if (VmPool.changed) {
    VmPool.changed = FALSE;
    StatusRefresh();
  }
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0; id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    if (h->swapFile > 0 && !h->lazySlots && h->resident > 0 && h->openedForWrite) {
      for (short i = 0; i < h->strips; i++) {
        if (h->a[i].block && !h->b[i].locks && h->a[i].swapState == SWAP_DIRTY) {
          VmWriteStrip(h, i);
          if (i == h->strips - 1)
            h->openedForWrite = FALSE;
          BufUnlockHdr(id);
          return 1;
        }
      }
    }
    BufUnlockHdr(id);
  }
  return 1;
}
