/* The settings file: screens and settings from [Active], else [Default]
 * (of the Windows directory's file, else the shipped one), values out of
 * range counting as missing, and the default screens by resolution. */
#include "corefixture.h"

namespace {

// Writes small settings files, has the print module read them into the global PrintSettings, and
// checks which section the values came from. The rule behind most tests is all or nothing: a group
// of keys is taken whole from one section, and a single missing or unusable key sends the reader
// to the next source. Screens and settings are separate groups with separate readers. Tests that
// write clear the record before reading back, so a value has to make the trip through the file.
const char kDefaultScreens[] = "[Default]\nScreenShape=4\nScreenCFreq=600\nScreenMFreq=610\nScreenYFreq=620\n"
                               "ScreenKFreq=630\nScreenCAngl=150\nScreenMAngl=750\nScreenYAngl=0\nScreenKAngl=-450\n";
// Differs from the default set in all keys but the magenta angle, so a single value tells which
// section was read.
const char kActiveScreens[] = "[Active]\nScreenShape=3\nScreenCFreq=530\nScreenMFreq=531\nScreenYFreq=532\n"
                              "ScreenKFreq=533\nScreenCAngl=1050\nScreenMAngl=750\nScreenYAngl=900\nScreenKAngl=450\n";

/* An [Active] section with one key replaced (or left out for ""). */
std::string ActiveWith(const std::string &key, const std::string &value) {
  std::string s = kActiveScreens;
  // The leading line break ties the match to a whole key at the start of a line. The key must be
  // one of those in kActiveScreens.
  size_t at = s.find("\n" + key + "=");
  size_t end = s.find('\n', at + 1);
  // Removes the line with its own line break. For ScreenShape the break before it is at 8 and the
  // one after it at 22, so 14 characters go, from 9 on.
  s.erase(at + 1, end - at);
  // Appended at the end, which is still inside [Active] as long as the caller adds [Default] after
  // the returned text.
  if (!value.empty())
    s += key + "=" + value + "\n";
  return s;
}

using ScreenTest = PrintCoreTest;

TEST_F(ScreenTest, ActiveWhenCompleteElseAllOfDefault) {
  PutIni(Qpd(), std::string(kActiveScreens) + kDefaultScreens);
  ASSERT_EQ(PrintReadScreens(QpdDos().c_str()), 1);
  // A reference to the global, so it shows the result of the second read below as well.
  const PrintScreensRec &s = PrintSettings.screens;
  EXPECT_EQ(s.shape, 3);
  EXPECT_EQ(s.freq[PRINT_PLATE_K], 533);
  EXPECT_EQ(s.angle[PRINT_PLATE_K], 450);

  /* [Active] lacking ScreenKAngl: every one of the nine from [Default]. */
  PutIni(Qpd(), ActiveWith("ScreenKAngl", "") + kDefaultScreens);
  // Still 1: falling back to [Default] counts as success, and the caller is not told which section
  // served.
  ASSERT_EQ(PrintReadScreens(QpdDos().c_str()), 1);
  EXPECT_EQ(s.shape, 4);
  EXPECT_EQ(s.freq[PRINT_PLATE_C], 600);
  EXPECT_EQ(s.freq[PRINT_PLATE_K], 630);
  EXPECT_EQ(s.angle[PRINT_PLATE_C], 150);
  EXPECT_EQ(s.angle[PRINT_PLATE_K], -450) << "negative angles keep their sign";
}

TEST_F(ScreenTest, OutOfRangeValuesCountAsMissing) {
  // Besides zero, negative and too large numbers, two rows guard the parsing. 70000 cut to 16 bits
  // would be 4464 and pass as a frequency, and "45x" must not be taken as 45.
  const struct {
    const char *key, *value;
  } cases[] = {
      {"ScreenKFreq", "0"},    {"ScreenMFreq", "-5"},   {"ScreenYFreq", "0"},    {"ScreenShape", "9"},
      {"ScreenShape", "-1"},   {"ScreenCAngl", "3601"}, {"ScreenKAngl", "-3601"}, {"ScreenCFreq", "abc"},
      {"ScreenCFreq", "70000"}, {"ScreenMAngl", "45x"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    PutIni(Qpd(), ActiveWith(c.key, c.value) + kDefaultScreens);
    // Cleared, or the [Default] values read for the previous case would satisfy the checks.
    PrintSettings.screens = PrintScreensRec{};
    ASSERT_EQ(PrintReadScreens(QpdDos().c_str()), 1);
    EXPECT_EQ(PrintSettings.screens.shape, 4) << "[Default] read instead";
    EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 630);

    /* The same damage in [Default] too: no screens, nothing stored. */
    std::string def = ActiveWith(c.key, c.value).replace(1, 6, "Default");
    // The second section is the same text with the six letters of "Active" replaced, so both lack
    // the same usable key.
    PutIni(Qpd(), ActiveWith(c.key, c.value) + def);
    PrintSettings.screens = PrintScreensRec{};
    EXPECT_EQ(PrintReadScreens(QpdDos().c_str()), 0);
    // In most rows the black frequency itself is a valid 533. That it stays 0 shows that nothing
    // is stored until the whole group has been accepted.
    EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 0);
  }
}

