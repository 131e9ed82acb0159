/* File > Preferences: the screen gamma tables and their text, General
 * Preferences (dialog 308) played through the frame, and the private INI
 * file dialog with its two options. */
#include "dlgfixture.h"

#include "appinit.h"
#include "disp.h"
#include "inisettings.h"
#include "prefs.h"

#include <commdlg.h>
#include <unistd.h>

#include <cmath>

namespace {

// The string comes in by value, so the caller's text keeps its case. Lowering works in place on
// the copy's buffer and does not change its length, so the std::string stays consistent.
std::string AnsiLowerCopy(std::string s) {
  AnsiLower(s.data());
  return s;
}

// The table is floor(255 * (i/255)^(100/gamma)). With gamma 200 the exponent is 0.5, so level 64
// gives 255 * 0.50098 = 127.75 and is cut to 127. The two rows for gamma 0 expect what gamma 1
// would give: the exponent is 100, 254 becomes 172.1 and is cut to 172, and 128 falls to 0.
TEST(PrefsGammaTest, TablesFollowThePowerLawAndTheTextHasFiveCharacters) {
  const struct {
    short gamma;
    int level, want;
  } levels[] = {
      {100, 64, 64}, {100, 255, 255}, {200, 64, 127}, {200, 0, 0}, {200, 255, 255}, {0, 128, 0}, {0, 254, 172},
  };
  for (const auto &c : levels) {
    BYTE table[256];
    PrefsBuildGammaTable(c.gamma, table);
    EXPECT_EQ(table[c.level], c.want) << c.gamma << " at " << c.level;
  }
  BYTE table[256];
  PrefsBuildGammaTable(180, table);
  // All 256 entries are compared for 1.80, and the ASSERT stops at the first wrong one instead of
  // reporting a whole run of them. The expected value is cut down, not rounded, so a table that
  // rounds fails here.
  for (int i = 0; i < 256; i++)
    ASSERT_EQ(table[i], (int)std::floor(255.0 * std::pow(i / 255.0, 1 / 1.8))) << i;

  // Gamma is kept in hundredths and shown with two decimals, padded on the left to five
  // characters. 5 must become " 0.05", so the zero inside the fraction may not be lost, and the
  // separator is whatever LocaleSettings.decimal holds at the time of the call.
  const struct {
    short gamma;
    const char *decimal, *want;
  } texts[] = {{180, ".", " 1.80"}, {95, ".", " 0.95"}, {220, ".", " 2.20"}, {180, ",", " 1,80"}, {5, ".", " 0.05"}};
  for (const auto &c : texts) {
    lstrcpy(LocaleSettings.decimal, c.decimal);
    char text[16];
    PrefsFormatGamma(text, c.gamma);
    EXPECT_STREQ(text, c.want) << c.gamma;
  }
  // LocaleSettings is global and this test has no fixture to put it back, so the separator is
  // reset by hand after the comma case.
  lstrcpy(LocaleSettings.decimal, ".");
}

// Gives each preference test the same starting record, so a changed value can be traced to the
// dialog. The display class is a global that a test may switch, hence it is saved and put back
// around each test.
class PrefsTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    savedClass_ = DisplayClass;
    DisplayClass = DISP_TRUECOLOR;
    PrefsBlock.mdiBackground = 5;
    PrefsBlock.maxWin = 0;
    PrefsBlock.icon = 1;
    // The quality is stored as the id of its radio button: 1010 here is the button that the OK
    // test finds checked.
    PrefsBlock.quality = 1010;
    // Starts as FALSE so that a later TRUE can only come from confirming the dialog.
    PrefsSettings.changed = FALSE;
  }
  void TearDown() override {
    DisplayClass = savedClass_;
    DialogTest::TearDown();
  }
  short savedClass_ = 0;
};

// CB_SETCURSEL moves the selection without notifying the parent, so the CBN_SELCHANGE that a
// user's choice would cause is sent by hand. It is packed the 16-bit way: the control id in
// wParam, the window handle in the low word of lParam and the notification code in the high word.
void SelectCombo(HWND dialog, int combo, int index) {
  SendDlgItemMessage(dialog, combo, CB_SETCURSEL, (WPARAM)index, 0);
  SendMessage(dialog, WM_COMMAND, (WPARAM)combo, MAKELONG(GetDlgItem(dialog, combo), CBN_SELCHANGE));
}

