/* The Practice Pad: a modeless scratch image in an image-view control on
 * which any painting tool can be tried. Its image is sampled from the
 * active image's selection (the centre part as large as the pad) and,
 * once painted on, can be applied back where it came from, undoably.
 * Here are the pad's program-wide state, its opening and closing, the
 * image-supply callback, the type that follows the active image, the
 * enabling of its buttons, Apply and its undo. */
#include "viewctl.h"

#include "appinstance.h"
#include "bufstore.h"
#include "color.h"
#include "docrows.h"
#include "clone.h"
#include "docstandins.h"
#include "fopen.h"
#include "memguard.h"
#include "msgbox.h"
#include "standins.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"

ViewPadStateRec ViewPad;
HWND ViewPadWindow, ViewPadView;

namespace {

constexpr WORD kIdsApply = 5829;
constexpr short kTraceRgb = 7001, kTraceGray = 7002, kTraceCmyk = 7000;

// The pad keeps one document for each of these three types; for an active image of another type it
// is disabled.
bool PadType(short type) { return type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK; }

/* The image of a document, 0 without one. */
short DocImage(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short image = d->image;
  DocUnlock(doc);
  return image;
}

/* The pad document's image, 0 without one. */
short PadImage(void) { return DocImage(ViewGetDocId(ViewPadView)); }

/* The pad image was painted on (its user tag is set). */
bool PadPainted(void) {
  short image = PadImage();
  WORD tag = 0;
  return image > 0 && BufTag(image, 2, &tag) > 0 && tag != 0;
}

bool CanvasVisible(void) { return ViewPad.canvas && IsWindow(ViewPad.canvas) && IsWindowVisible(ViewPad.canvas); }

void EnableItem(short item, BOOL enable) {
  if (HWND h = GetDlgItem(ViewPadWindow, item))
    EnableWindow(h, enable);
}

/* Repaints the rectangle (image pixels, exclusive) in every view of the
 * document, moved by the selection's position when it floats. */
void RepaintApplied(HWND view, short doc, const RECT *rect) {
  // The right and bottom edges become inclusive for the call below: (0, 0, 100, 50) turns into (0,
  // 0, 99, 49).
  RECT r = {rect->left, rect->top, rect->right - 1, rect->bottom - 1};
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    if (d->floating > 0 && d->mask > 0)
      OffsetRect(&r, d->selX, d->selY);
    DocUnlock(doc);
  }
  ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}

/* The undo target's selection image. */
short TargetImage(HWND view) { return view ? DocGetSelectionImage(view, 0, FALSE, FALSE) : 0; }

} // namespace

// Returns -1 for a type without a slot, so a result must be checked before it indexes
// ViewPad.docs.
short ViewPadSlot(short type) {
  return type == DOC_RGB ? PAD_SLOT_RGB : type == DOC_GRAY ? PAD_SLOT_GRAY : type == DOC_CMYK ? PAD_SLOT_CMYK : -1;
}

// Error codes are folded into 0, so callers need only test for a positive buffer number.
short ViewPadActiveSelection(void) {
  HWND active = ViewActiveWindow();
  short image = active ? DocGetSelectionImage(active, 0, FALSE, FALSE) : 0;
  return image > 0 ? image : 0;
}

// Keeps the creation stamp beside the buffer number, so that ViewPadSampleValid can tell the
// sampled buffer from a later one with the same number.
void ViewPadRecordSample(short buffer) {
  DWORD created = 0;
  BufGetChangeInfo(buffer, nullptr, &created);
  ViewPad.sampleBuffer = buffer;
  ViewPad.sampleCreated = created;
}

// Empties the slot of a document closed elsewhere; ViewPadSetType makes a new one when that type
// is next wanted.
void ViewPadDocClosed(short doc) {
  for (short &d : ViewPad.docs)
    if (d == doc)
      d = 0;
}

BOOL ViewPadIsOpen(void) { return ViewPadWindow != 0; }

