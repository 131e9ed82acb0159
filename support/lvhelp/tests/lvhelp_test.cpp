/* LVHELP: the exports, LVMISC's table and value, and the hook's keys as a
 * person types them, with the main window alone, under a dialog box and
 * under a menu, in each mode, and from another task. */
#include "lvhelp.h"
#include "lvhelpint.h"

#include "internal/hook.h"
#include "internal/input.h"
#include "internal/module.h"
#include "internal/resource.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Seen> gSeen;

/* Key events given to the modal loops, one each time they wait: a key
 * down or up; Esc once the list runs out, so every loop ends. */
std::deque<std::pair<UINT, bool>> gSteps;

void Step() {
  if (gSteps.empty()) {
    lv::InputKey(VK_ESCAPE, true, 0);
    lv::InputKey(VK_ESCAPE, false, 0);
    return;
  }
  auto s = gSteps.front();
  gSteps.pop_front();
  lv::InputKey(s.first, s.second, 0);
}

LRESULT CALLBACK RecordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
  case WM_CHAR:
  case WM_COMMAND:
    gSeen.push_back(Seen{h, m, w, l});
    break;
  case WM_ENTERIDLE:
    Step();
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

BOOL CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL))
    EndDialog(h, (int)w);
  return m == WM_INITDIALOG;
}

HGLOBAL DialogTemplate() {
  const lv::ResourceEntry *e =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(100), RT_DIALOG);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, e->size);
  memcpy(GlobalLock(g), e->data, e->size);
  GlobalUnlock(g);
  return g;
}

class LvHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = RecordProc;
      wc.lpszClassName = "Record";
      ASSERT_TRUE(RegisterClass(&wc));
      registered = true;
    }
    lvt::UseVirtualClock(0);
    const lv::ResourceEntry *e =
        lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(1), RT_MENU);
    ASSERT_TRUE(e);
    main_ = Make("Main", LoadMenuIndirect(e->data));
    target_ = Make("Target");
    SetActiveWindow(main_);
    SetFocus(main_);
    inst_ = SETKBHOOK(main_);
    ASSERT_EQ(inst_, GetModuleHandle("LVHELP"));
    lvt::RunUntilIdle();
    gSeen.clear();
    gSteps.clear();
  }
  void TearDown() override {
    LVMISC(LVM_CAPTURECSZ, 0, 0, 0);
    LVMISC(LVM_FORWARD, 0, 0, 0);
    LVMISC(LVM_FORWARDESC, 0, 0, 0);
    EXPECT_TRUE(UNHOOKKBHOOK());
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
      DestroyWindow(h);
    lvt::RunUntilIdle();
  }
  static HWND Make(LPCSTR title, HMENU menu = 0) {
    return CreateWindow("Record", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, 0, menu,
                        0, nullptr);
  }
  /* Keys, one event at a time: each is taken before the next is given. */
  static void Keys(std::initializer_list<std::pair<UINT, bool>> keys) {
    for (auto k : keys) {
      lv::InputKey(k.first, k.second, 0);
      lvt::RunUntilIdle();
    }
  }
  /* What one window got of one message, as wParam values. */
  static std::vector<WPARAM> Got(HWND h, UINT m) {
    std::vector<WPARAM> v;
    for (const Seen &s : gSeen)
      if (s.hwnd == h && s.msg == m)
        v.push_back(s.wp);
    return v;
  }
  /* The function keys the hook handed to the main window. */
  std::vector<WPARAM> HelpKeys() const {
    std::vector<WPARAM> v;
    for (const Seen &s : gSeen)
      if (s.hwnd == main_ && s.msg == WM_CHAR && s.lp == (LPARAM)inst_)
        v.push_back(s.wp);
    return v;
  }
  HWND main_ = 0, target_ = 0;
  HINSTANCE inst_ = 0;
};

const std::pair<UINT, bool> Down(UINT vk) { return {vk, true}; }
const std::pair<UINT, bool> Up(UINT vk) { return {vk, false}; }

TEST(LvHelpModule, ExportsByOrdinalAndName) {
  HMODULE h = GetModuleHandle("LVHELP");
  ASSERT_GE(h, 32);
  const struct {
    WORD ordinal;
    const char *name;
    FARPROC proc;
  } cases[] = {
      {1, "F1KEYFILTER", (FARPROC)F1KEYFILTER}, {2, "SETKBHOOK", (FARPROC)SETKBHOOK},
      {3, "UNHOOKKBHOOK", (FARPROC)UNHOOKKBHOOK}, {4, "WEP", (FARPROC)WEP},
      {5, "LVMISC", (FARPROC)LVMISC},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)MAKELONG(c.ordinal, 0)), c.proc);
    EXPECT_EQ(GetProcAddress(h, c.name), c.proc);
  }
  EXPECT_EQ(GetProcAddress(h, "F1KeyFilter"), (FARPROC)F1KEYFILTER);
  EXPECT_EQ(WEP(0), 1);
  EXPECT_FALSE(UNHOOKKBHOOK()) << "nothing to remove";
}

