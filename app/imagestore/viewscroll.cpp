/* Scrolling a view: the scroll ranges from the zoomed image size and the
 * window's client area, the scroll position kept inside them, and the
 * scroll bar, key and pixel-delta handling of the view procedure. Scroll
 * positions are in zoomed pixels; the canvas is moved with ScrollWindow so
 * that only the exposed strip is painted again. */
#include "zoom.h"

#include "appstate.h"
#include "docstandins.h"
#include "ruler.h"
#include "uihelpers.h"
#include "view.h"
#include "zoomcmd.h"

namespace {

BOOL gSettingRanges; /* ViewSetScrollRanges is running */

/* The view's ranges, positions and canvas. */
struct ScrollState {
  short range[2];  /* horizontal, vertical */
  short pos[2];
  HWND canvas;
};

bool ReadScroll(HWND view, ScrollState *s) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  s->range[0] = v->hScrollMax;
  s->range[1] = v->vScrollMax;
  s->canvas = v->canvas;
  ViewUnlock(view);
  s->pos[0] = (short)WndGetScrollPos(view, SB_HORZ);
  s->pos[1] = (short)WndGetScrollPos(view, SB_VERT);
  return true;
}

/* Stores the positions in the record unless the view is iconic. */
void StorePositions(HWND view, const short pos[2]) {
  if (IsIconic(view))
    return;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  v->scrollX = pos[0];
  v->scrollY = pos[1];
  ViewUnlock(view);
}

short Clamp(long value, short range) {
  if (value < 0)
    return 0;
  return value > range ? range : (short)value;
}

/* True when the whole canvas waits to be painted anyway. */
bool WholeRepaintPending(HWND canvas) {
  RECT update, client;
  if (!GetUpdateRect(canvas, &update, FALSE))
    return false;
  GetClientRect(canvas, &client);
  return update.left <= 0 && update.top <= 0 && update.right >= client.right && update.bottom >= client.bottom;
}

/* Moves the canvas contents by the change of position. */
void ScrollCanvas(HWND canvas, int dx, int dy) {
  if (IsWindow(canvas) && (dx || dy) && !WholeRepaintPending(canvas))
    ScrollWindow(canvas, dx, dy, nullptr, nullptr);
}

/* Moves the cursor onto itself so that the status bar's readouts follow
 * the image under it. */
void RefreshReadouts(void) {
  if (!IsWindow(AppStatusWindow) || !IsWindowVisible(AppStatusWindow))
    return;
  POINT p;
  GetCursorPos(&p);
  SetCursorPos(p.x, p.y);
}

/* The delta of a scroll bar code; s is the canvas's extent along it. */
long ScrollDelta(WORD code, LPARAM lParam, long s, short pos, short range) {
  switch (code) {
  case SB_LINEUP: return -(s / 16 + 1);
  case SB_LINEDOWN: return s / 16 + 1;
  case SB_PAGEUP: return -(s / 2 + 1);
  case SB_PAGEDOWN: return s / 2 + 1;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK: return (short)LOWORD(lParam) - pos;
  case SB_TOP: return -pos;
  case SB_BOTTOM: return range - pos;
  case VIEW_SB_DELTA:
  case VIEW_SB_DELTARULERS: return (short)LOWORD(lParam);
  default: return 0;
  }
}

/* WM_HSCROLL and WM_VSCROLL. */
LRESULT OnScroll(HWND view, int bar, WORD code, LPARAM lParam) {
  ScrollState s;
  if (!ReadScroll(view, &s))
    return 0;
  int k = bar == SB_HORZ ? 0 : 1;
  if (s.range[k] == 0)
    return 0;
  RECT canvas{};
  if (IsWindow(s.canvas))
    GetClientRect(s.canvas, &canvas);
  long extent = k == 0 ? canvas.right : canvas.bottom;
  short now = Clamp(s.pos[k] + ScrollDelta(code, lParam, extent, s.pos[k], s.range[k]), s.range[k]);
  if (now == s.pos[k])
    return 0;
  ZoomPlaceMagnifier(0, s.canvas);
  int moved = s.pos[k] - now;
  ScrollCanvas(s.canvas, k == 0 ? moved : 0, k == 0 ? 0 : moved);
  SetScrollPos(view, bar, now, TRUE);
  s.pos[k] = now;
  StorePositions(view, s.pos);
  if (code != VIEW_SB_DELTA)
    RulerInvalidate(view, FALSE, k == 0, k == 1);
  ZoomPlaceMagnifier(1, s.canvas);
  RefreshReadouts();
  return 0;
}

/* WM_USER: scrolls by the lParam's words at once; wParam 11 also repaints
 * the rulers. */
