/* The MDI client: the system class "MDIClient" and what the menu bar
 * needs from it. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

/* The class, for registration with the system's classes. */
WNDCLASS MdiClientClass();

/* An entry of the Window menu's list of children: "&1 Title", its
 * command (the first child id and up) and whether it is the active one. */
struct MdiMenuItem {
  UINT id;
  std::string text;
  bool checked;
};
std::vector<MdiMenuItem> MdiWindowMenuItems(HWND client);
/* The Window menu the client keeps its list in (CLIENTCREATESTRUCT,
 * WM_MDISETMENU). */
HMENU MdiWindowMenu(HWND client);
/* The maximised child whose system menu goes first in the frame's menu
 * bar (every popup one place right) with its restore box at the right;
 * 0 when no child is maximised. */
HWND MdiMaximizedChild(HWND client);
/* A child about to lose its system menu: the frame's bar lets go of it. */
void MdiChildGone(HWND child);

} // namespace lv
