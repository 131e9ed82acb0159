/* Window scroll bars (WS_HSCROLL, WS_VSCROLL): their range and position,
 * showing and enabling, drawing in the frame, and the mouse on them.
 *
 * A press on an arrow or on the trough sends SB_LINE* or SB_PAGE* at once
 * and again on a timer while the button stays down; dragging the thumb
 * sends SB_THUMBTRACK with each new position and SB_THUMBPOSITION where
 * it is let go; every press ends with SB_ENDSCROLL. */
#include "internal/nonclient.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 100;

ScrollState *StateOf(Wnd *w, int bar) {
  if (bar == SB_HORZ)
    return &w->hscroll;
  if (bar == SB_VERT)
    return &w->vscroll;
  return nullptr;
}

DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

void Redraw(Wnd *w, int bar) {
  if (!WndReallyVisible(w))
    return;
  HDC hdc = GetDCEx(w->h, 0, DCX_WINDOW);
  ScrollBarDraw(w, hdc, bar);
  ReleaseDC(w->h, hdc);
}

void FrameChanged(HWND h) {
  SetWindowPos(h, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

/* Along the bar: where the arrows end and where the thumb lies. */
struct Geometry {
  int len, arrow, thumbAt, thumb;
};

Geometry Measure(const Wnd *w, int bar) {
  RECT r = ScrollBarRect(w, bar);
  Geometry g{};
  bool vert = bar == SB_VERT;
  g.len = vert ? r.bottom - r.top : r.right - r.left;
  g.arrow = std::min(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), g.len / 2);
  g.thumb = vert ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
  const ScrollState &s = vert ? w->vscroll : w->hscroll;
  int track = g.len - 2 * g.arrow - g.thumb;
  if (track < 0) {
    g.thumb = 0;
    track = 0;
  }
  int span = s.max - s.min;
  g.thumbAt = g.arrow + (span > 0 ? (int)((long long)(s.pos - s.min) * track / span) : 0);
  return g;
}

int PosFrom(const Wnd *w, int bar, int along) {
  Geometry g = Measure(w, bar);
  const ScrollState &s = bar == SB_VERT ? w->vscroll : w->hscroll;
  int track = g.len - 2 * g.arrow - g.thumb;
  if (track <= 0)
    return s.min;
  int t = std::clamp(along - g.arrow, 0, track);
  return s.min + (int)(((long long)t * (s.max - s.min) + track / 2) / track);
}

struct Repeat {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM code = 0;
  UINT timer = 0;
} gRepeat;

void CALLBACK RepeatTick(HWND, UINT, UINT, DWORD) {
  if (!WndGet(gRepeat.hwnd))
    return;
  SendMessage(gRepeat.hwnd, gRepeat.msg, gRepeat.code, 0);
  if (gRepeat.timer)
    SetTimer(0, gRepeat.timer, kRepeatMs, RepeatTick);
}

} // namespace

RECT ScrollBarRect(const Wnd *w, int bar) {
  if (!(w->style & StyleOf(bar)) || (w->style & WS_MINIMIZE))
    return RECT{};
  RECT c = w->client;
  OffsetRect(&c, -w->rc.left, -w->rc.top);
  bool framed = w->style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME);
  if (bar == SB_VERT)
    return RECT{c.right - (framed ? 1 : 0), c.top - (framed ? 1 : 0),
                c.right - (framed ? 1 : 0) + GetSystemMetrics(SM_CXVSCROLL), c.bottom + (framed ? 1 : 0)};
  return RECT{c.left - (framed ? 1 : 0), c.bottom - (framed ? 1 : 0), c.right + (framed ? 1 : 0),
              c.bottom - (framed ? 1 : 0) + GetSystemMetrics(SM_CYHSCROLL)};
}

