/* The deferred invalidation list: the repaints of views asked for while a
 * view's menu, a message box or a starting modal dialog holds painting
 * back. One global block holds its capacity, its count and the entries; a
 * window keeps one entry, its rectangles merged. Flushing carries every
 * entry out in its window (when the window still exists). */
#include "viewwnd.h"

#include <windows.h>

namespace {

struct InvalList {
  short capacity;
  short count;
  INVALENTRY entry[1];
};

HGLOBAL gList;

DWORD BlockBytes(short capacity) { return sizeof(InvalList) + (DWORD)(capacity - 1) * sizeof(INVALENTRY); }

/* Room for one more entry; false when the block cannot grow. */
bool MakeRoom(InvalList *&list) {
  if (list->count < list->capacity)
    return true;
  short capacity = (short)(list->capacity + VIEW_INVAL_GROW);
  GlobalUnlock(gList);
  HGLOBAL grown = GlobalReAlloc(gList, BlockBytes(capacity), GMEM_MOVEABLE);
  if (grown)
    gList = grown;
  list = (InvalList *)GlobalLock(gList);
  if (!grown || !list)
    return false;
  list->capacity = capacity;
  return true;
}

void Carry(const INVALENTRY &e) {
  if (IsWindow(e.window))
    InvalidateRect(e.window, &e.rect, e.erase);
}

} // namespace

short ViewInvalListBegin(void) {
  if (gList)
    return 1;
  gList = GlobalAlloc(GMEM_MOVEABLE, BlockBytes(VIEW_INVAL_FIRST));
  InvalList *list = gList ? (InvalList *)GlobalLock(gList) : nullptr;
  if (!list) {
    if (gList)
      GlobalFree(gList);
    gList = 0;
    return 0;
  }
  list->capacity = VIEW_INVAL_FIRST;
  list->count = 0;
  GlobalUnlock(gList);
  return 1;
}

short ViewInvalListAdd(HWND window, const RECT FAR *rect, BOOL erase) {
  InvalList *list = gList ? (InvalList *)GlobalLock(gList) : nullptr;
  if (!list)
    return 0;
  RECT r;
  if (rect)
    r = *rect;
  else
    GetClientRect(window, &r);
  for (short i = 0; i < list->count; i++)
    if (list->entry[i].window == window) {
      UnionRect(&list->entry[i].rect, &list->entry[i].rect, &r);
      list->entry[i].erase = list->entry[i].erase || erase;
      GlobalUnlock(gList);
      return 1;
    }
  short added = 0;
  if (MakeRoom(list)) {
    list->entry[list->count++] = INVALENTRY{window, r, erase};
    added = 1;
  }
  if (list)
    GlobalUnlock(gList);
  return added;
}

short ViewInvalListCount(void) {
  InvalList *list = gList ? (InvalList *)GlobalLock(gList) : nullptr;
  if (!list)
    return -1;
  short n = list->count;
  GlobalUnlock(gList);
  return n;
}

void ViewInvalListFlush(BOOL keep, BOOL update) {
  /* The list is taken out first: what the paints below defer again goes
   * back to its window at once instead of into the entries being read. */
  HGLOBAL taken = gList;
  gList = 0;
  InvalList *list = taken ? (InvalList *)GlobalLock(taken) : nullptr;
  if (list) {
    HCURSOR before = update && list->count ? SetCursor(LoadCursor(0, IDC_WAIT)) : 0;
    for (short i = 0; i < list->count; i++) {
      Carry(list->entry[i]);
      if (update && IsWindow(list->entry[i].window)) {
        ViewWnd.partialPaint = FALSE;
        UpdateWindow(list->entry[i].window);
      }
    }
    if (update) {
      RECT pending;
      for (short i = 0; i < list->count; i++)
        if (IsWindow(list->entry[i].window) && GetUpdateRect(list->entry[i].window, &pending, FALSE))
          UpdateWindow(list->entry[i].window);
      if (before)
        SetCursor(before);
    }
    list->count = 0;
    GlobalUnlock(taken);
  }
  if (keep && taken && !gList)
    gList = taken;
  else if (taken)
    GlobalFree(taken);
}

void ViewInvalListFlushQuiet(BOOL keep) { ViewInvalListFlush(keep, FALSE); }
