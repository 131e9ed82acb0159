/* The growable tables every list of the installer lives in: a movable,
 * zero-filled global block of fixed-size elements that grows by a fixed
 * number of elements; a table past 65,535 elements or a failed allocation
 * is reported as 5001 (fatal). */
#include "insstate.h"

#include <cstring>

BOOL InsTableInit(InsTable *t, WORD size, WORD capacity, WORD grow) {
  InsTableFree(t);
  t->size = size;
  t->grow = grow;
  t->count = 0;
  return InsTableResize(t, capacity);
}

BOOL InsTableResize(InsTable *t, WORD count) {
  if (count == 0)
    count = 1;
  DWORD bytes = (DWORD)count * t->size;
  HGLOBAL mem = t->mem ? GlobalReAlloc(t->mem, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                       : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!mem)
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_NOMEM, "table");
  if (t->mem && mem == t->mem)
    GlobalUnlock(mem);
  t->mem = mem;
  t->ptr = (BYTE *)GlobalLock(mem);
  if (count > t->capacity)
    std::memset(t->ptr + (size_t)t->capacity * t->size, 0, (size_t)(count - t->capacity) * t->size);
  t->capacity = count;
  if (t->count > count)
    t->count = count;
  return TRUE;
}

void *InsTableAdd(InsTable *t) {
  if (t->count >= t->capacity) {
    if ((DWORD)t->capacity + t->grow > 65535u || t->grow == 0)
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_NOMEM, "table"), nullptr;
    if (!InsTableResize(t, (WORD)(t->capacity + t->grow)))
      return nullptr;
  }
  void *p = t->ptr + (size_t)t->count * t->size;
  std::memset(p, 0, t->size);
  ++t->count;
  return p;
}

void InsTableFree(InsTable *t) {
  if (t->mem) {
    GlobalUnlock(t->mem);
    GlobalFree(t->mem);
  }
  t->mem = 0;
  t->ptr = nullptr;
  t->capacity = t->count = 0;
}
