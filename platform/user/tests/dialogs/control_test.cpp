/* The BUTTON and STATIC classes by style, and message boxes by type. */
#include "msglog.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using namespace ut;

namespace {

class Controls : public ::testing::Test {
protected:
  void SetUp() override {
    parent_ = CreateWindow("Log", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, 0,
                           0, 0, nullptr);
    lvt::UseVirtualClock(10000);
    lvt::RunUntilIdle();
    Log().clear();
  }
  HWND Child(LPCSTR cls, LPCSTR text, DWORD style, int id = 5) {
    HWND h = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, parent_,
                          (HMENU)id, 0, nullptr);
    lvt::RunUntilIdle();
    return h;
  }
  std::vector<WORD> Notes() {
    std::vector<WORD> v;
    for (const Logged &l : Log())
      if (l.hwnd == parent_ && l.msg == WM_COMMAND && l.wp == 5)
        v.push_back(HIWORD(l.lp));
    return v;
  }
  void ClickOn(HWND h) {
    POINT p{20, 12};
    ClientToScreen(h, &p);
    lvt::Click(p.x, p.y);
    lvt::AdvanceClock(1000);
  }
  Fixture f_;
  HWND parent_ = 0;
};

TEST_F(Controls, ButtonStylesTable) {
  const struct {
    DWORD style;
    LRESULT code;
    std::vector<WORD> checks; /* BM_GETCHECK after each click */
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, {0, 0}},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, {0, 0}},
      {BS_CHECKBOX, DLGC_BUTTON, {0, 0}},
      {BS_AUTOCHECKBOX, DLGC_BUTTON, {1, 0, 1}},
      {BS_3STATE, DLGC_BUTTON, {0}},
      {BS_AUTO3STATE, DLGC_BUTTON, {1, 2, 0}},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON, {0}},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON, {1, 1}},
      {BS_USERBUTTON, DLGC_BUTTON, {0}},
      {BS_OWNERDRAW, DLGC_BUTTON, {0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    HWND b = Child("BUTTON", "&Press", c.style);
    ASSERT_TRUE(b);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code);
    for (WORD want : c.checks) {
      Log().clear();
      ClickOn(b);
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), want);
      std::vector<WORD> notes = Notes();
      EXPECT_EQ(std::count(notes.begin(), notes.end(), BN_CLICKED), 1);
    }
    EXPECT_EQ(GetFocus(), b) << "a click takes the focus";
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
    DestroyWindow(b);
  }
}

