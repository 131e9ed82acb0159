/* Classes and windows: life cycles and their message order, the window
 * tree, words, longs, properties, and what bad handles get. */
#include "msglog.h"

#include <gtest/gtest.h>

#include <thread>

#include <cstring>

using namespace ut;

namespace {

class Windows : public ::testing::Test {
  Fixture f_;
};

HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 10) {
  return CreateWindow("Log", "Top", style, x, y, 300, 200, 0, 0, 0, nullptr);
}

HWND Child(HWND parent, int id, int x = 0, int y = 0, int cx = 50, int cy = 40,
           DWORD style = WS_CHILD | WS_VISIBLE) {
  return CreateWindow("Log", "", style, x, y, cx, cy, parent, (HMENU)id, 0, nullptr);
}

TEST_F(Windows, CreateShowActivateMessageOrder) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(h);
  auto got = Msgs(h);
  EXPECT_TRUE(InOrder(got, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                            WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                            WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(Windows, CreateFailsWhenTheProcedureRefuses) {
  const struct {
    UINT msg;
    LRESULT answer;
    bool destroySent;
  } cases[] = {{WM_NCCREATE, FALSE, false}, {WM_CREATE, -1, true}};
  for (const auto &c : cases) {
    Log().clear();
    Override() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
      if (m != c.msg)
        return false;
      *r = c.answer;
      return true;
    };
    EXPECT_EQ(Top(), 0);
    auto got = Msgs();
    EXPECT_EQ(Count(got, WM_DESTROY), c.destroySent ? 1 : 0);
    EXPECT_EQ(Count(got, WM_NCDESTROY), 1);
    EXPECT_EQ(GetTopWindow(0), 0);
  }
}

TEST_F(Windows, DestroyGoesToChildrenAndOwnedWindows) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, 1);
  HWND grand = Child(child, 2);
  HWND owned = CreateWindow("Log", "", WS_POPUP, 0, 0, 10, 10, top, 0, 0, nullptr);
  EXPECT_EQ(GetParent(owned), top);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged &l : Log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY)
      order.push_back({l.hwnd, l.msg});
  std::vector<std::pair<HWND, UINT>> want = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},  {child, WM_DESTROY},
      {grand, WM_DESTROY}, {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  for (HWND h : {top, child, grand, owned})
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, DestroyInsideItsOwnMessagesIsSafe) {
  HWND h = Top();
  int inner = -1;
  Override() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m == WM_DESTROY)
      inner = DestroyWindow(w);
    if (m == WM_USER) {
      DestroyWindow(w);
      *r = 7;
      return true;
    }
    return false;
  };
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 7);
  EXPECT_EQ(inner, FALSE);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST_F(Windows, BadHandlesGetTheFailureResults) {
  HWND gone = Top();
  DestroyWindow(gone);
  for (HWND h : {(HWND)0, gone, (HWND)0x7777}) {
    char buf[8] = "x";
    RECT rc{1, 2, 3, 4};
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 0);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(SetWindowPos(h, 0, 0, 0, 1, 1, 0));
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.left, 1);
    if (h) {
      EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0);
    }
  }
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(CreateWindow("Log", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, ClassesRegisterOnceAndCompareWithoutCase) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, "lOg", &wc));
  EXPECT_EQ(wc.lpfnWndProc, LogProc);
  EXPECT_EQ(wc.style, CS_DBLCLKS);
  wc.lpszClassName = "LOG";
  EXPECT_EQ(RegisterClass(&wc), 0);
  /* A subclass through GetClassInfo under a name of its own. */
  wc.lpszClassName = "LogToo";
  wc.cbClsExtra = 6;
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = CreateWindow("logtoo", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(h);
  char name[16];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 6);
  EXPECT_STREQ(name, "LogToo");
  const struct {
    int index;
    WORD set;
    WORD got;
  } words[] = {{0, 0x1234, 0x1234}, {4, 0xBEEF, 0xBEEF}, {5, 1, 0}, {-100, 1, 0}};
  for (const auto &c : words) {
    SetClassWord(h, c.index, c.set);
    EXPECT_EQ(GetClassWord(h, c.index), c.got) << c.index;
  }
  EXPECT_EQ(GetClassWord(h, GCW_STYLE), CS_DBLCLKS);
  EXPECT_FALSE(UnregisterClass("LogToo", 0));
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("LogToo", 0));
  EXPECT_FALSE(GetClassInfo(0, "LogToo", &wc));
}

