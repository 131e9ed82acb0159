/* KF2GIF's dialogs run modally as the host runs them: the Information
 * dialog's lines for a table of records, the buttons, the format-info
 * dialog, and the report of a dialog that cannot be made. */
#include "dlgscript.h"

#include <gtest/gtest.h>

namespace {

using namespace dlgscript;

TEST(GifDialogs, InformationLines) {
  Plugin p("KF2GIF.FIO");
  ASSERT_TRUE(p.Ok());
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCGIFINFO"), nullptr);
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCFORMATINFO"), nullptr);
  struct Case {
    const char *name;
    Record r;
    bool metric;
    std::vector<std::string> lines;
  } cases[] = {
      {"1-bit 7 wide: size 0, LZW, shortened path",
       {"C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.GIF", FIO_BW, 1, 7, 10, 720000, 1, 1, 1234567},
       false,
       {"Black & White (1-bit)", "7 Pixels", "10 Pixels", "72 Pixels/Inch", "0 bytes", "c:\\...\\1994\\march\\portrait.gif",
        "GIF File Format", "LZW compression", "None", "1,206 KB", "Yes"}},
      {"256 colours below the switch, unreadable, truncated resolution",
       {"C:\\A.GIF", FIO_INDEX256, 8, 200, 168, 719000, 0, 0, 1005},
       false,
       {"Indexed 256-Color (8-bit)", "200 Pixels", "168 Pixels", "71 Pixels/Inch", "33,600 bytes", "c:\\a.gif",
        "GIF File Format", "None", "None", "1,005 bytes", "No"}},
      {"above the switch: KB; metric",
       {"C:\\B.GIF", FIO_TRUECOLOR, 24, 200, 169, 720000, 1, 1, 0},
       true,
       {"RGB True Color (24-bit)", "200 Pixels", "169 Pixels", "28 Pixels/Cm", "99 KB", "c:\\b.gif", "GIF File Format",
        "LZW compression", "None", "0 bytes", "Yes"}},
      {"metric resolution 0 shows 1",
       {"C:\\C.GIF", FIO_INDEX16, 8, 16, 16, 0, 1, 1, 101376},
       true,
       {"Indexed 16-Color (4-bit)", "16 Pixels", "16 Pixels", "1 Pixels/Cm", "256 bytes", "c:\\c.gif", "GIF File Format",
        "LZW compression", "None", "101,376 bytes", "Yes"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInfoLines(p, MakeRecord(c.r), c.metric, 150, 151, c.lines);
  }
  InfoShot(p, MakeRecord(cases[0].r), 1, 1, "gif_information");
}

TEST(GifDialogs, ButtonsAndFormatInfo) {
  Plugin p("KF2GIF.FIO");
  ASSERT_TRUE(p.Ok());
  CheckCommonBehaviour(p, "GIF Format Info", 150, 151, 131, "gif");
}

TEST(GifDialogs, ADialogThatCannotBeMadeIsReported) {
  Plugin p("KF2GIF.FIO");
  ASSERT_TRUE(p.Ok());
  CheckNoDialog(p, 1000, 10, 1001);
}

} // namespace