void ScrollBarDraw(Wnd *w, HDC hdc, int bar) {
  RECT r = ScrollBarRect(w, bar);
  if (IsRectEmpty(&r))
    return;
  bool vert = bar == SB_VERT;
  Geometry g = Measure(w, bar);
  const ScrollState &s = vert ? w->vscroll : w->hscroll;
  auto part = [&](int a, int b) {
    return vert ? RECT{r.left, r.top + a, r.right, r.top + b} : RECT{r.left + a, r.top, r.left + b, r.bottom};
  };
  HBRUSH trough = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
  RECT t = part(g.arrow, g.len - g.arrow);
  FillRect(hdc, &t, trough);
  DeleteObject(trough);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  bool disabled = s.max <= s.min || s.disabled == ESB_DISABLE_BOTH;
  for (int end = 0; end < 2; ++end) {
    RECT a = end ? part(g.len - g.arrow, g.len) : part(0, g.arrow);
    FillRect(hdc, &a, face);
    FrameRect(hdc, &a, black);
    bool off = disabled || (s.disabled & (end ? ESB_DISABLE_DOWN : ESB_DISABLE_UP));
    HBRUSH sign = (HBRUSH)GetStockObject(off ? GRAY_BRUSH : BLACK_BRUSH);
    int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
      int o = end ? 1 - i : i - 2;
      RECT line = vert ? RECT{cx - i, cy + o, cx + i + 1, cy + o + 1}
                       : RECT{cx + o, cy - i, cx + o + 1, cy + i + 1};
      FillRect(hdc, &line, sign);
    }
  }
  FrameRect(hdc, &r, black);
  if (!disabled && g.thumb > 0) {
    RECT th = part(g.thumbAt, g.thumbAt + g.thumb);
    FillRect(hdc, &th, face);
    FrameRect(hdc, &th, black);
  }
  DeleteObject(face);
}

void ScrollTrack(Wnd *w, int bar, POINT start) {
  HWND h = w->h;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  RECT r = ScrollBarRect(w, bar);
  POINT o = WndOrigin(w);
  int along = bar == SB_VERT ? start.y - o.y - r.top : start.x - o.x - r.left;
  Geometry g = Measure(w, bar);
  ScrollState *s = StateOf(w, bar);
  if (s->max <= s->min || s->disabled == ESB_DISABLE_BOTH)
    return;
  bool thumb = along >= g.thumbAt && along < g.thumbAt + g.thumb;
  WPARAM code = along < g.arrow                   ? SB_LINEUP
                : along >= g.len - g.arrow        ? SB_LINEDOWN
                : along < g.thumbAt               ? SB_PAGEUP
                                                  : SB_PAGEDOWN;
  SetCapture(h);
  if (!thumb) {
    SendMessage(h, msg, code, 0);
    gRepeat = Repeat{h, msg, code, 0};
    gRepeat.timer = SetTimer(0, 0, kFirstRepeatMs, RepeatTick);
  }
  int grab = along - g.thumbAt, pos = s->pos;
  for (;;) {
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (!(w = WndGet(h)))
      break;
    if (m.message == WM_LBUTTONUP)
      break;
    if (m.message == WM_MOUSEMOVE && thumb) {
      POINT p = m.pt;
      int a = bar == SB_VERT ? p.y - o.y - r.top : p.x - o.x - r.left;
      int np = PosFrom(w, bar, a - grab);
      if (np != pos) {
        pos = np;
        SendMessage(h, msg, SB_THUMBTRACK, MAKELPARAM(pos, 0));
      }
      continue;
    }
    if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
      DispatchMessage(&m);
  }
  if (gRepeat.timer)
    KillTimer(0, gRepeat.timer);
  gRepeat = Repeat{};
  if (GetCapture() == h)
    ReleaseCapture();
  if (!WndGet(h))
    return;
  if (thumb)
    SendMessage(h, msg, SB_THUMBPOSITION, MAKELPARAM(pos, 0));
  SendMessage(h, msg, SB_ENDSCROLL, 0);
}

} // namespace lv

using namespace lv;

extern "C" {

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  if (!s)
    return 0;
  int old = s->pos;
  s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  if (redraw)
    Redraw(w, bar);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  return s ? s->pos : 0;
}

/* Equal ends hide a window scroll bar; different ends show it again. */
void SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  if (!s)
    return;
  s->min = min;
  s->max = max;
  s->pos = std::clamp(s->pos, min, std::max(min, max));
  bool want = min != max;
  if (want != !!(w->style & StyleOf(bar))) {
    w->style ^= StyleOf(bar);
    FrameChanged(h);
  } else if (redraw) {
    Redraw(w, bar);
  }
}

void GetScrollRange(HWND h, int bar, int *min, int *max) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  if (min)
    *min = s ? s->min : 0;
  if (max)
    *max = s ? s->max : 0;
}

void ShowScrollBar(HWND h, int bar, BOOL show) {
  Wnd *w = WndGet(h);
  if (!w || bar == SB_CTL)
    return;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleOf(bar);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style)
    return;
  w->style = style;
  FrameChanged(h);
}

BOOL EnableScrollBar(HWND h, int bar, UINT flags) {
  Wnd *w = WndGet(h);
  if (!w || bar == SB_CTL)
    return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT})
    if (bar == b || bar == SB_BOTH) {
      ScrollState *s = StateOf(w, b);
      changed = changed || s->disabled != flags;
      s->disabled = flags;
      Redraw(w, b);
    }
  return changed;
}

} // extern "C"
