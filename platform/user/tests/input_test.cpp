/* Input: mouse messages and their hit testing, double clicks, capture,
 * key messages and their lParam, characters, focus and activation, hooks,
 * accelerators, and a drag of a window by its caption. */
#include "msglog.h"

#include "internal/accel.h"
#include "internal/input.h"
#include "internal/module.h"
#include "internal/resource.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

using namespace ut;

namespace {

class Input : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(5000);
    lvt::MouseMove(1000, 700);
    lvt::RunUntilIdle();
    Log().clear();
  }
  Fixture f_;
};

/* A window at (100, 100) whose client area starts at client(). */
HWND Frame(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
  HWND h = CreateWindow("Log", "Frame", style, 100, 100, 300, 200, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  return h;
}

POINT ClientPt(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

std::vector<Logged> Of(HWND h, UINT msg) {
  std::vector<Logged> v;
  for (const Logged &l : Log())
    if (l.hwnd == h && l.msg == msg)
      v.push_back(l);
  return v;
}

TEST_F(Input, ClickGivesHitTestCursorAndClientMessages) {
  HWND h = Frame();
  POINT p = ClientPt(h, 20, 30);
  Log().clear();
  lvt::Click(p.x, p.y);
  EXPECT_TRUE(InOrder(Msgs(h), {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST,
                                WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto down = Of(h, WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wp, MK_LBUTTON);
  EXPECT_EQ(LOWORD(down[0].lp), 20);
  EXPECT_EQ(HIWORD(down[0].lp), 30);
  EXPECT_EQ(Of(h, WM_LBUTTONUP)[0].wp, 0);
  /* Shift and Ctrl come in the key bits. */
  Log().clear();
  lvt::KeyDown(VK_SHIFT);
  lvt::MouseDown(MK_RBUTTON);
  lvt::MouseUp(MK_RBUTTON);
  lvt::KeyUp(VK_SHIFT);
  ASSERT_EQ(Of(h, WM_RBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(h, WM_RBUTTONDOWN)[0].wp, MK_RBUTTON | MK_SHIFT);
}

TEST_F(Input, DoubleClicksByClassStyleAndTime) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LogProc;
  wc.lpszClassName = "NoDbl";
  RegisterClass(&wc);
  HWND dbl = Frame();
  HWND plain = CreateWindow("NoDbl", "", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  const struct {
    HWND h;
    DWORD gap;
    int dblclks;
  } cases[] = {{dbl, 100, 1}, {dbl, 600, 0}, {plain, 100, 0}};
  for (const auto &c : cases) {
    Log().clear();
    POINT p = ClientPt(c.h, 10, 10);
    lvt::Click(p.x, p.y);
    lvt::AdvanceClock(c.gap);
    lvt::Click(p.x, p.y);
    EXPECT_EQ(Count(Msgs(c.h), WM_LBUTTONDBLCLK), c.dblclks) << c.gap;
    EXPECT_EQ(Count(Msgs(c.h), WM_LBUTTONDOWN), 2 - c.dblclks);
    lvt::AdvanceClock(1000);
  }
}

TEST_F(Input, CaptureTakesTheMouseEverywhere) {
  HWND a = Frame();
  HWND b = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  EXPECT_EQ(SetCapture(a), 0);
  EXPECT_EQ(GetCapture(), a);
  Log().clear();
  lvt::MouseMove(650, 150);
  auto moves = Of(a, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  POINT c = ClientPt(a, 0, 0);
  EXPECT_EQ((short)LOWORD(moves[0].lp), 650 - c.x);
  EXPECT_EQ(Count(Msgs(b), WM_MOUSEMOVE), 0);
  EXPECT_EQ(Count(Msgs(a), WM_NCHITTEST), 0);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0);
  Log().clear();
  lvt::MouseMove(651, 151);
  EXPECT_EQ(Count(Msgs(b), WM_MOUSEMOVE), 1);
  /* SetCursorPos moves the mouse as a person would. */
  Log().clear();
  SetCursorPos(655, 155);
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(b), WM_MOUSEMOVE), 1);
  POINT now;
  GetCursorPos(&now);
  EXPECT_EQ(now.x, 655);
}

TEST_F(Input, FrameHitTestsAndNonClientMessages) {
  HWND h = Frame();
  RECT r;
  GetWindowRect(h, &r);
  int cap = r.top + GetSystemMetrics(SM_CYFRAME) + 5;
  const struct {
    int x, y;
    int ht;
  } cases[] = {
      {r.left + 1, r.top + 60, HTLEFT},       {r.right - 1, r.top + 60, HTRIGHT},
      {r.left + 60, r.top + 1, HTTOP},        {r.left + 60, r.bottom - 1, HTBOTTOM},
      {r.left + 1, r.top + 1, HTTOPLEFT},     {r.right - 1, r.bottom - 1, HTBOTTOMRIGHT},
      {r.left + 150, cap, HTCAPTION},         {r.left + 10, cap, HTSYSMENU},
      {r.right - 10, cap, HTMAXBUTTON},       {r.right - 10 - GetSystemMetrics(SM_CXSIZE), cap, HTMINBUTTON},
      {r.left + 150, r.top + 100, HTCLIENT},  {r.left - 5, r.top, HTNOWHERE},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.ht) << c.x << "," << c.y;
  Log().clear();
  lvt::MouseMove(r.left + 150, cap);
  auto nc = Of(h, WM_NCMOUSEMOVE);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wp, HTCAPTION);
  EXPECT_EQ(LOWORD(nc[0].lp), r.left + 150);
}

TEST_F(Input, KeyMessagesCarryRepeatScanAndStateBits) {
  HWND h = Frame();
  SetFocus(h);
  Log().clear();
  lvt::KeyDown('A');
  lvt::KeyDown('A');
  lvt::KeyUp('A');
  lvt::KeyDown(VK_MENU);
  lvt::Key('F');
  lvt::KeyUp(VK_MENU);
  std::vector<Logged> keys;
  for (const Logged &l : Log())
    if (l.hwnd == h && l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST)
      keys.push_back(l);
  const struct {
    UINT msg;
    WPARAM wp;
    DWORD bits; /* 29..31 */
  } want[] = {
      {WM_KEYDOWN, 'A', 0},                         {WM_CHAR, 'a', 0},
      {WM_KEYDOWN, 'A', 1u << 30},                  {WM_CHAR, 'a', 1u << 30},
      {WM_KEYUP, 'A', 3u << 30},                    {WM_SYSKEYDOWN, VK_MENU, 1u << 29},
      {WM_SYSKEYDOWN, 'F', 1u << 29},               {WM_SYSCHAR, 'f', 1u << 29},
      {WM_SYSKEYUP, 'F', 1u << 29 | 3u << 30},      {WM_KEYUP, VK_MENU, 3u << 30},
  };
  ASSERT_EQ(keys.size(), std::size(want));
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].msg, want[i].msg);
    EXPECT_EQ(keys[i].wp, want[i].wp);
    EXPECT_EQ((DWORD)keys[i].lp & 0xE0000000u, want[i].bits);
    EXPECT_EQ((DWORD)keys[i].lp & 0xFFFF, 1u);
  }
  EXPECT_EQ(((DWORD)keys[0].lp >> 16) & 0xFF, 0x1Eu); /* the A key's scan code */
  EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
  lvt::KeyDown(VK_SHIFT);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  Log().clear();
  lvt::Key('B');
  lvt::KeyUp(VK_SHIFT);
  EXPECT_EQ(Of(h, WM_CHAR).at(0).wp, 'B');
}

