/* The menu loop: a window's menu bar and its drop-downs, the system menu
 * and TrackPopupMenu, driven by the mouse and the keyboard.
 *
 * The loop holds the capture on the owner and reads its own messages; the
 * owner hears WM_INITMENU once, WM_INITMENUPOPUP before each popup opens,
 * WM_MENUSELECT as the selection moves (and with 0xFFFF flags and no menu
 * when the loop ends), WM_MENUCHAR for a letter no item has, WM_ENTERIDLE
 * when the queue is empty, and finally a posted WM_COMMAND or
 * WM_SYSCOMMAND for the chosen item. Each message passes WH_MSGFILTER
 * with MSGF_MENU first. The selection lives in the items' MF_HILITE. */
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

#include <cctype>
#include <vector>

namespace lv {
namespace {

struct Level {
  HMENU menu = 0;
  HWND wnd = 0;  /* the popup window; 0 for the menu bar */
  int sel = -1;
};

struct Tracker {
  HWND owner = 0;
  bool bar = false;       /* levels[0] is the owner's menu bar */
  HMENU sysMenu = 0;      /* the system menu, when it is tracked */
  std::vector<Level> levels;
  bool done = false;
  bool mouse = false;
  UINT cmd = 0;
  bool chosen = false;
  bool chosenSys = false;
};

Menu *M(const Level &l) { return MenuGet(l.menu); }

bool Selectable(const MenuItem &it) { return !(it.flags & MF_SEPARATOR); }

void Redraw(Tracker &t, const Level &l) {
  if (l.wnd) {
    InvalidateRect(l.wnd, nullptr, FALSE);
    UpdateWindow(l.wnd);
  } else if (t.bar) {
    DrawMenuBar(t.owner);
  }
}

void Select(Tracker &t, size_t depth, int sel) {
  Level &l = t.levels[depth];
  Menu *m = M(l);
  if (!m)
    return;
  if (l.sel >= 0 && (size_t)l.sel < m->items.size())
    m->items[(size_t)l.sel].flags &= ~MF_HILITE;
  l.sel = sel;
  if (sel >= 0 && (size_t)sel < m->items.size()) {
    MenuItem &it = m->items[(size_t)sel];
    it.flags |= MF_HILITE;
    UINT flags = (UINT)(it.flags & ~MF_HILITE) | MF_HILITE | (t.mouse ? MF_MOUSESELECT : 0) |
                 (l.menu == t.sysMenu || (t.sysMenu && depth > 0 && t.levels[0].menu == t.sysMenu) ? MF_SYSMENU : 0);
    WPARAM id = (it.flags & MF_POPUP) ? (WPARAM)it.sub : (WPARAM)it.id;
    SendMessage(t.owner, WM_MENUSELECT, id, MAKELONG(flags, l.menu));
  }
  Redraw(t, l);
}

void CloseFrom(Tracker &t, size_t depth) {
  while (t.levels.size() > depth) {
    Level &l = t.levels.back();
    if (Menu *m = M(l))
      if (l.sel >= 0 && (size_t)l.sel < m->items.size())
        m->items[(size_t)l.sel].flags &= ~MF_HILITE;
    if (l.wnd)
      DestroyWindow(l.wnd);
    else if (t.bar)
      DrawMenuBar(t.owner);
    t.levels.pop_back();
  }
}

/* Opens a popup at a screen point as the next level. */
void Open(Tracker &t, HMENU sub, int index, int x, int y) {
  if (!MenuGet(sub))
    return;
  SendMessage(t.owner, WM_INITMENUPOPUP, sub, MAKELONG(index, sub == t.sysMenu));
  if (!MenuGet(sub))
    return;
  HWND w = MenuPopupOpen(sub, t.owner, x, y);
  if (w)
    t.levels.push_back(Level{sub, w, -1});
}

RECT ScreenItem(Tracker &t, const Level &l, int i) {
  RECT r = M(l)->items[(size_t)i].rc;
  POINT o{0, 0};
  if (l.wnd) {
    ClientToScreen(l.wnd, &o);
  } else if (Wnd *w = WndGet(t.owner)) {
    o = WndOrigin(w);
  }
  OffsetRect(&r, o.x, o.y);
  return r;
}

/* Opens the popup of the selected item of the given level, if it has one. */
void OpenSelected(Tracker &t, size_t depth, bool selectFirst) {
  CloseFrom(t, depth + 1);
  Level &l = t.levels[depth];
  Menu *m = M(l);
  if (!m || l.sel < 0 || (size_t)l.sel >= m->items.size())
    return;
  const MenuItem &it = m->items[(size_t)l.sel];
  if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED)))
    return;
  RECT r = ScreenItem(t, l, l.sel);
  if (l.wnd)
    Open(t, it.sub, l.sel, r.right, r.top);
  else
    Open(t, it.sub, l.sel, r.left, r.bottom);
  if (selectFirst && t.levels.size() == depth + 2) {
    Menu *sm = M(t.levels.back());
    for (size_t i = 0; sm && i < sm->items.size(); ++i)
      if (Selectable(sm->items[i])) {
        Select(t, depth + 1, (int)i);
        break;
      }
  }
}

