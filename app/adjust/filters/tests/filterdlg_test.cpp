/* The filter dialogs on the adjustment framework: each template's
 * caption, fields, ranges, radios, list and check defaults; the range
 * message 2004 for 51, for letters and for a number beyond 16 bits;
 * Mosaic's Square mirroring, a Test view restored without it, and the
 * flag outliving Cancel; a dialog's OK computing its settings. */
#include "filterfixture.h"

#include "kvui.h"

namespace {

// Opens the filter dialogs through FilterRunCommand and drives each one from a callback, which
// reads or changes controls by their ids and ends the dialog with OK or Cancel. Run hands the
// caption and the callback to the fixture before the command starts. The remembered settings and
// FilterMosaicSquare outlive a dialog, so the tests that change them put the defaults back at
// their end.
enum : int { ID_V1 = 71, ID_V2 = 72, ID_S1 = 151, ID_S2 = 152, ID_P1 = 161, ID_P2 = 162 };

class FilterDlgTest : public FilterTest {
protected:
  void SetUp() override {
    FilterTest::SetUp();
    BAWindow = TRUE;
    BaRTP = FALSE;
    lvt::UseVirtualClock();
  }
  /* Runs the command's dialog; steps answers it. */
  void Run(WORD id, const char *title, std::function<void(HWND)> steps) {
    caption = title;
    answer = std::move(steps);
    // The dialog has to be answered before this call returns, because the callbacks capture the
    // tests' locals by reference and the tests check the outcome right afterwards.
    FilterRunCommand(id);
  }
  // The long parameter carries the control handle in its low word and the notification code in its
  // high word, so 0 stands for a plain click (BN_CLICKED is 0).
  static void Command(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, 0); }
  static std::string Text(HWND dialog, int id) {
    char t[64] = {0};
    GetDlgItemText(dialog, id, t, sizeof t);
    return t;
  }
  static BOOL Checked(HWND dialog, int id) { return (BOOL)SendDlgItemMessage(dialog, id, KVBM_GETCHECK, 0, 0); }
};

// One dialog's expected state on opening: the default and limits of up to two values, and the
// radios that start checked.
struct Template {
  WORD id;
  const char *caption;
  short v1, min1, max1; /* min1 > max1: no value 1 */
  short v2, min2, max2;
  int radio1, radio2;   /* the checked ids, 0 none */
};
// The triple 0, 1, 0 is an empty range and makes the test skip that value; Find Edge and
// Monochrome have neither value.
const Template kTemplates[] = {
    {4390, "Blur", 1, 1, 5, 0, 1, 0, 0, 0},
    {4385, "Sharpen", 1, 1, 5, 0, 1, 0, 0, 0},
    {4386, "Edge Enhancement", 1, 1, 5, 0, 1, 0, 0, 0},
    {4407, "Despeckle", 1, 1, 5, 0, 1, 0, 0, 0},
    {4393, "Average", 5, 2, 50, 0, 1, 0, 0, 0},
    {4412, "Diffuse", 5, 2, 50, 0, 1, 0, 0, 0},
    {4417, "Maximum", 5, 2, 50, 0, 1, 0, 0, 0},
    {4418, "Median", 5, 2, 50, 0, 1, 0, 0, 0},
    {4419, "Minimum", 5, 2, 50, 0, 1, 0, 0, 0},
    {4394, "Focus", 0, -5, 5, 0, 1, 0, 0, 0},
    {4400, "Gaussian Blur", 10, 1, 100, 0, 1, 0, 0, 0},
    {4401, "Trace Contour", 127, 2, 254, 0, 1, 0, 31, 34},
    {4402, "Motion Blur", 5, 2, 50, 0, -180, 180, 31, 0},
    {4403, "Add Noise", 10, 1, 100, 0, 1, 0, 31, 0},
    {4404, "Mosaic", 5, 2, 50, 5, 2, 50, 0, 0},
    {4408, "Monochrome", 0, 1, 0, 0, 1, 0, 31, 0},
    {4436, "Emboss", 2, 1, 5, 0, 1, 0, 33, 34},
    {4387, "Find Edge", 0, 1, 0, 0, 1, 0, 0, 0},
};

