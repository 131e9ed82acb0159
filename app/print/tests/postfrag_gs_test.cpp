/* The page set-up and the marks on the PostScript printer, rendered by
 * Ghostscript: every stream must run without error (the Level 1 ones
 * also under the trap that makes Level 2 operators undefined), a small
 * image after the set-up lands exactly, transfer curves change it as the
 * curve says, and the marks lie where the layout put them. */
#include "corefixture.h"

#include "post.h"
#include "postfragdc.h"
#include "psgs.h"

#include <cstring>

namespace {

class PostScriptPages : public PrintCoreTest {
protected:
  void SetUp() override {
    PrintCoreTest::SetUp();
    PrintFacts.printMode = PRINT_MODE_PS_COLOR;
    PrintFacts.resX = PrintFacts.resY = 300;
    PrintSettings.psScreen = 2;
    PrintSettings.psCalibration = 2;
    PrintSettings.psSeparation = 1;
    PrintSettings.screens = PrintScreensRec{PRINT_SHAPE_ROUND, {600, 600, 600, 530}, {150, 750, 0, -455}};
    PostBlackStart = PostBlackGamma = PostUcrFactor = 0;
  }
  void TearDown() override {
    PostReleaseFragments();
    PrintCoreTest::TearDown();
  }
  /* count plate curves; curve lighter (if any) maps v to 255 - (255 - v) / 2. */
  static void Curves(short count, short lighter) {
    SetPlateCurves(count, lighter, [](int v) { return (BYTE)(255 - (255 - v) / 2); });
  }
};

/* A test image of width x height: gray v = (7x + 29y) mod 256, or RGB
 * of three such ramps. */
BYTE Sample(int x, int y, int c) { return (BYTE)((7 * x + 29 * y + 85 * c) % 256); }

/* Sends the image with the gray or RGB procedure (fragments 1 and 2) at
 * (x, y) device pixels, one hexadecimal line per row, and "restore". */
short SendImage(HDC dc, BOOL colour, int x, int y, int width, int height) {
  short r = PostSendf(dc, "xx/width %d def /height %d def /xdest %d def /ydest %d def /xsize %d def /ysize %d def\r\n",
                      width, height, x, y, width, height);
  if (r == 0)
    r = PostSendf(dc, PostGetFragment(colour ? 2 : 1), PostGetFragment(30));
  const int channels = colour ? 3 : 1;
  for (int row = 0; r == 0 && row < height; row++) {
    std::string line = "xx";
    char hex[3] = {};
    for (int col = 0; col < width; col++)
      for (int c = 0; c < channels; c++) {
        PrintByteToHexDigits(Sample(col, row, c), hex);
        line += hex;
      }
    line += "\r\n";
    r = PostSendText(dc, line.data());
  }
  if (r == 0)
    r = PostSendText(dc, PostGetFragment(4));
  return r;
}

/* One page on the PostScript printer at 300 dpi: the marks when asked,
 * the set-up, a 40 x 30 image at (300, 300); the job file's path. */
std::string PrintOne(BOOL colour, bool marks) {
  prt::Fresh();
  HDC dc = ps::PsDc(300);
  EXPECT_NE(dc, (HDC)0);
  EXPECT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), 1);
  if (marks) {
    EXPECT_EQ(PostSendMarks(dc), 0);
  }
  EXPECT_EQ(PostSendPageSetup(dc, colour), 0);
  EXPECT_EQ(SendImage(dc, colour, 300, 300, 40, 30), 0);
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  return ps::TheJob();
}

/* The image's pixels in the render (printable area at 75, 75), through
 * map; the largest difference. */
int ImageDifference(const ps::Render &pg, BOOL colour, BYTE (*map)(BYTE)) {
  int worst = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) {
      uint32_t got = pg.At(75 + 300 + x, 75 + 300 + y);
      for (int c = 0; c < 3; c++) {
        int want = map(Sample(x, y, colour ? c : 0));
        int have = (int)((got >> (16 - 8 * c)) & 0xFF);
        worst = std::max(worst, std::abs(want - have));
      }
    }
  return worst;
}

