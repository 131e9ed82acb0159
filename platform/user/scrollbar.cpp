/* Scroll bars: the window's own (WS_HSCROLL, WS_VSCROLL) and scroll-bar
 * controls (SB_CTL): their range and position, showing and enabling,
 * drawing, and the mouse on them.
 *
 * A press on an arrow or on the trough sends SB_LINE* or SB_PAGE* at once
 * and again on a timer while the button stays down; dragging the thumb
 * draws it where the mouse takes it and sends SB_THUMBTRACK with each new
 * position and SB_THUMBPOSITION where it is let go; every press ends with
 * SB_ENDSCROLL. A window's bars tell the window itself; a control tells
 * its parent, with MAKELONG(position, control) in lParam. A control has
 * no bars of its own, so its state lives in its record's hscroll. */
#include "internal/dialog.h"
#include "internal/nonclient.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 100;

bool IsControl(const Wnd *w) { return w->cls && w->cls->proc == ScrollBarCtlProc; }

ScrollState *StateOf(Wnd *w, int bar) {
  if (bar == SB_HORZ)
    return &w->hscroll;
  if (bar == SB_VERT)
    return &w->vscroll;
  if (bar == SB_CTL && IsControl(w))
    return &w->hscroll;
  return nullptr;
}

const ScrollState &Bar(const Wnd *w, int bar) {
  return bar == SB_VERT ? w->vscroll : w->hscroll;
}

bool Vertical(const Wnd *w, int bar) {
  return bar == SB_VERT || (bar == SB_CTL && (w->style & SBS_VERT));
}

DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

/* The thumb being dragged is drawn where the mouse has it. */
struct Drag {
  HWND hwnd = 0;
  int bar = -1;
  int pos = 0;
} gDrag;

void PlaceThumbCaret(Wnd *w);

void Redraw(Wnd *w, int bar) {
  if (!WndReallyVisible(w))
    return;
  bool caret = bar == SB_CTL && GetFocus() == w->h;
  if (caret)
    HideCaret(w->h);
  HDC hdc = GetDCEx(w->h, 0, DCX_WINDOW);
  ScrollBarDraw(w, hdc, bar);
  ReleaseDC(w->h, hdc);
  if (caret) {
    PlaceThumbCaret(w);
    ShowCaret(w->h);
  }
}

/* A window bar's new position: when the bar still shows its last drawing
 * but for the thumb, only the span from the old to the new thumb is drawn
 * again (the same drawing, clipped), and the bar's inner edge line, which
 * the client's painting may have covered where the two overlap; else the
 * whole bar. */
void RedrawThumb(Wnd *w, int bar) {
  const ScrollState &s = Bar(w, bar);
  const ScrollDrawn &d = s.drawn;
  RECT r = ScrollBarRect(w, bar), th = ScrollThumbRect(w, bar);
  if (bar == SB_CTL || !d.valid || !EqualRect(&d.bar, &r) || d.min != s.min || d.max != s.max ||
      d.disabled != s.disabled || IsRectEmpty(&th) || IsRectEmpty(&d.thumb)) {
    Redraw(w, bar);
    return;
  }
  if (!WndReallyVisible(w))
    return;
  RECT span;
  UnionRect(&span, &th, &d.thumb);
  HDC hdc = GetDCEx(w->h, 0, DCX_WINDOW);
  IntersectClipRect(hdc, span.left, span.top, span.right, span.bottom);
  ScrollBarDraw(w, hdc, bar);
  SelectClipRgn(hdc, 0);
  RECT inner = Vertical(w, bar) ? RECT{r.left, r.top, r.left + 1, r.bottom} : RECT{r.left, r.top, r.right, r.top + 1};
  FillRect(hdc, &inner, (HBRUSH)GetStockObject(BLACK_BRUSH));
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
  bool vert = Vertical(w, bar);
  g.len = vert ? r.bottom - r.top : r.right - r.left;
  g.arrow = std::min(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), g.len / 2);
  g.thumb = vert ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
  const ScrollState &s = Bar(w, bar);
  int track = g.len - 2 * g.arrow - g.thumb;
  if (track < 0) {
    g.thumb = 0;
    track = 0;
  }
  int span = s.max - s.min;
  int pos = gDrag.hwnd == w->h && gDrag.bar == bar ? gDrag.pos : s.pos;
  g.thumbAt = g.arrow + (span > 0 ? (int)((long long)(pos - s.min) * track / span) : 0);
  return g;
}

