/* Activating image views: the active view's document stays resident, its
 * mask-layer colours are switched in, and the title, readouts, colour
 * controls, menus and tool ribbon follow it; and what the frame and the
 * commands ask of the active view and of the open views. */
#include "viewwnd.h"

#include "appstate.h"
#include "bufstore.h"
#include "clone.h"
#include "color.h"
#include "crop.h"
#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "mainloop.h"
#include "menustate.h"
#include "msgbox.h"
#include "oleserver.h"
#include "progstandins.h"
#include "ruler.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "zoom.h"
#include "zoomcmd.h"
#include "select.h"
#include "palwin.h"

namespace {

enum { kColorsEnter = 0, kColorsLeave = 1 };
const UINT kRibbonActivate = 546;

/* The owner whose colours a view's mask layer (or tinted document) uses;
 * 0 when the view shows neither. */
short MaskColorOwner(HWND view) {
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short owner = d->owner > 0 ? d->owner : d->tintMode != 0 ? doc : 0;
  DocUnlock(doc);
  return owner;
}

void KeepResident(short doc) {
  DocKeepResident(doc);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  short under = d->tintMode != 0 ? d->overlaidDoc : 0;
  DocUnlock(doc);
  if (under > 0)
    DocKeepResident(under);
}

/* The ruler origin, resolution readout and the pages that show sizes. */
void TakeViewFacts(HWND view) {
  ViewUpdateTitle(view);
  ViewRulerOriginX = ViewRulerOriginY = 0;
  if (LPVIEWRECORD v = ViewLock(view)) {
    if (v->rulersShown) {
      ViewRulerOriginX = v->originX;
      ViewRulerOriginY = v->originY;
    }
    ViewUnlock(view);
  }
  float before = 0.0f, after = 0.0f;
  DocAccessResolution(DocCurrent, 2, 0.0f, &before);
  DocAccessResolution(ViewGetDocId(view), 2, 0.0f, &after);
  StatusSetResolution(view, 0);
  if (before != after && UiSettings.showPanel)
    ViewResolutionChanged(before, after);
}

/* The colour controls and the windows that follow the image type. */
void FollowType(HWND view) {
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  if (IsWindow(canvas))
    InvalidateRect(canvas, nullptr, FALSE);
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  short type = d->type;
  HPALETTE palette = d->palette;
  DocUnlock(doc);
  ColorSetImageType(type, palette);
  PalSetImageType(type, 0);
  ZoomSyncMagnifierChannel(view);
}

} // namespace

short ViewActivate(HWND view, short mode) {
  if (AppClosingDown || !IsWindow(view))
    return 0;
  if (mode != VIEW_DEACTIVATE && IsIconic(view)) {
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
  }
  if (mode != VIEW_DEACTIVATE) {
    ViewWnd.active = view;
    KeepResident(ViewGetDocId(view));
    if (mode != VIEW_ACTIVATE_NOMASK)
      ViewNotifyDocFocus(view, FALSE);
    TakeViewFacts(view);
    DocCurrent = ViewGetDocId(view);
    if (mode != VIEW_ACTIVATE_QUIET)
      FollowType(view);
  } else {
    if (ViewWnd.active) {
      if (CropToolWorking())
        CropEndFrame(ViewWnd.active, FALSE, TRUE, FALSE);
      SelShowMarquee(ViewWnd.active, FALSE);
      ViewNotifyDocFocus(ViewWnd.active, TRUE);
    }
    ViewWnd.active = 0;
    BufClearAllKeep();
  }
  if (mode != VIEW_DEACTIVATE && ViewUsesGrayDac(view) == 1)
    DispVgaDacEnter();
  else
    DispVgaDacLeave();
  if (mode == VIEW_DEACTIVATE)
    return 1;
  OleSetCurrentDoc();
  if (IsWindow(AppFrameWindow))
    MenuEnableByState(GetMenu(AppFrameWindow));
  StatusRefresh();
  CloneUpdateTimer();
  if (ModelessWindows.ribbon)
    SendMessage(ModelessWindows.ribbon, kRibbonActivate, (WPARAM)mode, 0);
  SelShowMarquee(view, TRUE);
  ViewSetFocusIdle((HWND)ViewGetInfo(view, 7));
  return 1;
}

short ViewNotifyDocFocus(HWND view, BOOL leaving) {
  short owner = MaskColorOwner(view);
  return owner ? DocSwapMaskColors(owner, leaving ? kColorsLeave : kColorsEnter) : 0;
}

/* The readouts took the resolution already (StatusSetResolution); the
 * option pages that show sizes live on the tool ribbon. */
void ViewResolutionChanged(float, float) {
  if (ModelessWindows.ribbon)
    SendMessage(ModelessWindows.ribbon, WM_MDIACTIVATE, 0, 0);
}

short ViewSetFocusIdle(HWND window) {
  if (ModalDepth > 0 || MsgBoxDepth > 0 || AppStatusPopupOpening || CompanionBusy || ModuleBusy || !AppIsActive)
    return 0;
  if (window && IsWindow(window))
    SetFocus(window);
  return 1;
}

HWND ViewActiveWindow(void) { return ViewWnd.active; }

HWND ViewActivePaintWindow(void) {
  HWND canvas = ViewWnd.active ? (HWND)ViewGetInfo(ViewWnd.active, 7) : 0;
  return IsWindow(canvas) ? canvas : 0;
}

short ViewActiveDoc(void) {
  short doc = ViewWnd.active ? ViewGetDocId(ViewWnd.active) : 0;
  return doc > 0 ? doc : 0;
}

short ViewCount(void) { return ViewWnd.count; }

int ViewListChildren(HWND client, HWND *views, int max) {
  if (!IsWindow(client))
    return -1;
  int n = 0;
  char cls[16];
  for (HWND w = GetWindow(client, GW_CHILD); w && n < max; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER) && GetClassName(w, cls, sizeof cls) && !lstrcmpi(cls, VIEW_CLASS_MDICHILD))
      views[n++] = w;
  return n;
}

void ViewRestoreMaximised(void) {
  if (ViewWnd.active && IsWindow(ViewWnd.active) && IsZoomed(ViewWnd.active))
    SendMessage(AppMdiClient, WM_MDIRESTORE, (WPARAM)ViewWnd.active, 0);
}

void WndRestoreActiveView(void) {
  HWND view = ViewWnd.active;
  if (!view || !IsWindow(view))
    return;
  if (IsZoomed(view))
    ShowWindow(view, SW_SHOWNORMAL);
  else if (IsIconic(view))
    ShowWindow(view, SW_RESTORE);
}
