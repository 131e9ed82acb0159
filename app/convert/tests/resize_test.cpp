/* Image > Resize > Resize: dialog 421 in pixels and percent, Keep Aspect,
 * the refusals that keep the dialog on its field, and the selection
 * resized through the frame to what ResampleImage makes of it, with one
 * undo step; the Size Selection dialog starts from the selection. */
#include "convert.h"
#include "xformframe.h"

#include "appinstance.h"
#include "units.h"

#include "editfixture.h"

namespace {

class ResizeTest : public EditDialogTest {
protected:
  // These settings are global and would otherwise carry over from earlier tests. The quality
  // applies both to the command and to the direct ResampleImage call it is compared with.
  void SetUp() override {
    EditDialogTest::SetUp();
    XformContext = XFORMCONTEXT{};
    ResizeSettings.keepAspect = 0;
    PrefsBlock.quality = RES_QUALITY_GOOD;
    UnitsSetUnit(UNIT_PIXELS);
    caption = "Resize";
  }

  // Selecting an entry by message does not notify the parent, so the selection change is sent by
  // hand for the dialog to react to the new unit.
  static void Unit(HWND dialog, short unit) {
    SendDlgItemMessage(dialog, 81, CB_SETCURSEL, (WPARAM)unit, 0);
    SendMessage(dialog, WM_COMMAND, 81, MAKELONG(GetDlgItem(dialog, 81), CBN_SELCHANGE));
  }
  static std::string Text(HWND dialog, int item) {
    char t[64] = "";
    GetDlgItemText(dialog, item, t, sizeof t);
    return t;
  }
};

TEST_F(ResizeTest, TheDialogResizesTheSelectionAsResampleImageDoes) {
  struct Case {
    short unit;
    const char *width, *height;
    BOOL keep;
    short w, h;
  };
  /* The selection is 60 x 40. */
  const Case cases[] = {
      {UNIT_PIXELS, "30", "20", FALSE, 30, 20},
      {UNIT_PIXELS, "97", "13", FALSE, 97, 13},
      {UNIT_PERCENT, "50", "25", FALSE, 30, 10},
      {UNIT_PERCENT, "150", "", TRUE, 90, 60}, /* the height follows the width */
      {UNIT_PIXELS, "45", "", TRUE, 45, 30},
  };
  for (const Case &c : cases) {
    const std::vector<BYTE> px = Picture(100, 80, 3);
    HWND view = Open(DOC_RGB, 100, 80, px);
    Select(view, 20, 15, 60, 40);
    // Set before the command because the dialog is answered while the command runs.
    answer = [&c](HWND dialog) {
      EXPECT_EQ(Text(dialog, 31), "60 Pixels");
      CheckDlgButton(dialog, 36, c.keep);
      // CheckDlgButton changes only the mark, so the click is sent separately for the dialog to
      // take up the new state.
      SendMessage(dialog, WM_COMMAND, 36, 0);
      Unit(dialog, c.unit);
      SetDlgItemText(dialog, 71, c.width);
      SendMessage(dialog, WM_COMMAND, 71, MAKELONG(GetDlgItem(dialog, 71), EN_CHANGE));
      // An empty height in a case means the field is left as Keep Aspect filled it; writing to it
      // would hide a wrong value.
      if (*c.height)
        SetDlgItemText(dialog, 72, c.height);
      // Posted and not sent, so that this function returns before the dialog handles OK.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    EditOnCommand(frame_, 8293, 0);
    const DOCRECORD d = Rec(view);
    ASSERT_EQ(d.selWidth, c.w) << c.width;
    ASSERT_EQ(d.selHeight, c.h) << c.width;
    EXPECT_TRUE(d.selX == 20 && d.selY == 15);
    /* The engine's own answer from the same part of the image. */
    short part = BufCreate(24, 60, 40, 1, 4, 0), want = BufCreate(24, c.w, c.h, 1, 4, 0);
    // The same 60 x 40 pixels at 20, 15 that were selected, so both ways start from equal input.
    Write(part, Crop(px, 100, 3, 20, 15, 60, 40));
    ASSERT_EQ(ResampleImage(part, want, DOC_RGB), 1);
    EXPECT_EQ(Read(d.floating), Read(want)) << c.width << " x " << c.height;
    BufFree(part);
    BufFree(want);
    EXPECT_EQ(UndoRec.label & 0xFF, 51) << "one step named Resize";
    // A single swap must bring back both the old selection size and the untouched image, which
    // shows that the resize made just one undo step.
    DocUndoSwap();
    const DOCRECORD back = Rec(view);
    EXPECT_TRUE(back.selWidth == 60 && back.selHeight == 40);
    EXPECT_EQ(Image(view), px);
    Close(view);
  }
}

TEST_F(ResizeTest, RefusalsKeepTheDialogOnTheField) {
  HWND view = Open(DOC_GRAY, 100, 80, Picture(100, 80, 1));
  Select(view, 10, 10, 50, 30);
  // The dialog is created directly here, so the state that tells the procedure what it is sizing
  // is set by hand.
  XformContext.state = XFORM_RESIZE_DIALOG;
  XformSizeResult.selection = TRUE;
  struct Case {
    const char *width, *height;
    int focus;
    const char *message;
  };
  // Each case has one bad field, and the focus must land on that field. A null message stands for
  // the range refusal, where only part of the text is compared.
  const Case cases[] = {{"abc", "30", 71, "Invalid number. [I003]"},
                        {"40", "", 72, "Invalid number. [I003]"},
                        {"0", "30", 71, "Invalid number. [I003]"},
                        {"99999", "30", 71, nullptr}};
  for (const Case &c : cases) {
    // A modeless dialog lets the test press OK and then still inspect the fields, which a modal
    // call would not return in time for.
    HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(421), frame_, (DLGPROC)XformSizeDlgProc);
    ASSERT_NE(dialog, 0);
    SetDlgItemText(dialog, 71, c.width);
    SetDlgItemText(dialog, 72, c.height);
    // Cleared after the fields are filled, so that only a box raised by OK is looked at.
    Shown().clear();
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    if (c.message)
      EXPECT_EQ(LastBoxText(), c.message) << c.width;
    else
      EXPECT_NE(LastBoxText().find("within range"), std::string::npos) << LastBoxText();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focus)) << c.width;
    DestroyWindow(dialog);
  }
  // The flag is global and must not stay set for other tests.
  XformSizeResult.selection = FALSE;
  Close(view);
}

TEST_F(ResizeTest, TheSizeSelectionDialogStartsFromTheSelection) {
  HWND view = Open(DOC_GRAY, 100, 80, Picture(100, 80, 1));
  Select(view, 10, 10, 50, 30);
  XformSizeResult.selection = TRUE;
  // Both dialog templates share one procedure and must behave alike.
  for (int id : {767, 768}) {
    HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(id), frame_, (DLGPROC)XformSizeDlgProc);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(Text(dialog, 31), "50 Pixels") << id;
    EXPECT_EQ(Text(dialog, 32), "30 Pixels") << id;
    SetDlgItemText(dialog, 71, "25");
    SetDlgItemText(dialog, 72, "12");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    // OK leaves the typed size in the global result, which is read before the dialog is destroyed.
    EXPECT_TRUE(XformSizeResult.width == 25 && XformSizeResult.height == 12) << id;
    DestroyWindow(dialog);
  }
  XformSizeResult.selection = FALSE;
  Close(view);
}

} // namespace
