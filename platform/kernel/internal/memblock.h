/* Memory blocks behind global and local handles.
 *
 * Global and local memory share one block store; the handle kind tells the
 * two heaps apart, and each API maps its own flag values onto MemAttrs.
 * A block records its size, its allocated capacity (a fixed or locked
 * block may only be resized within it), its attributes and lock count, and
 * the task that owns it, so that a task's blocks can be freed when it ends.
 * Global blocks are also found by their address, for GlobalHandle.
 */
#pragma once

#include "internal/handles.h"

namespace lv {

struct MemAttrs {
  bool moveable = false;
  bool discardable = false;
  bool zeroInit = false;
  bool shared = false;   /* outlives its task, as DDE and clipboard data do */
};

/* What a handle's block looks like now; false for a bad handle. */
struct MemState {
  DWORD size;
  WORD locks;
  bool moveable;
  bool discardable;
  bool discarded;
  bool shared;
};

HANDLE MemAlloc(HandleKind kind, const MemAttrs &a, DWORD bytes);
/* Resize (bytes > 0) or discard (bytes == 0 with mayMove, for an unlocked
 * moveable discardable block). mayMove lets a fixed or locked block move. */
HANDLE MemReAlloc(HandleKind kind, HANDLE h, DWORD bytes, bool mayMove, bool zeroInit);
/* Attributes only: mayMove makes the block moveable, discardable applies
 * to moveable blocks. */
HANDLE MemModify(HandleKind kind, HANDLE h, bool makeMoveable, bool discardable);
void *MemLock(HandleKind kind, HANDLE h);
/* TRUE while still locked and for blocks that do not count locks. */
BOOL MemUnlock(HandleKind kind, HANDLE h);
/* True when freed; a locked or DOS block is refused. */
bool MemFree(HandleKind kind, HANDLE h);
bool MemQuery(HandleKind kind, HANDLE h, MemState *st);
/* The global block whose data starts at p, or 0. */
HANDLE MemHandleAt(const void *p);

/* A fixed global block in DOS memory below 1 MB; its real-mode paragraph
 * is stored through seg. 0 when there is no room. */
HANDLE MemAllocDos(DWORD bytes, WORD *seg);
bool MemFreeDos(HANDLE h);

/* Frees every block the task owns except shared ones, locked or not. */
void FreeTaskMemory(HTASK task);

} // namespace lv
