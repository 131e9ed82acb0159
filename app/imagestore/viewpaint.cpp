/* Painting a canvas: the update rectangle drawn band by band at the
 * view's zoom by the band painter of the display class, or held back
 * while a message box or a view's menu defers painting, or drawn one band
 * per WM_PAINT so that the message loop runs between the bands of a large
 * repaint. Views of other documents than the active one are left gray
 * when the Refresh setting asks for it. */
#include "viewwnd.h"

#include "appstate.h"
#include "bufstore.h"
#include "crop.h"
#include "doc.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "renderband.h"
#include "uihelpers.h"
#include "view.h"
#include "select.h"
#include "selmove.h"
#include "paint.h"
#include "tooldisp.h"
#include "xformframe.h"

namespace {

/* What a paint needs of the view record. */
struct PaintView {
  short doc;
  short kind;
  short paintWhole;
  BOOL suspended;
};

bool ReadView(HWND view, PaintView *p) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  *p = PaintView{v->doc, v->viewKind, v->paintWhole, v->paintSuspended != 0};
  ViewUnlock(view);
  return true;
}

/* A paint that draws nothing; under a suspension its rectangle waits. */
void EmptyPaint(HWND canvas, HWND suspendedView) {
  PAINTSTRUCT ps;
  BeginPaint(canvas, &ps);
  EndPaint(canvas, &ps);
  if (!suspendedView)
    return;
  if (LPVIEWRECORD v = ViewLock(suspendedView)) {
    UnionRect(&v->suspendedRect, &v->suspendedRect, &ps.rcPaint);
    ViewUnlock(suspendedView);
  }
  SetCursor(LoadCursor(0, IDC_WAIT));
}

/* Refresh 0 leaves image views of other documents than the active one. */
bool LeftGray(HWND view, const PaintView &p) {
  if (PrefsSettings.refresh != 0 || p.kind != VIEW_IMAGE || view == ViewWnd.active || !ViewWnd.active)
    return false;
  return ViewGetDocId(ViewWnd.active) != p.doc;
}

short PagingMode(HWND view) {
  if (view != ViewWnd.active)
    return ViewWnd.active ? 2 : 0;
  return CropToolWorking() ? 0 : 1;
}

/* Painting is held back: a box is coming up or a menu is open. */
bool Deferred(void) { return MsgBusyCollecting() || ModalStateFlag1; }

void Defer(HWND canvas, const RECT &r) {
  if (!ViewInvalListAdd(canvas, &r, FALSE))
    InvalidateRect(canvas, &r, FALSE);
}

} // namespace

short ViewPaintScrolled(HWND canvas, short kind) {
  HWND view = kind == VIEW_PAINT_SELF ? canvas : GetParent(canvas);
  short x = 0, y = 0;
  if (kind == VIEW_PAINT_CANVAS) {
    DWORD style = GetWindowLong(view, GWL_STYLE);
    if (style & WS_HSCROLL)
      x = (short)WndGetScrollPos(view, SB_HORZ);
    if (style & WS_VSCROLL)
      y = (short)WndGetScrollPos(view, SB_VERT);
  }
  return ViewPaint(view, canvas, x, y, kind);
}

short ViewPaint(HWND view, HWND canvas, short scrollX, short scrollY, short kind) {
  PaintView p;
  if (!ReadView(view, &p)) {
    EmptyPaint(canvas, 0);
    return 0;
  }
  if (p.suspended) {
    EmptyPaint(canvas, view);
    return 1;
  }
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->paintOffsetX = scrollX;
    v->paintOffsetY = scrollY;
    ViewUnlock(view);
  }

  PAINTSTRUCT ps;
  HDC dc = BeginPaint(canvas, &ps);
  RECT update = ps.rcPaint, deferred;
  SetRectEmpty(&deferred);
  short result = 1;
  if (LeftGray(view, p) || DocPrepareBuffers(p.doc) != 1) {
    FillRect(dc, &update, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  } else if (update.right > update.left && update.bottom > update.top) {
    ViewCheckOverlay(canvas, p.doc);
    VmSetPaintMode(PagingMode(view));
    short limit = 0;
    ViewChoosePainter(view, kind, &limit);
    short band = ViewBandRows(view, (short)(update.right - update.left), (short)(update.bottom - update.top), limit);
    RECT drawn = update;
    if (Deferred()) {
      deferred = update;
      SetRectEmpty(&drawn);
    } else if (ViewWnd.partialPaint && (p.paintWhole == 0 || p.paintWhole == 2) && band > 0 &&
               band < update.bottom - update.top) {
      drawn.bottom = update.top + band;
      deferred = RECT{update.left, drawn.bottom, update.right, update.bottom};
    }
    if (!IsRectEmpty(&drawn))
      result = ViewPaintBands(dc, view, &drawn, scrollX, scrollY, kind);
    if (kind == VIEW_PAINT_CANVAS && view == ViewWnd.active && !IsRectEmpty(&drawn) && ShowMarquee)
      MarqueePaint(canvas, dc, 1);
    if (kind == VIEW_PAINT_CANVAS && view == ViewWnd.active && !IsRectEmpty(&drawn))
      CropDrawFrameClipped(canvas, dc, &drawn);
    if (kind == VIEW_PAINT_CANVAS && view == ViewWnd.active && !IsRectEmpty(&drawn) && ToolGetCurrent() == TOOL_MOVE &&
        !XformPending())
      SelDrawHandleFrame(canvas, dc);
    if (kind == VIEW_PAINT_CANVAS && XformPending() && !IsRectEmpty(&drawn))
      XformPaintFrame(canvas, dc, (short)drawn.left, (short)drawn.top, (short)drawn.right, (short)drawn.bottom);
    VmSetPaintMode(0);
  }
  EndPaint(canvas, &ps);

  /* The rest of a progressive paint comes with the next WM_PAINT; what a
   * box or menu held back waits in the list. */
  if (!IsRectEmpty(&deferred)) {
    if (Deferred())
      Defer(canvas, deferred);
    else
      InvalidateRect(canvas, &deferred, FALSE);
  }
  ViewWnd.partialPaint = TRUE;
  return result;
}

short ViewCheckOverlay(HWND canvas, short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  if (d->overlaidDoc <= 0 || d->tintMode == 0) {
    DocUnlock(doc);
    return 0;
  }
  short under = d->overlaidDoc, layer = d->image;
  DocUnlock(doc);
  short underImage = DocGetAttr(under, 16), underType = DocGetAttr(under, 35);
  bool fits = underImage > 0 && underType != DOC_BW && BufGetInfo(underImage, 1) >= BufGetInfo(layer, 1) &&
              BufGetInfo(underImage, 2) >= BufGetInfo(layer, 2);
  if (fits)
    return 1;
  if ((d = DocLock(doc)) != nullptr) {
    d->overlaidDoc = 0;
    d->overlayView = 0;
    d->tintMode = 0;
    DocUnlock(doc);
  }
  InvalidateRect(canvas, nullptr, FALSE);
  return 0;
}

void ViewEraseWhite(HWND window, HWND other) {
  if (window == other || !IsWindow(window))
    return;
  RECT r;
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ReleaseDC(window, dc);
  InvalidateRect(window, nullptr, FALSE);
}
