/* Rotate By Degree and its dialog 420: the checks of the angle, the
 * signed angle of a choice, whole images turned by quarter and half turns
 * against netpbm's pamflip, a selection turned with Undo and Redo, and an
 * angle of 200 clockwise applied as -160. */
#include "xformframe.h"

#include "appinstance.h"

#include "editfixture.h"

namespace {

// The tests run XformRotateByDegree on documents the fixture opens, with its dialog answered by
// code instead of a user. The answer has to be stored before the command starts, because the
// dialog appears and closes inside that one call. Results are read back from the document record,
// its image or its floating selection, then compared with pamflip or with corners recomputed by
// XformRotateCorners. XformContext, XformRotateChoice and the quality preference are globals that
// outlive a test, so SetUp gives them known values each time.
class RotateCommandTest : public EditDialogTest {
protected:
  void SetUp() override {
    EditDialogTest::SetUp();
    XformContext = XFORMCONTEXT{};
    XformRotateChoice = {90, XFORM_ID_CW};
    PrefsBlock.quality = RES_QUALITY_GOOD;
    caption = "Rotate";
  }

  /* Dialog 420's answer: the angle's text and the direction, then OK. */
  static void Answer(const char *text, int direction) {
    // The lambda copies the pointer and not the characters, so the text must live until the dialog
    // has run; string literals do.
    answer = [text, direction](HWND dialog) {
      SetDlgItemText(dialog, XFORM_ID_ANGLE, text);
      SendMessage(dialog, WM_COMMAND, direction, 0);
      // OK is posted while the direction is sent: the direction is set at once, and OK waits in
      // the queue until this callback has returned.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
  }
};

// Two checks are told apart by their messages. Text that is no whole number gives I003, while a
// number outside 1..359 gives M004, so "-5" is parsed first and then fails the range. Leading
// blanks are accepted, trailing letters are not.
TEST_F(RotateCommandTest, TheDialogRefusesWhatIsNotAnAngle) {
  struct Case {
    const char *text;
    BOOL accepted;
    const char *message;
  };
  const Case cases[] = {{"abc", FALSE, "Invalid number. [I003]"},
                        {"", FALSE, "Invalid number. [I003]"},
                        {"12x", FALSE, "Invalid number. [I003]"},
                        {"0", FALSE, "The value must be within range (1..359). [M004]"},
                        {"360", FALSE, "The value must be within range (1..359). [M004]"},
                        {"-5", FALSE, "The value must be within range (1..359). [M004]"},
                        {"1", TRUE, ""},
                        {" 359", TRUE, ""}};
  for (const Case &c : cases) {
    HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(XFORM_DLG_ROTATE), frame_, (DLGPROC)XformRotateDlgProc);
    ASSERT_NE(dialog, 0);
    SetDlgItemText(dialog, XFORM_ID_ANGLE, c.text);
    // Drops the boxes of the earlier cases, so that an accepted angle is seen to show no message.
    Shown().clear();
    EXPECT_EQ(XformRotateDlgCheck(dialog), c.accepted) << c.text;
    EXPECT_EQ(LastBoxText(), c.message) << c.text;
    DestroyWindow(dialog);
  }
}

TEST_F(RotateCommandTest, TheDialogStartsFromTheRememberedChoiceAndTheIconsPickTheDirection) {
  XformRotateChoice = {45, XFORM_ID_CCW};
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(XFORM_DLG_ROTATE), frame_, (DLGPROC)XformRotateDlgProc);
  ASSERT_NE(dialog, 0);
  char text[16] = "";
  GetDlgItemText(dialog, XFORM_ID_ANGLE, text, sizeof text);
  EXPECT_STREQ(text, "45");
  EXPECT_TRUE(IsDlgButtonChecked(dialog, XFORM_ID_CCW));
  EXPECT_EQ(SendDlgItemMessage(dialog, XFORM_ID_ANGLE, CB_GETCOUNT, 0, 0), 3);
  RECT icon;
  GetWindowRect(GetDlgItem(dialog, XFORM_ID_ICONCW), &icon);
  // The rectangle comes in screen coordinates, but a mouse message carries client coordinates. The
  // RECT is converted as its two corner points.
  MapWindowPoints(0, dialog, (POINT *)&icon, 2);
  // The click is sent to the dialog and not to the icon, so its position alone must select the
  // direction.
  SendMessage(dialog, WM_LBUTTONDOWN, 0, MAKELONG(icon.left + 3, icon.top + 3));
  EXPECT_TRUE(IsDlgButtonChecked(dialog, XFORM_ID_CW));
  EXPECT_FALSE(IsDlgButtonChecked(dialog, XFORM_ID_CCW));
  DestroyWindow(dialog);
}

// Clockwise counts as positive and the result is brought into -180..179 by a full turn. 270
// clockwise becomes 270 - 360 = -90, 200 counter-clockwise becomes -200 + 360 = 160, and 180 gives
// -180 in both directions.
TEST_F(RotateCommandTest, TheSignedAngleTurnsCounterClockwiseNegative) {
  struct Case {
    short angle, direction, signedAngle;
  };
  for (const Case &c : {Case{90, XFORM_ID_CW, 90}, Case{90, XFORM_ID_CCW, -90}, Case{270, XFORM_ID_CW, -90},
                        Case{180, XFORM_ID_CW, -180}, Case{180, XFORM_ID_CCW, -180}, Case{200, XFORM_ID_CW, -160},
                        Case{200, XFORM_ID_CCW, 160}, Case{359, XFORM_ID_CCW, 1}, Case{17, XFORM_ID_CW, 17}}) {
    XFROTATECHOICE choice = {c.angle, c.direction};
    EXPECT_EQ(XformRotateSignedAngle(&choice), c.signedAngle) << c.angle << " " << c.direction;
  }
}

