/* Global memory: the Global* calls over the shared block store, free
 * memory figures from /proc/meminfo, hmemcpy and the DOS memory calls. */
#include "internal/memblock.h"
#include "internal/meminfo.h"

#include <algorithm>
#include <cstring>

using lv::HandleKind;

namespace {

// Puts the Global* calls on top of the shared block store. GMEM_ flags become store attributes on
// the way in, and GlobalFlags builds them again from the state the store reports; most calls name
// HandleKind::Global along with the handle.
lv::MemAttrs GlobalAttrs(UINT flags) {
  lv::MemAttrs a;
  a.moveable = (flags & GMEM_MOVEABLE) != 0;
  a.discardable = (flags & GMEM_DISCARDABLE) != 0;
  a.zeroInit = (flags & GMEM_ZEROINIT) != 0;
  a.shared = (flags & GMEM_DDESHARE) != 0;
  return a;
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD dwBytes) {
  return lv::MemAlloc(HandleKind::Global, GlobalAttrs(fuAlloc), dwBytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD dwBytes, UINT fuAlloc) {
  // GMEM_MODIFY changes attributes only: dwBytes and GMEM_ZEROINIT are ignored on this path.
  if (fuAlloc & GMEM_MODIFY)
    return lv::MemModify(HandleKind::Global, hglb, (fuAlloc & GMEM_MOVEABLE) != 0,
                         (fuAlloc & GMEM_DISCARDABLE) != 0);
  return lv::MemReAlloc(HandleKind::Global, hglb, dwBytes, (fuAlloc & GMEM_MOVEABLE) != 0,
                        (fuAlloc & GMEM_ZEROINIT) != 0);
}

void *GlobalLock(HGLOBAL hglb) { return lv::MemLock(HandleKind::Global, hglb); }

BOOL GlobalUnlock(HGLOBAL hglb) { return lv::MemUnlock(HandleKind::Global, hglb); }

// Zero means success; a failed free hands the same handle back.
HGLOBAL GlobalFree(HGLOBAL hglb) { return lv::MemFree(HandleKind::Global, hglb) ? 0 : hglb; }

DWORD GlobalSize(HGLOBAL hglb) {
  lv::MemState st;
  return lv::MemQuery(HandleKind::Global, hglb, &st) ? st.size : 0;
}

UINT GlobalFlags(HGLOBAL hglb) {
  lv::MemState st;
  if (!lv::MemQuery(HandleKind::Global, hglb, &st))
    return 0;
  // The count is capped at its mask so that a larger one cannot spill into the flag bits.
  UINT f = UINT(std::min<WORD>(st.locks, GMEM_LOCKCOUNT));
  if (st.discardable)
    f |= GMEM_DISCARDABLE;
  if (st.discarded)
    f |= GMEM_DISCARDED;
  if (st.shared)
    f |= GMEM_DDESHARE;
  return f;
}

DWORD GlobalHandle(LPCVOID lpMem) {
  HANDLE h = lpMem ? lv::MemHandleAt(lpMem) : 0;
  // Both words hold the handle: 0x0021 comes back as 0x00210021, and an unknown address as 0.
  return MAKELONG(h, h);
}

DWORD GlobalCompact(DWORD) { return lv::FreeMemoryBytes(); }

DWORD GetFreeSpace(UINT) { return lv::FreeMemoryBytes(); }

void hmemcpy(void *lpvDest, const void *lpvSource, LONG cbCopy) {
  if (!lpvDest || !lpvSource || cbCopy <= 0)
    return;
  // memmove keeps overlapping ranges correct.
  std::memmove(lpvDest, lpvSource, size_t(cbCopy));
}

DWORD GlobalDosAlloc(DWORD cbAlloc) {
  WORD seg = 0;
  HANDLE h = lv::MemAllocDos(cbAlloc, &seg);
  // The handle is in the low word and the segment in the high word.
  return h ? MAKELONG(h, seg) : 0;
}

UINT GlobalDosFree(UINT uSelector) { return lv::MemFreeDos(uSelector) ? 0 : uSelector; }

} // extern "C"