// Edit field, slider and spin button must agree on one value and one range.
void CheckValue(HWND dialog, int edit, int slider, int spin, short v, short lo, short hi) {
  char want[8];
  wsprintf(want, "%d", v);
  char got[16] = {0};
  GetDlgItemText(dialog, edit, got, sizeof got);
  EXPECT_STREQ(got, want);
  // The slider packs its limits into one long, low limit in the low word: Focus's -5..5 gives
  // 0x0005FFFB. A negative limit therefore survives only as a 16-bit pattern.
  EXPECT_EQ(GETSLIDERRANGE(GetDlgItem(dialog, slider)), (DWORD)MAKELONG(lo, hi));
  EXPECT_EQ(GETSLIDERPOS(GetDlgItem(dialog, slider), 0), v);
  short mn = 0, mx = 0, value = 0;
  GETSPINBUTTONATTR(GetDlgItem(dialog, spin), &mn, &mx, &value);
  EXPECT_EQ(mn, lo);
  EXPECT_EQ(mx, hi);
  EXPECT_EQ(value, v);
}

TEST_F(FilterDlgTest, EachTemplateOpensWithItsControlsRangesAndDefaults) {
  HWND view = Open(DOC_RGB, 40, 30, Picture(40, 30, 3));
  for (const Template &t : kTemplates) {
    SCOPED_TRACE(t.caption);
    // Set inside the callback; without it a command that opens no dialog would pass with none of
    // its checks run.
    bool opened = false;
    Run(t.id, t.caption, [&](HWND dialog) {
      opened = true;
      if (t.min1 <= t.max1) {
        CheckValue(dialog, ID_V1, ID_S1, ID_P1, t.v1, t.min1, t.max1);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, ID_V1));
      }
      if (t.min2 <= t.max2) {
        CheckValue(dialog, ID_V2, ID_S2, ID_P2, t.v2, t.min2, t.max2);
      }
      // Ids without a control are skipped. Where the table has 0 for a radio no id matches it, so
      // a radio that is present must then be unchecked.
      for (int id = 31; id <= 41; id++) {
        if (GetDlgItem(dialog, id)) {
          EXPECT_EQ(Checked(dialog, id), id == t.radio1 || id == t.radio2) << "radio " << id;
        }
      }
      if (t.id == FILTER_CMD_FINDEDGE) {
        EXPECT_EQ(SendDlgItemMessage(dialog, 81, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(dialog, 81, CB_GETCURSEL, 0, 0), 0);
        char item[32] = {0};
        SendDlgItemMessage(dialog, 81, CB_GETLBTEXT, 2, (LPARAM)item);
        EXPECT_STREQ(item, "Horizontal");
        EXPECT_FALSE(Checked(dialog, 51));
      }
      if (t.id == FILTER_CMD_MOSAIC) {
        // This needs FilterMosaicSquare to be TRUE on opening, which is why the mirroring test
        // sets it again at its end.
        EXPECT_TRUE(Checked(dialog, 256));
      }
      for (int id : {960, 141, 113, 111, 112, 103, 104, 171, 172, 101, 102, 173, 961, IDOK, IDCANCEL, 175}) {
        EXPECT_NE(GetDlgItem(dialog, id), (HWND)0) << "item " << id;
      }
      Command(dialog, IDCANCEL);
    });
    EXPECT_TRUE(opened);
  }
  Close(view);
}

TEST_F(FilterDlgTest, OutOfRangeLettersAndWideNumbersStayWithMessage2004) {
  HWND view = Open(DOC_RGB, 40, 30, Picture(40, 30, 3));
  // 51 and -6 lie one step outside their ranges. 65541 is 65536 + 5, so cut to 16 bits it would
  // read as 5 and pass as a valid size; it has to be refused as a wide number.
  struct Case {
    WORD id;
    const char *caption;
    int field;
    const char *text, *message;
  } cases[] = {
      {FILTER_CMD_AVERAGE, "Average", ID_V1, "51", "The value must be within range (2..50). [M004]"},
      {FILTER_CMD_AVERAGE, "Average", ID_V1, "65541", "The value must be within range (2..50). [M004]"},
      {FILTER_CMD_MOTIONBLUR, "Motion Blur", ID_V2, "abc", "The value must be within range (-180..180). [M004]"},
      {FILTER_CMD_FOCUS, "Focus", ID_V1, "-6", "The value must be within range (-5..5). [M004]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.caption << " " << c.text);
    Run(c.id, c.caption, [&](HWND dialog) {
      // The first two cases expect the same text, so a message left from the case before would
      // hide a missing one.
      Shown().clear();
      SetDlgItemText(dialog, c.field, c.text);
      Command(dialog, IDOK);
      EXPECT_EQ(LastBoxText(), c.message);
      EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.field));
      Command(dialog, IDCANCEL);
    });
  }
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
  Close(view);
}

