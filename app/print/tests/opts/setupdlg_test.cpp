/* Printer Setup (dialog 310) over the platform's printer drivers: one line
 * a printer and port, OK, Setup and Options only for a printer whose
 * driver answers, the driver's own setup dialog reached through Setup,
 * OK taking orientation and copies from the kept device mode, and Cancel
 * bringing back the printer and device mode of before. */
#include "optsfixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/* The driver's setup dialog's controls (platform/print). */
enum : int { DRV_LANDSCAPE = 104, DRV_PORTRAIT = 103, DRV_COPIES = 106 };

class SetupDialogTest : public OptsTest {
protected:
  void SetUp() override {
    OptsTest::SetUp();
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("devices", "Mono Raster Printer", "LVMONO,FILE:");
    WriteProfileString("devices", "Test A", "LVTEST,FILE:,LPT1:");
    WriteProfileString("devices", "Broken", "LVTEST,FILE:");
    WriteProfileString("LvTest Test A", "Copies", "1");
    WriteProfileString("LvTest Broken", "FailIC", "1");
    WriteProfileString("windows", "device", "Mono Raster Printer,LVMONO,FILE:");
    ASSERT_TRUE(IniReadDefaultPrinter());
  }
  static std::vector<std::string> Lines(HWND d) {
    std::vector<std::string> v;
    LRESULT n = SendDlgItemMessage(d, SETUP_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
      char t[256] = "";
      SendDlgItemMessage(d, SETUP_LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
      v.push_back(t);
    }
    return v;
  }
  static void Choose(HWND d, int index) {
    SendDlgItemMessage(d, SETUP_LIST, LB_SETCURSEL, (WPARAM)index, 0);
    SendMessage(d, WM_COMMAND, SETUP_LIST, MAKELONG(GetDlgItem(d, SETUP_LIST), LBN_SELCHANGE));
  }
  static bool Confirmable(HWND d) {
    return IsWindowEnabled(GetDlgItem(d, IDOK)) && IsWindowEnabled(GetDlgItem(d, SETUP_SETUP)) &&
           IsWindowEnabled(GetDlgItem(d, SETUP_OPTIONS));
  }
  static std::string Selected() {
    return std::string(PrinterSettings.device) + "|" + PrinterSettings.driver + "|" + PrinterSettings.port;
  }
  static std::string KeptName() {
    if (!PrintFacts.devMode)
      return "";
    const DEVMODE *dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
    std::string name = dm->dmDeviceName;
    GlobalUnlock(PrintFacts.devMode);
    return name;
  }
  static short KeptOrientation() {
    const DEVMODE *dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
    short o = dm->dmOrientation;
    GlobalUnlock(PrintFacts.devMode);
    return o;
  }
};

TEST_F(SetupDialogTest, ListsEveryPortAndConfirmsOnlyAnsweringPrinters) {
  Play({[&](HWND d) {
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"Mono Raster Printer on FILE:", "Test A on FILE:",
                                                  "Test A on LPT1:", "Broken on FILE:"}));
    EXPECT_EQ(SendDlgItemMessage(d, SETUP_LIST, LB_GETCURSEL, 0, 0), 0) << "the selected printer";
    EXPECT_TRUE(Confirmable(d));
    EXPECT_EQ(KeptName(), "Mono Raster Printer") << "the driver's settings are kept";
    Choose(d, 3);
    EXPECT_FALSE(Confirmable(d)) << "no information context";
    Choose(d, 2);
    EXPECT_TRUE(Confirmable(d));
    EXPECT_EQ(Selected(), "Test A|LVTEST|LPT1:");
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 0);
  ExpectAllPlayed();
  EXPECT_EQ(Selected(), "Mono Raster Printer|LVMONO|FILE:");
}

