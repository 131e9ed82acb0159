/* KVIconButton (being written). */
#include "kvint.h"
extern "C" {
LRESULT CALLBACK ICONBUTTONWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
void DRAWICONBUTTON(HDC, HBITMAP, const RECT FAR *, const RECT FAR *, WORD) {}
}
