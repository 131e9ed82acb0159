/* The Resolution list of dialog 820: every pair the driver offers (more
 * than ten too), the quality codes for a device mode that names one, only
 * the printer's own resolution under the printer limit; OK writes the
 * choice into the kept device mode and reads the printer's resolution
 * back from the driver. */
#include "optsfixture.h"

#include "cms.h"

#include <string>
#include <vector>

namespace {

// Sets up a printer with twelve resolutions, set to 600, through the test driver's profile
// section, and writes facts that agree with it. Read copies the Resolution list out of the open
// dialog, so the tests can compare it after the dialog has closed.
class OptionsResolutionTest : public OptsTest {
protected:
  void SetUp() override {
    OptsTest::SetUp();
    WriteProfileString("devices", "Many", "LVTEST,FILE:");
    WriteProfileString("LvTest Many", "Resolutions", "75,100,150,200,240,300,360,400,600,720,1200,2400");
    WriteProfileString("LvTest Many", "Resolution", "600");
    Select("Many", "LVTEST");
    Facts(PRINT_MODE_GDI_MONO, 0x0009, 600);
    PrintSettings.gdiColor = 1, PrintSettings.gdiScreen = 1, PrintSettings.gdiCalibration = 1;
  }
  struct Shown {
    std::vector<std::string> items;
    std::string selected;
    bool enabled = false;
  };
  static Shown Read(HWND d) {
    Shown s;
    HWND combo = GetDlgItem(d, 81);
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
      char t[64] = "";
      SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
      s.items.push_back(t);
    }
    LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // Without a selection the combo box answers with a negative index, which is turned into an
    // empty string.
    s.selected = at >= 0 && at < n ? s.items[at] : "";
    s.enabled = IsWindowEnabled(combo);
    return s;
  }
};

TEST_F(OptionsResolutionTest, TheListFollowsTheDeviceModeAndTheLimit) {
  struct Case {
    const char *what;
    const char *driver;
    BOOL limit;
    LONG dmX, dmY;
    std::vector<std::string> items;
    std::string selected;
    bool enabled;
  };
  const std::vector<std::string> all = {"75", "100", "150", "200", "240", "300",
                                        "360", "400", "600", "720", "1200", "2400"};
  const std::vector<std::string> codes = {"High", "Medium", "Low", "Draft"};
  // Equal values are shown as one number, unequal ones as "600 x 300". A negative device mode
  // value is a quality code, -3 being Medium, and brings up the list of codes. Where the driver
  // cannot be loaded, the pair in the facts is the only item, and a list with one fixed item is
  // disabled.
  const std::vector<Case> cases = {
      {"every pair the driver has", "LVTEST", FALSE, 600, 600, all, "600", true},
      {"a pair beyond the tenth", "LVTEST", FALSE, 2400, 2400, all, "2400", true},
      {"a quality code", "LVTEST", FALSE, -3, -3, codes, "Medium", true},
      {"the limit: only the printer's own", "LVTEST", TRUE, 600, 300, {"600 x 300"}, "600 x 300", false},
      {"a driver that cannot be had", "NODRIVER", FALSE, 300, 300, {"300"}, "300", false},
  };
  for (const Case &c : cases) {
    // Only the driver's name changes; the device stays "Many", so the last case differs in whether
    // there is a driver to ask.
    lstrcpy(PrinterSettings.driver, c.driver);
    PrintSettings.printerLimit = c.limit;
    PrintFacts.dmResX = c.dmX;
    PrintFacts.dmResY = c.dmY;
    Shown s;
    Play({[&](HWND d) {
      s = Read(d);
      PressItem(d, IDCANCEL);
    }});
    DlgRunModal(AppInstance, IDD_PRINTOPTIONS, frame_, PrintOptionsDlgProc);
    EXPECT_EQ(s.items, c.items) << c.what;
    EXPECT_EQ(s.selected, c.selected) << c.what;
    EXPECT_EQ(s.enabled, c.enabled) << c.what;
  }
}

TEST_F(OptionsResolutionTest, OkWritesTheChoiceIntoTheDeviceMode) {
  // Needed here because OK rebuilds colour management's tables; the test above only cancels.
  ASSERT_EQ(CmsStartup(), 1);
  Play({[&](HWND d) {
    // Index 11 is the last of the twelve, 2400. No selection notification is sent, so OK has to
    // read the list itself.
    SendDlgItemMessage(d, 81, CB_SETCURSEL, 11, 0);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_PRINTOPTIONS, frame_, PrintOptionsDlgProc), 1);
  EXPECT_EQ(PrintFacts.dmResX, 2400);
  // The handle was 0 before the dialog, so it is OK that made it. It must be locked to be read,
  // and the fixture's TearDown frees it.
  ASSERT_TRUE(PrintFacts.devMode);
  const DEVMODE *dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
  EXPECT_TRUE(dm->dmFields & DM_PRINTQUALITY);
  // A single number in the list stands for both directions, so 2400 goes into both fields.
  EXPECT_EQ(dm->dmPrintQuality, 2400);
  EXPECT_EQ(dm->dmYResolution, 2400);
  GlobalUnlock(PrintFacts.devMode);
  EXPECT_EQ(PrintFacts.resX, 2400) << "the driver's LOGPIXELSX with that device mode";
  CmsKitClose();
}

}  // namespace
