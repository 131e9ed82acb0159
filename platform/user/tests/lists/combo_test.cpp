/* The COMBOBOX class: its messages, the drop-down list opened and closed
 * by mouse and keys with the notifications in order, the edit field of
 * the simple and drop-down styles, and owner-drawn combo boxes. */
#include "listfix.h"

#include <algorithm>

using namespace lt;
using ut::Log;

namespace {

using Combos = ListFixture;

HWND DropList(HWND combo) {
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32];
    GetClassName(w, cls, sizeof cls);
    HWND owner = GetWindow(w, GW_OWNER);
    if (lstrcmpi(cls, "ComboLBox") == 0 && (owner == combo || owner == GetParent(combo)))
      return w;
  }
  return 0;
}

/* The codes the parent got, without the focus ones. */
std::vector<int> Without(std::vector<int> v, std::initializer_list<int> drop) {
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](int c) { return std::find(drop.begin(), drop.end(), c) != drop.end(); }),
          v.end());
  return v;
}

POINT Centre(HWND h) {
  RECT rc;
  GetWindowRect(h, &rc);
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

TEST_F(Combos, MessagesAnswerAsDocumented) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 10, 10, 160, 120);
  RECT rc;
  RunSteps(c, {
      {CB_GETCURSEL, 0, 0, CB_ERR},
      {CB_ADDSTRING, 0, S("pear"), 0},
      {CB_ADDSTRING, 0, S("Apple"), 0},
      {CB_ADDSTRING, 0, S("fig"), 1},
      {CB_INSERTSTRING, 0, S("zz"), 0},
      {CB_INSERTSTRING, 9, S("x"), CB_ERR},
      {CB_GETCOUNT, 0, 0, 4},
      {CB_GETLBTEXTLEN, 1, 0, 5},
      {CB_GETLBTEXTLEN, 7, 0, CB_ERR},
      {CB_DELETESTRING, 0, 0, 3},
      {CB_DELETESTRING, 5, 0, CB_ERR},
      {CB_FINDSTRING, (WPARAM)-1, S("P"), 2},
      {CB_FINDSTRINGEXACT, (WPARAM)-1, S("FIG"), 1},
      {CB_FINDSTRINGEXACT, (WPARAM)-1, S("fi"), CB_ERR},
      {CB_SETITEMDATA, 1, 1234, 0},
      {CB_GETITEMDATA, 1, 0, 1234},
      {CB_GETITEMDATA, 8, 0, CB_ERR},
      {CB_SETCURSEL, 2, 0, 2},
      {CB_GETCURSEL, 0, 0, 2},
      {WM_GETTEXTLENGTH, 0, 0, 4},
      {CB_SETCURSEL, 9, 0, CB_ERR},
      {CB_SELECTSTRING, (WPARAM)-1, S("app"), 0},
      {CB_GETCURSEL, 0, 0, 0},
      {CB_SELECTSTRING, (WPARAM)-1, S("q"), CB_ERR},
      {CB_GETEDITSEL, 0, 0, CB_ERR},
      {CB_SETEDITSEL, 0, MAKELPARAM(0, 1), CB_ERR},
      {CB_LIMITTEXT, 5, 0, CB_ERR},
      {CB_GETDROPPEDSTATE, 0, 0, FALSE},
      {CB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0), CB_ERR},
      {CB_SETITEMHEIGHT, 0, MAKELPARAM(17, 0), 0},
      {CB_GETITEMHEIGHT, 0, 0, 17},
      {CB_SETITEMHEIGHT, (WPARAM)-1, MAKELPARAM(19, 0), CB_OKAY},
      {CB_GETITEMHEIGHT, (WPARAM)-1, 0, 19},
      {CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&rc, CB_OKAY},
      {WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS | DLGC_WANTCHARS},
  });
  RECT wr;
  GetWindowRect(c, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 19 + 6) << "the window keeps the field's height";
  EXPECT_EQ(rc.top, wr.bottom);
  EXPECT_EQ(rc.left, wr.left);
  EXPECT_LE(rc.bottom, wr.top + 120) << "the list opens within the height given";
  EXPECT_GT(rc.bottom - rc.top, 40);
  char buf[16];
  EXPECT_EQ(GetWindowText(c, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Apple");
  EXPECT_TRUE(SetWindowText(c, "PEAR"));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2) << "setting the text selects that item";
  EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(Combos, DropDownListByMouse) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 160, 120);
  Fill(c, {"zero", "one", "two", "three"}, CB_ADDSTRING);
  SendMessage(c, CB_SETCURSEL, 0, 0);
  Log().clear();
  POINT at = Centre(c);
  lvt::Click(at.x, at.y);
  lvt::AdvanceClock(1000);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  HWND list = DropList(c);
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL) << "the scroll bar is the list's";
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & (WS_POPUP | WS_BORDER));
  EXPECT_EQ(GetCapture(), list);
  EXPECT_EQ(GetFocus(), c) << "the open list does not take the focus";

  Log().clear();
  ClickItem(list, 2);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);

  /* A press outside closes it and keeps the selection. */
  lvt::Click(at.x, at.y);
  lvt::AdvanceClock(1000);
  Log().clear();
  lvt::Click(at.x + 300, at.y + 200);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_NE(GetCapture(), list);

  /* Press on the field, drag into the list, let go on an item. */
  Log().clear();
  lvt::Drag(at, OnItem(list, 1), 6);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  std::vector<int> notes = Notes();
  ASSERT_GE(notes.size(), 4u);
  EXPECT_EQ(notes.front(), CBN_DROPDOWN);
  EXPECT_EQ(std::vector<int>(notes.end() - 2, notes.end()), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(Combos, DropDownListByKeys) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 160, 120);
  Fill(c, {"alpha", "beta", "gamma", "delta"}, CB_ADDSTRING);
  SetFocus(c);
  lvt::RunUntilIdle();
  const struct {
    std::vector<UINT> keys; /* modifier, key */
    std::vector<int> notes;
    int cur;
    bool dropped;
  } steps[] = {
      {{VK_DOWN}, {CBN_SELCHANGE}, 0, false},
      {{VK_DOWN}, {CBN_SELCHANGE}, 1, false},
      {{VK_F4}, {CBN_DROPDOWN}, 1, true},
      {{VK_DOWN}, {CBN_SELCHANGE}, 2, true},
      {{VK_RETURN}, {CBN_SELENDOK, CBN_CLOSEUP}, 2, false},
      {{VK_MENU, VK_DOWN}, {CBN_DROPDOWN}, 2, true},
      {{VK_UP}, {CBN_SELCHANGE}, 1, true},
      {{VK_ESCAPE}, {CBN_SELENDCANCEL, CBN_CLOSEUP}, 1, false},
      {{VK_END}, {CBN_SELCHANGE}, 3, false},
      {{VK_F4}, {CBN_DROPDOWN}, 3, true},
      {{VK_F4}, {CBN_SELENDOK, CBN_CLOSEUP}, 3, false},
      {{VK_RIGHT}, {}, 3, false},
      {{VK_LEFT}, {CBN_SELCHANGE}, 2, false},
  };
  int n = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE(n++);
    Log().clear();
    if (s.keys.size() == 1)
      lvt::Key(s.keys[0]);
    else
      lvt::Chord({s.keys[0]}, s.keys[1]);
    EXPECT_EQ(Notes(), s.notes);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), s.cur);
    EXPECT_EQ(!!SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), s.dropped);
  }
  Log().clear();
  SendMessage(c, WM_CHAR, 'd', 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3) << "a letter selects the next item it starts";
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  SetFocus(parent_);
  lvt::RunUntilIdle();
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << "losing the focus closes the list";
  EXPECT_EQ(Without(Notes(), {CBN_SELCHANGE}),
            (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST_F(Combos, DialogKeysReachTheOpenList) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 160, 120);
  MSG m{c, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(SendMessage(c, WM_GETDLGCODE, VK_RETURN, (LPARAM)&m) & DLGC_WANTMESSAGE);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(c, WM_GETDLGCODE, VK_RETURN, (LPARAM)&m) & DLGC_WANTMESSAGE)
      << "Enter closes an open list instead of pressing the default button";
  m.wParam = VK_TAB;
  EXPECT_FALSE(SendMessage(c, WM_GETDLGCODE, VK_TAB, (LPARAM)&m) & DLGC_WANTMESSAGE);
}

