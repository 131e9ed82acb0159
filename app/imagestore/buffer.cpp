/* Image buffers: creation and release, the header accessors, the lazy fill
 * and uniform buffers. */
#include "bufint.h"
#include "rowops.h"
#include "slottable.h"
#include "viewctl.h"

#include "kmrows.h"

#include <cstring>
#include <ctime>
#include <initializer_list>

BOOL VmTempBuffers;
short VmCreating;
short VmBufCount;

namespace {

LPBYTE AllocLocked(DWORD bytes, HGLOBAL *h, bool zero) {
  *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT | (zero ? GMEM_ZEROINIT : 0), bytes);
  return *h ? static_cast<LPBYTE>(GlobalLock(*h)) : nullptr;
}

/* Strip tables A and B for every strip; false when there is no memory. */
bool AllocTables(BUFHEADER *h) {
  LPBYTE a = AllocLocked((DWORD)h->strips * sizeof(STRIPA), &h->tableA, true);
  LPBYTE b = AllocLocked((DWORD)h->strips * sizeof(STRIPB), &h->tableB, true);
  if (!a || !b) {
    VmFreeLocked(&h->tableA, nullptr);
    VmFreeLocked(&h->tableB, nullptr);
    return false;
  }
  h->a = reinterpret_cast<STRIPA *>(a);
  h->b = reinterpret_cast<STRIPB *>(b);
  for (short i = 0; i < h->strips; i++) {
    h->b[i].content = STRIP_DATA;
    h->b[i].offset = -1;
  }
  return true;
}

void FreeTables(BUFHEADER *h) {
  VmFreeLocked(&h->tableA, nullptr);
  VmFreeLocked(&h->tableB, nullptr);
  h->a = nullptr;
  h->b = nullptr;
}

/* Takes pool blocks for the strips of a new paged buffer, or swap storage
 * when they do not all fit. Blocks the lazy-slot reserve may need to be
 * read back into are held back. */
short VmReserveStrips(BUFHEADER *h) {
  if (VmTempBuffers && (DWORD)h->strips * h->stripBytes <= 0x50000)
    h->prefersShared = TRUE;
  long held = VmSharedSwap.reserveTarget - VmSharedSwap.reserve;
  if (held > 4)
    held = 4;
  long usable = VmFreeBlocks() - held;
  if ((long)h->strips > usable)
    return VmAttachSwap(h);
  for (short i = 0; i < h->strips; i++) {
    h->a[i].block = VmTakeBlock(&h->a[i].addr);
    if (!h->a[i].block) {
      short r = VmAttachSwap(h);
      if (r == 1)
        return 1;
      for (short j = 0; j < i; j++)
        BufGiveBlock(h, j);
      return r;
    }
    h->resident++;
  }
  return 1;
}

/* Writes one pixel value into a row of count elements. */
void FillRow(const BUFHEADER *h, LPBYTE row, const BYTE *value) {
  if (h->bits == 1) {
    memset(row, value[0] ? 0xFF : 0, h->stride);
    return;
  }
  memset(row, 0, h->stride);
  KmFillPattern(row, value, (unsigned)(h->bits / 8), (size_t)h->width * h->planes);
}

} // namespace

void VmFreeLocked(HGLOBAL *h, LPBYTE *addr) {
  if (*h) {
    GlobalUnlock(*h);
    GlobalFree(*h);
  }
  *h = 0;
  if (addr)
    *addr = nullptr;
}

BUFHEADER *BufLockHdr(short id) {
  if (!VmReady || id <= 0)
    return nullptr;
  return static_cast<BUFHEADER *>(SlotLock(SlotBufTable, id));
}

void BufUnlockHdr(short id) { SlotUnlock(SlotBufTable, id); }

DWORD BufStripSize(const BUFHEADER *h, short strip) { return (DWORD)BufRowsIn(h, strip) * h->stride; }

short BufRowsIn(const BUFHEADER *h, short strip) {
  return strip == h->strips - 1 ? h->rowsLast : h->rowsPerStrip;
}

void BufDropFillStrip(BUFHEADER *h) { VmFreeLocked(&h->fillStrip, &h->fillAddr); }