// The first step flips boxes and a combo, the second cancels. The steps are handed over before
// CmdPreferences is called, because that call returns only after the dialog has closed.
TEST_F(PrefsTest, CancelLeavesEveryPreferenceAlsoAfterFlippedBoxes) {
  PrefsBlockRec before = PrefsBlock;
  Play({[](HWND d) {
          PressItem(d, 51);
          PressItem(d, 1006);
          PressItem(d, 1011);
          SelectCombo(d, 82, 6);
          // Shows that the press really changed the dialog. Without this check the unchanged
          // record below could simply mean that nothing had been pressed.
          EXPECT_TRUE(IsDlgButtonChecked(d, 51));
        },
        [](HWND d) { PressItem(d, IDCANCEL); }});
  EXPECT_EQ(CmdPreferences(frame_), 0);
  ExpectAllPlayed();
  // Compares the whole record and not only the fields behind the pressed controls, so a stray
  // write to another preference is caught as well.
  EXPECT_EQ(0, memcmp(&before, &PrefsBlock, sizeof before));
  EXPECT_FALSE(PrefsSettings.changed);
}

TEST_F(PrefsTest, OkKeepsTheCopyAndTheBackgroundIsWrittenAtExit) {
  // The file starts with 5, the same value as the record, so the 6 read back at the end must have
  // been written by the save.
  UsePrivate("[UI]\r\nMDIBackgnd=5\r\n");
  Play({[](HWND d) {
          EXPECT_TRUE(IsDlgButtonChecked(d, 1005)) << "Icon 1 is 24 x 24";
          EXPECT_TRUE(IsDlgButtonChecked(d, 1010));
          EXPECT_EQ(SendDlgItemMessage(d, 82, CB_GETCOUNT, 0, 0), 7);
          // The combo index is the stored background number itself: 5 is selected on opening, and
          // choosing index 6 ends up as mdiBackground 6.
          EXPECT_EQ(SendDlgItemMessage(d, 82, CB_GETCURSEL, 0, 0), 5);
          char text[32] = "";
          SendDlgItemMessage(d, 82, CB_GETLBTEXT, 6, (LPARAM)text);
          EXPECT_STREQ(text, "Diagonal Pattern");
          SelectCombo(d, 82, 6);
          SelectCombo(d, 83, 1);
          PressItem(d, 51);
          // The icon buttons run against their ids: 1005 stands for icon 1 and 1006 for icon 0,
          // which is why 0 is expected after OK.
          PressItem(d, 1006);
          PressItem(d, 1009);
        },
        [](HWND d) { PressItem(d, IDOK); }});
  EXPECT_EQ(CmdPreferences(frame_), 1);
  ExpectAllPlayed();
  EXPECT_EQ(PrefsBlock.mdiBackground, 6);
  EXPECT_EQ(PrefsBlock.maxWin, 1);
  EXPECT_EQ(PrefsBlock.icon, 0);
  EXPECT_EQ(PrefsBlock.quality, 1009);
  EXPECT_EQ(PrefsSettings.cmykPreview, 1);
  EXPECT_TRUE(PrefsSettings.changed);
  // OK changes only the records in memory as far as this test goes; the INI file is looked at
  // after IniSaveSettings. The call with four nulls then flushes the profile cache, so the value
  // is read from what was really saved.
  IniSaveSettings();
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetPrivateProfileInt("UI", "MDIBackgnd", 0, IniPaths.privateIni), 6u);
}