LRESULT OnScrollBy(HWND view, WPARAM wParam, LPARAM lParam) {
  ScrollState s;
  if (!ReadScroll(view, &s))
    return 0;
  const short delta[2] = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  short now[2] = {s.pos[0], s.pos[1]};
  for (int k = 0; k < 2; k++)
    if (s.range[k] != 0)
      now[k] = Clamp((long)s.pos[k] + delta[k], s.range[k]);
  if (now[0] == s.pos[0] && now[1] == s.pos[1])
    return 0;
  ScrollCanvas(s.canvas, s.pos[0] - now[0], s.pos[1] - now[1]);
  /* Only a bar that moved is drawn again. */
  if (now[0] != s.pos[0])
    SetScrollPos(view, SB_HORZ, now[0], TRUE);
  if (now[1] != s.pos[1])
    SetScrollPos(view, SB_VERT, now[1], TRUE);
  StorePositions(view, now);
  if (wParam == VIEW_SB_DELTARULERS)
    RulerInvalidate(view, FALSE, TRUE, TRUE);
  return 0;
}

/* Page Up, Page Down, End and Home scroll vertically, with Ctrl
 * horizontally. */
LRESULT OnKey(HWND view, WPARAM key) {
  WORD code;
  switch (key) {
  case VK_PRIOR: code = SB_PAGEUP; break;
  case VK_NEXT: code = SB_PAGEDOWN; break;
  case VK_END: code = SB_BOTTOM; break;
  case VK_HOME: code = SB_TOP; break;
  default: return 0;
  }
  PostMessage(view, GetKeyState(VK_CONTROL) < 0 ? WM_HSCROLL : WM_VSCROLL, code, 0);
  return 0;
}

} // namespace

short ViewGetFullClientRect(HWND window, RECT FAR *rect) {
  if (!IsWindow(window))
    return 0;
  GetClientRect(window, rect);
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  LONG style = GetWindowLong(window, GWL_STYLE);
  if (style & WS_VSCROLL)
    rect->right += m.vScrollW;
  if (style & WS_HSCROLL)
    rect->bottom += m.hScrollH;
  return 1;
}

short ViewSetScrollRanges(HWND view) {
  if (gSettingRanges)
    return 0;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  HWND canvas = v->canvas;
  ViewUnlock(view);
  long width = ViewGetInfo(view, 1), height = ViewGetInfo(view, 2);
  if (width < 0 || height < 0)
    return 0;
  gSettingRanges = TRUE;
  ZoomPlaceMagnifier(0, canvas);
  if (mode == ZOOM_MAGNIFY)
    width *= factor, height *= factor;
  else if (mode == ZOOM_REDUCE)
    width /= factor, height /= factor;
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  for (int pass = 0; pass < 3; pass++) {
    RECT client;
    if (pass == 0)
      ViewGetFullClientRect(view, &client);
    else
      GetClientRect(view, &client);
    long h = rulerW + width - client.right, vr = rulerH + height - client.bottom;
    short range[2] = {Clamp(h, 32767), Clamp(vr, 32767)};
    short pos[2] = {(short)WndGetScrollPos(view, SB_HORZ), (short)WndGetScrollPos(view, SB_VERT)};
    if ((v = ViewLock(view)) != nullptr) {
      v->hScrollMax = range[0];
      v->vScrollMax = range[1];
      ViewUnlock(view);
    }
    if ((range[0] < pos[0] || range[1] < pos[1]) && IsWindow(canvas))
      InvalidateRect(canvas, nullptr, TRUE);
    SetScrollRange(view, SB_HORZ, 0, range[0], TRUE);
    SetScrollRange(view, SB_VERT, 0, range[1], TRUE);
    for (int k = 0; k < 2; k++)
      if (pos[k] > range[k])
        pos[k] = range[k];
    StorePositions(view, pos);
  }
  ZoomPlaceMagnifier(1, canvas);
  gSettingRanges = FALSE;
  return 1;
}

short ViewSetScrollPos(HWND view, short x, short y) {
  ScrollState s;
  if (!IsWindow(view) || !ReadScroll(view, &s))
    return 0;
  const short pos[2] = {Clamp(x, s.range[0]), Clamp(y, s.range[1])};
  SetScrollPos(view, SB_HORZ, pos[0], TRUE);
  SetScrollPos(view, SB_VERT, pos[1], TRUE);
  StorePositions(view, pos);
  if (IsWindow(s.canvas))
    InvalidateRect(s.canvas, nullptr, FALSE);
  InvalidateRect(view, nullptr, TRUE);
  return 1;
}

LRESULT ViewScrollProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_SIZE:
    ViewSetScrollRanges(view);
    ZoomPlaceMagnifier(2, (HWND)ViewGetInfo(view, 7));
    return 0;
  case WM_KEYDOWN: return OnKey(view, wParam);
  case WM_HSCROLL: return OnScroll(view, SB_HORZ, (WORD)wParam, lParam);
  case WM_VSCROLL: return OnScroll(view, SB_VERT, (WORD)wParam, lParam);
  case WM_USER: return OnScrollBy(view, wParam, lParam);
  default: return 0;
  }
}
