/* Basic types of the old platform's C API, in its 16-bit model.
 *
 * Handles are 16-bit values issued from the platform's own tables, so that
 * the old packings (MAKELONG(hwnd, code), handles in WORD fields and window
 * words) keep working. WPARAM and UINT are 16 bits; LPARAM and LRESULT are
 * pointer-sized so that an lParam can carry a pointer. BYTE, WORD, DWORD and
 * LONG keep their old widths; plain int is the machine's.
 */
#pragma once

#include <cstddef>
#include <cstdint>

/* Calling conventions and memory models of the segmented platform: memory is
 * flat here, and every procedure uses the native convention. */
#define FAR
#define NEAR
#define huge
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define _export
#define _far
#define _near
#define _pascal
#define _huge

#define VOID void
#define CONST const

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef char CHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef unsigned long ULONG;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char *PSTR, *NPSTR, *LPSTR;
typedef const char *PCSTR, *LPCSTR;
typedef BYTE *PBYTE, *LPBYTE;
typedef int *PINT, *LPINT;
typedef WORD *PWORD, *LPWORD;
typedef LONG *PLONG, *LPLONG;
typedef DWORD *PDWORD, *LPDWORD;
typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef BOOL *PBOOL, *LPBOOL;
typedef UINT *PUINT, *LPUINT;

/* One 16-bit handle space for every kind of object; kinds are told apart
 * by the platform's tables, so a handle of the wrong kind is refused. */
typedef WORD HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
typedef HANDLE HGLOBAL, HLOCAL, GLOBALHANDLE, LOCALHANDLE;
typedef HANDLE HINSTANCE, HMODULE, HTASK;
typedef HANDLE HRSRC, HWND, HMENU, HACCEL, HICON, HCURSOR;
typedef HANDLE HDC, HGDIOBJ, HBITMAP, HBRUSH, HPEN, HFONT, HPALETTE, HRGN;
typedef HANDLE HMETAFILE, HDRVR, HHOOK, HDWP;
typedef int HFILE;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef COLORREF *LPCOLORREF;

#define HFILE_ERROR ((HFILE)-1)

#ifndef NULL
#define NULL 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAKELONG(low, high) ((DWORD)(((WORD)(low)) | (((DWORD)((WORD)(high))) << 16)))
#define MAKELPARAM(low, high) ((LPARAM)MAKELONG(low, high))
#define MAKELRESULT(low, high) ((LRESULT)MAKELONG(low, high))
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))
#define LOWORD(l) ((WORD)((uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))

typedef struct tagPOINT {
  int x;
  int y;
} POINT, *PPOINT, *NPPOINT, *LPPOINT;

typedef struct tagSIZE {
  int cx;
  int cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
  int left;
  int top;
  int right;
  int bottom;
} RECT, *PRECT, *NPRECT, *LPRECT;
typedef const RECT *LPCRECT;

/* A point packed into a DWORD, as mouse messages carry it: signed 16-bit x
 * in the low word and y in the high word. */
inline POINT MAKEPOINT(DWORD l) {
  POINT p;
  p.x = (short)LOWORD(l);
  p.y = (short)HIWORD(l);
  return p;
}
#define MAKEPOINTS MAKEPOINT

/* Generic procedure address, as GetProcAddress returns it. */
typedef void (*FARPROC)(void);
