/* The GDI page drivers as one spooler job each: a driver that does not
 * band gets the page in one pass and one NEWFRAME; injected escape
 * failures come back through PrintEscapeResult and leave no page; Cancel
 * pressed from LVTEST's band call-back leaves no file, no ENDDOC and no
 * message; with width and height 0 the stretch driver prints one pixel to
 * one device pixel. */
#include "jobfixture.h"

#include "inisettings.h"

namespace {

class JobPage : public JobTest {
protected:
  void SetUp() override {
    JobTest::SetUp();
    ASSERT_EQ(PrintInit(), 1);
    WriteProfileString("windows", "device", "Page,LVTEST,FILE:");
    WriteProfileString("devices", "Page", "LVTEST,FILE:");
    IniReadDefaultPrinter();
    PrintFacts = PrinterFactsRec{};
    PrintFacts.caps = PRINT_CAP_IC | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB;
    PrintFacts.printMode = PRINT_MODE_GDI_MONO;
    PrintFacts.printType = PRINT_TYPE_MONO;
    PrintFacts.resX = PrintFacts.resY = 75;
    View(Buffer(8, 10, 10, [](int, int) { return 0u; }), DOC_GRAY, "cat.tif");
  }
  /* A one-bit page document of width x height, placed at (10, 10). */
  short OneBit(int width, int height, const std::function<DWORD(int, int)> &bits) {
    short buffer = Buffer(1, width, height, bits);
    std::erase(buffers_, buffer);
    PrintGeometry.image = RECT{10, 10, 10 + width, 10 + height};
    return DocCreate(buffer, 75.0f, 75.0f, 0, DOC_BW);
  }
  static bool PrinterDCs() {
    HDC dc = PrintCreateDC();
    if (dc)
      DeleteDC(dc);
    return dc != 0;
  }
};

TEST_F(JobPage, WithoutBandsOnePassAndOneNewFrame) {
  prt::LvTest("Page", {{"Resolutions", "75"}, {"BandHeight", "0"}});
  if (!PrinterDCs())
    GTEST_SKIP() << "printer DCs come with the print core";
  auto bits = Noise(4);
  short doc = OneBit(300, 200, bits);
  EXPECT_EQ(PrintPageGdi(doc, 0, 0, 0), 0);
  EXPECT_TRUE(prt::JournalOf("NEXTBAND").empty());
  EXPECT_EQ(prt::JournalOf("NEWFRAME").size(), 1u);
  EXPECT_EQ(prt::JournalOf("ENDDOC").size(), 1u);
  std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  prt::Page pg = prt::ReadPage(prt::Printed() + "/" + pages[0]);
  int bad = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++)
      bad += pg.At(18 + 10 + x, 18 + 10 + y) != (bits(x, y) ? 0u : 1u);
  EXPECT_EQ(bad, 0);
}

TEST_F(JobPage, FailedEscapesEndThePageWithTheirCode) {
  struct Case {
    const char *key, *at, *code;
    short result;
  } cases[] = {
      {"FailBand", "2", "-4", -2},      /* out of disk: D004 */
      {"FailBand", "1", "-5", -1},      /* out of memory */
      {"FailBand", "3", "-1", -17},     /* P014 */
      {"FailNewFrame", "1", "-1", -17},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.code);
    prt::Fresh();
    bool banded = std::string(c.key) == "FailBand";
    prt::LvTest("Page", {{"Resolutions", "75"}, {"BandHeight", banded ? "100" : "0"}, {c.key, c.at}, {"FailCode", c.code}});
    if (!PrinterDCs())
      GTEST_SKIP() << "printer DCs come with the print core";
    short doc = OneBit(300, 400, Noise(5));
    EXPECT_EQ(PrintPageGdi(doc, 0, 0, 0), c.result);
    EXPECT_EQ(prt::JournalOf("ABORTDOC").size(), 1u);
    EXPECT_TRUE(prt::JournalOf("ENDDOC").empty());
    EXPECT_TRUE(PrintedPages().empty());
    DocClose(doc);
  }
}

TEST_F(JobPage, CancelFromTheBandCallBackLeavesNothing) {
  prt::LvTest("Page", {{"Resolutions", "75"}, {"BandHeight", "100"}, {"CallbackBand", "2"}});
  if (!PrinterDCs())
    GTEST_SKIP() << "printer DCs come with the print core";
  short doc = OneBit(300, 400, Noise(6));
  Shown().clear();
  /* Without a call-back of its own LVTEST presses Cancel in the active
   * window: the abort dialog. */
  EXPECT_EQ(PrintPageGdi(doc, 0, 0, 0), PRINT_ERR_CANCEL);
  EXPECT_EQ(prt::JournalOf("CALLBACK").size(), 1u);
  EXPECT_TRUE(prt::JournalOf("ENDDOC").empty());
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_TRUE(Shown().empty()) << "no message";
  EXPECT_TRUE(IsWindowEnabled(frame_));
  DocClose(doc);
}

TEST_F(JobPage, StretchWithoutASizePrintsPixelForPixel) {
  prt::LvTest("Page", {{"Resolutions", "75"}, {"BitsPixel", "24"}, {"BandHeight", "0"}});
  if (!PrinterDCs())
    GTEST_SKIP() << "printer DCs come with the print core";
  auto rgb = [](int x, int y) { return (DWORD)((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF)); };
  short buffer = Buffer(24, 60, 40, rgb);
  std::erase(buffers_, buffer);
  short doc = DocCreate(buffer, 75.0f, 75.0f, 0, DOC_RGB);
  PrintGeometry.image = RECT{10, 10, 70, 50};
  EXPECT_EQ(PrintPageGdiStretch(doc, 0, 0, 0, TRUE, 0, 0), 0);
  std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  prt::Page pg = prt::ReadPage(prt::Printed() + "/" + pages[0]);
  int bad = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++)
      bad += pg.At(18 + 10 + x, 18 + 10 + y) != rgb(x, y);
  EXPECT_EQ(bad, 0);
  DocClose(doc);
}

} // namespace
