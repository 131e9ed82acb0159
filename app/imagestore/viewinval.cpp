/* Invalidating, validating and painting the canvases that show a document:
 * a change to an image shows in every image view of its document and in
 * the mask layers tinted over it, while an auxiliary view only ever
 * touches its own canvas. Rectangles arrive in image pixels (inclusive)
 * and reach the canvas through the view's zoom and scroll position. */
#include "color.h"
#include "docstandins.h"
#include "progstandins.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "select.h"
#include "palwin.h"

#include <climits>

namespace {

/* The next image view after slot whose window still exists: its slot, 0
 * at the end, -1 when the walk failed. */
short NextImageView(short slot, HWND *view) {
  for (;;) {
    slot = ViewEnumNext(slot, view, VIEW_IMAGE);
    if (slot <= 0 || IsWindow(*view))
      return slot;
  }
}

/* The record's document, kind and canvas; false without a record. */
bool ViewFacts(HWND window, short *doc, short *kind, HWND *canvas) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return false;
  *doc = v->doc;
  *kind = v->viewKind;
  *canvas = v->canvas;
  ViewUnlock(window);
  return true;
}

/* The view's canvas: 1, 0 when it has none, -52 without a record. */
short ViewCanvas(HWND window, HWND *canvas) {
  short doc, kind;
  if (!ViewFacts(window, &doc, &kind, canvas))
    return DOC_ERR_INVALID;
  return IsWindow(*canvas) ? 1 : 0;
}

/* True when doc is a mask layer tinted over the document over. */
bool TintedOver(short doc, short over) {
  if (doc == over)
    return false;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  bool tinted = d->overlaidDoc == over && d->tintMode != 0;
  DocUnlock(doc);
  return tinted;
}

bool IsBlackAndWhite(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  bool bw = d->type == DOC_BW;
  DocUnlock(doc);
  return bw;
}

/* Paints the canvas at once and whole: band-by-band painting is off for
 * this one update. */
void PaintWhole(HWND window, HWND canvas) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return;
  short kept = v->paintWhole;
  v->paintWhole = 1;
  ViewUnlock(window);
  UpdateWindow(canvas);
  if ((v = ViewLock(window)) != nullptr) {
    v->paintWhole = kept;
    ViewUnlock(window);
  }
}

void RepaintCanvas(HWND canvas) {
  if (!IsWindow(canvas))
    return;
  InvalidateRect(canvas, nullptr, FALSE);
  UpdateWindow(canvas);
}

/* Image coordinates are 16-bit; anything beyond lies outside every image. */
short ToShort(long value) { return (short)(value < SHRT_MIN ? SHRT_MIN : value > SHRT_MAX ? SHRT_MAX : value); }

/* The image rectangle (inclusive) as the canvas rectangle that covers it,
 * clipped to the canvas; false when none of it shows. */
bool ImageRectOnCanvas(HWND window, HWND canvas, const RECT *image, RECT *out) {
  POINT corners[2] = {{ToShort(image->left), ToShort(image->top)},
                      {ToShort(image->right) + 1, ToShort(image->bottom) + 1}};
  SelImageToClient(window, corners, 2);
  short values[4] = {ToShort(corners[0].x), ToShort(corners[0].y), ToShort(corners[1].x + 2L),
                     ToShort(corners[1].y + 1L)};
  if (!ViewClipRectToClient(canvas, values, 4))
    return false;
  SetRect(out, values[0], values[1], values[2], values[3]);
  return !IsRectEmpty(out);
}

} // namespace

short ViewInvalidateDocRect(HWND window, BOOL includeSelf, BOOL erase, const RECT FAR *rect, BOOL update) {
  short doc, kind;
  HWND canvas;
  if (!ViewFacts(window, &doc, &kind, &canvas))
    return DOC_ERR_NOTABLE;
  if (kind == VIEW_AUX) {
    ViewInvalidateOneRect(window, rect, erase, update);
    return 1;
  }
  if (DocCheckId(doc))
    return DOC_ERR_NOTABLE;
  HWND view;
  short slot = 0;
  while ((slot = NextImageView(slot, &view)) > 0)
    if ((view != window || includeSelf) && ViewGetDocId(view) == doc)
      ViewInvalidateOneRect(view, rect, erase, update);
  if (slot < 0)
    return DOC_ERR_ENUM;
  if (IsBlackAndWhite(doc))
    return 1;
  while ((slot = NextImageView(slot, &view)) > 0)
    if (TintedOver(ViewGetDocId(view), doc))
      ViewInvalidateOneRect(view, nullptr, erase, update);
  return slot < 0 ? DOC_ERR_ENUM : 1;
}

