/* Multi-line edit controls: line queries, word wrap, keys over lines,
 * vertical scrolling and the control's scroll bar; and edits in a
 * dialog: what they answer the dialog manager, Tab, Enter. */
#include "editfix.h"

#include "internal/module.h"
#include "internal/resource.h"

#include <cstring>

using namespace et;
using ut::Log;

namespace {

constexpr DWORD kMulti = WS_BORDER | ES_MULTILINE;

std::string Line(HWND e, int line) {
  char buf[256] = {};
  WORD room = 250;
  memcpy(buf, &room, sizeof room);
  int n = (int)SendMessage(e, EM_GETLINE, (WPARAM)line, (LPARAM)buf);
  return std::string(buf, (size_t)std::max(0, n));
}

class EditMulti : public ControlTest {};

TEST_F(EditMulti, LineQueriesTable) {
  HWND e = Make("EDIT", "one\r\ntwo three\r\n\r\nfour", kMulti | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                10, 10, 300, 100);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  const struct {
    UINT msg;
    int wp;
    LRESULT want;
  } cases[] = {
      {EM_LINEINDEX, 0, 0},     {EM_LINEINDEX, 1, 5},      {EM_LINEINDEX, 2, 16},
      {EM_LINEINDEX, 3, 18},    {EM_LINEINDEX, 4, -1},     {EM_LINELENGTH, 0, 3},
      {EM_LINELENGTH, 7, 9},    {EM_LINELENGTH, 16, 0},    {EM_LINELENGTH, 19, 4},
      {EM_LINEFROMCHAR, 0, 0},  {EM_LINEFROMCHAR, 3, 0},   {EM_LINEFROMCHAR, 5, 1},
      {EM_LINEFROMCHAR, 16, 2}, {EM_LINEFROMCHAR, 22, 3},  {EM_LINEFROMCHAR, 500, 3},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SendMessage(e, c.msg, (WPARAM)(short)c.wp, 0), c.want)
        << std::hex << c.msg << std::dec << " " << c.wp;
  EXPECT_EQ(Line(e, 0), "one");
  EXPECT_EQ(Line(e, 1), "two three");
  EXPECT_EQ(Line(e, 2), "");
  EXPECT_EQ(Line(e, 3), "four");
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 9, (LPARAM) "\x10\x00......"), 0);

  /* -1 asks about the caret or the selection. */
  SetSel(e, 1, 7);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, (WPARAM)-1, 0), 1 + 7)
      << "the unselected characters of the lines the selection touches";
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, (WPARAM)-1, 0), 0);
  SetSel(e, 20, 20);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, (WPARAM)-1, 0), 18);
}

TEST_F(EditMulti, WordWrapBreaksBetweenWords) {
  const char *text = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
  HWND e = Make("EDIT", text, kMulti, 10, 10, 100, 150);
  int n = (int)SendMessage(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(n, 2);
  std::string joined;
  for (int i = 0; i < n; ++i) {
    std::string l = Line(e, i);
    joined += l;
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, i, 0), (LRESULT)(joined.size() - l.size()));
    if (i + 1 < n) {
      EXPECT_EQ(l.back(), ' ') << "line " << i << " \"" << l << "\" ends between words";
    }
  }
  EXPECT_EQ(joined, text) << "wrapping keeps every character";

  /* A word longer than the field breaks inside itself; a wider field
   * needs fewer lines; a field that scrolls sideways does not wrap. */
  SetWindowText(e, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
  SetWindowText(e, text);
  MoveWindow(e, 10, 10, 360, 150, TRUE);
  EXPECT_LT(SendMessage(e, EM_GETLINECOUNT, 0, 0), n);
  HWND side = Make("EDIT", text, kMulti | WS_HSCROLL, 10, 170, 100, 60, 6);
  EXPECT_EQ(SendMessage(side, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditMulti, KeysOverLinesTable) {
  const struct {
    const char *name;
    int a;
    std::vector<UINT> keys;
    const char *text;
    int selA, selB;
  } cases[] = {
      {"enter breaks the line", 3, {VK_RETURN}, "abc\r\n\r\ndefgh\r\nij", 5, 5},
      {"down keeps the column", 1, {VK_DOWN}, "abc\r\ndefgh\r\nij", 6, 6},
      {"down to a shorter line ends it", 9, {VK_DOWN}, "abc\r\ndefgh\r\nij", 14, 14},
      {"up from the first line", 2, {VK_UP}, "abc\r\ndefgh\r\nij", 0, 0},
      {"down from the last line", 13, {VK_DOWN}, "abc\r\ndefgh\r\nij", 14, 14},
      {"home and end keep to the line", 7, {VK_HOME}, "abc\r\ndefgh\r\nij", 5, 5},
      {"end", 6, {VK_END}, "abc\r\ndefgh\r\nij", 10, 10},
      {"right steps over a line break", 3, {VK_RIGHT}, "abc\r\ndefgh\r\nij", 5, 5},
      {"backspace joins lines", 5, {VK_BACK}, "abcdefgh\r\nij", 3, 3},
      {"delete joins lines", 3, {VK_DELETE}, "abcdefgh\r\nij", 3, 3},
      {"tab is a character", 0, {VK_TAB}, "\tabc\r\ndefgh\r\nij", 1, 1},
  };
  HWND e = Make("EDIT", "", kMulti | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 10, 300, 150);
  SetFocus(e);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowText(e, "abc\r\ndefgh\r\nij");
    SetSel(e, c.a, c.a);
    for (UINT k : c.keys)
      lvt::Key(k);
    EXPECT_EQ(Text(e), c.text);
    EXPECT_EQ(Sel(e), std::make_pair(c.selA, c.selB));
  }
  lvt::Chord({VK_CONTROL}, VK_END);
  EXPECT_EQ(Sel(e), std::make_pair(15, 15));
  lvt::Chord({VK_CONTROL, VK_SHIFT}, VK_HOME);
  EXPECT_EQ(Sel(e), std::make_pair(0, 15));

  /* A paste makes lone line feeds into line breaks. */
  PutClipboard(parent_, "x\ny");
  SetSel(e, 0, 0);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e).substr(0, 4), "x\r\ny");
}

