/* The user-interface helpers: command names from menu items and the
 * menu-hint library, the INI helpers and remembered window positions,
 * numbered file lists, the menus' refresh, the background brushes, the
 * cursor cache and the outlines drawn while dragging. */
#include "shellfixture.h"

#include "appstate.h"
#include "cmdtext.h"
#include "dlgutil.h"
#include "inihelpers.h"
#include "uihelpers.h"
#include "zoomcmd.h"
#include "lvtest/desktop.h"
#include "../../res/resource.h"

namespace {

// These tests run the helpers against real windows, menus and INI files and check the visible
// outcome: text, file bytes, pixels or the current cursor. The fixture builds a frame with three
// popups and a second window in place of the MDI client, both served by HelperFrameProc. That
// procedure counts menu messages in gPopupInits and reports gMaximised, the two globals through
// which the menu test steers and observes MenuRefreshAll. The helpers keep state of their own,
// such as the cursor cache and the brush, so several tests depend on the order of their calls.
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// Grows with each WM_INITMENUPOPUP and is set back to 0 before each measured refresh.
int gPopupInits;
BOOL gMaximised;

LRESULT CALLBACK HelperFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITMENUPOPUP)
    gPopupInits++;
  if (m == WM_MDIGETACTIVE)
    return MAKELONG(0, gMaximised);
  return DefWindowProc(h, m, w, l);
}

// LV_BIN_DIR must be set, since a std::string cannot be built from a null pointer.
std::string Shot(const char *name) { return std::string(getenv("LV_BIN_DIR")) + "/../tests/" + name; }

class UiHelpers : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = HelperFrameProc;
    wc.lpszClassName = "UiHelperFrame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu(), view = CreatePopupMenu(), modules = CreatePopupMenu();
    // The item texts differ on purpose: a shortcut after a tab, trailing dots, leading spaces and
    // an ampersand are all things the name helpers have to remove.
    AppendMenu(file, MF_STRING, 4112, "&New...\tCtrl+N");
    AppendMenu(file, MF_STRING, 4224, "&Import Files...\tCtrl+I");
    AppendMenu(file, MF_STRING, 4225, "Acquisition");
    AppendMenu(file, MF_STRING, 4226, "  Export GIF");
    AppendMenu(view, MF_STRING, 24675, "&200%");
    AppendMenu(view, MF_STRING, 9999, "&Odd Entry..");
    AppendMenu(modules, MF_STRING, 32512, "&Sharpen More");
    AppendMenu(bar, MF_POPUP, (UINT)file, "&File");
    AppendMenu(bar, MF_POPUP, (UINT)view, "&View");
    AppendMenu(bar, MF_POPUP, (UINT)modules, "&Modules");
    frame_ = CreateWindow("UiHelperFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, bar, 0,
                          nullptr);
    // Uses the frame's class so that WM_MDIGETACTIVE sent to the client reaches HelperFrameProc.
    AppMdiClient = CreateWindow("UiHelperFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 780, 500, frame_, 0, 0, nullptr);
    AppSetFrameWindow(frame_);
    lvt::RunUntilIdle();
  }

  void TearDown() override {
    // Must come before CursorCache is cleared below, as the cursors are found through it. It also
    // runs after tests that never created a cache.
    WndFreeCursors();
    DestroyWindow(frame_);
    AppSetFrameWindow(0);
    AppMdiClient = 0;
    CursorCache = nullptr; /* its block goes with the heap */
    ShellTest::TearDown();
  }

  HWND frame_ = 0;
};