short ViewInvalidateOneRect(HWND window, const RECT FAR *rect, BOOL erase, BOOL update) {
  HWND canvas;
  short err = ViewCanvas(window, &canvas);
  if (err <= 0)
    return err;
  RECT r;
  bool whole = !rect || IsRectEmpty(rect);
  if (!whole && !ImageRectOnCanvas(window, canvas, rect, &r))
    return 0;
  InvalidateRect(canvas, whole ? nullptr : &r, erase);
  if (update)
    PaintWhole(window, canvas);
  return 1;
}

short ViewInvalidateImageRect(HWND window, short, BOOL erase, const RECT FAR *rect, BOOL update) {
  HWND canvas;
  short err = ViewCanvas(window, &canvas);
  if (err <= 0)
    return err;
  RECT r;
  if (rect) {
    POINT corners[2] = {{ToShort(rect->left), ToShort(rect->top)}, {ToShort(rect->right), ToShort(rect->bottom)}};
    SelImageToClient(window, corners, 2);
    SetRect(&r, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  InvalidateRect(canvas, rect ? &r : nullptr, erase);
  if (update)
    UpdateWindow(canvas);
  return 1;
}

short ViewClipRectToClient(HWND window, short FAR *values, short count) {
  if (!values)
    return 0;
  bool anyKept = false;
  for (short i = 0; i < count; i++) {
    if (values[i] < 0)
      values[i] = 0;
    else
      anyKept = true;
  }
  if (count == 4) {
    RECT client;
    GetClientRect(window, &client);
    if (values[2] > client.right)
      values[2] = (short)client.right;
    if (values[3] > client.bottom)
      values[3] = (short)client.bottom;
  }
  return IsWindowVisible(window) && anyKept ? 1 : 0;
}

short ViewValidateDoc(HWND window) {
  short doc = ViewGetDocId(window);
  if (doc == DOC_ERR_NOTABLE)
    return doc;
  if (DocCheckId(doc))
    return DOC_ERR_INVALID;
  HWND view;
  short slot = 0;
  while ((slot = NextImageView(slot, &view)) > 0) {
    short shown, kind;
    HWND canvas;
    if (ViewFacts(view, &shown, &kind, &canvas) && (shown == doc || TintedOver(shown, doc)) && IsWindow(canvas))
      ValidateRect(canvas, nullptr);
  }
  return slot < 0 ? DOC_ERR_ENUM : 1;
}

short ViewUpdateDoc(HWND window) {
  short doc, kind;
  HWND canvas;
  if (!ViewFacts(window, &doc, &kind, &canvas))
    return DOC_ERR_NOTABLE;
  if (kind == VIEW_AUX) {
    if (!IsWindow(canvas))
      return 0;
    PaintWhole(window, canvas);
    return 1;
  }
  if (DocCheckId(doc))
    return DOC_ERR_NOTABLE;
  short count = 0;
  HWND view;
  short slot = 0;
  while ((slot = NextImageView(slot, &view)) > 0) {
    short shown;
    if (ViewFacts(view, &shown, &kind, &canvas) && shown == doc && IsWindow(canvas)) {
      PaintWhole(view, canvas);
      count++;
    }
  }
  return slot < 0 ? DOC_ERR_ENUM : count;
}

short ViewInvalidateAll(void) {
  short count = 0;
  HWND view;
  short slot = 0;
  while ((slot = NextImageView(slot, &view)) > 0) {
    short doc, kind;
    HWND canvas;
    if (ViewFacts(view, &doc, &kind, &canvas) && IsWindow(canvas))
      InvalidateRect(canvas, nullptr, TRUE);
    count++;
  }
  if (count)
    ColorInvalidateFbWindow();
  return slot < 0 ? DOC_ERR_ENUM : count;
}

short ViewRepaintActive(void) {
  HWND active = ViewActiveWindow();
  short doc, kind;
  HWND canvas;
  if (!IsWindow(active) || !ViewFacts(active, &doc, &kind, &canvas)) {
    ColorInvalidateFbWindow();
    return 1;
  }
  RepaintCanvas(canvas);
  if (IsWindow(ViewPadWindow) && ViewFacts(ViewPadWindow, &doc, &kind, &canvas))
    RepaintCanvas(canvas);
  PalRefreshWindow();
  doc = ViewGetDocId(active);
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    short type = d->type;
    HPALETTE palette = d->palette;
    DocUnlock(doc);
    ColorSetImageType(type, palette);
  }
  return 1;
}

void ViewRepaintInactive(void) {
  HWND active = ViewActiveWindow(), view;
  short doc, kind;
  HWND canvas;
  for (short slot = 0; (slot = ViewEnumNext(slot, &view, VIEW_IMAGE)) > 0;)
    if (view != active && IsWindow(view) && ViewFacts(view, &doc, &kind, &canvas) && IsWindow(canvas)) {
      InvalidateRect(canvas, nullptr, FALSE);
      PaintWhole(view, canvas);
    }
}
