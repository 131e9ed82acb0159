/* File > Print > Options on test printers of each kind: what the dialog
 * offers with each printer's default settings, the settings file written
 * after OK and after Cancel, Cancel after Calibrate bringing back the
 * curves and the output range, and Halftone Screen's Default showing the
 * file's [Default] screens without storing them. */
#include "optsfixture.h"

#include "cms.h"

#include <string>
#include <vector>

namespace {

enum : int { MAP_NEGATIVE = 441 };

// Each test gets five invented printers, T0 to T4, all served by the LVTEST driver and described
// by profile sections. Use selects one and runs the real detection, which fills PrintFacts and
// loads PrintSettings from LVTEST.QPD; the tests then drive PrintOptionsCommand through queued
// dialog steps and read the outcome from memory or, with Active, from that file.
class OptionsCommandTest : public OptsTest {
protected:
  void SetUp() override {
    OptsTest::SetUp();
    // A null key deletes the whole section, so no printers but the ones below are listed.
    WriteProfileString("devices", nullptr, nullptr);
    // The keys steer detection towards a different print mode for each printer, 0 for T0 up to 4
    // for T4. T0 and T1 differ only in RasterCaps, T3 adds the PostScript technology to T1, and T4
    // adds colours to T3.
    Printer("T0", {{"RasterCaps", "0x0001"}});
    Printer("T1", {{"RasterCaps", "0x0201"}});
    Printer("T2", {{"BitsPixel", "24"}, {"RasterCaps", "0x2201"}});
    Printer("T3", {{"RasterCaps", "0x0201"}, {"Technology", "PostScript"}});
    Printer("T4", {{"RasterCaps", "0x0201"}, {"Technology", "PostScript"}, {"NumColors", "8"}});
    // OK in Options rebuilds colour management's tables, so the session has to be open before any
    // dialog runs.
    ASSERT_EQ(CmsStartup(), 1);
  }
  void TearDown() override {
    CmsKitClose();
    OptsTest::TearDown();
  }
  static void Printer(const char *device, std::vector<std::pair<const char *, const char *>> keys) {
    WriteProfileString("devices", device, "LVTEST,FILE:");
    std::string section = std::string("LvTest ") + device;
    // Keys left from an earlier test are dropped first, so a key not given here really is absent.
    WriteProfileString(section.c_str(), nullptr, nullptr);
    for (const auto &k : keys)
      WriteProfileString(section.c_str(), k.first, k.second);
  }
  /* Selects the printer and detects it; FALSE when detection fails. */
  static bool Use(const char *device) {
    Select(device, "LVTEST");
    return PrintDetectPrinter() == 1;
  }
  std::string Qpd() const { return WinDir() + "/LVTEST.QPD"; }
  std::string Active(const char *key) const {
    char v[80] = "";
    // A missing key reads as "?" and an empty one as "", so a test that expects "" also proves
    // that the key was written.
    GetPrivateProfileString("Active", key, "?", v, sizeof v, Dos(Qpd()).c_str());
    return v;
  }
  // Reads the curve set in memory, not the file, so a test can compare the two.
  static std::vector<BYTE> Curve(int plate) {
    std::vector<BYTE> c(256);
    PrintGetCurve((short)plate, c.data());
    return c;
  }
  static std::vector<BYTE> Identity() {
    std::vector<BYTE> c(256);
    for (int i = 0; i < 256; i++)
      c[i] = (BYTE)i;
    return c;
  }
};

TEST_F(OptionsCommandTest, EachKindOfPrinterWithItsDefaults) {
  struct Case {
    const char *device;
    short mode;
    Ids disabled, checked;
  };
  // The numbers are control ids out of kRuledIds. Colour shows in the step from T3 to T4: 31, 34
  // and 35 become enabled, and the checked radio moves from 32 to 31 with 34 checked as well.
  const std::vector<Case> cases = {
      {"T0", 0, {31, 34, 35, 36, 38, 39, 40, 41, 51, 52, 53, 73, 74, 102, 103, 161, 162}, {32, 37, 41}},
      {"T1", 1, {31, 34, 35, 36, 39, 51, 52, 53, 71, 72, 73, 74, 101, 102, 103, 161, 162}, {32, 38, 41}},
      {"T2", 2, {34, 36, 37, 39, 51, 52, 53, 71, 72, 73, 74, 101, 102, 103, 104, 161, 162}, {31, 35, 38, 41}},
      {"T3", 3, {31, 34, 35, 51, 53, 71, 72, 73, 74, 101, 102, 103, 161, 162}, {32, 38, 41}},
      {"T4", 4, {51, 53, 71, 72, 73, 74, 101, 102, 103, 161, 162}, {31, 34, 38, 41}},
  };
  for (const Case &c : cases) {
    // Cancel at the end of each round writes the settings, and the next detection would load them
    // in place of the defaults.
    std::remove(Qpd().c_str()); /* every test printer shares LVTEST.QPD */
    ASSERT_TRUE(Use(c.device));
    ASSERT_EQ(PrintFacts.printMode, c.mode) << c.device;
    Ids disabled, checked;
    std::string printer;
    Play({[&](HWND d) {
      // The states are copied while the dialog is open, since its controls are gone by the time
      // the command returns.
      RuledState(d, &disabled, &checked);
      printer = Text(d, OPT_PRINTER);
      PressItem(d, IDCANCEL);
    }});
    EXPECT_EQ(PrintOptionsCommand(frame_), 0) << c.device;
    ExpectAllPlayed();
    EXPECT_EQ(disabled, c.disabled) << c.device;
    EXPECT_EQ(checked, c.checked) << c.device;
    EXPECT_EQ(printer, std::string(c.device) + " on FILE:");
    EXPECT_EQ(Active("ScreenShape"), "3") << "Cancel writes the file too";
    EXPECT_EQ(Active("OutputHighlight"), "255");
  }
}

TEST_F(OptionsCommandTest, NoPrinterShowsN010) {
  // The device is not among the listed ones, and the default printer is removed as well, so there
  // is nothing to fall back on. No step is queued because only the message box is expected.
  lstrcpy(PrinterSettings.device, "Missing");
  WriteProfileString("windows", "device", nullptr);
  Play({});
  EXPECT_EQ(PrintOptionsCommand(frame_), 0);
  EXPECT_EQ(LastBoxText(), "No printer is selected, or the printer driver is not found. [N010]");
}

TEST_F(OptionsCommandTest, OkWritesWhatTheDialogChose) {
  ASSERT_TRUE(Use("T4"));
  Play({[&](HWND d) {
    PressItem(d, OPT_SCREEN_PRINTER);
    PressItem(d, OPT_LEVEL2);
    SetDlgItemText(d, OPT_SHADOW, "12");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PrintOptionsCommand(frame_), 1);
  // The file holds the position of the chosen radio counted from 0, so Level 2 is stored as 1.
  EXPECT_EQ(Active("Screen"), "0");
  EXPECT_EQ(Active("PSLevel"), "1");
  EXPECT_EQ(Active("OutputShadow"), "12");
}

/* The curve editor changed the curve and the dialog the range; Cancel of
 * Options puts both back, in memory and in the file. */
TEST_F(OptionsCommandTest, CancelAfterCalibrateRestoresCurvesAndRange) {
  const std::string qpd = Dos(Qpd());
  // The file is filled before Use, because detection is what reads it into PrintSettings; the two
  // checks after Use prove that it did.
  for (auto kv : std::vector<std::pair<const char *, const char *>>{
           {"OutputShadow", "10"}, {"OutputHighlight", "240"}, {"Color", "1"}, {"Screen", "1"}, {"Calibration", "1"}})
    WritePrivateProfileString("Active", kv.first, kv.second, qpd.c_str());
  ASSERT_TRUE(Use("T1"));
  ASSERT_EQ(PrintSettings.shadow, 10);
  ASSERT_EQ(PrintSettings.gdiCalibration, 1);
  bool calibrated = false;
  std::vector<BYTE> during;
  Play({[&](HWND d) {
    // The range is changed before Calibrate is pressed, so Cancel has both a range and a curve to
    // undo.
    SetDlgItemText(d, OPT_SHADOW, "20");
    SetDlgItemText(d, OPT_HIGHLIGHT, "230");
    // The step must be armed before the button is pressed: the calibration dialog is modal, and
    // PressItem returns only after it has closed.
    NestedPlay::Then(d, "Printer Calibration", [&](HWND map) {
      calibrated = true;
      SendMessage(map, WM_COMMAND, MAP_NEGATIVE, 0);
      PressItem(map, IDOK);
    });
    PressItem(d, OPT_CALIBRATE);
    // Taken between the editor's OK and the Cancel of Options. Without it the test would also pass
    // if the editor had changed nothing.
    during = Curve(0);
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PrintOptionsCommand(frame_), 0);
  EXPECT_TRUE(calibrated);
  EXPECT_NE(during, Identity()) << "the editor's curve came back into the set";
  EXPECT_EQ(Curve(0), Identity());
  EXPECT_EQ(PrintSettings.shadow, 10);
  EXPECT_EQ(PrintSettings.highlight, 240);
  EXPECT_EQ(Active("OutputShadow"), "10");
  // An identity curve is stored as an empty key, so "" means the file has the restored curve and
  // not the negative one.
  EXPECT_EQ(Active("GrayCurve1"), "");
}

/* Default shows the file's [Default] screens; only OK stores them. */
TEST_F(OptionsCommandTest, HalftoneDefaultShowsButOnlyOkStores) {
  const std::string qpd = Dos(Qpd());
  // Frequencies and angles are stored in tenths, so 650 is 65.0. Only [Default] gets them, which
  // leaves [Active] without screens of its own.
  for (auto kv : std::vector<std::pair<const char *, const char *>>{
           {"ScreenShape", "5"}, {"ScreenCFreq", "600"}, {"ScreenMFreq", "610"}, {"ScreenYFreq", "620"},
           {"ScreenKFreq", "650"}, {"ScreenCAngl", "150"}, {"ScreenMAngl", "750"}, {"ScreenYAngl", "0"},
           {"ScreenKAngl", "450"}})
    WritePrivateProfileString("Default", kv.first, kv.second, qpd.c_str());
  ASSERT_TRUE(Use("T1"));
  ASSERT_EQ(PrintSettings.screens.shape, 5) << "[Active] lacks the screens: [Default]'s";
  for (bool ok : {false, true}) {
    // Both rounds start from shape 3 and 53.0, values unlike those of [Default], so a stored
    // default cannot be mistaken for the starting state.
    PrintSettings.screens = PrintScreensRec{3, {530, 530, 530, 530}, {1050, 750, 900, 450}};
    std::string shape, black;
    Play({[&](HWND d) {
      PressItem(d, HT_DEFAULT);
      char t[64] = "";
      SendDlgItemMessage(d, HT_SHAPE, CB_GETLBTEXT, (WPARAM)SendDlgItemMessage(d, HT_SHAPE, CB_GETCURSEL, 0, 0),
                         (LPARAM)t);
      shape = t;
      GetDlgItemText(d, HT_FREQ_BLACK, t, sizeof t);
      black = t;
      EXPECT_EQ(PrintSettings.screens.shape, 3) << "shown, not stored";
      PressItem(d, ok ? IDOK : IDCANCEL);
    }});
    // Halftone Screen runs by itself here, without Options around it, so what is stored is the
    // work of its own OK.
    EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTHALFTONE, frame_, PrintHalftoneDlgProc), ok ? 1 : 0);
    EXPECT_EQ(shape, "Diamond");
    EXPECT_EQ(black, "65.0");
    EXPECT_EQ(PrintSettings.screens.shape, ok ? 5 : 3);
    EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], ok ? 650 : 530);
  }
}

/* Options makes the curve set fit the settings again: the curves it had
 * stay, the added ones are the identity, whatever older curves the file
 * still holds for them. */
TEST_F(OptionsCommandTest, AGrownCurveSetKeepsItsCurves) {
  const std::string qpd = Dos(Qpd());
  for (auto kv : std::vector<std::pair<const char *, const char *>>{
           {"OutputShadow", "0"}, {"OutputHighlight", "255"}, {"Color", "1"}, {"Screen", "2"}, {"Calibration", "1"}})
    WritePrivateProfileString("Active", kv.first, kv.second, qpd.c_str());
  // Sixty-four digits make 32 bytes of 0x88. Eight such keys form a full curve that is clearly not
  // the identity, left in the file for a plate the one-curve set does not have.
  const std::string stale(64, '8');
  for (int k = 1; k <= 8; k++)
    WritePrivateProfileString("Active", ("Ch1Curve" + std::to_string(k)).c_str(), stale.c_str(), qpd.c_str());
  std::vector<BYTE> negative(256);
  for (int i = 0; i < 256; i++)
    negative[i] = (BYTE)(255 - i);
  // A curve of 256 bytes is spread over eight keys of 32 bytes, two hex digits each. GrayCurve2
  // starts with entry 32, whose value is 255 - 32 = 223.
  for (int k = 0; k < 8; k++) {
    char digits[65];
    for (int i = 0; i < 32; i++)
      PrintByteToHexDigits(negative[32 * k + i], digits + 2 * i);
    digits[64] = 0;
    WritePrivateProfileString("Active", ("GrayCurve" + std::to_string(k + 1)).c_str(), digits, qpd.c_str());
  }
  ASSERT_TRUE(Use("T2"));
  ASSERT_EQ(PrintFacts.curveCount, 1) << "monochrome: one curve";
  ASSERT_EQ(Curve(0), negative);
  Play({[&](HWND d) {
    // Changing from monochrome to colour raises the count from one curve to four, so three curves
    // have to be added.
    PressItem(d, OPT_COLOR);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PrintOptionsCommand(frame_), 1);
  EXPECT_EQ(PrintFacts.curveCount, 4);
  EXPECT_EQ(Curve(0), negative);
  // Had the added curves been read from the file, plate 1 would be 0x88 throughout.
  for (int plate = 1; plate < 4; plate++)
    EXPECT_EQ(Curve(plate), Identity()) << "plate " << plate;
  EXPECT_EQ(Active("Ch1Curve1"), "") << "the identity is written as empty keys";
}

}  // namespace
