/* The frame's window scroll bars, and the session's end. */
#include "msglog.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

using namespace ut;

namespace {

class Frames : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(0);
    lvt::RunUntilIdle();
    Log().clear();
  }
  Fixture f_;
};

TEST_F(Frames, ScrollRangesPositionsAndVisibility) {
  HWND h = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
  RECT with;
  GetClientRect(h, &with);
  SetScrollRange(h, SB_VERT, 0, 50, TRUE);
  const struct {
    int set, got;
  } cases[] = {{10, 10}, {-5, 0}, {80, 50}};
  for (const auto &c : cases) {
    SetScrollPos(h, SB_VERT, c.set, TRUE);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.got);
  }
  int lo, hi;
  GetScrollRange(h, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 50);
  /* Equal ends hide the bar and give its room to the client. */
  SetScrollRange(h, SB_VERT, 0, 0, TRUE);
  RECT without;
  GetClientRect(h, &without);
  EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
  EXPECT_GT(without.right, with.right);
  ShowScrollBar(h, SB_HORZ, TRUE);
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(GetScrollPos(0x7777, SB_VERT), 0);
}

/* A new position redraws only along the old and the new thumb and the
 * bar's inner edge (the client may have painted over the edge they share),
 * yet the bar looks exactly as drawing it whole does, and nothing else
 * changes: after small and long moves, after a range changed without
 * redrawing and on a disabled bar. (The corner where the two bars
 * overlap shows whichever was drawn last, and is left out.) */
TEST_F(Frames, ScrollPositionsDrawAsTheWholeBarDoes) {
  HWND h = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE, 20, 20, 300, 240, 0, 0,
                        0, nullptr);
  SetScrollRange(h, SB_VERT, 0, 2300, TRUE);
  SetScrollRange(h, SB_HORZ, 0, 40, TRUE);
  lvt::RunUntilIdle();
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  const int right = o.x - wr.left + cr.right - 1, bottom = o.y - wr.top + cr.bottom - 1;
  /* 0 outside the bars, else the bar a window pixel belongs to. */
  auto barAt = [&](int x, int y) {
    if (x >= right && y >= bottom)
      return -1;
    return x >= right ? SB_VERT + 1 : y >= bottom ? SB_HORZ + 1 : 0;
  };
  const struct {
    const char *what;
    int bar, pos;
    int rangeMax; /* set before, without redrawing; 0 keeps it */
    bool disable;
  } steps[] = {{"ten down", SB_VERT, 10, 0, false},     {"ten more", SB_VERT, 20, 0, false},
               {"far down", SB_VERT, 2000, 0, false},  {"back up", SB_VERT, 1990, 0, false},
               {"across", SB_HORZ, 39, 0, false},      {"range then pos", SB_VERT, 500, 900, false},
               {"same place", SB_VERT, 500, 0, false}, {"disabled", SB_HORZ, 5, 0, true}};
  for (const auto &s : steps) {
    if (s.rangeMax)
      SetScrollRange(h, s.bar, 0, s.rangeMax, FALSE);
    if (s.disable)
      EnableScrollBar(h, s.bar, ESB_DISABLE_BOTH);
    /* The client paints over the edge it shares with the bars. */
    HDC dc = GetDC(h);
    FillRect(dc, &cr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(h, dc);
    const lvt::Pixels before = lvt::WindowPixels(h, true);
    SetScrollPos(h, s.bar, s.pos, TRUE);
    const lvt::Pixels drawn = lvt::WindowPixels(h, true);
    /* Setting the range to itself draws the bar whole. */
    int lo, hi;
    GetScrollRange(h, s.bar, &lo, &hi);
    SetScrollRange(h, s.bar, lo, hi, TRUE);
    const lvt::Pixels whole = lvt::WindowPixels(h, true);
    int wrong = 0, elsewhere = 0;
    for (int y = 0; y < drawn.h; y++)
      for (int x = 0; x < drawn.w; x++) {
        int bar = barAt(x, y);
        wrong += bar == s.bar + 1 && drawn.At(x, y) != whole.At(x, y);
        elsewhere += bar >= 0 && bar != s.bar + 1 && drawn.At(x, y) != before.At(x, y);
      }
    EXPECT_EQ(wrong, 0) << s.what;
    EXPECT_EQ(elsewhere, 0) << s.what;
  }
}

