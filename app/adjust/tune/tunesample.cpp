/* The sample documents of the Sample area. The Source sample (view 113)
 * is a cut of the image the size of the view with the real document's
 * selection structure (a cut of its floating copy and of its mask); the
 * Test documents (111, 112) own one buffer the size of the selection
 * content and share the Source's mask and surroundings. Between paints
 * every sample document holds the selection content in its image place
 * and the surroundings in its floating place, so that effects computed
 * into it work on the selection's pixels; the canvas procedure swaps back
 * to paint, showing the effect through the mask over the surroundings. */
#include "tune.h"
#include "tuneint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "status.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include <cstring>

TUNESAMPLESTATE TuneSample;

namespace {

enum : short { SEL_KIND_SHAPED = 2, CURSOR_CROSS = 16 };

// The index into TuneSample.docs, or -1 for another control. The arrays in TuneDlg hold only the
// two Tests, so they are reached with index - 1.
short IndexOf(HWND control) {
  int id = GetDlgCtrlID(control);
  return id == TUNE_ID_SOURCE ? 0 : id == TUNE_ID_TEST1 ? 1 : id == TUNE_ID_TEST2 ? 2 : -1;
}

void FreeIf(short id) {
  if (id > 0)
    BufFree(id);
}

short Fill255(short buffer, short type) {
  BYTE value[4] = {255, 255, 255, 255};
  // A pixel of a 16-colour image is an index of 0 to 15, so 15 is its highest value.
  if (type == DOC_INDEXED16)
    value[0] = 15;
  return BufFill(buffer, value);
}

/* A cut in a channel view becomes its channel's extraction. */
short ChannelCut(short cut) {
  // Takes over the cut: in a channel view it is freed and the extraction returned, which may be a
  // negative error. A failed cut passes through unchanged.
  if (cut <= 0 || !TuneSample.channelView)
    return cut;
  short channel = TuneExtractChannel(cut);
  BufFree(cut);
  return channel;
}

/* The merge settings of the real document, copied. */
HGLOBAL CopySettings(HGLOBAL settings) {
  if (!settings)
    return 0;
  DWORD size = GlobalSize(settings);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (copy) {
    memcpy(GlobalLock(copy), GlobalLock(settings), size);
    GlobalUnlock(settings);
    GlobalUnlock(copy);
  }
  return copy;
}

/* The document of a sample: image, and with a floating cut its mask,
 * floating buffer and rectangle. */
short MakeDoc(short image, short floating, short mask, short type, HPALETTE palette, HGLOBAL settings) {
  BufUnshare(image);
  if (floating > 0)
    BufUnshare(floating);
  short doc = DocCreate(image, 72.0f, 72.0f, 0, type);
  // On failure the buffers are left alone, and MakeSource frees them.
  if (doc <= 0)
    return doc;
  // The sample gets a duplicate, so the real document's handle is not shared with it.
  if (palette)
    DocSetPalette(doc, DispDuplicatePalette(palette));
  if (floating > 0 && mask > 0) {
    short mw = 0, mh = 0;
    BufGetSize(mask, &mw, &mh, nullptr);
    LPDOCRECORD d = DocLock(doc);
    d->floating = floating;
    d->mask = mask;
    // The image cut already starts at the place of the floating cut, so inside the sample the
    // selection lies at 0,0.
    d->selX = d->selY = 0;
    d->selWidth = mw;
    d->selHeight = mh;
    d->selKind = SEL_KIND_SHAPED;
    d->mergeSettings = CopySettings(settings);
    DocUnlock(doc);
  }
  return doc;
}

short MakeSource(HWND control, HWND active, short type) {
  RECT client;
  GetClientRect(control, &client);
  TuneSample.viewW = (short)client.right;
  TuneSample.viewH = (short)client.bottom;
  DOCRECORD d;
  if (!DocCopyRecord(ViewGetDocId(active), &d))
    return 0;
  // A floating selection that has not been lifted is stamped into the image first. The record is
  // read again because its buffers may have changed by that.
  if (d.floating > 0 && !d.floatingLifted) {
    FloatCommitAndRepaint(active, FLOAT_STAMP | FLOAT_NOREPAINT);
    DocCopyRecord(ViewGetDocId(active), &d);
  }
  short source = d.floating > 0 ? d.floating : d.image, sw = 0, sh = 0;
  BufGetSize(source, &sw, &sh, nullptr);
  short vw = TuneSample.viewW, vh = TuneSample.viewH;
  // The offset of a centred cut: a source 400 wide in a view 100 wide starts at 150, and one
  // narrower than the view starts at 0.
  short x0 = sw < vw ? 0 : (short)((sw - vw) / 2), y0 = sh < vh ? 0 : (short)((sh - vh) / 2);
  TuneSample.smallImage = sw < vw && sh < vh;
  short image, floating = 0, mask = 0;
  if (d.mask > 0 && d.floating > 0) {
    floating = ChannelCut(BufCropCentered(d.floating, vw, vh));
    mask = BufCropCentered(d.mask, vw, vh);
    // The surroundings must come from the spot beneath the floating cut, so the selection's
    // position is added to the offset: with selX 50 and x0 150 the cut starts at column 200 of the
    // image.
    image = ChannelCut(BufShareRect(d.image, 0, (short)(d.selX + x0), (short)(d.selY + y0), sw < vw ? sw : vw,
                                    sh < vh ? sh : vh));
  } else {
    image = ChannelCut(BufCropCentered(d.image, vw, vh));
  }
  // The image is required, but 0 for the floating buffer or the mask just means there is no
  // selection; only negative values are failures.
  if (image <= 0 || floating < 0 || mask < 0) {
    FreeIf(image);
    FreeIf(floating);
    FreeIf(mask);
    return 0;
  }
  short doc = MakeDoc(image, floating, mask, type, d.type == DOC_INDEXED || d.type == DOC_INDEXED16 ? d.palette : 0,
                      d.mergeSettings);
  if (doc <= 0) {
    FreeIf(image);
    FreeIf(floating);
    FreeIf(mask);
    return 0;
  }
  short iw = 0, ih = 0;
  BufGetSize(image, &iw, &ih, nullptr);
  TuneSample.cross = POINT{iw / 2, ih / 2};
  TuneSample.crossView = 0;
  // The selection content goes into the image place before attribute 16 is read. That buffer is
  // what MakeTest takes its size from and TuneSampleFreshCopy copies.
  TuneSwapFloating(doc);
  TuneSample.docs[0] = doc;
  TuneSample.source = DocGetAttr(doc, 16);
  return doc;
}

short MakeTest(short type) {
  DOCRECORD s;
  // A Test is built from the Source's record, so the Source must have been created first.
  if (TuneSample.docs[0] <= 0 || !DocCopyRecord(TuneSample.docs[0], &s))
    return 0;
  short w = 0, h = 0;
  BufGetSize(TuneSample.source, &w, &h, nullptr);
  short image = BufCreate(BufGetInfo(TuneSample.source, 0), w, h, 1, BufGetInfo(TuneSample.source, 4), 0);
  if (image <= 0)
    return 0;
  Fill255(image, s.type);
  short doc = DocCreate(image, 72.0f, 72.0f, 0, type);
  if (doc <= 0) {
    BufFree(image);
    return 0;
  }
  if (s.palette)
    DocSetPalette(doc, DispDuplicatePalette(s.palette));
  LPDOCRECORD d = DocLock(doc);
  // These are the Source's own buffer ids, not copies, and the floating one already holds the
  // surroundings after the Source's swap. TuneDetachTestDocs has to take them out again before the
  // Tests go away.
  d->mask = s.mask;
  d->floating = s.floating;
  d->selX = s.selX, d->selY = s.selY, d->selWidth = s.selWidth, d->selHeight = s.selHeight;
  d->selKind = s.mask > 0 ? SEL_KIND_SHAPED : 0;
  DocUnlock(doc);
  return doc;
}

/* The crosshair at the point in the view's canvas, drawn inverting. */
void DrawCross(HWND canvas, POINT at) {
  int screen = GetSystemMetrics(SM_CXSCREEN);
  int arm = screen > 1000 ? 16 : screen <= 640 ? 8 : 12;
  HDC dc = GetDC(canvas);
  // R2_NOT inverts the screen, so drawing the same cross a second time removes it.
  int old = SetROP2(dc, R2_NOT);
  RECT client;
  GetClientRect(canvas, &client);
  IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  // LineTo leaves out its end point, hence the uneven 3 and 4. With an arm of 8 at x = 50 the
  // strokes cover 39..46 and 54..61, leaving three free pixels on each side of the centre.
  MoveTo(dc, at.x - 3 - arm, at.y);
  LineTo(dc, at.x - 3, at.y);
  MoveTo(dc, at.x + 4, at.y);
  LineTo(dc, at.x + 4 + arm, at.y);
  MoveTo(dc, at.x, at.y - 3 - arm);
  LineTo(dc, at.x, at.y - 3);
  MoveTo(dc, at.x, at.y + 4);
  LineTo(dc, at.x, at.y + 4 + arm);
  SetROP2(dc, old);
  ReleaseDC(canvas, dc);
}

void PaintSample(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetParent(canvas);
  HWND active = ViewActiveWindow();
  // Pending painting of the active view is done now, before the preview flag and the palette
  // preference are changed for the sample.
  if (IsWindow(active))
    UpdateWindow(active);
  short doc = ViewGetDocId(control);
  short systemPalette = PrefsBlock.systemPalette;
  BOOL preview = TunePreviewActive;
  // Both globals are changed only for this paint and put back below. With the preview off, the
  // sample is not passed through PreviewLut on top of its own effect.
  PrefsBlock.systemPalette = 1;
  TunePreviewActive = FALSE;
  ViewSelectDisplayPalette(control);
  // Puts the surroundings in the image place and the effect in the floating place for the paint;
  // the second swap restores the arrangement effects are computed in.
  TuneSwapFloating(doc);
  CallWindowProc(WNDPROCVIEWPAINT, canvas, message, wParam, lParam);
  // The cross is drawn after the view, since the painting would cover it.
  if (TuneSample.crossView == control)
    DrawCross(canvas, TuneSample.cross);
  TuneSwapFloating(doc);
  PrefsBlock.systemPalette = systemPalette;
  TunePreviewActive = preview;
}

/* A crosshair drag: the cross taken over by this view at the point. */
void MoveCross(HWND canvas, LPARAM lParam) {
  HWND control = GetParent(canvas);
  // Removes the cross from the view that has it by inverting it once more, which works only while
  // TuneSample.cross still holds the old point.
  if (TuneSample.crossView && IsWindow(TuneSample.crossView))
    DrawCross(GetDlgItem(TuneSample.crossView, VIEWCTL_PAINT_ID), TuneSample.cross);
  TuneSample.crossView = control;
  TuneSample.cross = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  DrawCross(canvas, TuneSample.cross);
  TuneShowReadout((short)TuneSample.cross.x, (short)TuneSample.cross.y);
}

void ButtonDown(HWND canvas, LPARAM lParam) {
  HWND control = GetParent(canvas), dialog = GetParent(control);
  short index = IndexOf(control);
  // A press in a Test view first sends that Test's button command, then its record if there is
  // one, and only then starts the crosshair drag. The Source goes straight to the drag.
  if (index > 0) {
    WORD button = (WORD)(TUNE_ID_BUTTON1 + index - 1);
    SendMessage(dialog, WM_COMMAND, button, (LPARAM)control);
    TuneDlg.pending[index - 1] = TRUE;
    if (HGLOBAL record = TuneDlg.test[index - 1]) {
      LPTESTRECORD r = (LPTESTRECORD)GlobalLock(record);
      // The result is cleared before the message, so that a negative value afterwards can only
      // come from this request.
      r->result = 0;
      SendMessage(dialog, WM_COMMAND, (WPARAM)(TUNE_ID_TEST1 + index - 1), (LPARAM)r);
      short result = r->result;
      r->result = 0;
      GlobalUnlock(record);
      if (result < 0) {
        ErrShowCode(dialog, result, 0, 0);
        // No drag starts after an error, so neither the capture nor the cursor clip is left set.
        return;
      }
    }
  }
  SetCapture(canvas);
  RECT clip;
  GetClientRect(canvas, &clip);
  // ClipCursor takes screen coordinates. Confining the mouse to the canvas keeps the crosshair on
  // the sample during the drag.
  MapWindowPoints(canvas, 0, (POINT *)&clip, 2);
  ClipCursor(&clip);
  TuneSample.dragging = TRUE;
  MoveCross(canvas, lParam);
}

} // namespace