TEST_F(EditMulti, ScrollsVerticallyAndItsScrollBarFollows) {
  HWND e = Make("EDIT", "", kMulti | WS_VSCROLL, 10, 10, 200, 60);
  std::string many;
  for (int i = 0; i < 20; ++i)
    many += "line " + std::to_string(i) + (i < 19 ? "\r\n" : "");
  SetWindowText(e, many.c_str());
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 20);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SetFocus(e);
  lvt::Chord({VK_CONTROL}, VK_END);
  int top = (int)SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(top, 10) << "the caret's line came into view";
  EXPECT_EQ(GetScrollPos(e, SB_VERT), top);
  int lo, hi;
  GetScrollRange(e, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 19);

  SendMessage(e, EM_LINESCROLL, 0, MAKELONG(-5, 0));
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), top - 5);
  SendMessage(e, EM_LINESCROLL, 0, MAKELONG(100, 0));
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 19) << "no further than the last line";
  SendMessage(e, EM_LINESCROLL, 0, MAKELONG(-100, 0));
  LRESULT r = SendMessage(e, EM_SCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(HIWORD(r), TRUE);
  EXPECT_EQ(LOWORD(r), 1);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_SCROLL, 99, 0), FALSE);

  /* A click on the bar's lower arrow: EN_VSCROLL, then one line down. */
  Log().clear();
  RECT wr;
  GetWindowRect(e, &wr);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  lvt::Click(wr.right - arrow / 2 - 1, wr.bottom - arrow / 2 - 1);
  EXPECT_EQ(Notes(e), std::vector<WORD>{EN_VSCROLL});
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
}

TEST_F(EditMulti, WithoutAutoScrollTheLinesAreLimitedToTheView) {
  HWND e = Make("EDIT", "", kMulti, 10, 10, 200, 40);
  SetFocus(e);
  for (int i = 0; i < 10; ++i)
    lvt::Key(VK_RETURN);
  int lines = (int)SendMessage(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_LT(lines, 10);
  std::vector<WORD> n = Notes(e);
  EXPECT_EQ(std::count(n.begin(), n.end(), EN_MAXTEXT), 10 - (lines - 1));
}

/* Edits in a dialog. */
const BYTE *Template(int id) {
  const lv::ResourceEntry *e =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(id), RT_DIALOG);
  return e ? (const BYTE *)e->data : nullptr;
}

std::vector<WPARAM> g_commands;

BOOL CALLBACK FieldsProc(HWND, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL) && HIWORD(l) == BN_CLICKED)
    g_commands.push_back(w);
  return m == WM_INITDIALOG;
}

void Send(HWND d, UINT msg, WPARAM key) {
  MSG m{GetFocus(), msg, key, 0, 0, {0, 0}};
  IsDialogMessage(d, &m);
  lvt::RunUntilIdle();
  /* The character a key makes goes through the dialog manager too. */
  MSG c;
  while (PeekMessage(&c, 0, WM_CHAR, WM_CHAR, PM_REMOVE))
    IsDialogMessage(d, &c);
  lvt::RunUntilIdle();
}

TEST_F(EditMulti, InADialog) {
  g_commands.clear();
  HWND d = CreateDialogIndirectParam(0, Template(300), parent_, FieldsProc, 0);
  ASSERT_TRUE(d);
  ShowWindow(d, SW_SHOWNORMAL);
  lvt::RunUntilIdle();
  HWND name = GetDlgItem(d, 101), notes = GetDlgItem(d, 102), wants = GetDlgItem(d, 103);
  EXPECT_EQ(GetFocus(), name);
  MSG tab{0, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}}, ret{0, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}},
      key{0, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const struct {
    HWND h;
    MSG *m;
    LRESULT want;
  } codes[] = {
      {name, nullptr, base},   {name, &tab, base},
      {notes, nullptr, base | DLGC_WANTALLKEYS}, {notes, &tab, base},
      {notes, &ret, base},     {notes, &key, base | DLGC_WANTALLKEYS},
      {wants, &ret, base | DLGC_WANTALLKEYS},
  };
  for (const auto &c : codes)
    EXPECT_EQ(SendMessage(c.h, WM_GETDLGCODE, c.m ? c.m->wParam : 0, (LPARAM)c.m), c.want)
        << GetDlgCtrlID(c.h) << " " << (c.m ? c.m->wParam : 0);

  /* Tab into a field selects all of it. */
  SetWindowText(notes, "first\r\nsecond");
  Send(d, WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), notes);
  EXPECT_EQ(Sel(notes), std::make_pair(0, 13));
  /* Enter in a field without ES_WANTRETURN is the default button's. */
  Send(d, WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(g_commands, std::vector<WPARAM>{IDOK});
  EXPECT_EQ(Text(notes), "first\r\nsecond");
  Send(d, WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), wants);
  Send(d, WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Text(wants), "\r\n");
  EXPECT_EQ(g_commands.size(), 1u);
  /* Esc is the dialog's even in a multi-line field. */
  Send(d, WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{IDOK, IDCANCEL}));

  /* The dialog's font reaches its fields. */
  EXPECT_EQ(SendMessage(name, WM_GETFONT, 0, 0), SendMessage(d, WM_GETFONT, 0, 0));
  EXPECT_TRUE(SendMessage(name, WM_GETFONT, 0, 0));
  DestroyWindow(d);
}

} // namespace
