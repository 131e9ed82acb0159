/* Small helpers of the program's dialogs and popups: placing and docking
 * them, the focus and number checks of their fields, the F2 collapse and
 * F5 to F8 docking keys, and bringing the innermost dialog forward. */
#pragma once

#include <windows.h>

/* Placements of WndCenterPopup. */
#define POPUP_CENTRE 1      /* centred over the MDI client */
#define POPUP_CLIENTTL 2    /* the MDI client's top-left corner */
#define POPUP_SCREENBL 3    /* the screen's bottom-left */
#define POPUP_SCREENTR 4    /* the screen's top-right */
#define POPUP_SCREENBR 5    /* the screen's bottom-right */

/* Corners of WndDockInClient. */
#define DOCK_LEFTTOP 2      /* client's left edge, frame's top */
#define DOCK_BOTTOMLEFT 3
#define DOCK_RIGHTTOP 4     /* client's right edge, frame's top */
#define DOCK_BOTTOMRIGHT 5

/* The innermost open runner dialog (the slot before the first free one),
 * 0 when none. */
HWND DlgInnermostModal(void);
/* Activates the frame, the innermost runner dialog and then the window
 * that became active under a message box; answers the active window. */
HWND WndActivateTopModal(void);
/* Moves a popup without repainting, kept inside the screen and above the
 * status bar. */
void WndCenterPopup(HWND window, short placement);
/* Moves and sizes a window into a corner of the MDI client, repainting. */
void WndDockInClient(HWND window, int width, int height, short corner);
/* Closes the drop-down list of the combo box that has the focus. */
void DlgCommitCombo(void);
/* Focus and select all of an item; 0 when dialog or item does not exist. */
short DlgFocusItem(HWND dialog, int item);
/* 1 when text is blanks and then digits (with decimals, at most one
 * decimal character of the locale); else message 2003, the item gets the
 * focus back and 0. */
short DlgCheckNumberText(HWND dialog, int item, LPCSTR text, BOOL decimals);
/* Draws the rectangle's outline with pen; answers the object it replaced,
 * which is selected again. */
HGDIOBJ WndDrawRectFrame(HDC dc, const RECT *rect, HPEN pen);

/* The function keys the keyboard hook passes on while a dialog is active:
 * F2 collapses or restores the active runner dialog, F5 to F8 dock it. */
void DlgHotKey(WPARAM key);
/* Undoes an F2 collapse. */
void DlgRestoreCollapsed(void);
/* Cancel of a collapsed dialog: the record goes, the dialog closes as it is. */
void DlgForgetCollapsed(void);
/* The collapsed dialog, 0 when none. */
HWND DlgCollapsedWindow(void);