TEST_F(UiHelpers, CommandNamesComeFromMenusAndHints) {
  char text[64] = "&Import Files...\tCtrl+I";
  // Works in place: the ampersand, the dots and everything from the tab on disappear.
  CmdCleanMenuText(text);
  EXPECT_STREQ(text, "Import Files");

  // A two-word short form joins five letters of the first word to four of the second, so "Import
  // Files" gives "Impor" + "File"; a single word is cut to nine letters. Command 24675 is an
  // exception and keeps its space. Command 4160 is not in the fixture's menus, so its name has to
  // come from the hints.
  const struct {
    UINT id;
    BOOL shortForm;
    const char *name;
  } cases[] = {
      {4224, FALSE, "Import Files"},       {4224, TRUE, "ImporFile"},
      {4225, TRUE, "Acquisiti"},           {4226, TRUE, "ExporGIF"},
      {32512, FALSE, "Sharpen More"},      {32512, TRUE, "SharpMore"},
      {24675, FALSE, "Fit in Window 200%"}, {24675, TRUE, "Fit 200%"},
      {4160, FALSE, "Save As"},            {4160, TRUE, "SaveAs"},
      {4112, FALSE, "New"},                {9999, FALSE, "Odd Entry"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.shortForm ? " short" : " long"));
    char name[64];
    // The result is the length of the name without its terminator.
    EXPECT_EQ(CmdGetText(c.id, name, sizeof name, c.shortForm), (int)strlen(c.name));
    EXPECT_STREQ(name, c.name);
  }
  // Five bytes leave room for four characters and the terminator.
  char small[5];
  CmdGetText(4224, small, sizeof small, FALSE);
  EXPECT_STREQ(small, "Impo") << "cut to the caller's buffer";
}

TEST_F(UiHelpers, IntegersAndWindowPositionsInTheIni) {
  // With the range 0 to 4, the value 7 is pulled down to 4, -3 is raised to 0 and 2 stays. The
  // default of 1 plays no part, because all three keys exist.
  UsePrivate("[UI]\r\nGammaR=7\r\nGammaG=-3\r\nGammaB=2\r\n");
  EXPECT_EQ(IniReadIntRange(IDS_KEYGAMMAR, 1, 0, 4), 4);
  EXPECT_EQ(IniReadIntRange(IDS_KEYGAMMAG, 1, 0, 4), 0);
  EXPECT_EQ(IniReadIntRange(IDS_KEYGAMMAB, 1, 0, 4), 2);

  RECT client;
  GetClientRect(frame_, &client);
  // The window is 400 by 100, so the halves are 200 and 50. At x = -500 more than half is hidden
  // and x becomes 0, while -150 is kept; y = -60 becomes 0, while -5 is kept. Past the right or
  // bottom edge the window is moved back until it just fits the client area.
  const struct {
    const char *name;
    int x, y;
    int outX, outY;
  } cases[] = {
      {"left of the frame by more than half", -500, 10, 0, 10},
      {"left by less than half", -150, -5, -150, -5},
      {"beyond right and bottom", 5000, 5000, (int)client.right - 400, (int)client.bottom - 100},
      {"above by more than half", 20, -60, 20, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(IniWriteWindowPos(IDS_KEYGAMMAR, c.x, c.y));
    // Both variables carry the window's size in and its position out, so they are set again for
    // each case.
    int x = 400, y = 100;
    EXPECT_EQ(IniReadWindowPos(IDS_KEYGAMMAR, &x, &y), 1);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
  }
  std::string ini = Bytes(progDir_ + "/LUMIVEX.INI");
  // The position is stored under the key name with a suffix, here "-X", apart from the plain
  // GammaR value. The 20 comes from the last case.
  EXPECT_NE(ini.find("GammaR-X=20"), std::string::npos) << ini;

  int x = 400, y = 100;
  // GammaG itself exists, but without position keys the call answers 0 and leaves the passed size
  // untouched.
  EXPECT_EQ(IniReadWindowPos(IDS_KEYGAMMAG, &x, &y), 0) << "no keys";
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 100);
}

