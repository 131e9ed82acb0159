/* MDI: the "MDIClient" class, DefFrameProc and DefMDIChildProc.
 *
 * The client keeps its children in the order they were made (their ids
 * run from the first child id on, and the Window menu lists them so),
 * which one is active, and whether it is maximised. A maximised child
 * fills the client with its frame outside it; its title joins the
 * frame's, its system menu goes first in the frame's menu bar and its
 * restore box to the right of it. Activating another child while one is
 * maximised restores that one and maximises the new one. */
#include "internal/mdi.h"
#include "internal/input.h"
#include "internal/menu.h"
#include "internal/nonclient.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace lv {
namespace {

struct MdiClient {
  HMENU windowMenu = 0;
  UINT firstId = 0;
  std::vector<HWND> children; /* in the order they were made */
  HWND active = 0;
  std::string frameTitle;     /* the frame's own title, before a child's joins it */
  bool busy = false;          /* inside an activation */
  /* What the client put into menus: the children's list at the end of
   * the Window menu (after a separator of its own), and a maximised
   * child's system menu first in the frame's bar with its restore box
   * at the bar's right end. */
  HMENU listedIn = 0;
  bool listedSeparator = false;
  HMENU barMenu = 0;
  HWND barChild = 0;
  HMENU barSys = 0;
  /* Scroll bars, when the client was made with WS_HSCROLL or WS_VSCROLL:
   * shown while children reach outside the client area. */
  DWORD scrollBars = 0;
  bool scrolling = false; /* inside UpdateScroll */
};

/* Children listed in the Window menu at most. */
constexpr UINT kListed = 9;

MdiClient *StateOf(HWND client) {
  Wnd *w = WndGet(client);
  return w && w->cls && w->cls->proc == MdiClientClass().lpfnWndProc
             ? static_cast<MdiClient *>(w->mdi)
             : nullptr;
}

HWND ClientOf(HWND child) {
  Wnd *w = WndGet(child);
  return w && w->parent && StateOf(w->parent->h) ? w->parent->h : 0;
}

void Prune(MdiClient *s) {
  auto &v = s->children;
  v.erase(std::remove_if(v.begin(), v.end(), [](HWND h) { return !IsWindow(h); }), v.end());
  if (!IsWindow(s->active))
    s->active = 0;
}

void Renumber(MdiClient *s) {
  for (size_t i = 0; i < s->children.size(); ++i)
    SetWindowWord(s->children[i], GWW_ID, (WORD)(s->firstId + i));
}

/* The frame's caption: its own title, and "- child" while one is maximised. */
void FrameTitle(HWND client) {
  MdiClient *s = StateOf(client);
  HWND frame = GetParent(client);
  if (!s || !frame)
    return;
  std::string t = s->frameTitle;
  if (HWND m = MdiMaximizedChild(client)) {
    char buf[128];
    GetWindowText(m, buf, sizeof buf);
    t += " - ";
    t += buf;
  }
  DefWindowProc(frame, WM_SETTEXT, 0, (LPARAM)t.c_str());
}

/* The pictures of a maximised child's system-menu box and restore box in
 * the frame's menu bar, made once. */
HBITMAP BarBox(int sign) {
  static HBITMAP boxes[4];
  if (!boxes[sign]) {
    int w = GetSystemMetrics(SM_CXSIZE), h = GetSystemMetrics(SM_CYMENU) - 1;
    HDC screen = GetDC(0);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    NcDrawBox(mem, RECT{sign ? 1 : 0, 0, w, h}, sign);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    boxes[sign] = b;
  }
  return boxes[sign];
}

void UnlistChildren(MdiClient *s) {
  HMENU m = s->listedIn;
  s->listedIn = 0;
  if (!m || !IsMenu(m))
    return;
  for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(m, i);
    if (id >= s->firstId && id < s->firstId + kListed)
      RemoveMenu(m, (UINT)i, MF_BYPOSITION);
  }
  int last = GetMenuItemCount(m) - 1;
  if (s->listedSeparator && last >= 0 && (GetMenuState(m, (UINT)last, MF_BYPOSITION) & MF_SEPARATOR))
    RemoveMenu(m, (UINT)last, MF_BYPOSITION);
  s->listedSeparator = false;
}

