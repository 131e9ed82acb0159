/* What dialog 820 offers in each print mode: for a table of printers and
 * settings, which of the ruled controls are disabled and which radios and
 * checks are on, and which settings the rules correct. */
#include "optsfixture.h"

#include <string>
#include <vector>

namespace {

// One row of the table: the printer's facts and the settings going in, then the control ids and
// corrected settings expected to come out.
struct Case {
  const char *what;
  short mode;
  WORD caps;
  LONG res;
  const char *device;
  BOOL limit, cmyk4;
  /* Color, Screen, Calibration, Seperation (PostScript), PSLevel, Compress,
   * AccurateScreen of the printer kind's group. */
  short color, screen, cal, sep, level, compress, accurate;
  // Control ids. One id may be in both lists: in the mode 0 row 41 is on and greyed at once.
  Ids disabled, checked;
  short screenAfter, calAfter; /* the group's Screen and Calibration after the rules */
};

class OptionsRulesTest : public OptsTest {
protected:
  // Brings the global printer, facts and settings to the row's state. It has to run before the
  // dialog opens, since the rules work on these globals.
  void Use(const Case &c) {
    Select(c.device, "NODRIVER");
    Facts(c.mode, c.caps, c.res);
    PrintLayout.cmykFourPages = (short)c.cmyk4;
    PrintSettingsRec &s = PrintSettings;
    s.printerLimit = c.limit;
    // The row fills only the group its mode uses. Below PRINT_MODE_PS_MONO the sep, level,
    // compress and accurate columns go nowhere, and those rows hold 0 there.
    if (c.mode >= PRINT_MODE_PS_MONO) {
      s.psColor = c.color, s.psScreen = c.screen, s.psCalibration = c.cal, s.psSeparation = c.sep;
      s.psLevel = c.level, s.psCompress = c.compress, s.psAccurateScreen = c.accurate;
      // Not a column of the table: each PostScript row runs with the same level.
      s.psCompressLevel = 50;
    } else {
      s.gdiColor = c.color, s.gdiScreen = c.screen, s.gdiCalibration = c.cal;
    }
  }
};

TEST_F(OptionsRulesTest, EachModeOffersWhatItsPrinterCanDo) {
  // Screen 0, 1 and 2 show as radios 36, 37 and 38. Calibration depends on the group: in the
  // PostScript rows 0 lights 39 and 2 lights 41, in the others 0 lights 41 and 1 lights 40. So the
  // limited Agfa goes in with Screen 0 and Calibration 1 and comes out with 2 and 0, which is 38
  // and 39.
  const std::vector<Case> cases = {
      {"mode 0: the program screens in monochrome", 0, 0x0001, 300, "Plain", FALSE, FALSE,
       0, 1, 0, 0, 0, 0, 0,
       {31, 34, 35, 36, 38, 39, 40, 41, 51, 52, 53, 73, 74, 102, 103, 161, 162}, {32, 37, 41}, 1, 0},
      {"mode 1: monochrome forced, calibration by program", 1, 0x0009, 300, "Mono", FALSE, FALSE,
       0, 1, 1, 0, 0, 0, 0,
       {31, 34, 35, 36, 39, 51, 52, 53, 103}, {32, 37, 40}, 1, 1},
      {"mode 2, a true-colour device: the printer screens", 2, 0x010B, 300, "Colour", FALSE, FALSE,
       0, 1, 0, 0, 0, 0, 0,
       {34, 36, 37, 39, 51, 52, 53, 71, 72, 73, 74, 101, 102, 103, 104, 161, 162}, {31, 35, 38, 41}, 2, 0},
      {"mode 2, eight colours, CMYK four pages", 2, 0x000B, 300, "Planes", FALSE, TRUE,
       0, 1, 1, 0, 0, 0, 0,
       {35, 36, 39, 51, 52, 53, 71, 72, 103}, {31, 34, 37, 40}, 1, 1},
      {"mode 3: Level 2 with compression and accurate screens", 3, 0x0019, 300, "PS Mono", FALSE, FALSE,
       0, 0, 2, 1, 1, 1, 1,
       {31, 34, 35, 73, 74, 102, 161, 162}, {32, 36, 41, 51, 52, 53}, 0, 2},
      {"mode 4: by the program, so separated by it and calibrated by the printer", 4, 0x003B, 300, "PS Colour",
       FALSE, FALSE, 0, 1, 0, 1, 0, 0, 0,
       {35, 39, 51, 53, 71, 72, 73, 74, 102, 103, 161, 162}, {31, 34, 37, 41}, 1, 2},
      {"mode 4 on the limited Agfa: Screen 0 shows as 38", 4, 0x003B, 300, "Agfa SelectSet5000", TRUE, FALSE,
       0, 0, 1, 2, 0, 0, 0,
       {36, 40, 51, 53, 71, 72, 101, 103, 104}, {31, 35, 38, 39}, 2, 0},
      {"the same Agfa without the limit", 4, 0x003B, 300, "Agfa SelectSet5000", FALSE, FALSE,
       0, 0, 0, 2, 0, 0, 0,
       {40, 51, 53, 71, 72, 103, 104}, {31, 35, 36, 39}, 0, 0},
      {"mode 3 above 900 dpi with the limit: not by the program", 3, 0x0019, 1200,
       "Tek Phaser III PXi (TekColor)", TRUE, FALSE, 0, 1, 0, 1, 1, 0, 0,
       {31, 34, 35, 37, 51, 71, 72, 101, 103}, {32, 38, 39, 52}, 2, 0},
      {"mode 4 with CMYK four pages", 4, 0x003B, 300, "PS Colour", FALSE, TRUE,
       0, 0, 1, 2, 0, 0, 0,
       {35, 40, 51, 53, 71, 72, 103}, {31, 34, 36, 39}, 0, 0},
  };
  for (const Case &c : cases) {
    Use(c);
    Ids disabled, checked;
    // Queued before the dialog opens, because DlgRunModal returns only once the step has pressed
    // Cancel.
    Play({[&](HWND d) {
      RuledState(d, &disabled, &checked);
      PressItem(d, IDCANCEL);
    }});
    EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTOPTIONS, frame_, PrintOptionsDlgProc), 0) << c.what;
    ExpectAllPlayed();
    // Whole lists are compared, so a control disabled by mistake fails as surely as one left
    // enabled.
    EXPECT_EQ(disabled, c.disabled) << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    const BOOL ps = c.mode >= PRINT_MODE_PS_MONO;
    // Read after Cancel: the corrections are expected to stay in PrintSettings although the dialog
    // was dismissed.
    EXPECT_EQ(ps ? PrintSettings.psScreen : PrintSettings.gdiScreen, c.screenAfter) << c.what;
    EXPECT_EQ(ps ? PrintSettings.psCalibration : PrintSettings.gdiCalibration, c.calAfter) << c.what;
  }
}

}  // namespace
