/* Single-line edit controls: the EM_ messages, keyboard editing and
 * selection, the mouse, the clipboard, notifications and their order,
 * the text limit, password and case styles. */
#include "editfix.h"

#include <cstring>

using namespace et;
using ut::Log;

namespace {

enum : UINT { S = 1, C = 2 };

struct Press {
  UINT mods;
  UINT vk;
};

void Do(const std::vector<Press> &keys) {
  for (const Press &p : keys) {
    std::vector<UINT> mods;
    if (p.mods & S)
      mods.push_back(VK_SHIFT);
    if (p.mods & C)
      mods.push_back(VK_CONTROL);
    if (mods.empty())
      lvt::Key(p.vk);
    else if (mods.size() == 1)
      lvt::Chord({mods[0]}, p.vk);
    else
      lvt::Chord({mods[0], mods[1]}, p.vk);
  }
}

class Edit1 : public ControlTest {};

TEST_F(Edit1, KeyboardEditingTable) {
  const struct {
    const char *name;
    int a, b; /* selection before */
    std::vector<Press> keys;
    const char *text;
    int selA, selB;
    const char *clip; /* the clipboard after, or null */
  } cases[] = {
      {"end", 0, 0, {{0, VK_END}}, "Hello world", 11, 11, nullptr},
      {"home then shift+end", 11, 11, {{0, VK_HOME}, {S, VK_END}}, "Hello world", 0, 11, nullptr},
      {"ctrl+right by words", 0, 0, {{C, VK_RIGHT}}, "Hello world", 6, 6, nullptr},
      {"ctrl+right twice", 0, 0, {{C, VK_RIGHT}, {C, VK_RIGHT}}, "Hello world", 11, 11, nullptr},
      {"ctrl+left", 11, 11, {{C, VK_LEFT}}, "Hello world", 6, 6, nullptr},
      {"shift+ctrl+left", 8, 8, {{S | C, VK_LEFT}}, "Hello world", 6, 8, nullptr},
      {"shift+left twice", 5, 5, {{S, VK_LEFT}, {S, VK_LEFT}}, "Hello world", 3, 5, nullptr},
      {"left drops a selection at its start", 1, 4, {{0, VK_LEFT}}, "Hello world", 1, 1, nullptr},
      {"right drops it at its end", 1, 4, {{0, VK_RIGHT}}, "Hello world", 4, 4, nullptr},
      {"right at the end stays", 11, 11, {{0, VK_RIGHT}}, "Hello world", 11, 11, nullptr},
      {"up and down move as left and right", 5, 5, {{0, VK_UP}, {0, VK_UP}, {0, VK_DOWN}},
       "Hello world", 4, 4, nullptr},
      {"backspace twice", 5, 5, {{0, VK_BACK}, {0, VK_BACK}}, "Hel world", 3, 3, nullptr},
      {"backspace at the start", 0, 0, {{0, VK_BACK}}, "Hello world", 0, 0, nullptr},
      {"delete", 0, 0, {{0, VK_DELETE}}, "ello world", 0, 0, nullptr},
      {"delete a selection", 0, 6, {{0, VK_DELETE}}, "world", 0, 0, nullptr},
      {"typing replaces the selection", 0, 11, {{0, 'X'}}, "x", 1, 1, nullptr},
      {"typing inserts", 5, 5, {{0, VK_SPACE}, {S, 'O'}}, "Hello O world", 7, 7, nullptr},
      {"typed run undoes at once", 5, 5, {{0, 'A'}, {0, 'B'}, {C, 'Z'}}, "Hello world", 5, 5,
       nullptr},
      {"undo twice redoes", 5, 5, {{0, 'A'}, {0, 'B'}, {C, 'Z'}, {C, 'Z'}}, "Helloab world", 7, 7,
       nullptr},
      {"erased run undoes at once", 5, 5, {{0, VK_BACK}, {0, VK_BACK}, {C, 'Z'}}, "Hello world",
       5, 5, nullptr},
      {"shift+delete cuts", 0, 5, {{S, VK_DELETE}}, " world", 0, 0, "Hello"},
      {"ctrl+x cuts", 6, 11, {{C, 'X'}}, "Hello ", 6, 6, "world"},
      {"ctrl+insert copies", 0, 5, {{C, VK_INSERT}}, "Hello world", 0, 5, "Hello"},
      {"ctrl+c copies", 6, 11, {{C, 'C'}}, "Hello world", 6, 11, "world"},
      {"cut then shift+insert pastes", 0, 6, {{S, VK_DELETE}, {0, VK_END}, {S, VK_INSERT}},
       "worldHello ", 11, 11, "Hello "},
      {"copy then ctrl+v over a selection", 0, 5,
       {{C, 'C'}, {0, VK_END}, {S, VK_HOME}, {C, 'V'}}, "Hello", 5, 5, "Hello"},
  };
  HWND e = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL);
  SetFocus(e);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PutClipboard(parent_, "<before>");
    SetWindowText(e, "Hello world");
    SetSel(e, c.a, c.b);
    Do(c.keys);
    EXPECT_EQ(Text(e), c.text);
    EXPECT_EQ(Sel(e), std::make_pair(c.selA, c.selB));
    EXPECT_EQ(GetClipboard(parent_), c.clip ? c.clip : "<before>");
  }
}