// Each display class gets its own run of the dialog. The expected columns are tested on one
// control each: 1007 for the palette option being visible, 1008 for it being enabled, and 1012 for
// dithering being visible.
TEST_F(PrefsTest, TheDisplayOptionsShowByDisplayClass) {
  const struct {
    short displayClass;
    BOOL paletteShown, paletteEnabled, ditherShown;
  } cases[] = {
      {DISP_PALETTE, TRUE, TRUE, FALSE},
      {DISP_HICOLOR, FALSE, FALSE, TRUE},
      {DISP_TRUECOLOR, TRUE, FALSE, FALSE},
      {DISP_VGA16, TRUE, FALSE, FALSE},
  };
  // Both options are on beforehand, so a checked box proves that the dialog loaded the record and
  // does not just show an unchecked default.
  PrefsBlock.systemPalette = 1;
  PrefsBlock.dither = 1;
  for (const auto &c : cases) {
    DisplayClass = c.displayClass;
    // Capturing the case by reference works because the steps are played inside CmdPreferences,
    // before the loop moves on to the next case.
    Play({[&c](HWND d) {
            EXPECT_EQ(IsWindowVisible(GetDlgItem(d, 1007)) != 0, c.paletteShown) << c.displayClass;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 1008)) != 0, c.paletteEnabled) << c.displayClass;
            EXPECT_EQ(IsWindowVisible(GetDlgItem(d, 1012)) != 0, c.ditherShown) << c.displayClass;
            // The check mark is tested only where the option can be used. In the true colour case,
            // for instance, 1007 is visible but its state is left open.
            if (c.paletteEnabled) {
              EXPECT_TRUE(IsDlgButtonChecked(d, 1007));
            }
            if (c.ditherShown) {
              EXPECT_TRUE(IsDlgButtonChecked(d, 1012));
            }
          },
          [](HWND d) { PressItem(d, IDCANCEL); }});
    CmdPreferences(frame_);
    ExpectAllPlayed();
  }
}

/* The private INI dialog: the file chosen by typing its name and OK. */
class PrivateIniTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // RegisterWindowMessage returns the same number for the same string, so this is the message
    // the common file dialog sends when OK is pressed. The last test passes it to the dialog
    // procedure directly.
    AppFileNameOkMessage = RegisterWindowMessage("commdlg_FileNameOK");
    UsePrivate("[UI]\r\nMDIBackgnd=3\r\n");
    // Taken as a copy, because IniPaths.privateIni is a buffer that the dialog may overwrite when
    // it switches files.
    inForce_ = IniPaths.privateIni;
    lstrcpy(IniPaths.korvaIni, Dos(WinDir() + "/KORVA.INI").c_str());
    PrefsIniOptions = {1, 1};
  }
  // Plays one visit to the dialog: the optional callback, then the name typed and OK. Its result
  // is that of CmdPrivateIni. The profile cache is flushed before returning, so that callers may
  // compare the files on disk.
  LRESULT Choose(const std::string &name, std::function<void(HWND)> before = nullptr) {
    Play({[name, before](HWND d) {
            if (before)
              before(d);
            SetDlgItemText(d, edt1, name.c_str());
            PressItem(d, IDOK);
          }});
    LRESULT r = CmdPrivateIni(frame_);
    ExpectAllPlayed();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    return r;
  }
  // The default text is empty, so a missing key or a missing file also reads as "" and means that
  // no path was recorded.
  std::string Korva() {
    char text[300] = "";
    GetPrivateProfileString("Lumivex", "IniPath", "", text, sizeof text, IniPaths.korvaIni);
    return text;
  }
  std::string inForce_;
};

TEST_F(PrivateIniTest, AnotherNameOfTheFileInForceChangesNothing) {
  // The link gives the file a second name, so comparing path texts would take it for a different
  // file. Only a comparison of the files themselves can tell that they are one.
  ASSERT_EQ(symlink((progDir_ + "/LUMIVEX.INI").c_str(), (progDir_ + "/ALIAS.INI").c_str()), 0);
  std::string before = Bytes(progDir_ + "/LUMIVEX.INI");
  // A question about replacing the file would be answered with yes, so the unchanged bytes cannot
  // be owed to a refusal.
  BoxAnswer() = IDYES;
  EXPECT_EQ(Choose(Dos(progDir_ + "/ALIAS.INI")), 1);
  EXPECT_EQ(Bytes(progDir_ + "/LUMIVEX.INI"), before) << "not created empty";
  EXPECT_EQ(std::string(IniPaths.privateIni), inForce_);
  EXPECT_EQ(Korva(), "");
}

TEST_F(PrivateIniTest, NextSessionOnlyNamesTheFileInKorvaIni) {
  // With the first option off and the second on, the chosen path is recorded for the next start,
  // but the current settings are not copied and no file is created.
  PrefsIniOptions = {0, 1};
  EXPECT_EQ(Choose(Dos(progDir_ + "/NEXT.INI")), 1);
  EXPECT_EQ(std::string(IniPaths.privateIni), inForce_) << "this run keeps its file";
  EXPECT_EQ(Korva(), AnsiLowerCopy(Dos(progDir_ + "/NEXT.INI")));
  EXPECT_FALSE(Exists(progDir_ + "/next.ini"));
}

