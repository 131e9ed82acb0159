/* Reading a view: one property by selector, the document it shows, and
 * the walks over the view table that find every view of a document. */
#include "bufstore.h"
#include "slottable.h"
#include "view.h"

namespace {

// Selectors 5 and 11 both give the document type, but 11 folds DOC_INDEXED16 into DOC_INDEXED. An
// unknown selector yields DOC_ERR_INVALID.
short Property(const VIEWRECORD &v, const DOCRECORD &d, short selector) {
  switch (selector) {
  case 0: return BufGetInfo(d.image, 0);
  case 1: return BufGetInfo(d.image, 1);
  case 2: return BufGetInfo(d.image, 2);
  case 3: return v.doc;
  case 4: return d.image;
  case 5: return d.type;
  case 6: return (short)v.displayPalette;
  case 7: return (short)v.canvas;
  case 8: return v.zoomMode;
  case 9: return v.zoomFactor;
  case 10: return d.selKind;
  case 11: return d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  case 12: return v.rulersShown;
  case 13: return v.rulerUnit;
  case 14: return v.hScrollMax;
  case 15: return v.vScrollMax;
  case 16: return v.paintWhole;
  case 17: return (short)d.palette;
  case 18: return v.slot;
  case 19: return v.channel;
  case 20: return (short)v.window;
  case 21: return v.viewWord1;
  case 22: return v.viewWord2;
  case 23: return v.viewWord3;
  case 24: return v.scrollX;
  case 25: return v.scrollY;
  case 26: return v.viewWord4;
  case 27: return (short)v.cornerRuler;
  case 28: return (short)v.verticalRuler;
  case 29: return (short)v.horizontalRuler;
  case 30: return v.viewWord5;
  case 31: return v.viewWord6;
  case 32: return v.viewWord7;
  case 33: return v.viewKind;
  default: return DOC_ERR_INVALID;
  }
}

} // namespace

short ViewGetInfo(HWND window, short selector) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return DOC_ERR_INVALID;
  // The copy lets the view be unlocked before its document is locked, so the two locks are never
  // held together here.
  VIEWRECORD view = *v;
  ViewUnlock(window);
  LPDOCRECORD d = DocLock(view.doc);
  if (!d)
    return DOC_ERR_INVALID;
  short value = Property(view, *d, selector);
  DocUnlock(view.doc);
  return value;
}

// DOC_ERR_NOTABLE means there is no view table, no window or no positive id in its window word;
// DOC_ERR_INVALID means the id is there but the record cannot be locked.
short ViewGetDocId(HWND window) {
  if (!SlotViewTable || !IsWindow(window) || (short)GetWindowWord(window, 0) <= 0)
    return DOC_ERR_NOTABLE;
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return DOC_ERR_INVALID;
  short doc = v->doc;
  ViewUnlock(window);
  return doc;
}

// Start with slot 0 and pass each returned slot back in; 0 ends the walk and -1 reports failure.
// The window handed out may already be destroyed, so callers test it with IsWindow.
short ViewEnumNext(short slot, HWND FAR *window, short kind) {
  HGLOBAL block;
  for (;;) {
    slot = SlotNext(SLOT_KIND_VIEWS, slot, &block);
    if (slot <= 0)
      return slot < 0 ? -1 : 0;
    LPVIEWRECORD v = (LPVIEWRECORD)GlobalLock(block);
    if (!v)
      return -1;
    BOOL match = v->viewKind == kind;
    // Read while the block is locked, since v must not be used after GlobalUnlock.
    HWND w = v->window;
    GlobalUnlock(block);
    if (match) {
      if (window)
        *window = w;
      return slot;
    }
  }
}

// With views null it only counts; otherwise the array needs room for every match. If two image
// views show document 3 and one shows 5, asking from a view of 3 gives 2.
short ViewListForDoc(HWND window, HWND FAR *views) {
  short doc = ViewGetDocId(window);
  if (doc < 0)
    return doc;
  // Returning 0 here would read as a count of no views.
  if (doc == 0)
    return DOC_ERR_INVALID;
  short count = 0, slot = 0;
  HWND w;
  while ((slot = ViewEnumNext(slot, &w, VIEW_IMAGE)) > 0) {
    if (!IsWindow(w) || ViewGetDocId(w) != doc)
      continue;
    if (views)
      views[count] = w;
    count++;
  }
  // After a failed walk the count is dropped, though views may already be partly filled.
  return slot < 0 ? DOC_ERR_ENUM : count;
}