TEST_F(UiHelpers, NumberedListsLoadUpToTheFirstGapAndSaveBack) {
  // Loading and saving use separate files, so the saved bytes show just what came from the menu.
  std::string from = home_ + "/from.ini", to = home_ + "/to.ini";
  Put(from, "[Lumivex]\r\nLumivex1=  c:\\pal\\a.pal\r\nLumivex2=c:\\pal\\b.pal\r\nLumivex3=   \r\n"
            "Lumivex4=c:\\pal\\d.pal\r\n");
  HMENU menu = CreatePopupMenu();
  // Entries get the command ids 700, 701 and so on. Lumivex4 is not reached, because the blank
  // Lumivex3 ends the loading.
  RecentLoadNumbered(menu, 0, 700, IDS_KORVASECTION, Dos(from).c_str());
  ASSERT_EQ(GetMenuItemCount(menu), 2) << "a blank entry ends the list";
  char item[128];
  GetMenuString(menu, 700, item, sizeof item, MF_BYCOMMAND);
  EXPECT_STREQ(item, "1. c:\\pal\\a.pal");
  RecentSaveNumbered(menu, 0, 700, IDS_KORVASECTION, Dos(to).c_str());
  // The menu's "1. " prefix and the spaces after the equals sign are gone, so a saved list can be
  // loaded again without collecting numbers.
  EXPECT_EQ(Bytes(to), "[Lumivex]\r\nLumivex1=c:\\pal\\a.pal\r\nLumivex2=c:\\pal\\b.pal\r\n");
  DestroyMenu(menu);
}

TEST_F(UiHelpers, MenuRefreshSkipsTheMaximisedWindowsSystemMenu) {
  gPopupInits = 0;
  gMaximised = FALSE;
  MenuRefreshAll();
  // One message for each popup of the bar: File, View and Modules.
  EXPECT_EQ(gPopupInits, 3);
  gPopupInits = 0;
  // A maximised MDI child puts its system menu first on the bar, and the refresh leaves that place
  // out. The test bar has no such extra menu, so the count drops from 3 to 2.
  gMaximised = TRUE;
  MenuRefreshAll();
  EXPECT_EQ(gPopupInits, 2);
}

TEST_F(UiHelpers, BackgroundBrushes) {
  const struct {
    short value;
    int stock;
  } cases[] = {{0, WHITE_BRUSH}, {1, LTGRAY_BRUSH}, {2, GRAY_BRUSH}, {4, DKGRAY_BRUSH}, {5, BLACK_BRUSH}};
  for (const auto &c : cases) {
    PrefsBlock.mdiBackground = c.value;
    EXPECT_EQ(WndMdiBackgroundBrush(), (HBRUSH)GetStockObject(c.stock)) << c.value;
    EXPECT_EQ(WndBackgroundBrush, (HBRUSH)GetStockObject(c.stock));
  }
  HWND canvas = CreateWindow("UiHelperFrame", "", WS_POPUP | WS_VISIBLE, 100, 100, 16, 8, 0, 0, 0, nullptr);
  const struct {
    short value;
    // The colours expected at (0,0) and (1,0): equal for the solid value 3, different for the
    // two-colour pattern of value 6.
    COLORREF at00, at10;
  } painted[] = {{3, RGB(99, 99, 99), RGB(99, 99, 99)}, {6, RGB(192, 192, 192), RGB(128, 128, 128)}};
  for (const auto &c : painted) {
    SCOPED_TRACE(c.value);
    PrefsBlock.mdiBackground = c.value;
    HBRUSH brush = WndMdiBackgroundBrush();
    // A second call with the same setting must return the same handle, not another new brush.
    EXPECT_EQ(WndMdiBackgroundBrush(), brush) << "made once";
    HDC dc = GetDC(canvas);
    RECT r = {0, 0, 16, 8};
    FillRect(dc, &r, brush);
    ReleaseDC(canvas, dc);
    EXPECT_EQ(lvt::PixelAt(canvas, 0, 0), c.at00);
    EXPECT_EQ(lvt::PixelAt(canvas, 1, 0), c.at10);
    // 5 + 3 is even, as is 0 + 0, so in a pattern alternating both ways this pixel matches (0,0),
    // while (1,0) has the other colour.
    EXPECT_EQ(lvt::PixelAt(canvas, 5, 3), c.at00) << "the diagonal";
  }
  EXPECT_TRUE(lvt::SaveWindowPng(canvas, Shot("uihelpers_pattern.png")));
  // Holds because the preference is still 6 after the loop.
  EXPECT_EQ(WndPatternBrush(), WndMdiBackgroundBrush());
  DestroyWindow(canvas);
}

