/* FV5.EXE for the launcher's tests: Folvary's frame ("VWClass500", "Folvary
 * 5.0") with the palettes and tool windows the launcher arranges; logs to
 * FV5FAKE.LOG each command its frame gets and each minimize a child gets.
 * Started as PKWTUTOR.EXE it is a player that never shows its window. */
#include "fakelog.h"

#include <cstdio>

namespace {

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    char line[32];
    std::snprintf(line, sizeof line, "cmd %u", (unsigned)w);
    FakeLog("FV5FAKE.LOG", line);
    return 0;
  }
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_MINIMIZE) {
    char cls[32], line[48];
    GetClassName(h, cls, sizeof cls);
    std::snprintf(line, sizeof line, "min %s", cls);
    FakeLog("FV5FAKE.LOG", line);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

void Register(HINSTANCE inst, const char *name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

} // namespace

int WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  char self[260];
  GetModuleFileName(inst, self, sizeof self);
  bool player = lstrlen(self) >= 12 && lstrcmpi(self + lstrlen(self) - 12, "PKWTUTOR.EXE") == 0;
  Register(inst, "VWClass500", FrameProc);
  const char *const classes[] = {"VWClass504", "VWClass510", "VWClass520", "VWClass521"};
  for (const char *cls : classes)
    Register(inst, cls, ChildProc);
  HWND frame = CreateWindow("VWClass500", player ? "Silent Player" : "Folvary 5.0", WS_OVERLAPPEDWINDOW, 0, 0,
                            600, 400, 0, 0, inst, nullptr);
  if (!player) {
    const struct {
      const char *cls, *title;
      bool visible;
    } children[] = {{"VWClass504", "", true},  {"VWClass510", "Tools", false}, {"VWClass510", "Styles", true},
                    {"VWClass510", "Colors", true}, {"VWClass521", "", true},  {"VWClass520", "", true}};
    for (const auto &c : children)
      CreateWindow(c.cls, c.title, WS_CHILD | (c.visible ? WS_VISIBLE : 0), 0, 0, 40, 40, frame, 0, inst, nullptr);
    ShowWindow(frame, show);
  }
  MSG m;
  while (GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  return 0;
}
