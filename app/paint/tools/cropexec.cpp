/* The crop itself: the frame's rectangle copied into a new image,
 * resampled to the "Resample To" size when asked, which becomes the
 * document's image as one undoable step "Crop image". The undo keeps the
 * whole document record, the view's scroll and zoom, the image part under
 * a floating selection (the crop stamps it), the frame and the overlay
 * links. A resample that fails puts the document back through that data
 * before the step is dropped, so the image is as it was. */
#include "crop.h"

#include "appstate.h"
#include "bufstore.h"
#include "clone.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "fillpages.h"
#include "msgbox.h"
#include "paint.h"
#include "progress.h"
#include "resample.h"
#include "ribbon.h"
#include "toolopts.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include <vector>

namespace {

// CropDoubleClick compares with >=, so an RGB width of 10665 passes and 10666 is refused.
const short kWideRgb = 10666, kWideCmyk = 8000, kWide = 32000, kTall = 32000;

// One record serves both directions: after a crop it holds the old document, after a swap the
// cropped one. Buffers named in record belong to this step as long as the live document does not
// name them too.
struct CropUndoData {
  DOCRECORD record;
  short scrollX, scrollY, zoomMode, zoomFactor;
  short under;        /* the image part under the floating selection, -1 none */
  RECT frame;
  float width, height;
  std::vector<DOCOVERLAYLINK> links;
  HWND view;
} Undo;

BOOL MaskLayer(short doc) {
  DOCRECORD d;
  return DocCopyRecord(doc, &d) && d.owner > 0;
}

// A view that cannot be locked yields four zeros.
void ViewWords(HWND view, short out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (LPVIEWRECORD v = ViewLock(view)) {
    out[0] = v->scrollX, out[1] = v->scrollY, out[2] = v->zoomMode, out[3] = v->zoomFactor;
    ViewUnlock(view);
  }
}

void SetViewWords(HWND view, const short in[4]) {
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->scrollX = in[0], v->scrollY = in[1], v->zoomMode = in[2], v->zoomFactor = in[3];
    ViewUnlock(view);
  }
}

/* The buffers and handles a saved record holds that the document's own
 * record does not. */
void FreeRecord(const DOCRECORD &s, short doc) {
  // Ids still in the live record are skipped, since the document goes on using them. With the old
  // image 12 saved and 15 live, 12 is freed; if the document is gone, each saved buffer goes.
  DOCRECORD d{};
  const BOOL live = DocCopyRecord(doc, &d);
  for (short id : {s.image, s.mask, s.floating})
    if (id > 0 && (!live || (id != d.image && id != d.mask && id != d.floating)))
      BufFree(id);
  if (s.mergeSettings && (!live || s.mergeSettings != d.mergeSettings))
    GlobalFree(s.mergeSettings);
}

// Has to run before the floating selection is committed, while record and image are still
// unchanged. FALSE means the crop goes on without undo, and CropExecute must then free the old
// buffers itself.
BOOL BeginUndo(HWND view, short doc) {
  DocUndoSetState(UNDO_OP_BEGIN);
  if (UndoRec.state == UNDO_DISABLED)
    return FALSE;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return FALSE;
  Undo.record = d;
  short words[4];
  ViewWords(view, words);
  Undo.scrollX = words[0], Undo.scrollY = words[1], Undo.zoomMode = words[2], Undo.zoomFactor = words[3];
  Undo.under = -1;
  if (d.floating > 0 && d.mask > 0)
    Undo.under = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
  // CropSetShown(FALSE) empties the frame at the end of the crop, so it is kept here for the undo.
  Undo.frame = CropFrame.frame;
  Undo.width = CropFrame.width, Undo.height = CropFrame.height;
  // The first call, without an array, only gives the number of links; the second fills the array
  // sized from it.
  const short n = DocSaveOverlayLinks(doc, nullptr);
  Undo.links.assign(n > 0 ? (size_t)n : 0, DOCOVERLAYLINK{});
  if (n > 0)
    DocSaveOverlayLinks(doc, Undo.links.data());
  Undo.view = view;
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  // CropUndoProc ignores messages while saved is 0.
  UndoRec.saved = 1;
  UndoRec.ownerBuffer = 0;
  UndoRec.ownerProc = CropUndoProc;
  UndoRec.label = UNDO_LABEL_STRING | CROP_IDS_UNDO;
  return TRUE;
}

