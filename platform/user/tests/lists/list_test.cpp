/* The LISTBOX class: its messages and answers, sorting and finding,
 * selection by mouse and keys in each selection style, owner-drawn
 * items, scrolling and tab stops. */
#include "listfix.h"

#include <algorithm>
#include <cstring>

using namespace lt;
using ut::Log;

namespace {

using Lists = ListFixture;

TEST_F(Lists, MessagesAnswerAsDocumented) {
  HWND l = Make("LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  int data[] = {40};
  RunSteps(l, {
      {LB_GETCURSEL, 0, 0, LB_ERR},
      {LB_ADDSTRING, 0, S("pear"), 0},
      {LB_ADDSTRING, 0, S("apple"), 1},
      {LB_INSERTSTRING, 0, S("fig"), 0},
      {LB_INSERTSTRING, 9, S("x"), LB_ERR},
      {LB_INSERTSTRING, (WPARAM)-1, S("kiwi"), 3},
      {LB_GETCOUNT, 0, 0, 4},
      {LB_GETTEXTLEN, 1, 0, 4},
      {LB_GETTEXTLEN, 4, 0, LB_ERR},
      {LB_DELETESTRING, 0, 0, 3},
      {LB_DELETESTRING, 7, 0, LB_ERR},
      {LB_SETITEMDATA, 1, 77, 0},
      {LB_GETITEMDATA, 1, 0, 77},
      {LB_GETITEMDATA, 5, 0, LB_ERR},
      {LB_SETCURSEL, 2, 0, 2},
      {LB_GETCURSEL, 0, 0, 2},
      {LB_GETSEL, 2, 0, 1},
      {LB_GETSEL, 1, 0, 0},
      {LB_GETSEL, 8, 0, LB_ERR},
      {LB_SETCURSEL, (WPARAM)-1, 0, LB_ERR},
      {LB_GETCURSEL, 0, 0, LB_ERR},
      {LB_SETCURSEL, 3, 0, LB_ERR},
      {LB_SETSEL, TRUE, 1, LB_ERR},
      {LB_GETSELCOUNT, 0, 0, LB_ERR},
      {LB_GETSELITEMS, 4, (LPARAM)data, LB_ERR},
      {LB_SELECTSTRING, (WPARAM)-1, S("KI"), 2},
      {LB_GETCURSEL, 0, 0, 2},
      {LB_SETTOPINDEX, 9, 0, LB_ERR},
      {LB_SETTOPINDEX, 0, 0, 0},
      {LB_GETTOPINDEX, 0, 0, 0},
      {LB_SETCARETINDEX, 1, 0, 0},
      {LB_GETCARETINDEX, 0, 0, 1},
      {LB_SETCARETINDEX, 6, 0, LB_ERR},
      {LB_SETTABSTOPS, 0, 0, FALSE},
      {LB_SETHORIZONTALEXTENT, 300, 0, 0},
      {LB_GETHORIZONTALEXTENT, 0, 0, 300},
      {LB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0), LB_ERR},
      {LB_SETITEMHEIGHT, 0, MAKELPARAM(18, 0), 0},
      {LB_GETITEMHEIGHT, 0, 0, 18},
      {WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {LB_RESETCONTENT, 0, 0, 0},
      {LB_GETCOUNT, 0, 0, 0},
      {LB_GETCURSEL, 0, 0, LB_ERR},
  });
  EXPECT_TRUE(Notes().empty()) << "changes made by messages notify nothing";

  Fill(l, {"one", "two"});
  RECT rc;
  EXPECT_EQ(SendMessage(l, LB_GETITEMRECT, 1, (LPARAM)&rc), 0);
  EXPECT_EQ(rc.top, 18);
  EXPECT_EQ(rc.bottom - rc.top, 18);
  EXPECT_EQ(SendMessage(l, LB_GETITEMRECT, 5, (LPARAM)&rc), LB_ERR);
  char buf[16];
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 1, (LPARAM)buf), 3);
  EXPECT_STREQ(buf, "two");
}