TEST_F(RotateCommandTest, QuarterAndHalfTurnsOfTheWholeImageMatchPamflip) {
  struct Case {
    const char *text;
    int direction;
    const char *flip;
  };
  // Unequal odd sides make a missed exchange of width and height visible.
  const short w = 81, h = 37;
  const std::vector<BYTE> px = Picture(w, h, 3);
  for (const Case &c : {Case{"90", XFORM_ID_CW, "-cw"}, Case{"90", XFORM_ID_CCW, "-ccw"},
                        Case{"270", XFORM_ID_CW, "-ccw"}, Case{"180", XFORM_ID_CW, "-r180"}}) {
    HWND view = Open(DOC_RGB, w, h, px);
    Answer(c.text, c.direction);
    EXPECT_EQ(XformRotateByDegree(XFORM_CMD_ROTDEGREE), 1);
    std::vector<BYTE> want = Netpbm({"pamflip", c.flip}, px, w, h, 3, false);
    if (want.empty())
      GTEST_SKIP() << "pamflip is not installed";
    EXPECT_EQ(Image(view), want) << c.text << " " << c.flip;
    /* Undo gives the image back at its size. */
    DocUndoSwap();
    // After a quarter turn the width was 37, so 81 here shows that the old image itself came back.
    EXPECT_EQ(BufGetInfo(Rec(view).image, 1), w);
    EXPECT_EQ(Image(view), px) << c.text;
    Close(view);
  }
}

TEST_F(RotateCommandTest, TwoHundredClockwiseIsAppliedAsMinusOneHundredSixty) {
  HWND view = Open(DOC_GRAY, 40, 30, Picture(40, 30, 1));
  Answer("200", XFORM_ID_CW);
  EXPECT_EQ(XformRotateByDegree(XFORM_CMD_ROTDEGREE), 1);
  // The context holds the signed angle that is applied, 200 - 360, while the choice keeps what was
  // typed for the next dialog.
  EXPECT_EQ(XformContext.angle, -160);
  EXPECT_EQ(XformRotateChoice.angle, 200) << "the choice is remembered";
  XFRECT r = {0, 0, 40, 30};
  XFPOINT p[4];
  XformRotateCorners(&r, p, 20, MAKELONG(-160, 15));
  short x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const XFPOINT &q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  // The corners are inclusive, hence the + 1 on both sides.
  EXPECT_EQ(BufGetInfo(Rec(view).image, 1), x1 - x0 + 1);
  EXPECT_EQ(BufGetInfo(Rec(view).image, 2), y1 - y0 + 1);
}

TEST_F(RotateCommandTest, ACancelledDialogChangesNothing) {
  HWND view = Open(DOC_GRAY, 40, 30, Picture(40, 30, 1));
  const short image = Rec(view).image;
  answer = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); };
  // Cancelling also returns 1, so the unchanged image id and the empty undo record are what prove
  // that nothing happened.
  EXPECT_EQ(XformRotateByDegree(XFORM_CMD_ROTDEGREE), 1);
  EXPECT_EQ(Rec(view).image, image);
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);
}

TEST_F(RotateCommandTest, ASelectionTurnsWithItsMaskAndUndoPutsItBack) {
  const short w = 60, h = 50;
  HWND view = Open(DOC_GRAY, w, h, Picture(w, h, 1));
  Select(view, 10, 8, 24, 16);
  // Taken before the command, since the turn changes the document that it is cropped from.
  const std::vector<BYTE> part = Crop(Image(view), w, 1, 10, 8, 24, 16);
  Answer("90", XFORM_ID_CW);
  EXPECT_EQ(XformRotateByDegree(XFORM_CMD_ROTDEGREE), 1);
  // This is a copy of the record, so it must be read again after each swap.
  DOCRECORD d = Rec(view);
  EXPECT_TRUE(d.selWidth == 16 && d.selHeight == 24);
  EXPECT_EQ(d.selKind, SEL_KIND_RECT) << "a quarter turn keeps a rectangle";
  EXPECT_EQ(Read(d.floating), Netpbm({"pamflip", "-cw"}, part, 24, 16, 1, false));
  DocUndoSwap();
  d = Rec(view);
  EXPECT_TRUE(d.selX == 10 && d.selY == 8 && d.selWidth == 24 && d.selHeight == 16);
  EXPECT_EQ(Read(d.floating), part);
  // A second swap acts as Redo and brings back the turned selection, 16 wide.
  DocUndoSwap();
  EXPECT_EQ(Rec(view).selWidth, 16);
}

TEST_F(RotateCommandTest, TheEditDispatcherRoutesTheRotateCommands) {
  const std::vector<BYTE> px = Picture(30, 20, 1);
  HWND view = Open(DOC_GRAY, 30, 20, px);
  Answer("180", XFORM_ID_CW);
  EditOnCommand(frame_, XFORM_CMD_ROTDEGREE, 0);
  EXPECT_EQ(Image(view), Netpbm({"pamflip", "-r180"}, px, 30, 20, 1, false));
  EditOnCommand(frame_, XFORM_CMD_ROTFREE, 0);
  EXPECT_FALSE(XformPending()) << "Rotate Freely needs a selection";
  Select(view, 4, 4, 10, 8);
  EditOnCommand(frame_, XFORM_CMD_ROTFREE, 0);
  EXPECT_TRUE(XformPending());
  EXPECT_EQ(XformContext.state, XFORM_ROTATE_FREE);
  EXPECT_EQ(XformContext.doc, Doc(view));
  // The free rotation is still pending here and is committed before the test ends.
  XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);
}

} // namespace