bool g_measuredField;
std::vector<DRAWITEMSTRUCT> g_drawn;

TEST_F(Combos, OwnerDrawnFieldAndItems) {
  g_measuredField = false;
  g_drawn.clear();
  ut::Override() = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *r) {
    if (m == WM_MEASUREITEM) {
      auto *mi = (MEASUREITEMSTRUCT *)lp;
      EXPECT_EQ(mi->CtlType, (UINT)ODT_COMBOBOX);
      EXPECT_EQ(mi->CtlID, (UINT)kId);
      if (mi->itemID == 0xFFFF)
        g_measuredField = true;
      mi->itemHeight = 20;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      g_drawn.push_back(*(DRAWITEMSTRUCT *)lp);
      *r = TRUE;
      return true;
    }
    return false;
  };
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 160, 150);
  EXPECT_TRUE(g_measuredField) << "the field is measured as item -1";
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0), 20);
  for (DWORD v : {7, 8, 9})
    SendMessage(c, CB_ADDSTRING, 0, (LPARAM)v);
  SendMessage(c, CB_SETCURSEL, 1, 0);
  g_drawn.clear();
  InvalidateRect(c, nullptr, TRUE);
  lvt::RunUntilIdle();
  ASSERT_FALSE(g_drawn.empty());
  EXPECT_EQ(g_drawn.back().hwndItem, c);
  EXPECT_EQ(g_drawn.back().itemID, 1u);
  EXPECT_EQ(g_drawn.back().itemData, 8u);
  g_drawn.clear();
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  lvt::RunUntilIdle();
  int items = 0;
  for (const DRAWITEMSTRUCT &d : g_drawn)
    if (d.hwndItem == c && d.CtlType == ODT_COMBOBOX && d.rcItem.bottom - d.rcItem.top == 20)
      ++items;
  EXPECT_GE(items, 3) << "the open list's items are drawn by the owner too";
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace

