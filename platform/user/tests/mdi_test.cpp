/* MDI: creating, activating, maximising (and what the menu bar learns of
 * it), tiling, cascading, arranging icons, the Window menu's list, and
 * the keys of the MDI system menu. */
#include "msglog.h"

#include "internal/input.h"
#include "internal/mdi.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

using namespace ut;

namespace {

HWND gClient = 0;

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) {
    CLIENTCREATESTRUCT ccs{0x3456, 100};
    gClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0, h,
                           (HMENU)1, 0, &ccs);
    return gClient ? 0 : -1;
  }
  return DefFrameProc(h, gClient, m, w, l);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Log().push_back(Logged{h, m, w, l});
  return DefMDIChildProc(h, m, w, l);
}

class Mdi : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(0);
    static bool once = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "Frame";
      RegisterClass(&wc);
      wc.lpfnWndProc = ChildProc;
      wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
      wc.lpszClassName = "Doc";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(once);
    frame = CreateWindow("Frame", "App", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                         640, 480, 0, 0, 0, nullptr);
    ASSERT_TRUE(frame && gClient);
    for (const char *t : {"One", "Two", "Three"})
      kids.push_back(Make(t));
    lvt::RunUntilIdle();
    Log().clear();
  }
  HWND Make(const char *title, LONG style = 0) {
    MDICREATESTRUCT mc{"Doc", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, style, 0};
    return (HWND)SendMessage(gClient, WM_MDICREATE, 0, (LPARAM)&mc);
  }
  HWND Active() { return LOWORD(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0)); }
  RECT Rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT o{0, 0};
    ClientToScreen(gClient, &o);
    OffsetRect(&r, -o.x, -o.y);
    return r;
  }
  std::string Title(HWND h) {
    char b[128];
    GetWindowText(h, b, sizeof b);
    return b;
  }
  Fixture f_;
  HWND frame = 0;
  std::vector<HWND> kids;
};

TEST_F(Mdi, CreateNumbersAndActivatesTheNewest) {
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(Active(), kids[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetWindowWord(kids[(size_t)i], GWW_ID), 100 + i);
    EXPECT_EQ(GetParent(kids[(size_t)i]), gClient);
  }
  EXPECT_EQ(lv::MdiWindowMenu(gClient), 0x3456);
  auto items = lv::MdiWindowMenuItems(gClient);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].text, "&2 Two");
  EXPECT_EQ(items[1].id, 101);
  EXPECT_TRUE(items[2].checked);
  EXPECT_FALSE(items[0].checked);
}

TEST_F(Mdi, ActivateSendsMdiActivateToBoth) {
  SendMessage(gClient, WM_MDIACTIVATE, kids[0], 0);
  EXPECT_EQ(Active(), kids[0]);
  EXPECT_EQ(GetFocus(), kids[0]);
  EXPECT_EQ(GetWindow(gClient, GW_CHILD), kids[0]);
  std::vector<std::pair<HWND, WPARAM>> got;
  for (const Logged &l : Log())
    if (l.msg == WM_MDIACTIVATE) {
      got.push_back({l.hwnd, l.wp});
      EXPECT_EQ(LOWORD(l.lp), kids[0]);
      EXPECT_EQ(HIWORD(l.lp), kids[2]);
    }
  EXPECT_EQ(got, (std::vector<std::pair<HWND, WPARAM>>{{kids[2], FALSE}, {kids[0], TRUE}}));
  /* The Window menu's command activates too. */
  SendMessage(frame, WM_COMMAND, 101, 0);
  EXPECT_EQ(Active(), kids[1]);
  /* Next goes round the z-order. */
  SendMessage(gClient, WM_MDINEXT, 0, 0);
  EXPECT_NE(Active(), kids[1]);
}

TEST_F(Mdi, AMaximisedChildsScrollBarsLieInsideTheClient) {
  HWND view = Make("Bars", WS_VSCROLL | WS_HSCROLL);
  SetScrollRange(view, SB_VERT, 0, 100, FALSE);
  SetScrollRange(view, SB_HORZ, 0, 100, FALSE);
  SendMessage(gClient, WM_MDIMAXIMIZE, view, 0);
  RECT cc, mc;
  GetClientRect(gClient, &mc);
  GetClientRect(view, &cc);
  EXPECT_EQ(cc.right, mc.right - GetSystemMetrics(SM_CXVSCROLL) + 1) << "the bars take their room inside";
  /* Hidden bars give their room to the client, which then fills the MDI client exactly. */
  SetScrollRange(view, SB_VERT, 0, 0, TRUE);
  SetScrollRange(view, SB_HORZ, 0, 0, TRUE);
  GetClientRect(view, &cc);
  EXPECT_EQ(cc.right, mc.right);
  EXPECT_EQ(cc.bottom, mc.bottom);
}