void Choose(Tracker &t, size_t depth) {
  Level &l = t.levels[depth];
  Menu *m = M(l);
  if (!m || l.sel < 0 || (size_t)l.sel >= m->items.size())
    return;
  const MenuItem &it = m->items[(size_t)l.sel];
  if (it.flags & MF_POPUP) {
    OpenSelected(t, depth, true);
    return;
  }
  if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
    return;
  t.cmd = it.id;
  t.chosen = true;
  t.chosenSys = t.sysMenu && (t.levels[0].menu == t.sysMenu || l.menu == t.sysMenu);
  t.done = true;
}

/* The next selectable item from sel in steps of dir, wrapping. */
int Step(const Menu *m, int sel, int dir) {
  int n = (int)m->items.size();
  for (int k = 1; k <= n; ++k) {
    int i = ((sel < 0 ? (dir > 0 ? -1 : 0) : sel) + dir * k + n * (k + 1)) % n;
    if (Selectable(m->items[(size_t)i]))
      return i;
  }
  return -1;
}

int Mnemonic(const Menu *m, UINT ch) {
  int up = toupper((int)(ch & 0xFF));
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (it.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))
      continue;
    for (size_t k = 0; k + 1 < it.text.size(); ++k)
      if (it.text[k] == '&') {
        if (it.text[k + 1] == '&') {
          ++k;
          continue;
        }
        if (toupper((unsigned char)it.text[k + 1]) == up)
          return (int)i;
        break;
      }
  }
  return -1;
}

void Letter(Tracker &t, UINT ch) {
  size_t depth = t.levels.size() - 1;
  Level &l = t.levels[depth];
  Menu *m = M(l);
  if (!m)
    return;
  int i = Mnemonic(m, ch);
  if (i < 0) {
    LRESULT r = SendMessage(t.owner, WM_MENUCHAR, ch, MAKELONG(l.wnd ? MF_POPUP : 0, l.menu));
    if (HIWORD(r) == 1) {
      t.done = true;
      return;
    }
    if (HIWORD(r) != 2 || LOWORD(r) >= m->items.size()) {
      MessageBeep(0);
      return;
    }
    i = (int)LOWORD(r);
  }
  Select(t, depth, i);
  Choose(t, depth);
}

void Key(Tracker &t, UINT vk) {
  size_t depth = t.levels.size() - 1;
  Level &l = t.levels[depth];
  Menu *m = M(l);
  if (!m)
    return;
  bool inBar = t.bar && depth == 0;
  switch (vk) {
  case VK_ESCAPE:
    if (depth == 0)
      t.done = true;
    else
      CloseFrom(t, depth);
    break;
  case VK_F10:
    t.done = true;
    break;
  case VK_RETURN:
    Choose(t, depth);
    break;
  case VK_UP:
  case VK_DOWN:
    if (inBar)
      OpenSelected(t, 0, true);
    else
      Select(t, depth, Step(m, l.sel, vk == VK_DOWN ? 1 : -1));
    break;
  case VK_LEFT:
  case VK_RIGHT: {
    if (!inBar && vk == VK_RIGHT && l.sel >= 0 && (m->items[(size_t)l.sel].flags & MF_POPUP)) {
      OpenSelected(t, depth, true);
      break;
    }
    if (!inBar && vk == VK_LEFT && depth > (t.bar ? 1u : 0u)) {
      CloseFrom(t, depth);
      break;
    }
    if (!t.bar)
      break;
    bool wasOpen = t.levels.size() > 1;
    CloseFrom(t, 1);
    Select(t, 0, Step(M(t.levels[0]), t.levels[0].sel, vk == VK_RIGHT ? 1 : -1));
    if (wasOpen)
      OpenSelected(t, 0, true);
    break;
  }
  }
}

/* The level and item under a screen point, deepest popup first. */
bool Hit(Tracker &t, POINT pt, size_t *depth, int *item) {
  for (size_t d = t.levels.size(); d-- > 0;) {
    Level &l = t.levels[d];
    Menu *m = M(l);
    if (!m)
      continue;
    if (l.wnd) {
      RECT wr;
      GetWindowRect(l.wnd, &wr);
      if (!PtInRect(&wr, pt))
        continue;
      POINT c = pt;
      ScreenToClient(l.wnd, &c);
      *depth = d;
      *item = -1;
      for (size_t i = 0; i < m->items.size(); ++i)
        if (Selectable(m->items[i]) && PtInRect(&m->items[i].rc, c))
          *item = (int)i;
      return true;
    }
    if (t.bar) {
      Wnd *w = WndGet(t.owner);
      if (!w)
        continue;
      POINT o = WndOrigin(w);
      int i = MenuBarItemAt(w, POINT{pt.x - o.x, pt.y - o.y});
      if (i >= 0) {
        *depth = d;
        *item = i;
        return true;
      }
    }
  }
  return false;
}

