/* The strip lock: pages a strip in, keeps it resident while locked, and
 * keeps copy-on-write shares and the lazy fill right. */
#include "bufint.h"

#include <cstdint>
#include <cstring>

namespace {

LPBYTE LockError(short code) { return reinterpret_cast<LPBYTE>((uintptr_t)(WORD)code); }

/* The strip of a uniform buffer: its value row repeated, built on first use. */
LPBYTE UniformStrip(BUFHEADER *h) {
  if (!h->tempAddr) {
    h->tempStrip = GlobalAlloc(GMEM_MOVEABLE, (DWORD)h->stripBytes + 6);
    if (!h->tempStrip)
      return nullptr;
    h->tempAddr = static_cast<LPBYTE>(GlobalLock(h->tempStrip));
    for (short r = 0; r < h->rowsPerStrip; r++)
      memcpy(h->tempAddr + (size_t)r * h->stride, h->valueAddr, h->stride);
  }
  return h->tempAddr;
}

/* While a view is painted and the pool is full, a swapped-out strip is
 * read into the buffer's own temporary block instead of pushing another
 * image's strip out. Null when the read fails: the normal path follows. */
LPBYTE PaintRead(BUFHEADER *h, short strip) {
  if (!h->paintBlock) {
    h->paintBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT, (DWORD)h->stripBytes + 8);
    if (!h->paintBlock)
      return nullptr;
    h->paintAddr = static_cast<LPBYTE>(GlobalLock(h->paintBlock));
  }
  LONG off = h->b[strip].offset, n = (LONG)BufStripSize(h, strip);
  if (_llseek(h->swapFile, off, 0) != off || VmReadBlock(h->swapFile, h->paintAddr, n) != n) {
    BufTrace(91);
    return nullptr;
  }
  VmStats.bytesIn += n;
  return h->paintAddr;
}

} // namespace

void BufFreePaintBlock(BUFHEADER *h) { VmFreeLocked(&h->paintBlock, &h->paintAddr); }

LPBYTE BufLockStripAt(BUFHEADER *h, short strip, short mode, short *err) {
  *err = 0;
  const bool replace = mode == BUF_REPLACE;
  if (replace)
    mode = BUF_WRITEONLY;
  if (strip < 0 || strip >= h->strips) {
    *err = -52;
    return nullptr;
  }
  if (h->kind == BUF_KIND_UNIFORM) {
    if (mode == BUF_READ) {
      LPBYTE p = UniformStrip(h);
      if (!p)
        *err = -1;
      return p;
    }
    /* Writes to one value would be lost: the buffer becomes paged first. */
    short r = BufMakePaged(h);
    if (r != 1) {
      *err = r < 0 ? r : -52;
      return nullptr;
    }
  }
  if (h->fillPending) {
    short r = BufSettlePending(h, mode);
    if (r < 0) {
      *err = r;
      return nullptr;
    }
  }
  STRIPA &a = h->a[strip];
  STRIPB &b = h->b[strip];
  if (mode == BUF_READ && b.content == STRIP_FILL)
    return h->fillAddr;
  h->lastLocked = strip;
  h->accesses++;
  if (mode != BUF_READ)
    h->changes++;
  /* Only reads: what is written there would be lost with the block. */
  if (!a.block && VmPaintMode && mode == BUF_READ && VmFreeBlocks() == 0 && !(b.content & STRIP_PLANAR) &&
      a.swapState == SWAP_CLEAN && !h->tgtId[0] && !h->tgtId[1] && h->swapFile > 0 && b.offset >= 0) {
    LPBYTE p = PaintRead(h, strip);
    if (p)
      return p;
  }
  if (!a.block) {
    short r = VmGetBlockFor(h, strip);
    if (r != 1) {
      *err = r;
      return nullptr;
    }
    if (mode != BUF_WRITEONLY && b.content != STRIP_FILL) {
      r = VmReadStrip(h, strip);
      if (r != 1) {
        /* The block holds no good copy: the strip stays swapped out. */
        BufGiveBlock(h, strip);
        *err = r;
        return nullptr;
      }
    }
  }
  if (b.content & STRIP_PLANAR) {
    short r = BufConvertPlanarStrip(h, strip);
    if (r != 1) {
      *err = r;
      return nullptr;
    }
  } else if (b.content == STRIP_FILL) {
    if (mode != BUF_WRITEONLY)
      memcpy(a.addr, h->fillAddr, BufStripSize(h, strip));
    b.content = STRIP_DATA;
    h->materialised++;
    a.swapState = SWAP_DIRTY;
  }
  if (b.locks == 0)
    h->locked++;
  b.locks++;
  if (a.swapState == SWAP_SHARED && replace) {
    a.swapState = SWAP_DIRTY;
  } else if (a.swapState == SWAP_SHARED) {
    short r = VmMaterialiseShared(h, strip);
    if (r != 1) {
      b.locks--;
      if (b.locks == 0)
        h->locked--;
      BufGiveBlock(h, strip);
      *err = r < 0 ? r : -53;
      return nullptr;
    }
  } else if (mode != BUF_READ && (h->tgtId[0] || h->tgtId[1])) {
    VmCopyFromParent(h, strip);
  }
  if (mode != BUF_READ)
    a.swapState = SWAP_DIRTY;
  return a.addr;
}

short BufUnlockStripAt(BUFHEADER *h, short strip) {
  if (strip < 0 || strip >= h->strips)
    return -52;
  if (h->kind == BUF_KIND_UNIFORM)
    return 1;
  STRIPB &b = h->b[strip];
  if (h->a[strip].block && b.locks > 0) {
    b.locks--;
    if (b.locks == 0)
      h->locked--;
  }
  return 1;
}

short BufLockError(const void FAR *lock) {
  uintptr_t v = reinterpret_cast<uintptr_t>(lock);
  return v <= 0xFFFF ? (short)(WORD)v : 0;
}

LPBYTE BufLockStrip(short id, short strip, short mode) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return LockError(-52);
  short err;
  LPBYTE p = BufLockStripAt(h, strip, mode, &err);
  BufUnlockHdr(id);
  return p ? p : LockError(err ? err : -53);
}

short BufUnlockStrip(short id, short strip) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short r = BufUnlockStripAt(h, strip);
  BufUnlockHdr(id);
  return r;
}

LPBYTE BufCachedLockStrip(short id, short strip, short mode, STRIPCACHE FAR *cache) {
  if (!cache)
    return LockError(-52);
  if (cache->id == id && cache->strip >= 0)
    BufUnlockStrip(id, cache->strip);
  LPBYTE p = BufLockStrip(id, strip, mode);
  cache->id = id;
  cache->strip = BufLockError(p) ? -1 : strip;
  return p;
}

short BufCachedUnlock(short id, STRIPCACHE FAR *cache) {
  if (!cache || cache->id != id)
    return -52;
  short r = cache->strip >= 0 ? BufUnlockStrip(id, cache->strip) : 1;
  cache->strip = -1;
  return r;
}