LRESULT ViewPadToggle(void) {
  if (ViewPadWindow) {
    DestroyWindow(ViewPadWindow);
    return 0;
  }
  if (AppCheckResources(TRUE) <= 0)
    return 0;
  // Must be set before CreateDialog: the pad's view control asks for its image while the dialog is
  // being created, and WM_INITDIALOG fails unless ViewPadView was set by that call.
  ViewImageSupply = ViewPadMakeDocTemp;
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(PAD_DIALOG), AppFrameWindow, DLGPROCPP);
  // The dialog can destroy itself during WM_INITDIALOG, and its WM_DESTROY clears ViewPadWindow,
  // so the returned handle alone does not prove success.
  if (!dialog || !IsWindow(dialog) || !ViewPadWindow)
    return 0;
  ViewPad.canvas = GetDlgItem(ViewPadView, VIEWCTL_PAINT_ID);
  HWND active = ViewActiveWindow();
  ViewPadOnActivate(active ? ViewGetDocType(active) : 0);
  ViewPadEnable(TRUE);
  if (AppFrameWindow)
    CheckMenuItem(GetMenu(AppFrameWindow), PAD_MENU_ITEM, MF_BYCOMMAND | MF_CHECKED);
  // The focus goes back to the active image, or to the frame without one, so opening the pad does
  // not take the keyboard away.
  HWND canvas = ViewActivePaintWindow();
  SetFocus(canvas ? canvas : AppFrameWindow);
  return 0;
}

// Returns 1 with the new document's id in *doc, or 0 with a code in its place. The document is
// also stored in the slot of its type, which is how ViewPadSetType finds it.
short ViewPadMakeDoc(HWND control, short FAR *doc, WNDPROC FAR *subclass) {
  *doc = 0;
  *subclass = nullptr;
  ViewPadView = control;
  RECT client;
  GetClientRect(control, &client);
  short w = (short)client.right, h = (short)client.bottom;
  // The largest size seen outlives the dialog; the Sample button makes its pattern image this
  // large.
  if (w > ViewPad.largestW)
    ViewPad.largestW = w;
  if (h > ViewPad.largestH)
    ViewPad.largestH = h;
  HWND active = ViewActiveWindow();
  short type = active ? ViewGetDocType(active) : 0;
  // Without an active image of a pad type the pad starts as a blank RGB image, and no sample is
  // recorded, so there is nothing to apply back to.
  if (!active || !PadType(type)) {
    short image = 0;
    short r = ColorCreateFilledImage(2, w, h, 0, DOC_RGB, 0, &image, 0, 0);
    if (r < 0 || image <= 0) {
      *doc = r < 0 ? r : DOC_ERR_NOMEM;
      return 0;
    }
    short made = DocCreateDefaultRes(image, DOC_RGB);
    // The image becomes the document's only when the document is made; until then it must be freed
    // here.
    if (made <= 0) {
      BufFree(image);
      *doc = made;
      return 0;
    }
    ViewPad.docs[PAD_SLOT_RGB] = made;
    *doc = made;
    return 1;
  }
  short selection = DocGetSelectionImage(active, 0, FALSE, TRUE);
  if (selection <= 0) {
    *doc = DOC_ERR_INVALID;
    return 0;
  }
  short sw, sh, bpp;
  BufGetSize(selection, &sw, &sh, &bpp);
  short crop = BufCropCentered(selection, w, h);
  if (crop <= 0) {
    *doc = crop < 0 ? crop : DOC_ERR_NOMEM;
    return 0;
  }
  // The sample is the smaller of pad and selection in each direction, centred in the selection. A
  // 300 x 200 selection and a 100 x 250 pad give cw = 100 and ch = 200, hence the rectangle (100,
  // 0) to (200, 200). Apply writes back to this rectangle.
  short cw = w < sw ? w : sw, ch = h < sh ? h : sh;
  SetRect(&ViewPad.sample, (sw - cw) / 2, (sh - ch) / 2, (sw - cw) / 2 + cw, (sh - ch) / 2 + ch);
  ViewPad.sampleView = active;
  ViewPadRecordSample(selection);
  short made = DocCreateDefaultRes(crop, type);
  if (made <= 0) {
    BufFree(crop);
    *doc = made;
    return 0;
  }
  ViewPadEnableApply(1);
  ViewPad.docs[ViewPadSlot(type)] = made;
  ViewPad.type = type;
  *doc = made;
  return 1;
}

