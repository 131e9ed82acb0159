/* The view table: making and destroying it, the record a window's word 0
 * names, and allocating and freeing records. */
#include "slottable.h"
#include "view.h"

namespace {

/* The window's slot, or the error for it: no table or no slot word. */
short WindowSlot(HWND window, short *err) {
  *err = 0;
  if (!SlotViewTable || !IsWindow(window)) {
    *err = DOC_ERR_NOTABLE;
    return 0;
  }
  short slot = (short)GetWindowWord(window, 0);
  if (slot <= 0) {
    *err = DOC_ERR_NOTABLE;
    return 0;
  }
  return slot;
}

} // namespace

short ViewInitTable(void) {
  if (!SlotViewTable && !(SlotViewTable = SlotTableCreate(sizeof(VIEWRECORD), 80)))
    return DOC_ERR_NOTMADE;
  return 1;
}

short ViewFreeTable(void) {
  if (!SlotViewTable)
    return DOC_ERR_NOTABLE;
  if (SlotListUsed(SlotViewTable, nullptr) > 0)
    return 0;
  if (!SlotTableDestroy(SlotViewTable))
    return 0;
  SlotViewTable = 0;
  return 1;
}

LPVIEWRECORD ViewLock(HWND window) {
  short err;
  short slot = WindowSlot(window, &err);
  if (!slot)
    return nullptr;
  return (LPVIEWRECORD)SlotLock(SlotViewTable, slot);
}

short ViewUnlock(HWND window) {
  short err;
  short slot = WindowSlot(window, &err);
  if (!slot)
    return err;
  return SlotUnlock(SlotViewTable, slot) ? 1 : DOC_ERR_INVALID;
}

short ViewAllocRecord(HWND window) {
  if (!SlotViewTable)
    return DOC_ERR_NOTABLE;
  short slot = SlotAlloc(&SlotViewTable);
  if (slot < 0)
    return DOC_ERR_NOTABLE;
  LPVIEWRECORD v = (LPVIEWRECORD)SlotLock(SlotViewTable, slot);
  if (!v) {
    SlotFree(SlotViewTable, slot);
    return 0;
  }
  *v = VIEWRECORD{};
  v->doc = -1;
  v->slot = slot;
  v->window = window;
  v->channel = VIEW_CH_COMPOSITE;
  v->viewKind = VIEW_IMAGE;
  v->viewWord4 = 1;
  v->markX = v->markY = -1;
  SlotUnlock(SlotViewTable, slot);
  SetWindowWord(window, 0, (WORD)slot);
  return slot;
}

short ViewFreeRecord(HWND window) {
  short err;
  short slot = WindowSlot(window, &err);
  if (!slot)
    return err;
  LPVIEWRECORD v = (LPVIEWRECORD)SlotLock(SlotViewTable, slot);
  if (!v)
    return 0;
  HGLOBAL cache = v->cornerRuler ? v->rulerCache : 0;
  v->rulerCache = cache ? 0 : v->rulerCache;
  SlotUnlock(SlotViewTable, slot);
  if (cache)
    GlobalFree(cache);
  if (!SlotFree(SlotViewTable, slot))
    return 0;
  SetWindowWord(window, 0, 0);
  return 1;
}
