/* The status bar: the position readouts in every mode and unit (bounded),
 * the colour readouts, the layouts, a repeated message drawing nothing,
 * the refresh menu opened by a click, and the idle bar's picture. */
#include "docfixture.h"
#include "statusfixture.h"

#include "dlgrun.h"
#include "viewwnd.h"

#include <cstring>
#include <functional>

namespace {

class StatusBar : public StatusBarTest {};

TEST_F(StatusBar, PositionReadoutsInPixelsAndUnits) {
  RECT frame = {1, 2, 30, 40};
  const struct {
    short unit;
    int a, b;
    // The meaning depends on the mode: the angle in mode 1, the second corner's x in modes 3 and
    // 4, and the address of a RECT in mode 5.
    LPARAM c;
    int d;
    short mode;
    const char *text;
  } cases[] = {
      {UNIT_PIXELS, 82, 82, 0, 0, 0, "(72, 72)"},
      {UNIT_INCHES, 82, 82, 0, 0, 0, "(1.00, 1.00)"},
      {UNIT_PIXELS, 15, 15, 45, 1004, 1, "(5, 5) 45  degrees"},
      {UNIT_PIXELS, 15, 15, 12, 19, 3, "(5, 5)-(2, 9), W:4, H:5"},
      {UNIT_PIXELS, 13, 11, 13, 20, 4, "(3, 1)-(3, 10), L:10"},
      {UNIT_PIXELS, 11, 11, 20, 20, 4, "(1, 1)-(10, 10), L:10"},
      {UNIT_PIXELS, 11, 11, 12, 110, 4, "(1, 1)-(2, 100), L:100"},
      {UNIT_INCHES, 10, 10, 82, 154, 3, "(0.00, 0.00)-(1.00, 2.00), W:1.01, H:2.01"},
      {UNIT_PIXELS, 20, 30, (LPARAM)&frame, 0, 5, "(-9, -8)-(20, 30), X:10, Y:20"},
  };
  // Positions are shown relative to this origin, so 82 reads as 72, which at 72 pixels an inch is
  // 1.00 inch. Widths count both end pixels: 15 to 12 gives W:4, and 10 to 82 in inches gives 73 /
  // 72 = 1.01. A line's L is its longer side, so (1, 1) to (10, 10) gives 10 and not the diagonal.
  // In mode 5, X and Y are the distance from the frame's left and top edges to its right and
  // bottom edges less both origins' shift: 20 - 10 and 30 - 10.
  ViewRulerOriginX = ViewRulerOriginY = 10;
  StatusState->resolution = 72.0f;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    UnitsSetUnit(c.unit);
    StatusShowRect(c.a, c.b, c.c, c.d, c.mode);
    EXPECT_STREQ(StatusState->coordText, c.text);
  }
  // Mode -1 empties the readout.
  StatusShowRect(0, 0, 0, 0, -1);
  EXPECT_STREQ(StatusState->coordText, "");
}

TEST_F(StatusBar, LongUnitReadoutsAreCutToTheirField) {
  UnitsSetUnit(UNIT_POINTS);
  StatusState->resolution = 0.0f; /* taken as 0.01: 7,200 points a pixel */
  RECT big = {-32000, -32000, 32000, 32000};
  StatusShowRect(32000, 32000, (LPARAM)&big, 0, 5);
  EXPECT_EQ(strlen(StatusState->coordText), (size_t)STATUS_COORD_CHARS);
  // The start of the text survives and the end is cut: -32,000 pixels at 7,200 points each are
  // -230,400,000.
  EXPECT_EQ(std::string(StatusState->coordText).rfind("(-230400000.00, -230400000.00)-(", 0), 0u);
  StatusShowText("A direct text longer than the message field. "
                 "A direct text longer than the message field. "
                 "A direct text longer than the message field. "
                 "A direct text longer than the message field. "
                 "A direct text longer than the message field.");
  // The five sentences together exceed the message field, and exactly its capacity is kept.
  EXPECT_EQ(strlen(StatusState->messageText), (size_t)STATUS_MESSAGE_CHARS);
}

