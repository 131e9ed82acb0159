/* Resources: FindResource, LoadResource, LockResource, LoadString and the rest.
 *
 * A name or type is a string ("ABOUT", compared without regard to case), a
 * "#123" string, or an id carried in the pointer's value by
 * MAKEINTRESOURCE (any value below 0x10000).
 *
 * LoadResource gives a handle to a private, writable copy of the data,
 * shared by every LoadResource of that resource until as many
 * FreeResource calls have released it: code that edits a template in
 * place, as it could in the old platform's segment, edits that copy. */
#pragma once

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

#ifdef RC_INVOKED
#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_FONTDIR 7
#define RT_FONT 8
#define RT_ACCELERATOR 9
#define RT_RCDATA 10
#define RT_GROUP_CURSOR 12
#define RT_GROUP_ICON 14
#else
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#endif

/* The resource of that name and type in the module; 0 when it has none. */
HRSRC FindResource(HINSTANCE hInst, LPCSTR lpName, LPCSTR lpType);
/* Loads it (a copy, counted per resource); 0 on a bad handle. */
HGLOBAL LoadResource(HINSTANCE hInst, HRSRC hResInfo);
/* The loaded data, writable; NULL on a bad handle. */
void FAR *LockResource(HGLOBAL hResData);
/* Nonzero while locks remain. */
BOOL UnlockResource(HGLOBAL hResData);
/* Drops one load; the copy goes with the last. Zero on success. */
BOOL FreeResource(HGLOBAL hResData);
/* The resource's size in bytes; 0 on a bad handle. */
DWORD SizeofResource(HINSTANCE hInst, HRSRC hResInfo);
/* Copies string uID, cut to nBufferMax - 1 characters, and a NUL; returns
 * the characters copied, 0 when there is no such string. */
int LoadString(HINSTANCE hInst, UINT uID, LPSTR lpBuffer, int nBufferMax);