/* The part under the floating selection written back into the saved
 * record's image. */
void RestoreUnder(void) {
  // Reads the target image from Undo.record, so it must run before a swap overwrites that record.
  const DOCRECORD &s = Undo.record;
  if (Undo.under > 0)
    BufCopyRect(s.image, s.selX, s.selY, Undo.under, 0, 0, s.selWidth, s.selHeight);
}

// Leaves the buffers of Undo.record alone: a discard frees them first through FreeRecord, while
// PutBack has just given them back to the document.
void DropUndoData(void) {
  if (Undo.under > 0)
    BufFree(Undo.under);
  Undo.under = -1;
  Undo.links.clear();
  UndoRec.saved = 0;
}

/* A failed crop after the commit: the document as it was, the step gone. */
void PutBack(short doc) {
  RestoreUnder();
  if (LPDOCRECORD d = DocLock(doc)) {
    *d = Undo.record;
    DocUnlock(doc);
  }
  // Clears saved before the state change, so a discard message reaching CropUndoProc returns at
  // once instead of working on the restored record.
  DropUndoData();
  DocUndoSetState(UNDO_OP_BEGIN);
}

void Report(short code) {
  if (code != EDIT_ERR_CANCELLED)
    ErrShowCode(AppFrameWindow, code, 0, 0);
}

} // namespace

short CropExecute(RECT f, BOOL resample, short W, short H, short resolution) {
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetDocId(view) : (short)0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 0;
  const HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  // The frame is inclusive: 10 to 19 is 10 pixels.
  const short fw = (short)(f.right - f.left + 1), fh = (short)(f.bottom - f.top + 1);
  const short bits = BufGetInfo(d.image, 0), planes = BufGetInfo(d.image, 3), align = BufGetInfo(d.image, 4);
  const BOOL scale = resample && (W != fw || H != fh);
  // Both buffers are made before the undo step and the commit, so running out of memory here
  // leaves the document untouched.
  short cut = BufCreate(bits, fw, fh, planes, align, 0);
  short sized = cut > 0 && scale ? BufCreate(bits, W, H, planes, align, 0) : 0;
  if (cut <= 0 || sized < 0) {
    const short code = cut <= 0 ? (cut < 0 ? cut : (short)DOC_ERR_NOMEM) : sized;
    if (cut > 0)
      BufFree(cut);
    SetCursor(cursor);
    Report(code);
    return code;
  }
  const BOOL undo = BeginUndo(view, doc);
  CloneStopForImage(doc);
  FloatCommitAndRepaint(view, FLOAT_NOREPAINT);
  // The commit may have changed the record, so the copy is read again before its image is used.
  DocCopyRecord(doc, &d);
  short r = BufShareRect(d.image, cut, (short)f.left, (short)f.top, fw, fh);
  if (r > 0 && scale) {
    ProgressBegin(MAKEINTRESOURCE(CROP_IDS_RESAMPLING), 1, TRUE);
    r = ResampleImage(cut, sized, d.type);
    ProgressEnd(TRUE);
    // The unscaled part is finished with whether or not the resampling worked; from here cut names
    // the resampled buffer, which is either freed on failure or becomes the image.
    BufFree(cut);
    cut = sized;
  }
  if (r <= 0) {
    BufFree(cut);
    if (undo)
      PutBack(doc);
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, TRUE);
    SetCursor(cursor);
    Report(r < 0 ? r : (short)DOC_ERR_NOMEM);
    return r < 0 ? r : (short)DOC_ERR_NOMEM;
  }
  WORD tag = 1;
  BufTag(cut, 1, &tag);
  if (LPDOCRECORD p = DocLock(doc)) {
    // With an undo step the old buffers and merge settings now belong to Undo.record; freeing them
    // here would leave the undo with dead handles.
    if (!undo) {
      for (short id : {p->image, p->mask, p->floating})
        if (id > 0)
          BufFree(id);
      if (p->mergeSettings)
        GlobalFree(p->mergeSettings);
    }
    p->image = cut;
    p->mask = p->floating = -1;
    p->selKind = 0, p->floatingLifted = 0;
    p->selX = p->selY = p->selWidth = p->selHeight = 0;
    p->mergeSettings = 0;
    // Set even when the size already matched and no pixels were resampled.
    if (resample)
      p->xRes = p->yRes = (float)resolution;
    DocUnlock(doc);
  }
  ViewResetForDoc(view);
  DocUnlinkViews(doc);
  CropSetShown(FALSE);
  SetCursor(cursor);
  if (resample && d.xRes != (float)resolution)
    ViewResolutionChanged(d.xRes, (float)resolution);
  return 1;
}