TEST_F(StatusBar, ColourReadouts) {
  const struct {
    short type, model, value;
    BYTE color[4];
    const char *text;
  } cases[] = {
      {2, 8, 77, {0, 0, 0, 0}, "Gray:77"},
      {4, 8, 0, {0, 0, 0, 0}, "Black"},
      {4, 8, 1, {0, 0, 0, 0}, "White"},
      {1, 8, 0, {255, 128, 0, 0}, "R:255, G:128, B:0"},
      {1, 9, 0, {90, 90, 90, 0}, "H:*, S:0%, B:35%"},
      {1, 9, 0, {255, 0, 0, 0}, "H:0\260, S:100%, B:100%"},
      {1, 10, 0, {255, 255, 255, 0}, "H:*, L:100%, S:0%"},
      {11, 11, 0, {255, 128, 0, 0}, "C:100%, M:50%, Y:0%, K:0%, Ink:150%"},
      {3, 8, 17, {10, 20, 30, 0}, "R:10, G:20, B:30 [17]"},
  };
  // The same bytes read differently by type and model: 255, 128 is red and green in the RGB row
  // but 100% and 50% in the ink row, where Ink adds up the four shares to 150%. Equal components
  // have no hue, which shows as a star, and 90 of 255 gives a brightness of 35%. The value counts
  // for the gray, black-and-white and palette rows.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    StatusColorReadout r{};
    r.value = c.value;
    memcpy(r.color, c.color, 4);
    r.model = c.model;
    r.imageType = c.type;
    r.x = 5;
    r.y = 6;
    StatusShowColor(&r);
    EXPECT_STREQ(StatusState->colorText, c.text);
    // Showing a colour also fills the position readout, including its two trailing blanks.
    EXPECT_STREQ(StatusState->coordText, "(5, 6)  ");
  }
}

TEST_F(StatusBar, MessagesSwitchLayoutsAndARepeatedIdDrawsNothing) {
  EXPECT_EQ(StatusState->layout, STATUS_LAYOUT_IDLE);
  StatusShowText(MAKEINTRESOURCE(1231));
  // Lets pending painting finish, so that nothing left over repaints the cell once it has been
  // blackened below.
  lvt::RunUntilIdle();
  EXPECT_EQ(StatusState->layout, STATUS_LAYOUT_MESSAGE);
  EXPECT_STREQ(StatusState->messageText, "Press F1 for help; F5 through F8 to move");
  /* Paint over the message cell: a second show of the same id leaves it. */
  int x = StatusState->cellRight[1] + StatusState->textX + 2;
  HDC dc = GetDC(AppStatusWindow);
  RECT r = {x - 2, 0, StatusState->width, StatusState->height};
  FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(AppStatusWindow, dc);
  StatusShowText(MAKEINTRESOURCE(1231));
  // Any redrawing of the cell would have replaced the black.
  EXPECT_EQ(lvt::PixelAt(AppStatusWindow, x, StatusState->height / 2), RGB(0, 0, 0));
  EXPECT_EQ(lvt::PixelAt(AppStatusWindow, x + 40, StatusState->height / 2), RGB(0, 0, 0));
  /* Inside a dialog the hint names F2. */
  DlgSetModalDepth(1);
  // The id is the same as the one already shown, yet the text has to change, so the repeat must
  // not be judged by the id alone. The depth and the slot are global and are put back below for
  // later tests.
  ModalSlot[0].dialog = GetActiveWindow();
  StatusShowText(MAKEINTRESOURCE(1231));
  EXPECT_STREQ(StatusState->messageText, "Press F1 for Help; F2 to resize; F5 through F8 to move");
  ModalSlot[0].dialog = 0;
  DlgSetModalDepth(0);
  // A null text ends the message and brings the idle layout back.
  StatusShowText(nullptr);
  EXPECT_EQ(StatusState->layout, STATUS_LAYOUT_IDLE);
  EXPECT_STREQ(StatusState->messageText, "Free: ");
}

/* The bar's procedure with the menu loop's idle turns answered: each turn
 * takes the next step, Esc when none is left. */
std::vector<std::function<void()>> gMenuSteps;
std::vector<HMENU> gPopups;
WNDPROC gBarProc;
LRESULT CALLBACK SteppedBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only noted here; the message still goes on to the bar's own procedure. Its wParam is the
  // handle of the menu about to open.
  if (message == WM_INITMENUPOPUP)
    gPopups.push_back((HMENU)wParam);
  // The menu loop sends this to the owner when it has no input waiting. It runs inside the test's
  // own call, so keys can be supplied only from here, and the final Esc keeps the loop from
  // waiting forever.
  if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
    if (gMenuSteps.empty()) {
      lv::InputKey(VK_ESCAPE, true, 0);
      lv::InputKey(VK_ESCAPE, false, 0);
    } else {
      auto step = gMenuSteps.front();
      // Removed before it runs, so an idle turn during the step would take the next one and not
      // repeat it.
      gMenuSteps.erase(gMenuSteps.begin());
      step();
    }
    return 0;
  }
  return CallWindowProc(gBarProc, hwnd, message, wParam, lParam);
}

