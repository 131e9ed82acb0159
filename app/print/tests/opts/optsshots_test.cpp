/* Pictures of the four dialogs as the user sees them, for the eye:
 * printopts820.png (a PostScript colour printer), printopts833.png,
 * printopts317.png and printopts310.png in the tests' directory. */
#include "optsfixture.h"

namespace {

// The pictures are for looking at: the test checks that each one could be saved, not what it
// shows.
class OptionsShotsTest : public OptsTest {
protected:
  void SetUp() override {
    OptsTest::SetUp();
    // A null key deletes the whole section, so only the two printers written next are listed.
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("devices", "Mono Raster Printer", "LVMONO,FILE:");
    WriteProfileString("devices", "Color Raster Printer", "LVCOLOR,FILE:,LPT1:");
    WriteProfileString("windows", "device", "Color Raster Printer,LVCOLOR,FILE:");
    // Reads the default written just above, so it has to follow the WriteProfileString calls.
    ASSERT_TRUE(IniReadDefaultPrinter());
    Facts(PRINT_MODE_PS_COLOR, 0x003B, 150);
    PrintSettings.psSeparation = 1, PrintSettings.psScreen = 1, PrintSettings.psCalibration = 2;
    PrintSettings.psLevel = 1, PrintSettings.psCompress = 1, PrintSettings.psCompressLevel = 75;
  }
  void Shoot(int id, DLGPROC proc, const char *file) {
    Play({[file](HWND d) {
      // Paints, lets pending messages run, then paints everything once more, so the picture has
      // what those messages changed.
      UpdateWindow(d);
      lvt::RunUntilIdle();
      InvalidateRect(d, nullptr, TRUE);
      UpdateWindow(d);
      EXPECT_TRUE(lvt::SaveWindowPng(d, file)) << file;
      // Without this the modal loop would not return to Shoot.
      PressItem(d, IDCANCEL);
    }});
    DlgRunModal(AppInstance, id, frame_, proc);
    ExpectAllPlayed();
  }
};

TEST_F(OptionsShotsTest, TheFourDialogs) {
  Shoot(IDD_PRINTOPTIONS, PrintOptionsDlgProc, "printopts820.png");
  Shoot(IDD_PRINTCOMPRESS, PrintCompressDlgProc, "printopts833.png");
  Shoot(IDD_PRINTHALFTONE, PrintHalftoneDlgProc, "printopts317.png");
  Shoot(IDD_PRINTSETUP, PrintSetupDlgProc, "printopts310.png");
}

}  // namespace