/* The Window menu ends with the children, the active one checked. */
void ListChildren(HWND client, MdiClient *s) {
  UnlistChildren(s);
  HMENU m = s->windowMenu;
  auto items = MdiWindowMenuItems(client);
  if (!m || !IsMenu(m) || items.empty())
    return;
  if (GetMenuItemCount(m) > 0) {
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    s->listedSeparator = true;
  }
  for (const MdiMenuItem &it : items)
    AppendMenu(m, MF_STRING | (it.checked ? MF_CHECKED : 0), it.id, it.text.c_str());
  s->listedIn = m;
}

void TakeBarItems(MdiClient *s) {
  HMENU bar = s->barMenu;
  HMENU sys = s->barSys;
  s->barMenu = 0;
  s->barChild = 0;
  s->barSys = 0;
  if (!bar || !IsMenu(bar))
    return;
  int n = GetMenuItemCount(bar);
  if (n > 0 && GetMenuItemID(bar, n - 1) == SC_RESTORE)
    RemoveMenu(bar, (UINT)n - 1, MF_BYPOSITION);
  if (GetMenuItemCount(bar) > 0 && GetSubMenu(bar, 0) == sys)
    RemoveMenu(bar, 0, MF_BYPOSITION);
}

/* A maximised child's system menu goes first in the frame's bar, so every
 * popup of the frame's own moves one place right. */
void SyncBar(HWND client, MdiClient *s) {
  HWND frame = GetParent(client);
  HMENU bar = frame ? GetMenu(frame) : 0;
  HWND max = MdiMaximizedChild(client);
  if (s->barMenu == bar && s->barChild == max && (!max || s->barSys == GetSystemMenu(max, FALSE)))
    return;
  TakeBarItems(s);
  HMENU sys = max ? GetSystemMenu(max, FALSE) : 0;
  if (bar && sys) {
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, (UINT)sys, (LPCSTR)(uintptr_t)BarBox(0));
    AppendMenu(bar, MF_HELP | MF_BITMAP, SC_RESTORE, (LPCSTR)(uintptr_t)BarBox(3));
    s->barMenu = bar;
    s->barChild = max;
    s->barSys = sys;
  }
  if (frame)
    DrawMenuBar(frame);
}

/* The scroll bars span the children and the client area together, with
 * the present view at position 0: scrolling moves the children and the
 * bars are worked out again. No bars while a child is maximised. */
void UpdateScroll(HWND client) {
  MdiClient *s = StateOf(client);
  if (!s || !s->scrollBars || s->scrolling)
    return;
  s->scrolling = true;
  for (int pass = 0; pass < 2; ++pass) {
    RECT cr;
    GetClientRect(client, &cr);
    RECT all = cr;
    bool maxed = MdiMaximizedChild(client) != 0;
    for (HWND c = GetWindow(client, GW_CHILD); c && !maxed; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c))
        continue;
      RECT r;
      GetWindowRect(c, &r);
      MapWindowPoints(0, client, (POINT *)&r, 2);
      UnionRect(&all, &all, &r);
    }
    if (s->scrollBars & WS_HSCROLL) {
      SetScrollRange(client, SB_HORZ, all.left - cr.left, all.right - cr.right, FALSE);
      SetScrollPos(client, SB_HORZ, 0, TRUE);
    }
    if (s->scrollBars & WS_VSCROLL) {
      SetScrollRange(client, SB_VERT, all.top - cr.top, all.bottom - cr.bottom, FALSE);
      SetScrollPos(client, SB_VERT, 0, TRUE);
    }
  }
  if ((s = StateOf(client)))
    s->scrolling = false;
}