BYTE Same(BYTE v) { return v; }
BYTE Lighter(BYTE v) { return (BYTE)(255 - (255 - v) / 2); }

TEST_F(PostScriptPages, EverySetUpRunsAndTheImageLandsExactly) {
  const struct {
    const char *what;
    BOOL colour;
    short separation, screen, calibration, level, accurate, count, lighter, shape;
    bool level1;
    BYTE (*map)(BYTE);
  } cases[] = {
      {"gray, printer's screens", FALSE, 1, 2, 2, 0, 0, 1, -1, PRINT_SHAPE_ROUND, true, Same},
      {"gray, screens and an identity curve", FALSE, 1, 0, 0, 0, 0, 1, -1, PRINT_SHAPE_DISPERSED, true, Same},
      {"gray, a lighter curve", FALSE, 1, 0, 0, 0, 0, 1, 0, PRINT_SHAPE_ELLIPTICAL, true, Lighter},
      {"gray, accurate screen on Level 2", FALSE, 1, 0, 2, 1, 1, 1, -1, PRINT_SHAPE_CROSS, false, Same},
      {"gray, accurate screen on Level 1", FALSE, 1, 0, 2, 0, 1, 1, -1, PRINT_SHAPE_SQUARE, true, Same},
      {"RGB, printer separates", TRUE, 0, 0, 0, 0, 0, 4, -1, PRINT_SHAPE_DIAMOND, true, Same},
      {"RGB, count 5 curves", TRUE, 1, 0, 0, 0, 0, 5, -1, PRINT_SHAPE_LINE, true, Same},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings.psSeparation = c.separation;
    PrintSettings.psScreen = c.screen;
    PrintSettings.psCalibration = c.calibration;
    PrintSettings.psLevel = c.level;
    PrintSettings.psAccurateScreen = c.accurate;
    PrintSettings.screens.shape = c.shape;
    Curves(c.count, c.lighter);
    std::string job = PrintOne(c.colour, false);
    ASSERT_NE(job, "");
    for (bool trap : {false, true}) {
      if (trap && !c.level1)
        continue;
      ps::GsRun run = ps::Gs(job, 300, "letter", trap);
      ASSERT_TRUE(run.Clean()) << run.log << (trap ? " (Level 1 trap)" : "");
      ASSERT_EQ(run.pages.size(), 1u);
      /* The curve's lookup rounds v / 255 x 255 once: within 1. */
      EXPECT_LE(ImageDifference(run.pages[0], c.colour, c.map), c.map == Same ? 0 : 1) << (trap ? "trap" : "");
    }
  }
}

