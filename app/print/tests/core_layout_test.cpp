/* Page layout at 300 dpi on a Letter page (8 x 10.5 inches printable,
 * 0.25 inch offsets): marks, the gray bar beside or centred below the
 * bottom registration mark, colour bars beside or outside the marks, fit
 * to page, centring, the visible part and pages past 16 bits. */
#include "corefixture.h"

#include "docfixture.h"

namespace {

class LayoutTest : public PrintCoreTest {
protected:
  void SetUp() override {
    PrintCoreTest::SetUp();
    docs_ = std::make_unique<TestDocs>();
    PrintFacts.offsetX = PrintFacts.offsetY = 360;
    PrintFacts.printableW = 11520;
    PrintFacts.printableH = 15120;
    PrintLayout.x = PrintLayout.y = 360;
    PrintLayout.keepAspect = 1;
  }
  void TearDown() override {
    docs_.reset();
    PrintCoreTest::TearDown();
  }
  /* Lays out an image buffer of w x h pixels printed at res dpi. */
  void Lay(short type, short w, short h, short res) {
    short doc = docs_->Make(type, w, h);
    LPDOCRECORD d = DocLock(doc);
    short image = d->image;
    DocUnlock(doc);
    PrintLayoutToDevice();
    ASSERT_EQ(PrintComputeLayout(image, type, w, h, res, ""), 1);
  }
  static void ExpectRect(const RECT &r, int l, int t, int rr, int b, const char *what) {
    EXPECT_EQ(r.left, l) << what;
    EXPECT_EQ(r.top, t) << what;
    EXPECT_EQ(r.right, rr) << what;
    EXPECT_EQ(r.bottom, b) << what;
  }
  std::unique_ptr<TestDocs> docs_;
};

TEST_F(LayoutTest, MarksAndCentredGrayBarAt300Dpi) {
  PrintLayout.marks = 1;
  Lay(DOC_GRAY, 1000, 800, 300);
  const PrintGeometryRec &p = PrintGeometry;
  EXPECT_EQ(p.printableW, 2400);
  EXPECT_EQ(p.printableH, 3150);
  EXPECT_EQ(p.gap, 30);
  EXPECT_EQ(p.markLen, 120);
  EXPECT_EQ(p.regSize, 90);
  EXPECT_EQ(p.grayBarSpacing, 45);
  EXPECT_EQ(p.patchCount, 0) << "a gray image has no colour bars";
  ExpectRect(p.image, 120, 120, 1120, 920, "image");
  /* (1000 - 90) / 2 < 600 + 2 x 45: the bar goes below the bottom mark. */
  EXPECT_TRUE(p.grayBarCentred);
  EXPECT_EQ(p.marginB, 120 + 30 + 60);
  ExpectRect(p.reg[PRINT_REG_BOTTOM], 575, 950, 665, 1040, "bottom mark");
  ExpectRect(p.grayBar, 320, 1070, 920, 1130, "gray bar");
  ExpectRect(p.reg[PRINT_REG_LEFT], 0, 475, 90, 565, "left mark");
  ExpectRect(p.reg[PRINT_REG_RIGHT], 1150, 475, 1240, 565, "right mark");
  ExpectRect(p.reg[PRINT_REG_TOP], 575, 0, 665, 90, "top mark");
  ExpectRect(p.crop[PRINT_CROP_TL], 0, 0, 120, 120, "top-left crop");
  ExpectRect(p.crop[PRINT_CROP_BR], 1120, 920, 1240, 1040, "bottom-right crop");
  ExpectRect(p.block, 0, 0, 1240, 1130, "block");
  EXPECT_EQ(p.visW, 1000);
  EXPECT_EQ(p.visH, 800);
}

TEST_F(LayoutTest, ColourBarsBesideOrOutsideTheMarks) {
  PrintLayout.marks = 1;
  PrintFacts.printMode = PRINT_MODE_GDI_COLOR;
  /* A large image: bars beside it, the gray bar under its left edge. */
  Lay(DOC_RGB, 3000, 2400, 300);
  const PrintGeometryRec &p = PrintGeometry;
  EXPECT_EQ(p.patchCount, PRINT_PATCHES);
  EXPECT_EQ(p.barSpacing, 45);
  EXPECT_FALSE(p.grayBarCentred);
  ExpectRect(p.image, 120, 120, 2280, 2520, "image clipped to the room");
  ExpectRect(p.grayBar, 165, 2565, 765, 2625, "gray bar");
  ExpectRect(p.stepBar, 2325, 2520 - 45 - 600, 2385, 2520 - 45, "step bar");
  ExpectRect(p.patchBar, 120 - 45 - 60, 2520 - 45 - 660, 120 - 45, 2520 - 45, "patch bar");
  EXPECT_EQ(p.visW, 2160);
  EXPECT_EQ(p.visH, 2400);

  /* A short image: the bars move outside the crop marks. */
  Lay(DOC_RGB, 600, 400, 150);
  EXPECT_EQ(p.marginL, 120 + 30 + 60);
  EXPECT_EQ(p.marginR, 210);
  ExpectRect(p.image, 210, 120, 1410, 920, "image");
  EXPECT_EQ(p.stepBar.left, 1410 + 120 + 30);
  EXPECT_EQ(p.patchBar.right, 210 - 120 - 30);
  EXPECT_EQ(p.patchBar.left, 0);

  /* Colour bars by the print mode's Color setting. */
  PrintSettings.gdiColor = 1;
  Lay(DOC_RGB, 600, 400, 150);
  EXPECT_EQ(p.patchCount, 0) << "a colour printer set to monochrome";
  PrintLayout.cmykFourPages = 1;
  Lay(DOC_RGB, 600, 400, 150);
  EXPECT_EQ(p.patchCount, PRINT_PATCHES) << "CMYK four pages";
}

TEST_F(LayoutTest, FitToPageWithAndWithoutAspect) {
  PrintLayout.fitToPage = 1;
  const struct {
    short w, h, keep;
    int fullW, fullH;
  } cases[] = {{500, 500, 1, 2400, 2400}, {1000, 200, 1, 2400, 480}, {200, 1000, 1, 630, 3150},
               {333, 1000, 1, 1049, 3150}, {500, 500, 0, 2400, 3150}};
  for (const auto &c : cases) {
    PrintLayout.keepAspect = c.keep;
    Lay(DOC_GRAY, c.w, c.h, 72);
    EXPECT_EQ(PrintGeometry.fullW, c.fullW) << c.w << " x " << c.h;
    EXPECT_EQ(PrintGeometry.fullH, c.fullH) << c.w << " x " << c.h;
    EXPECT_EQ(PrintGeometry.clipW, c.fullW);
    EXPECT_EQ(PrintGeometry.image.left, 0) << "fitting starts at the printable area";
  }
  /* With marks the smaller room serves a square image both ways. */
  PrintLayout.keepAspect = 1;
  PrintLayout.marks = 1;
  Lay(DOC_GRAY, 500, 500, 72);
  EXPECT_EQ(PrintGeometry.fullW, 2160);
  EXPECT_EQ(PrintGeometry.fullH, 2160);
}

TEST_F(LayoutTest, PositionCentringAndTheVisiblePart) {
  PrintLayout.x = 1440;
  PrintLayout.y = 720;
  Lay(DOC_GRAY, 1500, 1500, 150);
  const PrintGeometryRec &p = PrintGeometry;
  EXPECT_EQ(p.offsetX, 300 - 75);
  EXPECT_EQ(p.offsetY, 150 - 75);
  ExpectRect(p.image, 225, 75, 225 + 2175, 75 + 3000, "image from the position");
  /* Larger than the room: its top-left part, the visible share of it. */
  EXPECT_EQ(p.fullW, 3000);
  EXPECT_EQ(p.clipW, 2400 - 225);
  EXPECT_EQ(p.visW, 2175 * 1500 / 3000);
  EXPECT_EQ(p.visH, 1500);
  PrintLayoutFromDevice();
  EXPECT_EQ(PrintLayout.x, 1440);
  EXPECT_EQ(PrintLayout.width, 3000 * 1440 / 300);

  PrintLayout.centerH = PrintLayout.centerV = 1;
  Lay(DOC_GRAY, 500, 300, 100);
  ExpectRect(p.image, 450, 1125, 1950, 2025, "centred");
  EXPECT_EQ(p.offsetX, 450);
  PrintLayoutFromDevice();
  EXPECT_EQ(PrintLayout.x, 360 + 450 * 1440 / 300);
}

TEST_F(LayoutTest, PagesPastSixteenBits) {
  PrintFacts.resX = PrintFacts.resY = 2540;
  PrintFacts.printableW = 24480; /* 17 inches */
  PrintFacts.printableH = 15840;
  PrintLayout.marks = 1;
  Lay(DOC_GRAY, 30000, 2000, 700);
  const PrintGeometryRec &p = PrintGeometry;
  EXPECT_EQ(p.printableW, 43180);
  EXPECT_EQ(p.fullW, 30000LL * 2540 / 700);
  EXPECT_EQ(p.image.left, 1016);
  EXPECT_EQ(p.image.right, 1016 + p.clipW);
  EXPECT_GT(p.crop[PRINT_CROP_TR].right, 32767);
}

TEST_F(LayoutTest, CaptionSpaceAndWidth) {
  WriteProfileString("LvTest T caption", nullptr, nullptr);
  SelectPrinter("T caption", "LVTEST", "FILE:");
  HDC dc = CreateDC("LVTEST", "T caption", "FILE:", nullptr);
  ASSERT_NE(dc, 0);
  const char kTitle[] = "CAT.TIF";
  std::string wide(120, 'W');
  const DWORD extent = GetTextExtent(dc, kTitle, 7), wideExtent = GetTextExtent(dc, wide.c_str(), 120);
  DeleteDC(dc);
  short doc = docs_->Make(DOC_GRAY, 1000, 800);
  LPDOCRECORD d = DocLock(doc);
  const short image = d->image;
  DocUnlock(doc);
  const PrintGeometryRec &p = PrintGeometry;
  PrintLayout.marks = 1;
  PrintLayoutToDevice();
  ASSERT_EQ(PrintComputeLayout(image, DOC_GRAY, 1000, 800, 300, kTitle), 1);
  EXPECT_EQ(p.captionSpace, 120 + 37);
  EXPECT_EQ(p.marginT, 157 + HIWORD(extent));
  EXPECT_EQ(p.image.top, 157 + HIWORD(extent));
  EXPECT_EQ(p.caption.bottom, p.image.top - 157);
  EXPECT_EQ(p.caption.right - p.caption.left, LOWORD(extent));
  EXPECT_EQ((p.caption.left + p.caption.right) / 2, (p.block.left + p.block.right) / 2) << "centred in the block";
  /* Without marks the space is a quarter inch. */
  PrintLayout.marks = 0;
  PrintLayoutToDevice();
  ASSERT_EQ(PrintComputeLayout(image, DOC_GRAY, 1000, 800, 300, kTitle), 1);
  EXPECT_EQ(p.captionSpace, 75);
  /* A caption wider than the image widens the block. */
  ASSERT_GT(LOWORD(wideExtent), 1000);
  ASSERT_EQ(PrintComputeLayout(image, DOC_GRAY, 1000, 800, 300, wide.c_str()), 1);
  EXPECT_EQ(p.block.right - p.block.left, LOWORD(wideExtent));
  EXPECT_EQ(p.image.left, (LOWORD(wideExtent) - 1000) / 2);
  /* No printer to measure on: 0. */
  SelectPrinter("T caption", "NOSUCH", "FILE:");
  EXPECT_EQ(PrintComputeLayout(image, DOC_GRAY, 1000, 800, 300, kTitle), 0);
}

} // namespace
