/* The small-block heap.
 *
 * Pointers into the heap are held for the whole run, so the heap must never
 * move. On a segmented machine growing the block in place kept them valid;
 * here the block is made once at its largest size (65,535 bytes) and kept
 * locked, and the heap's size is a count inside it that grows by the same
 * steps. Growth therefore never moves an allocation that was handed out.
 */
#include "smallheap.h"

namespace {

const DWORD kFirstSize = 16384;
const DWORD kMaxSize = 65535;
const WORD kHeader = 4;

struct HeapState {
  HGLOBAL block;   /* the heap block, 0 until the first allocation */
  BYTE *base;      /* its locked address */
  DWORD size;      /* the heap's size: 16,384, 32,768, 48,000 or 65,535 */
  DWORD freeBytes; /* bytes behind the last allocation */
  BYTE *next;      /* the next free byte */
};

HeapState Heap;

WORD GetWord(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

void PutWord(BYTE *p, WORD w) {
  p[0] = LOBYTE(w);
  p[1] = HIBYTE(w);
}

bool HeapCreate() {
  HGLOBAL h = GlobalAlloc(GHND, kMaxSize);
  if (!h)
    return false;
  BYTE *p = (BYTE *)GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return false;
  }
  Heap.block = h;
  Heap.base = Heap.next = p;
  Heap.size = Heap.freeBytes = kFirstSize;
  return true;
}

/* The next step that holds a request of n bytes, 0 when none does. */
DWORD GrownSize(WORD n) {
  DWORD sum = (DWORD)n + Heap.size + kHeader;
  if (sum >= 65536)
    return 0;
  if (sum < 32768)
    return 32768;
  if (sum < 48000)
    return 48000;
  return kMaxSize;
}

/* The header of the allocation whose caller's part starts at p, or null
 * when the heap issued no such pointer. The headers are walked from the
 * start, so that a foreign pointer never makes the heap touch memory. */
BYTE *HeaderOf(const void *p) {
  const BYTE *q = (const BYTE *)p;
  BYTE *h = Heap.base;
  while (h < Heap.next) {
    BYTE *data = h + kHeader;
    if (data == q)
      return h;
    if (data > q)
      return nullptr;
    h = data + GetWord(h + 2);
  }
  return nullptr;
}

} // namespace

void FAR *AppHeapAlloc(WORD size) {
  if (!Heap.block && !HeapCreate())
    return nullptr;
  DWORD need = (DWORD)size + kHeader;
  if (need > Heap.freeBytes) {
    DWORD grown = GrownSize(size);
    if (!grown)
      return nullptr;
    Heap.freeBytes += grown - Heap.size;
    Heap.size = grown;
  }
  BYTE *h = Heap.next;
  PutWord(h, 1);
  PutWord(h + 2, size);
  Heap.next += need;
  Heap.freeBytes -= need;
  if (size)
    h[kHeader] = 0;
  return h + kHeader;
}

short AppHeapFree(void FAR *p) {
  if (!Heap.block)
    return 1;
  BYTE *h = HeaderOf(p);
  if (!h || GetWord(h) != 1)
    return 0;
  PutWord(h, 0);
  DWORD total = (DWORD)GetWord(h + 2) + kHeader;
  if (h + total == Heap.next) {
    Heap.next = h;
    Heap.freeBytes += total;
  }
  return 1;
}

void AppHeapRelease(void) {
  if (!Heap.block)
    return;
  GlobalUnlock(Heap.block);
  GlobalFree(Heap.block);
  Heap = HeapState{};
}

void AppHeapGetInfo(DWORD *size, DWORD *freeBytes) {
  if (size)
    *size = Heap.size;
  if (freeBytes)
    *freeBytes = Heap.freeBytes;
}