TEST_F(PostScriptPages, CropMarksStopTheGapShortOfTheCorners) {
  /* A 900 x 600 image at (300, 300) of the printable area at 300 dpi: crop
   * marks 120 long, 30 short of each corner; registration marks 90 square,
   * 30 outside the image's sides. */
  PrintGeometryRec &g = PrintGeometry;
  g = PrintGeometryRec{};
  g.gap = 30;
  g.markLen = 120;
  g.regSize = 90;
  g.crop[PRINT_CROP_TL] = RECT{180, 180, 300, 300};
  g.crop[PRINT_CROP_TR] = RECT{1200, 180, 1320, 300};
  g.crop[PRINT_CROP_BR] = RECT{1200, 900, 1320, 1020};
  g.crop[PRINT_CROP_BL] = RECT{180, 900, 300, 1020};
  g.reg[PRINT_REG_LEFT] = RECT{180, 600, 270, 690};
  g.reg[PRINT_REG_RIGHT] = RECT{1230, 600, 1320, 690};
  g.reg[PRINT_REG_TOP] = RECT{750, 180, 840, 270};
  g.reg[PRINT_REG_BOTTOM] = RECT{750, 930, 840, 1020};
  for (short negative : {0, 1}) {
    SCOPED_TRACE(negative ? "negative" : "positive");
    PrintLayout.negative = negative;
    std::string job = PrintOne(FALSE, true);
    ASSERT_NE(job, "");
    ps::GsRun run = ps::Gs(job, 300, "letter", true);
    ASSERT_TRUE(run.Clean()) << run.log;
    ASSERT_EQ(run.pages.size(), 1u);
    const ps::Render &pg = run.pages[0];
    /* On a negative page the marks are white on the black the page
     * driver paints: here, on white paper, they do not show. */
    auto ink = [&](int x, int y) { return pg.Gray(75 + x, 75 + y) < 128; };
    /* Along the image's edges, the arms run from the mark box's outer
     * edge to 30 short of the corner. */
    const struct {
      int x0, y0, dx, dy; /* the arm's outer end and its direction towards the corner */
    } arms[] = {{180, 300, 1, 0},  {300, 180, 0, 1},  {1320, 300, -1, 0}, {1200, 180, 0, 1},
                {1320, 900, -1, 0}, {1200, 1020, 0, -1}, {180, 900, 1, 0},  {300, 1020, 0, -1}};
    int k = 0;
    for (const auto &a : arms) {
      int inked = 0, first = -1, last = -1;
      for (int t = 0; t < 120; t++) {
        /* Either pixel row (column) the 1.5-pixel line touches. */
        int x = a.x0 + a.dx * t, y = a.y0 + a.dy * t;
        if (ink(x, y) || ink(x - (a.dy != 0), y - (a.dx != 0))) {
          inked++;
          last = t;
          if (first < 0)
            first = t;
        }
      }
      if (negative) {
        EXPECT_EQ(inked, 0) << "arm " << k;
      } else {
        EXPECT_LE(first, 1) << "arm " << k;
        EXPECT_GE(last, 88) << "arm " << k;
        EXPECT_LE(last, 90) << "arm " << k << ": 90 long, 30 short of the corner";
        EXPECT_EQ(inked, last - first + 1) << "arm " << k << " is unbroken";
      }
      k++;
    }
    /* The registration marks: ring, cross and the disc at the centres. */
    if (!negative) {
      EXPECT_TRUE(ink(225 + 8, 645 + 8)) << "left disc";
      EXPECT_TRUE(ink(225 + 40, 645)) << "left cross arm";
      EXPECT_TRUE(ink(1275, 645 + 44)) << "right cross arm";
      EXPECT_FALSE(ink(225 + 13, 645 + 13)) << "between disc and ring";
    }
    /* The image is where it was sent. */
    EXPECT_EQ(ImageDifference(pg, FALSE, Same), 0);
  }
}

/* A one-bit render of a job by Ghostscript (pbmraw): 1 for white. */
struct BitPage {
  int w = 0, h = 0;
  std::vector<BYTE> bits; /* rows of (w + 7) / 8 bytes, a set bit black */
  bool White(int x, int y) const { return !(bits[(size_t)y * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8))); }
};

BitPage RenderOneBit(const std::string &job, std::string *log) {
  BitPage page;
  std::string out = prt::Home() + "/gs-out.pbm", logFile = prt::Home() + "/gs.log";
  std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r300 -sPAPERSIZE=letter -dFIXEDMEDIA "
                    "-sOutputFile='" + out + "' '" + job + "' >'" + logFile + "' 2>&1";
  int st = system(cmd.c_str());
  *log = ps::ReadAll(logFile);
  if (st != 0 || log->find("Error") != std::string::npos)
    return page;
  std::string data = ps::ReadAll(out);
  /* "P4", the width and the height, each after white space or a comment
   * line, then one white-space byte. */
  if (data.compare(0, 2, "P4") != 0)
    return page;
  size_t n = 2;
  int value[2] = {0, 0};
  for (int &v : value) {
    while (n < data.size() && (isspace((unsigned char)data[n]) || data[n] == '#'))
      n = data[n] == '#' ? data.find('\n', n) : n + 1;
    for (; n < data.size() && isdigit((unsigned char)data[n]); n++)
      v = v * 10 + (data[n] - '0');
  }
  const int w = value[0], h = value[1];
  size_t bytes = (size_t)(w + 7) / 8 * h;
  if (w <= 0 || h <= 0 || n == std::string::npos || data.size() < n + 1 + bytes)
    return page;
  page.w = w, page.h = h;
  page.bits.assign(data.begin() + n + 1, data.begin() + (long)(n + 1 + bytes));
  return page;
}

