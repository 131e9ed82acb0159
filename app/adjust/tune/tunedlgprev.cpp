/* The Effects Preview (175): the effect computed into the image itself.
 * The document's current buffer (its floating image, else its image) is
 * set aside as the saved unfiltered image the first time, a copy taking
 * its place; later previews start again from it. At the end of the dialog
 * the preview is kept as one undoable step when it shows exactly the
 * settings accepted with OK, else the unfiltered image is put back. When
 * the view shows much less than the image, the preview works on a
 * temporary document of the visible part shown in the view's place; OK
 * then computes the effect on the whole image. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "disp.h"
#include "edit.h"
#include "rowops.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The visible part of the image in the view: the image rectangle and the
 * step (the reduction factor, else 1). */
struct Visible {
  RECT rect;
  short step;
};

// The scroll position counts screen pixels, so it is multiplied by the factor in a reduced view
// and divided in a magnified one. The far edges round up there to include a partly shown pixel:
// factor 4, scroll 10 and a client width of 101 give left 10 / 4 = 2 and right 114 / 4 = 28.
Visible VisiblePart(HWND view, const VIEWRECORD &v) {
  RECT client;
  GetClientRect(v.canvas, &client);
  short w = 0, h = 0;
  BufGetSize(ViewGetInfo(view, 4), &w, &h, nullptr);
  // A factor of 0 or less becomes 1, which keeps the divisions below valid.
  short f = v.zoomFactor > 0 ? v.zoomFactor : 1;
  Visible out{{0, 0, 0, 0}, 1};
  if (v.zoomMode == ZOOM_REDUCE) {
    out.step = f;
    out.rect = RECT{v.scrollX * f, v.scrollY * f, (v.scrollX + client.right) * f, (v.scrollY + client.bottom) * f};
  } else if (v.zoomMode == ZOOM_MAGNIFY) {
    out.rect = RECT{v.scrollX / f, v.scrollY / f, (v.scrollX + client.right + f - 1) / f,
                    (v.scrollY + client.bottom + f - 1) / f};
  } else {
    out.rect = RECT{v.scrollX, v.scrollY, v.scrollX + client.right, v.scrollY + client.bottom};
  }
  // The client area can reach beyond the image, so the far edges are cut to its size.
  if (out.rect.right > w)
    out.rect.right = w;
  if (out.rect.bottom > h)
    out.rect.bottom = h;
  return out;
}

/* Every step-th pixel of every step-th row of the rectangle, a new buffer. */
short PickVisible(short image, const Visible &part) {
  // Rounded up, so that a last incomplete step still gives a pixel: 100 columns at step 3 make 102
  // / 3 = 34, taken at 0, 3 and so on to 99.
  short w = (short)((part.rect.right - part.rect.left + part.step - 1) / part.step);
  short h = (short)((part.rect.bottom - part.rect.top + part.step - 1) / part.step);
  if (part.step == 1)
    return BufShareRect(image, 0, (short)part.rect.left, (short)part.rect.top, w, h);
  short bpp = 0;
  BufGetSize(image, nullptr, nullptr, &bpp);
  short out = BufCreate(BufGetInfo(image, 0), w, h, 1, BufGetInfo(image, 4), 0);
  if (out < 0)
    return out;
  ROWCURSOR in, rows;
  // From here on a failure has to close the cursors already open and free the new buffer before it
  // returns.
  if (BufOpenRows(image, 0, BUF_READ, -1, &in) < 1) {
    BufFree(out);
    return TUNE_ERR_ROW;
  }
  if (BufOpenRows(out, 0, BUF_WRITEONLY, -1, &rows) < 1) {
    BufCloseRows(&in);
    BufFree(out);
    return TUNE_ERR_ROW;
  }
  short r = 0;
  for (short y = 0; y < h && r == 0; y++) {
    const BYTE *s = BufSeekRow(&in, (short)(part.rect.top + y * part.step));
    LPBYTE t = BufNextRow(&rows);
    if (!s || !t) {
      r = TUNE_ERR_ROW;
      break;
    }
    for (short k = 0; k < bpp; k++)
      RowPick8(t + k, s + (part.rect.left * bpp) + k, (WORD)w, (WORD)(part.step * bpp));
  }
  BufCloseRows(&in);
  BufCloseRows(&rows);
  if (r < 0) {
    BufFree(out);
    return r;
  }
  return out;
}

} // namespace

