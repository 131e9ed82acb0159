/* PKWTUTOR.EXE for the launcher's tests: the tutorial player's window
 * ("PKW_Tutor") logs each "PKW_Command" text to PKWFAKE.LOG and ends on
 * "/X". */
#include "fakelog.h"

namespace {

UINT gCommand;

LRESULT CALLBACK PlayerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == gCommand && gCommand) {
    const char *text = (const char *)l;
    FakeLog("PKWFAKE.LOG", text ? text : "(none)");
    if (text && lstrcmp(text, "/X") == 0)
      DestroyWindow(h);
    return 1;
  }
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

} // namespace

int WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  gCommand = RegisterWindowMessage("PKW_Command");
  WNDCLASS wc{};
  wc.lpfnWndProc = PlayerProc;
  wc.hInstance = inst;
  wc.lpszClassName = "PKW_Tutor";
  RegisterClass(&wc);
  HWND h = CreateWindow("PKW_Tutor", "Player", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, inst, nullptr);
  ShowWindow(h, show);
  MSG m;
  while (GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  return 0;
}