TEST_F(PrivateIniTest, SaveCurrentCopiesTheSettingsAndSwitchesAfterReplaceIsAnswered) {
  Put(progDir_ + "/other.ini", "[Old]\r\nKey=1\r\n");
  // The first OK meets an existing file and the question is answered with no. The dialog must stay
  // open after that, or the second step would have no window to play in.
  BoxAnswer() = IDNO;
  Play({[this](HWND d) {
          SetDlgItemText(d, edt1, Dos(progDir_ + "/other.ini").c_str());
          PressItem(d, IDOK);
        },
        [this](HWND d) {
          bool asked = false;
          // Only the start and the end of the question are compared, because the directory in
          // between depends on where the test runs.
          for (const ShownBox &b : Shown())
            asked = asked || (b.text.rfind("Replace existing c:\\", 0) == 0 &&
                              b.text.find("\\program\\other.ini ?") != std::string::npos);
          EXPECT_TRUE(asked) << LastBoxText();
          BoxAnswer() = IDYES;
          SetDlgItemText(d, edt1, Dos(progDir_ + "/other.ini").c_str());
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(CmdPrivateIni(frame_), 1);
  ExpectAllPlayed();
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(AnsiLowerCopy(IniPaths.privateIni), AnsiLowerCopy(Dos(progDir_ + "/other.ini")));
  EXPECT_EQ(GetPrivateProfileInt("UI", "MDIBackgnd", 0, IniPaths.privateIni), 3u) << "the settings in force";
  // The old section must be gone: had the settings been merged into the existing file, Key would
  // still read 1 and not the default 0.
  EXPECT_EQ(GetPrivateProfileInt("Old", "Key", 0, IniPaths.privateIni), 0u) << "replaced, not merged";
  EXPECT_EQ(Korva(), AnsiLowerCopy(Dos(progDir_ + "/other.ini")));
}

TEST_F(PrivateIniTest, AtLeastOneOptionStaysOnAndCancelRestoresThem) {
  // Both options off is a state the dialog does not show. It turns on 52 when it opens, and from
  // then on clearing the one that is set brings on the other.
  PrefsIniOptions = {0, 0};
  Play({[](HWND d) {
          EXPECT_TRUE(IsDlgButtonChecked(d, 52)) << "both off: the next session one comes on";
          EXPECT_FALSE(IsDlgButtonChecked(d, 51));
          PressItem(d, 52);
          EXPECT_TRUE(IsDlgButtonChecked(d, 51)) << "the other comes back";
          EXPECT_FALSE(IsDlgButtonChecked(d, 52));
          PressItem(d, 51);
          EXPECT_TRUE(IsDlgButtonChecked(d, 52));
          char shown[300];
          GetDlgItemText(d, 3002, shown, sizeof shown);
          EXPECT_EQ(std::string(shown), AnsiLowerCopy(IniPaths.privateIni));
          PressItem(d, IDCANCEL);
        }});
  EXPECT_EQ(CmdPrivateIni(frame_), 0);
  ExpectAllPlayed();
  // The dialog had switched an option on by itself, yet Cancel must bring back the 0 and 0 from
  // before it opened.
  EXPECT_EQ(PrefsIniOptions.saveCurrent, 0);
  EXPECT_EQ(PrefsIniOptions.nextSession, 0);
}

TEST_F(PrivateIniTest, APathThatDoesNotFitItsBufferGetsMessage421) {
  // The name has 3 + 270 + 4 = 277 characters. It is copied into a vector with its own terminator
  // because lpstrFile takes a writable buffer.
  std::string longName = "C:\\" + std::string(270, 'a') + ".INI";
  std::vector<char> file(longName.begin(), longName.end());
  file.push_back(0);
  OPENFILENAME ofn{};
  ofn.lpstrFile = file.data();
  HWND dialog = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, frame_, 0, 0, nullptr);
  // The procedure is called directly, with a plain window in place of the dialog. A nonzero answer
  // to this message tells the common dialog not to close.
  EXPECT_TRUE(DlgProcPrivateIni(dialog, AppFileNameOkMessage, 0, (LPARAM)&ofn)) << "kept open";
  EXPECT_EQ(LastBoxText().rfind("Invalid private INI path name - ", 0), 0u) << LastBoxText();
  DestroyWindow(dialog);
}

} // namespace