TEST_F(Frames, ScrollBarClicksAndThumbDrags) {
  HWND h = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 50, 50, 300, 300, 0, 0, 0, nullptr);
  SetScrollRange(h, SB_VERT, 0, 100, TRUE);
  lvt::RunUntilIdle();
  RECT w, c;
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  POINT top{0, 0};
  ClientToScreen(h, &top);
  int x = top.x + c.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  auto codes = [&] {
    std::vector<WPARAM> v;
    for (const Logged &l : Log())
      if (l.hwnd == h && l.msg == WM_VSCROLL)
        v.push_back(l.wp);
    return v;
  };
  const struct {
    int y;
    WPARAM code;
  } clicks[] = {{top.y + arrow / 2, SB_LINEUP},
                {top.y + c.bottom - arrow / 2, SB_LINEDOWN},
                {top.y + c.bottom - arrow - 20, SB_PAGEDOWN}};
  for (const auto &k : clicks) {
    Log().clear();
    lvt::Click(x, k.y);
    EXPECT_EQ(codes(), (std::vector<WPARAM>{k.code, SB_ENDSCROLL})) << k.code;
  }
  /* Dragging the thumb tracks, then lands, then ends. */
  Log().clear();
  int thumb = top.y + arrow + GetSystemMetrics(SM_CYVTHUMB) / 2;
  lvt::Drag(POINT{x, thumb}, POINT{x, thumb + 100}, 4);
  auto got = codes();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], SB_THUMBTRACK);
  EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(got.back(), SB_ENDSCROLL);
  int landed = -1;
  for (const Logged &l : Log())
    if (l.msg == WM_VSCROLL && l.wp == SB_THUMBPOSITION)
      landed = LOWORD(l.lp);
  EXPECT_GT(landed, 30);
  EXPECT_LT(landed, 60);
}

TEST_F(Frames, ExitWindowsAsksEveryWindowFirst) {
  HWND a = CreateWindow("Log", "a", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND b = CreateWindow("Log", "b", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  Override() = [b](HWND h, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m == WM_QUERYENDSESSION && h == b) {
      *r = FALSE;
      return true;
    }
    return false;
  };
  EXPECT_FALSE(ExitWindows(0, 0));
  for (const Logged &l : Log()) {
    if (l.msg == WM_ENDSESSION) {
      EXPECT_EQ(l.wp, FALSE);
    }
  }
  /* b, the topmost, was asked first and refused: only it hears the end is off. */
  EXPECT_EQ(GetTopWindow(0), b);
  EXPECT_EQ(Count(Msgs(a), WM_QUERYENDSESSION), 0);
  EXPECT_EQ(Count(Msgs(b), WM_ENDSESSION), 1);
  Override() = nullptr;
  Log().clear();
  EXPECT_TRUE(ExitWindows(0, 0));
  EXPECT_EQ(Count(Msgs(a), WM_QUERYENDSESSION), 1);
  EXPECT_EQ(Count(Msgs(b), WM_ENDSESSION), 1);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0)); /* the loop ends */
}

TEST_F(Frames, BroadcastsReachTopLevelWindowsOnly) {
  HWND a = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND c = CreateWindow("Log", "", WS_CHILD, 0, 0, 10, 10, a, (HMENU)1, 0, nullptr);
  HWND b = CreateWindow("Log", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  Log().clear();
  SendMessage(HWND_BROADCAST, WM_USER + 9, 1, 2);
  PostMessage(HWND_BROADCAST, WM_USER + 10, 1, 2);
  lvt::RunUntilIdle();
  for (HWND h : {a, b}) {
    EXPECT_EQ(Count(Msgs(h), WM_USER + 9), 1);
    EXPECT_EQ(Count(Msgs(h), WM_USER + 10), 1);
  }
  EXPECT_EQ(Count(Msgs(c), WM_USER + 9), 0);
}

} // namespace