void Scroll(HWND client, int bar, WPARAM code, int thumb) {
  int min = 0, max = 0;
  GetScrollRange(client, bar, &min, &max);
  RECT cr;
  GetClientRect(client, &cr);
  int page = bar == SB_HORZ ? cr.right : cr.bottom;
  int line = GetSystemMetrics(bar == SB_HORZ ? SM_CXHSCROLL : SM_CYVSCROLL);
  int to = 0;
  switch (code) {
  case SB_LINEUP: to = -line; break;
  case SB_LINEDOWN: to = line; break;
  case SB_PAGEUP: to = -page; break;
  case SB_PAGEDOWN: to = page; break;
  case SB_TOP: to = min; break;
  case SB_BOTTOM: to = max; break;
  case SB_THUMBPOSITION: to = thumb; break;
  default: return;
  }
  to = std::clamp(to, min, std::max(min, max));
  if (!to)
    return;
  if (MdiClient *s = StateOf(client))
    s->scrolling = true;
  ScrollWindow(client, bar == SB_HORZ ? -to : 0, bar == SB_VERT ? -to : 0, nullptr, nullptr);
  if (MdiClient *s = StateOf(client))
    s->scrolling = false;
  UpdateScroll(client);
}

void Refresh(HWND client) {
  FrameTitle(client);
  if (MdiClient *s = StateOf(client)) {
    ListChildren(client, s);
    SyncBar(client, s);
  }
}

void Activate(HWND client, HWND child) {
  MdiClient *s = StateOf(client);
  if (!s || s->busy || s->active == child)
    return;
  s->busy = true;
  HWND old = s->active;
  bool wasMax = old && IsZoomed(old);
  if (old) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
  }
  if ((s = StateOf(client)))
    s->active = child;
  if (child && IsWindow(child)) {
    if (wasMax && !IsZoomed(child)) {
      if (IsWindow(old))
        ShowWindow(old, SW_SHOWNOACTIVATE);
      ShowWindow(child, SW_SHOWMAXIMIZED);
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
    Wnd *f = FocusWnd();
    HWND frame = GetParent(client);
    if (IsWindow(child) && (GetActiveWindow() == frame || (f && IsChild(frame, f->h))))
      SetFocus(child);
  }
  if ((s = StateOf(client)))
    s->busy = false;
  Refresh(client);
}

HWND Create(HWND client, const MDICREATESTRUCT *mc) {
  MdiClient *s = StateOf(client);
  if (!s || !mc)
    return 0;
  Prune(s);
  bool maxNow = s->active && IsZoomed(s->active);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME |
                WS_MINIMIZEBOX | WS_MAXIMIZEBOX | (DWORD)mc->style;
  int x = mc->x, y = mc->y, cx = mc->cx, cy = mc->cy;
  RECT cr;
  GetClientRect(client, &cr);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
  int n = (int)s->children.size();
  if (x == CW_USEDEFAULT) {
    x = y = (n % 8) * step;
  }
  if (cx == CW_USEDEFAULT) {
    cx = cr.right * 3 / 4;
    cy = cr.bottom * 3 / 4;
  }
  UINT id = s->firstId + (UINT)n;
  HWND h = CreateWindowEx(0, mc->szClass, mc->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x, y,
                          cx, cy, client, (HMENU)id, mc->hOwner, (void *)mc);
  if (!h || !(s = StateOf(client)))
    return 0;
  s->children.push_back(h);
  if (maxNow || (style & WS_MAXIMIZE)) {
    if (s->active && IsZoomed(s->active))
      ShowWindow(s->active, SW_SHOWNOACTIVATE);
    ShowWindow(h, SW_SHOWMAXIMIZED);
  } else if (style & WS_MINIMIZE) {
    ShowWindow(h, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(h, SW_SHOWNOACTIVATE);
  }
  Activate(client, h);
  return h;
}

void Destroy(HWND client, HWND child) {
  MdiClient *s = StateOf(client);
  if (!s || ClientOf(child) != client)
    return;
  if (s->active == child) {
    HWND next = 0;
    for (HWND c = GetWindow(child, GW_HWNDNEXT); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c) && std::find(s->children.begin(), s->children.end(), c) != s->children.end()) {
        next = c;
        break;
      }
    bool wasMax = IsZoomed(child);
    if (wasMax)
      ShowWindow(child, SW_HIDE);
    Activate(client, next);
    if (wasMax && next && !IsZoomed(next))
      ShowWindow(next, SW_SHOWMAXIMIZED);
  }
  DestroyWindow(child);
  if ((s = StateOf(client))) {
    Prune(s);
    Renumber(s);
    if (s->active == child)
      s->active = 0;
  }
  Refresh(client);
  UpdateScroll(client);
}