// Requires a document without a floating image or overlay links, for which ViewListForDoc answers
// 1, since TuneAttachTempDoc switches a single view.
BOOL TuneTempDocQualifies(HWND view) {
  DOCRECORD d;
  LPVIEWRECORD p = ViewLock(view);
  if (!p)
    return FALSE;
  VIEWRECORD v = *p;
  ViewUnlock(view);
  short doc = ViewGetDocId(view), w = 0, h = 0, bpp = 0;
  if (TuneDlg.filterNoTemp || !DocCopyRecord(doc, &d) || d.floating > 0 || ViewListForDoc(view, nullptr) != 1 ||
      DocSaveOverlayLinks(doc, nullptr) > 0 || BufGetSize(d.image, &w, &h, &bpp) != 1)
    return FALSE;
  RECT client;
  GetClientRect(v.canvas, &client);
  // A depth of 0 counts as 1, which keeps the product from vanishing. A reduced view needs no
  // factor here, because its temporary document holds one pixel per screen pixel.
  long visible = (long)client.right * client.bottom * (bpp ? bpp : 1);
  if (v.zoomMode == ZOOM_MAGNIFY)
    visible /= v.zoomFactor + 1;
  long whole = (long)w * h * (bpp ? bpp : 1);
  // At actual size, a client area of 800 x 600 against an image of 1000 x 800, both 3 bytes deep,
  // gives 1,440,000 < 1,800,000, so the temporary document is used.
  return visible < whole * 3 / 4;
}

// Returns the temporary document, or 0 with the view unchanged; TuneEffectsPreview then works on
// the real document.
short TuneAttachTempDoc(HWND view) {
  LPVIEWRECORD p = ViewLock(view);
  if (!p)
    return 0;
  VIEWRECORD v = *p;
  ViewUnlock(view);
  DOCRECORD d;
  if (!DocCopyRecord(v.doc, &d))
    return 0;
  short image = PickVisible(d.image, VisiblePart(view, v));
  if (image <= 0)
    return 0;
  short doc = DocCreate(image, d.xRes, d.yRes, 0, d.type);
  if (doc <= 0) {
    BufFree(image);
    return 0;
  }
  // The temporary document gets a duplicate, so the two documents do not share one palette handle.
  if (d.palette)
    DocSetPalette(doc, DispDuplicatePalette(d.palette));
  if ((p = ViewLock(view)) != nullptr) {
    p->savedDoc = p->doc;
    p->savedZoomMode = p->zoomMode;
    p->savedZoomFactor = p->zoomFactor;
    p->doc = doc;
    // The new image starts at the visible corner, hence scroll 0. A reduced view goes to actual
    // size because its pixels were already thinned out; a magnified one keeps its factor.
    p->scrollX = p->scrollY = 0;
    if (p->zoomMode == ZOOM_REDUCE) {
      p->zoomMode = ZOOM_ACTUAL;
      p->zoomFactor = 1;
    }
    ViewUnlock(view);
  }
  TuneDlg.tempDoc = doc;
  TuneDlg.tempView = view;
  // These come from v, the copy taken before the view was changed, and are what TuneDetachTempDoc
  // restores.
  TuneDlg.savedDoc = v.doc;
  TuneDlg.savedZoomMode = v.zoomMode;
  TuneDlg.savedZoomFactor = v.zoomFactor;
  TuneDlg.savedScrollX = v.scrollX;
  TuneDlg.savedScrollY = v.scrollY;
  InvalidateRect(v.canvas, nullptr, FALSE);
  return doc;
}

void TuneDetachTempDoc(void) {
  short doc = TuneDlg.tempDoc;
  // Without a temporary document nothing changes, previewStale included, so OnOk can call this and
  // still accept a preview made in the real document.
  if (doc <= 0)
    return;
  HWND view = TuneDlg.tempView;
  TuneDlg.tempDoc = 0;
  TuneDlg.tempView = 0;
  HWND canvas = 0;
  // The view may have been closed meanwhile; the document and the buffer are still released.
  if (LPVIEWRECORD p = IsWindow(view) ? ViewLock(view) : nullptr) {
    p->doc = TuneDlg.savedDoc;
    p->zoomMode = TuneDlg.savedZoomMode;
    p->zoomFactor = TuneDlg.savedZoomFactor;
    p->scrollX = TuneDlg.savedScrollX;
    p->scrollY = TuneDlg.savedScrollY;
    p->savedDoc = 0;
    canvas = p->canvas;
    ViewUnlock(view);
  }
  // The set-aside buffer came from the temporary document and has no place to return to. Clearing
  // both ids keeps TuneEndEffectsPreview from using them.
  if (TuneDlg.unfilteredDoc == doc) {
    BufFree(TuneDlg.unfiltered);
    TuneDlg.unfiltered = TuneDlg.unfilteredDoc = 0;
  }
  DocClose(doc);
  TuneDlg.previewStale = TRUE;
  if (canvas)
    InvalidateRect(canvas, nullptr, FALSE);
}

namespace {

/* The place of the current buffer: the floating image when there is one. */
short *Place(LPDOCRECORD d) { return d->floating > 0 ? &d->floating : &d->image; }

void RepaintContext(short doc) {
  DOCRECORD d;
  HWND view = ViewActiveWindow();
  if (!DocCopyRecord(doc, &d) || !IsWindow(view))
    return;
  // With a mask the buffer worked on is the floating copy of the selection rectangle, so only that
  // area needs repainting.
  RECT r{d.selX, d.selY, (LONG)d.selX + d.selWidth, (LONG)d.selY + d.selHeight};
  ViewInvalidateDocRect(view, TRUE, FALSE, d.mask > 0 ? &r : nullptr, FALSE);
}

} // namespace