TEST_F(Lists, MultipleSelectionMessages) {
  for (DWORD style : {(DWORD)LBS_MULTIPLESEL, (DWORD)LBS_EXTENDEDSEL}) {
    SCOPED_TRACE(style);
    HWND l = Make("LISTBOX", style);
    Fill(l, {"a", "b", "c", "d", "e"});
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, 1), 0);
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, 3), 0);
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, 9), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, (WPARAM)-1, S("c")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
    int got[4] = {-1, -1, -1, -1};
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 4, (LPARAM)got), 2);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 3);
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 1, (LPARAM)got), 1) << "no more than asked for";
    EXPECT_EQ(SendMessage(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 4)), 0);
    EXPECT_EQ(Selected(l), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(SendMessage(l, LB_SETSEL, FALSE, -1), 0);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 0);
    SendMessage(l, LB_SETSEL, TRUE, 4);
    SendMessage(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(Selected(l), (std::set<int>{3})) << "selections move with their items";
    DestroyWindow(l);
  }
}

TEST_F(Lists, SortedInsertionAndFinding) {
  HWND l = Make("LISTBOX", LBS_SORT | LBS_NOTIFY);
  const char *items[] = {"pear", "Apple", "banana", "apple pie", "Cherry", "apple", "[dir]", "10"};
  for (const char *s : items)
    SendMessage(l, LB_ADDSTRING, 0, S(s));
  std::vector<std::string> want(std::begin(items), std::end(items));
  std::stable_sort(want.begin(), want.end(),
                   [](const std::string &a, const std::string &b) { return lstrcmpi(a.c_str(), b.c_str()) < 0; });
  std::vector<std::string> got;
  for (int i = 0; i < (int)SendMessage(l, LB_GETCOUNT, 0, 0); ++i)
    got.push_back(Text(l, i));
  EXPECT_EQ(got, want);
  EXPECT_EQ(Text(l, 0), "10") << "digits before letters";

  auto at = [&](const char *s) { return (LRESULT)(std::find(got.begin(), got.end(), s) - got.begin()); };
  const struct {
    UINT msg;
    int start;
    const char *text;
    LRESULT want;
  } finds[] = {
      {LB_FINDSTRING, -1, "APP", at("Apple")},
      {LB_FINDSTRING, (int)at("Apple"), "app", at("Apple") + 1},
      {LB_FINDSTRING, (int)at("apple pie"), "app", at("Apple")}, /* wraps round */
      {LB_FINDSTRING, -1, "", 0},
      {LB_FINDSTRING, -1, "z", LB_ERR},
      {LB_FINDSTRING, 99, "pe", at("pear")},
      {LB_FINDSTRINGEXACT, -1, "APPLE PIE", at("apple pie")},
      {LB_FINDSTRINGEXACT, -1, "apple p", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "cherry", at("Cherry") + 0},
  };
  for (const auto &f : finds)
    EXPECT_EQ(SendMessage(l, f.msg, (WPARAM)f.start, S(f.text)), f.want) << f.text << " from " << f.start;
  LRESULT ch = SendMessage(l, LB_SELECTSTRING, (WPARAM)-1, S("ch"));
  EXPECT_EQ(ch, SendMessage(l, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(Text(l, (int)ch), "Cherry");
  LRESULT banana = SendMessage(l, LB_FINDSTRINGEXACT, (WPARAM)-1, S("banana"));
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, S("BANANA")), banana + 1)
      << "an equal item goes after the ones there";
}

