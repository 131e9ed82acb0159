/* Local memory: the Local* calls over the shared block store. Sizes are
 * 16-bit, as a local heap lives in one 64 KB segment. */
#include "internal/memblock.h"

using lv::HandleKind;

extern "C" {

HLOCAL LocalAlloc(UINT fuAlloc, UINT fuBytes) {
  lv::MemAttrs a;
  a.moveable = (fuAlloc & LMEM_MOVEABLE) != 0;
  a.discardable = (fuAlloc & LMEM_DISCARDABLE) != 0;
  a.zeroInit = (fuAlloc & LMEM_ZEROINIT) != 0;
  return lv::MemAlloc(HandleKind::Local, a, fuBytes);
}

HLOCAL LocalReAlloc(HLOCAL hloc, UINT fuNewSize, UINT fuFlags) {
  if (fuFlags & LMEM_MODIFY)
    return lv::MemModify(HandleKind::Local, hloc, (fuFlags & LMEM_MOVEABLE) != 0,
                         (fuFlags & LMEM_DISCARDABLE) != 0);
  return lv::MemReAlloc(HandleKind::Local, hloc, fuNewSize, (fuFlags & LMEM_MOVEABLE) != 0,
                        (fuFlags & LMEM_ZEROINIT) != 0);
}

void *LocalLock(HLOCAL hloc) { return lv::MemLock(HandleKind::Local, hloc); }

BOOL LocalUnlock(HLOCAL hloc) { return lv::MemUnlock(HandleKind::Local, hloc); }

HLOCAL LocalFree(HLOCAL hloc) { return lv::MemFree(HandleKind::Local, hloc) ? 0 : hloc; }

UINT LocalSize(HLOCAL hloc) {
  lv::MemState st;
  return lv::MemQuery(HandleKind::Local, hloc, &st) ? UINT(st.size) : 0;
}

} // extern "C"