// Sets VmTempBuffers just for this call and puts back the earlier value, whether or not the
// document was made.
short ViewPadMakeDocTemp(HWND control, short FAR *doc, WNDPROC FAR *subclass) {
  BOOL was = VmTempBuffers;
  VmTempBuffers = TRUE;
  short r = ViewPadMakeDoc(control, doc, subclass);
  VmTempBuffers = was;
  return r;
}

// An empty rectangle is the sign that there is no sample: ViewPadApply refuses it and Refresh
// stays disabled.
void ViewPadForgetSample(void) {
  ViewPad.sampleView = 0;
  SetRectEmpty(&ViewPad.sample);
}

void ViewPadOnActivate(short type) {
  if (type == 0)
    ViewPadForgetSample();
  if (!ViewPadWindow)
    return;
  // These types have no slot, so the pad is turned off below while its documents stay open;
  // cloning that involves them is stopped first.
  if (type == DOC_INDEXED || type == DOC_INDEXED16 || type == DOC_BW)
    for (short doc : ViewPad.docs)
      if (doc > 0)
        CloneStopForImage(doc);
  // While a file is being opened only the type is noted. A later activation overwrites it, so
  // ViewPadTakeWaitingDoc serves just the last one.
  if (FileOpenBusy) {
    ViewPad.deferredType = type;
    ViewPad.typeWaiting = TRUE;
    return;
  }
  ViewPadSetType(type);
}

void ViewPadTakeWaitingDoc(void) {
  if (!ViewPad.typeWaiting)
    return;
  ViewPad.typeWaiting = FALSE;
  if (ViewPadWindow)
    ViewPadSetType(ViewPad.deferredType);
}

void ViewPadSetType(short type) {
  ViewPadEnableApply(1);
  short slot = ViewPadSlot(type);
  // An image type without a slot clears ViewPad.type, which keeps Apply disabled. Type 0, no
  // active image, leaves the last type in place.
  if (slot < 0) {
    ViewPadEnable(FALSE);
    if (type != 0)
      ViewPad.type = 0;
    return;
  }
  if (ViewPad.docs[slot] <= 0) {
    short doc = 0;
    WNDPROC subclass;
    // The callback picks the slot from the active view's type, not from the type asked for here,
    // so success alone is not enough: the wanted slot is checked again.
    if (ViewPadMakeDocTemp(ViewPadView, &doc, &subclass) < 1 || ViewPad.docs[slot] <= 0) {
      DbgTrace(type == DOC_RGB ? kTraceRgb : type == DOC_GRAY ? kTraceGray : kTraceCmyk);
      ViewPadEnable(FALSE);
      return;
    }
  }
  ViewAttachDoc(ViewPadView, ViewPad.canvas, ViewPad.docs[slot]);
  ViewPad.type = type;
  ViewPadEnable(TRUE);
  InvalidateRect(ViewPad.canvas, nullptr, FALSE);
  if (ViewActiveWindow() == ViewPad.sampleView && !IsRectEmpty(&ViewPad.sample))
    ViewPadEnableRefresh(ViewPadWindow, TRUE);
}

void ViewPadRefresh(void) {
  // TRUE is only a request; ViewPadEnable lowers it to FALSE when the current tool cannot be used
  // on the pad.
  if (ViewPadWindow)
    ViewPadEnable(TRUE);
}