bool Disabled(const Wnd *w, int bar) {
  const ScrollState &s = Bar(w, bar);
  return s.max <= s.min || s.disabled == ESB_DISABLE_BOTH ||
         (bar == SB_CTL && (w->style & WS_DISABLED));
}

/* A focused control shows where its thumb is with a blinking caret. */
void PlaceThumbCaret(Wnd *w) {
  RECT th = ScrollThumbRect(w, SB_CTL);
  POINT o = WndOrigin(w), c = WndClientOrigin(w);
  SetCaretPos(th.left + o.x - c.x, th.top + o.y - c.y);
}

int PosFrom(const Wnd *w, int bar, int along) {
  Geometry g = Measure(w, bar);
  const ScrollState &s = Bar(w, bar);
  int track = g.len - 2 * g.arrow - g.thumb;
  if (track <= 0)
    return s.min;
  int t = std::clamp(along - g.arrow, 0, track);
  return s.min + (int)(((long long)t * (s.max - s.min) + track / 2) / track);
}

struct Repeat {
  HWND hwnd = 0;   /* who is told */
  UINT msg = 0;
  WPARAM code = 0;
  LPARAM lp = 0;
  UINT timer = 0;
} gRepeat;

void CALLBACK RepeatTick(HWND, UINT, UINT, DWORD) {
  if (!WndGet(gRepeat.hwnd))
    return;
  SendMessage(gRepeat.hwnd, gRepeat.msg, gRepeat.code, gRepeat.lp);
  if (gRepeat.timer)
    SetTimer(0, gRepeat.timer, kRepeatMs, RepeatTick);
}

} // namespace

RECT ScrollBarRect(const Wnd *w, int bar) {
  RECT c = w->client;
  OffsetRect(&c, -w->rc.left, -w->rc.top);
  if (bar == SB_CTL)
    return IsControl(w) ? c : RECT{};
  if (!(w->style & StyleOf(bar)) || (w->style & WS_MINIMIZE))
    return RECT{};
  bool framed = w->style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME);
  if (bar == SB_VERT)
    return RECT{c.right - (framed ? 1 : 0), c.top - (framed ? 1 : 0),
                c.right - (framed ? 1 : 0) + GetSystemMetrics(SM_CXVSCROLL), c.bottom + (framed ? 1 : 0)};
  return RECT{c.left - (framed ? 1 : 0), c.bottom - (framed ? 1 : 0), c.right + (framed ? 1 : 0),
              c.bottom - (framed ? 1 : 0) + GetSystemMetrics(SM_CYHSCROLL)};
}

RECT ScrollThumbRect(const Wnd *w, int bar) {
  RECT r = ScrollBarRect(w, bar);
  Geometry g = Measure(w, bar);
  if (IsRectEmpty(&r) || Disabled(w, bar) || g.thumb <= 0)
    return RECT{};
  return Vertical(w, bar) ? RECT{r.left, r.top + g.thumbAt, r.right, r.top + g.thumbAt + g.thumb}
                          : RECT{r.left + g.thumbAt, r.top, r.left + g.thumbAt + g.thumb, r.bottom};
}

