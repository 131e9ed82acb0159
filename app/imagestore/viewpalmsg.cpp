/* The frame's palette messages as the image views take them: when the
 * frame gets the focus on a 256-colour screen the active view's palette is
 * realised in the foreground, and a change of the system palette is passed
 * on to the canvases so that they repaint in the colours they now get. */
#include "viewwnd.h"

#include "appstate.h"
#include "disp.h"
#include "doc.h"
#include "frame.h"
#include "prefsettings.h"
#include "renderband.h"
#include "view.h"

namespace {

/* The view's display palette, and whether it shows an indexed image. */
HPALETTE ShownPalette(HWND view, BOOL *indexed) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  HPALETTE palette = v->displayPalette;
  ViewUnlock(view);
  short type = ViewGetDocType(view);
  *indexed = type == DOC_INDEXED || type == DOC_INDEXED16;
  return palette;
}

void PassToCanvas(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(view) || view == ViewWnd.lastDestroyed)
    return;
  LPVIEWRECORD v = ViewLock(view);
  HWND canvas = v ? v->canvas : 0;
  if (v)
    ViewUnlock(view);
  if (canvas && IsWindow(canvas))
    SendMessage(canvas, message, wParam, lParam);
}

} // namespace

LRESULT ViewRealizeActivePalette(HWND frame) {
  HWND view = ViewActiveWindow();
  if (DisplayClass != DISP_PALETTE || !view)
    return 0;
  BOOL indexed = FALSE;
  HPALETTE palette = ShownPalette(view, &indexed);
  if (!DispPaletteHasEntries(palette))
    return 0;
  if (indexed && !PrefsBlock.systemPalette)
    palette = DispDocLutPalette(view, palette);
  HDC dc = GetDC(frame);
  if (!dc)
    return 0;
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  WndRealizePalette(dc);
  if (old)
    SelectPalette(dc, old, TRUE);
  ReleaseDC(frame, dc);
  return 1;
}

void ViewBroadcastPalette(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND active = ViewActiveWindow();
  if (!active)
    return;
  if (PrefsBlock.background) {
    PassToCanvas(active, message, wParam, lParam);
    return;
  }
  char cls[16];
  for (HWND w = AppMdiClient ? GetWindow(AppMdiClient, GW_CHILD) : 0; w;) {
    HWND next = GetWindow(w, GW_HWNDNEXT);
    if (!GetWindow(w, GW_OWNER) && GetClassName(w, cls, sizeof cls) && !lstrcmpi(cls, VIEW_CLASS_MDICHILD))
      PassToCanvas(w, message, wParam, lParam);
    w = next;
  }
}