TEST_F(Lists, MouseSelectionByStyle) {
  const struct {
    const char *what;
    DWORD style;
    std::vector<std::pair<int, std::vector<UINT>>> clicks; /* item, keys held */
    std::set<int> want;
    int changes; /* LBN_SELCHANGE sent */
  } cases[] = {
      {"single", 0, {{1, {}}, {3, {}}}, {3}, 2},
      {"single again", 0, {{2, {}}, {2, {}}}, {2}, 1},
      {"multiple toggles", LBS_MULTIPLESEL, {{1, {}}, {3, {}}, {1, {}}}, {3}, 3},
      {"extended plain", LBS_EXTENDEDSEL, {{1, {}}, {4, {}}}, {4}, 2},
      {"extended shift", LBS_EXTENDEDSEL, {{1, {}}, {4, {VK_SHIFT}}}, {1, 2, 3, 4}, 2},
      {"extended ctrl", LBS_EXTENDEDSEL, {{1, {}}, {3, {VK_CONTROL}}, {5, {VK_CONTROL}}}, {1, 3, 5}, 3},
      {"extended ctrl off", LBS_EXTENDEDSEL, {{1, {}}, {3, {VK_CONTROL}}, {1, {VK_CONTROL}}}, {3}, 3},
      {"extended ctrl shift", LBS_EXTENDEDSEL,
       {{0, {}}, {3, {VK_CONTROL}}, {5, {VK_CONTROL, VK_SHIFT}}}, {0, 3, 4, 5}, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND l = Make("LISTBOX", c.style | LBS_NOTIFY | WS_VSCROLL, 10, 10, 160, 200);
    Fill(l, {"a", "b", "c", "d", "e", "f"});
    Log().clear();
    for (const auto &[item, keys] : c.clicks)
      ClickItem(l, item, keys);
    EXPECT_EQ(Selected(l), c.want);
    std::vector<int> notes = Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), LBN_SELCHANGE), c.changes);
    EXPECT_EQ(GetFocus(), l);
    EXPECT_EQ(notes.front(), LBN_SETFOCUS);
    DestroyWindow(l);
  }
}

TEST_F(Lists, KeyboardSelectionByStyle) {
  const struct {
    const char *what;
    DWORD style;
    std::vector<std::vector<UINT>> keys; /* modifiers..., key */
    std::set<int> want;
    int caret;
  } cases[] = {
      {"down down", 0, {{VK_DOWN}, {VK_DOWN}}, {2}, 2},
      {"end home", 0, {{VK_END}, {VK_UP}, {VK_HOME}}, {0}, 0},
      {"page down", 0, {{VK_NEXT}}, {3}, 3},
      {"page up", 0, {{VK_END}, {VK_PRIOR}}, {16}, 16},
      {"letter", 0, {{'C'}}, {2}, 2},
      {"letter again", 0, {{'C'}, {'C'}}, {3}, 3},
      {"multiple caret only", LBS_MULTIPLESEL, {{VK_DOWN}, {VK_DOWN}}, {}, 2},
      {"multiple space", LBS_MULTIPLESEL, {{VK_DOWN}, {VK_SPACE}, {VK_DOWN}, {VK_DOWN}, {VK_SPACE}}, {1, 3}, 3},
      {"extended shift", LBS_EXTENDEDSEL, {{VK_DOWN}, {VK_SHIFT, VK_DOWN}, {VK_SHIFT, VK_DOWN}}, {1, 2, 3}, 3},
      {"extended plain", LBS_EXTENDEDSEL, {{VK_DOWN}, {VK_SHIFT, VK_DOWN}, {VK_DOWN}}, {3}, 3},
      {"extended ctrl space", LBS_EXTENDEDSEL,
       {{VK_DOWN}, {VK_CONTROL, VK_DOWN}, {VK_CONTROL, VK_DOWN}, {VK_CONTROL, VK_SPACE}}, {1, 3}, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND l = Make("LISTBOX", c.style | LBS_NOTIFY | WS_VSCROLL, 10, 10, 160, 70);
    Fill(l, {"alpha", "bravo", "charlie", "cobra", "delta", "echo", "fox", "golf", "hotel", "india",
             "juliet", "kilo", "lima", "mike", "nov", "oscar", "papa", "quebec", "romeo", "sierra"});
    if (!c.style)
      SendMessage(l, LB_SETCURSEL, 0, 0);
    SetFocus(l);
    lvt::RunUntilIdle();
    for (const std::vector<UINT> &k : c.keys) {
      if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z') {
        SendMessage(l, WM_CHAR, (WPARAM)(k[0] + 32), 0);
        continue;
      }
      if (k.size() == 1)
        lvt::Key(k[0]);
      else
        lvt::Chord({k[0]}, k[1]);
    }
    if (c.style)
      EXPECT_EQ(Selected(l), c.want);
    else
      EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), *c.want.begin());
    EXPECT_EQ(SendMessage(l, LB_GETCARETINDEX, 0, 0), c.caret);
    int top = (int)SendMessage(l, LB_GETTOPINDEX, 0, 0);
    RECT rc, cl;
    SendMessage(l, LB_GETITEMRECT, (WPARAM)c.caret, (LPARAM)&rc);
    GetClientRect(l, &cl);
    EXPECT_TRUE(rc.top >= 0 && rc.bottom <= cl.bottom) << "the caret item is scrolled into view, top " << top;
    DestroyWindow(l);
  }
}

