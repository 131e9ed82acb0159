/* The clipboard: one per desktop, opened by one window at a time. Data
 * handed to it belongs to it from then on; a null handle promises the
 * data later, asked for with WM_RENDERFORMAT. */
#pragma once

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard(void);
/* Frees every handle held, tells the old owner (WM_DESTROYCLIPBOARD) and
 * makes the window that has the clipboard open its owner. */
BOOL EmptyClipboard(void);
/* The handle passes to the clipboard; 0 announces delayed rendering.
 * Returns the handle, 0 when the clipboard is not open. */
HANDLE SetClipboardData(UINT format, HANDLE hData);
/* The clipboard's own handle (never to be freed by the caller); a delayed
 * format is rendered by its owner first. */
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
/* The format after format in the order they were set (0 gives the first);
 * 0 after the last or when the clipboard is not open. */
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats(void);
/* Registered formats are global atoms, 0xC000 to 0xFFFF. */
UINT RegisterClipboardFormat(LPCSTR lpszFormat);
int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount);
HWND GetClipboardOwner(void);
HWND GetOpenClipboardWindow(void);
