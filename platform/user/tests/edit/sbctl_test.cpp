/* Scroll-bar controls: the scroll-bar functions with SB_CTL, alignment
 * styles, the mouse (arrows, trough, repeat, thumb drag) and keyboard,
 * each telling the parent with the control's handle in lParam; the size
 * box. */
#include "editfix.h"

using namespace et;
using ut::Log;

namespace {

class ScrollCtl : public ControlTest {
protected:
  /* (code, position) of each WM_HSCROLL or WM_VSCROLL the parent got
   * from h, checking that lParam names the control. */
  std::vector<std::pair<WPARAM, int>> Scrolls(HWND h, UINT msg = WM_HSCROLL) {
    std::vector<std::pair<WPARAM, int>> v;
    for (const ut::Logged &l : Log())
      if (l.hwnd == parent_ && l.msg == msg) {
        EXPECT_EQ((HWND)HIWORD(l.lp), h);
        v.push_back({l.wp, (int)LOWORD(l.lp)});
      }
    return v;
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
};

TEST_F(ScrollCtl, FunctionsActOnTheControl) {
  HWND s = Make("SCROLLBAR", "", SBS_HORZ, 10, 10, 200, 17);
  int lo = -1, hi = -1;
  GetScrollRange(s, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0) << "a control starts with an empty range";
  SetScrollRange(s, SB_CTL, 0, 100, TRUE);
  GetScrollRange(s, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 100);
  const struct {
    int set, old, now;
  } cases[] = {{30, 0, 30}, {200, 30, 100}, {-5, 100, 0}, {50, 0, 50}};
  for (const auto &c : cases) {
    EXPECT_EQ(SetScrollPos(s, SB_CTL, c.set, TRUE), c.old);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), c.now);
  }

  /* The thumb is drawn where the position puts it. */
  int arrow = GetSystemMetrics(SM_CXHSCROLL), thumb = GetSystemMetrics(SM_CXHTHUMB);
  COLORREF face = GetSysColor(COLOR_BTNFACE), trough = GetSysColor(COLOR_SCROLLBAR);
  int y = 8, leftEnd = arrow + thumb / 2, rightEnd = 200 - arrow - thumb / 2;
  SetScrollPos(s, SB_CTL, 0, TRUE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(s, leftEnd, y), face);
  EXPECT_EQ(lvt::PixelAt(s, rightEnd, y), trough);
  SetScrollPos(s, SB_CTL, 100, TRUE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(s, leftEnd, y), trough);
  EXPECT_EQ(lvt::PixelAt(s, rightEnd, y), face);

  /* A range of equal ends keeps the control and drops the thumb. */
  SetScrollRange(s, SB_CTL, 5, 5, TRUE);
  lvt::RunUntilIdle();
  EXPECT_TRUE(IsWindowVisible(s));
  EXPECT_EQ(lvt::PixelAt(s, rightEnd, y), trough);

  ShowScrollBar(s, SB_CTL, FALSE);
  EXPECT_FALSE(IsWindowVisible(s));
  ShowScrollBar(s, SB_CTL, TRUE);
  EXPECT_TRUE(IsWindowVisible(s));
  EXPECT_TRUE(EnableScrollBar(s, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(s, SB_CTL, ESB_DISABLE_BOTH)) << "nothing changed";
  HWND button = Make("BUTTON", "x", BS_PUSHBUTTON, 10, 100, 40, 20, 7);
  EXPECT_EQ(SetScrollPos(button, SB_CTL, 5, TRUE), 0) << "SB_CTL only names scroll-bar controls";
  EXPECT_FALSE(EnableScrollBar(button, SB_CTL, ESB_DISABLE_BOTH));
}

TEST_F(ScrollCtl, TheParentColoursTheTrough) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  int asked = 0;
  ut::Override() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT *r) {
    if (m != WM_CTLCOLOR || HIWORD(l) != CTLCOLOR_SCROLLBAR)
      return false;
    ++asked;
    *r = (LRESULT)red;
    return true;
  };
  HWND s = Make("SCROLLBAR", "", SBS_HORZ, 10, 10, 200, 17);
  SetScrollRange(s, SB_CTL, 0, 10, TRUE);
  lvt::RunUntilIdle();
  EXPECT_GT(asked, 0);
  EXPECT_EQ(lvt::PixelAt(s, 150, 8), RGB(255, 0, 0));
  ut::Override() = nullptr;
  InvalidateRect(s, nullptr, FALSE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(s, 150, 8), GetSysColor(COLOR_SCROLLBAR)) << "the default answer";
  DestroyWindow(s);
  DeleteObject(red);
}

