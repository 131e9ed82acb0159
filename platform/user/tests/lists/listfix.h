/* What the list and combo tests share: a logging parent window, controls
 * made on it, the notifications it got, and clicks on items. */
#pragma once

#include "msglog.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lt {

constexpr int kId = 7;

inline LPARAM S(const char *s) { return (LPARAM)s; }

/* One message to a control and the answer it should give. */
struct Step {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT want;
};

inline void RunSteps(HWND h, const std::vector<Step> &steps) {
  for (const Step &s : steps)
    EXPECT_EQ(SendMessage(h, s.msg, s.wp, s.lp), s.want)
        << "message WM_USER+" << (int)s.msg - WM_USER << " wp " << (int)(short)s.wp;
}

class ListFixture : public ::testing::Test {
protected:
  void SetUp() override {
    parent_ = CreateWindow("Log", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400, 0,
                           0, 0, nullptr);
    lvt::UseVirtualClock(10000);
    lvt::RunUntilIdle();
    ut::Log().clear();
  }
  HWND Make(LPCSTR cls, DWORD style, int x = 10, int y = 10, int cx = 160, int cy = 100) {
    HWND h = CreateWindow(cls, "", style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent_,
                          (HMENU)kId, 0, nullptr);
    lvt::RunUntilIdle();
    return h;
  }
  void Fill(HWND h, std::initializer_list<const char *> items, UINT msg = LB_ADDSTRING) {
    for (const char *s : items)
      SendMessage(h, msg, 0, (LPARAM)s);
    lvt::RunUntilIdle();
  }
  /* The notification codes the parent got from the control, in order. */
  std::vector<int> Notes() const {
    std::vector<int> v;
    for (const ut::Logged &l : ut::Log())
      if (l.hwnd == parent_ && l.msg == WM_COMMAND && l.wp == kId)
        v.push_back((int)(short)HIWORD(l.lp));
    return v;
  }
  static POINT OnItem(HWND list, int i) {
    RECT rc;
    SendMessage(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&rc);
    POINT p{rc.left + 8, (rc.top + rc.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  void ClickItem(HWND list, int i, const std::vector<UINT> &keys = {}) {
    for (UINT k : keys)
      lvt::KeyDown(k);
    POINT p = OnItem(list, i);
    lvt::Click(p.x, p.y);
    for (UINT k : keys)
      lvt::KeyUp(k);
    lvt::AdvanceClock(1000);
  }
  static std::set<int> Selected(HWND list) {
    std::set<int> s;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
      if (SendMessage(list, LB_GETSEL, (WPARAM)i, 0) > 0)
        s.insert(i);
    return s;
  }
  static std::string Text(HWND list, int i, UINT msg = LB_GETTEXT) {
    char buf[256] = "";
    SendMessage(list, msg, (WPARAM)i, (LPARAM)buf);
    return buf;
  }
  ut::Fixture f_;
  HWND parent_ = 0;
};

} // namespace lt