short TuneSampleDocCallback(HWND control, short FAR *doc, WNDPROC FAR *proc) {
  if (!TuneDlg.active)
    return 0;
  // The two swaps form a pair around the creation, so the preview image is back in its place
  // whether or not the sample could be made.
  TuneSwapPreviewImage();
  short r = TuneCreateSampleDoc(control, doc, proc);
  TuneSwapPreviewImage();
  return r;
}

short TuneCreateSampleDoc(HWND control, short FAR *docOut, WNDPROC FAR *proc) {
  HWND active = ViewActiveWindow();
  HWND dialog = GetParent(control);
  // A display type other than the document's own means that one channel is being viewed; the
  // samples are then gray documents of that channel.
  TuneSample.channelView = ViewGetDisplayType(active) != ViewGetDocType(active);
  short type = TuneSample.channelView ? DOC_GRAY : ViewGetDocType(active);
  DocUndoSetState(UNDO_OP_BEGIN);
  short index = IndexOf(control), doc = 0;
  if (index == 0)
    doc = MakeSource(control, active, type);
  else if (index > 0)
    doc = TuneSample.docs[0] > 0 ? MakeTest(type) : 0;
  if (doc <= 0) {
    EndDialog(dialog, 0);
    return 0;
  }
  TuneSample.docs[index] = doc;
  *docOut = doc;
  *proc = TuneSampleViewProc;
  return 1;
}

