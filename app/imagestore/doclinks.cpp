/* The links between a mask layer and the document it is tinted over: saved
 * and put back around an operation that replaces a document, cut when that
 * document closes, and the views that change over from one document to
 * another when a layer comes or goes. */
#include "doc.h"
#include "docstandins.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "slottable.h"
#include "view.h"

namespace {

/* The first image view showing doc, 0 when none. */
HWND FirstViewOf(short doc) {
  HWND window = 0;
  for (short slot = 0; (slot = ViewEnumNext(slot, &window, VIEW_IMAGE)) > 0;)
    if (IsWindow(window) && ViewGetDocId(window) == doc)
      return window;
  return 0;
}

/* Repaints every view of doc (and the layers tinted over it). */
void RepaintViewsOf(short doc) {
  HWND view = FirstViewOf(doc);
  if (view)
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE);
}

/* The display palette a view takes on for a document of that type. */
HPALETTE PaletteForType(short type) {
  if (DisplayClass != DISP_MONO && DisplayClass != DISP_PALETTE)
    return 0;
  if (type == DOC_INDEXED16)
    type = DOC_INDEXED;
  if (type == DOC_GRAY)
    return PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette;
  return HalftonePalette;
}

} // namespace

short DocSaveOverlayLinks(short doc, DOCOVERLAYLINK FAR *links) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  short count = 0;
  HGLOBAL record;
  for (short other = 0; (other = SlotNext(SLOT_KIND_DOCUMENTS, other, &record)) > 0;) {
    LPDOCRECORD d = other == doc ? nullptr : DocLock(other);
    if (!d)
      continue;
    const DOCOVERLAYLINK link = {other, 0, d->overlaidDoc, d->overlayView, d->tintMode};
    DocUnlock(other);
    if (link.overlaidDoc != doc)
      continue;
    if (links) {
      links[count] = link;
      links[count].view = FirstViewOf(other);
    }
    count++;
  }
  return count;
}

short DocRestoreOverlayLinks(const DOCOVERLAYLINK FAR *links, short count, short operation) {
  for (short i = 0; i < count; i++) {
    LPDOCRECORD d = DocLock(links[i].doc);
    if (!d)
      continue;
    const BOOL back = operation == 4;
    d->overlaidDoc = back ? links[i].overlaidDoc : 0;
    d->overlayView = back ? links[i].overlayView : 0;
    d->tintMode = back ? links[i].tintMode : 0;
    DocUnlock(links[i].doc);
    if (IsWindow(links[i].view))
      ViewInvalidateDocRect(links[i].view, TRUE, FALSE, nullptr, FALSE);
  }
  return 1;
}

short DocUnlinkViews(short doc) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  HGLOBAL record;
  for (short other = 0; (other = SlotNext(SLOT_KIND_DOCUMENTS, other, &record)) > 0;) {
    LPDOCRECORD d = other == doc ? nullptr : DocLock(other);
    if (!d)
      continue;
    BOOL repaint = FALSE;
    if (d->overlaidDoc == doc) {
      d->overlaidDoc = 0;
      d->overlayView = 0;
      repaint = d->tintMode != 0;
      d->tintMode = 0;
    }
    DocUnlock(other);
    if (repaint)
      RepaintViewsOf(other);
  }
  return 1;
}

short ViewReplaceDoc(short oldDoc, short newDoc) {
  short type = DocGetAttr(newDoc, 35);
  short count = 0;
  HWND window = 0;
  for (short slot = 0; (slot = ViewEnumNext(slot, &window, VIEW_IMAGE)) > 0;) {
    LPVIEWRECORD v = IsWindow(window) ? ViewLock(window) : nullptr;
    if (!v)
      continue;
    if (v->doc == oldDoc) {
      v->doc = newDoc;
      v->channel = VIEW_CH_COMPOSITE;
      v->displayPalette = PaletteForType(type);
      count++;
    }
    ViewUnlock(window);
  }
  return count;
}
