/* Start-up and shut-down of image memory, and its debug traces. */
#include "bufint.h"
#include "slottable.h"
#include "standins.h"

BOOL VmReady;
WORD VmBandKb;

void BufTrace(short code) { DbgTrace(code); }

short VmInit(void) {
  if (VmReady)
    return 1;
  VmBandKb = 32; /* the band of any processor after the 386 */
  static bool first = true;
  if (first) {
    VmLoadSettings();
    VmCleanLeftovers();
    first = false;
  }
  if (!SlotBufTable && !(SlotBufTable = SlotTableCreate(sizeof(BUFHEADER), 64))) {
    BufTrace(30);
    return -1;
  }
  VmReady = TRUE;
  return 1;
}

short VmShutdown(void) {
  if (!VmReady)
    return -50;
  if (SlotTableDestroy(SlotBufTable))
    SlotBufTable = 0;
  else
    BufTrace(1);
  VmFreePool();
  VmCleanLeftovers();
  VmReady = SlotBufTable != 0;
  return 1;
}
