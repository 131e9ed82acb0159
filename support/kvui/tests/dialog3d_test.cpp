/* A dialog naming all ten classes in mixed case, the 3-D frame of the
 * subclassed system controls, KV_Static and KV_Group, and the radio and
 * check buttons driven by scripted clicks. */
#include "kvint.h"
#include "kvtest.h"

#include <cstring>
#include <deque>

namespace {

using namespace kvt;

BOOL CALLBACK GreyDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CTLCOLOR && HIWORD(l) != CTLCOLOR_EDIT && HIWORD(l) != CTLCOLOR_LISTBOX) {
    SetBkColor((HDC)w, KV_LTGRAY);
    return (BOOL)GetStockObject(LTGRAY_BRUSH);
  }
  return RecordDlgProc(h, m, w, l);
}

struct Dlg : Fixture {
  HWND Make(int id = 100) { return MakeDialog(id, GreyDlgProc); }
};

std::string ClassOf(HWND h) {
  char name[32] = "";
  GetClassName(h, name, sizeof name);
  return name;
}

/* The bitmap's pixels equal the window's at (x, y). */
bool ShowsBitmap(HWND h, int x, int y, HBITMAP bm) {
  int w, hh;
  KvBitmapSize(bm, &w, &hh);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(mem, bm);
  lvt::Pixels px = lvt::WindowPixels(h);
  bool same = true;
  for (int j = 0; j < hh && same; j++)
    for (int i = 0; i < w && same; i++)
      same = (GetPixel(mem, i, j) & 0xFFFFFF) ==
             ((px.At(x + i, y + j) >> 16 & 0xFF) | (px.At(x + i, y + j) & 0xFF00) |
              (px.At(x + i, y + j) & 0xFF) << 16);
  SelectObject(mem, old);
  DeleteDC(mem);
  return same;
}

TEST_F(Dlg, EveryClassLoadsAndDraws) {
  HWND d = Make();
  const struct {
    int id;
    const char *cls;
  } cases[] = {
      {10, "KV_Group"},      {11, "KV_Radio"},     {13, "KV_Radio"},  {20, "KV_Check"},
      {30, "KV_Static"},     {40, "KV_Edit"},      {50, "KV_ListBox"}, {60, "KV_ComboBox"},
      {70, "KVIconButton"},  {80, "KVSlider"},     {90, "KVSpinButton"},
  };
  for (const auto &c : cases) {
    HWND h = GetDlgItem(d, c.id);
    ASSERT_TRUE(h) << c.id;
    EXPECT_EQ(lstrcmpi(ClassOf(h).c_str(), c.cls), 0) << c.id << " is " << ClassOf(h);
  }
  SendDlgItemMessage(d, 11, KVBM_SETCHECK, 1, 0);
  SendDlgItemMessage(d, 20, KVBM_SETCHECK, 1, 0);
  SendDlgItemMessage(d, 22, KVBM_SETCHECK, 1, 0);
  SendDlgItemMessage(d, 71, KVIBM_SETSTATE, 1, 0);
  SETSLIDERPOS(GetDlgItem(d, 80), 1, 30, 0);
  SETSPINBUTTONATTR(GetDlgItem(d, 90), 0, 100, MAKELONG(12, 91));
  lvt::RunUntilIdle();
  EXPECT_TRUE(lvt::SaveWindowPng(d, OutPath("kvui_controls.png")));

  /* The boxes show their bitmaps; the disabled checked box its grey one. */
  EXPECT_TRUE(ShowsBitmap(GetDlgItem(d, 11), 0, 0, Kv.bitmaps[KVBM_RADIOU]));
  EXPECT_TRUE(ShowsBitmap(GetDlgItem(d, 12), 0, 0, Kv.bitmaps[KVBM_RADIOD]));
  EXPECT_TRUE(ShowsBitmap(GetDlgItem(d, 20), 0, 0, Kv.bitmaps[KVBM_CHECKU]));
  EXPECT_TRUE(ShowsBitmap(GetDlgItem(d, 21), 0, 0, Kv.bitmaps[KVBM_CHECKD]));
  EXPECT_TRUE(ShowsBitmap(GetDlgItem(d, 22), 0, 0, Kv.bitmaps[KVBM_CHECKU_G]));
  EXPECT_EQ(GetDlgItemInt(d, 91, nullptr, FALSE), 12u);
}

/* The sunken frame around an edit: dark grey above and left, white below
 * and right, in the parent; light grey on the control's last row and
 * column; gone when the control is hidden. */