void Mouse(Tracker &t, const MSG &m) {
  t.mouse = true;
  size_t depth;
  int item;
  bool hit = Hit(t, m.pt, &depth, &item);
  if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN) {
    if (!hit) {
      t.done = true;
      return;
    }
  }
  if (!hit || item < 0)
    return;
  bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
              (m.message == WM_MOUSEMOVE && (m.wParam & (MK_LBUTTON | MK_RBUTTON)));
  bool up = m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP;
  if (m.message == WM_MOUSEMOVE && !down && !t.levels[depth].wnd)
    return; /* a bar item follows the mouse only with a button held */
  if (t.levels[depth].sel != item) {
    CloseFrom(t, depth + 1);
    Select(t, depth, item);
    if (down || t.levels[depth].wnd)
      OpenSelected(t, depth, false);
  } else if (down && t.levels.size() == depth + 1) {
    OpenSelected(t, depth, false);
  }
  if (up) {
    const MenuItem &it = M(t.levels[depth])->items[(size_t)item];
    if (!(it.flags & MF_POPUP))
      Choose(t, depth);
  }
}

void Run(Tracker &t) {
  SetCapture(t.owner);
  while (!t.done && !t.levels.empty() && IsWindow(t.owner)) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
      HWND idle = t.levels.back().wnd;
      SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)idle);
    }
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (CallMsgFilter(&m, MSGF_MENU))
      continue;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      t.mouse = false;
      TranslateMessage(&m);
      Key(t, m.wParam);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      Letter(t, m.wParam);
      break;
    case WM_KEYUP:
      break;
    case WM_SYSKEYUP:
      if (m.wParam == VK_MENU)
        t.done = true; /* Alt again leaves the menu */
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      Mouse(t, m);
      break;
    default:
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
        break;
      DispatchMessage(&m);
    }
  }
  CloseFrom(t, 0);
  if (GetCapture() == t.owner)
    ReleaseCapture();
  if (IsWindow(t.owner)) {
    SendMessage(t.owner, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
    if (t.chosen)
      PostMessage(t.owner, t.chosenSys ? WM_SYSCOMMAND : WM_COMMAND, t.cmd, 0);
  }
}

} // namespace

void MenuTrackBar(Wnd *w, bool mouse, POINT pt, UINT key) {
  HWND h = w->h;
  HMENU bar = MenuOfWindow(w);
  HMENU sys = GetSystemMenu(h, FALSE);
  Tracker t;
  t.owner = h;
  t.mouse = mouse;
  t.sysMenu = sys;
  if (key && key != ' ' && !bar) {
    MessageBeep(0); /* a mnemonic with no menu bar to look in */
    return;
  }
  if (key == ' ' || (!bar && !mouse)) {
    if (!sys)
      return;
    SendMessage(h, WM_INITMENU, sys, 0);
    POINT o = WndOrigin(w);
    int f = GetSystemMetrics((w->style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXBORDER);
    Open(t, sys, 0, o.x + f, o.y + f + GetSystemMetrics(SM_CYCAPTION) - 1);
    if (!t.levels.empty())
      Select(t, 0, Step(M(t.levels[0]), -1, 1));
    Run(t);
    return;
  }
  if (!bar)
    return;
  t.bar = true;
  t.levels.push_back(Level{bar, 0, -1});
  SendMessage(h, WM_INITMENU, bar, 0);
  if (!MenuGet(bar) || !IsWindow(h))
    return;
  DrawMenuBar(h);
  if (mouse) {
    MSG m{};
    m.message = WM_LBUTTONDOWN;
    m.pt = pt;
    Mouse(t, m);
  } else if (key) {
    Letter(t, key);
    if (!t.done && t.levels.size() == 1 && t.levels[0].sel < 0)
      t.done = true;
  } else {
    Select(t, 0, Step(M(t.levels[0]), -1, 1));
  }
  Run(t);
}

} // namespace lv

using namespace lv;

extern "C" {

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *) {
  if (!MenuGet(menu) || !IsWindow(owner))
    return FALSE;
  Tracker t;
  t.owner = owner;
  t.mouse = true;
  SendMessage(owner, WM_INITMENU, menu, 0);
  if (Menu *m = MenuGet(menu))
    m->owner = owner;
  SIZE s = MenuPopupLayout(menu);
  if (flags & TPM_CENTERALIGN)
    x -= s.cx / 2;
  else if (flags & TPM_RIGHTALIGN)
    x -= s.cx;
  Open(t, menu, 0, x, y);
  Run(t);
  return TRUE;
}

} // extern "C"