TEST_F(StatusBar, AClickOnTheRefreshCellOpensTheRefreshMenuOnRelease) {
  // Keeps the bar's own procedure for SteppedBar to call; the last line of the test puts it back.
  gBarProc = SetWindowProc(AppStatusWindow, SteppedBar);
  gPopups.clear();
  // The first Down selects the first item and the second Down the second; Return in the next idle
  // turn chooses it.
  gMenuSteps = {[] {
                  for (int i = 0; i < 2; i++) {
                    lv::InputKey(VK_DOWN, true, 0);
                    lv::InputKey(VK_DOWN, false, 0);
                  }
                },
                [] {
                  lv::InputKey(VK_RETURN, true, 0);
                  lv::InputKey(VK_RETURN, false, 0);
                }};
  StatusShowText(MAKEINTRESOURCE(1231));
  lvt::RunUntilIdle();
  ASSERT_EQ(StatusState->layout, STATUS_LAYOUT_MESSAGE);
  // The middle of the fourth cell, which lies between the right edges of the third and fourth.
  int x = (StatusState->cellRight[2] + StatusState->cellRight[3]) / 2;
  POINT p = OnBar(x, StatusState->height / 2);
  lvt::MouseMove(p.x, p.y);
  lvt::MouseDown(MK_LBUTTON);
  // The press alone ends the message layout, but it opens no menu and leaves the setting as it
  // was.
  EXPECT_EQ(StatusState->layout, STATUS_LAYOUT_IDLE);
  EXPECT_TRUE(gPopups.empty());
  EXPECT_EQ(PrefsSettings.refresh, 1);
  // The whole menu loop runs within this call, so the choice has been made when it returns.
  lvt::MouseUp(MK_LBUTTON);
  ASSERT_EQ(gPopups.size(), 1u);
  EXPECT_EQ(gPopups[0], GetSubMenu(StatusState->menu, 4));
  EXPECT_EQ(PrefsSettings.refresh, 0); /* the second item: refresh off */
  EXPECT_FALSE(AppMenuActive);
  EXPECT_EQ(GetCapture(), (HWND)0);
  SetWindowProc(AppStatusWindow, gBarProc);
}

TEST_F(StatusBar, UnitsAndChannelsFromTheBarsCommands) {
  TestDocs docs;
  HWND rulers = docs.Window(docs.Make(DOC_GRAY)), plain = docs.Window(docs.Make(DOC_GRAY));
  LPVIEWRECORD v = ViewLock(rulers);
  // The only difference between the two views, so it alone decides which of them follows the unit
  // command.
  v->rulersShown = 1;
  ViewUnlock(rulers);
  SendMessage(AppStatusWindow, WM_COMMAND, 36883, 0);
  EXPECT_EQ(UiSettings.unit, 3);
  EXPECT_EQ(UnitsCurrent(), UNIT_POINTS);
  EXPECT_EQ(ViewGetInfo(rulers, 13), UNIT_POINTS) << "a view with rulers takes the unit";
  EXPECT_EQ(ViewGetInfo(plain, 13), 0) << "a view without rulers keeps its own";
  ViewWnd.active = docs.Window(docs.Make(DOC_RGB));
  SendMessage(AppStatusWindow, WM_COMMAND, 5143, 0);
  EXPECT_EQ(StatusStandins.channel, 3);
  // Called directly with the frame window, where the channel before came through the bar's command
  // message.
  CmdSelectChannel(frame_, 5149);
  EXPECT_EQ(StatusStandins.channel, 14);
}

TEST_F(StatusBar, TheIdleBarShowsItsSixCells) {
  StatusShowRect(12, 34, 0, 0, 0);
  lvt::Pixels px = lvt::WindowPixels(AppStatusWindow);
  ASSERT_EQ(px.h, StatusBarHeight);
  std::string dir = ::testing::TempDir();
  // The picture is saved for viewing only; the checks below read the pixels in memory.
  ASSERT_TRUE(lvt::SavePng(px, dir + "/status_idle.png"));
  /* The top line is black, the faces light gray, the memory circle green. */
  EXPECT_EQ(px.At(10, 0), 0x000000u);
  EXPECT_EQ(px.At(StatusState->cellRight[0] + 1, StatusState->height - 2), 0x808080u);
  // The sixth cell starts at the fifth one's right edge, and the circle's centre lies half a font
  // height past the text margin.
  int cx = StatusState->cellRight[4] + StatusState->textX + StatusState->fontHeight / 2;
  EXPECT_EQ(px.At(cx, StatusState->textY + StatusState->fontHeight / 2), 0x00FF00u);
}

} // namespace
