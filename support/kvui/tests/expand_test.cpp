/* Expandable dialogs: the size text, closing to the size static's edges
 * with the option area disabled, opening to the full size kept on the
 * screen, the toggle's arrows, and moving a dialog back onto the screen. */
#include "kvint.h"
#include "kvtest.h"

#include <cstdio>

namespace {

using namespace kvt;

struct Expand : Fixture {
  HWND Make() {
    HWND d = CreateDialogParam(TestModule(), MAKEINTRESOURCE(200), 0, RecordDlgProc, 0);
    EXPECT_TRUE(d);
    ShowWindow(d, SW_SHOWNORMAL);
    lvt::RunUntilIdle();
    return d;
  }
};

RECT WinRect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

std::string Text(HWND d, int id) {
  char t[128] = "";
  GetDlgItemText(d, id, t, sizeof t);
  return t;
}

TEST_F(Expand, ClosesAndOpens) {
  HWND d = Make();
  RECT full = WinRect(d);
  int fw = full.right - full.left, fh = full.bottom - full.top;
  SAVEWINDOWSIZETOSTATICTEXT(d, 25);
  char want[16];
  snprintf(want, sizeof want, "%05u %05u", fw, fh);
  EXPECT_EQ(Text(d, 25), want);

  RECT edge = WinRect(GetDlgItem(d, 25));
  const struct {
    BOOL expand;
    const char *caption;
  } steps[] = {{FALSE, "&Preview>>"}, {TRUE, "<<&Preview"}, {FALSE, "&Preview>>"}, {TRUE, "<<&Preview"}};
  for (const auto &s : steps) {
    SCOPED_TRACE(s.expand);
    EXPANDDIALOGBOX(s.expand, d, 25, 103);
    lvt::RunUntilIdle();
    RECT r = WinRect(d);
    EXPECT_EQ(r.left, full.left) << "the top-left corner stays";
    EXPECT_EQ(r.top, full.top);
    if (s.expand) {
      EXPECT_EQ(r.right - r.left, fw);
      EXPECT_EQ(r.bottom - r.top, fh);
    } else {
      EXPECT_EQ(r.right, edge.right);
      EXPECT_EQ(r.bottom, edge.bottom + 5);
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 25)));
      EXPECT_EQ(Text(d, 25), want) << "the full size is kept";
    }
    EXPECT_EQ(Text(d, 103), s.caption);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 30))) << "inside the compact part";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 103)));
    EXPECT_EQ((bool)IsWindowEnabled(GetDlgItem(d, 31)), (bool)s.expand) << "past the right edge";
    EXPECT_EQ((bool)IsWindowEnabled(GetDlgItem(d, 32)), (bool)s.expand) << "past the bottom edge";
  }
}

TEST_F(Expand, TogglesWithoutArrowsGainThem) {
  HWND d = Make();
  SAVEWINDOWSIZETOSTATICTEXT(d, 25);
  const struct {
    const char *before;
    BOOL expand;
    const char *after;
  } cases[] = {
      {"Options", FALSE, "Options>>"},
      {"Options", TRUE, "<<Options"},
      {"<Op>ti<ons>", TRUE, "<<Options"},
      {">>", FALSE, ">>"},
  };
  for (const auto &c : cases) {
    SetDlgItemText(d, 103, c.before);
    EXPANDDIALOGBOX(c.expand, d, 25, 103);
    EXPECT_EQ(Text(d, 103), c.after) << c.before;
  }
}

/* Opened near the right edge with a full width that does not fit, the
 * dialog moves left, at most to where it would be centred; near the
 * bottom it moves up to leave a caption's height. */
TEST_F(Expand, OpeningKeepsTheDialogOnTheScreen) {
  HWND d = Make();
  RECT full = WinRect(d);
  int fw = full.right - full.left, fh = full.bottom - full.top;
  SAVEWINDOWSIZETOSTATICTEXT(d, 25);
  EXPANDDIALOGBOX(FALSE, d, 25, 103);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int cap = GetSystemMetrics(SM_CYCAPTION);
  const struct {
    int x, y;
    int wantX, wantY;
  } cases[] = {
      {sw - fw / 2, 10, (sw - fw) / 2, 10},
      {sw - fw - 1, 10, sw - fw - 1, 10},
      {-30, 10, 0, 10},
      {10, sh - fh / 2, 10, (sh - fh) / 2},
      {10, sh - fh - cap / 2, 10, sh - fh - cap},
  };
  for (const auto &c : cases) {
    RECT r = WinRect(d);
    MoveWindow(d, c.x, c.y, r.right - r.left, r.bottom - r.top, FALSE);
    EXPANDDIALOGBOX(TRUE, d, 25, 103);
    r = WinRect(d);
    EXPECT_EQ(r.left, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(r.right - r.left, fw);
    EXPANDDIALOGBOX(FALSE, d, 25, 103);
  }
  /* MOVEEXPANDEDDIALOGBOX keeps the size and moves it wholly on. */
  MoveWindow(d, sw - 20, -40, fw, fh, FALSE);
  MOVEEXPANDEDDIALOGBOX(d);
  RECT r = WinRect(d);
  EXPECT_EQ(r.left, sw - fw);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, fw);
}

TEST_F(Expand, EnumerationCallbackByEdges) {
  HWND d = Make();
  HWND e = GetDlgItem(d, 30);
  RECT r = WinRect(e);
  MapWindowPoints(0, d, (POINT *)&r, 2);
  const struct {
    int right, bottom;
    bool enable;
    bool enabledAfter;
  } cases[] = {
      {r.right, 1000, false, false},   /* reaches the right edge */
      {r.right + 1, 1000, true, false}, /* reaches neither: untouched */
      {1000, r.bottom, true, true},    /* reaches the bottom edge */
      {1000, r.bottom + 1, false, true},
  };
  for (const auto &c : cases) {
    LPARAM edges = MAKELONG(c.right, (c.bottom & 0x7FFF) | (c.enable ? 0x8000 : 0));
    EXPECT_EQ(ENABLECHILDRENINOPTIONAREA(e, edges), 1);
    EXPECT_EQ((bool)IsWindowEnabled(e), c.enabledAfter) << c.right << "," << c.bottom;
  }
}

} // namespace
