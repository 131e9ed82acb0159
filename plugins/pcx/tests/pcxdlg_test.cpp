/* KF2PCX's dialogs run modally as the host runs them: the Information
 * dialog's lines for a table of records (the data type comes from the
 * plug-in's classification in the tail), the buttons, the format-info
 * dialog, and the report of a dialog that cannot be made. */
#include "dlgscript.h"
#include "pcx.h"

#include <gtest/gtest.h>

namespace {

using namespace dlgscript;

HGLOBAL PcxRecord(Record r, short kind) {
  r.tailSize = sizeof(PCXTAIL);
  HGLOBAL h = MakeRecord(r);
  ((LPPCXTAIL)TailOf(h))->kind = kind;
  GlobalUnlock(h);
  return h;
}

TEST(PcxDialogs, InformationLines) {
  Plugin p("KF2PCX.FIO");
  ASSERT_TRUE(p.Ok());
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCPCXINFO"), nullptr);
  ASSERT_NE(GetProcAddress(p.lib, "DLGPROCFORMATINFO"), nullptr);
  struct Case {
    const char *name;
    Record r;
    short kind;
    bool metric;
    std::vector<std::string> lines;
  } cases[] = {
      {"1-bit 7 wide: a byte a pixel, rounded resolution, 8.3 shortener",
       {"C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.PCX", FIO_BW, 1, 7, 10, 719000, 2, 1, 1234567}, PCX_KIND_BW, false,
       {"Black & White (1-bit)", "7 Pixels", "10 Pixels", "72 Pixels/Inch", "70 bytes", "c:\\...\\1994\\march\\portrait.pcx",
        "ZSoft PCX File Format", "RLE Compression", "None", "1,206 KB", "Yes"}},
      {"8 colours in planes", {"C:\\A.PCX", FIO_INDEX16, 8, 200, 168, 720000, 2, 0, 1005}, PCX_KIND_8, false,
       {"RGB 8-Color (3-bit)", "200 Pixels", "168 Pixels", "72 Pixels/Inch", "33,600 bytes", "c:\\a.pcx",
        "ZSoft PCX File Format", "RLE Compression", "None", "1,005 bytes", "No"}},
      {"grayscale, metric", {"C:\\B.PCX", FIO_GRAY, 8, 400, 300, 720000, 2, 1, 50}, PCX_KIND_GRAY, true,
       {"Grayscale (8-bit)", "400 Pixels", "300 Pixels", "28 Pixels/Cm", "117 KB", "c:\\b.pcx", "ZSoft PCX File Format",
        "RLE Compression", "None", "50 bytes", "Yes"}},
      {"true colour, metric resolution 0 shows 0", {"C:\\C.PCX", FIO_TRUECOLOR, 24, 10, 10, 0, 2, 1, 9}, PCX_KIND_RGB,
       true,
       {"RGB True Color (24-bit)", "10 Pixels", "10 Pixels", "0 Pixels/Cm", "300 bytes", "c:\\c.pcx",
        "ZSoft PCX File Format", "RLE Compression", "None", "9 bytes", "Yes"}},
      {"16 and 256 colours", {"C:\\D.PCX", FIO_INDEX256, 8, 1, 1, 720000, 2, 1, 1}, PCX_KIND_256, false,
       {"Indexed 256-Color (8-bit)", "1 Pixels", "1 Pixels", "72 Pixels/Inch", "1 bytes", "c:\\d.pcx",
        "ZSoft PCX File Format", "RLE Compression", "None", "1 bytes", "Yes"}},
      {"an unknown kind leaves the type empty", {"C:\\E.PCX", FIO_INDEX16, 8, 1, 1, 720000, 2, 1, 1}, PCX_KIND_UNKNOWN,
       false,
       {"", "1 Pixels", "1 Pixels", "72 Pixels/Inch", "1 bytes", "c:\\e.pcx", "ZSoft PCX File Format",
        "RLE Compression", "None", "1 bytes", "Yes"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInfoLines(p, PcxRecord(c.r, c.kind), c.metric, 201, 202, c.lines);
  }
  InfoShot(p, PcxRecord(cases[0].r, PCX_KIND_16), 1, 0, "pcx_information");
}

TEST(PcxDialogs, ButtonsAndFormatInfo) {
  Plugin p("KF2PCX.FIO");
  ASSERT_TRUE(p.Ok());
  CheckCommonBehaviour(p, "PCX Format Info", 201, 202, 131, "pcx");
}

TEST(PcxDialogs, ADialogThatCannotBeMadeIsReported) {
  Plugin p("KF2PCX.FIO");
  ASSERT_TRUE(p.Ok());
  CheckNoDialog(p, 820, 10, 821);
}

} // namespace
