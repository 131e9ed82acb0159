/* The MDI demonstration: a frame with an MDI client and three document
 * windows. With --out DIR it drives itself with injected input (a click
 * to activate, a caption drag, the maximise box, the minimise boxes) and
 * saves restored.png, maximized.png and minimized.png there; without it,
 * it runs on the screen backend until the frame is closed. */
#include "lvdisplay/display.h"
#include "lvtest/desktop.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

HWND gFrame = 0, gClient = 0;

const COLORREF kColors[] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 70, 200)};

LRESULT CALLBACK DocProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    int n = GetWindowWord(h, GWW_ID) - 100;
    HBRUSH b = CreateSolidBrush(kColors[n % 3]);
    HGDIOBJ old = SelectObject(hdc, b);
    Ellipse(hdc, r.right / 4, r.bottom / 4, r.right * 3 / 4, r.bottom * 3 / 4);
    SelectObject(hdc, old);
    DeleteObject(b);
    char title[64];
    GetWindowText(h, title, sizeof title);
    SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, title, -1, &r, DT_CENTER | DT_SINGLELINE);
    EndPaint(h, &ps);
    return 0;
  }
  return DefMDIChildProc(h, msg, wp, lp);
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CREATE: {
    /* File and Window menus: the Window menu lists the children, and a
     * maximised child's system menu moves both one place right. */
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), win = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "E&xit");
    AppendMenu(win, MF_STRING, 20, "&Cascade");
    AppendMenu(win, MF_STRING, 21, "&Tile");
    AppendMenu(bar, MF_POPUP, (UINT)file, "&File");
    AppendMenu(bar, MF_POPUP, (UINT)win, "&Window");
    SetMenu(h, bar);
    CLIENTCREATESTRUCT ccs{win, 100};
    gClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                           0, 0, 0, 0, h, (HMENU)1, 0, &ccs);
    return gClient ? 0 : -1;
  }
  case WM_COMMAND:
    if (wp == 10)
      DestroyWindow(h);
    else if (wp == 20 || wp == 21)
      SendMessage(gClient, wp == 20 ? WM_MDICASCADE : WM_MDITILE, 0, 0);
    else
      break;
    return 0;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  }
  return DefFrameProc(h, gClient, msg, wp, lp);
}

HWND NewDoc(const char *title) {
  MDICREATESTRUCT mc{"MdiDoc", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  return (HWND)SendMessage(gClient, WM_MDICREATE, 0, (LPARAM)&mc);
}

/* A point of a window's caption: x from its left, or from its right when
 * negative. */
POINT OnCaption(HWND h, int x) {
  RECT r;
  GetWindowRect(h, &r);
  int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2 - 1;
  return POINT{x >= 0 ? r.left + x : r.right + x, y};
}

bool Save(const std::string &dir, const char *name) {
  std::string path = dir + "/" + name;
  bool ok = lvt::SaveWindowPng(gFrame, path);
  std::printf("%s %s\n", ok ? "saved" : "could not save", path.c_str());
  return ok;
}

int Script(const std::string &dir) {
  lvt::UseVirtualClock(0);
  HWND docs[3] = {NewDoc("Sunset"), NewDoc("Meadow"), NewDoc("Harbour")};
  lvt::RunUntilIdle();
  /* Activate the first by a click in it, drag it by its caption. */
  RECT r;
  GetWindowRect(docs[0], &r);
  lvt::Click(r.left + 30, r.bottom - 20);
  POINT grab = OnCaption(docs[0], 60);
  lvt::Drag(grab, POINT{grab.x + 40, grab.y + 30});
  SendMessage(gClient, WM_MDICASCADE, 0, 0);
  lvt::RunUntilIdle();
  bool ok = Save(dir, "restored.png");
  /* The maximise box of the active child. */
  HWND active = LOWORD(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0));
  POINT box = OnCaption(active, -GetSystemMetrics(SM_CXSIZE) / 2 - GetSystemMetrics(SM_CXFRAME));
  lvt::Click(box.x, box.y);
  ok = Save(dir, "maximized.png") && ok && IsZoomed(active);
  SendMessage(gClient, WM_MDIRESTORE, active, 0);
  lvt::RunUntilIdle();
  /* Each child's minimise box, then the icons in order. */
  for (HWND d : docs) {
    SendMessage(gClient, WM_MDIACTIVATE, d, 0);
    lvt::RunUntilIdle();
    POINT min = OnCaption(d, -3 * GetSystemMetrics(SM_CXSIZE) / 2 - GetSystemMetrics(SM_CXFRAME));
    lvt::Click(min.x, min.y);
    ok = ok && IsIconic(d);
  }
  SendMessage(gClient, WM_MDIICONARRANGE, 0, 0);
  lvt::RunUntilIdle();
  return Save(dir, "minimized.png") && ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string out;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
  if (!out.empty())
    setenv("LUMIVEX_DISPLAY", "headless", 1);
  std::printf("display: %s\n", lvd::DisplayStart());
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "MdiFrame";
  RegisterClass(&wc);
  wc.lpfnWndProc = DocProc;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.lpszClassName = "MdiDoc";
  RegisterClass(&wc);
  gFrame = CreateWindow("MdiFrame", "MDI Demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20,
                        640, 480, 0, 0, 0, nullptr);
  if (!gFrame)
    return 1;
  if (!out.empty()) {
    mkdir(out.c_str(), 0755);
    return Script(out);
  }
  for (const char *t : {"Sunset", "Meadow", "Harbour"})
    NewDoc(t);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    if (!TranslateMDISysAccel(gClient, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  lvd::DisplayStop();
  return (int)m.wParam;
}
