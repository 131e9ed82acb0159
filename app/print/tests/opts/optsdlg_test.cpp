/* The fields of the option dialogs: tenths in text, the checks of dialog
 * 820's screen and output range, the steps of Compress Options and the
 * shapes and screens of Halftone Screen. */
#include "optsfixture.h"

#include "cms.h"

#include <string>
#include <vector>

namespace {

// The dialogs are tested without detection: SetUp writes the facts of a 300 dpi monochrome GDI
// printer by hand, and the driver name NODRIVER stands for a driver that cannot be loaded. Each
// test changes the settings it needs, queues its steps with Play, runs one dialog procedure
// through DlgRunModal and then looks at PrintSettings.
class OptionsFieldsTest : public OptsTest {
protected:
  void SetUp() override {
    // The base class clears PrintFacts and PrintSettings, so it has to run before the values below
    // are set.
    OptsTest::SetUp();
    Select("Mono", "NODRIVER");
    Facts(PRINT_MODE_GDI_MONO, 0x0009, 300);
    PrintSettings.gdiColor = 1, PrintSettings.gdiScreen = 1, PrintSettings.gdiCalibration = 1;
    PrintSettings.psCompressLevel = 35;
  }
};

TEST_F(OptionsFieldsTest, TenthsAreReadCutAndWritten) {
  struct Case {
    const char *text;
    char decimal;
    short tenths;
  };
  // Further decimals are cut, not rounded: 53.55 gives 535. Anything above 2400 becomes 30000,
  // even 2400.1 or a number too long for a short, and text that is no number, a minus sign
  // included, becomes -30000; callers can so tell too large from invalid. Empty text counts as 0.
  // With a comma as separator the point is accepted too, but not the other way round.
  const std::vector<Case> cases = {
      {"53.55", '.', 535}, {"  007.5", '.', 75}, {"", '.', 0},       {"2400", '.', 24000},
      {"2500", '.', 30000}, {"2400.1", '.', 30000}, {"99999999999", '.', 30000}, {"12a", '.', -30000},
      {"1.2.3", '.', -30000}, {"-5", '.', -30000},  {"1,5", ',', 15}, {"1.5", ',', 15},
      {"1,5", '.', -30000},
  };
  for (const Case &c : cases) {
    // The separator is a global setting that the parser looks up when called, so it is set anew
    // for each case.
    LocaleSettings.decimal[0] = c.decimal;
    EXPECT_EQ(PrintParseTenths(c.text), c.tenths) << c.text << " with " << c.decimal;
  }
  char out[16];
  LocaleSettings.decimal[0] = ',';
  PrintFormatTenths(out, 535);
  EXPECT_STREQ(out, "53,5");
  // Back to the point, which also shows that a value below 1.0 gets its leading zero.
  LocaleSettings.decimal[0] = '.';
  PrintFormatTenths(out, 5);
  EXPECT_STREQ(out, "0.5");
}

/* Dialog 820 with these texts typed, then OK: the box it showed ("" for
 * none) and whether it closed. OK rebuilds colour management's tables,
 * so the kit's session is open as at start-up. */
TEST_F(OptionsFieldsTest, OkChecksTheScreenAndTheOutputRange) {
  ASSERT_EQ(CmsStartup(), 1);
  struct Case {
    const char *freq, *angle, *shadow, *highlight;
    std::string box;
    int focus; /* the field the message sends the user back to */
  };
  auto Range = [](int lo, int hi) {
    return "The value must be within range (" + std::to_string(lo) + ".." + std::to_string(hi) + "). [M004]";
  };
  // Each refused case breaks one rule only. 9.9 is 99 tenths, just under the limit of 100, and
  // 360.5 just over 360. In the last case both numbers are within 0..255 and only their order is
  // wrong; the focus then goes to the highlight, 74.
  const std::vector<Case> cases = {
      {"53.55", "45", "0", "255", "", 0},
      {"2500", "45", "0", "255", Range(10, 2400), 71},
      {"9.9", "45", "0", "255", Range(10, 2400), 71},
      {"53", "360.5", "0", "255", Range(0, 360), 72},
      {"53", "45", "abc", "255", "Invalid number. [I003]", 73},
      {"53", "45", "0", "300", Range(0, 255), 74},
      {"53", "45", "200", "100", "The highlight value must be equal or greater than the shadow value. [S007]", 74},
  };
  for (const Case &c : cases) {
    // Boxes of the case before are forgotten, so an empty LastBoxText means that this OK showed
    // none.
    Shown().clear();
    int focus = 0;
    bool open = false;
    // The second step gets its turn only if OK was refused and the dialog is still open. It notes
    // the focus before Cancel closes the dialog.
    Play({[&](HWND d) {
            SetDlgItemText(d, 71, c.freq);
            SetDlgItemText(d, 72, c.angle);
            SetDlgItemText(d, 73, c.shadow);
            SetDlgItemText(d, 74, c.highlight);
            PressItem(d, IDOK);
          },
          [&](HWND d) {
            open = true;
            focus = GetDlgCtrlID(GetFocus());
            PressItem(d, IDCANCEL);
          }});
    int r = DlgRunModal(AppInstance, IDD_PRINTOPTIONS, frame_, PrintOptionsDlgProc);
    EXPECT_EQ(LastBoxText(), c.box) << c.freq << " " << c.shadow;
    if (c.box.empty()) {
      EXPECT_EQ(r, 1);
      EXPECT_FALSE(open);
      // The monochrome printer uses the black screen, so the one pair of fields lands in plate K,
      // in tenths: 53.55 as 535 and 45 as 450.
      EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 535);
      EXPECT_EQ(PrintSettings.screens.angle[PRINT_PLATE_K], 450);
      // An accepted OK leaves the second step unplayed, so it is marked as done here.
      DialogNext() = DialogSteps().size();
    } else {
      // This 0 comes from the Cancel in the second step, not from the refused OK.
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(open) << "the dialog stays after " << c.box;
      EXPECT_EQ(focus, c.focus) << c.box;
    }
  }
  CmsKitClose();
}