LRESULT CALLBACK TuneSampleViewProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    PaintSample(canvas, message, wParam, lParam);
    return 0;
  case WM_SETCURSOR:
    SetCursor(GetParent(canvas) == TuneSample.crossView ? LoadCursor(AppInstance, MAKEINTRESOURCE(CURSOR_CROSS))
                                                        : LoadCursor(0, IDC_ARROW));
    return 1;
  case WM_MOUSEMOVE:
    if (TuneSample.dragging)
      MoveCross(canvas, lParam);
    else
      StatusShowRect(0, 0, 0, 0, -1);
    return 0;
  case WM_LBUTTONDOWN:
    ButtonDown(canvas, lParam);
    return 0;
  case WM_LBUTTONUP:
    if (TuneSample.dragging) {
      // The cross is moved to the point of release before the drag ends, then the cursor clip and
      // the capture are given up.
      MoveCross(canvas, lParam);
      TuneSample.dragging = FALSE;
      ClipCursor(nullptr);
      ReleaseCapture();
    }
    return 0;
  case WM_LBUTTONDBLCLK:
    // The canvas lies in the view control and that in the dialog, so the dialog is the parent's
    // parent.
    SendMessage(GetParent(GetParent(canvas)), WM_COMMAND, TUNE_ID_PICK, 0);
    return 0;
  default:
    return CallWindowProc(WNDPROCVIEWPAINT, canvas, message, wParam, lParam);
  }
}

