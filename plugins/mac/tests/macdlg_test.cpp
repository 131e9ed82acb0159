/* KF2MAC's dialogs run modally as the host runs them: the Information
 * dialog's lines for a table of records, the buttons, the format-info
 * dialog, and the report of a dialog that cannot be made. */
#include "dlgscript.h"

#include <gtest/gtest.h>

namespace {

using namespace dlgscript;

TEST(MacDialogs, InformationLines) {
  Plugin p("KF2MAC.FIO");
  ASSERT_TRUE(p.Ok());
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCMACINFO"), nullptr);
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCFORMATINFO"), nullptr);
  struct Case {
    const char *name;
    Record r;
    bool metric;
    std::vector<std::string> lines;
  } cases[] = {
      {"a picture of 576 x 720", {"C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.MAC", FIO_BW, 1, 576, 720, 719000, 2, 1, 51840},
       false,
       {"Black & White (1-bit)", "576 Pixels", "720 Pixels", "72 Pixels/Inch", "51,840 bytes",
        "c:\\...\\1994\\march\\portrait.mac", "MacPaint File Format", "RLE compression", "None", "51,840 bytes", "Yes"}},
      {"7 wide: size 0; metric; unreadable", {"C:\\A.MAC", FIO_BW, 1, 7, 10, 720000, 2, 0, 200000}, true,
       {"Black & White (1-bit)", "7 Pixels", "10 Pixels", "28 Pixels/Cm", "0 bytes", "c:\\a.mac", "MacPaint File Format",
        "RLE compression", "None", "195 KB", "No"}},
      {"the type is always black and white", {"C:\\B.MAC", FIO_GRAY, 8, 10, 10, 0, 0, 1, 0}, false,
       {"Black & White (1-bit)", "10 Pixels", "10 Pixels", "0 Pixels/Inch", "100 bytes", "c:\\b.mac",
        "MacPaint File Format", "RLE compression", "None", "0 bytes", "Yes"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInfoLines(p, MakeRecord(c.r), c.metric, 201, 202, c.lines);
  }
  InfoShot(p, MakeRecord(cases[0].r), 0, 0, "mac_information");
}

TEST(MacDialogs, ButtonsAndFormatInfo) {
  Plugin p("KF2MAC.FIO");
  ASSERT_TRUE(p.Ok());
  CheckCommonBehaviour(p, "MAC Format Info", 201, 202, 131, "mac");
}

TEST(MacDialogs, ADialogThatCannotBeMadeIsReported) {
  Plugin p("KF2MAC.FIO");
  ASSERT_TRUE(p.Ok());
  CheckNoDialog(p, 710, 10, 711);
}

} // namespace