TEST_F(Edit1, MessagesTable) {
  HWND e = Make("EDIT", "Hello world", WS_BORDER | ES_AUTOHSCROLL);
  const struct {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT want;
  } cases[] = {
      {EM_GETLINECOUNT, 0, 0, 1},
      {EM_LINELENGTH, 3, 0, 11},
      {EM_LINEINDEX, 0, 0, 0},
      {EM_LINEINDEX, 1, 0, -1},
      {EM_LINEFROMCHAR, 7, 0, 0},
      {EM_GETMODIFY, 0, 0, FALSE},
      {EM_CANUNDO, 0, 0, FALSE},
      {EM_GETPASSWORDCHAR, 0, 0, 0},
      {EM_GETFIRSTVISIBLELINE, 0, 0, 0},
      {EM_SCROLL, SB_LINEDOWN, 0, FALSE},
      {EM_LINESCROLL, 0, MAKELONG(1, 0), FALSE},
      {WM_GETTEXTLENGTH, 0, 0, 11},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SendMessage(e, c.msg, c.wp, c.lp), c.want) << std::hex << c.msg << " " << c.wp;

  /* EM_SETSEL takes MAKELONG(start, end); (0, 32767) selects all, an end
   * past the text stops there, start -1 removes the selection, and a
   * backward selection reads in order. */
  const struct {
    int a, b, wantA, wantB;
  } sels[] = {{0, 0x7FFF, 0, 11}, {3, 1, 1, 3}, {20, 30, 11, 11}, {2, -1, 2, 11}, {-1, 5, 11, 11}};
  for (const auto &s : sels) {
    SetSel(e, s.a, s.b);
    EXPECT_EQ(Sel(e), std::make_pair(s.wantA, s.wantB)) << s.a << "," << s.b;
  }

  char buf[16] = {};
  WORD room = 5;
  memcpy(buf, &room, sizeof room);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, (LPARAM)buf), 5);
  EXPECT_EQ(std::string(buf, 5), "Hello") << "EM_GETLINE copies at most the WORD it is given";
  char small[6];
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, sizeof small, (LPARAM)small), 5);
  EXPECT_STREQ(small, "Hello");

  SetSel(e, 6, 11);
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "there");
  EXPECT_EQ(Text(e), "Hello there");
  EXPECT_EQ(Sel(e), std::make_pair(11, 11));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), "Hello world");
  SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessage(e, WM_UNDO, 0, 0));
  SendMessage(e, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));

  RECT fr{}, cr;
  SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
  GetClientRect(e, &cr);
  EXPECT_TRUE(fr.left >= cr.left && fr.right <= cr.right && fr.right > fr.left);
  RECT mine{20, 0, 100, 20};
  SendMessage(e, EM_SETRECT, 0, (LPARAM)&mine);
  SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
  EXPECT_EQ(fr.left, 20);
  EXPECT_EQ(fr.right, 100);

  SendMessage(e, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & ES_READONLY);
  SendMessage(e, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLong(e, GWL_STYLE) & ES_READONLY);
  SendMessage(e, EM_SETPASSWORDCHAR, '#', 0);
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '#');
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & ES_PASSWORD);
  SendMessage(e, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLong(e, GWL_STYLE) & ES_PASSWORD);
}