// Exchanges the image and floating ids without touching a pixel. It undoes itself when called
// twice, so callers must pair their calls; without a floating buffer it does nothing.
void TuneSwapFloating(short doc) {
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return;
  if (d->floating > 0) {
    short image = d->image;
    d->image = d->floating;
    d->floating = image;
  }
  DocUnlock(doc);
}

void TuneSampleFreshCopy(short doc) {
  if (doc <= 0 || TuneSample.source <= 0)
    return;
  // The copy is made before the old image is given up, so a failure leaves the document as it was.
  short copy = BufCopy(0, TuneSample.source, 0);
  if (copy <= 0)
    return;
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    BufFree(copy);
    return;
  }
  short old = d->image;
  d->image = copy;
  DocUnlock(doc);
  FreeIf(old);
}

void TuneSampleRepaint(WORD id) {
  if (!TuneDlg.dialog)
    return;
  HWND control = GetDlgItem(TuneDlg.dialog, id);
  HWND canvas = control ? GetDlgItem(control, VIEWCTL_PAINT_ID) : 0;
  if (canvas)
    InvalidateRect(canvas, nullptr, FALSE);
}

void TuneDetachTestDocs(void) {
  for (int i = 1; i <= 2; i++) {
    LPDOCRECORD d = TuneSample.docs[i] > 0 ? DocLock(TuneSample.docs[i]) : nullptr;
    if (!d)
      continue;
    // The buffers belong to the Source. Only the Tests' references are dropped here; nothing is
    // freed.
    d->mask = -1;
    d->floating = -1;
    d->selKind = 0;
    DocUnlock(TuneSample.docs[i]);
  }
}

// Detaches the Tests and forgets the ids; no document is closed here.
void TuneFreeSampleDocs(void) {
  TuneDetachTestDocs();
  for (short &doc : TuneSample.docs)
    doc = 0;
  TuneSample.source = 0;
}

// Copies the viewed channel into a new one-channel buffer. The given buffer remains the caller's,
// and a failure returns a negative code.
short TuneExtractChannel(short buffer) {
  short channel = ViewGetChannel(ViewActiveWindow()), w, h, bpp;
  if (BufGetSize(buffer, &w, &h, &bpp) != 1 || channel < 0 || channel >= bpp)
    return TUNE_ERR_INVALID;
  short out = BufCreate(8, w, h, 1, 4, 0);
  if (out < 0)
    return out;
  ROWCURSOR in, rows;
  // Marks the output cursor as not open, so the closing step below skips it if opening fails.
  rows.id = -1;
  if (BufOpenRows(buffer, 0, BUF_READ, channel, &in) < 1) {
    BufFree(out);
    return TUNE_ERR_ROW;
  }
  short r = BufOpenRows(out, 0, BUF_WRITEONLY, -1, &rows) < 1 ? TUNE_ERR_ROW : 0;
  for (short y = 0; r == 0 && y < h; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = BufNextRow(&rows);
    if (!s || !t)
      r = TUNE_ERR_ROW;
    else
      memcpy(t, s, (size_t)w);
  }
  BufCloseRows(&in);
  if (rows.id > 0)
    BufCloseRows(&rows);
  // A partly written channel is not returned: its buffer is freed and the error passed on.
  if (r < 0) {
    BufFree(out);
    return r;
  }
  return out;
}
