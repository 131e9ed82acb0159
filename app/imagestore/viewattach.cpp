/* Binding documents to views: an auxiliary view taking a document, every
 * image view of a document following a change of its size, the choice of
 * the gray DAC, taking mask layers away again, and the dialog helper that
 * disables an item without leaving the focus on it. */
#include "bufstore.h"
#include "dispbios.h"
#include "clone.h"
#include "docstandins.h"
#include "progstandins.h"
#include "ruler.h"
#include "view.h"
#include "viewwnd.h"
#include "wndlayout.h"
#include "zoom.h"

namespace {

/* The document's image size and type; false when it has no image. */
bool DocImageFacts(short doc, short *width, short *height, short *type) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  short image = d->image;
  *type = d->type;
  DocUnlock(doc);
  short bpp;
  return BufGetSize(image, width, height, &bpp) > 0;
}

/* The view's scroll ranges, scroll position 0, 0 and layout after its
 * image or zoom changed. */
void ViewRelayout(HWND view) {
  RECT client;
  GetClientRect(view, &client);
  WndLayoutView(view, SIZE_RESTORED, client.bottom, client.right);
  ViewSetScrollRanges(view);
  ViewSetScrollPos(view, 0, 0);
}

/* Fits the view's zoom into the limits of an image of that size and puts
 * its ruler origin back to the corner. */
void ViewFitToSize(HWND view, short width, short height) {
  short maxMagnify = 1, maxReduce = 1;
  ZoomLimits(width, height, &maxMagnify, &maxReduce);
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  v->maxMagnify = maxMagnify;
  v->maxReduce = maxReduce;
  if (v->zoomMode == ZOOM_MAGNIFY && v->zoomFactor > maxMagnify)
    v->zoomFactor = maxMagnify;
  if (v->zoomMode == ZOOM_REDUCE && v->zoomFactor > maxReduce)
    v->zoomFactor = maxReduce;
  v->originX = v->originY = 0;
  ViewUnlock(view);
  if (view == ViewActiveWindow())
    ViewRulerOriginX = ViewRulerOriginY = 0;
}

} // namespace

short ViewResetForDoc(HWND window) {
  short doc = ViewGetDocId(window);
  if (doc == DOC_ERR_NOTABLE)
    return doc;
  short width, height, type;
  if (!DocImageFacts(doc, &width, &height, &type))
    return DOC_ERR_INVALID;
  short count = 0;
  HWND view;
  short slot = 0;
  while ((slot = ViewEnumNext(slot, &view, VIEW_IMAGE)) > 0) {
    if (!IsWindow(view) || ViewGetDocId(view) != doc)
      continue;
    ViewFitToSize(view, width, height);
    ViewRelayout(view);
    count++;
  }
  return slot < 0 ? DOC_ERR_ENUM : count;
}

short ViewAttachDoc(HWND view, HWND canvas, short doc) {
  short width, height, type;
  if (!DocImageFacts(doc, &width, &height, &type))
    return DOC_ERR_INVALID;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return DOC_ERR_INVALID;
  short old = v->doc;
  ViewUnlock(view);
  if (old > 0 && old != doc)
    CloneStopForImage(old);
  if ((v = ViewLock(view)) == nullptr)
    return DOC_ERR_INVALID;
  v->doc = doc;
  v->zoomMode = ZOOM_ACTUAL;
  v->zoomFactor = 1;
  v->displayPalette = ViewDisplayPaletteFor(type);
  if (IsWindow(canvas))
    v->canvas = canvas;
  v->paintOffsetX = v->paintOffsetY = 0;
  v->viewWord8 = v->viewWord9 = 0;
  v->rulersShown = 0;
  v->viewKind = VIEW_AUX;
  HWND shown = v->canvas;
  ViewUnlock(view);
  ViewFitToSize(view, width, height);
  ViewRelayout(view);
  InvalidateRect(shown, nullptr, TRUE);
  InvalidateRect(view, nullptr, TRUE);
  return 1;
}

short ViewUsesGrayDac(HWND window) {
  if (LOBYTE(DispBiosDisplayCode()) <= 6)
    return 0;
  if (ViewGetChannel(window) >= 0)
    return 1;
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return 0;
  short doc = v->doc;
  ViewUnlock(window);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  bool tintedLayer = d->overlaidDoc > 0 && d->tintMode != 0;
  bool gray = d->type == DOC_GRAY && !tintedLayer;
  DocUnlock(doc);
  return gray ? 1 : 0;
}

short ViewRemoveMaskLayer(HWND window) {
  short doc = ViewGetDocId(window);
  if (doc == DOC_ERR_NOTABLE)
    return doc;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  bool layer = d->owner > 0;
  DocUnlock(doc);
  return layer ? DocMaskLayer(window, 0) : 0;
}

short ViewRemoveAllMaskLayers(void) {
  HWND view;
  short slot = 0;
  while ((slot = ViewEnumNext(slot, &view, VIEW_IMAGE)) > 0)
    if (IsWindow(view))
      ViewRemoveMaskLayer(view);
  return slot < 0 ? DOC_ERR_ENUM : 1;
}

short DlgDisableItem(HWND dialog, short item, short focusItem) {
  HWND control = GetDlgItem(dialog, item);
  if (!control)
    return 0;
  if (GetFocus() == control)
    SetFocus(GetDlgItem(dialog, focusItem));
  EnableWindow(control, FALSE);
  return 1;
}
