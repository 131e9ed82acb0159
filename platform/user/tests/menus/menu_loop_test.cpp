/* The menu loop by keyboard and mouse: the messages the owner hears and
 * the command it gets. Input inside the loop is given from WM_ENTERIDLE,
 * which the loop sends whenever it waits. */
#include "msglog.h"
#include "internal/input.h"
#include "internal/menu.h"
#include "internal/module.h"
#include "internal/resource.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

using namespace ut;

namespace {

/* What the loop is given each time it waits; Esc once the steps run out. */
std::deque<std::function<void(HWND popup)>> gSteps;

void Press(UINT vk) {
  lv::InputKey(vk, true, 0);
  lv::InputKey(vk, false, 0);
}

void ClickAt(POINT p) {
  lv::InputMouse(p.x, p.y, 0);
  lv::InputMouse(p.x, p.y, MK_LBUTTON);
  lv::InputMouse(p.x, p.y, 0);
}

class MenuLoop : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(0);
    lvt::RunUntilIdle();
    gSteps.clear();
    Override() = [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT *r) {
      if (m != WM_ENTERIDLE || wp != MSGF_MENU)
        return false;
      if (gSteps.empty()) {
        Press(VK_ESCAPE);
      } else {
        auto step = gSteps.front();
        gSteps.pop_front();
        step((HWND)lp);
      }
      *r = 0;
      return true;
    };
    const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(1), RT_MENU);
    ASSERT_TRUE(e);
    bar_ = LoadMenuIndirect(e->data);
    ASSERT_TRUE(bar_);
    h_ = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, 0, bar_, 0, nullptr);
    SetFocus(h_);
    lvt::RunUntilIdle();
    Log().clear();
  }
  std::vector<Logged> Of(UINT msg) {
    std::vector<Logged> v;
    for (const Logged &l : Log())
      if (l.hwnd == h_ && l.msg == msg)
        v.push_back(l);
    return v;
  }
  /* The command the window got, or 0. */
  UINT Command() {
    auto c = Of(WM_COMMAND);
    return c.empty() ? 0 : c.back().wp;
  }
  POINT BarItem(int i) {
    RECT r = lv::MenuGet(bar_)->items[(size_t)i].rc;
    RECT wr;
    GetWindowRect(h_, &wr);
    return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
  }
  Fixture f_;
  HMENU bar_ = 0;
  HWND h_ = 0;
};

TEST_F(MenuLoop, KeyboardChoosesCommands) {
  const struct {
    std::vector<UINT> keys; /* inside the loop, after Alt */
    UINT cmd;
  } cases[] = {
      {{VK_DOWN, VK_RETURN}, 100},
      {{VK_RIGHT, VK_DOWN, VK_RETURN}, 200},
      {{VK_RIGHT, VK_DOWN, VK_LEFT, VK_RETURN}, 100},  /* the open popup follows the bar */
      {{'E', 'M', 'D'}, 300},                          /* mnemonics two levels down */
      {{VK_DOWN, VK_UP, VK_RETURN}, 0},                /* up wraps to the grayed Exit */
      {{VK_DOWN, VK_ESCAPE, VK_LEFT, VK_RETURN}, 400}, /* Esc closes only the popup */
      {{'Q'}, 0},                                      /* no such mnemonic: a beep */
      {{VK_ESCAPE}, 0},
  };
  for (const auto &c : cases) {
    Log().clear();
    for (UINT k : c.keys)
      gSteps.push_back([k](HWND) { Press(k); });
    lvt::Key(VK_MENU);
    EXPECT_EQ(Command(), c.cmd) << c.keys.size() << " keys, first " << c.keys[0];
    auto sel = Of(WM_MENUSELECT);
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(sel.back().wp, 0);
    EXPECT_EQ(sel.back().lp, MAKELONG(0xFFFF, 0));
    EXPECT_EQ(Of(WM_INITMENU).size(), 1u);
    EXPECT_EQ(GetCapture(), 0);
    lvt::TakeBeeps();
  }
}

TEST_F(MenuLoop, MessagesOfOneRun) {
  HMENU file = GetSubMenu(bar_, 0);
  gSteps.push_back([](HWND) { Press(VK_DOWN); });
  gSteps.push_back([](HWND popup) {
    EXPECT_TRUE(IsWindowVisible(popup));
    Press(VK_RETURN);
  });
  lvt::Key(VK_MENU);
  auto init = Of(WM_INITMENU);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].wp, bar_);
  auto popup = Of(WM_INITMENUPOPUP);
  ASSERT_EQ(popup.size(), 1u);
  EXPECT_EQ(popup[0].wp, file);
  EXPECT_EQ(popup[0].lp, MAKELONG(0, 0));
  auto sel = Of(WM_MENUSELECT);
  ASSERT_GE(sel.size(), 3u);
  EXPECT_EQ(sel[0].wp, file); /* the File popup on the bar */
  EXPECT_EQ(LOWORD(sel[0].lp), MF_POPUP | MF_HILITE);
  EXPECT_EQ(HIWORD(sel[0].lp), bar_);
  EXPECT_EQ(sel[1].wp, 100);
  EXPECT_EQ(HIWORD(sel[1].lp), file);
  EXPECT_TRUE(InOrder(Msgs(h_), {WM_INITMENU, WM_INITMENUPOPUP, WM_ENTERIDLE, WM_MENUSELECT, WM_COMMAND}));
  EXPECT_EQ(Command(), 100);
}