TEST_F(Dlg, SunkenFrameOfTheSubclassedControls) {
  HWND d = Make();
  for (int id : {40, 50, 60}) {
    SCOPED_TRACE(id);
    HWND c = GetDlgItem(d, id);
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(0, d, (POINT *)&r, 2);
    int L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
    EXPECT_EQ(lvt::PixelAt(d, L - 1, T + 3), KV_DKGRAY);
    EXPECT_EQ(lvt::PixelAt(d, L + 3, T - 1), KV_DKGRAY);
    EXPECT_EQ(lvt::PixelAt(d, L + 3, B + 1), KV_WHITE);
    EXPECT_EQ(lvt::PixelAt(d, R + 1, T + 3), KV_WHITE);
    if (id == 40) {
      RECT cl;
      GetClientRect(c, &cl);
      EXPECT_EQ(lvt::PixelAt(c, cl.right - 1, 1), KV_LTGRAY);
      EXPECT_EQ(lvt::PixelAt(c, 1, cl.bottom - 1), KV_LTGRAY);
    }
    ShowWindow(c, SW_HIDE);
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(d, L - 1, T + 3), KV_LTGRAY);
    EXPECT_EQ(lvt::PixelAt(d, R + 1, T + 3), KV_LTGRAY);
  }
}

/* The first and last text pixel columns of a KV_Static by alignment. */
TEST_F(Dlg, StaticAlignsByStyleAndGreysWhenDisabled) {
  HWND p = MakeParent();
  const struct {
    DWORD style;
    const char *where;
  } cases[] = {{0, "left"}, {KVS_CENTER, "centre"}, {KVS_RIGHT, "right"}, {KVS_CENTER | KVS_RIGHT, "centre"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.style);
    HWND s = MakeChild(p, "kv_static", "Text", c.style, 10, 10, 200, 20, 5);
    lvt::Pixels px = lvt::WindowPixels(s);
    int first = -1, last = -1;
    for (int x = 0; x < px.w; x++)
      for (int y = 0; y < px.h; y++)
        if (px.At(x, y) == 0) {
          if (first < 0)
            first = x;
          last = x;
        }
    ASSERT_GE(first, 0);
    int left = first, right = px.w - 1 - last;
    if (!strcmp(c.where, "left"))
      EXPECT_LT(left, 4);
    else if (!strcmp(c.where, "right"))
      EXPECT_LT(right, 4);
    else
      EXPECT_LE(abs(left - right), 3);
    EnableWindow(s, FALSE);
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(s, first, 0) == KV_BLACK, false);
    px = lvt::WindowPixels(s);
    bool grey = false, black = false;
    for (uint32_t v : px.px) {
      grey |= v == 0x808080;
      black |= v == 0;
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
    EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    DestroyWindow(s);
  }
}

/* Set check on one radio of a group of four unchecks each other one with
 * its own set check 0; unchecking touches nobody. */
TEST_F(Dlg, RadioGroupKeepsOneChecked) {
  HWND d = Make(300);
  HWND r[4];
  for (int i = 0; i < 4; i++)
    r[i] = GetDlgItem(d, 101 + i);
  HWND after = GetDlgItem(d, 200);
  SendMessage(after, KVBM_SETCHECK, 1, 0);
  const struct {
    int which;
    WPARAM check;
    int checked[4];
  } steps[] = {
      {0, 1, {1, 0, 0, 0}}, {2, 1, {0, 0, 1, 0}}, {3, 1, {0, 0, 0, 1}},
      {3, 0, {0, 0, 0, 0}}, {1, 1, {0, 1, 0, 0}},
  };
  for (const auto &s : steps) {
    SendMessage(r[s.which], KVBM_SETCHECK, s.check, 0);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(SendMessage(r[i], KVBM_GETCHECK, 0, 0), s.checked[i]) << s.which << " " << i;
    EXPECT_EQ(SendMessage(after, KVBM_GETCHECK, 0, 0), 1) << "another group stays";
  }
  EXPECT_TRUE(Notes().empty()) << "set check notifies nobody";
}