TEST_F(Lists, DragSelectsAndScrollsOnTheTimer) {
  HWND l = Make("LISTBOX", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 10, 10, 160, 80);
  for (int i = 0; i < 30; ++i) {
    char s[8];
    wsprintf(s, "item%d", i);
    SendMessage(l, LB_ADDSTRING, 0, S(s));
  }
  lvt::RunUntilIdle();
  POINT from = OnItem(l, 1);
  RECT wr;
  GetWindowRect(l, &wr);
  lvt::MouseMove(from.x, from.y);
  lvt::MouseDown(MK_LBUTTON);
  lvt::MouseMove(from.x, wr.bottom + 20);
  lvt::AdvanceClock(1000);
  int top = (int)SendMessage(l, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(top, 3) << "held below the list, it scrolls";
  lvt::MouseUp(MK_LBUTTON);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), top) << "and stops when let go";
  std::set<int> sel = Selected(l);
  ASSERT_FALSE(sel.empty());
  EXPECT_EQ(*sel.begin(), 1);
  EXPECT_EQ((int)sel.size(), *sel.rbegin());
  EXPECT_GT(*sel.rbegin(), 5);
  EXPECT_NE(GetCapture(), l);

  /* A single-selection list follows the drag. */
  HWND s = Make("LISTBOX", LBS_NOTIFY, 200, 10, 160, 120);
  Fill(s, {"a", "b", "c", "d", "e"});
  Log().clear();
  lvt::Drag(OnItem(s, 0), OnItem(s, 3));
  EXPECT_EQ(SendMessage(s, LB_GETCURSEL, 0, 0), 3);
  std::vector<int> notes = Notes();
  EXPECT_GE(std::count(notes.begin(), notes.end(), LBN_SELCHANGE), 2);
}

TEST_F(Lists, NotificationsNeedNotifyButFocusOnesDoNot) {
  for (DWORD style : {(DWORD)0, (DWORD)LBS_NOTIFY}) {
    HWND l = Make("LISTBOX", style);
    Fill(l, {"a", "b", "c"});
    Log().clear();
    POINT p = OnItem(l, 1);
    lvt::DoubleClick(p.x, p.y);
    lvt::AdvanceClock(1000);
    SetFocus(parent_);
    lvt::RunUntilIdle();
    std::vector<int> want = style ? std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK, LBN_KILLFOCUS}
                                  : std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS};
    EXPECT_EQ(Notes(), want) << style;
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    std::vector<UINT> m = ut::Msgs(parent_);
    EXPECT_GT(ut::Count(m, WM_CTLCOLOR), 0) << "the list asks its parent for colours";
    DestroyWindow(l);
  }
  bool asked = false;
  for (const ut::Logged &l : Log())
    asked = asked || (l.msg == WM_CTLCOLOR && HIWORD(l.lp) == CTLCOLOR_LISTBOX);
  EXPECT_TRUE(asked);
}

/* Owner-drawn items: the owner measures, compares, draws and deletes. */
struct OwnerLog {
  std::vector<UINT> measured;
  std::vector<std::pair<UINT, UINT>> drawn; /* item, state */
  std::vector<DWORD> deleted;
  std::vector<UINT> types;
};

OwnerLog g_owner;