TEST_F(Input, FocusAndActivationRules) {
  HWND a = Frame();
  HWND child = CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, a, (HMENU)1, 0, nullptr);
  HWND b = Frame();
  ASSERT_EQ(GetActiveWindow(), b);
  Log().clear();
  EXPECT_EQ(SetFocus(child), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), child);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged &l : Log())
    if (l.msg == WM_NCACTIVATE || l.msg == WM_ACTIVATE || l.msg == WM_SETFOCUS ||
        l.msg == WM_KILLFOCUS)
      order.push_back({l.hwnd, l.msg});
  std::vector<std::pair<HWND, UINT>> want = {{b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
                                             {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
                                             {b, WM_KILLFOCUS},  {a, WM_SETFOCUS},
                                             {a, WM_KILLFOCUS},  {child, WM_SETFOCUS}};
  EXPECT_EQ(order, want);
  /* A click on the other window activates it through WM_MOUSEACTIVATE. */
  Log().clear();
  POINT p = ClientPt(b, 5, 5);
  RECT rb;
  GetWindowRect(b, &rb);
  SetWindowPos(b, 0, 500, 300, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  p = ClientPt(b, 5, 5);
  lvt::Click(p.x, p.y);
  EXPECT_TRUE(InOrder(Msgs(b), {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}));
  EXPECT_EQ(GetActiveWindow(), b);
  for (const Logged &l : Of(b, WM_ACTIVATE))
    EXPECT_EQ(l.wp, WA_CLICKACTIVE);
  /* Hiding the active window activates the next; destroying the focus
   * window leaves no focus in it. */
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), a);
  SetFocus(child);
  DestroyWindow(child);
  EXPECT_NE(GetFocus(), child);
  EXPECT_TRUE(GetFocus() == 0 || GetFocus() == a);
}

