/* KVSpinButton (being written). */
#include "kvint.h"
extern "C" {
LRESULT CALLBACK SPINBUTTONWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
void SETSPINBUTTONATTR(HWND, short, short, DWORD) {}
short GETSPINBUTTONATTR(HWND, short FAR *, short FAR *, short FAR *) { return 0; }
}