TEST_F(UiHelpers, TheCursorCacheHoldsSixtyFourAndLoadsTheRestEachTime) {
  // Runs before WndCursorCacheCreate, so a null cache must not stop the loading.
  EXPECT_NE(WndLoadCursorCached(1000), 0) << "no cache yet: loaded directly";
  ASSERT_EQ(WndCursorCacheCreate(), 1);
  EXPECT_EQ(CursorCache->count, 0);
  std::vector<HCURSOR> first;
  // Ids 1000 to 1063 fill all 64 entries in the order of the requests, which is why entry 63 holds
  // 1063 below.
  for (WORD id = 1000; id < 1064; id++)
    first.push_back(WndLoadCursorCached(id));
  EXPECT_EQ(CursorCache->count, 64);
  HCURSOR extra = WndLoadCursorCached(1064);
  EXPECT_NE(extra, 0) << "the 65th id is loaded uncached";
  EXPECT_EQ(CursorCache->count, 64);
  EXPECT_EQ(CursorCache->entry[63].id, 1063);
  // A full cache still answers for the ids it holds, with the handle it gave before.
  EXPECT_EQ(WndLoadCursorCached(1000), first[0]);
  EXPECT_EQ(WndLoadCursorCached(1064), extra);
  EXPECT_EQ(WndLoadCursorCached(CURSOR_UNCACHED_ID + 2511), LoadCursor(0, IDC_ARROW)) << "a system id";
  EXPECT_EQ(CursorCache->count, 64);
  WndFreeCursors();
  EXPECT_EQ(CursorCache->count, 0);
  EXPECT_EQ(CursorCache->entry[0].id, 0);
  // Freeing also makes the arrow current, so the cursor in use is not one the cache held.
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}

TEST_F(UiHelpers, TheZoomCursorFollowsShiftAndTheZoomMode) {
  ASSERT_EQ(WndCursorCacheCreate(), 1);
  // Shift reverses the mode: 0 zooms in and 1 zooms out without it, the other way round with it.
  const struct {
    short mode;
    bool shift;
    WORD cursor;
  } cases[] = {{0, false, CURSOR_ZOOMIN}, {0, true, CURSOR_ZOOMOUT}, {1, false, CURSOR_ZOOMOUT}, {1, true, CURSOR_ZOOMIN}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.shift ? " shift" : ""));
    ZoomToolOptions.mode = c.mode;
    if (c.shift)
      lvt::KeyDown(VK_SHIFT);
    // Shift has to be down during this call and is released before the next case, which would
    // otherwise start with it held.
    WndSetCursorByShift();
    if (c.shift)
      lvt::KeyUp(VK_SHIFT);
    EXPECT_EQ(GetCursor(), WndLoadCursorCached(c.cursor));
  }
  ZoomToolOptionsReset();
  /* The program's cursors side by side, for a look, placed by their hot
   * spots as makeshellui.py draws them. */
  const WORD ids[] = {10, 11, 12, 13, 14, 15, 36, 42, 44};
  // Entry i belongs to ids[i]. It serves to place the picture; no check compares it with the
  // cursor's own hot spot.
  const POINT hots[] = {{15, 15}, {3, 28}, {26, 25}, {2, 29}, {15, 15}, {12, 12}, {12, 12}, {2, 29}, {8, 24}};
  lvt::Pixels strip;
  // Nine cells of 40 pixels, each with a 32-pixel cursor inside a margin of 4.
  strip.w = 40 * 9;
  strip.h = 40;
  strip.px.assign((size_t)strip.w * strip.h, 0xC0C0C0);
  for (int i = 0; i < 9; i++) {
    HCURSOR c = WndLoadCursorCached(ids[i]);
    ASSERT_NE(c, 0) << ids[i];
    SetCursor(c);
    lvt::MouseMove(300, 300);
    // Two captures of the same screen, with and without the pointer, so that the differing pixels
    // are the cursor's own.
    lvt::Pixels s = lvt::ScreenPixels(true);
    lvt::Pixels plain = lvt::ScreenPixels(false);
    int changed = 0;
    // The 80-pixel square around (300,300) covers a 32-pixel cursor wherever its hot spot lies.
    for (int y = 260; y < 340; y++)
      for (int x = 260; x < 340; x++)
        changed += s.At(x, y) != plain.At(x, y);
    EXPECT_GT(changed, 20) << "cursor " << ids[i] << " draws something";
    POINT hot = hots[i];
    // The copy starts at the cursor's top left corner. For i = 1 with the hot spot (3,28) that is
    // (297,272) on the screen, copied to (44,4) in the strip.
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        strip.px[(size_t)(y + 4) * strip.w + i * 40 + 4 + x] = s.At(300 - hot.x + x, 300 - hot.y + y);
  }
  EXPECT_TRUE(lvt::SavePng(strip, Shot("uihelpers_cursors.png")));
}