TEST_F(MenuLoop, MouseOpensAndChooses) {
  HMENU edit = GetSubMenu(bar_, 1);
  gSteps.push_back([edit](HWND popup) {
    RECT r = lv::MenuGet(edit)->items[0].rc;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(popup, &p);
    ClickAt(p);
  });
  lvt::RunUntilIdle();
  /* Lay the bar out by drawing it once. */
  DrawMenuBar(h_);
  lvt::RunUntilIdle();
  lvt::Click(BarItem(1).x, BarItem(1).y);
  EXPECT_EQ(Command(), 200);
  auto sel = Of(WM_MENUSELECT);
  ASSERT_FALSE(sel.empty());
  EXPECT_TRUE(LOWORD(sel[0].lp) & MF_MOUSESELECT);

  /* A click away from every menu closes it without a command. */
  Log().clear();
  gSteps.push_back([](HWND) { ClickAt(POINT{300, 250}); });
  lvt::Click(BarItem(0).x, BarItem(0).y);
  EXPECT_EQ(Command(), 0);
  EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), 1u);
}

TEST_F(MenuLoop, SystemMenuAndTrackPopup) {
  gSteps.push_back([](HWND) { Press(VK_UP); });
  gSteps.push_back([](HWND) { Press(VK_RETURN); });
  lvt::Chord({VK_MENU}, VK_SPACE);
  auto sys = Of(WM_SYSCOMMAND);
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(sys.back().wp, SC_TASKLIST); /* up from the first item wraps to the last */
  auto popup = Of(WM_INITMENUPOPUP);
  ASSERT_EQ(popup.size(), 1u);
  EXPECT_EQ(HIWORD(popup[0].lp), 1);

  const struct {
    UINT flags;
    int dx; /* where the popup's left edge is, from x */
  } aligns[] = {{TPM_LEFTALIGN, 0}, {TPM_CENTERALIGN, -1}, {TPM_RIGHTALIGN, -2}};
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 7, "&Seven");
  AppendMenu(m, MF_STRING, 8, "&Eight\tF8");
  for (const auto &a : aligns) {
    Log().clear();
    RECT seen{};
    gSteps.push_back([&seen](HWND popup) {
      GetWindowRect(popup, &seen);
      Press('E');
    });
    EXPECT_TRUE(TrackPopupMenu(m, a.flags, 200, 150, 0, h_, nullptr));
    lvt::RunUntilIdle();
    EXPECT_EQ(Command(), 8);
    int w = seen.right - seen.left - 2 * GetSystemMetrics(SM_CXBORDER);
    int want = 200 + (a.dx == 0 ? 0 : a.dx == -1 ? -w / 2 : -w);
    EXPECT_EQ(seen.left, want) << a.flags;
  }
  EXPECT_FALSE(TrackPopupMenu(0x7777, 0, 0, 0, 0, h_, nullptr));
  DestroyMenu(m);
}

TEST_F(MenuLoop, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  auto idle = Override();
  std::vector<DRAWITEMSTRUCT> drawn;
  Override() = [idle, &drawn](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT *r) {
    if (m == WM_MEASUREITEM) {
      auto *mis = (MEASUREITEMSTRUCT *)lp;
      EXPECT_EQ(mis->CtlType, (UINT)ODT_MENU);
      mis->itemWidth = 50 + mis->itemID;
      mis->itemHeight = 30;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      drawn.push_back(*(DRAWITEMSTRUCT *)lp);
      *r = TRUE;
      return true;
    }
    return idle(h, m, wp, lp, r);
  };
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_OWNERDRAW, 5, (LPCSTR)(uintptr_t)0x1234);
  AppendMenu(m, MF_OWNERDRAW | MF_GRAYED, 6, (LPCSTR)(uintptr_t)0x5678);
  RECT seen{};
  gSteps.push_back([&seen](HWND popup) {
    GetWindowRect(popup, &seen);
    Press(VK_DOWN);
  });
  gSteps.push_back([](HWND) { Press(VK_RETURN); });
  EXPECT_TRUE(TrackPopupMenu(m, 0, 100, 100, 0, h_, nullptr));
  lvt::RunUntilIdle();
  EXPECT_EQ(Command(), 5);
  EXPECT_EQ(seen.bottom - seen.top, 60 + 2 * GetSystemMetrics(SM_CYBORDER));
  ASSERT_GE(drawn.size(), 2u);
  bool selected = false, grayed = false;
  for (const DRAWITEMSTRUCT &d : drawn) {
    EXPECT_EQ(d.CtlType, (UINT)ODT_MENU);
    EXPECT_EQ(d.hwndItem, (HWND)m);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 30);
    EXPECT_EQ(d.itemData, d.itemID == 5 ? 0x1234u : 0x5678u);
    selected |= d.itemID == 5 && (d.itemState & ODS_SELECTED);
    grayed |= d.itemID == 6 && (d.itemState & ODS_GRAYED);
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(grayed);
  Override() = idle;
  DestroyMenu(m);
}

} // namespace
