/* The status bar's information popups: a small borderless window next to
 * the click that holds one panel (a modeless dialog) of facts about the
 * active image or about the system and the image memory, and stays until
 * the next click or key. Its own message loop runs while it is up. */
#pragma once

#include <windows.h>

/* The panels' templates. */
#define STATPOP_IMAGE 756
#define STATPOP_SYSTEM 757
#define STATPOP_EMPTY 9998
#define STATPOP_BUFFERS 9999
/* Panel modes. */
#define STATPOP_MODE_SYSTEM 0
#define STATPOP_MODE_EMPTY 1
#define STATPOP_MODE_BUFFERS 2
/* The value fields and the image panel's separator. */
#define STATPOP_FIRST_FIELD 121
#define STATPOP_LINE_FIELD 141

/* Opens the popup of the template at a click in status-bar coordinates;
 * returns when it is gone. */
void StatusPopupShow(int x, int y, DLGPROC proc, short templateId);
LRESULT CALLBACK WNDPROCSTATUSPOPUP(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGPROCSTATUSIMAGEINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGPROCSTATUSSYSTEMINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);

/* While a popup is up. */
struct StatusPopupRec {
  short mode;        /* STATPOP_MODE_... */
  HBRUSH brush;      /* light yellow */
  HWND popup, dialog;
  HWND oldActive, oldFocus; /* given activation and focus back at the close */
};
extern StatusPopupRec StatusPopup;

/* Shared by the panels: the yellow background and blue values of
 * WM_CTLCOLOR, the status font on every control, and cutting the dialog
 * off just above a control (or below it, with the bottom margin the
 * dialog has under its lowest control). */
HBRUSH StatusPopupColors(HDC dc, HWND control);
void StatusPopupSetFont(HWND dlg);
void StatusPopupCutAt(HWND dlg, int item, BOOL below);
/* The image fields 121 to 129 of a document (type, sizes, resolution,
 * modified mark, partial edit, working size and how much of it is in
 * memory), which Image Information shows too; FALSE for a bad id. */
BOOL StatusShowImageFields(HWND dlg, short doc);
