/* View > Rulers: showing and hiding the three ruler windows of the active
 * view. The window grows by the rulers' size when they appear (and the
 * larger window still fits the MDI client) and shrinks by as much when
 * they go, only when it grew, so that the canvas keeps its size; the view
 * is then laid out again around them. */
#include "ruler.h"

#include "appinstance.h"
#include "appstate.h"
#include "docstandins.h"
#include "standins.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"
#include "wndlayout.h"
#include "zoom.h"

namespace {

enum : WORD { CMD_RULERS_SHOW = 4616, CMD_RULERS_HIDE = 4617 };

const char kRulerClass[] = "LVRuler";

/* Grows (or shrinks) a view that is neither maximised nor iconic by the
 * rulers' size; a larger window only when it still fits the MDI client. */
BOOL Resize(HWND view, int dx, int dy) {
  if (IsZoomed(view) || IsIconic(view) || !AppMdiClient)
    return FALSE;
  RECT r, client;
  GetWindowRect(view, &r);
  MapWindowPoints(0, AppMdiClient, (POINT *)&r, 2);
  GetClientRect(AppMdiClient, &client);
  if (dx > 0 && (r.right + dx > client.right || r.bottom + dy > client.bottom))
    return FALSE;
  MoveWindow(view, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, TRUE);
  return TRUE;
}

void Layout(HWND view) {
  RECT client;
  GetClientRect(view, &client);
  WndLayoutView(view, SIZE_RESTORED, client.bottom, client.right);
  ViewSetScrollRanges(view);
}

/* Whether showing the rulers grew the view's window. */
BOOL WindowGrown(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  HGLOBAL cache = v ? v->rulerCache : 0;
  if (v)
    ViewUnlock(view);
  LPRULERCACHE block = cache && GlobalSize(cache) >= sizeof(RULERCACHE) ? (LPRULERCACHE)GlobalLock(cache) : nullptr;
  if (!block)
    return FALSE;
  BOOL grown = block->windowGrown;
  GlobalUnlock(cache);
  return grown;
}

void DestroyRulers(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  HWND windows[] = {v->cornerRuler, v->horizontalRuler, v->verticalRuler};
  HGLOBAL cache = v->rulerCache;
  v->cornerRuler = v->horizontalRuler = v->verticalRuler = 0;
  v->rulerCache = 0;
  v->rulersShown = 0;
  v->originX = v->originY = 0;
  v->markX = v->markY = -1;
  ViewUnlock(view);
  for (HWND w : windows)
    if (w && IsWindow(w))
      DestroyWindow(w);
  if (cache)
    GlobalFree(cache);
}

HWND Ruler(HWND view, short id, DWORD style, int x, int y, int width, int height) {
  return CreateWindow(kRulerClass, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, view, (HMENU)(uintptr_t)id,
                      AppInstance, nullptr);
}

/* The three rulers around the canvas, overlapping its edge by a border;
 * FALSE when any cannot be made. */
BOOL CreateRulers(HWND view, BOOL grown) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return FALSE;
  HWND canvas = v->canvas;
  ViewUnlock(view);
  if (!canvas || !IsWindow(canvas))
    return FALSE;
  RECT c;
  GetWindowRect(canvas, &c);
  MapWindowPoints(0, view, (POINT *)&c, 2);
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  int w = c.right - c.left, h = c.bottom - c.top;
  HGLOBAL cache = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(RULERCACHE));
  HWND made[] = {Ruler(view, RULER_CORNER, 0, c.left - m.rulerW, c.top - m.rulerH, m.rulerW - bx, m.rulerH - by),
                 Ruler(view, RULER_HORIZONTAL, WS_BORDER, c.left - bx, c.top - m.rulerH, w + 2 * bx, m.rulerH),
                 Ruler(view, RULER_VERTICAL, WS_BORDER, c.left - m.rulerW, c.top - by, m.rulerW, h + 2 * by)};
  LPRULERCACHE block = cache ? (LPRULERCACHE)GlobalLock(cache) : nullptr;
  if (block) {
    block->windowGrown = grown;
    GlobalUnlock(cache);
  }
  if (block && made[0] && made[1] && made[2] && (v = ViewLock(view)) != nullptr) {
    v->rulersShown = 1;
    v->originX = v->originY = 0;
    v->markX = v->markY = -1;
    v->rulerCache = cache;
    v->cornerRuler = made[0];
    v->horizontalRuler = made[1];
    v->verticalRuler = made[2];
    ViewUnlock(view);
    return TRUE;
  }
  for (HWND window : made)
    if (window)
      DestroyWindow(window);
  if (cache)
    GlobalFree(cache);
  return FALSE;
}

BOOL Shown(HWND view) { return ViewGetInfo(view, 12) == 1; }

void SetShown(HWND view, short shown) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  v->rulersShown = shown;
  ViewUnlock(view);
}

} // namespace

short RulerCommand(WORD command) {
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view) || (command != CMD_RULERS_SHOW && command != CMD_RULERS_HIDE))
    return 0;
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  if (command == CMD_RULERS_HIDE) {
    if (!Shown(view))
      return 1;
    BOOL grown = WindowGrown(view);
    SetShown(view, 0);
    if (grown)
      Resize(view, -m.rulerW, -m.rulerH);
    Layout(view);
    DestroyRulers(view);
    return 1;
  }
  if (Shown(view))
    return 1;
  SetShown(view, 1);
  BOOL grown = Resize(view, m.rulerW, m.rulerH);
  Layout(view);
  if (!CreateRulers(view, grown)) {
    SetShown(view, 0);
    if (grown)
      Resize(view, -m.rulerW, -m.rulerH);
    Layout(view);
    return 0;
  }
  RulerSetUnit(UnitsCurrent());
  return 1;
}