void BufGiveBlock(BUFHEADER *h, short strip) {
  STRIPA &a = h->a[strip];
  if (!a.block)
    return;
  VmReturnBlock(a.block, TRUE);
  a.block = 0;
  a.addr = nullptr;
  h->resident--;
}

short BufCreateEx(HINSTANCE, short bits, short width, short height, short planes, short align,
                  WORD flags, WORD) {
  if (!VmReady)
    return -50;
  if (!VmPool.table) {
    short r = VmPoolCreate();
    if (r < 0) {
      BufTrace(37);
      return r;
    }
  }
  VmPool.hint = 0;
  if (bits <= 0)
    bits = 1;
  if (width == 0)
    width = 1;
  if (height == 0)
    height = 1;
  if (planes <= 0)
    planes = 1;
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32)
    return -52;
  if ((WORD)width > ((bits >= 24) ? 0x3FFF : 0x7FFF))
    return -35;
  if (height < 0)
    return -36;
  DWORD rowBytes = ((DWORD)width * bits + 7) / 8;
  if (align == 2)
    rowBytes += rowBytes & 1;
  else if (align == 4)
    rowBytes = (rowBytes + 3) & ~3u;
  DWORD stride = rowBytes * planes;
  if (stride > BUF_MAX_STRIP)
    return -35;
  DWORD rps = BUF_MAX_STRIP / stride;
  if (rps > BUF_MAX_STRIP_ROWS)
    rps = BUF_MAX_STRIP_ROWS;
  DWORD strips = ((DWORD)height + rps - 1) / rps;
  if (strips > BUF_MAX_STRIPS)
    return -29;

  short id = SlotAlloc(&SlotBufTable);
  if (id < 0)
    return id;
  BUFHEADER *h = BufLockHdr(id);
  if (!h) {
    SlotFree(SlotBufTable, id);
    return -52;
  }
  h->created = (DWORD)time(nullptr);
  h->id = id;
  h->kind = BUF_KIND_PAGED;
  h->bits = bits;
  h->width = width;
  h->height = height;
  h->planes = planes;
  h->align = align;
  h->stride = (WORD)stride;
  h->rowsPerStrip = (short)rps;
  h->stripBytes = h->stripBytes2 = (WORD)(rps * stride);
  h->strips = (short)strips;
  h->rowsLast = (short)(height - (strips - 1) * rps);
  h->srcId = 0;
  h->lastLocked = -1;
  h->rangeFirst = h->rangeLast = -1;
  h->pinFirst = h->pinEnd = -1;
  h->swapFile = -1;
  if (!(flags & BUF_CREATE_UNIFORM) && !AllocTables(h)) {
    BufUnlockHdr(id);
    SlotFree(SlotBufTable, id);
    return -1;
  }
  if ((DWORD)height < rps) {
    h->rowsPerStrip = h->rowsLast = height;
    h->stripBytes = h->stripBytes2 = (WORD)(height * stride);
  }
  if (flags & BUF_CREATE_UNIFORM) {
    h->valueAddr = AllocLocked(stride, &h->valueRow, true);
    if (!h->valueAddr) {
      BufUnlockHdr(id);
      SlotFree(SlotBufTable, id);
      return -1;
    }
    h->kind = BUF_KIND_UNIFORM;
    VmBufCount++;
    BufUnlockHdr(id);
    BufNotify(id, TRUE, TRUE);
    return id;
  }
  VmCreating = id;
  h->keep = TRUE;
  short r = VmReserveStrips(h);
  VmCreating = 0;
  if (r <= 0) {
    FreeTables(h);
    BufUnlockHdr(id);
    SlotFree(SlotBufTable, id);
    return r;
  }
  VmBufCount++;
  BufUnlockHdr(id);
  BufNotify(id, TRUE, FALSE);
  if (flags & BUF_CREATE_ZERO) {
    BYTE zero[6] = {0};
    r = BufFill(id, zero);
    if (r < 0) {
      BufDestroy(id);
      return r;
    }
  }
  return id;
}

short BufCreate(short bits, short width, short height, short planes, short align, WORD flags) {
  return BufCreateEx(0, bits, width, height, planes, align, flags, 0);
}