/* A 512 x 64 ramp (value x / 2) at (100, 100) after the page set-up,
 * screened by Ghostscript: the white share of each 32 x 32 block, row of
 * blocks by row. */
std::vector<double> RampBlocks() {
  std::vector<double> means;
  prt::Fresh();
  HDC dc = ps::PsDc(300);
  EXPECT_EQ(Escape(dc, STARTDOC, 4, "Ramp", nullptr), 1);
  EXPECT_EQ(PostSendPageSetup(dc, FALSE), 0);
  EXPECT_EQ(PostSendf(dc, "xx/width 512 def /height 64 def /xdest 100 def /ydest 100 def /xsize 512 def /ysize 64 def\r\n"), 0);
  EXPECT_EQ(PostSendf(dc, PostGetFragment(1), PostGetFragment(30)), 0);
  std::string row = "xx";
  char hex[3] = {};
  for (int x = 0; x < 512; x++) {
    PrintByteToHexDigits((BYTE)(x / 2), hex);
    row += hex;
  }
  row += "\r\n";
  for (int y = 0; y < 64; y++) {
    std::string line = row;
    EXPECT_EQ(PostSendText(dc, line.data()), 0);
  }
  EXPECT_EQ(PostSendText(dc, PostGetFragment(4)), 0);
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  std::string log;
  BitPage pg = RenderOneBit(ps::TheJob(), &log);
  EXPECT_GT(pg.w, 0) << log;
  if (pg.w == 0)
    return means;
  for (int by = 0; by < 2; by++)
    for (int bx = 0; bx < 16; bx++) {
      int white = 0;
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
          white += pg.White(75 + 100 + 32 * bx + x, 75 + 100 + 32 * by + y);
      means.push_back(white / 1024.0);
    }
  return means;
}

TEST_F(PostScriptPages, EverySpotFunctionScreensARampToItsGrays) {
  /* Ghostscript's own screen (Screen 2: nothing sent) renders a ramp some
   * 8 % lighter than its values in the middle tones; every spot function
   * the page set-up sends (60 lines per inch at 45 degrees) must screen
   * each block within 6 % of that render. */
  const std::vector<double> own = RampBlocks();
  ASSERT_EQ(own.size(), 32u);
  for (size_t k = 0; k < own.size(); k++)
    EXPECT_NEAR(own[k], ((32 * (k % 16) + 15.5) / 2) / 255, 0.1) << "the ramp itself, block " << k;
  PrintSettings.psScreen = 0;
  PrintSettings.screens.freq[PRINT_PLATE_K] = 600;
  PrintSettings.screens.angle[PRINT_PLATE_K] = 450;
  for (short shape = PRINT_SHAPE_ROUND; shape <= PRINT_SHAPE_CROSS; shape++) {
    SCOPED_TRACE(testing::Message() << "shape " << shape);
    PrintSettings.screens.shape = shape;
    const std::vector<double> got = RampBlocks();
    ASSERT_EQ(got.size(), own.size());
    for (size_t k = 0; k < got.size(); k++)
      EXPECT_NEAR(got[k], own[k], 0.06) << "block " << k;
  }
}

TEST_F(PostScriptPages, ACancelledSetUpLeavesNoJob) {
  /* Cancel pressed while the gray curve goes out: the send in progress
   * is the last; the page driver then deletes its DC without ending the
   * job, and the spooler drops it. */
  PrintSettings.psCalibration = 0;
  Curves(1, 0);
  prt::Fresh();
  HDC dc = ps::PsDc(300);
  ASSERT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), 1);
  PrintJob.abort = TRUE;
  EXPECT_EQ(PostSendPageSetup(dc, FALSE), -10);
  DeleteDC(dc);
  PrintJob.abort = FALSE;
  EXPECT_EQ(prt::Files(prt::Printed()), std::vector<std::string>{});
}

} // namespace
