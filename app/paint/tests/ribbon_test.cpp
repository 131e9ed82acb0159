/* The Tool Ribbon and the helpers every page shares: the field checks
 * with their messages and ranges (units and the printed bounds of 2011),
 * list filling with a skipped entry, the line-up of a row of controls,
 * the ribbon window's layout, toggle and page switch, the popups of the
 * squares (opened only beyond 8 pixels), the commands the ribbon keeps
 * for itself and "&Save Options" writing one tool's key. */
#include "dlgfixture.h"

#include "bufstore.h"
#include "kvui.h"
#include "paint.h"
#include "seltools.h"
#include "ribbon.h"
#include "toolopts.h"
#include "toolpal.h"
#include "uisettings.h"
#include "units.h"

#include "internal/input.h"

#include <cmath>
#include <string>

namespace {

/* A parent with the controls of one value row and a list. */
class RibbonFieldTest : public DialogTest {
protected:
  // Builds the child page whose ids the tests hand to the Ribbon helpers: edit 71, slider 151 and
  // list 83. The helpers find the controls by these numbers, so changing an id here means changing
  // it in each call. The slider's 1..100 matches the range the spin test passes.
  void SetUp() override {
    DialogTest::SetUp();
    page_ = CreateWindow("DialogTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 60, frame_, 0, 0, nullptr);
    edit_ = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, page_, (HMENU)71, 0, nullptr);
    slider_ = CreateWindow("KVSlider", "", WS_CHILD | WS_VISIBLE, 80, 10, 100, 20, page_, (HMENU)151, 0, nullptr);
    list_ = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 200, 10, 120, 200, page_,
                         (HMENU)83, 0, nullptr);
    ASSERT_TRUE(edit_ && slider_ && list_);
    SETSLIDERRANGE(slider_, 1, 100);
    // The display unit is shared by the whole process, so it is set before each test and again in
    // TearDown; otherwise the float test, which switches to inches, would leak into its
    // neighbours.
    UnitsSetUnit(UNIT_PIXELS);
  }
  void TearDown() override {
    UnitsSetUnit(UNIT_PIXELS);
    DialogTest::TearDown();
  }
  void Type(const char *text) { SetWindowText(edit_, text); }
  // CB_GETLBTEXT takes no buffer size, so an entry must fit in 64 bytes with its terminator. The
  // buffer starts empty, so an index past the end gives "" instead of stray bytes.
  std::string ListEntry(int i) {
    char text[64] = "";
    SendMessage(list_, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
    return text;
  }
  HWND page_ = 0, edit_ = 0, slider_ = 0, list_ = 0;
};

// Each case starts from a stored 7 and a slider at 40, so those two numbers in the table mean
// "untouched". A refused number still moves the slider to the nearest bound: "150" leaves 7 stored
// but puts the slider at 100, and "abc" puts it at 1. With reset, the default 10 goes to the
// store, the slider and the field, and the message still appears.
TEST_F(RibbonFieldTest, TheSpinCheckStoresOnlyNumbersInRange) {
  const char *kNumber = "Invalid number. [I003]";
  const char *kRange = "The value must be within range (1..100). [M004]";
  struct Case {
    const char *what, *text;
    BOOL reset, report;
    short stored, slider;
    const char *box;  /* null: none */
    const char *after;
  } cases[] = {
      {"an empty field is left alone", "", FALSE, TRUE, 7, 40, nullptr, ""},
      {"a number in range", "55", FALSE, TRUE, 55, 55, nullptr, "55"},
      {"blanks around a number", " 3 ", FALSE, TRUE, 3, 3, nullptr, " 3 "},
      {"letters", "abc", FALSE, TRUE, 7, 1, kNumber, "abc"},
      {"above the range", "150", FALSE, TRUE, 7, 100, kRange, "150"},
      {"below, silently", "-5", FALSE, FALSE, 7, 1, nullptr, "-5"},
      {"reset puts the default back", "150", TRUE, TRUE, 10, 10, kRange, "10"},
  };
  for (const Case &c : cases) {
    short stored = 7;
    SETSLIDERPOS(slider_, 0, 40, 0);
    Type(c.text);
    // Focus is parked on the frame first, so finding it on the edit afterwards proves that the
    // check moved it.
    SetFocus(frame_);
    // Emptying the list of shown boxes makes the later look at the last box speak for this call
    // alone.
    Shown().clear();
    RibbonCheckSpinField(page_, 71, 151, 1, 100, 10, &stored, c.reset, c.report);
    EXPECT_EQ(stored, c.stored) << c.what;
    EXPECT_EQ(GETSLIDERPOS(slider_, 0), c.slider) << c.what;
    // A dash stands for "no box" on both sides, which keeps a null pointer out of the string
    // comparison.
    EXPECT_EQ(Shown().empty() ? std::string("-") : LastBoxText(), c.box ? c.box : "-") << c.what;
    char text[32];
    GetWindowText(edit_, text, sizeof text);
    EXPECT_STREQ(text, c.after) << c.what;
    if (c.box && !c.reset) {
      EXPECT_EQ(GetFocus(), edit_) << c.what << ": the field takes the focus";
    }
  }
}

// Runs the same text through two checks that report differently. The field check tells a
// non-number from a value out of range, while the check before a stroke answers both with the
// range message. The long case is "000000000000012": fourteen characters of it end in the 1, so
// the value read is 1 and not 12.
TEST_F(RibbonFieldTest, IntegerChecksAndTheButtonDownCheck) {
  struct Case {
    const char *what, *text;
    BOOL isSigned;
    short result, stroke;
    const char *box, *strokeBox;
    short out;
  } cases[] = {
      {"in range", "12", TRUE, 1, 1, "-", "-", 12},
      {"empty counts as not a number, but a stroke shows the range", "", TRUE, 0, 0,
       "Invalid number. [I003]", "The value must be within range (0..50). [M004]", 0},
      {"a sign where none is read", "-3", FALSE, 0, 0, "Invalid number. [I003]",
       "The value must be within range (0..50). [M004]", 0},
      {"out of range", "51", TRUE, 0, 0, "The value must be within range (0..50). [M004]",
       "The value must be within range (0..50). [M004]", 0},
      {"fifteen characters are cut to fourteen", "000000000000012", TRUE, 1, 1, "-", "-", 1},
  };
  for (const Case &c : cases) {
    // The result is compared only where the check succeeds, so the out column of the refused rows
    // is just a filler.
    short out = -1;
    Type(c.text);
    Shown().clear();
    EXPECT_EQ(RibbonCheckIntField(page_, 71, 0, 50, c.isSigned, TRUE, &out), c.result) << c.what;
    EXPECT_EQ(Shown().empty() ? std::string("-") : LastBoxText(), c.box) << c.what;
    if (c.result) {
      EXPECT_EQ(out, c.out) << c.what;
    }
    Shown().clear();
    EXPECT_EQ(RibbonCheckFieldBeforeStroke(page_, 71, 0, 50), c.stroke) << c.what;
    EXPECT_EQ(Shown().empty() ? std::string("-") : LastBoxText(), c.strokeBox) << c.what;
  }
  // While this flag is set the check still fails on "x" but opens no box. The flag lives in the
  // shared ribbon state, so it is put back by hand at the end of the test.
  RibbonState.switching = TRUE;
  Type("x");
  Shown().clear();
  short out = 0;
  EXPECT_EQ(RibbonCheckIntField(page_, 71, 0, 50, TRUE, TRUE, &out), 0);
  EXPECT_TRUE(Shown().empty()) << "no message while the ribbon switches pages";
  RibbonState.switching = FALSE;
}

// Text is read in the given unit and handed back in pixels at 72 per inch: 4.5 inches become 324.
// 1000 inches would be 72000 pixels, which is cut to 32000 and accepted, whereas a value below the
// minimum is refused. A refused number is still written out (0 inches gives 0, half a pixel gives
// 0.5); only text that is no number leaves the -1 in place.
TEST_F(RibbonFieldTest, FloatFieldsAreKeptInPixels) {
  struct Case {
    const char *what;
    short unit;
    const char *text;
    short result;
    float pixels;
    const char *box;
  } cases[] = {
      {"4.5 inches at 72 per inch", UNIT_INCHES, "4.5", 1, 324.0f, "-"},
      {"a width past 32000 pixels is cut to it", UNIT_INCHES, "1000", 1, 32000.0f, "-"},
      {"0 inches: the bounds in inches, rounded inward", UNIT_INCHES, "0", 0, 0.0f,
       "The value must be within range (0.02..444.44). [F013]"},
      {"not a number", UNIT_INCHES, "four", 0, -1.0f, "Invalid number. [I003]"},
      {"pixels are whole", UNIT_PIXELS, "0.5", 0, 0.5f, "The value must be within range (1..32000). [M004]"},
      {"pixels in range", UNIT_PIXELS, "12.9", 1, 12.9f, "-"},
  };
  for (const Case &c : cases) {
    UnitsSetUnit(c.unit);
    Type(c.text);
    Shown().clear();
    // No case expects a negative size as a converted value, so a -1 that survives the call shows
    // that nothing was written.
    float pixels = -1.0f;
    EXPECT_EQ(RibbonCheckFloatField(page_, 71, TRUE, 72.0f, &pixels, 1.0f, 32000.0f, c.unit), c.result) << c.what;
    EXPECT_NEAR(pixels, c.pixels, 0.01) << c.what;
    EXPECT_EQ(Shown().empty() ? std::string("-") : LastBoxText(), c.box) << c.what;
    EXPECT_EQ(UnitsCurrent(), c.unit) << c.what << ": the unit is restored";
  }
  // The printed bounds must themselves be acceptable values, so the low one is rounded up and the
  // high one down, to hundredths. One pixel is 1/72 = 0.0139 inch: 0.02 as a low bound, 0.01 as a
  // high one. The negative row shows that the high rounding cuts towards zero, since -1.239 gives
  // -1.23 and not -1.24.
  const struct {
    float value, low, high;
  } rounding[] = {{1.0f / 72, 0.02f, 0.01f}, {1.0f, 1.0f, 1.0f}, {-1.239f, -1.23f, -1.23f}, {444.444f, 444.45f, 444.44f}};
  for (const auto &r : rounding) {
    EXPECT_NEAR(RibbonRoundLow(r.value), r.low, 1e-4) << r.value;
    EXPECT_NEAR(RibbonRoundHigh(r.value), r.high, 1e-4) << r.value;
  }
}

// The index to select counts in the full id array, before the skip. With five ids, entry 2 left
// out and entry 4 wanted, the wanted string lands at list position 3, and that position must be
// selected.
TEST_F(RibbonFieldTest, ListsSkipOneEntryAndSelectByTheirOwnIndex) {
  WORD ids[RIBBON_LIST_MAX];
  const struct {
    short kind, count;
  } kinds[] = {{0, 5}, {2, 3}, {3, 3}, {9, 8}, {10, 4}, {11, 3}, {5, 0}};
  // Kind 5 has no strings and reports 0, so a caller can tell an unknown or empty kind by its
  // count.
  for (const auto &k : kinds)
    EXPECT_EQ(RibbonListStringIds(k.kind, ids), k.count) << k.kind;

  RibbonListStringIds(0, ids);
  EXPECT_EQ(RibbonFillListFromStrings(page_, 83, ids, 5, 4, 2), 1);
  ASSERT_EQ(SendMessage(list_, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(ListEntry(0), "Opacity");
  EXPECT_EQ(ListEntry(1), "Rate of Flow");
  EXPECT_EQ(ListEntry(2), "Spacing");
  EXPECT_EQ(ListEntry(3), "Stroke Length");
  EXPECT_EQ(SendMessage(list_, CB_GETCURSEL, 0, 0), 3) << "the fourth entry added";

  // Filling again gives five entries, not nine, so the helper empties the list before it adds.
  EXPECT_EQ(RibbonFillListFromStrings(page_, 83, ids, 5, 1, RIBBON_NO_SKIP), 1);
  EXPECT_EQ(SendMessage(list_, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(list_, CB_GETCURSEL, 0, 0), 1);

  // Twenty ids overrun the limit: the list stops at 15 entries, the call returns 0 and no entry is
  // selected, although the wanted entry 3 was among those added.
  WORD many[20];
  for (WORD &id : many)
    id = 5551;
  EXPECT_EQ(RibbonFillListFromStrings(page_, 83, many, 20, 3, RIBBON_NO_SKIP), 0);
  EXPECT_EQ(SendMessage(list_, CB_GETCOUNT, 0, 0), 15);
  EXPECT_EQ(SendMessage(list_, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing selected";
}

// The first control is the anchor and stays; each later one starts one pixel before the previous
// right edge, so neighbours share a border. From left 20 and width 24 the row runs 43, 72, 89. The
// starting positions are deliberately out of order, so the result can come only from the widths
// and the order of ids.
TEST_F(RibbonFieldTest, LiningUpPlacesEachControlOnThePreviousEdge) {
  HWND buttons[4];
  const int lefts[4] = {20, 100, 60, 200}, widths[4] = {24, 30, 18, 24};
  for (int i = 0; i < 4; i++)
    buttons[i] = CreateWindow("Button", "", WS_CHILD | WS_VISIBLE, lefts[i], 30 + i, widths[i], 16, page_,
                              (HMENU)(31 + i), 0, nullptr);
  // Gives the left edge in page coordinates and the width. GetWindowRect answers in screen
  // coordinates, hence the conversion.
  auto Place = [&](int i) {
    RECT r;
    GetWindowRect(buttons[i], &r);
    POINT p = {r.left, r.top};
    ScreenToClient(page_, &p);
    return std::pair<int, int>(p.x, r.right - r.left);
  };
  RibbonLineUpControls(page_, 31, 34, 4, 0, TRUE);
  int right = 20 + 24;
  for (int i = 1; i < 4; i++) {
    EXPECT_EQ(Place(i).first, right - 1) << "shared border " << i;
    EXPECT_EQ(Place(i).second, widths[i]) << "size kept " << i;
    right = Place(i).first + widths[i];
  }
  // Moving the third button far away first makes sure that its new place, 48, comes from the
  // second call and not from the first.
  MoveWindow(buttons[2], 300, 32, widths[2], 16, TRUE);
  RibbonLineUpControls(page_, 31, 33, 2, 5, TRUE);
  EXPECT_EQ(Place(2).first, 20 + 24 - 1 + 5) << "one control after the anchor, with the gap";
  EXPECT_EQ(Place(3).first, 20 + 24 - 1 + 30 - 1 + 18 - 1) << "the others stay";
}

/* The ribbon over the test frame with a page procedure that records
 * what reaches it. */
struct PageLog {
  int commands = 0, idles = 0, initMenus = 0;
  WORD lastCommand = 0;
};
// A page procedure gets no pointer to the test, so its record has to be global. SetUp clears it,
// and a test that needs fresh counts clears it again.
PageLog gPage;
// Stands in for a real page procedure and claims commands by returning TRUE, so a command that
// raises no count was kept by the ribbon.
BOOL CALLBACK LoggingPage(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_COMMAND:
    gPage.commands++;
    gPage.lastCommand = (WORD)wParam;
    return TRUE;
  case WM_INITMENU:
    // Only a message without a menu handle is counted: that is how the ribbon asks its page for a
    // popup. Windows puts the handle in wParam when a real menu is about to open.
    if (!wParam)
      gPage.initMenus++;
    return FALSE;
  case WM_ENTERIDLE:
    // An open menu runs its own message loop and sends this message when it falls idle. The
    // injected Escape closes the popup; without it the SendMessage that opened the menu would
    // never return to the test.
    gPage.idles++;
    lv::InputKey(VK_ESCAPE, true, 0);
    lv::InputKey(VK_ESCAPE, false, 0);
    return TRUE;
  default: return FALSE;
  }
}

/* The dodge and burn page is not built here: the empty frame page. */
constexpr short kDodgeSlot = 16;

class RibbonWindowTest : public DialogTest {
protected:
  // The tool's class, slot and id are set before the slot is loaded, and all of that before the
  // ribbon is created, because the ribbon picks its page from the current tool. The panel setting
  // starts at 1 so that the first toggle hides the ribbon.
  void SetUp() override {
    DialogTest::SetUp();
    VmInit();
    AppInitToolDefaults();
    UsePrivate("[UI]\n");
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ToolCurrent.toolClass = TOOL_CLASS_PAINTING;
    ToolClassTable[TOOL_CLASS_PAINTING].current = kDodgeSlot;
    ToolCurrent.tool = TOOL_DODGE_BURN;
    ToolLoadSlot();
    gPage = PageLog{};
    UiSettings.showPanel = 1;
    ASSERT_EQ(RibbonCreate(frame_, TRUE), 1);
    RibbonShow();
    lvt::RunUntilIdle();
  }
  // The ribbon goes before the memory manager and the frame it was built on, in the reverse of the
  // order in SetUp.
  void TearDown() override {
    RibbonDestroy();
    VmShutdown();
    DialogTest::TearDown();
  }
  int ClientTop() {
    RECT r;
    GetWindowRect(client_, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(frame_, &p);
    return p.y;
  }
};

// Recomputes the layout from the section rectangles instead of fixing pixel numbers, so the test
// holds for other screen widths. Hiding the ribbon destroys its window, and the client area has to
// move up to 0 and come back down when it is shown again.
TEST_F(RibbonWindowTest, TheRibbonSpansTheScreenAboveTheClient) {
  HWND ribbon = RibbonState.window;
  ASSERT_NE(ribbon, 0);
  RECT r;
  GetWindowRect(ribbon, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXFULLSCREEN));
  ASSERT_EQ(RibbonState.sectionCount, 4) << "the dodge and burn page's four sections";
  const RECT &first = RibbonState.sections[0], &last = RibbonState.sections[3];
  EXPECT_EQ(RibbonState.sections[1].left, first.right) << "sections chained";
  EXPECT_EQ(last.right, RibbonState.width) << "the last one reaches the ribbon's width";
  EXPECT_EQ(RibbonShownHeight(), last.bottom - last.top + 1);
  EXPECT_EQ(ClientTop(), RibbonShownHeight());
  // Two pixels go to the section's borders. Two large squares of 34 need 68 of what remains,
  // otherwise squares of 26 are used. The rest is split into three equal gaps, left, between and
  // right: an inner width of 80 would give gaps of 4.
  const int inner = first.right - first.left - 2;
  const int size = inner >= 68 ? 34 : 26;
  EXPECT_EQ(RibbonState.largeIcons, inner >= 68);
  EXPECT_EQ(RibbonState.squares[0].right - RibbonState.squares[0].left, size);
  const int gap = (inner - 2 * size) / 3;
  EXPECT_EQ(RibbonState.squares[0].left, first.left + 1 + gap);
  EXPECT_EQ(RibbonState.squares[1].left, RibbonState.squares[0].right + gap);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(ribbon, RIBBON_RIGHT_BUTTON)));
  RECT help;
  GetWindowRect(GetDlgItem(ribbon, RIBBON_HELP_BUTTON), &help);
  EXPECT_EQ(help.right - help.left, size) << "the help button sits under the left square";

  RibbonToggle();
  EXPECT_EQ(RibbonState.window, 0);
  EXPECT_EQ(RibbonShownHeight(), 0);
  EXPECT_EQ(UiSettings.showPanel, 0);
  EXPECT_EQ(ClientTop(), 0);
  RibbonToggle();
  ASSERT_NE(RibbonState.window, 0);
  EXPECT_EQ(UiSettings.showPanel, 1);
  EXPECT_EQ(ClientTop(), RibbonShownHeight());
}

TEST_F(RibbonWindowTest, ATrackedSquareOpensItsPopupOnlyBeyondEightPixels) {
  HWND ribbon = RibbonState.window;
  // The procedure is swapped after the ribbon was built, so the layout is that of the real page
  // and only later messages reach the log.
  RibbonState.page = LoggingPage;
  const RECT sq = RibbonState.squares[0];
  const int x = (sq.left + sq.right) / 2, y = (sq.top + sq.bottom) / 2;
  SendMessage(ribbon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
  EXPECT_EQ(gPage.initMenus, 1) << "the page is asked for its popup";
  EXPECT_TRUE(RibbonState.tracking);
  EXPECT_EQ(RibbonState.pressed, 0) << "the square is inverted";
  // Both axes move by 8, which is over 11 pixels in a straight line, and still nothing opens: each
  // axis is compared by itself. The next move changes y alone, by 9.
  SendMessage(ribbon, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x + 8, y - 8));
  EXPECT_EQ(gPage.idles, 0) << "8 pixels: no popup yet";
  EXPECT_TRUE(RibbonState.tracking);
  SendMessage(ribbon, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x, y + 9));
  EXPECT_GE(gPage.idles, 1) << "9 pixels: the popup opened";
  EXPECT_FALSE(RibbonState.tracking);
  EXPECT_EQ(RibbonState.pressed, -1);
  // Capture must be given up with the popup, or later mouse input would keep going to the ribbon.
  EXPECT_EQ(GetCapture(), 0);

  gPage = PageLog{};
  SendMessage(ribbon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(sq.right + 200, y));
  EXPECT_FALSE(RibbonState.tracking) << "a press outside the squares";
}

TEST_F(RibbonWindowTest, TheRibbonKeepsItsOwnCommands) {
  HWND ribbon = RibbonState.window;
  RibbonState.page = LoggingPage;
  MSG m;
  // Commands already waiting for the frame are thrown away, so the message found below can only be
  // the one the ribbon passes on. It is posted, not sent, which is why the queue is searched.
  while (PeekMessage(&m, frame_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  SendMessage(ribbon, WM_COMMAND, 24667, 0);
  EXPECT_EQ(gPage.commands, 0) << "a View command is not the page's";
  ASSERT_TRUE(PeekMessage(&m, frame_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 24667u);

  ToolFieldsChecked = TRUE;
  HWND help = GetDlgItem(ribbon, RIBBON_HELP_BUTTON);
  // The control id travels in wParam, the window in the low half of lParam and the notification in
  // the high half. The help button's handle merely fills the window's place.
  SendMessage(ribbon, WM_COMMAND, 71, MAKELONG(help, EN_CHANGE));
  EXPECT_FALSE(ToolFieldsChecked) << "any change in the ribbon asks for the check again";
  EXPECT_EQ(gPage.lastCommand, 71);

  // The flag runs opposite to what the command's name suggests: the crosshair command clears it
  // and checks the menu entry, the tool icon command sets it and removes the check.
  SendMessage(ribbon, WM_COMMAND, RIBBON_CMD_CROSSHAIR, 0);
  EXPECT_FALSE(ToolPreciseCursor);
  EXPECT_EQ(GetMenuState(RibbonState.menu, RIBBON_CMD_CROSSHAIR, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  SendMessage(ribbon, WM_COMMAND, RIBBON_CMD_TOOLICON, 0);
  EXPECT_TRUE(ToolPreciseCursor);
  EXPECT_EQ(GetMenuState(RibbonState.menu, RIBBON_CMD_CROSSHAIR, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(Bytes(progDir_ + "/LUMIVEX.INI").find("ToolIcon"), std::string::npos)
      << "the cursor choice waits for Save Options";

  const int before = gPage.commands;
  SendMessage(ribbon, WM_COMMAND, RIBBON_SAVE_OPTIONS, 0);
  EXPECT_EQ(gPage.commands, before);
  const std::string ini = Bytes(progDir_ + "/LUMIVEX.INI");
  // The key is numbered by the tool's slot, 16 here. Keys of other slots must be absent, as saving
  // writes the current tool only.
  EXPECT_NE(ini.find("Tool16="), std::string::npos) << ini;
  for (const char *other : {"Tool7=", "Tool9=", "Tool10=", "Tool14=", "Tool0="})
    EXPECT_EQ(ini.find(other), std::string::npos) << other;

  EXPECT_TRUE(RibbonEmptyPageProc(ribbon, WM_COMMAND, IDOK, 0)) << "the empty page's fields are always good";
  EXPECT_FALSE(RibbonEmptyPageProc(ribbon, WM_COMMAND, 101, 0));
}

TEST_F(RibbonWindowTest, AToolChangeRebuildsTheShownRibbonForItsPage) {
  HWND old = RibbonState.window;
  // ToolOnChange takes the tool that was left and reads the new one from ToolCurrent, so the old
  // id is saved before it is overwritten.
  short prev = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_ZOOM;
  ToolOnChange(prev);
  ASSERT_NE(RibbonState.window, 0);
  EXPECT_NE(RibbonState.window, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(RibbonState.page, RibbonPageOf(485)->proc);
  EXPECT_GT(RibbonShownHeight(), 0) << "a page without sections is as tall as its template";
  EXPECT_EQ(RibbonPageOf(326)->proc, (RIBBONPAGEPROC)WandPageProc) << "the wand's own page";
  EXPECT_EQ(RibbonPageOf(9999)->tmpl, RIBBON_EMPTY_PAGE) << "pages not built show the empty page";
  EXPECT_EQ(RibbonPageOf(9999)->proc, RibbonEmptyPageProc);
}

} // namespace