short BufCreateTemp(short bits, short width, short height, short planes, short align, WORD flags) {
  BOOL was = VmTempBuffers;
  VmTempBuffers = TRUE;
  short r = BufCreate(bits, width, height, planes, align, flags);
  VmTempBuffers = was;
  return r;
}

/* A buffer that goes is nobody's origin any more: its id may be given out
 * again at once, and a share made from the old buffer must not then pass
 * for a copy of the new one. */
namespace {
void ForgetOrigin(short id) {
  HGLOBAL rec;
  for (short other = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); other > 0; other = SlotNext(SLOT_KIND_BUFFERS, other, &rec)) {
    BUFHEADER *h = BufLockHdr(other);
    if (!h)
      continue;
    if (h->origin == id)
      h->origin = 0;
    BufUnlockHdr(other);
  }
}
} // namespace

short BufDestroy(short id) {
  if (!VmReady)
    return -50;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  BufNotify(id, FALSE, h->kind == BUF_KIND_UNIFORM);
  if (h->kind == BUF_KIND_UNIFORM) {
    VmFreeLocked(&h->valueRow, &h->valueAddr);
    VmFreeLocked(&h->tempStrip, &h->tempAddr);
  } else {
    VmReleaseRowRange(h);
    h->rowTableInUse = FALSE;
    VmDetachShares(h);
    if (h->sharedSlots || h->lazySlots)
      for (short i = 0; i < h->strips; i++)
        VmReleaseSlot(h, i);
    for (short i = 0; i < h->strips; i++)
      BufGiveBlock(h, i);
    VmDetachSwap(h);
    FreeTables(h);
    VmFreeLocked(&h->fillStrip, &h->fillAddr);
    VmFreeLocked(&h->pinTable, nullptr);
    VmFreeLocked(&h->planarBlock, &h->planarAddr);
    BufFreePaintBlock(h);
  }
  VmFreeLocked(&h->rowTable, nullptr);
  h->rowAddr = nullptr;
  VmBufCount--;
  BufUnlockHdr(id);
  SlotFree(SlotBufTable, id);
  ForgetOrigin(id);
  return 1;
}

short BufFree(short id) {
  VmCancelPasteIntoFor(id);
  return BufDestroy(id);
}

void BufNotify(short id, BOOL created, BOOL) {
  /* A freed buffer can no longer be the Practice Pad's sample, even when
   * its id comes back at once. */
  if (!created)
    ViewPadBufferGone(id);
}

void FAR *BufLockHeader(short id) { return BufLockHdr(id); }

short BufUnlockHeader(short id) {
  if (!VmReady)
    return 0;
  BufUnlockHdr(id);
  return 1;
}

short VmSettleHandles(short a, short b, short c) {
  for (short id : {a, b, c}) {
    if (id <= 0)
      continue;
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      return -51;
    short r = h->resident == 0 && h->kind != BUF_KIND_UNIFORM ? BufSettlePending(h, BUF_READ) : 1;
    BufUnlockHdr(id);
    if (r < 0)
      return -1;
  }
  return 1;
}

short BufGetInfo(short id, short index) {
  if (!VmReady)
    return -50;
  if (index < 0 || index > 13)
    return -52;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short v = index == 13 ? 0 : reinterpret_cast<const short *>(h)[index];
  BufUnlockHdr(id);
  return v;
}

short BufGetHeader(short id, WORD FAR *out14) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h || !out14) {
    if (h)
      BufUnlockHdr(id);
    return VmReady ? -52 : -50;
  }
  memcpy(out14, h, 13 * sizeof(WORD));
  out14[13] = 0;
  BufUnlockHdr(id);
  return 1;
}

short BufTag(short id, short mode, WORD FAR *value) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return VmReady ? -52 : -50;
  short r = 1;
  if (mode == 1 && value)
    h->tag = *value;
  else if (mode == 2 && value)
    *value = h->tag;
  else
    r = -52;
  BufUnlockHdr(id);
  return r;
}

short BufSameFormat(short a, short b) {
  return BufGetInfo(a, 0) == BufGetInfo(b, 0) && BufGetInfo(a, 3) == BufGetInfo(b, 3) &&
                 BufGetInfo(a, 0) > 0
             ? 1
             : 0;
}

