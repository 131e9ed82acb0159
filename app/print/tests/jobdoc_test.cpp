/* The spooler job around a page: the page title extended by page and
 * plate and cut to its buffer, the abort dialog's line, ENDDOC only for a
 * page that went out, Cancel through the abort procedure; and the crop
 * and registration marks at 200 and 300 dpi, read back by netpbm. */
#include "jobfixture.h"

#include <cstring>

namespace {

using JobDoc = JobTest;

// The buffer starts empty, so a control that gives no text reads as an empty string; longer text
// is cut at 399 characters.
std::string ItemText(HWND dialog, int id) {
  char t[400] = "";
  GetDlgItemText(dialog, id, t, sizeof t);
  return t;
}

TEST_F(JobDoc, TitlesCarryPageAndPlateAndFitTheirBuffer) {
  // The fixture sets PrintPageTitle to null before each test, so PrintInit must come before the
  // lstrcpyn below that writes to it.
  ASSERT_EQ(PrintInit(), 1);
  prt::LvTest("Doc", {{"Resolutions", "75"}});
  View(Buffer(8, 20, 20, [](int, int) { return 0u; }), DOC_GRAY, "cat.tif");
  // The expected text for this title ends after 250 + 5 characters, at " Page", and the title
  // itself must come back whole, so the case holds only while PRINT_TITLE_SIZE is between 251 and
  // 256.
  const std::string longTitle(250, 'x');
  struct Case {
    std::string title;
    // tile switches on the page number and four the plate letter; plate counts from 0, so 0 is C,
    // 2 is Y and 3 is K. An empty title gets no suffix, though the dialog line still names page
    // and plate.
    short tile, four, page, plate;
    std::string extended, dialogLine;
  } cases[] = {
      {"Cat", 0, 0, 1, 0, "Cat", "'cat.tif' to"},
      {"Cat", 1, 0, 3, 0, "Cat Page 3", "'cat.tif' Page 3 to"},
      {"Cat", 0, 1, 1, 2, "Cat (Y)", "'cat.tif (Y)' to"},
      {"", 1, 1, 2, 3, "", "'cat.tif (K)' Page 2 to"},
      /* The title may fill its buffer already: the suffix is cut. */
      {longTitle, 1, 1, 12, 0, longTitle + " Page", "'cat.tif (C)' Page 12 to"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.extended);
    // The counts at the end of the loop expect exactly one STARTDOC and one ENDDOC, so each case
    // needs a journal of its own.
    prt::Fresh();
    lstrcpyn(PrintPageTitle, c.title.c_str(), PRINT_TITLE_SIZE);
    PrintLayout.tile = c.tile, PrintLayout.cmykFourPages = c.four;
    PrintJob.pageNumber = c.page, PrintJob.plate = c.plate;
    HDC dc = CreateDC("LVTEST", "Doc", "FILE:", nullptr);
    ASSERT_GT(PrintStartDoc(dc), 0);
    EXPECT_EQ(std::string(PrintPageTitle), c.extended.substr(0, PRINT_TITLE_SIZE - 1));
    ASSERT_TRUE(IsWindow(PrintJob.abortDlg));
    EXPECT_EQ(ItemText(PrintJob.abortDlg, PRINT_ID_ABORT_TO), c.dialogLine);
    EXPECT_EQ(ItemText(PrintJob.abortDlg, PRINT_ID_ABORT_DEVICE), std::string(PrinterSettings.device ? PrinterSettings.device : ""));
    EXPECT_FALSE(IsWindowEnabled(frame_)) << "no command starts while a page goes out";
    PrintEndDoc(dc, 0);
    EXPECT_EQ(std::string(PrintPageTitle), c.title) << "restored";
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(PrintJob.abortDlg, 0);
    DeleteDC(dc);
    // The spooler's name for the job comes from the view, not from the page title, so it is the
    // same for every case.
    EXPECT_EQ(prt::JournalOf("STARTDOC"), (std::vector<std::string>{"STARTDOC 1 Lumivex - cat.tif"}));
    EXPECT_EQ(prt::JournalOf("ENDDOC").size(), 1u);
  }
}

// The result handed to PrintEndDoc decides: 0 sends ENDDOC, a driver's failure or a cancel does
// not.
TEST_F(JobDoc, EndDocOnlyForAPageThatWentOut) {
  ASSERT_EQ(PrintInit(), 1);
  View(Buffer(8, 20, 20, [](int, int) { return 0u; }), DOC_GRAY, "cat.tif");
  struct Case {
    const char *failStart;
    bool cancel;
    short result, started;
    size_t enddocs;
  } cases[] = {
      {nullptr, false, 0, 1, 1},
      {nullptr, false, PRINT_ERR_FAILED, 1, 0}, /* a page driver's failure */
      {nullptr, true, PRINT_ERR_CANCEL, 1, 0},  /* Cancel in the abort dialog */
      {"-1", false, 0, PRINT_ERR_START, 0},  /* STARTDOC fails: S014, no ENDDOC */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " " << (c.failStart ? c.failStart : ""));
    prt::Fresh();
    if (c.failStart)
      prt::LvTest("Doc", {{"Resolutions", "75"}, {"FailStartDoc", c.failStart}});
    else
      prt::LvTest("Doc", {{"Resolutions", "75"}});
    lstrcpy(PrintPageTitle, "Cat");
    HDC dc = CreateDC("LVTEST", "Doc", "FILE:", nullptr);
    short started = PrintStartDoc(dc);
    // A started job returns some positive number, folded to 1 here; an error code is compared as
    // it is.
    EXPECT_EQ(started > 0 ? 1 : started, c.started);
    // PrintEndDoc runs only after a successful start. When the start fails, PrintStartDoc alone
    // has to leave no dialog, an enabled frame and the plain title, which the checks below also
    // cover.
    if (started > 0) {
      if (c.cancel) {
        // SendMessage returns only after the dialog has handled Cancel, so the abort procedure
        // asked next already sees it.
        SendMessage(PrintJob.abortDlg, WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(PRTABORTPROC(dc, 0)) << "the procedure answers 0 once cancelled";
      } else {
        EXPECT_TRUE(PRTABORTPROC(dc, 0));
      }
      PrintEndDoc(dc, c.result);
    }
    EXPECT_EQ(PrintJob.abortDlg, 0);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_STREQ(PrintPageTitle, "Cat");
    DeleteDC(dc);
    EXPECT_EQ(prt::JournalOf("ENDDOC").size(), c.enddocs);
  }
}

/* A layout's marks around the image rectangle at R dpi. */
void MarksAround(const RECT &image, int res) {
  PrintGeometryRec &g = PrintGeometry;
  // 0.4, 0.1 and 0.3 inch in whole pixels: 80, 20 and 60 at 200 dpi, 120, 30 and 90 at 300.
  LONG L = res * 40 / 100, gap = res * 10 / 100, reg = res * 30 / 100;
  g.image = image;
  g.gap = gap;
  // Each crop square touches the image only at its corner; for an image corner at (400, 400) and
  // 200 dpi this one is (320, 320) to (400, 400).
  g.crop[PRINT_CROP_TL] = RECT{image.left - L, image.top - L, image.left, image.top};
  g.crop[PRINT_CROP_TR] = RECT{image.right, image.top - L, image.right + L, image.top};
  g.crop[PRINT_CROP_BR] = RECT{image.right, image.bottom, image.right + L, image.bottom + L};
  g.crop[PRINT_CROP_BL] = RECT{image.left - L, image.bottom, image.left, image.bottom + L};
  LONG w = image.right - image.left, h = image.bottom - image.top;
  // Centres the marks on the image's sides, an odd size rounding up. A 400 x 300 image at (400,
  // 400) and 200 dpi gives midX 570 and midY 520.
  LONG midY = (h + 1) / 2 + image.top - reg / 2, midX = (w + 1) / 2 + image.left - reg / 2;
  g.reg[PRINT_REG_LEFT] = RECT{image.left - reg - gap, midY, image.left - gap, midY + reg};
  g.reg[PRINT_REG_RIGHT] = RECT{image.right + gap, midY, image.right + gap + reg, midY + reg};
  g.reg[PRINT_REG_TOP] = RECT{midX, image.top - reg - gap, midX + reg, image.top - gap};
  g.reg[PRINT_REG_BOTTOM] = RECT{midX, image.bottom + gap, midX + reg, image.bottom + gap + reg};
}

TEST_F(JobDoc, MarksAtTwoHundredAndThreeHundredDpi) {
  struct Case {
    int res;
    bool disc;
  } cases[] = {{200, false}, {300, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.res);
    prt::Fresh();
    std::string res = std::to_string(c.res);
    prt::LvTest("Marks", {{"Resolutions", res.c_str()}});
    // Set by hand, as nothing in this test reads the facts from the printer.
    PrintFacts.resX = PrintFacts.resY = c.res;
    const RECT image{400, 400, 800, 700};
    MarksAround(image, c.res);
    // Half a percent of an inch is 1 pixel at 200 dpi and 1.5 at 300, so both cases end at 2.
    EXPECT_EQ(PrintMarkPen(), 2) << "half a percent of an inch, at least 2";
    HDC dc = StartJob("Marks");
    // Page ends the job and deletes the DC, so all drawing has to happen inside the call-back.
    prt::Page pg = Page(dc, false, [&](const RECT *) -> short {
      PrintDrawMarks(dc, nullptr);
      return 0;
    });
    ASSERT_EQ(result_, 0);
    int o = c.res / 4, L = c.res * 40 / 100, gap = c.res * 10 / 100;
    // Takes device coordinates and adds the quarter-inch offset of the printable area: (400, 400)
    // at 300 dpi is page pixel (475, 475). In a PBM 1 is black.
    auto black = [&](int x, int y) { return pg.At(o + x, o + y) == 1u; };
    /* The top-left mark's vertical line: 2 pixels wide, from the corner
     * square's top to the gap before the image. */
    int y = image.top - L + 5, width = 0;
    for (int x = image.left - 6; x <= image.left + 6; x++)
      width += black(x, y);
    EXPECT_EQ(width, 2);
    bool gapWhite = true;
    // Starts 3 rows into the gap, so a line end that spills over slightly does not count; at 200
    // dpi rows 383 to 399 must be white.
    for (int yy = image.top - gap + 3; yy < image.top; yy++)
      for (int x = image.left - 3; x <= image.left + 3; x++)
        gapWhite = gapWhite && !black(x, yy);
    EXPECT_TRUE(gapWhite) << "the mark stops short of the corner";
    /* The top registration mark: a disc with a white cross at 300 dpi
     * and more, only the circle and a black cross below. */
    const RECT &m = PrintGeometry.reg[PRINT_REG_TOP];
    // At 300 dpi the mark is 90 pixels wide with its centre at (600, 325). The point tested first
    // lies 6 pixels off both ways, clear of the 2-pixel cross but well inside the circle.
    int d = m.bottom - m.top, cx = m.left + d / 2, cy = m.top + d / 2;
    EXPECT_EQ(black(cx + d / 15, cy + d / 15), c.disc) << "inside the disc, off the cross";
    EXPECT_EQ(black(cx, cy), !c.disc) << "the cross's centre";
    EXPECT_TRUE(black(m.left + 1, cy)) << "the cross reaches the mark's left edge";
  }
}

TEST_F(JobDoc, MarksOutsideTheBandAreNotDrawn) {
  prt::LvTest("Marks", {{"Resolutions", "100"}});
  PrintFacts.resX = PrintFacts.resY = 300;
  // The highest marks start at row 180, 120 pixels above the image, so a band ending at row 100
  // meets none of them.
  MarksAround(RECT{300, 300, 500, 500}, 300);
  HDC dc = StartJob("Marks");
  const RECT band{0, 0, 800, 100};
  // The page itself is not banded; the band comes from the test, so a stray mark would show up on
  // the page read back.
  prt::Page pg = Page(dc, false, [&](const RECT *) -> short {
    PrintDrawMarks(dc, &band);
    return 0;
  });
  // An empty page would also count no black pixels, so the page must exist first.
  ASSERT_GT(pg.w, 0);
  EXPECT_EQ(std::count(pg.px.begin(), pg.px.end(), 1u), 0);
}

} // namespace
