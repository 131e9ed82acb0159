/* Dialogs: templates made into windows in dialog units, WM_INITDIALOG
 * and its focus, keyboard navigation through IsDialogMessage, the
 * default push button, the modal loop, the item helpers and failures. */
#include "msglog.h"

#include "internal/module.h"
#include "internal/resource.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using namespace ut;

namespace {

/* A control that stands for an edit: it answers WM_GETDLGCODE with
 * whatever the test sets and records the keys and characters it gets. */
LRESULT g_probeCode = DLGC_WANTCHARS;
std::vector<Logged> g_probe;

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE)
    return g_probeCode;
  if (m == WM_KEYDOWN || m == WM_CHAR)
    g_probe.push_back(Logged{h, m, w, l});
  return DefWindowProc(h, m, w, l);
}

std::vector<Logged> g_dlg; /* what the dialog procedure saw */

BOOL CALLBACK RecordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG || m == WM_COMMAND)
    g_dlg.push_back(Logged{h, m, w, l});
  if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL))
    EndDialog(h, w == IDOK ? 7 : 8);
  return m == WM_INITDIALOG;
}

const BYTE *TemplateOf(int id) {
  const lv::ResourceEntry *e =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(id), RT_DIALOG);
  return e ? (const BYTE *)e->data : nullptr;
}

HGLOBAL GlobalTemplate(int id) {
  const lv::ResourceEntry *e =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(id), RT_DIALOG);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, e->size);
  memcpy(GlobalLock(g), e->data, e->size);
  GlobalUnlock(g);
  return g;
}

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "Probe";
    RegisterClass(&wc);
    g_probeCode = DLGC_WANTCHARS;
    g_probe.clear();
    g_dlg.clear();
    SetKeyboardState(std::vector<BYTE>(256, 0).data());
  }
  HWND Make() {
    HWND d = CreateDialogIndirectParam(0, TemplateOf(100), 0, RecordProc, 1234);
    ShowWindow(d, SW_SHOWNORMAL);
    lvt::RunUntilIdle();
    return d;
  }
  Fixture f_;
};

int FocusId() { return GetDlgCtrlID(GetFocus()); }

void Send(HWND d, UINT msg, WPARAM key) {
  MSG m{GetFocus(), msg, key, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessage(d, &m));
}

TEST_F(Dialogs, TemplateMakesControlsInDialogUnitsAndInitialFocus) {
  HWND d = Make();
  ASSERT_TRUE(d);
  ASSERT_EQ(g_dlg.size(), 1u);
  EXPECT_EQ(g_dlg[0].msg, WM_INITDIALOG);
  EXPECT_EQ(g_dlg[0].lp, 1234);
  EXPECT_EQ(GetDlgCtrlID((HWND)g_dlg[0].wp), 11) << "first tab stop";
  EXPECT_EQ(FocusId(), 11);
  char caption[32];
  GetWindowText(d, caption, sizeof caption);
  EXPECT_STREQ(caption, "Options");

  /* Children in template order, each at its dialog-unit rectangle. */
  const int order[] = {10, 11, 20, 21, 22, 23, 30, IDOK, IDCANCEL, 40};
  HWND c = GetWindow(d, GW_CHILD);
  for (int id : order) {
    ASSERT_TRUE(c);
    EXPECT_EQ(GetDlgCtrlID(c), id);
    c = GetWindow(c, GW_HWNDNEXT);
  }
  RECT want{50, 5, 150, 17};
  MapDialogRect(d, &want);
  RECT got;
  GetWindowRect(GetDlgItem(d, 11), &got);
  MapWindowPoints(0, d, (POINT *)&got, 2);
  EXPECT_TRUE(EqualRect(&got, &want));
  HFONT font = (HFONT)SendMessage(d, WM_GETFONT, 0, 0);
  EXPECT_TRUE(font);
  EXPECT_EQ((HFONT)SendDlgItemMessage(d, IDOK, WM_GETFONT, 0, 0), font);
}