namespace {

std::string EditText(HWND edit) {
  char buf[64] = "";
  GetWindowText(edit, buf, sizeof buf);
  return buf;
}

void Type(const char *s) {
  for (; *s; ++s)
    lvt::Key((UINT)(*s >= 'a' && *s <= 'z' ? *s - 32 : *s));
}

TEST_F(Combos, EditFieldOfSimpleAndDropDown) {
  for (DWORD kind : {(DWORD)CBS_SIMPLE, (DWORD)CBS_DROPDOWN}) {
    SCOPED_TRACE(kind);
    HWND c = Make("COMBOBOX", kind | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 10, 10, 160, 120);
    HWND edit = GetWindow(c, GW_CHILD);
    ASSERT_TRUE(edit);
    char cls[16];
    GetClassName(edit, cls, sizeof cls);
    EXPECT_EQ(lstrcmpi(cls, "edit"), 0) << cls;
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_AUTOHSCROLL);
    Fill(c, {"banana", "apple", "cherry", "blueberry"}, CB_ADDSTRING);
    ut::Log().clear();

    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(EditText(edit), "blueberry");
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELONG(0, 9)) << "the whole text is selected";
    EXPECT_TRUE(SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(2, 4)));
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELONG(2, 4));
    char buf[32];
    EXPECT_EQ(GetWindowText(c, buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "blueberry");
    EXPECT_TRUE(Notes().empty()) << "what messages change notifies nothing";

    /* Typing: the list follows the text, the parent hears of each change. */
    SetFocus(c);
    lvt::RunUntilIdle();
    EXPECT_EQ(GetFocus(), edit) << "the edit field takes the combo box's focus";
    ut::Log().clear();
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Type("ch");
    EXPECT_EQ(EditText(edit), "ch");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3) << "cherry";
    EXPECT_EQ(Notes(), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    Type("x");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR) << "no item starts so";
    EXPECT_TRUE(SendMessage(c, CB_LIMITTEXT, 4, 0));
    Type("yz");
    EXPECT_EQ(EditText(edit), "chxy");

    /* The arrows choose items and put them in the field. */
    ut::Log().clear();
    lvt::Key(VK_DOWN);
    EXPECT_EQ(Notes(), kind == CBS_SIMPLE ? (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE})
                                          : (std::vector<int>{CBN_SELCHANGE}));
    EXPECT_EQ(EditText(edit), "apple");
    lvt::Key(VK_DOWN);
    EXPECT_EQ(EditText(edit), "banana");

    EXPECT_TRUE(SetWindowText(c, "free text"));
    EXPECT_EQ(EditText(edit), "free text");
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(EditText(edit), "");
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    DestroyWindow(c);
  }
}