TEST_F(ScrollCtl, AlignmentStylesTable) {
  int v = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  const struct {
    DWORD style;
    RECT want; /* in the parent's client area, given 10,10 200 x 50 */
  } cases[] = {
      {SBS_HORZ, {10, 10, 210, 60}},
      {SBS_HORZ | SBS_TOPALIGN, {10, 10, 210, 10 + h}},
      {SBS_HORZ | SBS_BOTTOMALIGN, {10, 60 - h, 210, 60}},
      {SBS_VERT | SBS_LEFTALIGN, {10, 10, 10 + v, 60}},
      {SBS_VERT | SBS_RIGHTALIGN, {210 - v, 10, 210, 60}},
      {SBS_SIZEBOX | SBS_SIZEBOXTOPLEFTALIGN, {10, 10, 10 + v, 10 + h}},
      {SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN, {210 - v, 60 - h, 210, 60}},
  };
  for (const auto &c : cases) {
    HWND s = Make("SCROLLBAR", "", c.style, 10, 10, 200, 50);
    RECT r;
    GetWindowRect(s, &r);
    MapWindowPoints(0, parent_, (POINT *)&r, 2);
    EXPECT_EQ(r.left, c.want.left) << c.style;
    EXPECT_EQ(r.top, c.want.top) << c.style;
    EXPECT_EQ(r.right, c.want.right) << c.style;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.style;
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    DestroyWindow(s);
  }
}

TEST_F(ScrollCtl, MouseTellsTheParent) {
  HWND s = Make("SCROLLBAR", "", SBS_HORZ, 10, 10, 200, 17);
  SetScrollRange(s, SB_CTL, 0, 100, FALSE);
  SetScrollPos(s, SB_CTL, 0, TRUE);
  int arrow = GetSystemMetrics(SM_CXHSCROLL), thumb = GetSystemMetrics(SM_CXHTHUMB);
  const struct {
    int x;
    WPARAM code;
  } clicks[] = {{200 - arrow / 2, SB_LINEDOWN}, {arrow / 2, SB_LINEUP}, {150, SB_PAGEDOWN}};
  for (const auto &c : clicks) {
    Log().clear();
    POINT p = Screen(s, c.x, 8);
    lvt::Click(p.x, p.y);
    EXPECT_EQ(Scrolls(s), (std::vector<std::pair<WPARAM, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}}))
        << c.x;
    lvt::AdvanceClock(1000);
  }
  EXPECT_EQ(GetScrollPos(s, SB_CTL), 0) << "the parent moves the thumb, not the control";

  /* Dragging the thumb reports positions on the way and where it ends. */
  Log().clear();
  POINT from = Screen(s, arrow + thumb / 2, 8), to = Screen(s, 100, 8);
  lvt::Drag(from, to, 4);
  std::vector<std::pair<WPARAM, int>> got = Scrolls(s);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].first, (WPARAM)SB_THUMBTRACK);
  EXPECT_EQ(got[got.size() - 2].first, (WPARAM)SB_THUMBPOSITION);
  EXPECT_EQ(got.back().first, (WPARAM)SB_ENDSCROLL);
  int end = got[got.size() - 2].second;
  EXPECT_NEAR(end, 100 * (100 - arrow - thumb / 2) / (200 - 2 * arrow - thumb), 2);
  for (size_t i = 1; i + 2 < got.size(); ++i)
    EXPECT_GE(got[i].second, got[i - 1].second);

  /* A vertical control says WM_VSCROLL. */
  HWND v = Make("SCROLLBAR", "", SBS_VERT, 250, 10, 17, 150, 6);
  SetScrollRange(v, SB_CTL, 0, 10, FALSE);
  Log().clear();
  POINT p = Screen(v, 8, 150 - arrow / 2);
  lvt::Click(p.x, p.y);
  EXPECT_EQ(Scrolls(v, WM_VSCROLL),
            (std::vector<std::pair<WPARAM, int>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  lvt::AdvanceClock(1000);

  /* A control without a range takes no clicks. */
  SetScrollRange(v, SB_CTL, 0, 0, FALSE);
  Log().clear();
  lvt::Click(p.x, p.y);
  EXPECT_TRUE(Scrolls(v, WM_VSCROLL).empty());
}

TEST_F(ScrollCtl, KeyboardWhenFocused) {
  HWND s = Make("SCROLLBAR", "", SBS_HORZ | WS_TABSTOP, 10, 10, 200, 17);
  SetScrollRange(s, SB_CTL, 0, 100, FALSE);
  SetFocus(s);
  const struct {
    UINT vk;
    WPARAM code;
  } keys[] = {{VK_RIGHT, SB_LINEDOWN}, {VK_DOWN, SB_LINEDOWN}, {VK_LEFT, SB_LINEUP},
              {VK_NEXT, SB_PAGEDOWN},  {VK_PRIOR, SB_PAGEUP},  {VK_HOME, SB_TOP},
              {VK_END, SB_BOTTOM}};
  for (const auto &k : keys) {
    Log().clear();
    lvt::Key(k.vk);
    EXPECT_EQ(Scrolls(s), (std::vector<std::pair<WPARAM, int>>{{k.code, 0}, {SB_ENDSCROLL, 0}}))
        << k.vk;
  }
  Log().clear();
  lvt::Key('A');
  EXPECT_TRUE(Scrolls(s).empty());
}

TEST_F(ScrollCtl, SizeBoxSizesItsParent) {
  HWND box = Make("SCROLLBAR", "", SBS_SIZEBOX, 300, 200, 17, 17);
  RECT before, after;
  GetWindowRect(parent_, &before);
  POINT from{8, 8};
  ClientToScreen(box, &from);
  lvt::Drag(from, POINT{from.x + 30, from.y + 20});
  GetWindowRect(parent_, &after);
  EXPECT_EQ(after.right - before.right, 30);
  EXPECT_EQ(after.bottom - before.bottom, 20);
  EXPECT_EQ(after.left, before.left);
}

} // namespace