TEST_F(Dialogs, KeyboardNavigationTable) {
  const struct {
    int from;
    UINT msg;
    WPARAM key;
    bool shift;
    int focus;   /* where the focus is afterwards */
    int command; /* the WM_COMMAND the dialog got, or 0 */
  } cases[] = {
      {11, WM_KEYDOWN, VK_TAB, false, 21, 0},
      {21, WM_KEYDOWN, VK_TAB, false, 30, 0},
      {30, WM_KEYDOWN, VK_TAB, false, IDOK, 0},
      {40, WM_KEYDOWN, VK_TAB, false, 11, 0},
      {11, WM_KEYDOWN, VK_TAB, true, 40, 0},
      {21, WM_KEYDOWN, VK_DOWN, false, 22, 22},
      {23, WM_KEYDOWN, VK_DOWN, false, 21, 21},
      {21, WM_KEYDOWN, VK_UP, false, 23, 23},
      {30, WM_KEYDOWN, VK_DOWN, false, 30, 0},
      {IDOK, WM_CHAR, 'n', false, 11, 0},
      {11, WM_SYSCHAR, 'k', false, 30, 30},
      {30, WM_CHAR, 'h', false, 30, 40},
      {30, WM_CHAR, 'L', false, 23, 23},
      {30, WM_KEYDOWN, VK_RETURN, false, 30, IDOK},
      {IDCANCEL, WM_KEYDOWN, VK_RETURN, false, IDCANCEL, IDCANCEL},
      {11, WM_KEYDOWN, VK_ESCAPE, false, 11, IDCANCEL},
  };
  for (const auto &c : cases) {
    HWND d = Make();
    SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, c.from), TRUE);
    g_dlg.clear();
    BYTE keys[256] = {};
    if (c.shift)
      keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    Send(d, c.msg, c.key);
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    EXPECT_EQ(FocusId(), c.focus);
    int cmd = 0;
    for (const Logged &l : g_dlg)
      if (l.msg == WM_COMMAND)
        cmd = (int)l.wp;
    EXPECT_EQ(cmd, c.command);
    if (IsWindow(d))
      DestroyWindow(d);
  }
}

TEST_F(Dialogs, AutoRadioButtonsKeepOneCheckPerGroup) {
  HWND d = Make();
  CheckRadioButton(d, 21, 23, 21);
  SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 21), TRUE);
  Send(d, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(IsDlgButtonChecked(d, 21), 0u);
  EXPECT_EQ(IsDlgButtonChecked(d, 22), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, 23), 0u);
  EXPECT_EQ(IsDlgButtonChecked(d, 30), 0u) << "another group";
}

TEST_F(Dialogs, ControlsThatWantKeysGetThem) {
  const struct {
    LRESULT code;
    UINT msg;
    WPARAM key;
  } cases[] = {
      {DLGC_WANTTAB, WM_KEYDOWN, VK_TAB},
      {DLGC_WANTARROWS, WM_KEYDOWN, VK_DOWN},
      {DLGC_WANTCHARS, WM_CHAR, 'n'},
      {DLGC_WANTMESSAGE, WM_KEYDOWN, VK_RETURN},
  };
  for (const auto &c : cases) {
    HWND d = Make();
    g_probeCode = c.code;
    g_probe.clear();
    g_dlg.clear();
    Send(d, c.msg, c.key);
    EXPECT_EQ(FocusId(), 11) << c.code;
    ASSERT_EQ(g_probe.size(), 1u) << c.code;
    EXPECT_EQ(g_probe[0].wp, c.key);
    EXPECT_TRUE(g_dlg.empty());
    DestroyWindow(d);
  }
}