int gKeysSeen = 0;
HHOOK gHook = 0;
LRESULT CALLBACK EatF2(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    ++gKeysSeen;
    if (wp == VK_F2)
      return 1;
  }
  return CallNextHookEx(gHook, code, wp, lp);
}

HOOKPROC gNextOld = nullptr;
int gOldSeen = 0;
LRESULT CALLBACK OldStyle(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION)
    ++gOldSeen;
  return DefHookProc(code, wp, lp, &gNextOld);
}

TEST_F(Input, KeyboardHooksSeeAndEatKeys) {
  HWND h = Frame();
  SetFocus(h);
  gKeysSeen = gOldSeen = 0;
  gHook = SetWindowsHookEx(WH_KEYBOARD, EatF2, 0, GetCurrentTask());
  ASSERT_TRUE(gHook);
  gNextOld = SetWindowsHook(WH_KEYBOARD, OldStyle);
  EXPECT_EQ(gNextOld, EatF2);
  Log().clear();
  lvt::Key(VK_F3);
  lvt::Key(VK_F2);
  EXPECT_EQ(gOldSeen, 4);
  EXPECT_EQ(gKeysSeen, 4);
  EXPECT_EQ(Count(Msgs(h), WM_KEYDOWN), 1);
  EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, OldStyle));
  EXPECT_TRUE(UnhookWindowsHookEx(gHook));
  EXPECT_FALSE(UnhookWindowsHookEx(gHook));
  Log().clear();
  lvt::Key(VK_F2);
  EXPECT_EQ(Count(Msgs(h), WM_KEYDOWN), 1);
}

/* Presses vk with mods held and runs the queue through the accelerators
 * as a main loop does; the count of messages they translated. */
int PressThroughAccelerators(HWND h, HACCEL acc, const std::vector<UINT> &mods, UINT vk) {
  for (UINT m : mods)
    lv::InputKey(m, true, 0);
  lv::InputKey(vk, true, 0);
  lv::InputKey(vk, false, 0);
  for (auto it = mods.rbegin(); it != mods.rend(); ++it)
    lv::InputKey(*it, false, 0);
  MSG m;
  int translated = 0;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD))
    if (TranslateAccelerator(h, acc, &m)) {
      translated++;
    } else {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  return translated;
}

TEST_F(Input, AcceleratorsOfMenuItemsInitTheMenuAndSkipGreyedItems) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(1), RT_ACCELERATOR);
  ASSERT_TRUE(e);
  HACCEL acc = lv::AccelFromBytes({e->data, e->size});
  HWND h = Frame();
  HMENU bar = CreateMenu(), popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING | MF_GRAYED, 100, "Greyed");
  AppendMenu(popup, MF_STRING, 101, "Enabled");
  AppendMenu(bar, MF_POPUP, (UINT)popup, "File");
  SetMenu(h, bar);
  SetFocus(h);
  const struct {
    std::vector<UINT> mods;
    UINT vk;
    int commands;
  } cases[] = {{{}, VK_F5, 0}, {{VK_CONTROL}, 'N', 1}, {{}, 'X', 1}};
  for (const auto &c : cases) {
    Log().clear();
    int translated = PressThroughAccelerators(h, acc, c.mods, c.vk);
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(Count(Msgs(h), WM_COMMAND), c.commands);
    /* 102 is no menu item: no menu messages for it. */
    int inits = c.vk == 'X' ? 0 : 1;
    EXPECT_EQ(Count(Msgs(h), WM_INITMENU), inits);
    EXPECT_EQ(Count(Msgs(h), WM_INITMENUPOPUP), inits);
  }
  SetMenu(h, 0);
  DestroyMenu(bar);
}