TEST_F(Controls, ButtonChecksStatesAndStyles) {
  const struct {
    DWORD style;
    WPARAM set;
    LRESULT got;
  } cases[] = {
      {BS_CHECKBOX, 1, 1},     {BS_CHECKBOX, 2, 1},   {BS_3STATE, 2, 2},
      {BS_AUTO3STATE, 5, 2},   {BS_RADIOBUTTON, 1, 1}, {BS_PUSHBUTTON, 1, 0},
      {BS_GROUPBOX, 1, 0},
  };
  for (const auto &c : cases) {
    HWND b = Child("BUTTON", "x", c.style);
    SendMessage(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.got) << c.style;
    DestroyWindow(b);
  }
  HWND b = Child("BUTTON", "x", BS_PUSHBUTTON);
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

  /* Space presses and releases it; a drag off the button clicks nothing. */
  SetFocus(b);
  Log().clear();
  lvt::Key(VK_SPACE);
  EXPECT_EQ(Notes(), std::vector<WORD>{BN_CLICKED});
  Log().clear();
  POINT in{20, 12}, out{300, 200};
  ClientToScreen(b, &in);
  ClientToScreen(b, &out);
  lvt::Drag(in, out);
  EXPECT_TRUE(Notes().empty());
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(Controls, DoubleClicksByStyle) {
  const struct {
    DWORD style;
    std::vector<WORD> notes;
  } cases[] = {
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
  };
  for (const auto &c : cases) {
    HWND b = Child("BUTTON", "x", c.style);
    POINT p{20, 12};
    ClientToScreen(b, &p);
    Log().clear();
    lvt::DoubleClick(p.x, p.y);
    EXPECT_EQ(Notes(), c.notes) << c.style;
    DestroyWindow(b);
    lvt::AdvanceClock(1000);
  }
}

TEST_F(Controls, ButtonPixelsShowTheCheck) {
  HWND b = Child("BUTTON", "", BS_CHECKBOX);
  auto dark = [&] {
    lvt::RunUntilIdle();
    lvt::Pixels p = lvt::WindowPixels(b);
    int n = 0;
    for (uint32_t px : p.px)
      n += px == 0;
    return n;
  };
  int empty = dark();
  SendMessage(b, BM_SETCHECK, 1, 0);
  EXPECT_GT(dark(), empty + 10) << "a checked box draws its cross";
}

TEST_F(Controls, StaticStylesTable) {
  const struct {
    DWORD style;
    COLORREF centre; /* the colour at the middle of the control */
  } cases[] = {
      {SS_BLACKRECT, GetSysColor(COLOR_WINDOWFRAME)},
      {SS_GRAYRECT, GetSysColor(COLOR_BACKGROUND)},
      {SS_WHITERECT, GetSysColor(COLOR_WINDOW)},
      {SS_BLACKFRAME, GetSysColor(COLOR_WINDOW)},
  };
  for (const auto &c : cases) {
    HWND s = Child("STATIC", "", c.style);
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(lvt::PixelAt(s, 60, 12), c.centre) << c.style;
    if (c.style == SS_BLACKFRAME) {
      EXPECT_EQ(lvt::PixelAt(s, 0, 12), GetSysColor(COLOR_WINDOWFRAME));
    }
    DestroyWindow(s);
  }
  HWND t = Child("STATIC", "Hello", SS_LEFT);
  char buf[16];
  GetWindowText(t, buf, sizeof buf);
  EXPECT_STREQ(buf, "Hello");
  EXPECT_EQ(SendMessage(t, STM_SETICON, 1, 0), 0) << "only icon statics hold icons";
  HWND i = Child("STATIC", "", SS_ICON);
  HICON icon = LoadIcon(0, IDI_HAND);
  EXPECT_EQ(SendMessage(i, STM_SETICON, (WPARAM)icon, 0), 0);
  EXPECT_EQ((HICON)SendMessage(i, STM_GETICON, 0, 0), icon);
  POINT p{5, 5};
  ClientToScreen(t, &p);
  EXPECT_EQ(SendMessage(t, WM_NCHITTEST, 0, MAKELONG(p.x, p.y)), HTTRANSPARENT);
}

TEST_F(Controls, SystemClassesCanBeSubclassed) {
  for (LPCSTR name : {"BUTTON", "STATIC", "#32770"}) {
    WNDCLASS wc{};
    EXPECT_TRUE(GetClassInfo(0, name, &wc)) << name;
    EXPECT_TRUE(wc.lpfnWndProc) << name;
  }
}

/* Message boxes are driven from their owner's WM_ENTERIDLE. */
std::deque<std::pair<UINT, WPARAM>> g_keys;
std::vector<int> g_buttons;

LRESULT CALLBACK BoxOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE) {
    HWND box = (HWND)LOWORD(l);
    if (g_buttons.empty())
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
          g_buttons.push_back(GetDlgCtrlID(c));
    if (!g_keys.empty()) {
      PostMessage(GetFocus(), g_keys.front().first, g_keys.front().second, 0);
      g_keys.pop_front();
    } else {
      PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(Controls, MessageBoxTypesTable) {
  WNDCLASS wc{};
  wc.lpfnWndProc = BoxOwnerProc;
  wc.lpszClassName = "BoxOwner";
  RegisterClass(&wc);
  HWND o = CreateWindow("BoxOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0,
                        0, 0, nullptr);
  lvt::RunUntilIdle();
  const struct {
    UINT type;
    std::vector<std::pair<UINT, WPARAM>> keys;
    std::vector<int> buttons;
    int result;
  } cases[] = {
      {MB_OK, {{WM_KEYDOWN, VK_RETURN}}, {IDOK}, IDOK},
      {MB_OK | MB_ICONHAND, {{WM_KEYDOWN, VK_ESCAPE}}, {IDOK}, IDOK},
      {MB_OKCANCEL, {{WM_KEYDOWN, VK_ESCAPE}}, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {{WM_KEYDOWN, VK_RETURN}}, {IDYES, IDNO}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {{WM_KEYDOWN, VK_RETURN}}, {IDYES, IDNO}, IDNO},
      {MB_YESNO, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 'n'}}, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL, {{WM_KEYDOWN, VK_ESCAPE}}, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, {{WM_CHAR, 'i'}}, {IDABORT, IDRETRY, IDIGNORE},
       IDIGNORE},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, {{WM_KEYDOWN, VK_RETURN}}, {IDRETRY, IDCANCEL}, IDCANCEL},
      {MB_OKCANCEL, {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, {IDOK, IDCANCEL}, IDCANCEL},
  };
  for (const auto &c : cases) {
    g_keys.assign(c.keys.begin(), c.keys.end());
    g_buttons.clear();
    lvt::TakeBeeps();
    EXPECT_EQ(MessageBox(o, "A line of text long enough to be worth wrapping", "Box", c.type),
              c.result)
        << c.type;
    EXPECT_TRUE(IsWindowEnabled(o));
    EXPECT_EQ(g_buttons, c.buttons) << c.type;
  }
}

/* A task-modal box without an owner disables the task's windows; a
 * message filter hook answers it. */
bool g_otherEnabled = true;
HWND g_other = 0;

LRESULT CALLBACK FilterProc(int code, WPARAM, LPARAM lp) {
  const MSG *m = (const MSG *)lp;
  if (code == MSGF_DIALOGBOX && m->message == WM_NULL && !m->hwnd) {
    g_otherEnabled = IsWindowEnabled(g_other);
    PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  }
  return 0;
}

TEST_F(Controls, TaskModalBoxDisablesTheTasksWindows) {
  g_other = parent_;
  lvt::TakeBeeps();
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, FilterProc, 0, GetCurrentTask());
  PostAppMessage(GetCurrentTask(), WM_NULL, 0, 0);
  EXPECT_EQ(MessageBox(0, "Task", nullptr, MB_YESNO | MB_TASKMODAL), IDYES);
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(g_otherEnabled);
  EXPECT_TRUE(IsWindowEnabled(parent_));
  EXPECT_EQ(lvt::TakeBeeps(), std::vector<UINT>{0});
}

} // namespace