TEST_F(Dialogs, DefaultPushButtonFollowsTheFocus) {
  HWND d = Make();
  auto kind = [&](int id) { return GetWindowLong(GetDlgItem(d, id), GWL_STYLE) & 0x0F; };
  EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, IDCANCEL), TRUE);
  EXPECT_EQ(kind(IDCANCEL), BS_DEFPUSHBUTTON);
  EXPECT_EQ(kind(IDOK), BS_PUSHBUTTON);
  SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 30), TRUE);
  EXPECT_EQ(kind(IDCANCEL), BS_PUSHBUTTON);
  EXPECT_EQ(kind(IDOK), BS_DEFPUSHBUTTON);
  SendMessage(d, DM_SETDEFID, 40, 0);
  EXPECT_EQ(kind(40), BS_DEFPUSHBUTTON);
  EXPECT_EQ(kind(IDOK), BS_PUSHBUTTON);
  g_dlg.clear();
  Send(d, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(g_dlg.size(), 1u);
  EXPECT_EQ(g_dlg[0].wp, 40);
  EXPECT_EQ(LOWORD(g_dlg[0].lp), (WORD)GetDlgItem(d, 40));
  EXPECT_EQ(HIWORD(g_dlg[0].lp), BN_CLICKED);
}

/* The owner drives the modal loop: each WM_ENTERIDLE posts the next
 * scripted message to the control with the focus. */
std::deque<std::pair<UINT, WPARAM>> g_script;
std::vector<Logged> g_idle;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE) {
    g_idle.push_back(Logged{h, m, w, l});
    if (!g_script.empty()) {
      PostMessage(GetFocus(), g_script.front().first, g_script.front().second, 0);
      g_script.pop_front();
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND Owner() {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "Owner";
  RegisterClass(&wc);
  HWND o = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                        0, nullptr);
  lvt::RunUntilIdle();
  return o;
}

TEST_F(Dialogs, ModalLoopDisablesTheOwnerAndAnswersEndDialog) {
  HWND o = Owner();
  const struct {
    std::vector<std::pair<UINT, WPARAM>> script;
    int result;
  } cases[] = {
      {{{WM_KEYDOWN, VK_RETURN}}, 7},
      {{{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_ESCAPE}}, 8},
      {{{WM_CHAR, 'x'}, {WM_SYSCHAR, 'k'}, {WM_KEYDOWN, VK_RETURN}}, 7},
  };
  for (const auto &c : cases) {
    g_script.assign(c.script.begin(), c.script.end());
    g_idle.clear();
    HGLOBAL t = GlobalTemplate(100);
    EXPECT_EQ(DialogBoxIndirectParam(0, t, o, RecordProc, 0), c.result);
    GlobalFree(t);
    ASSERT_FALSE(g_idle.empty());
    EXPECT_EQ(g_idle[0].wp, MSGF_DIALOGBOX);
    HWND dlg = (HWND)LOWORD(g_idle[0].lp);
    EXPECT_FALSE(IsWindow(dlg)) << "the dialog is gone";
    EXPECT_TRUE(IsWindowEnabled(o));
  }
}

TEST_F(Dialogs, DialogsThatCannotBeMadeAnswerMinusOne) {
  HWND o = Owner();
  HGLOBAL bad = GlobalTemplate(200);
  EXPECT_EQ(DialogBoxIndirectParam(0, bad, o, RecordProc, 0), -1) << "unknown class";
  GlobalFree(bad);
  EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(999), o, RecordProc, 0), -1) << "no template";
  EXPECT_EQ(DialogBoxIndirectParam(0, 0, o, RecordProc, 0), -1) << "no handle";
  const lv::ResourceEntry *e =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(100), RT_DIALOG);
  for (DWORD cut : {0u, 5u, 20u, e->size / 2, e->size - 1}) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, cut ? cut : 1);
    memcpy(GlobalLock(g), e->data, cut);
    GlobalUnlock(g);
    EXPECT_EQ(DialogBoxIndirectParam(0, g, o, RecordProc, 0), -1) << "cut at " << cut;
    GlobalFree(g);
  }
  EXPECT_TRUE(IsWindowEnabled(o));
  EXPECT_TRUE(g_dlg.empty());
}

