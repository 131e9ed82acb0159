/* KVSlider (being written). */
#include "kvint.h"
extern "C" {
LRESULT CALLBACK SLIDERWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
void SETSLIDERRANGE(HWND, short, short) {}
DWORD GETSLIDERRANGE(HWND) { return 0; }
short GETSLIDERPOS(HWND, short) { return 0; }
void SETSLIDERPOS(HWND, short, short, WORD) {}
void SLIDERDRAWHANDLE(HDC, short, short, DWORD) {}
DWORD GETSLIDERHANDLESIZE(short) { return 0; }
void GETSLIDERHANDLERECT(HWND, short, LPRECT, short) {}
}
