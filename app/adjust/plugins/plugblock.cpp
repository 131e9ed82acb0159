/* The table's and the string pool's growable blocks: grown by their step
 * (plus 4) and zero-filled, never past 65,531 bytes. */
#include "plugin.h"

// Growth happens one step per pass until the request fits; an append reserves first, then copies
// the text and returns its offset, which stays valid when growth moves the data, unlike a pointer.
short PluginBlockReserve(PLUGINBLOCK *block, WORD bytes) {
  while ((DWORD)block->used + bytes > block->capacity) {
    DWORD grown = (DWORD)block->capacity + block->step;
    if (grown > PLUG_BLOCK_LIMIT)
      return PLUG_ERR_FULL;
    if (block->handle)
      GlobalUnlock(block->handle);
    // The 4 extra bytes stay out of capacity: at the limit, 0xFFFB + 4 gives 0xFFFF.
    HGLOBAL h = block->handle ? GlobalReAlloc(block->handle, grown + 4, GMEM_MOVEABLE | GMEM_ZEROINIT)
                              : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, grown + 4);
    if (!h) {
      // A failed GlobalReAlloc leaves the old block intact, so locking it again keeps its contents
      // usable.
      block->data = block->handle ? (BYTE FAR *)GlobalLock(block->handle) : nullptr;
      return PLUG_ERR_NOMEM;
    }
    block->handle = h;
    block->data = (BYTE FAR *)GlobalLock(h);
    block->capacity = (WORD)grown;
  }
  return PLUG_OK;
}

long PluginBlockAppend(PLUGINBLOCK *block, LPCSTR text) {
  WORD n = (WORD)(lstrlen(text) + 1);
  if (short err = PluginBlockReserve(block, n))
    return err;
  WORD at = block->used;
  lstrcpy((LPSTR)block->data + at, text);
  block->used = (WORD)(at + n);
  return at;
}

void PluginBlockFree(PLUGINBLOCK *block) {
  if (block->handle) {
    GlobalUnlock(block->handle);
    GlobalFree(block->handle);
  }
  // step is kept, so the emptied block can grow again.
  block->handle = 0;
  block->data = nullptr;
  block->capacity = block->used = 0;
}
