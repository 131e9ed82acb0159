/* Cursors of the program's resources, loaded once and kept by id in a
 * block of the small-block heap; the zoom tool's cursor by the Shift key. */
#include "uihelpers.h"

#include "appinstance.h"
#include "smallheap.h"
#include "zoomcmd.h"

CursorCacheRec FAR *CursorCache;

namespace {

/* The program's cursor, else the system's of that id. */
HCURSOR LoadOne(WORD id) {
  HCURSOR c = LoadCursor(AppInstance, MAKEINTRESOURCE(id));
  return c ? c : LoadCursor(0, MAKEINTRESOURCE(id));
}

} // namespace

short WndCursorCacheCreate(void) {
  if (!CursorCache)
    CursorCache = (CursorCacheRec FAR *)AppHeapAlloc(sizeof(CursorCacheRec));
  return CursorCache ? 1 : 0;
}

/* A full cache loads further ids each time rather than growing past its
 * block. */
HCURSOR WndLoadCursorCached(WORD id) {
  if (id >= CURSOR_UNCACHED_ID || !CursorCache)
    return LoadOne(id);
  for (WORD i = 0; i < CursorCache->count; i++)
    if (CursorCache->entry[i].id == id)
      return CursorCache->entry[i].cursor;
  HCURSOR c = LoadOne(id);
  if (c && CursorCache->count < CURSOR_CACHE_SIZE)
    CursorCache->entry[CursorCache->count++] = CursorCacheEntry{c, id};
  return c;
}

void WndFreeCursors(void) {
  SetCursor(LoadCursor(0, IDC_ARROW));
  if (!CursorCache)
    return;
  for (WORD i = 0; i < CursorCache->count; i++) {
    DestroyCursor(CursorCache->entry[i].cursor);
    CursorCache->entry[i] = CursorCacheEntry{0, 0};
  }
  CursorCache->count = 0;
}

void WndSetCursorByShift(void) {
  BOOL shift = GetKeyState(VK_SHIFT) < 0;
  if (ZoomToolMode(0, 0, nullptr) == ZOOM_TOOL_OUT)
    shift = !shift;
  SetCursor(WndLoadCursorCached(shift ? CURSOR_ZOOMOUT : CURSOR_ZOOMIN));
}
