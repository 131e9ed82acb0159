/* KXMISCODUPLICATEHANDLE: a copy of a global block in a new moveable
 * block 2 bytes longer, left unlocked for the caller. */
#include "kmisc.h"
#include "kmiscint.h"
#include "kmrows.h"

HGLOBAL KXMISCODUPLICATEHANDLE(HGLOBAL block) {
  if (GlobalFlags(block) == GMEM_DISCARDED) {
    KmFail(KM_MOD_HANDLES, 1, 1, KM_MSG_DISCARDED);
    return 0;
  }
  DWORD size = GlobalSize(block);
  if (size == 0) {
    KmFail(KM_MOD_HANDLES, 1, 2, KM_MSG_BADPARAM);
    return 0;
  }
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size + 2);
  const void *from = copy ? GlobalLock(block) : nullptr;
  void *to = from ? GlobalLock(copy) : nullptr;
  if (!to) {
    if (from)
      GlobalUnlock(block);
    if (copy)
      GlobalFree(copy);
    KmFail(KM_MOD_HANDLES, 1, 3, KM_MSG_NOMEMORY);
    return 0;
  }
  KmCopy(to, from, size);
  GlobalUnlock(copy);
  GlobalUnlock(block);
  return copy;
}
