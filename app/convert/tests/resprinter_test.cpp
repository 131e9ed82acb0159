/* The Printer radios of Image > Resolution (dialog 424) and Convert To
 * Black & White (dialog 433) over the platform's printers: enabled with
 * the detected printer's resolution, its name and port beside it, and
 * disabled with the texts hidden when no printer could be detected; per
 * centimetre the shown values are per centimetre and the image still gets
 * the per-inch resolution. */
#include "dlgfixture.h"

#include "convert.h"
#include "docfixture.h"
#include "docrows.h"
#include "print.h"
#include "printsettings.h"
#include "strslots.h"
#include "units.h"
#include "viewwnd.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class ResPrinterTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_EQ(AppLoadStringSlots(), 1);
    PrinterSettings.device = device_;
    PrinterSettings.driver = driver_;
    PrinterSettings.port = port_;
    UnitsGetResUnit(&unit_);
  }
  void TearDown() override {
    UnitsSetResUnit(unit_);
    ViewWnd.active = 0;
    PrinterSettings = PrinterSettingsRec{};
    DialogTest::TearDown();
  }
  /* The printer selected and detected: an LVTEST printer of these WIN.INI
   * keys, or another driver of the platform's. */
  void Select(const char *device, const char *driver, std::initializer_list<std::pair<const char *, const char *>> keys) {
    std::strcpy(device_, device);
    std::strcpy(driver_, driver);
    std::strcpy(port_, "FILE:");
    const std::string section = std::string("LvTest ") + device;
    WriteProfileString(section.c_str(), nullptr, nullptr);
    for (const auto &k : keys)
      WriteProfileString(section.c_str(), k.first, k.second);
    PrintDetectPrinter();
  }
  static std::string Text(HWND dialog, int id) {
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
  static bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
  static bool On(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

  char device_[PRINTER_NAME_SIZE] = "", driver_[PRINTER_NAME_SIZE] = "", port_[PRINTER_PORT_SIZE] = "";
  short unit_ = RESUNIT_INCH;
  TestDocs docs_;
};

struct PrinterCase {
  const char *device, *driver;
  std::initializer_list<std::pair<const char *, const char *>> keys;
  float dpi; /* 0: no printer */
};
const PrinterCase kPrinters[] = {
    {"Fine Test", "LVTEST", {{"Resolutions", "150,600"}}, 600},
    {"Mono Raster Printer", "LVMONO", {}, 300},
    {"Absent Test", "LVTEST", {{"FailIC", "1"}}, 0},
    {"", "", {}, 0},
};

TEST_F(ResPrinterTest, BlackAndWhiteTakesThePrintersResolution) {
  for (const PrinterCase &c : kPrinters) {
    SCOPED_TRACE(c.device[0] ? c.device : "no printer");
    Select(c.device, c.driver, c.keys);
    ConvBwResolution = 72;
    Play({[&](HWND d) {
      EXPECT_EQ(On(d, 432), c.dpi > 0);
      if (c.dpi > 0) {
        PressItem(d, 432);
        EXPECT_EQ(std::atof(Text(d, 434).c_str()), c.dpi);
      }
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(DlgRunModal(AppInstance, 433, frame_, (DLGPROC)ConvBwDlgProc), IDOK);
    ExpectAllPlayed();
    EXPECT_EQ(ConvBwResolution, c.dpi > 0 ? c.dpi : 72.0f);
  }
}

TEST_F(ResPrinterTest, ChangeResolutionOffersThePrinterWithItsName) {
  for (const PrinterCase &c : kPrinters) {
    SCOPED_TRACE(c.device[0] ? c.device : "no printer");
    Select(c.device, c.driver, c.keys);
    const short doc = docs_.Make(DOC_GRAY);
    ViewWnd.active = docs_.Window(doc);
    Play({[&](HWND d) {
      EXPECT_EQ(On(d, 51), c.dpi > 0);
      EXPECT_EQ(Shown(d, 54), c.dpi > 0);
      EXPECT_EQ(Shown(d, 122), c.dpi > 0);
      if (c.dpi > 0) {
        EXPECT_EQ(std::atof(Text(d, 54).c_str()), c.dpi);
        EXPECT_EQ(Text(d, 122), std::string(c.device) + " on FILE:");
        PressItem(d, 51);
      } else {
        EXPECT_FALSE(IsDlgButtonChecked(d, 51)) << "a remembered Printer choice falls back";
      }
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(XformResolutionCommand(), 1);
    ExpectAllPlayed();
    DOCRECORD r{};
    DocCopyRecord(doc, &r);
    EXPECT_EQ(r.xRes, c.dpi > 0 ? c.dpi : (float)DocScreenResX);
    EXPECT_EQ(r.yRes, r.xRes);
  }
}

/* Per centimetre the dialog shows current, display and printer values
 * times 0.3937, and the image receives the chosen one per inch again. */
TEST_F(ResPrinterTest, PerCentimetreTheChoiceStillGivesTheSameImage) {
  Select("Fine Test", "LVTEST", {{"Resolutions", "600"}});
  UnitsSetResUnit(RESUNIT_CM);
  const struct {
    int radio;
    float perInch;
  } cases[] = {{51, 600}, {50, (float)DocScreenResX}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.radio);
    const short doc = docs_.Make(DOC_GRAY);
    TestDocs::Edit(doc, [](DOCRECORD &d) { d.xRes = d.yRes = 254; });
    ViewWnd.active = docs_.Window(doc);
    Play({[&](HWND d) {
      EXPECT_NEAR(std::atof(Text(d, 33).c_str()), 100.0, 0.01) << "254 per inch is 100 per cm";
      EXPECT_NEAR(std::atof(Text(d, 54).c_str()), 600 * 0.3937, 0.01);
      EXPECT_NEAR(std::atof(Text(d, 53).c_str()), DocScreenResX * 0.3937, 0.01);
      PressItem(d, c.radio);
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(XformResolutionCommand(), 1);
    ExpectAllPlayed();
    DOCRECORD r{};
    DocCopyRecord(doc, &r);
    EXPECT_NEAR(r.xRes, c.perInch, 0.05f);
  }
}

} // namespace