void Next(HWND client, HWND from, bool prev) {
  MdiClient *s = StateOf(client);
  if (!s)
    return;
  Prune(s);
  if (s->children.size() < 2)
    return;
  HWND cur = from ? from : s->active;
  std::vector<HWND> z;
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (std::find(s->children.begin(), s->children.end(), c) != s->children.end())
      z.push_back(c);
  if (z.empty())
    return;
  HWND target = prev ? z.back() : (z.size() > 1 && z[0] == cur ? z[1] : z[0]);
  Activate(client, target);
  if (!prev && IsWindow(cur) && cur != target)
    SetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

/* Children to arrange: visible, not icons, not disabled when asked. */
std::vector<HWND> Arrangeable(MdiClient *s, bool skipDisabled) {
  std::vector<HWND> v;
  if (s->active && IsZoomed(s->active))
    ShowWindow(s->active, SW_SHOWNOACTIVATE);
  for (HWND c : s->children)
    if (IsWindowVisible(c) && !IsIconic(c) && !(skipDisabled && !IsWindowEnabled(c)))
      v.push_back(c);
  return v;
}

/* The client area less the row of icons at its bottom when there are any. */
RECT ArrangeArea(HWND client, MdiClient *s) {
  RECT r;
  GetClientRect(client, &r);
  for (HWND c : s->children)
    if (IsWindowVisible(c) && IsIconic(c)) {
      r.bottom -= GetSystemMetrics(SM_CYICONSPACING);
      break;
    }
  return r;
}

void Tile(HWND client, WPARAM how) {
  MdiClient *s = StateOf(client);
  if (!s)
    return;
  Prune(s);
  ArrangeIconicWindows(client);
  auto v = Arrangeable(s, how & MDITILE_SKIPDISABLED);
  if (v.empty())
    return;
  RECT r = ArrangeArea(client, s);
  int n = (int)v.size();
  int lines = (int)std::ceil(std::sqrt((double)n));
  bool horizontal = how & MDITILE_HORIZONTAL;
  /* Lines across (columns, or rows when horizontal); the last lines take
   * one window more when they do not share evenly. */
  int k = 0;
  int W = r.right - r.left, H = r.bottom - r.top;
  for (int line = 0; line < lines; ++line) {
    int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
    for (int i = 0; i < inLine; ++i, ++k) {
      int x, y, cx, cy;
      if (horizontal) {
        y = r.top + H * line / lines;
        cy = r.top + H * (line + 1) / lines - y;
        x = r.left + W * i / inLine;
        cx = r.left + W * (i + 1) / inLine - x;
      } else {
        x = r.left + W * line / lines;
        cx = r.left + W * (line + 1) / lines - x;
        y = r.top + H * i / inLine;
        cy = r.top + H * (i + 1) / inLine - y;
      }
      SetWindowPos(v[(size_t)k], 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Cascade(HWND client, WPARAM how) {
  MdiClient *s = StateOf(client);
  if (!s)
    return;
  Prune(s);
  ArrangeIconicWindows(client);
  auto v = Arrangeable(s, how & MDITILE_SKIPDISABLED);
  if (v.empty())
    return;
  RECT r = ArrangeArea(client, s);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
  int n = (int)v.size();
  int W = r.right - r.left, H = r.bottom - r.top;
  int fit = std::max(1, std::min(n, (H / 2) / std::max(1, step) + 1));
  int cx = W - step * (fit - 1), cy = H - step * (fit - 1);
  /* The active window ends on top: the others go first, bottom-most first. */
  std::vector<HWND> order;
  for (HWND c = GetWindow(GetWindow(client, GW_CHILD), GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV))
    if (std::find(v.begin(), v.end(), c) != v.end())
      order.push_back(c);
  for (int i = 0; i < n; ++i) {
    int at = (i % fit) * step;
    SetWindowPos(order[(size_t)i], HWND_TOP, r.left + at, r.top + at, cx, cy, SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK ClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd *w = WndGet(h);
  MdiClient *s = w ? static_cast<MdiClient *>(w->mdi) : nullptr;
  switch (msg) {
  case WM_NCCREATE: {
    auto *cs = reinterpret_cast<CREATESTRUCT *>(lp);
    auto *st = new MdiClient;
    if (cs && cs->lpCreateParams) {
      auto *ccs = static_cast<CLIENTCREATESTRUCT *>(cs->lpCreateParams);
      st->windowMenu = ccs->hWindowMenu;
      st->firstId = ccs->idFirstChild;
    }
    if (w->parent) {
      st->frameTitle = w->parent->text;
    }
    st->scrollBars = w->style & (WS_HSCROLL | WS_VSCROLL);
    w->style &= ~(WS_HSCROLL | WS_VSCROLL); /* shown when children reach out */
    w->mdi = st;
    return DefWindowProc(h, msg, wp, lp);
  }
  case WM_NCDESTROY:
    if (s) {
      TakeBarItems(s);
      UnlistChildren(s);
    }
    delete s;
    w->mdi = nullptr;
    return 0;
  case WM_MDICREATE:
    return Create(h, reinterpret_cast<const MDICREATESTRUCT *>(lp));
  case WM_MDIDESTROY:
    Destroy(h, wp);
    return 0;
  case WM_MDIACTIVATE:
    if (ClientOf(wp) == h)
      Activate(h, wp);
    return 0;
  case WM_MDIGETACTIVE:
    if (!s)
      return 0;
    Prune(s);
    return MAKELRESULT(s->active, s->active && IsZoomed(s->active));
  case WM_MDINEXT:
    Next(h, wp, lp != 0);
    return 0;
  case WM_MDIMAXIMIZE:
    if (ClientOf(wp) == h)
      ShowWindow(wp, SW_SHOWMAXIMIZED);
    return 0;
  case WM_MDIRESTORE:
    if (ClientOf(wp) == h)
      ShowWindow(wp, SW_RESTORE);
    return 0;
  case WM_MDITILE:
    Tile(h, wp);
    return 0;
  case WM_MDICASCADE:
    Cascade(h, wp);
    return 0;
  case WM_MDIICONARRANGE:
    ArrangeIconicWindows(h);
    return 0;
  case WM_MDISETMENU: {
    if (!s)
      return 0;
    HMENU old = GetParent(h) ? (HMENU)GetWindowWord(GetParent(h), GWW_ID) : 0;
    if (LOWORD(lp) || HIWORD(lp)) {
      TakeBarItems(s);
      UnlistChildren(s);
    }
    if (HIWORD(lp))
      s->windowMenu = HIWORD(lp);
    if (LOWORD(lp) && GetParent(h))
      SetWindowWord(GetParent(h), GWW_ID, LOWORD(lp));
    Refresh(h);
    return old;
  }
  case WM_SIZE:
    if (s) {
      Prune(s);
      if (s->active && IsZoomed(s->active))
        ShowWindow(s->active, SW_SHOWMAXIMIZED);
      UpdateScroll(h);
    }
    return DefWindowProc(h, msg, wp, lp);
  case WM_HSCROLL:
  case WM_VSCROLL:
    Scroll(h, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wp, (short)LOWORD(lp));
    return 0;
  case WM_SETFOCUS:
    if (s && IsWindow(s->active) && !IsIconic(s->active))
      SetFocus(s->active);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace

WNDCLASS MdiClientClass() {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ClientProc;
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "MDIClient";
  return wc;
}

std::vector<MdiMenuItem> MdiWindowMenuItems(HWND client) {
  std::vector<MdiMenuItem> v;
  MdiClient *s = StateOf(client);
  if (!s)
    return v;
  Prune(s);
  for (size_t i = 0; i < s->children.size() && i < 9; ++i) {
    char title[128];
    GetWindowText(s->children[i], title, sizeof title);
    v.push_back(MdiMenuItem{(UINT)(s->firstId + i), "&" + std::to_string(i + 1) + " " + title,
                            s->children[i] == s->active});
  }
  return v;
}

HMENU MdiWindowMenu(HWND client) {
  MdiClient *s = StateOf(client);
  return s ? s->windowMenu : 0;
}

void MdiChildGone(HWND child) {
  HWND client = ClientOf(child);
  MdiClient *s = StateOf(client);
  if (s && s->barChild == child)
    TakeBarItems(s);
}

HWND MdiMaximizedChild(HWND client) {
  MdiClient *s = StateOf(client);
  if (!s)
    return 0;
  Prune(s);
  return s->active && IsZoomed(s->active) ? s->active : 0;
}

} // namespace lv

using namespace lv;

extern "C" {

LRESULT DefFrameProc(HWND h, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
  MdiClient *s = StateOf(client);
  switch (msg) {
  case WM_COMMAND:
    if (s) {
      Prune(s);
      if (wp >= s->firstId && wp < s->firstId + s->children.size()) {
        HWND c = s->children[wp - s->firstId];
        if (IsIconic(c))
          ShowWindow(c, SW_RESTORE);
        Activate(client, c);
        return 0;
      }
      /* System-menu commands of a maximised child come through the frame. */
      if (wp >= 0xF000)
        if (HWND m = MdiMaximizedChild(client))
          return SendMessage(m, WM_SYSCOMMAND, wp, lp);
    }
    break;
  case WM_SYSCOMMAND:
    /* Alt+Minus: the active child's system menu, which sits first in the
     * bar while the child is maximised. */
    if ((wp & 0xFFF0) == SC_KEYMENU && lp == '-' && s) {
      Prune(s);
      if (Wnd *c = s->active ? WndGet(s->active) : nullptr) {
        if (IsZoomed(s->active)) {
          if (Wnd *f = WndGet(h))
            MenuTrackBar(f, false, POINT{0, 0}, 0);
        } else {
          MenuTrackBar(c, false, POINT{0, 0}, ' ');
        }
        return 0;
      }
    }
    break;
  case WM_SIZE:
    if (IsWindow(client))
      MoveWindow(client, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    break;
  case WM_SETFOCUS:
    if (IsWindow(client))
      SetFocus(client);
    return 0;
  case WM_SETTEXT:
    if (s) {
      s->frameTitle = lp ? reinterpret_cast<LPCSTR>(lp) : "";
      FrameTitle(client);
      return TRUE;
    }
    break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT DefMDIChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND client = ClientOf(h);
  switch (msg) {
  case WM_CHILDACTIVATE:
  case WM_SETFOCUS:
    if (client)
      Activate(client, h);
    if (msg == WM_SETFOCUS)
      return 0;
    break;
  case WM_CLOSE:
    if (client) {
      SendMessage(client, WM_MDIDESTROY, h, 0);
      return 0;
    }
    break;
  case WM_SYSCOMMAND:
    if (client && ((wp & 0xFFF0) == SC_NEXTWINDOW || (wp & 0xFFF0) == SC_PREVWINDOW)) {
      SendMessage(client, WM_MDINEXT, 0, (wp & 0xFFF0) == SC_PREVWINDOW);
      return 0;
    }
    break;
  case WM_SETTEXT:
  case WM_SIZE: {
    LRESULT r = DefWindowProc(h, msg, wp, lp);
    if (client) {
      Refresh(client);
      UpdateScroll(client);
    }
    return r;
  }
  case WM_MOVE:
    if (client)
      UpdateScroll(client);
    break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

/* A key for the MDI system menu: Ctrl+F4 closes the active child,
 * Ctrl+F6 goes to the next one. */
BOOL TranslateMDISysAccel(HWND client, MSG *msg) {
  MdiClient *s = StateOf(client);
  if (!s || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
    return FALSE;
  Prune(s);
  if (!s->active || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
    return FALSE;
  if (msg->wParam == VK_F4) {
    SendMessage(s->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
    SendMessage(s->active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  return FALSE;
}

} // extern "C"