TEST_F(Combos, DropDownOpensFromTheButtonAndTheEdit) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 160, 120);
  HWND edit = GetWindow(c, GW_CHILD);
  Fill(c, {"one", "two", "three"}, CB_ADDSTRING);
  RECT wr;
  GetWindowRect(c, &wr);
  ut::Log().clear();
  lvt::Click(wr.right - 5, (wr.top + wr.bottom) / 2);
  lvt::AdvanceClock(1000);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  RECT open;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&open);
  EXPECT_LT(open.right, wr.right) << "the list lines up with the edit field";
  HWND list = GetCapture();
  ASSERT_TRUE(list);
  ut::Log().clear();
  ClickItem(list, 1);
  EXPECT_EQ(EditText(edit), "two");
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(GetFocus(), edit);

  /* F4 and Alt+Up from the edit field; Esc closes without a choice. */
  ut::Log().clear();
  lvt::Key(VK_F4);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  lvt::Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  lvt::Chord({VK_MENU}, VK_UP);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  lvt::Key(VK_UP);
  lvt::Key(VK_RETURN);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(EditText(edit), "one");
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_DROPDOWN, CBN_SELCHANGE,
                                       CBN_SELENDOK, CBN_CLOSEUP}));
  MSG m{edit, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, (LPARAM)&m) & DLGC_WANTMESSAGE);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, (LPARAM)&m) & DLGC_WANTMESSAGE);

  /* The list opens on the item the field names. */
  SetWindowText(c, "THREE");
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(EditText(edit), "THREE") << "opening and closing leaves the typed text";
}

TEST_F(Combos, SimpleListClicksFillTheField) {
  HWND c = Make("COMBOBOX", CBS_SIMPLE, 10, 10, 160, 150);
  HWND edit = GetWindow(c, GW_CHILD);
  Fill(c, {"red", "green", "blue"}, CB_ADDSTRING);
  HWND list = 0;
  for (HWND w = GetWindow(c, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w != edit)
      list = w;
  ASSERT_TRUE(list);
  EXPECT_EQ(GetDlgCtrlID(list), 1000);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT er, lr;
  GetWindowRect(edit, &er);
  GetWindowRect(list, &lr);
  EXPECT_GE(lr.top, er.bottom) << "the list lies below the field";
  ut::Log().clear();
  ClickItem(list, 2);
  EXPECT_EQ(EditText(edit), "blue");
  EXPECT_EQ(GetFocus(), edit);
  POINT p = OnItem(list, 1);
  lvt::DoubleClick(p.x, p.y);
  EXPECT_EQ(EditText(edit), "green");
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SETFOCUS, CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE,
                                       CBN_DBLCLK}))
      << "a simple combo box ends each choice at once";
  EXPECT_FALSE(SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0) && SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  SetFocus(parent_);
  lvt::RunUntilIdle();
  EXPECT_EQ(Notes().back(), CBN_KILLFOCUS);
}

} // namespace

namespace {

TEST_F(Combos, ParentMayDestroyControlsFromNotifications) {
  for (int code : {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}) {
    HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST, 10, 10, 160, 120);
    Fill(c, {"a", "b", "c"}, CB_ADDSTRING);
    ut::Override() = [c, code](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *r) {
      if (m == WM_COMMAND && (int)(short)HIWORD(lp) == code && IsWindow(c)) {
        DestroyWindow(c);
        *r = 0;
        return true;
      }
      return false;
    };
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = GetCapture();
    ASSERT_TRUE(list);
    ClickItem(list, 1);
    EXPECT_FALSE(IsWindow(c)) << code;
    EXPECT_NE(GetCapture(), list);
    ut::Override() = nullptr;
  }
  HWND l = Make("LISTBOX", LBS_NOTIFY);
  Fill(l, {"a", "b"});
  ut::Override() = [l](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_COMMAND && HIWORD(lp) == LBN_SELCHANGE && IsWindow(l))
      DestroyWindow(l);
    return false;
  };
  ClickItem(l, 1);
  EXPECT_FALSE(IsWindow(l));
}

} // namespace