/* Compress Options alone: the scroll bar's steps and the edit that
 * follows it. */
TEST_F(OptionsFieldsTest, CompressStepsByOnesAndTens) {
  struct Case {
    short from;
    WPARAM code;
    int thumb;
    short to;
  };
  // A line step moves by one. A page step goes to the next multiple of ten, so 35 goes to 30 or
  // 40, while 30 goes to 20 and 40 to 50. The ends stop at 1 and 100: a page left from 5 gives 1,
  // not 0. The thumb value counts only for the two thumb codes.
  const std::vector<Case> cases = {
      {35, SB_LINERIGHT, 0, 36}, {35, SB_LINELEFT, 0, 34}, {1, SB_LINELEFT, 0, 1},     {100, SB_LINERIGHT, 0, 100},
      {35, SB_PAGELEFT, 0, 30},  {30, SB_PAGELEFT, 0, 20}, {5, SB_PAGELEFT, 0, 1},     {35, SB_PAGERIGHT, 0, 40},
      {40, SB_PAGERIGHT, 0, 50}, {95, SB_PAGERIGHT, 0, 100}, {35, SB_LEFT, 0, 1},     {35, SB_RIGHT, 0, 100},
      {35, SB_THUMBTRACK, 77, 77}, {35, SB_THUMBPOSITION, 12, 12},
  };
  for (const Case &c : cases) {
    PrintSettings.psCompressLevel = c.from;
    int bar = -1;
    std::string edit;
    Play({[&](HWND d) {
      HWND sb = GetDlgItem(d, 161);
      // This is the 16-bit form of the message, with the position in the low word of lParam and
      // the bar's handle in the high word.
      SendMessage(d, WM_HSCROLL, c.code, MAKELONG(c.thumb, sb));
      // Bar and edit are read before OK closes the dialog, and both have to show the new level.
      bar = GetScrollPos(sb, SB_CTL);
      edit = Text(d, 71);
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTCOMPRESS, frame_, PrintCompressDlgProc), 1);
    EXPECT_EQ(bar, c.to) << c.from << " code " << c.code;
    EXPECT_EQ(edit, std::to_string(c.to));
    EXPECT_EQ(PrintSettings.psCompressLevel, c.to);
  }
}

TEST_F(OptionsFieldsTest, CompressTypingMovesTheBarAndLzwNeedsNoLevel) {
  PrintSettings.psCompressLevel = 500; /* out of range in memory: clamped */
  Play({[&](HWND d) {
          EXPECT_EQ(Text(d, 71), "100");
          EXPECT_EQ(SendDlgItemMessage(d, 81, CB_GETCOUNT, 0, 0), 2);
          char t[64];
          SendDlgItemMessage(d, 81, CB_GETLBTEXT, 1, (LPARAM)t);
          EXPECT_STREQ(t, "LZW Compression");
          SetDlgItemText(d, 71, "64");
          EXPECT_EQ(GetScrollPos(GetDlgItem(d, 161), SB_CTL), 64);
          // The 0 stays in the edit while the bar keeps 64, so the OK below is refused and the
          // dialog remains open for the second step.
          SetDlgItemText(d, 71, "0");
          EXPECT_EQ(GetScrollPos(GetDlgItem(d, 161), SB_CTL), 64) << "out of range moves nothing";
          PressItem(d, IDOK);
        },
        [&](HWND d) {
          EXPECT_EQ(LastBoxText(), "The value must be within range (1..100). [M004]");
          SendDlgItemMessage(d, 81, CB_SETCURSEL, 1, 0);
          // CB_SETCURSEL sends no notification, so the test sends the one a user's choice would
          // cause; the dialog disables the level's controls in answer to it.
          SendMessage(d, WM_COMMAND, 81, MAKELONG(GetDlgItem(d, 81), CBN_SELCHANGE));
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 161)));
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 71)));
          // SetDlgItemText works on a disabled edit as well. The 20 replaces the refused 0, and OK
          // stores it although LZW is chosen.
          SetDlgItemText(d, 71, "20");
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTCOMPRESS, frame_, PrintCompressDlgProc), 1);
  // Makes sure that the first OK really was refused and the second step ran.
  ExpectAllPlayed();
  EXPECT_EQ(PrintSettings.psCompressType, 1);
  EXPECT_EQ(PrintSettings.psCompressLevel, 20);
}