TEST_F(Edit1, TheTextLivesInALocalBlock) {
  HWND e = Make("EDIT", "abc", WS_BORDER | ES_AUTOHSCROLL);
  HLOCAL h = (HLOCAL)SendMessage(e, EM_GETHANDLE, 0, 0);
  ASSERT_TRUE(h);
  EXPECT_STREQ((const char *)LocalLock(h), "abc");
  LocalUnlock(h);
  SetSel(e, 3, 3);
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "defgh");
  EXPECT_EQ((HLOCAL)SendMessage(e, EM_GETHANDLE, 0, 0), h);
  EXPECT_STREQ((const char *)LocalLock(h), "abcdefgh") << "the block follows the edits";
  LocalUnlock(h);

  HLOCAL mine = LocalAlloc(LMEM_MOVEABLE, 16);
  strcpy((char *)LocalLock(mine), "fresh");
  LocalUnlock(mine);
  SendMessage(e, EM_SETHANDLE, (WPARAM)mine, 0);
  LocalFree(h); /* the caller frees the block it replaced */
  EXPECT_EQ(Text(e), "fresh");
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ((HLOCAL)SendMessage(e, EM_GETHANDLE, 0, 0), mine);
  SendMessage(e, WM_SETTEXT, 0, (LPARAM) "changed by text");
  EXPECT_STREQ((const char *)LocalLock(mine), "changed by text");
  LocalUnlock(mine);
  DestroyWindow(e); /* frees the block it holds */
}

TEST_F(Edit1, NotificationsInOrder) {
  HWND e = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL);
  HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 10, 60, 60, 24, 6);
  SetFocus(e);
  EXPECT_EQ(Notes(e), std::vector<WORD>{EN_SETFOCUS});
  Log().clear();
  Type("a");
  EXPECT_EQ(Notes(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

  /* EN_UPDATE comes before the new text shows, EN_CHANGE after. */
  Log().clear();
  Type("b");
  std::vector<UINT> order;
  for (const ut::Logged &l : Log())
    if (l.hwnd == parent_ && l.msg == WM_COMMAND)
      order.push_back(HIWORD(l.lp));
    else if (l.hwnd == parent_ && l.msg == WM_CTLCOLOR && HIWORD(l.lp) == CTLCOLOR_EDIT)
      order.push_back(WM_CTLCOLOR);
  EXPECT_EQ(order, (std::vector<UINT>{EN_UPDATE, WM_CTLCOLOR, EN_CHANGE}));

  SendMessage(e, EM_LIMITTEXT, 3, 0);
  Log().clear();
  Type("cd");
  EXPECT_EQ(Text(e), "abc");
  EXPECT_EQ(Notes(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));

  /* A paste keeps what fits. */
  SetWindowText(e, "a");
  SetSel(e, 1, 1);
  PutClipboard(parent_, "12345");
  Log().clear();
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), "a12");
  EXPECT_EQ(Notes(e), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));

  /* WM_SETTEXT tells the parent, and is a fresh start: not modified, no
   * undo, the limit not applied. */
  Log().clear();
  SetWindowText(e, "longer than three");
  EXPECT_EQ(Text(e), "longer than three");
  EXPECT_EQ(Notes(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));

  Log().clear();
  SetFocus(other);
  EXPECT_EQ(Notes(e), std::vector<WORD>{EN_KILLFOCUS});
  for (const ut::Logged &l : Log()) {
    if (l.hwnd == parent_ && l.msg == WM_COMMAND) {
      EXPECT_EQ((HWND)LOWORD(l.lp), e) << "the control's handle in the low word";
    }
  }
}