TEST_F(FilterDlgTest, SquareMirrorsTheUnitsExceptWhenATestViewIsRestored) {
  HWND view = Open(DOC_RGB, 60, 40, Picture(60, 40, 3));
  Run(FILTER_CMD_MOSAIC, "Mosaic", [&](HWND dialog) {
    SetDlgItemText(dialog, ID_V1, "8");
    EXPECT_EQ(Text(dialog, ID_V2), "8");
    EXPECT_EQ(GETSLIDERPOS(GetDlgItem(dialog, ID_S2), 0), 8);
    Command(dialog, 101);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 101))) << "Test 1 shows 8 x 8";
    SetDlgItemText(dialog, ID_V2, "12");
    EXPECT_EQ(Text(dialog, ID_V1), "12");
    Command(dialog, 256);
    EXPECT_FALSE(FilterMosaicSquare);
    SetDlgItemText(dialog, ID_V1, "3");
    EXPECT_EQ(Text(dialog, ID_V2), "12") << "independent without Square";
    Command(dialog, 256);
    ASSERT_TRUE(FilterMosaicSquare);
    // 8 x 6 cannot arise while Square is on, so it tells a plain restore from a mirrored one,
    // which would end as 8 x 8 or 6 x 6.
    FILTERPARAMS stored{8, 6, FILTER_UNUSED, FILTER_UNUSED, FILTER_UNUSED, FILTER_UNUSED, FILTER_UNUSED};
    LPTESTRECORD r = (LPTESTRECORD)GlobalLock(TuneDlg.test[0]);
    // Replaces the settings in the record that Test 1 made, so the restore below has unequal units
    // to bring back.
    memcpy(r->settings, &stored, sizeof stored);
    // The record travels as a pointer in the long parameter, so its memory stays locked until the
    // message has been handled.
    SendMessage(dialog, WM_COMMAND, 111, (LPARAM)r);
    GlobalUnlock(TuneDlg.test[0]);
    EXPECT_EQ(Text(dialog, ID_V1), "8");
    EXPECT_EQ(Text(dialog, ID_V2), "6") << "restored without mirroring";
    EXPECT_EQ(FilterParams.value1, 8);
    EXPECT_EQ(FilterParams.value2, 6);
    // Turns Square off just before Cancel, to show that the flag is kept although the values are
    // dropped.
    Command(dialog, 256);
    Command(dialog, IDCANCEL);
  });
  FILTERPARAMS kept;
  FilterLoadSettings(FILTER_CMD_MOSAIC, &kept);
  EXPECT_EQ(kept.value1, 5) << "Cancel keeps the defaults";
  EXPECT_EQ(kept.value2, 5);
  EXPECT_FALSE(FilterMosaicSquare) << "Square follows the last click";
  FilterMosaicSquare = TRUE;
  Close(view);
}

TEST_F(FilterDlgTest, OkComputesTheDialogsSettingsAndRemembersThem) {
  std::vector<BYTE> px = Picture(30, 20, 3);
  HWND view = Open(DOC_RGB, 30, 20, px);
  Run(FILTER_CMD_FINDEDGE, "Find Edge", [&](HWND dialog) {
    SendDlgItemMessage(dialog, 81, CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL sends no notification, so the selection change is reported by hand as a user's
    // choice would be.
    SendMessage(dialog, WM_COMMAND, 81, MAKELONG(GetDlgItem(dialog, 81), CBN_SELCHANGE));
    SendDlgItemMessage(dialog, 51, KVBM_SETCHECK, 1, 0);
    Command(dialog, 51);
    EXPECT_EQ(FilterParams.check, 1);
    Command(dialog, IDOK);
  });
  // Direction 2 and the inversion are the dialog's choices; the same kernel called alone with them
  // must give the same pixels.
  EXPECT_EQ(Image(view), RunKernel(px, 30, 20, 3, 0, 1, [] { return FilterFindEdge(2, 1); }));
  EXPECT_EQ(UndoRec.label, FILTER_CMD_FINDEDGE);
  Run(FILTER_CMD_FINDEDGE, "Find Edge", [&](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, 81, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Checked(dialog, 51));
    Command(dialog, IDCANCEL);
  });
  // FilterSaveSettings takes no command id, so the running command is set first; direction and
  // check then return to 0 for later tests.
  FilterGeometry.command = FILTER_CMD_FINDEDGE;
  FILTERPARAMS p{FILTER_UNUSED, FILTER_UNUSED, FILTER_UNUSED, FILTER_UNUSED, 0, FILTER_UNUSED, 0};
  FilterSaveSettings(&p);
  Close(view);
}

} // namespace