bool OwnerAnswers(HWND, UINT m, WPARAM, LPARAM lp, LRESULT *r) {
  switch (m) {
  case WM_MEASUREITEM: {
    auto *mi = (MEASUREITEMSTRUCT *)lp;
    g_owner.measured.push_back(mi->itemID);
    g_owner.types.push_back(mi->CtlType);
    mi->itemHeight = mi->itemID == 0xFFFF ? 15 : 10 + 5 * (mi->itemID % 4);
    *r = TRUE;
    return true;
  }
  case WM_COMPAREITEM: {
    auto *ci = (COMPAREITEMSTRUCT *)lp;
    *r = ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0;
    return true;
  }
  case WM_DRAWITEM: {
    auto *di = (DRAWITEMSTRUCT *)lp;
    g_owner.drawn.push_back({di->itemID, di->itemState});
    g_owner.types.push_back(di->CtlType);
    *r = TRUE;
    return true;
  }
  case WM_DELETEITEM:
    g_owner.deleted.push_back(((DELETEITEMSTRUCT *)lp)->itemData);
    *r = TRUE;
    return true;
  }
  return false;
}

TEST_F(Lists, OwnerDrawnFixedSortedWithoutStrings) {
  g_owner = OwnerLog{};
  ut::Override() = OwnerAnswers;
  HWND l = Make("LISTBOX", LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY);
  EXPECT_EQ(g_owner.measured, (std::vector<UINT>{0})) << "a fixed list measures once";
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 10);
  for (DWORD v : {30, 10, 20, 40})
    SendMessage(l, LB_ADDSTRING, 0, (LPARAM)v);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, (WPARAM)i, 0), (LRESULT)(10 * (i + 1)));
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, (WPARAM)-1, 20), 1) << "found by the owner's comparison";
  DWORD raw = 0;
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 2, (LPARAM)&raw), 4);
  EXPECT_EQ(raw, 30u) << "without strings the text is the item data";
  SendMessage(l, LB_SETCURSEL, 1, 0);
  SetFocus(l);
  g_owner.drawn.clear();
  lvt::RunUntilIdle();
  ASSERT_EQ(g_owner.drawn.size(), 4u);
  EXPECT_EQ(g_owner.drawn[0], (std::pair<UINT, UINT>{0, 0}));
  EXPECT_EQ(g_owner.drawn[1], (std::pair<UINT, UINT>{1, ODS_SELECTED | ODS_FOCUS}));
  for (UINT t : g_owner.types)
    EXPECT_EQ(t, (UINT)ODT_LISTBOX);
  SendMessage(l, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(g_owner.deleted, (std::vector<DWORD>{10}));
  DestroyWindow(l);
  EXPECT_EQ(g_owner.deleted, (std::vector<DWORD>{10, 20, 30, 40})) << "the rest go with the window";
}

TEST_F(Lists, OwnerDrawnVariableMeasuresEachItem) {
  g_owner = OwnerLog{};
  ut::Override() = OwnerAnswers;
  HWND l = Make("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 10, 10, 160, 60);
  Fill(l, {"a", "b", "c", "d", "e"});
  EXPECT_EQ(g_owner.measured, (std::vector<UINT>{0, 1, 2, 3, 4}));
  const int heights[] = {10, 15, 20, 25, 10};
  RECT rc;
  SendMessage(l, LB_GETITEMRECT, 2, (LPARAM)&rc);
  EXPECT_EQ(rc.top, 25);
  EXPECT_EQ(rc.bottom, 45);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, (WPARAM)i, 0), heights[i]);
  EXPECT_EQ(Text(l, 3), "d") << "with LBS_HASSTRINGS the list keeps the texts";
  SendMessage(l, LB_SETTOPINDEX, 2, 0);
  SendMessage(l, LB_GETITEMRECT, 3, (LPARAM)&rc);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(SendMessage(l, LB_SETITEMHEIGHT, 3, MAKELPARAM(30, 0)), 0);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 3, 0), 30);
}

