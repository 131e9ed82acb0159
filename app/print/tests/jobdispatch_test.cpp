/* The job's dispatch: which page driver a page reaches by image type,
 * printer kind and settings (the PostScript page drivers are seen in the
 * PostScript printer's job file, the GDI ones in LVTEST's journal), the
 * copy passes, tiles down the columns, the plates in turn. */
#include "jobfixture.h"
#include "postimagefixture.h"

#include "inisettings.h"

namespace {

class JobDispatch : public JobTest {
protected:
  /* An LVTEST printer selected in WIN.INI, its facts as detection would
   * leave them for caps at res dpi, every setting "by the printer". */
  void Printer(WORD caps, short mode, int res, std::initializer_list<std::pair<const char *, const char *>> keys = {}) {
    ASSERT_EQ(PrintInit(), 1);
    WriteProfileString("windows", "device", "Job,LVTEST,FILE:");
    WriteProfileString("devices", "Job", "LVTEST,FILE:");
    IniReadDefaultPrinter();
    prt::LvTest("Job", keys);
    if (!GetProfileInt("LvTest Job", "Resolutions", 0))
      WriteProfileString("LvTest Job", "Resolutions", "75");
    PrintFacts = PrinterFactsRec{};
    PrintFacts.caps = caps;
    PrintFacts.printMode = mode;
    PrintFacts.printType = caps & (PRINT_CAP_COLOR | PRINT_CAP_PSCOLOR) ? PRINT_TYPE_COLOR : PRINT_TYPE_MONO;
    PrintFacts.resX = PrintFacts.resY = PrintFacts.dmResX = PrintFacts.dmResY = res;
    PrintFacts.detected = TRUE;
    PrintSettings = PrintSettingsRec{};
    PrintSettings.screens.shape = PRINT_SHAPE_NONE;
    PrintSettings.highlight = 255;
  }
  /* A view of a width x height image of the type, placed whole at (20,
   * 30) of the page at one device pixel an image pixel. */
  HWND Image(short type, int width, int height) {
    short bits = type == DOC_BW ? 1 : type == DOC_RGB ? 24 : 8;
    HWND view = View(Buffer(bits, width, height, [](int x, int y) { return (DWORD)((x + y) & 1 ? 0x808080 : 0x404040) & (DWORD)0xFFFFFF; }),
                     type, "cat.tif");
    PrintGeometryRec &g = PrintGeometry;
    g.image = RECT{20, 30, 20 + width, 30 + height};
    g.fullW = g.clipW = g.visW = width;
    g.fullH = g.clipH = g.visH = height;
    PrintLayout.width = width * 1440 / PrintFacts.resX;
    PrintLayout.height = height * 1440 / PrintFacts.resY;
    return view;
  }
  /* The fragments resource is built: the PostScript page drivers send. */
  static bool Fragments() { return PostGetFragment(1) != nullptr; }
  /* A printer DC can be made: the GDI page drivers can run. */
  static bool PrinterDCs() {
    HDC dc = PrintCreateDC();
    if (dc)
      DeleteDC(dc);
    return dc != 0;
  }
};

constexpr WORD kPs = PRINT_CAP_IC | PRINT_CAP_PS | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB;

TEST_F(JobDispatch, PostScriptPagesReachTheirDriverWithTheirSize) {
  struct Case {
    short type;
    bool colourPrinter;
    short mode;
    bool rgbImage; /* the page's image procedure: RGB, else gray */
  } cases[] = {
      /* Gray screened by the printer: unscreened at its full size. */
      {DOC_GRAY, false, PRINT_MODE_PS_MONO, false},
      /* RGB on a colour PostScript printer that separates itself. */
      {DOC_RGB, true, PRINT_MODE_PS_COLOR, true},
      /* RGB printed monochrome goes gray first. */
      {DOC_RGB, false, PRINT_MODE_PS_MONO, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    prt::Fresh();
    SelectPostScriptPrinter(c.colourPrinter);
    if (!Fragments())
      GTEST_SKIP() << "the fragments resource LVTSTR is not in this build";
    EXPECT_EQ(PrintFacts.printMode, c.mode);
    Image(c.type, 40, 30);
    EXPECT_EQ(PrintRunJob(), 0);
    std::string file = ps::TheJob();
    ASSERT_FALSE(file.empty());
    std::string text = ps::ReadAll(file);
    /* PostPageImage's image: its procedure, its pixel and printed size. */
    EXPECT_NE(text.find(c.rgbImage ? "false 3 colorimage} def" : "readhexstring pop} image} def"),
              std::string::npos);
    EXPECT_NE(text.find("/width 40 def\r\n/height 30 def"), std::string::npos);
    EXPECT_NE(text.find("/xsize 40 def\r\n/ysize 30 def"), std::string::npos);
    size_t images = 0;
    for (size_t at = text.find("/width "); at != std::string::npos; at = text.find("/width ", at + 1))
      images++;
    EXPECT_EQ(images, 1u) << "no marks, no bar";
    EXPECT_TRUE(ps::Gs(file, 75).Clean());
    EXPECT_TRUE(prt::JournalOf("STARTDOC").empty());
    EXPECT_EQ(PrintJob.printing, FALSE);
    EXPECT_EQ(PrintJob.pageDoc, 0) << "the job's own documents are closed";
  }
}

TEST_F(JobDispatch, OneBitPagesGoThroughGdiOnEveryPrinter) {
  struct Case {
    short type;
    WORD caps;
    short mode, psScreen;
  } cases[] = {
      /* Gray screened by the program on a PostScript printer. */
      {DOC_GRAY, kPs, PRINT_MODE_PS_MONO, 1},
      /* Black and white even where PostScript would screen. */
      {DOC_BW, kPs, PRINT_MODE_PS_MONO, 0},
      {DOC_BW, PRINT_CAP_IC | PRINT_CAP_DIBTODEV, PRINT_MODE_GDI_MONO, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    prt::Fresh();
    Printer(c.caps, c.mode, 75, {{"Technology", c.caps & PRINT_CAP_PS ? "PostScript" : ""}});
    if (!PrinterDCs())
      GTEST_SKIP() << "printer DCs come with the print core";
    PrintSettings.psScreen = c.psScreen;
    Image(c.type, 40, 30);
    EXPECT_EQ(PrintRunJob(), 0);
    EXPECT_TRUE(prt::JournalOf("PASSTHROUGH").empty()) << "no PostScript page driver";
    EXPECT_EQ(prt::JournalOf("ENDDOC").size(), 1u);
    std::vector<std::string> blits = prt::JournalOf("BitBlt");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].substr(0, 18), "BitBlt 20 30 40 30") << "one bit, at device size";
  }
}

TEST_F(JobDispatch, CopiesByTheDriverOrByTheProgram) {
  struct Case {
    const char *copies; /* LVTEST's DM_COPIES */
    size_t jobs, pages;
  } cases[] = {
      {"0", 3, 3}, /* the program calls the page driver once per copy */
      {"1", 1, 3}, /* one pass; the driver writes the page three times */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copies);
    prt::Fresh();
    Printer(PRINT_CAP_IC | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB, PRINT_MODE_GDI_MONO, 75, {{"Copies", c.copies}});
    if (!PrinterDCs())
      GTEST_SKIP() << "printer DCs come with the print core";
    PrintSettings.gdiScreen = 2;
    PrintLayout.copies = 3;
    PrintLayout.orientation = 1; /* as the Print dialog leaves it */
    Image(DOC_GRAY, 40, 30);
    EXPECT_EQ(PrintRunJob(), 0);
    EXPECT_EQ(prt::JournalOf("STARTDOC").size(), c.jobs);
    EXPECT_EQ(prt::JournalOf("StretchDIBits").size(), c.jobs);
    EXPECT_EQ(JobTest::PrintedPages().size(), c.pages);
  }
}

