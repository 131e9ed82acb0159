/* The shell library: the registration database and files dropped on
 * windows. Programs include this beside windows.h. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The registration database: a tree of named keys under HKEY_CLASSES_ROOT,
 * each with one string value. Subkey paths separate names with
 * backslashes; names compare without regard to case. */
typedef DWORD HKEY;
typedef HKEY *PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)1)
#define REG_SZ 1

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_ACCESS_DENIED 8L
#define ERROR_NO_MORE_ITEMS 259L

LONG RegOpenKey(HKEY hkey, LPCSTR lpszSubKey, PHKEY phkResult);
/* Opens the subkey, making it and every missing key above it. */
LONG RegCreateKey(HKEY hkey, LPCSTR lpszSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hkey);
/* Removes the subkey with every key below it. */
LONG RegDeleteKey(HKEY hkey, LPCSTR lpszSubKey);
/* Sets the value of the subkey (made when missing); dwType is REG_SZ. */
LONG RegSetValue(HKEY hkey, LPCSTR lpszSubKey, DWORD dwType, LPCSTR lpszData, DWORD cbData);
/* Copies the value of the subkey; *lpcb gives the buffer's size and gets
 * the size copied, its terminating zero included. */
LONG RegQueryValue(HKEY hkey, LPCSTR lpszSubKey, LPSTR lpszValue, LONG *lpcb);
LONG RegEnumKey(HKEY hkey, DWORD iSubkey, LPSTR lpszBuffer, DWORD cbBuffer);

/* Dropped files: a window that accepts them gets WM_DROPFILES with the
 * drop's handle in wParam, which it reads and then gives back. */
typedef HANDLE HDROP;

void DragAcceptFiles(HWND hwnd, BOOL fAccept);
/* With iFile 0xFFFF the number of files; with no buffer the length of
 * name iFile; else copies it (cb bytes at most, zero included) and
 * answers the characters copied. */
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb);
/* Where the mouse was, in the window's client coordinates; TRUE when that
 * was inside the client area. */
BOOL DragQueryPoint(HDROP hDrop, POINT *lppt);
void DragFinish(HDROP hDrop);

#ifdef __cplusplus
}
#endif