/* A selected printer WIN.INI no longer lists: the Windows default. */
TEST_F(SetupDialogTest, AnUnlistedPrinterGivesWayToTheDefault) {
  lstrcpy(PrinterSettings.device, "Gone");
  lstrcpy(PrinterSettings.driver, "LVTEST");
  Play({[&](HWND d) {
    EXPECT_EQ(SendDlgItemMessage(d, SETUP_LIST, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Selected(), "Mono Raster Printer|LVMONO|FILE:");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 1);
}

TEST_F(SetupDialogTest, NoPrintersCloseTheDialogWithN010) {
  WriteProfileString("devices", nullptr, nullptr);
  Play({});
  EXPECT_EQ(PrintSetupCommand(frame_), 0);
  EXPECT_EQ(LastBoxText(), "No printer is selected, or the printer driver is not found. [N010]");
}

/* Another printer, its driver's dialog changed to landscape, then Cancel:
 * the previous printer and its own device mode come back. */
TEST_F(SetupDialogTest, CancelAfterSetupOfAnotherPrinterRestoresTheFirst) {
  std::string keptAtOpen;
  Play({[&](HWND d) {
    keptAtOpen = KeptName();
    Choose(d, 1);
    EXPECT_EQ(KeptName(), "Test A") << "the new driver's settings";
    NestedPlay::Then(d, "Printer Setup", [](HWND driver) {
      SendMessage(driver, WM_COMMAND, DRV_LANDSCAPE, MAKELONG(GetDlgItem(driver, DRV_LANDSCAPE), BN_CLICKED));
      CheckRadioButton(driver, DRV_PORTRAIT, DRV_LANDSCAPE, DRV_LANDSCAPE);
      PressItem(driver, IDOK);
    });
    PressItem(d, SETUP_SETUP);
    EXPECT_FALSE(NestedPlay::step) << "the driver's own dialog ran";
    EXPECT_EQ(KeptOrientation(), DMORIENT_LANDSCAPE);
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 0);
  ExpectAllPlayed();
  EXPECT_EQ(keptAtOpen, "Mono Raster Printer");
  EXPECT_EQ(Selected(), "Mono Raster Printer|LVMONO|FILE:");
  EXPECT_EQ(KeptName(), "Mono Raster Printer");
  EXPECT_EQ(KeptOrientation(), DMORIENT_PORTRAIT);
}

/* OK keeps the printer chosen and takes orientation and copies from the
 * device mode its driver's dialog edited. */
TEST_F(SetupDialogTest, OkTakesOrientationAndCopiesFromTheDeviceMode) {
  Play({[&](HWND d) {
    Choose(d, 2);
    NestedPlay::Then(d, "Printer Setup", [](HWND driver) {
      CheckRadioButton(driver, DRV_PORTRAIT, DRV_LANDSCAPE, DRV_LANDSCAPE);
      SetDlgItemText(driver, DRV_COPIES, "3");
      PressItem(driver, IDOK);
    });
    PressItem(d, SETUP_SETUP);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 1);
  ExpectAllPlayed();
  EXPECT_EQ(Selected(), "Test A|LVTEST|LPT1:");
  EXPECT_EQ(KeptName(), "Test A");
  EXPECT_EQ(PrintLayout.orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(PrintLayout.copies, 3);
}

/* Going back to the printer the dialog opened with gives it back the
 * device mode it had, with the program's orientation and copies. */
TEST_F(SetupDialogTest, BackToTheFirstPrinterRestoresItsDeviceMode) {
  Play({[&](HWND d) {
    Choose(d, 1);
    EXPECT_EQ(PrintLayout.orientation, DMORIENT_PORTRAIT) << "taken from the new driver";
    PrintLayout.orientation = DMORIENT_LANDSCAPE;
    PrintLayout.copies = 2;
    Choose(d, 0);
    EXPECT_EQ(KeptName(), "Mono Raster Printer");
    const DEVMODE *dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmCopies, 2);
    EXPECT_TRUE(dm->dmFields & DM_COPIES);
    GlobalUnlock(PrintFacts.devMode);
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 0);
}

/* A driver with only the old DEVICEMODE entry shows its dialog through it. */
TEST_F(SetupDialogTest, OldDriversAreSetUpThroughDeviceMode) {
  WriteProfileString("devices", "Old", "LVOLD,FILE:");
  bool shown = false;
  Play({[&](HWND d) {
    Choose(d, 4);
    EXPECT_TRUE(Confirmable(d));
    NestedPlay::Then(d, "Printer Setup", [&](HWND driver) {
      shown = true;
      PressItem(driver, IDCANCEL);
    });
    PressItem(d, SETUP_SETUP);
    PressItem(d, IDCANCEL);
  }});
  PrintSetupCommand(frame_);
  EXPECT_TRUE(shown);
}

/* Options from Setup works on the printer chosen in the list. */
TEST_F(SetupDialogTest, OptionsAreForTheChosenPrinter) {
  Select("Test A", "LVTEST");
  ASSERT_EQ(PrintDetectPrinter(), 1);
  Select("Mono Raster Printer", "LVMONO");
  std::string printer;
  Play({[&](HWND d) {
    Choose(d, 2);
    NestedPlay::Then(d, "Options", [&](HWND o) {
      printer = Text(o, OPT_PRINTER);
      PressItem(o, IDCANCEL);
    });
    PressItem(d, SETUP_OPTIONS);
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PrintSetupCommand(frame_), 0);
  EXPECT_EQ(printer, "Test A on LPT1:");
}

/* The driver's name comes from WIN.INI: only a plain module name is
 * loaded, never a path. */
TEST_F(SetupDialogTest, OnlyPlainDriverNamesAreLoaded) {
  for (const char *driver : {"../LVTEST", "/tmp/LVTEST", "LV TEST", "", "ABCDEFGHIJKLMNOPQRST"})
    EXPECT_EQ(PrintDriverExtDeviceMode(frame_, "Test A", driver, "FILE:", TRUE, 0), 0) << driver;
  EXPECT_FALSE(PrintFacts.devMode);
  EXPECT_EQ(PrintDriverExtDeviceMode(frame_, "Test A", "LVTEST", "FILE:", TRUE, 0), 1);
  EXPECT_EQ(KeptName(), "Test A");
}

}  // namespace