short BufGetSize(short id, short FAR *width, short FAR *height, short FAR *bytesPerPixel) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return VmReady ? -52 : -50;
  if (width)
    *width = h->width;
  if (height)
    *height = h->height;
  if (bytesPerPixel)
    *bytesPerPixel = h->bits == 1 ? 0 : (short)((h->bits + 7) / 8);
  BufUnlockHdr(id);
  return 1;
}

LONG BufGetDataSize(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  LONG n = (LONG)h->height * h->stride;
  BufUnlockHdr(id);
  return n;
}

short BufGetResidentPercent(short id, LONG FAR *dataSize, short FAR *swapDrive) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short pct = 100;
  if (h->kind != BUF_KIND_UNIFORM) {
    long held = 0;
    for (short i = 0; i < h->strips; i++)
      if (h->a[i].block || h->b[i].content == STRIP_FILL)
        held++;
    pct = (short)(held * 100 / h->strips);
  }
  if (dataSize)
    *dataSize = (LONG)h->height * h->stride;
  if (swapDrive)
    *swapDrive = 0; /* no swap drive counts as compressed */
  BufUnlockHdr(id);
  return pct;
}

LONG BufGetStamp(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  LONG s = MAKELONG(h->changes, id);
  BufUnlockHdr(id);
  return s;
}

short BufStampChanged(short id, short stampId, WORD stampCounter) {
  LONG s = BufGetStamp(id);
  return HIWORD(s) == (WORD)stampId && LOWORD(s) == stampCounter && stampId == id ? 0 : 1;
}

short BufGetChangeInfo(short id, WORD FAR *counter, DWORD FAR *created) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  if (counter)
    *counter = h->changes;
  if (created)
    *created = h->created;
  BufUnlockHdr(id);
  return 1;
}

LONG BufGetAccessCount(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -1;
  LONG n = (LONG)h->accesses;
  BufUnlockHdr(id);
  return n;
}

short BufEnumNext(short, short index, short FAR *id, short) {
  HGLOBAL rec;
  short next = SlotNext(SLOT_KIND_BUFFERS, index, &rec);
  if (next <= 0)
    return 0;
  if (id)
    *id = next;
  return next;
}

short BufFill(short id, const BYTE FAR *value) {
  if (!value)
    return -52;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return VmReady ? -52 : -50;
  h->origin = 0;
  if (h->kind == BUF_KIND_UNIFORM) {
    BufUnlockHdr(id);
    return BufUniformColor(id, 0, const_cast<BYTE *>(value));
  }
  VmDropRowTable(h);
  VmDetachShares(h);
  BYTE v[6] = {0};
  memcpy(v, value, h->bits == 1 ? 1 : (size_t)(h->bits / 8));
  if (h->bits == 1 && v[0])
    v[0] = 0xFF;
  if (!h->fillStrip)
    h->fillAddr = AllocLocked(h->stripBytes, &h->fillStrip, false);
  if (!h->fillAddr) {
    if (h->fillPending) {
      BufUnlockHdr(id);
      return -1;
    }
    BufTrace(90);
    h->fillPending = TRUE;
    memcpy(h->fillValue, v, sizeof v);
  } else {
    FillRow(h, h->fillAddr, v);
    for (short r = 1; r < h->rowsPerStrip; r++)
      memcpy(h->fillAddr + (size_t)r * h->stride, h->fillAddr, h->stride);
    h->fillPending = FALSE;
    memcpy(h->fillValue, v, sizeof v);
  }
  h->materialised = 0;
  if (h->swapFile <= 0 && h->prefersShared)
    VmTakeSharedSlots(h);
  if (h->swapFile <= 0)
    VmEnsureSwap(h, TRUE);
  if (h->lazySlots)
    for (short i = 0; i < h->strips; i++)
      VmReleaseSlot(h, i);
  /* A strip locked by someone keeps its block and its count, so that the
   * address handed out stays its own until the matching unlock. */
  for (short i = 0; i < h->strips; i++) {
    h->b[i].content = STRIP_FILL;
    h->a[i].swapState = SWAP_NONE;
    if (h->swapFile > 0 && !h->lazySlots && h->b[i].locks == 0)
      BufGiveBlock(h, i);
  }
  VmFreeLocked(&h->planarBlock, &h->planarAddr);
  BufUnlockHdr(id);
  return 1;
}

