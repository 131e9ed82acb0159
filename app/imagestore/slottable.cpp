/* Slot tables (slottable.h). The header is locked only for the length of
 * a call; every operation treats a null table, an index outside
 * 1..capacity-1 and a free slot as an absent record and then changes
 * nothing. */
#include "slottable.h"

HLOCAL SlotBufTable;
HLOCAL SlotDocTable;
HLOCAL SlotViewTable;

/* Word positions in the header. */
enum { HDR_ELEMSIZE, HDR_USED, HDR_CAPACITY, HDR_SLOTS = 11 };

/* The header is a local block, so it stays below 64 KB. */
#define SLOT_MAX_CAPACITY 32755u

static UINT HeaderBytes(unsigned capacity) { return (UINT)((HDR_SLOTS + capacity + 1) * sizeof(WORD)); }

/* The locked header, with its capacity checked against its size so that a
 * handle of another block is not taken for a table. */
static WORD *LockHeader(HLOCAL table) {
  if (!table)
    return nullptr;
  UINT size = LocalSize(table);
  WORD *h = size >= HeaderBytes(0) ? static_cast<WORD *>(LocalLock(table)) : nullptr;
  if (!h)
    return nullptr;
  if (size < HeaderBytes(h[HDR_CAPACITY])) {
    LocalUnlock(table);
    return nullptr;
  }
  return h;
}

static bool SlotInRange(const WORD *h, short slot) { return slot > 0 && (WORD)slot < h[HDR_CAPACITY]; }

HLOCAL SlotTableCreate(WORD elemSize, WORD capacity) {
  if (elemSize == 0 || capacity == 0 || capacity > SLOT_MAX_CAPACITY)
    return 0;
  HLOCAL table = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, HeaderBytes(capacity));
  WORD *h = table ? static_cast<WORD *>(LocalLock(table)) : nullptr;
  if (!h) {
    if (table)
      LocalFree(table);
    return 0;
  }
  h[HDR_ELEMSIZE] = elemSize;
  h[HDR_CAPACITY] = capacity;
  for (unsigned i = 0; i < capacity; i++)
    h[HDR_SLOTS + i] = SLOT_FREE;
  LocalUnlock(table);
  return table;
}

short SlotTableDestroy(HLOCAL table) {
  WORD *h = LockHeader(table);
  if (!h)
    return 0;
  bool used = h[HDR_USED] != 0;
  LocalUnlock(table);
  if (used)
    return 0;
  LocalFree(table);
  return 1;
}

/* Grows a full table by SLOT_GROWTH slots; the header is unlocked around
 * the reallocation and relocked at its new place. */
static WORD *GrowHeader(HLOCAL *table, WORD *h) {
  unsigned capacity = h[HDR_CAPACITY];
  if (capacity + SLOT_GROWTH > SLOT_MAX_CAPACITY)
    return nullptr;
  LocalUnlock(*table);
  HLOCAL grown = LocalReAlloc(*table, HeaderBytes(capacity + SLOT_GROWTH), LMEM_MOVEABLE | LMEM_ZEROINIT);
  if (!grown) {
    LocalLock(*table);
    return nullptr;
  }
  *table = grown;
  h = static_cast<WORD *>(LocalLock(grown));
  for (unsigned i = capacity; i < capacity + SLOT_GROWTH; i++)
    h[HDR_SLOTS + i] = SLOT_FREE;
  h[HDR_CAPACITY] = (WORD)(capacity + SLOT_GROWTH);
  return h;
}

short SlotAlloc(HLOCAL *table) {
  if (!table)
    return -1;
  WORD *h = LockHeader(*table);
  if (!h)
    return -1;
  unsigned slot = 1;
  while (slot < h[HDR_CAPACITY] && h[HDR_SLOTS + slot] != SLOT_FREE)
    slot++;
  if (slot == h[HDR_CAPACITY]) {
    WORD *grown = GrowHeader(table, h);
    if (!grown) {
      LocalUnlock(*table);
      return -1;
    }
    h = grown;
  }
  HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, h[HDR_ELEMSIZE]);
  if (!record) {
    LocalUnlock(*table);
    return -1;
  }
  h[HDR_SLOTS + slot] = record;
  h[HDR_USED]++;
  LocalUnlock(*table);
  return (short)slot;
}

/* The used slot's record block, 0 for anything else. */
static HGLOBAL RecordOf(const WORD *h, short slot) {
  if (!SlotInRange(h, slot) || h[HDR_SLOTS + slot] == SLOT_FREE)
    return 0;
  return h[HDR_SLOTS + slot];
}

short SlotFree(HLOCAL table, short slot) {
  WORD *h = LockHeader(table);
  if (!h)
    return 0;
  HGLOBAL record = RecordOf(h, slot);
  short done = 0;
  /* A record still locked is in use by someone holding its address: it
   * stays, and the slot with it. */
  if (record && h[HDR_USED] > 0 && GlobalFree(record) == 0) {
    h[HDR_SLOTS + slot] = SLOT_FREE;
    h[HDR_USED]--;
    done = 1;
  }
  LocalUnlock(table);
  return done;
}

void *SlotLock(HLOCAL table, short slot) {
  WORD *h = LockHeader(table);
  if (!h)
    return nullptr;
  HGLOBAL record = RecordOf(h, slot);
  LocalUnlock(table);
  return record ? GlobalLock(record) : nullptr;
}

short SlotUnlock(HLOCAL table, short slot) {
  WORD *h = LockHeader(table);
  if (!h)
    return 0;
  HGLOBAL record = RecordOf(h, slot);
  LocalUnlock(table);
  if (!record)
    return 0;
  GlobalUnlock(record);
  return 1;
}

short SlotListUsed(HLOCAL table, short *out) {
  WORD *h = LockHeader(table);
  if (!h)
    return -1;
  short n = 0;
  for (unsigned slot = 1; slot < h[HDR_CAPACITY]; slot++)
    if (h[HDR_SLOTS + slot] != SLOT_FREE) {
      if (out)
        out[n] = (short)slot;
      n++;
    }
  LocalUnlock(table);
  return n;
}

static HLOCAL TableOfKind(short kind) {
  switch (kind) {
  case SLOT_KIND_BUFFERS: return SlotBufTable;
  case SLOT_KIND_DOCUMENTS: return SlotDocTable;
  case SLOT_KIND_VIEWS: return SlotViewTable;
  default: return 0;
  }
}

HGLOBAL SlotGetHandle(short kind, short slot) {
  HLOCAL table = TableOfKind(kind);
  WORD *h = LockHeader(table);
  if (!h)
    return 0;
  HGLOBAL record = RecordOf(h, slot);
  LocalUnlock(table);
  return record;
}

WORD SlotGetRaw(short kind, short slot) {
  HLOCAL table = TableOfKind(kind);
  WORD *h = LockHeader(table);
  if (!h)
    return 0;
  WORD raw = SlotInRange(h, slot) ? h[HDR_SLOTS + slot] : 0;
  LocalUnlock(table);
  return raw;
}

short SlotNext(short kind, short slot, HGLOBAL *record) {
  HLOCAL table = TableOfKind(kind);
  if (slot < 0)
    return -1;
  WORD *h = LockHeader(table);
  if (!h)
    return -1;
  short next = 0;
  for (unsigned i = (unsigned)slot + 1; i < h[HDR_CAPACITY]; i++)
    if (h[HDR_SLOTS + i] != SLOT_FREE) {
      next = (short)i;
      if (record)
        *record = h[HDR_SLOTS + i];
      break;
    }
  LocalUnlock(table);
  return next;
}