TEST_F(JobDispatch, TilesPrintDownEachColumnThenTheNext) {
  Printer(PRINT_CAP_IC | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB, PRINT_MODE_GDI_MONO, 75);
  if (!PrinterDCs())
    GTEST_SKIP() << "printer DCs come with the print core";
  PrintSettings.gdiScreen = 2;
  Image(DOC_GRAY, 100, 90);
  /* Tiles of 60 x 40 image pixels: two columns (60, 40), three rows
   * (40, 40, 10), no overlap. */
  PrintLayout.tile = 1;
  PrintGeometry.visW = 60, PrintGeometry.visH = 40;
  PrintGeometry.clipW = 60, PrintGeometry.clipH = 40;
  lstrcpy(PrintPageTitle, "Cat");
  PrintGeometry.caption = RECT{20, 5, 60, 15};
  EXPECT_EQ(PrintRunJob(), 0);
  std::vector<std::string> want = {"60 40", "60 40", "60 10", "40 40", "40 40", "40 10"};
  std::vector<std::string> got;
  for (const std::string &l : prt::JournalOf("StretchDIBits")) {
    std::istringstream in(l.substr(14));
    int a[8];
    for (int &v : a)
      in >> v;
    got.push_back(std::to_string(a[6]) + " " + std::to_string(a[7]));
  }
  EXPECT_EQ(got, want) << "the source part of each page";
  std::vector<std::string> captions = prt::JournalOf("TextOut");
  ASSERT_EQ(captions.size(), 6u);
  for (int p = 0; p < 6; p++)
    EXPECT_NE(captions[p].find("Cat Page " + std::to_string(p + 1)), std::string::npos) << captions[p];
  EXPECT_STREQ(PrintPageTitle, "Cat") << "restored after each page";
}

