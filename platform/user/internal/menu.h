/* Menu records behind HMENU, shared by the menu calls, the menu bar the
 * frame draws and the menu tracking loop. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

struct Wnd;

/* The side of the check-mark box left of popup items. */
constexpr int kCheckMark = 13;

struct MenuItem {
  UINT flags = 0;          /* the MF_ state and kind bits kept per item */
  UINT id = 0;             /* command id; 0 for separators */
  HMENU sub = 0;           /* the popup of an MF_POPUP item */
  std::string text;        /* MF_STRING text, with '&' and '\t' */
  HBITMAP bitmap = 0;      /* MF_BITMAP */
  DWORD data = 0;          /* MF_OWNERDRAW item data */
  HBITMAP checked = 0, unchecked = 0; /* SetMenuItemBitmaps */
  RECT rc{};               /* where it was last laid out */
};

struct Menu {
  std::vector<MenuItem> items;
  HWND owner = 0; /* gets WM_MEASUREITEM and WM_DRAWITEM for owner-drawn items */
};

/* An owner-drawn item's size as its owner measures it (WM_MEASUREITEM). */
SIZE MenuMeasureOwnerItem(HWND owner, const MenuItem &it);
/* Has the owner draw an item in its rectangle (WM_DRAWITEM). */
void MenuDrawOwnerItem(HWND owner, HMENU menu, HDC hdc, const MenuItem &it);

Menu *MenuGet(HMENU h);
/* The menu bar of a top-level window, or 0. */
HMENU MenuOfWindow(const Wnd *w);
/* Destroys the menu bar and system menu of a window that goes. */
void MenuWindowGone(Wnd *w);
/* How many lines a window's menu bar takes at a width in pixels. */
int MenuBarLines(const Wnd *w, int width);
/* Draws a window's menu bar into bar (window coordinates of hdc) and
 * records each item's rectangle there. */
void MenuBarDraw(const Wnd *w, HDC hdc, const RECT &bar);
/* Lays out a popup's items in its client coordinates; its client size. */
SIZE MenuPopupLayout(HMENU menu);
/* Shows a popup menu window at a screen point (kept on the screen),
 * without activating it. */
HWND MenuPopupOpen(HMENU menu, HWND owner, int x, int y);
/* The menu loop of a window's menu bar: from the mouse at a screen point
 * (SC_MOUSEMENU), or from the keyboard (SC_KEYMENU: key 0 for Alt or F10
 * alone, ' ' for the system menu, else a mnemonic). */
void MenuTrackBar(Wnd *w, bool mouse, POINT pt, UINT key);
/* The position of the bar item under a point in window coordinates, or -1. */
int MenuBarItemAt(const Wnd *w, POINT pt);

} // namespace lv
