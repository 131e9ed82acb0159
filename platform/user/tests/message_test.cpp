/* Queues: filters, priorities, coalescing, WM_QUIT, timers on the
 * virtual clock, and SendMessage between two tasks. */
#include "msglog.h"

#include "internal/clock.h"
#include "internal/input.h"
#include "internal/session.h"
#include "internal/task.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ut;

namespace {

class Messages : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(1000);
    lvt::RunUntilIdle();
    Log().clear();
  }
  Fixture f_;
};

HWND Shown(int x = 0, int y = 0) {
  return CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 200, 150, 0, 0, 0, nullptr);
}

void Drain() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD))
    DispatchMessage(&m);
}

TEST_F(Messages, PeekFiltersByRangeAndWindow) {
  HWND a = Shown(), b = Shown(300, 0);
  Drain();
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  const struct {
    HWND hwnd;
    UINT first, last;
    UINT flags;
    UINT want; /* 0: none */
  } cases[] = {
      {0, WM_USER + 2, WM_USER + 3, PM_NOREMOVE, WM_USER + 2},
      {a, WM_USER + 2, WM_USER + 3, PM_REMOVE, WM_USER + 3},
      {a, WM_USER + 3, WM_USER + 3, PM_REMOVE, 0},
      {b, 0, 0, PM_REMOVE, WM_USER + 2},
      {0, WM_USER + 2, WM_USER + 9, PM_REMOVE, 0},
      {0, 0, 0, PM_REMOVE, WM_USER + 1},
  };
  for (const auto &c : cases) {
    MSG m{};
    BOOL got = PeekMessage(&m, c.hwnd, c.first, c.last, c.flags | PM_NOYIELD);
    EXPECT_EQ(!!got, c.want != 0) << c.want;
    if (got) {
      EXPECT_EQ(m.message, c.want);
    }
  }
}

TEST_F(Messages, PostedThenInputThenPaintThenTimer) {
  HWND h = Shown(10, 10);
  Drain();
  SetTimer(h, 5, 10, nullptr);
  lv::ClockAdvance(20);
  InvalidateRect(h, nullptr, FALSE);
  lv::InputMouse(50, 60, 0);
  PostMessage(h, WM_USER, 0, 0);
  std::vector<UINT> order;
  MSG m;
  while (order.size() < 4 && PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    if (m.message == WM_USER || m.message == WM_MOUSEMOVE || m.message == WM_PAINT ||
        m.message == WM_TIMER)
      order.push_back(m.message);
    DispatchMessage(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(Messages, MouseMovesMergeButClicksDoNot) {
  HWND h = Shown(0, 0);
  Drain();
  lv::InputMouse(40, 50, 0);
  lv::InputMouse(41, 51, 0);
  lv::InputMouse(42, 52, 0);
  lv::InputMouse(42, 52, MK_LBUTTON);
  lv::InputMouse(43, 53, MK_LBUTTON);
  std::vector<std::pair<UINT, POINT>> got;
  MSG m;
  while (PeekMessage(&m, h, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD))
    got.push_back({m.message, m.pt});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, WM_MOUSEMOVE);
  EXPECT_EQ(got[0].second.x, 42);
  EXPECT_EQ(got[1].first, WM_LBUTTONDOWN);
  EXPECT_EQ(got[2].first, WM_MOUSEMOVE);
  EXPECT_EQ(got[2].second.x, 43);
  lv::InputMouse(43, 53, 0);
  Drain();
}

TEST_F(Messages, QuitComesAfterPostedMessagesAndFullQueuesRefuse) {
  HWND h = Shown();
  Drain();
  int accepted = 0;
  for (int i = 0; i < 20; ++i)
    accepted += PostMessage(h, WM_USER, (WPARAM)i, 0);
  EXPECT_EQ(accepted, 8);
  PostQuitMessage(3);
  MSG m;
  int before = 0;
  while (GetMessage(&m, 0, 0, 0))
    ++before;
  EXPECT_EQ(before, 8);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD));
}

int gTicks = 0;
void CALLBACK Tick(HWND, UINT msg, UINT, DWORD) {
  if (msg == WM_TIMER)
    ++gTicks;
}

TEST_F(Messages, TimersFireOnTheVirtualClockAndAreNotQueued) {
  HWND h = Shown();
  lvt::RunUntilIdle();
  Log().clear();
  gTicks = 0;
  ASSERT_EQ(SetTimer(h, 7, 100, nullptr), 7);
  UINT cb = SetTimer(0, 0, 250, Tick);
  ASSERT_NE(cb, 0);
  lvt::AdvanceClock(99);
  EXPECT_EQ(Count(Msgs(h), WM_TIMER), 0);
  lvt::AdvanceClock(1);
  EXPECT_EQ(Count(Msgs(h), WM_TIMER), 1);
  lvt::AdvanceClock(400);
  EXPECT_EQ(Count(Msgs(h), WM_TIMER), 5);
  EXPECT_EQ(gTicks, 2);
  for (const Logged &l : Log()) {
    if (l.msg == WM_TIMER) {
      EXPECT_EQ(l.wp, 7);
    }
  }
  /* A long busy spell gives one WM_TIMER, not one per period. */
  Log().clear();
  lv::ClockAdvance(1000);
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(h), WM_TIMER), 1);
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_FALSE(KillTimer(h, 7));
  EXPECT_TRUE(KillTimer(0, cb));
  Log().clear();
  lvt::AdvanceClock(1000);
  EXPECT_EQ(Count(Msgs(h), WM_TIMER), 0);
}

/* On real time a waiting GetMessage sleeps until the timer is due, and
 * wakes for it. */