short CropDoubleClick(HWND view) {
  const short doc = view ? ViewGetDocId(view) : (short)0;
  if (doc <= 0 || !CropFrame.shown)
    return 0;
  if (MaskLayer(doc)) {
    MsgBoxById(AppFrameWindow, CROP_MSG_MASK_LAYER, 0, 0);
    return 0;
  }
  CropOptionsRec &o = RibbonCropOptions;
  if (o.resample) {
    // The page's IDOK handling checks the typed sizes, and a 0 from it stops the crop. Without a
    // page, a stored size below 1 just turns resampling off and the crop keeps the frame's size.
    HWND page = CropPage();
    if (page) {
      if (!CropRibbonProc(page, WM_COMMAND, IDOK, 0))
        return 0;
    } else if (o.resampleW < 1 || o.resampleH < 1) {
      o.resample = 0;
    } else {
      const short type = ViewGetInfo(view, 11);
      const float wide = type == DOC_RGB ? kWideRgb : type == DOC_CMYK ? kWideCmyk : kWide;
      if (o.resampleW >= wide || o.resampleH >= kTall) {
        MsgBoxById(AppFrameWindow, CROP_MSG_TOO_LARGE, 0, 0);
        return 0;
      }
    }
  }
  const short r = CropExecute(CropNormalised(), o.resample, (short)o.resampleW, (short)o.resampleH, o.resampleRes);
  // IsZoomed tells whether the window is maximised; a maximised view keeps its zoom.
  if (r > 0 && !IsZoomed(view))
    ViewZoomToFit(view);
  return r;
}

// A swap exchanges the live state with the saved one, so the same code undoes and redoes.
short CALLBACK CropUndoProc(WORD message, UNDORECORD FAR *u, WORD, LONG) {
  if (!u->saved)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    FreeRecord(Undo.record, u->docId);
    DropUndoData();
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 0;
  const short doc = u->docId;
  DOCRECORD now;
  if (!DocCopyRecord(doc, &now))
    return 0;
  // The pixels go back into the saved image before its record becomes the live one and Undo.record
  // is replaced.
  RestoreUnder();
  if (LPDOCRECORD d = DocLock(doc)) {
    *d = Undo.record;
    DocUnlock(doc);
  }
  Undo.record = now;
  // Needed once only: later swaps exchange whole records and do not stamp the selection into the
  // image again.
  if (Undo.under > 0) {
    BufFree(Undo.under);
    Undo.under = -1;
  }
  // The view that was cropped may have been closed since.
  HWND view = IsWindow(Undo.view) ? Undo.view : ViewActiveWindow();
  if (view) {
    short kept[4];
    ViewWords(view, kept);
    const short saved[4] = {Undo.scrollX, Undo.scrollY, Undo.zoomMode, Undo.zoomFactor};
    SetViewWords(view, saved);
    Undo.scrollX = kept[0], Undo.scrollY = kept[1], Undo.zoomMode = kept[2], Undo.zoomFactor = kept[3];
    ViewResetForDoc(view);
  }
  const short state = u->state;
  if (!Undo.links.empty())
    DocRestoreOverlayLinks(Undo.links.data(), (short)Undo.links.size(), state);
  if (now.xRes != Undo.record.xRes)
    ViewResolutionChanged(now.xRes, Undo.record.xRes);
  // Copied first, because Undo.frame is overwritten below. Clearing shown makes CropSetFrame skip
  // its erasing XOR pass and only draw the returning frame.
  const RECT frame = Undo.frame;
  if (ToolGetCurrent() == TOOL_CROP && state == UNDO_REDO) {
    Undo.frame = CropFrame.frame;
    CropFrame.shown = FALSE;
    CropSetFrame(TRUE, &frame, TRUE, CropPage(), 0.0f, 0.0f);
  } else {
    CropSetShown(FALSE);
  }
  return 1;
}