TEST_F(UiHelpers, OutlinesAndTheRestoredRectangle) {
  HWND canvas = CreateWindow("UiHelperFrame", "", WS_POPUP | WS_VISIBLE, 100, 100, 40, 40, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  RECT r = {10, 10, 20, 20};
  HDC dc = GetDC(canvas);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP saved = CreateCompatibleBitmap(dc, 10, 10);
  HGDIOBJ old = SelectObject(mem, saved);
  // Keeps the still white 10 by 10 area inside r as the picture to restore later.
  BitBlt(mem, 0, 0, 10, 10, dc, 10, 10, SRCCOPY);
  // A bitmap can be selected into just one DC at a time, so it is taken out here before
  // WndRestoreRect needs it.
  SelectObject(mem, old);
  DeleteDC(mem);

  SelectObject(dc, GetStockObject(BLACK_PEN));
  WndDrawRectOutside(dc, &r);
  // r covers pixels 10 to 19, so an outline outside it lies on 9 and 20; (10,10) and (19,19)
  // inside and (21,21) beyond stay white.
  const struct {
    int x, y;
    COLORREF c;
  } outside[] = {{9, 9, kBlack},  {20, 9, kBlack},  {20, 20, kBlack}, {9, 20, kBlack},
                 {15, 9, kBlack}, {10, 10, kWhite}, {21, 21, kWhite}, {19, 19, kWhite}};
  for (const auto &p : outside)
    EXPECT_EQ(lvt::PixelAt(canvas, p.x, p.y), p.c) << p.x << "," << p.y;

  /* Mode -1 copies, 0 adds the outline, others also invert. */
  RECT whole = {0, 0, 40, 40};
  const struct {
    short mode;
    COLORREF inside, edge;
  } modes[] = {{-1, kWhite, kWhite}, {0, kWhite, kBlack}, {1, kBlack, kBlack}};
  for (const auto &m : modes) {
    SCOPED_TRACE(m.mode);
    FillRect(dc, &whole, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The grey block covers the probe at (13,13), so a mode that failed to copy the saved picture
    // would show.
    RECT mess = {12, 12, 16, 16};
    FillRect(dc, &mess, (HBRUSH)GetStockObject(GRAY_BRUSH));
    WndRestoreRect(m.mode, saved, dc, &r);
    EXPECT_EQ(lvt::PixelAt(canvas, 13, 13), m.inside);
    // (9,15) lies on the left side of the outer outline, drawn with the black pen selected
    // earlier. Mode 1 turns the white inside black.
    EXPECT_EQ(lvt::PixelAt(canvas, 9, 15), m.edge);
  }
  WndRestoreRect(1, 0, dc, &r); /* nothing without a bitmap */

  FillRect(dc, &whole, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ before = SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, before);
  before = GetCurrentObject(dc, OBJ_PEN);
  // The call returns the pen it replaced. Unlike the outer outline, this frame runs through
  // (10,10) and (20,20).
  EXPECT_EQ(WndDrawRectFrame(dc, &r, pen), before);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), before) << "the previous pen is back";
  EXPECT_EQ(lvt::PixelAt(canvas, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(lvt::PixelAt(canvas, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(lvt::PixelAt(canvas, 9, 9), kWhite);
  ReleaseDC(canvas, dc);
  // The pen may be deleted here because the frame call left it unselected.
  DeleteObject(pen);
  DeleteObject(saved);
  DestroyWindow(canvas);
}

} // namespace