TEST_F(JobDispatch, AnOverlapAsLargeAsTheTileStillMovesOn) {
  Printer(PRINT_CAP_IC | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB, PRINT_MODE_GDI_MONO, 75);
  if (!PrinterDCs())
    GTEST_SKIP() << "printer DCs come with the print core";
  PrintSettings.gdiScreen = 2;
  Image(DOC_GRAY, 3, 2);
  PrintLayout.tile = 1;
  PrintGeometry.visW = 2, PrintGeometry.visH = 1;
  PrintGeometry.clipW = 2, PrintGeometry.clipH = 1;
  /* An overlap kept from a larger image: more than a whole tile. The
   * columns step by one pixel (3 of them), the rows by their own one. */
  PrintLayout.tileOverlap = 1440;
  EXPECT_EQ(PrintRunJob(), 0);
  EXPECT_EQ(prt::JournalOf("STARTDOC").size(), 6u);
}

/* A view of a 20 x 10 CMYK image whose four bytes are 10, 20, 30 and 40
 * everywhere, placed at (20, 30), titled "Cat" with its caption. */
void CmykImage() {
  short buffer = BufCreate(32, 20, 10, 1, 4, 0);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c), 1);
  for (short y = 0; y < 10; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    for (int x = 0; x < 20; x++)
      for (int k = 0; k < 4; k++)
        row[4 * x + k] = (BYTE)(10 * (k + 1));
  }
  BufCloseRows(&c);
  DocCurrent = DocCreate(buffer, 75.0f, 75.0f, 0, DOC_CMYK);
  ViewCreateForDoc("cat.tif");
  lvt::RunUntilIdle();
  PrintGeometryRec &g = PrintGeometry;
  g.image = RECT{20, 30, 40, 40};
  g.fullW = g.clipW = g.visW = 20;
  g.fullH = g.clipH = g.visH = 10;
  g.caption = RECT{20, 5, 60, 15};
  lstrcpy(PrintPageTitle, "Cat");
}

