/* The Practice Pad's patterns by tool and image type, at the places and
 * sizes the pad's 100 x 100 cases give. */
#include "shellfixture.h"

#include "paint.h"
#include "practice.h"

#include "bufstore.h"
#include "doc.h"
#include "slottable.h"

#include <vector>

namespace {

// Paints a pattern into a 100 x 100 buffer and samples single pixels on either side of the
// expected edges, so a shift by one pixel shows up.
class Practice : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(VmInitTables(), 1);
  }
  static std::vector<BYTE> Pixel(short image, short x, short y) {
    // The buffer's depth in bits decides how many bytes come back: one for gray or indexed, three
    // for RGB and four for CMYK.
    short bpp = (short)(BufGetInfo(image, 0) / 8);
    std::vector<BYTE> v((size_t)bpp);
    BufReadRect(image, x, y, 1, 1, v.data(), nullptr, 1);
    return v;
  }
  short Pattern(short tool, short type, short bits) {
    // The pattern depends on the current tool, a global, so it is set before the pattern is made.
    // The caller owns the returned buffer and frees it with BufFree.
    ToolCurrent.tool = tool;
    short image = BufCreate(bits, 100, 100, 1, 1, 0);
    EXPECT_GT(image, 0);
    EXPECT_EQ(PaintMakePracticePattern(type, image, 0), 1);
    return image;
  }
};

TEST_F(Practice, BandsToPaintOver) {
  // Four bands, each 20 rows high, fill x and y from 10 to 89: red, green, blue and black from the
  // top. The points at 9 and 90 check the white margin.
  short image = Pattern(TOOL_PAINTBRUSH, DOC_RGB, 24);
  struct Case {
    short x, y;
    std::vector<BYTE> rgb;
  } cases[] = {{9, 10, {255, 255, 255}},  {10, 10, {255, 0, 0}}, {89, 29, {255, 0, 0}}, {90, 29, {255, 255, 255}},
               {10, 30, {0, 255, 0}},      {10, 50, {0, 0, 255}}, {10, 70, {0, 0, 0}},   {10, 89, {0, 0, 0}},
               {10, 90, {255, 255, 255}}};
  for (const Case &c : cases)
    EXPECT_EQ(Pixel(image, c.x, c.y), c.rgb) << c.x << "," << c.y;
  BufFree(image);

  image = Pattern(TOOL_LINE, DOC_GRAY, 8);
  const BYTE grays[4] = {64, 128, 192, 0};
  // Samples the top row of each band, y = 10, 30, 50 and 70.
  for (short i = 0; i < 4; i++)
    EXPECT_EQ(Pixel(image, 50, (short)(10 + 20 * i))[0], grays[i]);
  BufFree(image);

  image = Pattern(TOOL_BLUR, DOC_CMYK, 32); /* CMYK always gets the bands */
  EXPECT_EQ(Pixel(image, 10, 10), (std::vector<BYTE>{0, 255, 255, 255}));
  EXPECT_EQ(Pixel(image, 10, 70), (std::vector<BYTE>{255, 255, 255, 0}));
  BufFree(image);
}

TEST_F(Practice, BlocksToSmudgeAndSoftenedBlocksToSharpen) {
  // Blocks of 26 pixels start at 13 and 65 in both directions, so they cover 13 to 38 and 65 to 90
  // with white between them.
  short image = Pattern(TOOL_BLUR, DOC_RGB, 24);
  EXPECT_EQ(Pixel(image, 12, 13), (std::vector<BYTE>{255, 255, 255}));
  EXPECT_EQ(Pixel(image, 13, 13), (std::vector<BYTE>{255, 0, 0}));
  EXPECT_EQ(Pixel(image, 38, 38), (std::vector<BYTE>{255, 0, 0}));
  EXPECT_EQ(Pixel(image, 39, 38), (std::vector<BYTE>{255, 255, 255}));
  EXPECT_EQ(Pixel(image, 65, 13), (std::vector<BYTE>{0, 255, 0}));
  EXPECT_EQ(Pixel(image, 13, 65), (std::vector<BYTE>{0, 0, 255}));
  EXPECT_EQ(Pixel(image, 90, 90), (std::vector<BYTE>{0, 0, 0}));
  BufFree(image);

  /* sharpen: a 100 x 50 band, f = 13, g = 8: blocks 16 x 26 at x 8, 32,
   * 56, 80, y 13, softened and placed at y 25 */
  image = Pattern(TOOL_SHARPEN, DOC_GRAY, 8);
  EXPECT_EQ(Pixel(image, 50, 5)[0], 255) << "outside the band: white";
  // The first block covers x 8 to 23 and, in the band, y 13 to 38. Its middle is therefore x 16
  // and y 25 + 26 = 51 in the image, far enough inside for the softening not to reach it.
  EXPECT_EQ(Pixel(image, 16, 25 + 26)[0], 64) << "the middle of the first block keeps its gray";
  // Same row, but the block's first column, where its 64 is blended with the white beside it.
  const BYTE edge = Pixel(image, 8, 25 + 26)[0];
  EXPECT_GT(edge, 64);
  EXPECT_LT(edge, 255) << "its edge is softened";
  BufFree(image);
}

TEST_F(Practice, OtherToolsSeeASpectrumOrARampAndIndexedImagesTheBackground) {
  short image = Pattern(TOOL_DARKEN, DOC_GRAY, 8);
  EXPECT_EQ(Pixel(image, 0, 50)[0], 0);
  EXPECT_EQ(Pixel(image, 99, 50)[0], 255);
  // The ramp runs over x from 0 at the left to 255 at x 99, so x 33 gives 33 * 255 / 99 = 85.
  EXPECT_EQ(Pixel(image, 33, 0)[0], 85);
  BufFree(image);

  image = Pattern(TOOL_DARKEN, DOC_RGB, 24);
  std::vector<BYTE> top = Pixel(image, 50, 0), bottom = Pixel(image, 50, 99);
  EXPECT_EQ(bottom, (std::vector<BYTE>{0, 0, 0})) << "the spectrum ends in black";
  EXPECT_EQ(top[0], top[1]) << "and starts in gray";
  BufFree(image);

  image = Pattern(TOOL_PAINTBRUSH, DOC_INDEXED, 8);
  // The background is a palette index, so the other points are compared with this pixel instead of
  // a fixed number. 10, 10 is where a band would begin on an RGB pad.
  const BYTE first = Pixel(image, 0, 0)[0];
  EXPECT_EQ(Pixel(image, 10, 10)[0], first) << "no bands on an indexed pad";
  EXPECT_EQ(Pixel(image, 99, 99)[0], first);
  BufFree(image);
}

} // namespace