TEST_F(Lists, ScrollBarIntegralHeightAndDisableNoScroll) {
  const struct {
    DWORD style;
    int items;
    bool bar;       /* WS_VSCROLL shown */
  } cases[] = {
      {WS_VSCROLL, 3, false},
      {WS_VSCROLL, 30, true},
      {WS_VSCROLL | LBS_DISABLENOSCROLL, 3, true},
  };
  for (const auto &c : cases) {
    HWND l = Make("LISTBOX", c.style, 10, 10, 160, 101);
    for (int i = 0; i < c.items; ++i)
      SendMessage(l, LB_ADDSTRING, 0, S("x"));
    lvt::RunUntilIdle();
    EXPECT_EQ(!!(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL), c.bar) << c.style << " " << c.items;
    RECT cl;
    GetClientRect(l, &cl);
    int h = (int)SendMessage(l, LB_GETITEMHEIGHT, 0, 0);
    EXPECT_EQ(cl.bottom % h, 0) << "integral height";
    if (c.items > 10) {
      SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
      EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1);
      SendMessage(l, WM_VSCROLL, SB_BOTTOM, 0);
      EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), c.items - cl.bottom / h);
      EXPECT_EQ(GetScrollPos(l, SB_VERT), c.items - cl.bottom / h);
      SendMessage(l, WM_VSCROLL, SB_THUMBPOSITION, 4);
      EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 4);
    }
    DestroyWindow(l);
  }
  HWND l = Make("LISTBOX", LBS_NOINTEGRALHEIGHT, 10, 10, 160, 101);
  RECT cl;
  GetClientRect(l, &cl);
  EXPECT_EQ(cl.bottom, 101);
}

int FirstInkColumn(HWND l, int item) {
  lvt::RunUntilIdle();
  RECT rc;
  SendMessage(l, LB_GETITEMRECT, (WPARAM)item, (LPARAM)&rc);
  lvt::Pixels p = lvt::WindowPixels(l);
  for (int x = 0; x < p.w; ++x)
    for (int y = rc.top; y < rc.bottom; ++y)
      if (p.At(x, y) == 0)
        return x;
  return -1;
}

TEST_F(Lists, TabStopsPlaceTheText) {
  HWND l = Make("LISTBOX", LBS_USETABSTOPS, 10, 10, 300, 100);
  Fill(l, {"\tX"});
  int unit = LOWORD(GetDialogBaseUnits());
  int def = FirstInkColumn(l, 0);
  EXPECT_GE(def, 2 + 32 * unit / 4) << "a tab stop every 32 dialog units by default";
  int stop[] = {16};
  EXPECT_TRUE(SendMessage(l, LB_SETTABSTOPS, 1, (LPARAM)stop));
  int half = FirstInkColumn(l, 0);
  EXPECT_GE(half, 2 + 16 * unit / 4);
  EXPECT_LT(half, def);
  int two[] = {8, 40};
  SendMessage(l, LB_SETTABSTOPS, 2, (LPARAM)two);
  Fill(l, {"\t\tY"});
  EXPECT_GE(FirstInkColumn(l, 1), 2 + 40 * unit / 4);
}

TEST_F(Lists, KeyboardInputGoesToTheOwnerFirst) {
  LRESULT answer = -2;
  std::vector<UINT> asked;
  ut::Override() = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT *r) {
    if (m != WM_VKEYTOITEM && m != WM_CHARTOITEM)
      return false;
    asked.push_back(m);
    asked.push_back((UINT)wp);
    *r = answer;
    return true;
  };
  HWND l = Make("LISTBOX", LBS_WANTKEYBOARDINPUT | LBS_NOTIFY);
  Fill(l, {"a", "b", "c", "d", "e"});
  SendMessage(l, LB_SETCURSEL, 0, 0);
  SetFocus(l);
  const struct {
    LRESULT answer;
    int cur;
  } cases[] = {{-2, 0}, {-1, 1}, {3, 3}};
  for (const auto &c : cases) {
    answer = c.answer;
    asked.clear();
    lvt::Key(VK_DOWN);
    EXPECT_EQ(asked, (std::vector<UINT>{WM_VKEYTOITEM, VK_DOWN}));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), c.cur) << c.answer;
  }
  /* Characters go to the owner of an owner-drawn list without strings. */
  HWND o = Make("LISTBOX", LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED);
  SendMessage(o, LB_ADDSTRING, 0, 5);
  SendMessage(o, LB_ADDSTRING, 0, 6);
  answer = 1;
  asked.clear();
  SendMessage(o, WM_CHAR, 'q', 0);
  EXPECT_EQ(asked, (std::vector<UINT>{WM_CHARTOITEM, 'q'}));
  EXPECT_EQ(SendMessage(o, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(Lists, FullListAnswersErrSpace) {
  HWND l = Make("LISTBOX", LBS_NOTIFY);
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 0x7FFF; ++i)
    ASSERT_EQ(SendMessage(l, LB_ADDSTRING, 0, S("x")), i);
  Log().clear();
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, S("y")), LB_ERRSPACE);
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_ERRSPACE}));
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0x7FFF);
}