TEST_F(Input, AcceleratorsMakeCommands) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(1), RT_ACCELERATOR);
  ASSERT_TRUE(e);
  HACCEL acc = lv::AccelFromBytes({e->data, e->size});
  ASSERT_TRUE(acc);
  HWND h = Frame();
  SetFocus(h);
  const struct {
    std::vector<UINT> mods;
    UINT vk;
    UINT msg;
    WPARAM cmd;
  } cases[] = {
      {{}, VK_F5, WM_COMMAND, 100},          {{VK_CONTROL}, 'N', WM_COMMAND, 101},
      {{}, 'N', 0, 0},                       {{}, 'X', WM_COMMAND, 102},
      {{VK_MENU}, 'Q', WM_COMMAND, 103},     {{VK_MENU}, VK_F4, WM_SYSCOMMAND, SC_CLOSE},
      {{VK_SHIFT}, VK_F5, 0, 0},
  };
  Override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
    *r = 0;
    return m == WM_SYSCOMMAND || m == WM_CLOSE;
  };
  for (const auto &c : cases) {
    Log().clear();
    PressThroughAccelerators(h, acc, c.mods, c.vk);
    int commands = Count(Msgs(h), WM_COMMAND) + Count(Msgs(h), WM_SYSCOMMAND);
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(commands, c.msg ? 1 : 0);
    if (c.msg) {
      auto got = Of(h, c.msg);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].wp, c.cmd);
    }
  }
  EXPECT_EQ(TranslateAccelerator(h, 0x1234, nullptr), 0);
}

TEST_F(Input, ScriptedCaptionDragMovesTheWindow) {
  HWND h = Frame();
  RECT before;
  GetWindowRect(h, &before);
  POINT grab{before.left + 120, before.top + GetSystemMetrics(SM_CYFRAME) + 6};
  Log().clear();
  lvt::Drag(grab, POINT{grab.x + 40, grab.y + 25}, 5);
  RECT after;
  GetWindowRect(h, &after);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 25);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  auto got = Msgs(h);
  EXPECT_TRUE(InOrder(got, {WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_WINDOWPOSCHANGING,
                            WM_MOVE, WM_WINDOWPOSCHANGED}));
  for (const Logged &l : Of(h, WM_SYSCOMMAND))
    EXPECT_EQ(l.wp & 0xFFF0, SC_MOVE);
  EXPECT_GE(Count(got, WM_MOVE), 2);
  EXPECT_EQ(GetCapture(), 0);
  /* A drag of the bottom-right corner sizes it. */
  lvt::Drag(POINT{after.right - 1, after.bottom - 1}, POINT{after.right + 29, after.bottom + 19});
  RECT sized;
  GetWindowRect(h, &sized);
  EXPECT_EQ(sized.right - sized.left, after.right - after.left + 30);
  EXPECT_EQ(sized.bottom - sized.top, after.bottom - after.top + 20);
}

TEST_F(Input, ClassCursorAndCaptionBoxes) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LogProc;
  wc.hCursor = LoadCursor(0, IDC_CROSS);
  wc.lpszClassName = "Crossed";
  RegisterClass(&wc);
  HWND h = CreateWindow("Crossed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  POINT p = ClientPt(h, 10, 10);
  lvt::MouseMove(p.x, p.y);
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_CROSS));
  RECT r;
  GetWindowRect(h, &r);
  lvt::MouseMove(r.left + 1, r.top + 60);
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEWE));
  int cap = r.top + GetSystemMetrics(SM_CYFRAME) + 5;
  lvt::Click(r.right - 10, cap);
  EXPECT_TRUE(IsZoomed(h));
  GetWindowRect(h, &r);
  lvt::Click(r.right - 10, r.top + GetSystemMetrics(SM_CYFRAME) + 5);
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &r);
  /* Pressed on the box but let go outside it: nothing happens. */
  int minX = r.right - 10 - GetSystemMetrics(SM_CXSIZE);
  lvt::Drag(POINT{minX, cap}, POINT{minX - 100, cap + 100});
  EXPECT_FALSE(IsIconic(h));
  lvt::AdvanceClock(1000); /* not a double click with the press before */
  lvt::Click(minX, cap);
  EXPECT_TRUE(IsIconic(h));
  /* A double click on the icon restores it. */
  GetWindowRect(h, &r);
  lvt::DoubleClick(r.left + 20, r.top + 10);
  EXPECT_FALSE(IsIconic(h));
}

} // namespace

namespace {

TEST_F(Input, ClicksOnADisabledWindowBeep) {
  HWND h = Frame();
  EnableWindow(h, FALSE);
  lvt::TakeBeeps();
  Log().clear();
  POINT p = ClientPt(h, 20, 20);
  lvt::Click(p.x, p.y);
  EXPECT_EQ(Count(Msgs(h), WM_LBUTTONDOWN), 0);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  EnableWindow(h, TRUE);
}

} // namespace

namespace {

/* A child that lets the mouse through, as a group box does. */
LRESULT CALLBACK GlassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCHITTEST)
    return HTTRANSPARENT;
  return LogProc(h, m, w, l);
}