TEST_F(ScreenTest, DefaultSectionFromTheShippedFile) {
  // The Windows directory's file has no [Default] at all here, so the reader must go on to the
  // shipped file.
  PutIni(Qpd(), ActiveWith("ScreenShape", ""));
  PutIni(ShippedQpd(), kDefaultScreens);
  ASSERT_EQ(PrintReadScreens(QpdDos().c_str()), 1);
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_Y], 620);
  /* The Default button reads the same. */
  PrintSettings.screens = PrintScreensRec{};
  // Takes no path and reports no result: the screens are expected to be usable afterwards either
  // way.
  PrintReadDefaultScreens();
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_M], 610);
  /* A damaged [Default] gives the default screens. */
  std::string damaged = kDefaultScreens;
  // 13 is the length of "ScreenShape=4". A shape of 12 is out of range, so the section fails
  // although its other eight keys are good.
  damaged.replace(damaged.find("ScreenShape=4"), 13, "ScreenShape=12");
  PutIni(ShippedQpd(), damaged);
  PrintReadDefaultScreens();
  EXPECT_EQ(PrintSettings.screens.shape, PRINT_SHAPE_ROUND);
  // The record still held the 630 of the shipped file, so the defaults must overwrite it. 530 is
  // the frequency of the 300 dpi row in the next test.
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 530);
}

TEST_F(ScreenTest, DefaultScreensByResolution) {
  // The frequency grows more slowly than the resolution, from 530 at 300 dpi to 849 at 600, and
  // stops at 1330, which 1200 and 2400 dpi share.
  const struct {
    LONG res;
    short freq;
  } cases[] = {{72, 255}, {150, 354}, {300, 530}, {600, 849}, {900, 1273}, {1200, 1330}, {2400, 1330}};
  for (const auto &c : cases) {
    PrintFacts.resX = c.res;
    PrintDefaultScreens();
    // The resolution sets one frequency for all four plates; only the angles keep them apart.
    for (short f : PrintSettings.screens.freq)
      EXPECT_EQ(f, c.freq) << c.res << " dpi";
    EXPECT_EQ(PrintSettings.screens.shape, PRINT_SHAPE_ROUND);
  }
  /* Angles: a colour GDI printer moves magenta and yellow. */
  const struct {
    short type;
    WORD caps;
    short m, y;
  } kinds[] = {{PRINT_TYPE_MONO, 0, 750, 900},
               {PRINT_TYPE_COLOR, PRINT_CAP_PS | PRINT_CAP_PSCOLOR, 750, 900},
               {PRINT_TYPE_COLOR, PRINT_CAP_COLOR, 450, 750}};
  for (const auto &k : kinds) {
    PrintFacts.printType = k.type;
    PrintFacts.caps = k.caps;
    PrintDefaultScreens();
    const PrintScreensRec &s = PrintSettings.screens;
    EXPECT_EQ(s.angle[PRINT_PLATE_C], 1050);
    EXPECT_EQ(s.angle[PRINT_PLATE_M], k.m);
    EXPECT_EQ(s.angle[PRINT_PLATE_Y], k.y);
    EXPECT_EQ(s.angle[PRINT_PLATE_K], 450);
  }
}