TEST_F(Mdi, MaximiseMovesTheSystemMenuIntoTheMenuBar) {
  EXPECT_EQ(lv::MdiMaximizedChild(gClient), 0);
  SendMessage(gClient, WM_MDIMAXIMIZE, kids[2], 0);
  EXPECT_TRUE(IsZoomed(kids[2]));
  EXPECT_EQ(lv::MdiMaximizedChild(gClient), kids[2]);
  EXPECT_EQ(HIWORD(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0)), TRUE);
  EXPECT_EQ(Title(frame), "App - Three");
  /* The child's client fills the MDI client, its frame outside. */
  RECT cc, mc;
  GetClientRect(kids[2], &cc);
  GetClientRect(gClient, &mc);
  EXPECT_EQ(cc.right, mc.right);
  EXPECT_EQ(cc.bottom, mc.bottom);
  /* Another child activated takes the maximised state over. */
  SendMessage(gClient, WM_MDIACTIVATE, kids[0], 0);
  EXPECT_TRUE(IsZoomed(kids[0]));
  EXPECT_FALSE(IsZoomed(kids[2]));
  EXPECT_EQ(lv::MdiMaximizedChild(gClient), kids[0]);
  EXPECT_EQ(Title(frame), "App - One");
  /* A new child comes maximised while one is. */
  HWND four = Make("Four");
  EXPECT_TRUE(IsZoomed(four));
  EXPECT_FALSE(IsZoomed(kids[0]));
  SendMessage(gClient, WM_MDIRESTORE, four, 0);
  EXPECT_FALSE(IsZoomed(four));
  EXPECT_EQ(lv::MdiMaximizedChild(gClient), 0);
  EXPECT_EQ(Title(frame), "App");
}

TEST_F(Mdi, TheMenusFollowTheChildren) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), win = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 1, "&Open");
  AppendMenu(win, MF_STRING, 2, "&Tile");
  AppendMenu(bar, MF_POPUP, (UINT)file, "&File");
  AppendMenu(bar, MF_POPUP, (UINT)win, "&Window");
  SendMessage(gClient, WM_MDISETMENU, 0, MAKELPARAM(bar, win));
  ASSERT_EQ(GetMenu(frame), bar);
  auto text = [](HMENU m, UINT id) {
    char t[64] = "";
    GetMenuString(m, id, t, sizeof t, MF_BYCOMMAND);
    return std::string(t);
  };
  /* The Window menu ends with the children after a separator. */
  ASSERT_EQ(GetMenuItemCount(win), 5);
  EXPECT_TRUE(GetMenuState(win, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(text(win, 102), "&3 Three");
  EXPECT_TRUE(GetMenuState(win, 102, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(win, 100, MF_BYCOMMAND) & MF_CHECKED);
  SetWindowText(kids[0], "Renamed");
  EXPECT_EQ(text(win, 100), "&1 Renamed");

  /* A maximised child's system menu comes first, its restore box last. */
  SendMessage(gClient, WM_MDIMAXIMIZE, kids[2], 0);
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(kids[2], FALSE));
  EXPECT_EQ(GetSubMenu(bar, 1), file);
  EXPECT_EQ(GetSubMenu(bar, 2), win);
  EXPECT_EQ(GetMenuItemID(bar, 3), (UINT)SC_RESTORE);
  SendMessage(gClient, WM_MDIACTIVATE, kids[0], 0);
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(kids[0], FALSE));
  EXPECT_TRUE(GetMenuState(win, 100, MF_BYCOMMAND) & MF_CHECKED);
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(kids[0]));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetSubMenu(bar, 0), file);

  /* A maximised child that goes hands the bar to the next one, and the
   * last one to go leaves the menus as they were. */
  SendMessage(gClient, WM_MDIMAXIMIZE, kids[1], 0);
  SendMessage(gClient, WM_MDIDESTROY, kids[1], 0);
  HWND next = Active();
  ASSERT_TRUE(next);
  EXPECT_TRUE(IsZoomed(next));
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(next, FALSE));
  EXPECT_EQ(GetMenuItemCount(win), 4);
  for (HWND k : {kids[0], kids[2]})
    SendMessage(gClient, WM_MDIDESTROY, k, 0);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemCount(win), 1);
  kids.clear();
}

TEST_F(Mdi, AltMinusOpensTheActiveChildsSystemMenu) {
  lv::InputKey(VK_ESCAPE, true, 0);
  lv::InputKey(VK_ESCAPE, false, 0);
  SendMessage(frame, WM_SYSCOMMAND, SC_KEYMENU, '-');
  bool opened = false;
  for (const Logged &l : Log())
    opened |= l.hwnd == kids[2] && l.msg == WM_INITMENUPOPUP && (HMENU)l.wp == GetSystemMenu(kids[2], FALSE) &&
              HIWORD(l.lp) == 1;
  EXPECT_TRUE(opened);
}

