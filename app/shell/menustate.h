/* The menu state: the menu bar (menu 1) follows the application state.
 * MenuEnableByState enables or greys whole groups when the state moves
 * between no image, an active image and a minimised active image;
 * MenuOnInit sets each popup's items from the active document just
 * before the popup opens. While an image window is maximised its system
 * menu stands first in the bar and every popup moves one place right;
 * everything here that counts positions allows for that. */
#pragma once

#include <windows.h>

/* Submenu codes: the bar's popups are 1 File, 2 Edit, 3 Select, 4 Image,
 * 5 Effects, 6 View, 7 Window, 8 Help; the codes below name popups
 * inside them by their position. */
enum MenuSubmenuCode : short {
  MENU_FILE = 1,
  MENU_EDIT = 2,
  MENU_SELECT = 3,
  MENU_IMAGE = 4,
  MENU_EFFECTS = 5,
  MENU_VIEW = 6,
  MENU_WINDOW = 7,
  MENU_HELP = 8,
  MENU_IMPORT = 11,    /* File, position 8 */
  MENU_EXPORT = 12,    /* File, position 9 */
  MENU_SCAN = 13,      /* File, position 11 */
  MENU_PRINT = 14,     /* File, position 12 */
  MENU_PREFS = 15,     /* File, position 15 */
  MENU_PASTE = 22,     /* Edit, position 6 */
  MENU_CLIPBOARD = 23, /* Edit, position 8 */
  MENU_PATTERN = 24,   /* Edit, position 13 */
  MENU_TUNE = 41,      /* Image, position 0; 42 to 45 at 4 to 7 */
  MENU_RESIZE = 42,
  MENU_FLIP = 43,
  MENU_ROTATE = 44,
  MENU_TRANSFORM = 45,
  MENU_CONVERT = 46,   /* Image, position 10; 47 to 49 at 11 to 13 */
  MENU_SPLIT = 47,
  MENU_COMBINE = 48,
  MENU_CHANNEL = 49,
  MENU_SOFTEN = 51,    /* Effects, positions 0 to 3, 55 and 56 at 6 and 7 */
  MENU_ZOOMIN = 71,    /* View, positions 4 to 9 */
  MENU_ZOOMOUT = 72,
  MENU_FIT = 73,
  MENU_FULLSCREEN = 74,
  MENU_SYNC = 75,
  MENU_SHOWHIDE = 76
};

/* Groups enabled or greyed for the application state. */
void MenuEnableByState(HMENU menu);
/* The submenu of a code with its parent menu and position in it; 0 (and
 * parent 0) when the menu does not hold it. */
HMENU MenuGetSubmenu(short code, HMENU FAR *parent, short FAR *position);
/* WM_INITMENU and WM_INITMENUPOPUP of the frame: 1 when the frame should
 * pass the message on to DefFrameProc as well. */
short MenuOnInit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/* The states of one popup of the bar, set before it opens. */
void MenuInitFile(HMENU popup);
void MenuInitEdit(HMENU popup);
void MenuInitSelect(HMENU popup);
void MenuInitImage(HMENU popup);
void MenuInitEffects(HMENU popup);
void MenuInitView(HMENU popup);
/* Enables or greys every item of File > Export. */
void MenuEnableExportItems(BOOL enable);
/* Non-zero while a maximised image window's system menu stands first in
 * the bar; 0 while the program closes down. */
BOOL MenuIsShifted(void);