TEST_F(ScreenTest, WrittenScreensReadBack) {
  // Nine different values apart from their plate order, with a negative and a zero angle, since
  // both are valid and must not be lost as missing.
  PrintSettings.screens = PrintScreensRec{5, {111, 222, 333, 444}, {-450, 0, 900, 3150}};
  PrintWriteScreens();
  PrintSettings.screens = PrintScreensRec{};
  ASSERT_EQ(PrintReadScreens(QpdDos().c_str()), 1);
  EXPECT_EQ(PrintSettings.screens.shape, 5);
  EXPECT_EQ(PrintSettings.screens.freq[3], 444);
  EXPECT_EQ(PrintSettings.screens.angle[0], -450);
  // Looks at the file itself: the angle is written as a signed decimal number, not as its unsigned
  // 16-bit form.
  EXPECT_NE(Bytes(Qpd()).find("ScreenCAngl=-450"), std::string::npos);
}

using SettingsTest = PrintCoreTest;

// All five values differ from those of kGdiDefault, so each check tells the sections apart.
const char kGdiActive[] = "[Active]\nOutputShadow=10\nOutputHighlight=240\nColor=1\nScreen=1\nCalibration=1\n";
const char kGdiDefault[] = "[Default]\nOutputShadow=5\nOutputHighlight=250\nColor=0\nScreen=2\nCalibration=0\n";

TEST_F(SettingsTest, GdiGroupFromActiveElseDefault) {
  PutIni(Qpd(), std::string(kGdiActive) + kGdiDefault);
  ASSERT_EQ(PrintReadSettings(QpdDos().c_str()), 1);
  EXPECT_EQ(PrintSettings.shadow, 10);
  EXPECT_EQ(PrintSettings.highlight, 240);
  EXPECT_EQ(PrintSettings.gdiColor, 1);
  EXPECT_EQ(PrintSettings.gdiScreen, 1);
  EXPECT_EQ(PrintSettings.gdiCalibration, 1);
  // No key in the file names the data type, so the reader supplies this value itself.
  EXPECT_EQ(PrintSettings.psDataType, 1);

  /* One missing in [Active]: [Default], whose last key holds 0, is complete. */
  PutIni(Qpd(), std::string("[Active]\nOutputShadow=10\nOutputHighlight=240\nColor=1\n") + kGdiDefault);
  ASSERT_EQ(PrintReadSettings(QpdDos().c_str()), 1);
  // The 10 in [Active] is valid, yet it is dropped with its incomplete section; values of two
  // sections are never mixed.
  EXPECT_EQ(PrintSettings.shadow, 5);
  EXPECT_EQ(PrintSettings.gdiScreen, 2);
  EXPECT_EQ(PrintSettings.gdiCalibration, 0);

  /* Neither complete: 0, the defaults are the caller's. */
  PutIni(Qpd(), "[Active]\nOutputShadow=10\n[Default]\nColor=0\n");
  // One key in each section: they do not add up, and neither section is complete.
  EXPECT_EQ(PrintReadSettings(QpdDos().c_str()), 0);
}

TEST_F(SettingsTest, OutOfRangeSettingsCountAsMissing) {
  // Each row damages one key and leaves four good ones; the checks below then expect [Default] for
  // those four too.
  const struct {
    const char *from, *to;
  } cases[] = {{"Screen=1", "Screen=3"}, {"Color=1", "Color=2"}, {"OutputShadow=10", "OutputShadow=256"},
               {"Calibration=1", "Calibration=-1"}, {"OutputHighlight=240", "OutputHighlight=x"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.to);
    std::string active = kGdiActive;
    active.replace(active.find(c.from), std::strlen(c.from), c.to);
    PutIni(Qpd(), active + kGdiDefault);
    ASSERT_EQ(PrintReadSettings(QpdDos().c_str()), 1);
    EXPECT_EQ(PrintSettings.shadow, 5) << "all of [Default]";
    EXPECT_EQ(PrintSettings.gdiScreen, 2);
    EXPECT_EQ(PrintSettings.gdiColor, 0);
  }
}

