/* The Effects Preview (175): the effect computed into the image itself.
 * The document's current buffer (its floating image, else its image) is
 * set aside as the saved unfiltered image the first time, a copy taking
 * its place; later previews start again from it. At the end of the dialog
 * the preview is kept as one undoable step when it shows exactly the
 * settings accepted with OK, else the unfiltered image is put back. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The place of the current buffer: the floating image when there is one. */
short *Place(LPDOCRECORD d) { return d->floating > 0 ? &d->floating : &d->image; }

void RepaintContext(short doc) {
  DOCRECORD d;
  HWND view = ViewActiveWindow();
  if (!DocCopyRecord(doc, &d) || !IsWindow(view))
    return;
  RECT r{d.selX, d.selY, (LONG)d.selX + d.selWidth, (LONG)d.selY + d.selHeight};
  ViewInvalidateDocRect(view, TRUE, FALSE, d.mask > 0 ? &r : nullptr, FALSE);
}

} // namespace

void TuneEffectsPreview(HWND dialog) {
  HWND view = ViewActiveWindow();
  if (TuneDlgValidate(dialog) || !IsWindow(view))
    return;
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  short *place = Place(d);
  if (!TuneDlg.unfiltered) {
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
  BAWindow = TRUE;
  TuneDlg.timerOn = FALSE;
  TuneDlg.previewRunning = TRUE;
  TuneDlg.sending = TRUE;
  TuneSwapFloating(doc);
  SendMessage(dialog, WM_COMMAND, TUNE_ID_BUTTON1, (LPARAM)r);
  TuneSwapFloating(doc);
  TuneDlg.sending = sending;
  TuneDlg.previewRunning = FALSE;
  BAWindow = shown;
  TuneDlg.timerOn = timer;
  short result = r->result;
  r->result = 0;
  GlobalUnlock(TuneDlg.preview);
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
  TuneDlg.unfiltered = TuneDlg.unfilteredDoc = 0;
  LPDOCRECORD d = saved > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return;
  short *place = Place(d), previewed = *place;
  *place = saved;
  DocUnlock(doc);
  if (TuneDlg.previewStale) {
    BufFree(previewed);
    RepaintContext(doc);
    return;
  }
  EditReplaceImage(previewed, TuneDlg.command);
}

void TuneSwapPreviewImage(void) {
  LPDOCRECORD d = TuneDlg.unfiltered > 0 ? DocLock(TuneDlg.unfilteredDoc) : nullptr;
  if (!d)
    return;
  short *place = Place(d), current = *place;
  *place = TuneDlg.unfiltered;
  TuneDlg.unfiltered = current;
  DocUnlock(TuneDlg.unfilteredDoc);
}