/* Halftone Screen: the shapes listed for the printer, the screens enabled
 * for the shape and the print type, and what OK stores. */
TEST_F(OptionsFieldsTest, HalftoneListsShapesAndEnablesScreensByKind) {
  struct Case {
    const char *what;
    short mode, psScreen, psColor, shape;
    BOOL cmyk4;
    int count;
    std::string selected;
    BOOL cyan, black;
  };
  // With a printer that screens by itself, six spot shapes are listed instead of nine. Shape 1 is
  // Diffusion in the full list and no spot, so the short list shows Round for it, yet the setting
  // must still be 1 after Cancel. The cyan flag stands for all three colour screens, and black has
  // its own because a monochrome printer enables only that one.
  const std::vector<Case> cases = {
      {"GDI: every shape", 1, 0, 0, 3, FALSE, 9, "Round", FALSE, TRUE},
      {"GDI, diffusion: no screens", 1, 0, 0, 1, FALSE, 9, "Diffusion", FALSE, FALSE},
      {"GDI, CMYK four pages: four screens", 1, 0, 0, 5, TRUE, 9, "Diamond", TRUE, TRUE},
      {"PostScript screened by the printer: the spot shapes", 4, 0, 0, 4, FALSE, 6, "Elliptical", TRUE, TRUE},
      {"the same with a shape that is no spot", 4, 0, 0, 1, FALSE, 6, "Round", TRUE, TRUE},
      {"PostScript monochrome screened by the program", 3, 1, 1, 8, FALSE, 9, "Cross", FALSE, TRUE},
  };
  for (const Case &c : cases) {
    // Mode and settings are written straight into the records, since the dialog takes the kind of
    // printer from there.
    PrintFacts.printMode = c.mode;
    PrintSettings.psScreen = c.psScreen;
    PrintSettings.psColor = c.psColor;
    PrintSettings.screens.shape = c.shape;
    PrintLayout.cmykFourPages = (short)c.cmyk4;
    Play({[&](HWND d) {
      EXPECT_EQ(SendDlgItemMessage(d, 1029, CB_GETCOUNT, 0, 0), c.count) << c.what;
      char t[64] = "";
      SendDlgItemMessage(d, 1029, CB_GETLBTEXT, (WPARAM)SendDlgItemMessage(d, 1029, CB_GETCURSEL, 0, 0), (LPARAM)t);
      EXPECT_EQ(std::string(t), c.selected) << c.what;
      // Each screen has three controls: 1034 to 1042 are the colour screens, 1043 to 1045 the
      // black one.
      for (int id = 1034; id <= 1042; id++)
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)), c.cyan) << c.what << " " << id;
      for (int id = 1043; id <= 1045; id++)
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)), c.black) << c.what << " " << id;
      // The values are shown even where the screen is disabled: 530 as 53.0 and cyan's angle 1050
      // as 105.0.
      EXPECT_EQ(Text(d, 1044), "53.0");
      EXPECT_EQ(Text(d, 1036), "105.0");
      PressItem(d, IDCANCEL);
    }});
    EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTHALFTONE, frame_, PrintHalftoneDlgProc), 0);
    EXPECT_EQ(PrintSettings.screens.shape, c.shape) << "Cancel stores nothing";
  }
}