/* Scripted clicks on the dialog's radio and check buttons. */
TEST_F(Dlg, ClicksCheckAndNotify) {
  HWND d = Make();
  const struct {
    const char *what;
    int id;
    bool releaseOutside;
    int expectChecks[6]; /* 11, 12, 13, 20, 21, 22 afterwards */
    bool notified;
  } cases[] = {
      {"auto radio", 12, false, {0, 1, 0, 0, 0, 0}, true},
      {"plain radio", 13, false, {0, 0, 1, 0, 0, 0}, true},
      {"released outside", 11, true, {0, 0, 1, 0, 0, 0}, false},
      {"auto check", 20, false, {0, 0, 1, 1, 0, 0}, true},
      {"auto check again", 20, false, {0, 0, 1, 0, 0, 0}, true},
      {"check of style 2", 21, false, {0, 0, 1, 0, 0, 0}, true},
      {"disabled", 22, false, {0, 0, 1, 0, 0, 0}, false},
  };
  const int ids[6] = {11, 12, 13, 20, 21, 22};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Notes().clear();
    HWND b = GetDlgItem(d, c.id);
    POINT at = ScreenAt(b, 4, 4);
    if (c.releaseOutside) {
      lvt::Drag(at, ScreenAt(b, 4, 200));
    } else {
      lvt::Click(at.x, at.y);
    }
    for (int i = 0; i < 6; i++)
      EXPECT_EQ(SendDlgItemMessage(d, ids[i], KVBM_GETCHECK, 0, 0), c.expectChecks[i]) << ids[i];
    auto commands = Of(WM_COMMAND);
    if (c.notified) {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wp, c.id);
      EXPECT_EQ(LOWORD(commands[0].lp), (WORD)b);
      EXPECT_EQ(HIWORD(commands[0].lp), BN_CLICKED);
    } else {
      EXPECT_TRUE(commands.empty());
    }
    EXPECT_EQ(SendMessage(b, KVBM_GETSTATE, 0, 0), 0) << "the pushed look ends";
  }
}

TEST_F(Dlg, KeyboardAndClickMessage) {
  HWND d = Make();
  HWND check = GetDlgItem(d, 20);
  SetFocus(check);
  lvt::Key(VK_SPACE);
  EXPECT_EQ(SendMessage(check, KVBM_GETCHECK, 0, 0), 1);
  SendMessage(check, KVBM_CLICK, 0, 0);
  lvt::RunUntilIdle();
  EXPECT_EQ(SendMessage(check, KVBM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(Of(WM_COMMAND).size(), 2u);
  /* A mnemonic clicks through the dialog manager: the auto check box
   * toggles from its own check, a radio button is checked. */
  const struct {
    WPARAM key;
    int id;
    LRESULT check;
  } mnemonics[] = {{'k', 20, 1}, {'k', 20, 0}, {'g', 12, 1}, {'f', 11, 1}};
  for (const auto &c : mnemonics) {
    MSG m{GetFocus(), WM_SYSCHAR, c.key, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(d, &m));
    lvt::RunUntilIdle();
    EXPECT_EQ(SendDlgItemMessage(d, c.id, KVBM_GETCHECK, 0, 0), c.check) << (char)c.key;
  }
  EXPECT_EQ(SendDlgItemMessage(d, 12, KVBM_GETCHECK, 0, 0), 0) << "the group keeps one";
  EXPECT_EQ(SendMessage(GetDlgItem(d, 11), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
  EXPECT_EQ(SendMessage(check, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

} // namespace

namespace {

using namespace kvt;

/* Arrow keys in a modal dialog: the dialog manager moves the focus and
 * clicks an automatic radio button; on the key's release a plain radio
 * button that got the focus takes the check from the checked member. */
TEST_F(Dlg, ArrowKeysMoveTheCheckThroughTheGroup) {
  HWND owner = MakeParent(640, 480);
  std::deque<std::pair<UINT, WPARAM>> script = {
      {WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}, {WM_KEYDOWN, VK_DOWN},
      {WM_KEYUP, VK_DOWN},   {WM_KEYDOWN, VK_ESCAPE},
  };
  OnIdle() = [&script](HWND) {
    if (!script.empty()) {
      PostMessage(GetFocus(), script.front().first, script.front().second, 0);
      script.pop_front();
    }
  };
  EXPECT_EQ(DialogBoxParam(TestModule(), MAKEINTRESOURCE(100), owner, GreyDlgProc, 0), IDCANCEL);
  std::vector<WPARAM> clicked;
  for (const Note &n : Of(WM_COMMAND))
    if (HIWORD(n.lp) == BN_CLICKED && n.wp != IDCANCEL)
      clicked.push_back(n.wp);
  EXPECT_EQ(clicked, (std::vector<WPARAM>{12, 13}));
}

} // namespace