void ViewPadEnable(BOOL enable) {
  if (!ViewPadWindow)
    return;
  if (!ViewPadToolUsable(ViewPadView))
    enable = FALSE;
  ViewPadEnableApply(enable ? 1 : 2);
  // Relies on the button ids from PAD_PICK to PAD_CLEAR being consecutive. Refresh is left out
  // because it also needs a sample and a painted pad.
  for (short item = PAD_PICK; item <= PAD_CLEAR; item++)
    if (item != PAD_REFRESH)
      EnableItem(item, enable);
  if (ViewPadView)
    EnableWindow(ViewPadView, enable);
  if (ViewPad.canvas)
    ShowWindow(ViewPad.canvas, enable ? SW_SHOW : SW_HIDE);
  ViewPadEnableRefresh(ViewPadWindow, enable && !IsRectEmpty(&ViewPad.sample));
  // 0 is no type, 1 a disabled pad, 2 a usable one. The pad and dialog are repainted in full only
  // when this changes, not at every call.
  short shown = ViewPad.type == 0 ? 0 : enable ? 2 : 1;
  if (shown != ViewPad.shown) {
    ViewPad.shown = shown;
    InvalidateRect(ViewPadView, nullptr, TRUE);
    InvalidateRect(ViewPadWindow, nullptr, TRUE);
  }
  // This comes last because it overrides the loop above: without an active image there is nothing
  // to pick or refresh from.
  if (!ViewActiveWindow()) {
    EnableItem(PAD_PICK, FALSE);
    EnableItem(PAD_REFRESH, FALSE);
    SetRectEmpty(&ViewPad.sample);
  }
}

// Both number and creation stamp must match. If buffer 12 was sampled with stamp 900 and a new
// buffer 12 has stamp 950, the result is 0.
short ViewPadSampleValid(short buffer) {
  if (buffer <= 0 || buffer != ViewPad.sampleBuffer)
    return 0;
  DWORD created = 0;
  if (BufGetChangeInfo(buffer, nullptr, &created) <= 0)
    return 0;
  return created == ViewPad.sampleCreated ? 1 : 0;
}

// Request 0 forgets the sampled buffer, even with the pad closed, 1 works the buttons out again
// and 2 forces them off. Apply needs the active selection to be the very buffer sampled, and a pad
// that has been painted on.
void ViewPadEnableApply(short request) {
  if (request == 0)
    ViewPad.sampleBuffer = 0;
  if (!ViewPadWindow)
    return;
  BOOL usable = ViewPadToolUsable(ViewPadView);
  BOOL apply = request != 2 && ViewPad.type != 0 && usable && CanvasVisible() && ViewPad.sampleBuffer > 0 &&
               ViewPadSampleValid(ViewPadActiveSelection()) && PadPainted();
  EnableItem(PAD_APPLY, apply);
  if (!apply)
    EnableItem(PAD_REFRESH, ViewPad.type != 0 && usable && request != 2 && !IsRectEmpty(&ViewPad.sample));
}

// Enabling is refused until the pad has been painted on. While the canvas is hidden the button is
// left as it is, even when asked to disable it.
void ViewPadEnableRefresh(HWND dialog, BOOL enable) {
  if (!dialog || !CanvasVisible())
    return;
  if (enable && !PadPainted())
    enable = FALSE;
  if (HWND h = GetDlgItem(dialog, PAD_REFRESH))
    EnableWindow(h, enable);
}

// The recorded number must not outlive its buffer, so Apply is withdrawn as soon as the sampled
// one goes.
void ViewPadBufferGone(short buffer) {
  if (buffer > 0 && buffer == ViewPad.sampleBuffer)
    ViewPadEnableApply(0);
}

void ViewPadReplaceDoc(short doc, short type) {
  short slot = ViewPadSlot(type);
  if (slot < 0)
    slot = PAD_SLOT_RGB;
  // The new document is stored and attached before the old one is closed, so the view does not
  // point at a closed document. The test against doc keeps a document from being closed when it
  // replaces itself.
  short old = ViewPad.docs[slot];
  ViewPad.docs[slot] = doc;
  ViewAttachDoc(ViewPadView, ViewPad.canvas, doc);
  if (old > 0 && old != doc)
    DocClose(old);
  InvalidateRect(ViewPad.canvas, nullptr, FALSE);
}