TEST_F(OptionsFieldsTest, HalftoneOkChecksOnlyEnabledScreens) {
  PrintSettings.screens.shape = 3;
  Play({[&](HWND d) {
          SetDlgItemText(d, 1035, "5000"); /* cyan: disabled on a monochrome printer */
          // Cyan's 5000 is out of range too, but the focus after the refusal is on 1044, which
          // shows that the black field was the one checked.
          SetDlgItemText(d, 1044, "2500");
          PressItem(d, IDOK);
        },
        [&](HWND d) {
          EXPECT_EQ(LastBoxText(), "The value must be within range (10..2400). [M004]");
          EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1044);
          // The frequency is now valid, so the check gets as far as the angle, where 361 is one
          // too many.
          SetDlgItemText(d, 1044, "85.25");
          SetDlgItemText(d, 1045, "361");
          PressItem(d, IDOK);
        },
        [&](HWND d) {
          EXPECT_EQ(LastBoxText(), "The value must be within range (0..360). [M004]");
          SetDlgItemText(d, 1045, "22.5");
          // In the full list the position is the shape's number, so selecting 6 stores 6. The
          // notification has to be sent by hand, as the selection message causes none.
          SendDlgItemMessage(d, 1029, CB_SETCURSEL, 6, 0);
          SendMessage(d, WM_COMMAND, 1029, MAKELONG(GetDlgItem(d, 1029), CBN_SELCHANGE));
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTHALFTONE, frame_, PrintHalftoneDlgProc), 1);
  ExpectAllPlayed();
  EXPECT_EQ(PrintSettings.screens.shape, 6);
  // 85.25 was typed two steps earlier and is stored, cut to 852, only by the OK that passes every
  // check.
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 852);
  EXPECT_EQ(PrintSettings.screens.angle[PRINT_PLATE_K], 225);
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_C], 530) << "a disabled screen keeps its value";
}

}  // namespace

namespace {

/* The sub-dialogs run from Options: what their OK keeps and their Cancel
 * gives back, and Cancel of Options giving back the dot gain that Dot Gain
 * changed. */
TEST_F(OptionsFieldsTest, SubDialogsKeepOnOkAndGiveBackOnCancel) {
  // The steps need a PostScript printer with screening by the program, calibration and compression
  // switched on.
  PrintFacts.printMode = PRINT_MODE_PS_MONO;
  PrintSettings.psScreen = 1, PrintSettings.psCalibration = 1, PrintSettings.psLevel = 1;
  PrintSettings.psCompress = 1, PrintSettings.psCompressType = 0;
  const DotGainSettingsRec dotGain = DotGainSettings;
  std::string freqAfterOk, freqAfterCancel;
  Play({[&](HWND d) {
    // An armed step serves one dialog and is then cleared, so it is armed again before every
    // button, even for the same caption.
    NestedPlay::Then(d, "Halftone Screen", [](HWND h) {
      SetDlgItemText(h, HT_FREQ_BLACK, "70");
      PressItem(h, IDOK);
    });
    PressItem(d, OPT_HALFTONE);
    // Options must show the new frequency as soon as the sub-dialog has closed, before its own OK.
    freqAfterOk = Text(d, OPT_FREQ);
    NestedPlay::Then(d, "Halftone Screen", [](HWND h) {
      SetDlgItemText(h, HT_FREQ_BLACK, "90");
      PressItem(h, IDCANCEL);
    });
    PressItem(d, OPT_HALFTONE);
    freqAfterCancel = Text(d, OPT_FREQ);
    NestedPlay::Then(d, "Compress Options", [](HWND c) {
      SendDlgItemMessage(c, CMP_TYPE, CB_SETCURSEL, 1, 0);
      SetDlgItemText(c, CMP_LEVEL, "80");
      PressItem(c, IDCANCEL);
    });
    PressItem(d, OPT_COMPRESSDLG);
    // Checked while Options is still open, so it is the Cancel of Compress Options that kept the
    // values, not the later one of Options.
    EXPECT_EQ(PrintSettings.psCompressType, 0) << "Compress Cancel";
    EXPECT_EQ(PrintSettings.psCompressLevel, 35);
    NestedPlay::Then(d, "Dot Gain", [](HWND g) {
      // Sending the click's command does not mark the radio button, so CheckRadioButton sets the
      // mark separately.
      SendMessage(g, WM_COMMAND, 33, MAKELONG(GetDlgItem(g, 33), BN_CLICKED));
      CheckRadioButton(g, 32, 33, 33);
      SetDlgItemText(g, 71, "20");
      PressItem(g, IDOK);
    });
    PressItem(d, OPT_DOTGAIN);
    // Proves that there is a change for the Cancel of Options to undo.
    EXPECT_NE(DotGainSettings.stamp, dotGain.stamp) << "Dot Gain's OK changed the settings";
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTOPTIONS, frame_, PrintOptionsDlgProc), 0);
  ExpectAllPlayed();
  EXPECT_EQ(freqAfterOk, "70.0");
  EXPECT_EQ(freqAfterCancel, "70.0");
  // Options' Cancel does not take back what Halftone Screen's OK stored when the dialog procedure
  // is run by itself; only the dot gain below returns to its old state.
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 700);
  EXPECT_EQ(DotGainSettings.stamp, dotGain.stamp) << "Options' Cancel";
}

}  // namespace