TEST_F(JobDispatch, FourPagesPrintThePlatesInTurn) {
  struct Case {
    bool calibrate;
    std::vector<uint32_t> values; /* each plate's page */
  } cases[] = {
      {false, {10, 20, 30, 40}},
      /* By the program: each plate through its own curve (cyan's maps
       * everything to 100), the set sized for four plates again although
       * detection sized it for gray. */
      {true, {100, 20, 30, 40}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.calibrate);
    prt::Fresh();
    Printer(PRINT_CAP_IC | PRINT_CAP_DIBTODEV | PRINT_CAP_STRETCHDIB, PRINT_MODE_GDI_MONO, 75,
            {{"BitsPixel", "24"}, {"BandHeight", "0"}, {"Resolutions", "75"}});
    if (!PrinterDCs())
      GTEST_SKIP() << "printer DCs come with the print core";
    PrintSettings.gdiScreen = 2;
    PrintSettings.gdiCalibration = c.calibrate;
    char qpd[260];
    PrintSettingsPath(qpd);
    std::string hundred;
    for (int i = 0; i < 32; i++)
      hundred += "64";
    for (int k = 1; k <= 8; k++)
      WritePrivateProfileString("Active", ("Ch1Curve" + std::to_string(k)).c_str(),
                                c.calibrate ? hundred.c_str() : nullptr, qpd);
    PrintFacts.curveCount = 1;
    CmykImage();
    PrintLayout.cmykFourPages = 1;
    EXPECT_EQ(PrintRunJob(), 0);
    std::vector<std::string> captions = prt::JournalOf("TextOut");
    ASSERT_EQ(captions.size(), 4u);
    const char *letters[] = {"(C)", "(M)", "(Y)", "(K)"};
    for (int k = 0; k < 4; k++)
      EXPECT_NE(captions[k].find(std::string("Cat ") + letters[k]), std::string::npos) << captions[k];
    std::vector<std::string> pages = JobTest::PrintedPages();
    ASSERT_EQ(pages.size(), 4u);
    for (int k = 0; k < 4; k++) {
      prt::Page pg = prt::ReadPage(prt::Printed() + "/" + pages[k]);
      EXPECT_EQ(pg.At(18 + 25, 18 + 35), c.values[k] * 0x010101u) << "plate " << k;
    }
    EXPECT_EQ(PrintFacts.curveCount, 5);
    EXPECT_STREQ(PrintPageTitle, "Cat");
    EXPECT_EQ(PrintLayout.cmykFourPages, 1) << "the switch stays as the user left it";
  }
}

TEST_F(JobDispatch, NegativeTurnsTheGrayBar) {
  SelectPostScriptPrinter(false);
  if (!Fragments())
    GTEST_SKIP() << "the fragments resource LVTSTR is not in this build";
  short bar = PrintMakeGrayBar(100, 10, 100, FALSE);
  if (bar < 0)
    GTEST_SKIP() << "the gray bar comes with the print core";
  DocClose(bar);
  Image(DOC_GRAY, 40, 30);
  PrintLayout.marks = 1;
  PrintGeometry.grayBar = RECT{20, 70, 220, 90};
  POINT off{};
  HDC ic = PrintCreateDC();
  ASSERT_NE(ic, 0);
  Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &off);
  DeleteDC(ic);
  for (short negative : {0, 1}) {
    SCOPED_TRACE(negative);
    prt::Fresh();
    PrintLayout.negative = negative;
    EXPECT_EQ(PrintRunJob(), 0);
    ps::GsRun run = ps::Gs(ps::TheJob(), 75);
    EXPECT_TRUE(run.Clean()) << run.log;
    ASSERT_EQ(run.pages.size(), 1u);
    /* The middle of each of the bar's ten steps, as printed. */
    std::vector<int> steps;
    for (int i = 0; i < 10; i++)
      steps.push_back(run.pages[0].Gray(off.x + 20 + (2 * i + 1) * 200 / 20, off.y + 80));
    const std::vector<int> plain{0, 25, 51, 76, 102, 127, 153, 178, 204, 229},
        turned{255, 230, 204, 179, 153, 128, 102, 77, 51, 26};
    EXPECT_EQ(steps, negative ? turned : plain);
  }
}

} // namespace