LRESULT CALLBACK Upper(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER)
    return 99;
  return CallWindowProc(LogProc, h, m, w, l);
}

/* What GetWindowLong answers for a window now run by Upper. */
LONG ProcTokenOfUpper(HWND h) {
  WNDPROC was = SetWindowProc(h, Upper);
  LONG t = GetWindowLong(h, GWL_WNDPROC);
  SetWindowProc(h, was);
  return t;
}

TEST_F(Windows, WordsLongsAndSubclassing) {
  HWND top = Top();
  HWND c = Child(top, 42);
  const struct {
    int index;
    WORD value;
    WORD got;
  } words[] = {{GWW_ID, 43, 43}, {0, 0xABCD, 0xABCD}, {2, 0x1111, 0x1111}, {3, 5, 0}};
  for (const auto &w : words) {
    SetWindowWord(c, w.index, w.value);
    EXPECT_EQ(GetWindowWord(c, w.index), w.got) << w.index;
  }
  EXPECT_EQ(GetWindowLong(c, 0), (LONG)0x1111ABCD);
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_CHILD);
  LONG old = GetWindowLong(c, GWL_WNDPROC);
  EXPECT_EQ(SetWindowProc(c, Upper), LogProc);
  EXPECT_EQ(SendMessage(c, WM_USER, 0, 0), 99);
  EXPECT_EQ(SetWindowLong(c, GWL_WNDPROC, old), ProcTokenOfUpper(c));
  EXPECT_EQ(GetWindowProc(c), LogProc);
  EXPECT_EQ(SetWindowLong(c, GWL_WNDPROC, 12345), 0);
  EXPECT_EQ(GetWindowProc(c), LogProc);
}

TEST_F(Windows, TextAndProperties) {
  HWND h = Top();
  char buf[5];
  EXPECT_TRUE(SetWindowText(h, "Caption"));
  EXPECT_EQ(GetWindowTextLength(h), 7);
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "Capt");
  EXPECT_EQ(FindWindow("LOG", "Caption"), h);
  EXPECT_EQ(FindWindow(nullptr, "caption"), 0);
  EXPECT_TRUE(SetProp(h, "Doc", 0x55));
  EXPECT_TRUE(SetProp(h, "doc", 0x56));
  EXPECT_EQ(GetProp(h, "DOC"), 0x56);
  EXPECT_EQ(RemoveProp(h, "Doc"), 0x56);
  EXPECT_EQ(GetProp(h, "Doc"), 0);
}

TEST_F(Windows, TreeWalksAndPoints) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
  HWND a = Child(top, 1, 0, 0, 50, 50);
  HWND b = Child(top, 2, 60, 0, 50, 50);
  HWND inner = Child(b, 3, 10, 10, 20, 20);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b); /* the newest is on top */
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
  EXPECT_EQ(GetParent(inner), b);
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_FALSE(IsChild(a, inner));
  std::vector<HWND> seen;
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND> *>(p)->push_back(h);
    return TRUE;
  }, (LPARAM)&seen);
  EXPECT_EQ(seen, (std::vector<HWND>{b, inner, a}));
  POINT pt{15, 15};
  MapWindowPoints(inner, top, &pt, 1);
  EXPECT_EQ(pt.x, 85);
  EXPECT_EQ(pt.y, 25);
  ClientToScreen(top, &pt);
  EXPECT_EQ(WindowFromPoint(pt), inner);
  POINT cp{85, 25};
  EXPECT_EQ(ChildWindowFromPoint(top, cp), b);
  EnableWindow(inner, FALSE);
  EXPECT_EQ(WindowFromPoint(pt), b);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-1, 5}), 0);
}