TEST_F(Input, TransparentWindowsPassTheMouseToTheWindowBeneath) {
  WNDCLASS wc{};
  wc.lpfnWndProc = GlassProc;
  wc.lpszClassName = "Glass";
  RegisterClass(&wc);
  HWND h = Frame();
  HWND glass = CreateWindow("Glass", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, h, (HMENU)1, 0, nullptr);
  HWND under = CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 30, h, (HMENU)2, 0, nullptr);
  lvt::RunUntilIdle();
  const struct {
    POINT at; /* in the frame's client area */
    HWND gets;
  } cases[] = {{{30, 30}, under}, {{150, 80}, h}};
  for (const auto &c : cases) {
    Log().clear();
    POINT p = ClientPt(h, c.at.x, c.at.y);
    lvt::Click(p.x, p.y);
    EXPECT_EQ(Of(c.gets, WM_LBUTTONDOWN).size(), 1u) << c.at.x;
    EXPECT_TRUE(Of(glass, WM_LBUTTONDOWN).empty());
  }
  DestroyWindow(h);
}

} // namespace

namespace {

TEST_F(Input, LastActivePopupOfAnOwner) {
  HWND h = Frame();
  EXPECT_EQ(GetLastActivePopup(h), h);
  HWND a = CreateWindow("Log", "A", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, h, 0, 0, nullptr);
  HWND b = CreateWindow("Log", "B", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, a, 0, 0, nullptr);
  SetActiveWindow(a);
  EXPECT_EQ(GetLastActivePopup(h), a);
  SetActiveWindow(b);
  EXPECT_EQ(GetLastActivePopup(h), b) << "owned by an owned popup";
  EXPECT_EQ(GetLastActivePopup(a), b);
  SetActiveWindow(h);
  EXPECT_EQ(GetLastActivePopup(h), b) << "kept while the owner is active";
  DestroyWindow(b);
  EXPECT_EQ(GetLastActivePopup(h), h);
  EXPECT_EQ(GetLastActivePopup((HWND)0x7777), 0);
  DestroyWindow(h);
}

/* An active owned popup that goes away hands the activation to its owner,
 * though another top-level window lies above the owner; a disabled owner
 * cannot take it and the top of the z-order does. */
TEST_F(Input, AnOwnedPopupGoingAwayActivatesItsOwner) {
  HWND owner = Frame();
  HWND other = CreateWindow("Log", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  for (bool hide : {false, true}) {
    HWND pad = CreateWindow("Log", "Pad", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, owner, 0, 0, nullptr);
    SetActiveWindow(other);
    SetActiveWindow(pad);
    ASSERT_EQ(GetActiveWindow(), pad);
    if (hide)
      ShowWindow(pad, SW_HIDE);
    else
      DestroyWindow(pad);
    EXPECT_EQ(GetActiveWindow(), owner) << (hide ? "hidden" : "destroyed");
    if (hide)
      DestroyWindow(pad);
  }
  HWND pad = CreateWindow("Log", "Pad", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, owner, 0, 0, nullptr);
  SetActiveWindow(other);
  SetActiveWindow(pad);
  EnableWindow(owner, FALSE);
  DestroyWindow(pad);
  EXPECT_EQ(GetActiveWindow(), other) << "a disabled owner is passed over";
  EnableWindow(owner, TRUE);
  DestroyWindow(other);
  DestroyWindow(owner);
}

} // namespace

namespace {

TEST_F(Input, KeyboardMovesAndSizesFromTheSystemMenu) {
  HWND h = Frame();
  const struct {
    UINT cmd;
    std::vector<UINT> keys;
    int dx, dy, dw, dh;
  } cases[] = {
      {SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, 16, 8, 0, 0},
      {SC_MOVE, {VK_LEFT, VK_ESCAPE}, 0, 0, 0, 0},
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, 0, 0, 16, 0},
      {SC_SIZE, {VK_UP, VK_UP, VK_RETURN}, 0, -8, 0, 8},
  };
  for (const auto &c : cases) {
    RECT before, after;
    GetWindowRect(h, &before);
    for (UINT k : c.keys) {
      lv::InputKey(k, true, 0);
      lv::InputKey(k, false, 0);
    }
    SendMessage(h, WM_SYSCOMMAND, c.cmd, 0);
    GetWindowRect(h, &after);
    EXPECT_EQ(after.left - before.left, c.dx) << c.cmd << " " << c.keys.size();
    EXPECT_EQ(after.top - before.top, c.dy) << c.cmd << " " << c.keys.size();
    EXPECT_EQ((after.right - after.left) - (before.right - before.left), c.dw) << c.cmd;
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.dh) << c.cmd;
    EXPECT_EQ(GetCapture(), 0);
  }
  DestroyWindow(h);
}

} // namespace