TEST_F(Edit1, AFieldThatDoesNotScrollTakesWhatFits) {
  HWND fixed = Make("EDIT", "", WS_BORDER, 10, 10, 60, 24);
  SetFocus(fixed);
  Type("mmmmmmmmmmmmmmmmmmmm");
  int kept = (int)Text(fixed).size();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 20);
  std::vector<WORD> n = Notes(fixed);
  EXPECT_EQ(std::count(n.begin(), n.end(), EN_MAXTEXT), 20 - kept);

  HWND scrolls = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 50, 60, 24, 6);
  SetFocus(scrolls);
  Type("mmmmmmmmmmmmmmmmmmmm");
  EXPECT_EQ(Text(scrolls).size(), 20u);
  EXPECT_GT(SendMessage(scrolls, EM_GETFIRSTVISIBLELINE, 0, 0), 0)
      << "the text scrolled to keep the caret in view";
  POINT caret;
  GetCaretPos(&caret);
  RECT cr;
  GetClientRect(scrolls, &cr);
  EXPECT_TRUE(caret.x > 0 && caret.x < cr.right);
  lvt::Key(VK_HOME);
  EXPECT_EQ(SendMessage(scrolls, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Edit1, ReadOnlyFieldsCopyButDoNotChange) {
  HWND e = Make("EDIT", "fixed", WS_BORDER | ES_READONLY);
  SetFocus(e);
  lvt::TakeBeeps();
  PutClipboard(parent_, "zz");
  SetSel(e, 0, 5);
  Type("a");
  lvt::Key(VK_BACK);
  lvt::Chord({VK_SHIFT}, VK_DELETE);
  SendMessage(e, WM_PASTE, 0, 0);
  SendMessage(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(e), "fixed");
  EXPECT_FALSE(lvt::TakeBeeps().empty());
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_EQ(GetClipboard(parent_), "fixed");
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "set");
  EXPECT_EQ(Text(e), "set") << "the program may still change it";
}

TEST_F(Edit1, PasswordAndCaseStyles) {
  const struct {
    DWORD style;
    const char *typed, *text;
  } cases[] = {
      {ES_UPPERCASE, "abC", "ABC"},
      {ES_LOWERCASE, "AbC", "abc"},
      {ES_PASSWORD, "Secret", "Secret"},
  };
  for (const auto &c : cases) {
    HWND e = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL | c.style);
    SetFocus(e);
    Type(c.typed);
    EXPECT_EQ(Text(e), c.text) << c.style;
    DestroyWindow(e);
  }
  HWND up = Make("EDIT", "MiXed", WS_BORDER | ES_UPPERCASE);
  EXPECT_EQ(Text(up), "MIXED");
  SetWindowText(up, "again");
  EXPECT_EQ(Text(up), "AGAIN");
  DestroyWindow(up);

  /* A password field shows its character for each letter, and its text
   * never reaches the clipboard. */
  HWND pw = Make("EDIT", "abcd", WS_BORDER | ES_PASSWORD, 10, 10);
  HWND stars = Make("EDIT", "****", WS_BORDER, 10, 50, 160, 24, 6);
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::WindowPixels(pw).px, lvt::WindowPixels(stars).px);
  PutClipboard(parent_, "kept");
  SetSel(pw, 0, 4);
  SendMessage(pw, WM_COPY, 0, 0);
  SendMessage(pw, WM_CUT, 0, 0);
  EXPECT_EQ(GetClipboard(parent_), "kept");
  EXPECT_EQ(Text(pw), "abcd");
}

TEST_F(Edit1, MouseSelects) {
  HWND e = Make("EDIT", "alpha beta gamma", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 300, 24);
  SetFocus(e);
  auto at = [&](int pos) {
    SetSel(e, pos, pos);
    POINT p;
    GetCaretPos(&p);
    p.y += 4;
    ClientToScreen(e, &p);
    return p;
  };
  POINT p6 = at(6), p10 = at(10), p2 = at(2);
  lvt::Click(p6.x, p6.y);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
  lvt::Drag(p2, p10);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(Sel(e), std::make_pair(2, 10));
  EXPECT_NE(GetCapture(), e);
  lvt::DoubleClick(p6.x + 2, p6.y);
  lvt::AdvanceClock(1000);
  EXPECT_EQ(Sel(e), std::make_pair(6, 10)) << "a double click takes the word";
  lvt::Chord({VK_SHIFT}, VK_END);
  EXPECT_EQ(Sel(e), std::make_pair(6, 16));
}

TEST_F(Edit1, SubclassableAndAnsweringTheDialogManager) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, "EDIT", &wc));
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  wc.lpszClassName = "MyEdit";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND e = Make("MyEdit", "works", WS_BORDER);
  EXPECT_EQ(Text(e), "works");
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  HFONT f = (HFONT)GetStockObject(ANSI_VAR_FONT);
  SendMessage(e, WM_SETFONT, (WPARAM)f, TRUE);
  EXPECT_EQ((HFONT)SendMessage(e, WM_GETFONT, 0, 0), f);
}

} // namespace