/* A class made from the system class, as a control library makes its own. */
WNDPROC g_system;
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == LB_GETCOUNT)
    return 100 + CallWindowProc(g_system, h, m, w, l);
  return CallWindowProc(g_system, h, m, w, l);
}

TEST_F(Lists, SystemClassesCanBeSubclassed) {
  for (LPCSTR name : {"LISTBOX", "ListBox", "COMBOBOX", "ComboBox", "ComboLBox"}) {
    WNDCLASS wc{};
    EXPECT_TRUE(GetClassInfo(0, name, &wc)) << name;
  }
  WNDCLASS wc{};
  GetClassInfo(0, "ListBox", &wc);
  g_system = wc.lpfnWndProc;
  wc.lpfnWndProc = Subclass;
  wc.lpszClassName = "My_List";
  wc.style |= CS_GLOBALCLASS;
  ASSERT_TRUE(RegisterClass(&wc));
  HWND l = Make("my_list", LBS_SORT);
  Fill(l, {"b", "a"});
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 102);
  EXPECT_EQ(Text(l, 0), "a");
  DestroyWindow(l);
  UnregisterClass("My_List", 0);
}

} // namespace

namespace {

TEST_F(Lists, ColumnsAndHorizontalScrolling) {
  HWND l = Make("LISTBOX", LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 160, 100);
  SendMessage(l, LB_SETCOLUMNWIDTH, 50, 0);
  for (int i = 0; i < 20; ++i)
    SendMessage(l, LB_ADDSTRING, 0, S("c"));
  lvt::RunUntilIdle();
  EXPECT_TRUE(GetWindowLong(l, GWL_STYLE) & WS_HSCROLL) << "more columns than fit";
  RECT cl, rc;
  GetClientRect(l, &cl);
  int h = (int)SendMessage(l, LB_GETITEMHEIGHT, 0, 0), rows = cl.bottom / h;
  ASSERT_GT(rows, 1);
  SendMessage(l, LB_GETITEMRECT, (WPARAM)(rows + 1), (LPARAM)&rc);
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.top, h);
  SendMessage(l, LB_SETCURSEL, 0, 0);
  SetFocus(l);
  lvt::Key(VK_RIGHT);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), rows) << "right goes one column on";
  SendMessage(l, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), rows);
  SendMessage(l, LB_GETITEMRECT, 0, (LPARAM)&rc);
  EXPECT_EQ(rc.left, -50);
  POINT p = OnItem(l, rows * 2 + 1);
  lvt::Click(p.x, p.y);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), rows * 2 + 1) << "a click finds the item in its column";

  HWND w = Make("LISTBOX", WS_HSCROLL, 200, 10, 100, 100);
  Fill(w, {"a rather long line of text"});
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL) << "no extent, no bar";
  SendMessage(w, LB_SETHORIZONTALEXTENT, 300, 0);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
  SendMessage(w, WM_HSCROLL, SB_PAGEDOWN, 0);
  SendMessage(w, LB_GETITEMRECT, 0, (LPARAM)&rc);
  GetClientRect(w, &cl);
  EXPECT_EQ(rc.left, -cl.right);
  EXPECT_EQ(rc.right, 300 - cl.right);
  SendMessage(w, WM_HSCROLL, SB_BOTTOM, 0);
  SendMessage(w, LB_GETITEMRECT, 0, (LPARAM)&rc);
  EXPECT_EQ(rc.right, cl.right) << "scrolled no further than the extent";
  SendMessage(w, LB_SETHORIZONTALEXTENT, 50, 0);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
  SendMessage(w, LB_GETITEMRECT, 0, (LPARAM)&rc);
  EXPECT_EQ(rc.left, 0);
}

} // namespace