/* The resource-only library linked into the tests. */
extern "C" int DLGRESHERE(void);

TEST_F(Dialogs, ATemplatesMenuBecomesTheDialogsMenuBar) {
  ASSERT_EQ(DLGRESHERE(), 1);
  HINSTANCE res = GetModuleHandle("DLGRES");
  ASSERT_TRUE(res);
  HWND d = CreateDialogParam(res, MAKEINTRESOURCE(300), 0, RecordProc, 0);
  ASSERT_TRUE(d);
  HMENU bar = GetMenu(d);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 302u);
  /* The client area keeps the template's size below the bar. */
  RECT cr, wr;
  GetClientRect(d, &cr);
  GetWindowRect(d, &wr);
  EXPECT_GE(wr.bottom - wr.top - cr.bottom, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) - 1);
  DestroyWindow(d);
  EXPECT_FALSE(IsMenu(bar)) << "the bar goes with the dialog";
  EXPECT_EQ(CreateDialogParam(res, MAKEINTRESOURCE(310), 0, RecordProc, 0), 0) << "its menu is missing";
}

TEST_F(Dialogs, ItemTextsAndNumbers) {
  HWND d = Make();
  const struct {
    const char *text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } cases[] = {
      {"42", FALSE, 42, TRUE},       {"  42 ", FALSE, 42, TRUE},   {"-5", TRUE, (UINT)-5, TRUE},
      {"-5", FALSE, 0, FALSE},       {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
      {"32767", TRUE, 32767, TRUE},  {"32768", TRUE, 0, FALSE},    {"-32768", TRUE, 0x8000, TRUE},
      {"12ab", FALSE, 0, FALSE},     {"", FALSE, 0, FALSE},        {"-", TRUE, 0, FALSE},
  };
  for (const auto &c : cases) {
    SetDlgItemText(d, 11, c.text);
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 11, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  char buf[16];
  SetDlgItemInt(d, 11, (UINT)-1, TRUE);
  GetDlgItemText(d, 11, buf, sizeof buf);
  EXPECT_STREQ(buf, "-1");
  SetDlgItemInt(d, 11, (UINT)-1, FALSE);
  GetDlgItemText(d, 11, buf, sizeof buf);
  EXPECT_STREQ(buf, "65535");
  EXPECT_EQ(GetDlgItemText(d, 999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetDlgItemInt(d, 999, nullptr, FALSE), 0u);
  EXPECT_EQ(GetDlgItem(d, 999), 0);
  EXPECT_EQ(GetDlgCtrlID(d), 0) << "a top-level window has no id";
  EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 40), FALSE), GetDlgItem(d, 11));
  EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 23), FALSE), GetDlgItem(d, 21));
}

TEST_F(Dialogs, DialogProcedureResultsAndClose) {
  static LONG answer;
  DLGPROC proc = [](HWND h, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_USER + 50) {
      SetWindowLong(h, DWL_MSGRESULT, answer);
      return TRUE;
    }
    if (m == WM_COMMAND)
      g_dlg.push_back(Logged{h, m, w, 0});
    return FALSE;
  };
  HWND d = CreateDialogIndirect(0, TemplateOf(100), 0, proc);
  ASSERT_TRUE(d);
  answer = 77;
  EXPECT_EQ(SendMessage(d, WM_USER + 50, 0, 0), 77);
  SetWindowLong(d, DWL_USER, 99);
  EXPECT_EQ(GetWindowLong(d, DWL_USER), 99);
  SendMessage(d, WM_CLOSE, 0, 0);
  lvt::RunUntilIdle();
  ASSERT_EQ(g_dlg.size(), 1u);
  EXPECT_EQ(g_dlg[0].wp, IDCANCEL);
}

} // namespace
