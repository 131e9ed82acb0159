/* Menus on windows: the menu bar of a top-level window (kept in its id
 * word, as the old one kept it), the system menu each window may have a
 * copy of, and the redraw and highlight calls on a bar. */
#include "internal/mdi.h"
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

#include <map>

namespace lv {
namespace {

/* Windows that asked for their own copy of the system menu. */
std::map<HWND, HMENU> &SysMenus() {
  static std::map<HWND, HMENU> m;
  return m;
}

void Append(HMENU m, UINT id, LPCSTR text) { AppendMenu(m, MF_STRING, id, text); }

/* The standard system menu; MDI children close by Ctrl+F4 and go on by Ctrl+F6. */
HMENU MakeSysMenu(const Wnd *w) {
  HMENU m = CreatePopupMenu();
  if (!m)
    return 0;
  bool mdiChild = (w->style & WS_CHILD) && w->parent && w->parent->mdi;
  Append(m, SC_RESTORE, "&Restore");
  Append(m, SC_MOVE, "&Move");
  Append(m, SC_SIZE, "&Size");
  Append(m, SC_MINIMIZE, "Mi&nimize");
  Append(m, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  Append(m, SC_CLOSE, mdiChild ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  if (mdiChild)
    Append(m, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  else
    Append(m, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
  return m;
}

} // namespace

HMENU MenuOfWindow(const Wnd *w) {
  if (!w || (w->style & WS_CHILD) || !MenuGet(w->id))
    return 0;
  return w->id;
}

void MenuWindowGone(Wnd *w) {
  auto it = SysMenus().find(w->h);
  if (it != SysMenus().end()) {
    MdiChildGone(w->h);
    DestroyMenu(it->second);
    SysMenus().erase(it);
  }
  if (HMENU m = MenuOfWindow(w))
    DestroyMenu(m);
}

} // namespace lv

using namespace lv;

extern "C" {

HMENU GetMenu(HWND hwnd) { return MenuOfWindow(WndGet(hwnd)); }

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Wnd *w = WndGet(hwnd);
  if (!w || (w->style & WS_CHILD) || (menu && !MenuGet(menu)))
    return FALSE;
  w->id = menu;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

void DrawMenuBar(HWND hwnd) {
  if (MenuOfWindow(WndGet(hwnd)))
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT where, UINT flags) {
  Menu *m = MenuGet(menu);
  if (!m || !WndGet(hwnd))
    return FALSE;
  size_t pos = where;
  if (!(flags & MF_BYPOSITION)) {
    for (pos = 0; pos < m->items.size(); ++pos)
      if (m->items[pos].id == where && !(m->items[pos].flags & MF_POPUP))
        break;
  }
  if (pos >= m->items.size())
    return FALSE;
  UINT &state = m->items[pos].flags;
  state = (UINT)((flags & MF_HILITE) ? state | MF_HILITE : state & ~MF_HILITE);
  if (GetMenu(hwnd) == menu)
    DrawMenuBar(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Wnd *w = WndGet(hwnd);
  if (!w)
    return 0;
  auto it = SysMenus().find(hwnd);
  if (revert) {
    if (it != SysMenus().end()) {
      DestroyMenu(it->second);
      SysMenus().erase(it);
    }
    return 0;
  }
  if (!(w->style & WS_SYSMENU))
    return 0;
  if (it != SysMenus().end() && MenuGet(it->second))
    return it->second;
  HMENU m = MakeSysMenu(w);
  if (m)
    SysMenus()[hwnd] = m;
  return m;
}

} // extern "C"