short BufFillPixel(short id, const BYTE FAR *value) { return BufFill(id, value); }

short BufFillByte(short id, BYTE value) {
  BYTE v[6];
  memset(v, value, sizeof v);
  return BufFill(id, v);
}

short BufSettlePending(BUFHEADER *h, short mode) {
  if (h->fillPending) {
    BYTE v[6];
    memcpy(v, h->fillValue, sizeof v);
    h->fillPending = FALSE;
    short r = BufFill(h->id, v);
    if (r < 0) {
      BufTrace(93);
      return r;
    }
  }
  if (mode != BUF_READ && h->fillStrip && h->resident == 0 && h->swapFile <= 0) {
    short r = VmReserveStrips(h);
    if (r <= 0) {
      BufTrace(94);
      return r < 0 ? r : -2;
    }
  }
  return 1;
}

short BufUniformColor(short id, short mode, BYTE FAR *value) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return VmReady ? -52 : -50;
  short r = 1;
  if (h->kind != BUF_KIND_UNIFORM || !value || (mode != 0 && mode != 1)) {
    r = -52;
  } else if (!h->valueAddr) {
    r = -50;
  } else if (mode == 1) {
    memcpy(value, h->valueAddr, h->bits == 1 ? 1 : (size_t)(h->bits / 8));
  } else {
    FillRow(h, h->valueAddr, value); /* a 1-bit value sets every bit or none */
    VmFreeLocked(&h->tempStrip, &h->tempAddr);
  }
  BufUnlockHdr(id);
  return r;
}

short BufIsUniform(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return VmReady ? -52 : -50;
  short r = h->kind != BUF_KIND_UNIFORM && (h->fillStrip || h->fillPending) && h->materialised == 0 ? 1 : 0;
  BufUnlockHdr(id);
  return r;
}

short BufGetUniformValue(short id, BYTE FAR *value) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return 0;
  short r = 0;
  size_t n = h->bits == 1 ? 1 : (size_t)(h->bits / 8);
  if (h->kind == BUF_KIND_UNIFORM) {
    if (value)
      memcpy(value, h->valueAddr, n);
    r = 1;
  } else if ((h->fillStrip || h->fillPending) && h->materialised == 0) {
    if (value)
      memcpy(value, h->fillValue, n);
    r = 1;
  }
  BufUnlockHdr(id);
  return r;
}

short BufCopyIfUniform(short target, short source) {
  short r = BufIsUniform(source);
  if (r != 1)
    return r;
  BYTE v[6];
  BufGetUniformValue(source, v);
  return BufFill(target, v);
}

short BufSetOrigin(short id, short origin) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  h->origin = origin;
  BufUnlockHdr(id);
  return 1;
}

short BufTakeOrigin(short id) {
  if (id <= 0)
    return -51;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short o = h->origin;
  h->origin = 0;
  BufUnlockHdr(id);
  return o;
}

/* A uniform buffer about to be written becomes paged: its value turns into
 * the fill of an ordinary buffer, so that the writes are kept. */
short BufMakePaged(BUFHEADER *h) {
  if (h->kind != BUF_KIND_UNIFORM)
    return 1;
  BYTE v[6] = {0};
  memcpy(v, h->valueAddr, h->bits == 1 ? 1 : (size_t)(h->bits / 8));
  if (!AllocTables(h))
    return -1;
  h->kind = BUF_KIND_PAGED;
  h->keep = TRUE;
  short r = VmAttachSwap(h);
  if (r != 1 && (long)h->strips <= VmFreeBlocks())
    r = 1; /* small enough to stay resident without swap storage */
  if (r != 1) {
    FreeTables(h);
    h->kind = BUF_KIND_UNIFORM;
    return r;
  }
  VmFreeLocked(&h->valueRow, &h->valueAddr);
  VmFreeLocked(&h->tempStrip, &h->tempAddr);
  return BufFill(h->id, v);
}
