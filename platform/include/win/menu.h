/* Menus: menu bars, popups, the system menu and TrackPopupMenu. */
#pragma once

#include "win/types.h"
#include "win/ustyles.h"

/* TrackPopupMenu's alignment and button flags. */
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
HMENU LoadMenuIndirect(const void *tmpl);
HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNew, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT where, UINT flags, UINT idNew, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT where, UINT flags, UINT idNew, LPCSTR item);
BOOL DeleteMenu(HMENU menu, UINT where, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT where, UINT flags);

/* Both answer the item's previous state, or -1 when there is no such item. */
BOOL EnableMenuItem(HMENU menu, UINT where, UINT flags);
BOOL CheckMenuItem(HMENU menu, UINT where, UINT flags);
BOOL SetMenuItemBitmaps(HMENU menu, UINT where, UINT flags, HBITMAP unchecked, HBITMAP checked);
DWORD GetMenuCheckMarkDimensions(void);

UINT GetMenuState(HMENU menu, UINT where, UINT flags);
int GetMenuString(HMENU menu, UINT where, LPSTR buf, int cch, UINT flags);
UINT GetMenuItemID(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int pos);

HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
void DrawMenuBar(HWND hwnd);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT where, UINT flags);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rc);
