/* Position, size, z-order and showing: SetWindowPos and what is built on
 * it (MoveWindow, ShowWindow with every SW_ command, minimising to an
 * icon, maximising, restoring).
 *
 * SetWindowPos sends WM_WINDOWPOSCHANGING, applies the change, marks what
 * it exposed and covered for repaint, then sends WM_WINDOWPOSCHANGED, on
 * which DefWindowProc sends WM_MOVE and WM_SIZE. */
#include "internal/wnd.h"
#include "internal/input.h"
#include "internal/nonclient.h"
#include "internal/paint.h"
#include "internal/queue.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace lv {
namespace {

Region ScreenRegion(const RECT &r) { return Region::Rect(r.left, r.top, r.right, r.bottom); }

bool OwnedBy(Wnd *c, Wnd *owner) {
  for (Wnd *o = c->owner; o; o = o->owner)
    if (o == owner)
      return true;
  return false;
}

/* Owned windows stay above their owner: those the restack left below it
 * move to just above it, in their order; their screen area is added to
 * what must be repainted. */
void LiftOwned(Wnd *w, Region &area) {
  auto &v = w->parent->children;
  auto at = std::find(v.begin(), v.end(), w);
  std::vector<Wnd *> below;
  for (auto it = at + 1; it != v.end(); ++it)
    if (OwnedBy(*it, w))
      below.push_back(*it);
  if (below.empty())
    return;
  for (Wnd *c : below) {
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    if (WndReallyVisible(c))
      area = Combine(area, ScreenRegion(WndScreenRect(c)), RGN_OR);
  }
  v.insert(std::find(v.begin(), v.end(), w), below.begin(), below.end());
}

void Restack(Wnd *w, HWND after) {
  auto &v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  bool top = WndIsTop(w);
  if (after == HWND_TOPMOST && top)
    w->exStyle |= WS_EX_TOPMOST;
  else if (after == HWND_NOTOPMOST && top)
    w->exStyle &= ~WS_EX_TOPMOST;
  auto firstPlain = [&] {
    auto it = v.begin();
    while (it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST))
      ++it;
    return it;
  };
  bool topmost = top && (w->exStyle & WS_EX_TOPMOST);
  if (after == HWND_BOTTOM) {
    v.push_back(w);
    if (topmost)
      w->exStyle &= ~WS_EX_TOPMOST;
    return;
  }
  Wnd *a = (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) ? nullptr
                                                                                   : WndGet(after);
  if (a && a->parent == w->parent) {
    auto it = std::find(v.begin(), v.end(), a) + 1;
    if (top && !topmost && it < firstPlain())
      it = firstPlain();
    v.insert(it, w);
    return;
  }
  v.insert(topmost || !top ? v.begin() : firstPlain(), w);
}

/* Where the next icon of a parent goes: the first free place of the
 * bottom row, left to right, then the rows above. */
POINT NextIconPlace(Wnd *w) {
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int pw = w->parent->client.right - w->parent->client.left;
  int ph = w->parent->client.bottom - w->parent->client.top;
  int perRow = std::max(1, pw / sx);
  for (int i = 0;; ++i) {
    POINT p{(i % perRow) * sx, ph - (i / perRow + 1) * sy};
    bool used = false;
    for (Wnd *s : w->parent->children)
      if (s != w && (s->style & WS_MINIMIZE) && s->iconPos.x == p.x && s->iconPos.y == p.y)
        used = true;
    if (!used)
      return p;
  }
}

RECT IconRect(Wnd *w) {
  if (w->iconPos.x < 0)
    w->iconPos = NextIconPlace(w);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  return RECT{w->iconPos.x, w->iconPos.y, w->iconPos.x + sx, w->iconPos.y + sy};
}

RECT MaxRect(Wnd *w) {
  if (WndIsTop(w)) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    /* The frame lies just outside the screen. */
    int fx = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
             : (w->style & WS_BORDER)   ? GetSystemMetrics(SM_CXBORDER)
                                        : 0;
    int fy = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME)
             : (w->style & WS_BORDER)   ? GetSystemMetrics(SM_CYBORDER)
                                        : 0;
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{sw + 2 * fx, sh + 2 * fy};
    mmi.ptMaxPosition = POINT{-fx, -fy};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    HWND h = w->h;
    SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  }
  /* A child fills its parent's client area with its frame and caption
   * outside; its scroll bars, shown or not, lie inside. */
  RECT r{0, 0, w->parent->client.right - w->parent->client.left,
         w->parent->client.bottom - w->parent->client.top};
  const DWORD style = w->style;
  w->style &= ~(WS_VSCROLL | WS_HSCROLL);
  RECT c = NcClientFromWindow(w, r);
  w->style = style;
  r.left -= c.left - r.left;
  r.top -= c.top - r.top;
  r.right += r.right - c.right;
  r.bottom += r.bottom - c.bottom;
  return r;
}

