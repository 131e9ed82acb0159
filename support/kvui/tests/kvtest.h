/* Helpers of the KVUI tests: the resources module, a parent window that
 * records what its controls tell it, and a fresh desktop for each test. */
#pragma once

#include "kvui.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

extern "C" HINSTANCE KVTESTMODULE(void);

namespace kvt {

/* The module whose resources the tests use, as a caller's module. */
inline HINSTANCE TestModule() { return KVTESTMODULE(); }
inline HINSTANCE KvModule() { return GetModuleHandle("KVUI"); }

struct Note {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

/* What parents and dialogs of the tests were told. */
inline std::vector<Note> &Notes() {
  static std::vector<Note> v;
  return v;
}

inline bool IsNotice(UINT m) {
  return m == WM_COMMAND || m == WM_HSCROLL || m == WM_VSCROLL || m == KV_PAINTPARENT ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
}

/* Runs at each WM_ENTERIDLE of a modal loop the test owns. */
inline std::function<void(HWND)> &OnIdle() {
  static std::function<void(HWND)> f;
  return f;
}

inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (IsNotice(m))
    Notes().push_back(Note{m, w, l});
  if (m == WM_ENTERIDLE && OnIdle()) {
    OnIdle()((HWND)LOWORD(l));
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* A dialog procedure that records notices and ends on OK and Cancel. */
inline BOOL CALLBACK RecordDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (IsNotice(m))
    Notes().push_back(Note{m, w, l});
  if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL))
    EndDialog(h, w);
  return m == WM_INITDIALOG;
}

/* A top-level window that records notices; children of it are the
 * controls under test. */
inline HWND MakeParent(int w = 400, int h = 300) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.hInstance = TestModule();
    wc.lpszClassName = "KvTestParent";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND p = CreateWindow("KvTestParent", "Parent", WS_OVERLAPPED | WS_VISIBLE, 10, 10, w, h, 0, 0,
                        TestModule(), nullptr);
  lvt::RunUntilIdle();
  return p;
}

inline HWND MakeChild(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w,
                      int h, int id) {
  HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                        (HMENU)(uintptr_t)id, TestModule(), nullptr);
  lvt::RunUntilIdle();
  return c;
}

/* A modeless dialog from the test module's template id over a new
 * parent, shown and painted. */
inline HWND MakeDialog(int id, DLGPROC proc = RecordDlgProc, HWND *parent = nullptr) {
  HWND p = MakeParent(640, 480);
  if (parent)
    *parent = p;
  HWND d = CreateDialogParam(TestModule(), MAKEINTRESOURCE(id), p, proc, 0);
  EXPECT_TRUE(d);
  ShowWindow(d, SW_SHOWNORMAL);
  lvt::RunUntilIdle();
  Notes().clear();
  return d;
}

/* A point of a window's client area in screen coordinates. */
inline POINT ScreenAt(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

inline void ClickAt(HWND h, int x, int y, UINT button = MK_LBUTTON) {
  POINT p = ScreenAt(h, x, y);
  lvt::Click(p.x, p.y, button);
}

/* Fresh state: no notices, no idle script, every window gone. */
struct Fixture : ::testing::Test {
  void SetUp() override {
    Notes().clear();
    OnIdle() = nullptr;
    lvt::UseVirtualClock(1000);
    lvt::TakeBeeps();
  }
  void TearDown() override {
    OnIdle() = nullptr;
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
      DestroyWindow(h);
    lvt::RunUntilIdle();
  }
  /* The notices of one message. */
  static std::vector<Note> Of(UINT msg) {
    std::vector<Note> v;
    for (const Note &n : Notes())
      if (n.msg == msg)
        v.push_back(n);
    return v;
  }
};

/* Where test screenshots go. */
inline std::string OutPath(const std::string &name) {
  const char *bin = getenv("LV_BIN_DIR");
  return std::string(bin ? bin : ".") + "/../tests/" + name;
}

} // namespace kvt
