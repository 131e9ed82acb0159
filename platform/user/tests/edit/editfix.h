/* What the edit and scroll-bar tests share: a parent that logs what its
 * controls tell it, and helpers that read a control's state. */
#pragma once

#include "msglog.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace et {

class ControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    parent_ = CreateWindow("Log", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, 0,
                           0, 0, nullptr);
    lvt::UseVirtualClock(10000);
    lvt::RunUntilIdle();
    ut::Log().clear();
  }
  HWND Make(LPCSTR cls, LPCSTR text, DWORD style, int x = 10, int y = 10, int cx = 160,
            int cy = 24, int id = 5) {
    HWND h = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent_,
                          (HMENU)(uintptr_t)id, 0, nullptr);
    lvt::RunUntilIdle();
    return h;
  }
  /* The notification codes the parent got from control id 5, in order. */
  std::vector<WORD> Notes(HWND from = 0) {
    std::vector<WORD> v;
    for (const ut::Logged &l : ut::Log())
      if (l.hwnd == parent_ && l.msg == WM_COMMAND && l.wp == 5 &&
          (!from || (HWND)LOWORD(l.lp) == from))
        v.push_back(HIWORD(l.lp));
    return v;
  }
  ut::Fixture f_;
  HWND parent_ = 0;
};

inline std::string Text(HWND h) {
  char buf[512];
  int n = GetWindowText(h, buf, sizeof buf);
  return std::string(buf, (size_t)n);
}

inline std::pair<int, int> Sel(HWND h) {
  DWORD r = (DWORD)SendMessage(h, EM_GETSEL, 0, 0);
  return {LOWORD(r), HIWORD(r)};
}

inline void SetSel(HWND h, int a, int b) { SendMessage(h, EM_SETSEL, 0, MAKELONG(a, b)); }

/* Types the letters, digits and blanks of s as key presses. */
inline void Type(const char *s) {
  for (; *s; ++s) {
    char c = *s;
    if (c >= 'a' && c <= 'z')
      lvt::Key((UINT)(c - 'a' + 'A'));
    else if (c >= 'A' && c <= 'Z')
      lvt::Chord({VK_SHIFT}, (UINT)c);
    else if (c == ' ')
      lvt::Key(VK_SPACE);
    else if (c == '\n')
      lvt::Key(VK_RETURN);
    else
      lvt::Key((UINT)c);
  }
}

/* A clipboard holding text, as another program would leave it. */
inline void PutClipboard(HWND owner, const char *s) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (DWORD)strlen(s) + 1);
  strcpy((char *)GlobalLock(g), s);
  GlobalUnlock(g);
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
}

inline std::string GetClipboard(HWND owner) {
  std::string s;
  if (!OpenClipboard(owner))
    return "<not open>";
  if (HANDLE g = GetClipboardData(CF_TEXT)) {
    s = (const char *)GlobalLock(g);
    GlobalUnlock(g);
  } else {
    s = "<none>";
  }
  CloseClipboard();
  return s;
}

} // namespace et