short ViewPadApply(void) {
  HWND active = ViewActiveWindow();
  short target = ViewPadActiveSelection();
  short pad = PadImage();
  if (!active || !ViewPadSampleValid(target) || !CanvasVisible() || IsRectEmpty(&ViewPad.sample) || pad <= 0)
    return 0;
  // A copy, since ViewPad.sample can be emptied before the work here is done.
  const RECT r = ViewPad.sample;
  short w = (short)(r.right - r.left), h = (short)(r.bottom - r.top);
  BOOL undo = UndoRec.state != UNDO_DISABLED;
  short saved = 0, code = 1;
  if (undo) {
    // The old pixels are secured before anything is written. If that fails, the copy is skipped
    // and the image is unchanged.
    saved = BufShareRect(target, 0, (short)r.left, (short)r.top, w, h);
    if (saved <= 0)
      code = saved < 0 ? saved : DOC_ERR_NOMEM;
    else
      DocUndoSetState(UNDO_OP_BEGIN);
  }
  if (code > 0)
    code = BufCopyRect(target, (short)r.left, (short)r.top, pad, 0, 0, w, h);
  if (code <= 0) {
    ViewPadForgetSample();
    if (saved > 0)
      BufFree(saved);
    ErrShowCode(ViewPadWindow, code < 0 ? code : DOC_ERR_NOMEM, 0, 0);
    return code;
  }
  WORD modified = 1;
  BufTag(target, 1, &modified);
  short doc = ViewGetDocId(active);
  // From here the undo record owns the saved buffer; ViewPadUndo frees it on discard or trades it
  // on a swap.
  if (undo) {
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = UNDO_LABEL_STRING | kIdsApply;
    UndoRec.kind = UNDO_KIND_OWNER;
    UndoRec.ownerProc = ViewPadUndo;
    UndoRec.ownerBuffer = saved;
    UndoRec.saved = 1;
    /* Undo writes back where Apply wrote, wherever the sample has moved
     * to since. */
    UndoRec.areaX = (short)r.left;
    UndoRec.areaY = (short)r.top;
    UndoRec.areaWidth = w;
    UndoRec.areaHeight = h;
    DocUndoUpdateMenu(doc, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  }
  RepaintApplied(active, doc, &r);
  StatusRefresh();
  return 1;
}

// A swap exchanges the saved pixels with those now in the image, so the same call serves undo and
// redo. A discard zeroes ownerBuffer, so a second one finds nothing to free.
short CALLBACK ViewPadUndo(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (!record || record->ownerBuffer <= 0)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    BufFree(record->ownerBuffer);
    record->ownerBuffer = 0;
    record->saved = 0;
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 0;
  HWND view = DocUndoTargetView();
  short target = TargetImage(view);
  RECT r = {record->areaX, record->areaY, record->areaX + record->areaWidth, record->areaY + record->areaHeight};
  // The present pixels are taken before being overwritten, as they become the record's buffer for
  // the next swap.
  short current = target > 0 ? BufShareRect(target, 0, record->areaX, record->areaY, record->areaWidth,
                                            record->areaHeight)
                             : DOC_ERR_INVALID;
  short code = current;
  if (current > 0)
    code = BufCopyRect(target, record->areaX, record->areaY, record->ownerBuffer, 0, 0, record->areaWidth,
                       record->areaHeight);
  // On failure only the newly taken buffer is freed; the record still owns its old one.
  if (code <= 0) {
    if (current > 0)
      BufFree(current);
    ErrShowCode(ViewPadWindow, code < 0 ? code : DOC_ERR_NOMEM, 0, 0);
    DocUndoSetState(UNDO_OP_BEGIN);
    return code;
  }
  // Freed only now, after its pixels have been copied into the image.
  BufFree(record->ownerBuffer);
  record->ownerBuffer = current;
  RepaintApplied(view, record->docId, &r);
  return 1;
}