TEST_F(Windows, ShowCommandsSetStateSizeCodesAndRects) {
  HWND h = Top(WS_OVERLAPPEDWINDOW, 50, 40);
  const struct {
    int cmd;
    bool visible, iconic, zoomed;
    WPARAM sizeCode;
  } cases[] = {
      {SW_SHOWNORMAL, true, false, false, SIZE_RESTORED},
      {SW_SHOWMAXIMIZED, true, false, true, SIZE_MAXIMIZED},
      {SW_RESTORE, true, false, false, SIZE_RESTORED},
      {SW_MINIMIZE, true, true, false, SIZE_MINIMIZED},
      {SW_SHOWNORMAL, true, false, false, SIZE_RESTORED},
      {SW_HIDE, false, false, false, 0},
  };
  for (const auto &c : cases) {
    Log().clear();
    ShowWindow(h, c.cmd);
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(!!IsWindowVisible(h), c.visible);
    EXPECT_EQ(!!IsIconic(h), c.iconic);
    EXPECT_EQ(!!IsZoomed(h), c.zoomed);
    for (const Logged &l : Log()) {
      if (l.msg == WM_SIZE) {
        EXPECT_EQ(l.wp, c.sizeCode);
      }
    }
  }
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right - r.left, 300);
  ShowWindow(h, SW_SHOWMAXIMIZED);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME));
}

TEST_F(Windows, SetWindowPosMovesSizesAndRestacks) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetTopWindow(0), b);
  Log().clear();
  MoveWindow(a, 5, 6, 120, 80, TRUE);
  auto got = Msgs(a);
  EXPECT_TRUE(InOrder(got, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  for (const Logged &l : Log())
    if (l.hwnd == a && l.msg == WM_SIZE) {
      RECT c;
      GetClientRect(a, &c);
      EXPECT_EQ(LOWORD(l.lp), c.right);
      EXPECT_EQ(HIWORD(l.lp), c.bottom);
    }
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(0), a);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BringWindowToTop(b);
  EXPECT_EQ(GetTopWindow(0), a); /* topmost stays above */
  EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  /* A procedure may change the position on its way. */
  Override() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT *) {
    if (m == WM_WINDOWPOSCHANGING)
      reinterpret_cast<WINDOWPOS *>(l)->x = 77;
    return false;
  };
  MoveWindow(b, 1, 1, 100, 100, FALSE);
  RECT r;
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 77);
}

TEST_F(Windows, AFrameChangeThatKeepsTheClientSizeSendsNoSize) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  auto sizes = [&] {
    int n = 0;
    for (const Logged &l : Log())
      if (l.hwnd == a && l.msg == WM_SIZE)
        n++;
    return n;
  };
  Log().clear();
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  MoveWindow(a, 20, 20, 300, 200, TRUE);
  EXPECT_EQ(sizes(), 0) << "the same client size, only moved or redrawn";
  MoveWindow(a, 20, 20, 310, 200, TRUE);
  EXPECT_EQ(sizes(), 1);
}

TEST_F(Windows, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND popup = CreateWindow("Log", "Pad", WS_POPUP | WS_VISIBLE, 40, 40, 80, 60, owner, 0, 0, nullptr);
  HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30);
  ASSERT_EQ(GetTopWindow(0), other);
  /* Activating the owner (as giving it the focus does) brings the popup with it. */
  SetFocus(owner);
  EXPECT_EQ(GetTopWindow(0), popup);
  EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
  EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
  /* Sent to the bottom, the owner goes alone: the popup is still above it. */
  SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), HWND(0));
  EXPECT_EQ(GetWindow(other, GW_HWNDNEXT), owner);
  /* Raising the other window covers the popup; raising the owner lifts both. */
  BringWindowToTop(other);
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(0), popup);
  EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
}

TEST_F(Windows, EnableWindowSendsEnableAndDropsFocus) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = Child(top, 1);
  SetFocus(c);
  ASSERT_EQ(GetFocus(), c);
  Log().clear();
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_TRUE(InOrder(Msgs(c), {WM_KILLFOCUS, WM_ENABLE}));
  EXPECT_NE(GetFocus(), c);
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST(Rects, Arithmetic) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_TRUE(EqualRect(&r, &(const RECT &)RECT{5, 5, 10, 10}));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r.right, 20);
  RECT far{30, 30, 40, 40};
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  RECT side{0, 0, 4, 10};
  EXPECT_TRUE(SubtractRect(&r, &a, &side));
  EXPECT_EQ(r.left, 4);
}

TEST(SystemMetrics, ScreenAndFrame) {
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(99), 0u);
  RECT r{0, 0, 100, 100};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(r.top, -GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) + 1);
}

} // namespace

TEST(WindowLife, ATasksWindowsEndWithTheTask) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TaskEndTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND made = 0;
  std::thread([&] { made = CreateWindow("TaskEndTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr); }).join();
  ASSERT_NE(made, 0);
  EXPECT_FALSE(IsWindow(made)) << "gone as its task ended, not at another task's next loop pass";
}