void TuneEffectsPreview(HWND dialog) {
  HWND view = ViewActiveWindow();
  if (TuneDlgValidate(dialog) || !IsWindow(view))
    return;
  // Once attached, the temporary document serves the later previews too, until OK, Cancel or
  // TuneDlgEnd detaches it.
  if (!TuneDlg.tempDoc && TuneTempDocQualifies(view))
    TuneAttachTempDoc(view);
  short doc = TuneDlg.tempDoc > 0 ? TuneDlg.tempDoc : ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  short *place = Place(d);
  if (!TuneDlg.unfiltered) {
    // The copy is made before anything is exchanged, so a failure leaves the document as it was.
    short copy = BufCopy(0, *place, 0);
    if (copy <= 0) {
      DocUnlock(doc);
      ErrShowCode(dialog, copy < 0 ? copy : TUNE_ERR_NOMEM, 0, 0);
      return;
    }
    TuneDlg.unfiltered = *place;
    TuneDlg.unfilteredDoc = doc;
    *place = copy;
  } else {
    // Starting again from the unfiltered pixels keeps successive previews from adding up.
    BufCopy(*place, TuneDlg.unfiltered, 0);
  }
  DocUnlock(doc);
  if (!TuneDlg.preview) {
    TuneDlg.preview = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)TuneDlg.snapshotSize + 10);
    if (!TuneDlg.preview)
      return;
  }
  LPTESTRECORD r = (LPTESTRECORD)GlobalLock(TuneDlg.preview);
  r->result = 0;
  r->mode = 1;
  r->doc = doc;
  BOOL shown = BAWindow, timer = TuneDlg.timerOn, sending = TuneDlg.sending;
  // OnTest swallows a request while BAWindow is FALSE, and passes it on to the dialog only while
  // sending is set. Both are therefore forced for this one send and restored afterwards.
  BAWindow = TRUE;
  TuneDlg.timerOn = FALSE;
  TuneDlg.previewRunning = TRUE;
  TuneDlg.sending = TRUE;
  TuneSwapFloating(doc);
  // The id is that of the Test 1 button, but the record names the previewed document, so the
  // dialog computes into that one.
  SendMessage(dialog, WM_COMMAND, TUNE_ID_BUTTON1, (LPARAM)r);
  TuneSwapFloating(doc);
  TuneDlg.sending = sending;
  TuneDlg.previewRunning = FALSE;
  BAWindow = shown;
  TuneDlg.timerOn = timer;
  short result = r->result;
  r->result = 0;
  GlobalUnlock(TuneDlg.preview);
  // Stays TRUE on the error path, so a half-computed preview can't be kept; the button also stays
  // enabled for another try.
  TuneDlg.previewStale = TRUE;
  if (result < 0) {
    ErrShowCode(dialog, result, 0, 0);
    return;
  }
  HWND button = GetDlgItem(dialog, TUNE_ID_FXPREVIEW);
  if (GetFocus() == button)
    SetFocus(GetDlgItem(dialog, IDOK));
  EnableWindow(button, FALSE);
  TuneDlg.previewStale = FALSE;
  RepaintContext(doc);
}

void TuneEndEffectsPreview(void) {
  short doc = TuneDlg.unfilteredDoc, saved = TuneDlg.unfiltered;
  // Cleared first, so a second call finds nothing to restore.
  TuneDlg.unfiltered = TuneDlg.unfilteredDoc = 0;
  LPDOCRECORD d = saved > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return;
  short *place = Place(d), previewed = *place;
  *place = saved;
  DocUnlock(doc);
  // The unfiltered buffer is back in its place in both cases. A stale preview is simply freed; a
  // valid one goes through EditReplaceImage, which thus finds the unfiltered image as the state to
  // undo to.
  if (TuneDlg.previewStale) {
    BufFree(previewed);
    RepaintContext(doc);
    return;
  }
  EditReplaceImage(previewed, TuneDlg.command);
}

// Exchanges the preview and the unfiltered image; a second call reverses it. In between,
// TuneDlg.unfiltered holds the previewed buffer, so calls must be paired before another preview or
// TuneEndEffectsPreview runs.
void TuneSwapPreviewImage(void) {
  LPDOCRECORD d = TuneDlg.unfiltered > 0 ? DocLock(TuneDlg.unfilteredDoc) : nullptr;
  if (!d)
    return;
  short *place = Place(d), current = *place;
  *place = TuneDlg.unfiltered;
  TuneDlg.unfiltered = current;
  DocUnlock(TuneDlg.unfilteredDoc);
}
