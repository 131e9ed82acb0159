/* Low-memory guards. A trial allocation is freed at once: it only shows
 * that the memory is there now. */
#include "memguard.h"

#include "msgbox.h"
#include "standins.h"

#include "bufstore.h"
#include "undo.h"

namespace {

const short kErrNoMemory = -1;
const short kErrResources = -64;

/* Traces of the guards' failures. */
const short kTraceResources = 79;
const short kTraceMemory = 799;

// GMEM_MOVEABLE and GHND both yield a handle, which is freed before returning, so success reserves
// nothing for the caller and a later allocation must still be checked.
bool TryAlloc(UINT flags, DWORD bytes) {
  HGLOBAL h = GlobalAlloc(flags, bytes);
  if (!h)
    return false;
  GlobalFree(h);
  return true;
}

bool ResourcesLow(BOOL report) {
  if (!VmLowResources(APP_MIN_RESOURCES))
    return false;
  DbgTrace(kTraceResources);
  if (report)
    ErrShowCode(0, kErrResources, 0, 0);
  return true;
}

} // namespace

// Leaves the system resources untested, unlike AppCheckMemory, and writes no trace when it fails.
short AppCheckAlloc256K(BOOL report) {
  if (TryAlloc(GMEM_MOVEABLE, 262144L))
    return 1;
  if (report)
    ErrShowCode(0, kErrNoMemory, 0, 0);
  return 0;
}

short AppCheckMemory(BOOL report) {
  if (ResourcesLow(report))
    return 0;
  if (TryAlloc(GMEM_MOVEABLE, 131072L))
    return 1;
  DbgTrace(kTraceMemory);
  if (report)
    ErrShowCode(0, kErrNoMemory, 0, 0);
  return 0;
}

// Both results are non-zero, so a caller has to compare with 1 and not test for truth.
short AppCheckResources(BOOL report) { return ResourcesLow(report) ? kErrResources : 1; }

short AppCheckMemoryFor(BOOL report, BOOL fullCheck, DWORD bytes) {
  if (ResourcesLow(report))
    return kErrResources;
  // Any failure of AppCheckMemory comes back as -1 here, and it has already shown its own box when
  // report is set.
  if (fullCheck && !AppCheckMemory(report))
    return kErrNoMemory;
  // Zero bytes skips the trial.
  if (bytes && !TryAlloc(GHND, bytes)) {
    if (report)
      ErrShowCode(0, kErrNoMemory, 0, 0);
    return kErrNoMemory;
  }
  return 1;
}

// The first check is silent so that no box appears while dropping the undo data may still help;
// the second check gives the result and the report.
short AppCheckMemoryFreeUndo(BOOL report) {
  short state = UndoRec.state;
  if (state != UNDO_DISABLED && state != UNDO_EMPTY && !AppCheckMemory(FALSE))
    DocUndoSetState(UNDO_OP_BEGIN);
  return AppCheckMemory(report);
}

HGLOBAL AppGlobalAlloc(UINT flags, DWORD size) { return GlobalAlloc(flags, size); }
