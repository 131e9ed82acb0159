/* The default output range: loading its INI values (equal, crossed, out
 * of range, 0 and 0), writing them back, and dialog 803 with its three
 * messages and Cancel. */
#include "tuneengfixture.h"

#include "inihelpers.h"

#include <string>

namespace {

// Checks that the two output limits, TuneOutShadow and TuneOutHighlight, pass correctly between
// the INI file, the program's globals and the range dialog. Ini writes a pair of strings,
// TuneLoadOutputRange turns them into the globals and TuneSaveOutputRange writes the globals back.
// The dialog test plays scripted steps against the running dialog. The globals outlive a test, so
// TearDown puts back 0 and 255.
class OutRange : public TuneEngTest {
protected:
  void TearDown() override {
    TuneOutShadow = 0;
    TuneOutHighlight = 255;
    TuneEngTest::TearDown();
  }
  void Ini(const char *shadow, const char *highlight) {
    lstrcpy(IniPaths.privateIni, Dos(home_ + "/LUMIVEX.INI").c_str());
    // A null string makes WritePrivateProfileString delete the key, so the null case loads without
    // entries and expects 0 and 255.
    WritePrivateProfileString(IniSectionUi, "OutShadow", shadow, IniPaths.privateIni);
    WritePrivateProfileString(IniSectionUi, "OutHighlight", highlight, IniPaths.privateIni);
  }
  static std::string Text(HWND d, int id) {
    char s[16];
    GetDlgItemText(d, id, s, sizeof s);
    return s;
  }
};

TEST_F(OutRange, LoadingKeepsTheShadowBelowTheHighlight) {
  struct Case {
    const char *shadow, *highlight;
    // Equal limits end one apart: 100 and 100 load as 99 and 100, but 0 and 0 move the highlight
    // up and give 0 and 1. Text that is no number ends like 0 and 0.
    short wantShadow, wantHighlight;
  } cases[] = {{"100", "100", 99, 100}, {"200", "50", 0, 255},  {"-5", "300", 0, 255},  {"0", "0", 0, 1},
               {"255", "255", 254, 255}, {"10", "240", 10, 240}, {nullptr, nullptr, 0, 255}, {"x", "y", 0, 1}};
  for (const Case &c : cases) {
    Ini(c.shadow, c.highlight);
    EXPECT_EQ(TuneLoadOutputRange(), 1);
    EXPECT_EQ(TuneOutShadow, c.wantShadow) << (c.shadow ? c.shadow : "none");
    EXPECT_EQ(TuneOutHighlight, c.wantHighlight) << (c.highlight ? c.highlight : "none");
  }
  TuneOutShadow = 12;
  TuneOutHighlight = 200;
  TuneSaveOutputRange();
  char s[16];
  GetPrivateProfileString(IniSectionUi, "OutShadow", "", s, sizeof s, IniPaths.privateIni);
  EXPECT_STREQ(s, "12");
  GetPrivateProfileString(IniSectionUi, "OutHighlight", "", s, sizeof s, IniPaths.privateIni);
  EXPECT_STREQ(s, "200");
}

TEST_F(OutRange, TheDialogRefusesWhatIsWrongAndAcceptsEqualValues) {
  TuneOutShadow = 5;
  TuneOutHighlight = 250;
  Play({[](HWND d) {
          EXPECT_EQ(Text(d, 71), "5");
          EXPECT_EQ(Text(d, 72), "250");
          SetDlgItemText(d, 71, "abc");
          PressItem(d, IDOK);
        },
        [](HWND d) {
          EXPECT_EQ(LastBoxText(), "Invalid number. [I003]");
          EXPECT_EQ(GetFocus(), GetDlgItem(d, 71));
          SetDlgItemText(d, 71, "10");
          // 256 is one past the limit while 10 is valid, so the focus must land in the second
          // field.
          SetDlgItemText(d, 72, "256");
          PressItem(d, IDOK);
        },
        [](HWND d) {
          EXPECT_EQ(LastBoxText(), "The value must be within range (0..255). [M004]");
          EXPECT_EQ(GetFocus(), GetDlgItem(d, 72));
          SetDlgItemText(d, 72, "9");
          PressItem(d, IDOK);
        },
        [](HWND d) {
          EXPECT_EQ(LastBoxText(), "The highlight value must be equal or greater than the shadow value. [S007]");
          EXPECT_EQ(GetFocus(), GetDlgItem(d, 71));
          EXPECT_EQ(TuneOutShadow, 5) << "nothing stored yet";
          // The dialog takes an equal pair as it stands, while loading pulls pairs such as 100 and
          // 100 apart.
          SetDlgItemText(d, 71, "128");
          SetDlgItemText(d, 72, "128");
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(TuneRunOutputRange(), 1);
  ExpectAllPlayed();
  EXPECT_EQ(TuneOutShadow, 128);
  EXPECT_EQ(TuneOutHighlight, 128);
  Play({[](HWND d) {
    SetDlgItemText(d, 71, "1");
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(TuneRunOutputRange(), 0);
  EXPECT_EQ(TuneOutShadow, 128);
}

} // namespace