TEST_F(Mdi, ScrollBarsShowWhileChildrenReachOutside) {
  CLIENTCREATESTRUCT ccs{0, 500};
  HWND client = CreateWindow("MDIClient", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 300,
                             200, frame, (HMENU)2, 0, &ccs);
  ASSERT_TRUE(client);
  MDICREATESTRUCT mc{"Doc", "Wide", 0, 10, 10, 100, 80, 0, 0};
  HWND kid = (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mc);
  ASSERT_TRUE(kid);
  auto style = [&] { return GetWindowLong(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(style(), 0) << "everything fits";
  MoveWindow(kid, 250, 10, 100, 80, TRUE);
  EXPECT_EQ(style(), WS_HSCROLL);
  int min = 0, max = 0;
  GetScrollRange(client, SB_HORZ, &min, &max);
  RECT cr;
  GetClientRect(client, &cr);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 350 - cr.right);
  /* Scrolling to the end moves the child into view; with everything in
   * sight the bar goes. */
  SendMessage(client, WM_HSCROLL, SB_BOTTOM, 0);
  RECT r;
  GetWindowRect(kid, &r);
  MapWindowPoints(0, client, (POINT *)&r, 2);
  EXPECT_EQ(r.right, cr.right);
  EXPECT_EQ(style(), 0);
  MoveWindow(kid, -40, 150, 100, 80, TRUE);
  EXPECT_EQ(style(), WS_HSCROLL | WS_VSCROLL);
  GetScrollRange(client, SB_HORZ, &min, &max);
  EXPECT_EQ(min, -40);
  SendMessage(client, WM_HSCROLL, SB_LINEUP, 0);
  GetWindowRect(kid, &r);
  MapWindowPoints(0, client, (POINT *)&r, 2);
  EXPECT_EQ(r.left, -40 + GetSystemMetrics(SM_CXHSCROLL));
  DestroyWindow(client);
}

TEST_F(Mdi, TileAndCascade) {
  RECT mc;
  GetClientRect(gClient, &mc);
  SendMessage(gClient, WM_MDITILE, MDITILE_VERTICAL, 0);
  /* Three windows in two columns: one, then two stacked. */
  std::vector<RECT> r;
  for (HWND k : kids)
    r.push_back(Rect(k));
  EXPECT_EQ(r[0].left, 0);
  EXPECT_EQ(r[0].bottom - r[0].top, mc.bottom);
  EXPECT_EQ(r[1].left, mc.right / 2);
  EXPECT_EQ(r[2].top, r[1].bottom);
  EXPECT_EQ(r[2].bottom, mc.bottom);
  SendMessage(gClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  EXPECT_EQ(Rect(kids[0]).right - Rect(kids[0]).left, mc.right);
  SendMessage(gClient, WM_MDICASCADE, 0, 0);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
  std::vector<int> lefts;
  for (HWND c = GetWindow(GetWindow(gClient, GW_CHILD), GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV))
    lefts.push_back(Rect(c).left);
  EXPECT_EQ(lefts, (std::vector<int>{0, step, 2 * step}));
  EXPECT_EQ(GetWindow(gClient, GW_CHILD), Active());
}

TEST_F(Mdi, MinimisedChildrenArrangeAsIcons) {
  ShowWindow(kids[0], SW_MINIMIZE);
  ShowWindow(kids[1], SW_MINIMIZE);
  SetWindowPos(kids[0], 0, 200, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessage(gClient, WM_MDIICONARRANGE, 0, 0);
  RECT mc;
  GetClientRect(gClient, &mc);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  std::vector<LONG> lefts{Rect(kids[0]).left, Rect(kids[1]).left};
  std::sort(lefts.begin(), lefts.end());
  EXPECT_EQ(lefts, (std::vector<LONG>{0, sx}));
  EXPECT_EQ(Rect(kids[0]).top, mc.bottom - sy);
  /* Tiling leaves the row of icons free. */
  SendMessage(gClient, WM_MDITILE, 0, 0);
  EXPECT_EQ(Rect(kids[2]).bottom, mc.bottom - sy);
  EXPECT_TRUE(IsIconic(kids[0]));
}

TEST_F(Mdi, DestroyRenumbersAndActivatesTheNext) {
  SendMessage(gClient, WM_MDIDESTROY, kids[2], 0);
  EXPECT_FALSE(IsWindow(kids[2]));
  EXPECT_NE(Active(), 0);
  /* Closing through the system menu goes the same way. */
  SendMessage(kids[0], WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(kids[0]));
  EXPECT_EQ(GetWindowWord(kids[1], GWW_ID), 100);
  EXPECT_EQ(Active(), kids[1]);
  ASSERT_EQ(lv::MdiWindowMenuItems(gClient).size(), 1u);
  EXPECT_EQ(lv::MdiWindowMenuItems(gClient)[0].text, "&1 Two");
}

TEST_F(Mdi, SystemMenuKeysCloseAndCycle) {
  SetFocus(Active());
  const struct {
    UINT vk;
    bool closes;
  } cases[] = {{VK_F6, false}, {VK_F4, true}};
  for (const auto &c : cases) {
    HWND before = Active();
    lv::InputKey(VK_CONTROL, true, 0);
    lv::InputKey(c.vk, true, 0);
    lv::InputKey(c.vk, false, 0);
    lv::InputKey(VK_CONTROL, false, 0);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD))
      if (!TranslateMDISysAccel(gClient, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    EXPECT_NE(Active(), before) << c.vk;
    EXPECT_EQ(!IsWindow(before), c.closes) << c.vk;
  }
}

} // namespace