TEST_F(SettingsTest, PostScriptGroupAndWriting) {
  // The print mode chooses the group of keys. PostScript needs keys such as PSLevel and
  // CompressLevel that the GDI group above does without, so the mode has to be set before reading
  // or writing.
  PrintFacts.printMode = PRINT_MODE_PS_COLOR;
  // The key is spelled "Seperation" in the file, for reading and for writing; another spelling
  // would make existing files incomplete.
  PutIni(Qpd(), "[Active]\nOutputShadow=0\nOutputHighlight=255\nColor=0\nSeperation=1\nScreen=0\n"
                "Calibration=2\nPSLevel=1\nAccurateScreen=1\nCompress=1\nCompressLevel=75\nCompressType=1\n");
  ASSERT_EQ(PrintReadSettings(QpdDos().c_str()), 1);
  EXPECT_EQ(PrintSettings.psSeparation, 1);
  EXPECT_EQ(PrintSettings.psLevel, 1);
  EXPECT_EQ(PrintSettings.psCompressLevel, 75);
  EXPECT_EQ(PrintSettings.psCompressType, 1);
  /* CompressLevel 0 is out of its range 1..100. */
  PutIni(Qpd(), "[Active]\nOutputShadow=0\nOutputHighlight=255\nColor=0\nSeperation=1\nScreen=0\n"
                "Calibration=2\nPSLevel=1\nAccurateScreen=1\nCompress=1\nCompressLevel=0\nCompressType=1\n");
  EXPECT_EQ(PrintReadSettings(QpdDos().c_str()), 0);

  // Fills the record after the failed read, as a caller has to. The shadow is then changed, so
  // that the file shows the current settings and not just the defaults.
  PrintDefaultSettings();
  PrintSettings.shadow = 12;
  PrintWriteSettings();
  std::string text = Bytes(Qpd());
  // The file still holds the CompressLevel=0 refused above. Writing must replace it with 1, or the
  // read below would fail again.
  for (const char *line : {"OutputShadow=12", "Seperation=1", "Screen=2", "Calibration=2", "CompressLevel=1",
                           "DataType=1"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  PrintSettings = PrintSettingsRec{};
  ASSERT_EQ(PrintReadSettings(QpdDos().c_str()), 1);
  EXPECT_EQ(PrintSettings.shadow, 12);
  EXPECT_EQ(PrintSettings.psSeparation, 1);
}

TEST_F(SettingsTest, PrinterLimitOnlyForTheTwoDevices) {
  // The name must match exactly, including case, as the lower-case row shows. PrinterLimit=0 in
  // the private file lifts the limit for a matching device.
  const struct {
    const char *device, *ini;
    BOOL limit;
  } cases[] = {{"Agfa SelectSet5000", "", TRUE},
               {"Tek Phaser III PXi (TekColor)", "[Internal]\nPrinterLimit=1\n", TRUE},
               {"Agfa SelectSet5000", "[Internal]\nPrinterLimit=0\n", FALSE},
               {"agfa selectset5000", "", FALSE},
               {"Test Printer", "", FALSE}};
  for (const auto &c : cases) {
    UsePrivate(c.ini);
    // The driver is the same in all rows, so only the device name and the private file can change
    // the outcome.
    SelectPrinter(c.device, "LVQPDX", "FILE:");
    // The result is left unchecked, since the limit does not come from the groups of the settings
    // file.
    PrintReadSettings(QpdDos().c_str());
    EXPECT_EQ(PrintSettings.printerLimit, c.limit) << c.device << " " << c.ini;
  }
}

} // namespace
