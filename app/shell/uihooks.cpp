/* The do-nothing hooks; see uihooks.h. The calls stay in place in their
 * callers so that the places where the program could do more are kept. */
#include "uihooks.h"

short WndStubPadToggle(void) { return 1; }
short CmdHookIntercept(UINT) { return 0; }
void CmdStubEdit8210(void) {}
void CmdStubEdit8211(void) {}
void CmdStubEdit8212(void) {}
void CmdLeavePartialEdit(void) {}
void AppHookPickInit(HWND) {}
void AppHookPickTrack(HWND) {}
void AppHookPickBeginDrag(HWND) {}
void AppHookPickEndTrack(HWND) {}
void AppHookPickSetSize(HWND) {}
short AppHookPickConfirm(HWND) { return 0; }
short AppHookPickCommand(HWND, UINT) { return 0; }
short AppHookPickHitTest(HWND, POINT) { return 0; }
short WndAuxOpen(void) { return 0; }
void WndAuxRefresh(void) {}
BOOL CALLBACK DLGPROCQC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
BOOL CALLBACK DLGPROCNV(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