void ScrollBarDraw(Wnd *w, HDC hdc, int bar) {
  HWND h = w->h;
  RECT r = ScrollBarRect(w, bar);
  if (IsRectEmpty(&r))
    return;
  if (bar == SB_CTL && (w->style & SBS_SIZEBOX)) {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(hdc, &r, face);
    DeleteObject(face);
    FrameRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    return;
  }
  bool vert = Vertical(w, bar);
  Geometry g = Measure(w, bar);
  const ScrollState &s = Bar(w, bar);
  auto part = [&](int a, int b) {
    return vert ? RECT{r.left, r.top + a, r.right, r.top + b} : RECT{r.left + a, r.top, r.left + b, r.bottom};
  };
  /* A control's parent may colour its trough; the default answer, white,
   * leaves the scroll-bar colour. */
  HBRUSH given = 0;
  if (HWND parent = bar == SB_CTL ? GetParent(w->h) : 0)
    given = (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc, MAKELONG(w->h, CTLCOLOR_SCROLLBAR));
  if (!(w = WndGet(h)))
    return;
  if (given == (HBRUSH)GetStockObject(WHITE_BRUSH))
    given = 0;
  HBRUSH trough = given ? given : CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
  RECT t = part(g.arrow, g.len - g.arrow);
  FillRect(hdc, &t, trough);
  if (!given)
    DeleteObject(trough);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  bool disabled = Disabled(w, bar);
  for (int end = 0; end < 2; ++end) {
    RECT a = end ? part(g.len - g.arrow, g.len) : part(0, g.arrow);
    if (!RectVisible(hdc, &a))
      continue;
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
  RECT th = ScrollThumbRect(w, bar);
  if (!IsRectEmpty(&th)) {
    FillRect(hdc, &th, face);
    FrameRect(hdc, &th, black);
  }
  DeleteObject(face);
  if (ScrollState *st = StateOf(w, bar))
    st->drawn = ScrollDrawn{true, r, th, st->min, st->max, st->disabled};
}

void ScrollTrack(Wnd *w, int bar, POINT start) {
  HWND h = w->h;
  bool vert = Vertical(w, bar);
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  /* A control tells its parent and names itself; a window's bar tells
   * the window. */
  HWND to = bar == SB_CTL ? GetParent(h) : h;
  HWND ctl = bar == SB_CTL ? h : 0;
  RECT r = ScrollBarRect(w, bar);
  POINT o = WndOrigin(w);
  int along = vert ? start.y - o.y - r.top : start.x - o.x - r.left;
  Geometry g = Measure(w, bar);
  ScrollState *s = StateOf(w, bar);
  if (!s || !to || Disabled(w, bar))
    return;
  bool thumb = along >= g.thumbAt && along < g.thumbAt + g.thumb;
  WPARAM code = along < g.arrow                   ? SB_LINEUP
                : along >= g.len - g.arrow        ? SB_LINEDOWN
                : along < g.thumbAt               ? SB_PAGEUP
                                                  : SB_PAGEDOWN;
  SetCapture(h);
  if (!thumb) {
    SendMessage(to, msg, code, MAKELONG(0, ctl));
    gRepeat = Repeat{to, msg, code, MAKELONG(0, ctl), 0};
    gRepeat.timer = SetTimer(0, 0, kFirstRepeatMs, RepeatTick);
  } else {
    gDrag = Drag{h, bar, s->pos};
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
      int a = vert ? p.y - o.y - r.top : p.x - o.x - r.left;
      int np = PosFrom(w, bar, a - grab);
      if (np != pos) {
        pos = gDrag.pos = np;
        Redraw(w, bar);
        SendMessage(to, msg, SB_THUMBTRACK, MAKELONG(pos, ctl));
      }
      continue;
    }
    if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
      DispatchMessage(&m);
  }
  if (gRepeat.timer)
    KillTimer(0, gRepeat.timer);
  gRepeat = Repeat{};
  gDrag = Drag{};
  if (GetCapture() == h)
    ReleaseCapture();
  if (!(w = WndGet(h)))
    return;
  if (thumb) {
    Redraw(w, bar);
    SendMessage(to, msg, SB_THUMBPOSITION, MAKELONG(pos, ctl));
  }
  if (IsWindow(to))
    SendMessage(to, msg, SB_ENDSCROLL, MAKELONG(0, ctl));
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
    RedrawThumb(w, bar);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  return s ? s->pos : 0;
}

/* Equal ends hide a window scroll bar; different ends show it again. A
 * control stays, drawn without a thumb. */
void SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
  Wnd *w = WndGet(h);
  ScrollState *s = w ? StateOf(w, bar) : nullptr;
  if (!s)
    return;
  s->min = min;
  s->max = max;
  s->pos = std::clamp(s->pos, min, std::max(min, max));
  if (bar == SB_CTL) {
    if (redraw)
      Redraw(w, bar);
    return;
  }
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
  if (!w)
    return;
  if (bar == SB_CTL) {
    if (IsControl(w))
      ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
    return;
  }
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleOf(bar);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style)
    return;
  w->style = style;
  FrameChanged(h);
}

BOOL EnableScrollBar(HWND h, int bar, UINT flags) {
  Wnd *w = WndGet(h);
  if (!w || (bar == SB_CTL && !IsControl(w)))
    return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT, SB_CTL})
    if (bar == b || (bar == SB_BOTH && b != SB_CTL)) {
      ScrollState *s = StateOf(w, b);
      changed = changed || s->disabled != flags;
      s->disabled = flags;
      Redraw(w, b);
    }
  return changed;
}

} // extern "C"
