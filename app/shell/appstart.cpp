/* The conditions under which the program does not start at all: Standard
 * Mode, too few free system resources, a message queue that cannot be
 * enlarged, too little memory. Each refusal is a system-modal box before
 * any window exists. */
#include "appinit.h"

#include "memguard.h"
#include "msgbox.h"
#include "standins.h"

#include "../res/resource.h"

namespace {

enum : UINT { IDS_STANDARDMODE = 5632, IDS_OUTOFMEMORY = 403 };
enum : short { TRACE_LOWRESOURCES = 10010 };
constexpr short kMinResourcesPercent = 32;
constexpr int kLargestQueue = 18, kSmallestQueue = 5;
constexpr WORD kMinFreeHigh = 32; /* 2 MB: the high word of GetFreeSpace */

short Refuse(UINT id) {
  MsgFatalStartup(id);
  return 0;
}

} // namespace

short AppEnlargeQueue(BOOL (*setQueue)(int size)) {
  for (int n = kLargestQueue; n >= kSmallestQueue; n--)
    if (setQueue(n))
      return (short)n;
  return 0;
}

short AppCheckStartConditions(DWORD winFlags, BOOL (*setQueue)(int size)) {
  if (winFlags & WF_STANDARD)
    return Refuse(IDS_STANDARDMODE);
  if (VmLowResources(kMinResourcesPercent)) {
    DbgTrace(TRACE_LOWRESOURCES);
    return Refuse(IDS_NORESOURCES);
  }
  if (!AppEnlargeQueue(setQueue) || !AppCheckAlloc256K(FALSE) || HIWORD(GetFreeSpace(0)) < kMinFreeHigh)
    return Refuse(IDS_OUTOFMEMORY);
  return 1;
}