void SaveNormal(Wnd *w) {
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
    w->normal = w->rc;
}

/* Minimises, maximises or restores; the window stays hidden or shown. */
void SetState(Wnd *w, DWORD state, UINT swpFlags) {
  HWND h = w->h;
  SaveNormal(w);
  RECT r = state == WS_MINIMIZE ? IconRect(w) : state == WS_MAXIMIZE ? MaxRect(w) : w->normal;
  if (!(w = WndGet(h)))
    return;
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
  SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
               swpFlags | SWP_FRAMECHANGED);
}

} // namespace

} // namespace lv

using namespace lv;

extern "C" {

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Wnd *w = WndGet(h);
  if (!w || w == WndDesktop() || !w->parent)
    return FALSE;
  bool visible = w->style & WS_VISIBLE;
  if (visible)
    flags &= ~SWP_SHOWWINDOW;
  else
    flags &= ~SWP_HIDEWINDOW;
  WINDOWPOS pos{h, after, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = w->rc.left;
    pos.y = w->rc.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rc.right - w->rc.left;
    pos.cy = w->rc.bottom - w->rc.top;
  }
  SendMessage(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
  if (!(w = WndGet(h)))
    return FALSE;
  flags = pos.flags;
  if (pos.cx < 0)
    pos.cx = 0;
  if (pos.cy < 0)
    pos.cy = 0;

  bool wasShown = WndReallyVisible(w);
  RECT oldScreen = WndScreenRect(w);
  Region before = wasShown ? VisibleRegion(w, true) : Region();
  Region lifted;
  if (!(flags & SWP_NOZORDER)) {
    Restack(w, pos.hwndInsertAfter);
    if (WndIsTop(w))
      LiftOwned(w, lifted);
  }
  RECT rc{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  const int clientW = w->client.right - w->client.left, clientH = w->client.bottom - w->client.top;
  bool moved = rc.left != w->rc.left || rc.top != w->rc.top;
  bool sized = rc.right - rc.left != w->rc.right - w->rc.left ||
               rc.bottom - rc.top != w->rc.bottom - w->rc.top;
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS nc{};
    nc.rgrc[0] = rc;
    nc.rgrc[1] = w->rc;
    nc.rgrc[2] = w->client;
    nc.lppos = &pos;
    w->rc = rc;
    SendMessage(h, WM_NCCALCSIZE, TRUE, (LPARAM)&nc);
    if (!(w = WndGet(h)))
      return FALSE;
    w->client = nc.rgrc[0];
  }
  if (w->client.right - w->client.left == clientW && w->client.bottom - w->client.top == clientH)
    pos.flags |= kSwpClientSizeSame;
  if (flags & SWP_SHOWWINDOW)
    w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) {
    w->style &= ~WS_VISIBLE;
    PaintForget(w);
  }
  bool shown = WndReallyVisible(w);
  bool changed = moved || sized || !(flags & SWP_NOZORDER) || (flags & SWP_FRAMECHANGED) ||
                 shown != wasShown;
  if (changed && !(flags & SWP_NOREDRAW) && w->parent->redraw) {
    Region area = Combine(before, lifted, RGN_OR);
    if (shown) {
      area = Combine(area, ScreenRegion(WndScreenRect(w)), RGN_OR);
      if (moved || sized || (flags & SWP_FRAMECHANGED) || shown != wasShown)
        InvalidateClient(w, Region::Rect(0, 0, 0x3FFF, 0x3FFF), true);
      w->ncDirty = true;
    }
    if (!wasShown)
      area = Combine(area, ScreenRegion(shown ? WndScreenRect(w) : oldScreen), RGN_OR);
    InvalidateScreenArea(area);
  }
  if (!shown && wasShown)
    FocusWindowGone(w);
  if (shown && changed && !(flags & SWP_NOREDRAW) && w->queue == QueueCurrent())
    PaintEraseNow(w);
  if (!(w = WndGet(h)))
    return TRUE;
  SendMessage(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
  if (!(w = WndGet(h)))
    return TRUE;
  if (!(flags & SWP_NOACTIVATE) && shown) {
    if (WndIsTop(w) && !(w->style & WS_CHILD))
      ActivateWindow(w, WA_ACTIVE);
    else if (WndIsChild(w))
      SendMessage(h, WM_CHILDACTIVATE, 0, 0);
  }
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, 0, x, y, cx, cy,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void BringWindowToTop(HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

/* Answers whether the window was visible before. */
BOOL ShowWindow(HWND h, int cmd) {
  Wnd *w = WndGet(h);
  if (!w || w == WndDesktop())
    return FALSE;
  bool was = w->style & WS_VISIBLE;
  UINT show = was ? 0 : SWP_SHOWWINDOW;
  auto notify = [&](bool on) {
    if (on != was)
      SendMessage(h, WM_SHOWWINDOW, on, 0);
    return (w = WndGet(h)) != nullptr;
  };
  switch (cmd) {
  case SW_HIDE: {
    if (!was)
      return FALSE;
    if (!notify(false))
      return was;
    bool active = ActiveWnd() == w;
    SetWindowPos(h, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (active && (w = WndGet(h)))
      ActivateNextAfter(w, w->owner ? w->owner->h : 0);
    break;
  }
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE: {
    if (!notify(true))
      return was;
    bool active = ActiveWnd() == w;
    if (w->style & WS_MINIMIZE) {
      SetWindowPos(h, 0, 0, 0, 0, 0, show | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetState(w, WS_MINIMIZE, show | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!(w = WndGet(h)))
      return was;
    if (cmd == SW_SHOWMINIMIZED)
      ActivateWindow(WndTopOf(w), WA_ACTIVE);
    else if (cmd == SW_MINIMIZE && active && WndIsTop(w))
      ActivateNextAfter(w);
    break;
  }
  case SW_SHOWMAXIMIZED:
    if (!notify(true))
      return was;
    /* Again when maximised already: the room to fill may have changed. */
    SetState(w, WS_MAXIMIZE, show);
    break;
  case SW_SHOWNORMAL:
  case SW_RESTORE:
  case SW_SHOWNOACTIVATE: {
    if (!notify(true))
      return was;
    UINT act = cmd == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE | SWP_NOZORDER : 0;
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
      SetState(w, 0, show | act);
    else
      SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, show | act | SWP_NOMOVE | SWP_NOSIZE);
    break;
  }
  case SW_SHOW:
    if (!notify(true))
      return was;
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, show | SWP_NOMOVE | SWP_NOSIZE);
    break;
  case SW_SHOWNA:
    if (!notify(true))
      return was;
    SetWindowPos(h, 0, 0, 0, 0, 0,
                 show | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    break;
  default:
    return was;
  }
  return was;
}

BOOL OpenIcon(HWND h) {
  if (!IsIconic(h))
    return FALSE;
  ShowWindow(h, SW_SHOWNORMAL);
  return TRUE;
}

void CloseWindow(HWND h) {
  if (!IsIconic(h))
    ShowWindow(h, SW_MINIMIZE);
}

/* Puts a parent's icons in order along its bottom rows. */
UINT ArrangeIconicWindows(HWND hp) {
  Wnd *p = WndGet(hp);
  if (!p)
    return 0;
  std::vector<HWND> icons;
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
    if (((*it)->style & WS_MINIMIZE))
      icons.push_back((*it)->h);
  for (HWND h : icons)
    if (Wnd *w = WndGet(h))
      w->iconPos = POINT{-1, -1};
  int sy = GetSystemMetrics(SM_CYICONSPACING);
  for (HWND h : icons)
    if (Wnd *w = WndGet(h)) {
      RECT r = IconRect(w);
      SetWindowPos(h, 0, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  return icons.empty() ? 0 : (UINT)sy;
}

void AdjustWindowRect(RECT *rc, LONG style, BOOL menu) { AdjustWindowRectEx(rc, style, menu, 0); }

void AdjustWindowRectEx(RECT *rc, LONG style, BOOL menu, DWORD exStyle) {
  if (!rc)
    return;
  Wnd probe;
  probe.style = (DWORD)style;
  probe.exStyle = exStyle;
  probe.id = menu ? 1 : 0;
  RECT big{0, 0, 1000, 1000};
  RECT c = NcClientFromWindow(&probe, big);
  rc->left -= c.left;
  rc->top -= c.top;
  rc->right += 1000 - c.right;
  rc->bottom += 1000 - c.bottom;
}

} // extern "C"
