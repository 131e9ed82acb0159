/* The calibration bars: the gray bar's ten steps left to right, the step
 * bar's ten steps top to bottom and the patch bar's eleven patches, in
 * RGB and as plates documents, with Negative and CMYK four pages. */
#include "corefixture.h"

#include "docfixture.h"

#include <vector>

namespace {

const BYTE kUp[10] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
const BYTE kDown[10] = {255, 230, 204, 179, 153, 128, 102, 77, 51, 26};

class BarTest : public PrintCoreTest {
protected:
  void SetUp() override {
    PrintCoreTest::SetUp();
    docs_ = std::make_unique<TestDocs>();
    PrintBarsQuiet(TRUE);
  }
  void TearDown() override {
    PrintBarsQuiet(FALSE);
    for (short d : made_)
      DocClose(d);
    docs_.reset();
    PrintCoreTest::TearDown();
  }
  short Keep(short doc) {
    EXPECT_GT(doc, 0);
    if (doc > 0)
      made_.push_back(doc);
    return doc;
  }
  /* The bytes of pixel (x, y) of a buffer. */
  static std::vector<BYTE> Pixel(short buffer, short x, short y) {
    short w = 0, h = 0, b = 0;
    BufGetSize(buffer, &w, &h, &b);
    ROWCURSOR c{};
    EXPECT_EQ(BufOpenRows(buffer, 0, BUF_READ, -1, &c), 1);
    LPBYTE row = BufSeekRow(&c, y);
    std::vector<BYTE> v(row + x * b, row + (x + 1) * b);
    BufCloseRows(&c);
    return v;
  }
  /* The four plate values of a plates document at (x, y). */
  static std::vector<BYTE> Plates(short doc, short x, short y) {
    std::vector<BYTE> v;
    for (short k = 0; k < 4; k++)
      v.push_back(Pixel(PrintPlateBuffer(doc, k), x, y)[0]);
    return v;
  }
  std::unique_ptr<TestDocs> docs_;
  std::vector<short> made_;
};

TEST_F(BarTest, GrayBarStepsLeftToRight) {
  for (short negative : {0, 1})
    for (BOOL color : {FALSE, TRUE})
      for (short width : {600, 37}) {
        PrintLayout.negative = negative;
        short doc = Keep(PrintMakeGrayBar(width, 6, 100, color));
        const short image = PrintPlateBuffer(doc, -1);
        EXPECT_EQ(BufGetInfo(image, 0), color ? 24 : 8);
        for (short x = 0; x < width; x++) {
          const BYTE want = (negative ? kDown : kUp)[x * 10 / width];
          for (BYTE v : Pixel(image, x, 5))
            ASSERT_EQ(v, want) << "x " << x << " of " << width << (negative ? " negative" : "");
        }
      }
}

TEST_F(BarTest, StepBarDirectionByNegativeTypeAndFourPages) {
  const struct {
    short negative, cmyk, type;
    bool descends;
  } cases[] = {
      {0, 0, DOC_RGB, false}, {1, 0, DOC_RGB, true},   {0, 1, DOC_RGB, false}, {1, 1, DOC_RGB, true},
      {0, 0, DOC_CMYK, true}, {1, 0, DOC_CMYK, false}, {0, 1, DOC_CMYK, false}, {1, 1, DOC_CMYK, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "negative " << c.negative << " cmyk " << c.cmyk << " type " << c.type);
    PrintLayout.negative = c.negative;
    PrintLayout.cmykFourPages = c.cmyk;
    short doc = Keep(PrintMakeStepBar(4, 205, 100, c.type));
    for (short i = 0; i < 10; i++) {
      const short y = (short)(i * 20 + 19);
      const BYTE want = (c.descends ? kDown : kUp)[i];
      if (c.type == DOC_RGB) {
        EXPECT_EQ(BufGetInfo(PrintPlateBuffer(doc, -1), 2), 200) << "height cut to a multiple of 10";
        EXPECT_EQ(Pixel(PrintPlateBuffer(doc, -1), 3, y), (std::vector<BYTE>{want, want, want}));
      } else {
        EXPECT_EQ(PrintPlateBuffer(doc, -1), 0) << "a plates document has no image";
        EXPECT_EQ(Plates(doc, 3, y), (std::vector<BYTE>{want, want, want, (BYTE)(c.descends ? 0 : 255)}));
      }
    }
  }
}

TEST_F(BarTest, PatchBarColoursAndComplements) {
  const std::vector<std::vector<BYTE>> rgb = {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {0, 0, 255},
                                              {0, 255, 0},   {255, 0, 0},   {0, 0, 0},     {255, 255, 128},
                                              {255, 128, 255}, {128, 255, 255}, {128, 128, 128}};
  const std::vector<std::vector<BYTE>> plates = {
      {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0},   {255, 255, 0, 0}, {255, 0, 255, 0}, {0, 255, 255, 0},
      {0, 0, 0, 255}, {0, 0, 128, 0}, {0, 128, 0, 0},   {128, 0, 0, 0},   {0, 0, 0, 128}};
  auto complement = [](std::vector<BYTE> v) {
    for (BYTE &b : v)
      b = (BYTE)(255 - b);
    return v;
  };
  const struct {
    short negative, cmyk, type;
    bool complemented;
  } cases[] = {{0, 0, DOC_RGB, false}, {1, 0, DOC_RGB, true},   {1, 1, DOC_RGB, true},  {0, 0, DOC_CMYK, false},
               {1, 0, DOC_CMYK, true}, {0, 1, DOC_CMYK, true}, {1, 1, DOC_CMYK, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "negative " << c.negative << " cmyk " << c.cmyk << " type " << c.type);
    PrintLayout.negative = c.negative;
    PrintLayout.cmykFourPages = c.cmyk;
    short doc = Keep(PrintMakePatchBar(3, 110, 100, c.type));
    for (short i = 0; i < PRINT_PATCHES; i++) {
      const short y = (short)(i * 10 + 5);
      if (c.type == DOC_RGB)
        EXPECT_EQ(Pixel(PrintPlateBuffer(doc, -1), 1, y), c.complemented ? complement(rgb[i]) : rgb[i]) << i;
      else
        EXPECT_EQ(Plates(doc, 1, y), c.complemented ? complement(plates[i]) : plates[i]) << i;
    }
  }
  EXPECT_EQ(complement(rgb[10])[0], 127) << "128 becomes 127";
}

TEST_F(BarTest, BadSizesAreRefused) {
  EXPECT_LT(PrintMakeGrayBar(0, 5, 100, FALSE), 0);
  EXPECT_LT(PrintMakeStepBar(5, 9, 100, DOC_RGB), 0) << "less than one row a step";
  EXPECT_LT(PrintMakePatchBar(5, 10, 100, DOC_CMYK), 0);
  EXPECT_LT(PrintMakeStepBar(5, 50, 100, DOC_GRAY), 0);
}

} // namespace