TEST_F(Messages, TimersWakeASleepingLoopOnRealTime) {
  HWND h = Shown();
  lvt::RunUntilIdle();
  lv::ClockUseReal();
  ASSERT_EQ(SetTimer(h, 3, 30, nullptr), 3);
  auto start = std::chrono::steady_clock::now();
  MSG m;
  do {
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    DispatchMessage(&m);
  } while (m.message != WM_TIMER);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(29)) << "not before it is due";
  KillTimer(h, 3);
  lvt::UseVirtualClock(1000);
}

TEST_F(Messages, LowMemoryTellsTopLevelWindowsToCompact) {
  HWND a = Shown(), b = Shown(300, 0);
  lvt::RunUntilIdle();
  const struct {
    uint64_t total, available;
    int told;
    WPARAM share;
  } cases[] = {{1600, 99, 1, 656}, {1600, 50, 1, 0x8000}, {1600, 0, 1, 0xFFFF}, {1600, 100, 0, 0}};
  for (const auto &c : cases) {
    Log().clear();
    lv::MemInfo mi;
    mi.total = c.total;
    mi.available = c.available;
    lv::SessionTellLowMemory(mi);
    for (HWND h : {a, b}) {
      auto got = Msgs(h);
      ASSERT_EQ(Count(got, WM_COMPACTING), c.told) << c.available;
      for (const Logged &l : Log()) {
        if (l.msg == WM_COMPACTING) {
          EXPECT_EQ(l.wp, c.share) << c.available;
        }
      }
    }
  }
}

TEST_F(Messages, RegisteredMessagesAreSharedByName) {
  UINT a = RegisterWindowMessage("commdlg_help");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), a);
  EXPECT_NE(RegisterWindowMessage("other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0);
}

/* A second task on a thread of its own with one window that answers
 * WM_USER + n with n * 10 and reports whether it was inside a send. */
struct OtherTask {
  std::atomic<HWND> hwnd{0};
  std::atomic<bool> stop{false};
  std::atomic<int> inSend{-1};
  std::thread t;

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_USER && m < WM_USER + 100) {
      if (m == WM_USER + 50) {
        ReplyMessage(500);
        return 1;
      }
      if (m == WM_USER + 60)
        return SendMessage((HWND)w, WM_USER + 61, 0, 0) + 1;
      gInSend = InSendMessage();
      return (LRESULT)(m - WM_USER) * 10;
    }
    return DefWindowProc(h, m, w, l);
  }
  static inline std::atomic<int> gInSend{-1};

  OtherTask() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "Other";
    RegisterClass(&wc);
    t = std::thread([this] {
      lv::DesktopEnter();
      hwnd = CreateWindow("Other", "other", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
      MSG m;
      while (!stop && GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
      DestroyWindow(hwnd);
    });
    while (!hwnd)
      lv::TaskYield();
  }
  ~OtherTask() {
    stop = true;
    PostMessage(hwnd, WM_NULL, 0, 0);
    while (IsWindow(hwnd))
      lv::TaskYield();
    t.join();
  }
};

LRESULT CALLBACK AnswerBack(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 61)
    return 40;
  return DefWindowProc(h, m, w, l);
}

TEST_F(Messages, SendMessageBetweenTasks) {
  OtherTask other;
  EXPECT_NE(GetWindowTask(other.hwnd), GetCurrentTask());
  const struct {
    UINT msg;
    LRESULT want;
  } cases[] = {{WM_USER + 1, 10}, {WM_USER + 7, 70}, {WM_USER + 50, 500}};
  for (const auto &c : cases)
    EXPECT_EQ(SendMessage(other.hwnd, c.msg, 0, 0), c.want);
  EXPECT_EQ(OtherTask::gInSend, TRUE);
  EXPECT_FALSE(InSendMessage());
  /* The other task sends back to us while we wait for its answer. */
  WNDCLASS wc{};
  wc.lpfnWndProc = AnswerBack;
  wc.lpszClassName = "Back";
  RegisterClass(&wc);
  HWND back = CreateWindow("Back", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  EXPECT_EQ(SendMessage(other.hwnd, WM_USER + 60, back, 0), 41);
  /* Posting across tasks wakes the other task's loop. */
  EXPECT_TRUE(PostMessage(other.hwnd, WM_USER + 3, 0, 0));
  EXPECT_TRUE(lvt::RunUntilIdle());
  DestroyWindow(back);
}

/* A task whose thread ends leaves no windows behind, and whoever waits on
 * an answer from it gets 0. */
TEST_F(Messages, WindowsEndWithTheirTask) {
  std::atomic<HWND> h{0};
  std::thread t([&] {
    lv::DesktopEnter();
    h = CreateWindow("Log", "orphan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  });
  while (!h)
    lv::TaskYield();
  t.join();
  ASSERT_TRUE(h);
  lvt::RunUntilIdle();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_EQ(FindWindow(nullptr, "orphan"), 0);
}

TEST_F(Messages, ActivateAppGoesToBothTasks) {
  OtherTask other;
  HWND mine = Shown();
  lvt::RunUntilIdle();
  ASSERT_EQ(GetActiveWindow(), mine);
  Log().clear();
  ShowWindow(other.hwnd, SW_SHOW);
  lvt::RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), other.hwnd);
  auto app = [&] {
    std::vector<WPARAM> v;
    for (const Logged &l : Log())
      if (l.hwnd == mine && l.msg == WM_ACTIVATEAPP)
        v.push_back(l.wp);
    return v;
  };
  EXPECT_EQ(app(), (std::vector<WPARAM>{FALSE}));
  Log().clear();
  SetActiveWindow(mine);
  EXPECT_EQ(app(), (std::vector<WPARAM>{TRUE}));
}

} // namespace