TEST_F(LvHelpTest, QueriesValueAndMainWindow) {
  const struct {
    short kind;
    WORD a, value;
    LONG want;
  } cases[] = {
      {LVM_QUERY, 1, 0, 1},      {LVM_QUERY, 2, 0, 1},       {LVM_QUERY, 3, 0, 1},
      {LVM_QUERY, 4, 0, 1},      {LVM_QUERY, 1000, 0, 1},    {LVM_QUERY, 1001, 0, 1},
      {LVM_QUERY, 1002, 0, 0},   {LVM_QUERY, 5, 0, 0},       {LVM_SETVALUE, 1000, 7, 0},
      {LVM_SETVALUE, 1001, 4353, 1}, {LVM_GETVALUE, 0, 0, 4353}, {LVM_BROADCAST, 999, 0, 0},
      {LVM_MAINWINDOW, 0, 0, main_}, {5, 0, 0, 0},          {999, 0, 0, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LVMISC(c.kind, c.a, c.value, 0), c.want) << c.kind << " " << c.a;
}

TEST_F(LvHelpTest, RegisteredWindowsTableAndBroadcast) {
  ASSERT_TRUE(SetMessageQueue(64)) << "room for one command per window, as the program makes";
  std::vector<HWND> w;
  for (int i = 0; i < LVHELP_MAXREGISTERED + 1; ++i)
    w.push_back(Make("Registered"));
  EXPECT_EQ(LVMISC(LVM_REGISTER, 0, 1, 1), 0) << "window 0";
  EXPECT_EQ(LVMISC(LVM_REGISTER, w[0], 1, 0), 0) << "not registered";
  for (int i = 0; i < LVHELP_MAXREGISTERED; ++i)
    ASSERT_EQ(LVMISC(LVM_REGISTER, w[i], (WORD)(500 + i), 1), 1) << i;
  EXPECT_EQ(LVMISC(LVM_REGISTER, w[24], 9, 1), 0) << "a 25th window";
  EXPECT_EQ(LVMISC(LVM_REGISTER, w[3], 777, 1), 1) << "registered again: new command";
  EXPECT_EQ(LvHelp.registeredCount, 24);
  EXPECT_EQ(LVMISC(LVM_REGISTER, w[5], 0, 0), 1) << "unregistering while full";
  EXPECT_EQ(LVMISC(LVM_REGISTER, w[24], 9, 1), 1) << "takes the freed entry";
  DestroyWindow(w[7]);
  gSeen.clear();
  EXPECT_EQ(LVMISC(LVM_BROADCAST, 1000, 0, 0), 1);
  lvt::RunUntilIdle();
  EXPECT_EQ(Got(w[0], WM_COMMAND), std::vector<WPARAM>{500});
  EXPECT_EQ(Got(w[3], WM_COMMAND), std::vector<WPARAM>{777});
  EXPECT_TRUE(Got(w[5], WM_COMMAND).empty());
  EXPECT_EQ(Got(w[24], WM_COMMAND), std::vector<WPARAM>{9});
  int posted = 0;
  for (const Seen &s : gSeen)
    posted += s.msg == WM_COMMAND;
  EXPECT_EQ(posted, 23) << "every registered window that still exists, once";
  for (int i = 0; i < LVHELP_MAXREGISTERED + 1; ++i)
    LVMISC(LVM_REGISTER, w[i], 0, 0);
  EXPECT_EQ(LvHelp.registeredCount, 0);
}

TEST_F(LvHelpTest, FunctionKeysOfTheMainWindow) {
  const struct {
    const char *what;
    std::vector<std::pair<UINT, bool>> keys;
    std::vector<WPARAM> want;
  } cases[] = {
      {"F1 to F8", {Down(VK_F1), Up(VK_F1), Down(VK_F8), Up(VK_F8)}, {VK_F1, VK_F8}},
      {"F9 and F12 are not passed on", {Down(VK_F9), Up(VK_F9), Down(VK_F12), Up(VK_F12)}, {}},
      {"a held key only once", {Down(VK_F1), Down(VK_F1), Down(VK_F1), Up(VK_F1)}, {VK_F1}},
      {"Alt+F1 is not", {Down(VK_MENU), Down(VK_F1), Up(VK_F1), Up(VK_MENU)}, {}},
      {"letters are not", {Down('A'), Up('A')}, {}},
  };
  for (const auto &c : cases) {
    gSeen.clear();
    for (auto k : c.keys)
      Keys({k});
    EXPECT_EQ(HelpKeys(), c.want) << c.what;
  }
}

TEST_F(LvHelpTest, AKeyLookedAtFirstIsPassedOnOnceWhenTaken) {
  lv::InputKey(VK_F5, true, 0); /* down, as the hook sees it */
  const LPARAM data = 1 | (0x3F << 16);
  F1KEYFILTER(HC_NOREMOVE, VK_F5, data);
  EXPECT_TRUE(HelpKeys().empty()) << "a peek that leaves the key";
  F1KEYFILTER(HC_ACTION, VK_F5, data);
  EXPECT_EQ(HelpKeys(), std::vector<WPARAM>{VK_F5});
  gSeen.clear();
  lv::InputKey(VK_F5, false, 0);
  lvt::RunUntilIdle();
}

TEST_F(LvHelpTest, FunctionKeysReachTheMainWindowUnderADialog) {
  gSteps = {Down(VK_F5), Up(VK_F5), Down(VK_F9), Up(VK_F9), Down(VK_F1), Up(VK_F1)};
  HGLOBAL t = DialogTemplate();
  EXPECT_EQ(DialogBoxIndirect(0, t, main_, DialogProc), IDCANCEL);
  GlobalFree(t);
  EXPECT_EQ(HelpKeys(), (std::vector<WPARAM>{VK_F5, VK_F1}));
  EXPECT_TRUE(gSteps.empty());
}

TEST_F(LvHelpTest, FunctionKeysReachTheMainWindowUnderAMenu) {
  gSteps = {Down(VK_DOWN), Up(VK_DOWN), Down(VK_F2), Up(VK_F2)};
  lvt::Key(VK_MENU);
  EXPECT_EQ(HelpKeys(), std::vector<WPARAM>{VK_F2});
  EXPECT_TRUE(gSteps.empty());
  EXPECT_TRUE(Got(main_, WM_COMMAND).empty()) << "the menu was left with Esc";
}

TEST_F(LvHelpTest, CaptureModeCatchesOneLetterOnRelease) {
  ASSERT_EQ(LVMISC(LVM_CAPTURECSZ, 1, target_, 0), 1);
  SetFocus(main_);
  Keys({Down('A'), Up('A'), Down('S'), Up('S'), Down('S'), Up('S')});
  std::vector<Seen> toTarget;
  for (const Seen &s : gSeen)
    if (s.hwnd == target_)
      toTarget.push_back(s);
  ASSERT_EQ(toTarget.size(), 1u);
  EXPECT_EQ(toTarget[0].msg, (UINT)WM_CHAR);
  EXPECT_EQ(toTarget[0].wp, (WPARAM)'S');
  EXPECT_EQ(toTarget[0].lp, (LPARAM)inst_);
  /* The focus saw A and the second S, never the caught one. */
  EXPECT_EQ(Got(main_, WM_KEYDOWN), (std::vector<WPARAM>{'A', 'S'}));
  EXPECT_EQ(Got(main_, WM_KEYUP), (std::vector<WPARAM>{'A', 'S'}));
  EXPECT_FALSE(LvHelp.capturing);
}

TEST_F(LvHelpTest, ForwardingCopiesFreshPressesUntilTheTargetGoes) {
  ASSERT_EQ(LVMISC(LVM_FORWARD, 1, target_, 0), 1);
  Keys({Down('A'), Down('A'), Up('A'), Down(VK_F3), Up(VK_F3)});
  EXPECT_EQ(Got(target_, WM_KEYDOWN), (std::vector<WPARAM>{'A', VK_F3}));
  EXPECT_TRUE(Got(target_, WM_KEYUP).empty());
  EXPECT_EQ(Got(main_, WM_KEYDOWN).size(), 3u) << "the keys go on to the focus too";
  for (const Seen &s : gSeen) {
    if (s.hwnd == target_) {
      EXPECT_EQ(s.lp & 0xE0000000, 0) << "the key's own data";
    }
  }
  DestroyWindow(target_);
  Keys({Down('B'), Up('B')});
  EXPECT_FALSE(LvHelp.forwarding);
}

TEST_F(LvHelpTest, EscForwardingHandsOverOneEsc) {
  ASSERT_EQ(LVMISC(LVM_FORWARDESC, 1, target_, 0), 1);
  Keys({Down('Q'), Up('Q'), Down(VK_ESCAPE), Up(VK_ESCAPE), Down(VK_ESCAPE), Up(VK_ESCAPE)});
  EXPECT_EQ(Got(target_, WM_KEYDOWN), std::vector<WPARAM>{VK_ESCAPE});
  EXPECT_EQ(Got(main_, WM_KEYDOWN), (std::vector<WPARAM>{'Q', VK_ESCAPE, VK_ESCAPE}));
  EXPECT_FALSE(LvHelp.escForwarding);
}

TEST_F(LvHelpTest, OtherTasksNeitherSeeNorSteerTheHook) {
  LONG results[3] = {-1, -1, -1};
  bool hookThere = true;
  std::thread other([&] {
    results[0] = LVMISC(LVM_FORWARD, 1, target_, 0);
    results[1] = LVMISC(LVM_CAPTURECSZ, 1, target_, 0);
    results[2] = LVMISC(LVM_FORWARDESC, 1, target_, 0);
    hookThere = lv::HookActive(WH_KEYBOARD);
  });
  other.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_FALSE(hookThere) << "the hook belongs to the program's task";
  EXPECT_FALSE(LvHelp.forwarding || LvHelp.capturing || LvHelp.escForwarding);
  EXPECT_TRUE(lv::HookActive(WH_KEYBOARD));
  Keys({Down('S'), Up('S')});
  EXPECT_TRUE(Got(target_, WM_KEYDOWN).empty());
  EXPECT_TRUE(Got(target_, WM_CHAR).empty());
}

} // namespace
