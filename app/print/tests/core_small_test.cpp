/* The small shared services: the error of a failed banding escape, the
 * nearest-neighbour resampler and the start-up defaults. */
#include "corefixture.h"

#include "docfixture.h"

namespace {

using SmallTest = PrintCoreTest;

// A result above zero gives code 0. Zero and a negative without a code of its own, such as -9,
// both end at -17, the same code that -1 gives.
TEST_F(SmallTest, EscapeResults) {
  const struct {
    short result, code;
  } cases[] = {{1, 0}, {7, 0}, {-5, -1}, {-4, -2}, {-3, -10}, {-2, -10}, {-1, -17}, {0, -17}, {-9, -17}};
  for (const auto &c : cases)
    EXPECT_EQ(PrintEscapeResult(c.result), c.code) << c.result;
  // Set after the table has run, because the flag changes what a failure means: -4 gave -2 above
  // and must now give -10. A positive result still gives 0 with the flag set.
  PrintJob.abort = TRUE;
  EXPECT_EQ(PrintEscapeResult(-4), -10) << "a cancelled job is cancelled, whatever failed";
  EXPECT_EQ(PrintEscapeResult(1), 0);
}

/* A buffer whose pixel x, row y holds the bytes of x and y. */
short Numbered(short bits, short width, short height) {
  short id = BufCreate(bits, width, height, 1, 4, 0);
  EXPECT_GT(id, 0);
  ROWCURSOR c{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
  // An 8-bit buffer holds just the low byte of x, so columns 256 apart look alike in it. With
  // three bytes or more, column 999 is stored as 231 and 3, followed by the row.
  const int bpp = bits / 8;
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    for (int x = 0; x < width; x++) {
      row[x * bpp] = (BYTE)(x & 255);
      if (bpp > 1)
        row[x * bpp + 1] = (BYTE)(x >> 8);
      if (bpp > 2)
        row[x * bpp + 2] = (BYTE)y;
    }
  }
  BufCloseRows(&c);
  return id;
}

TEST_F(SmallTest, NearestTakesFixedPointColumnsAndRows) {
  TestDocs docs;
  const struct {
    short bits, sw, sh, tw, th;
  } cases[] = {{24, 1000, 40, 300, 12}, {24, 300, 7, 1000, 20}, {32, 999, 3, 300, 3}, {8, 257, 5, 256, 5}};
  for (const auto &c : cases) {
    short src = Numbered(c.bits, c.sw, c.sh), dst = BufCreate(c.bits, c.tw, c.th, 1, 4, 0);
    ASSERT_EQ(PrintResampleNearest(src, dst, c.bits == 24 ? DOC_RGB : DOC_GRAY), 1);
    // The steps are fixed point with eight fraction bits, rounded down: 1000 * 256 / 300 is 853.
    // Target column 3 therefore reads 3 * 853 >> 8 = 9, where an exact division would give 10. The
    // expected values below depend on this rounding, so a more precise resampler would fail here.
    const DWORD xs = (DWORD)c.sw * 256 / c.tw, ys = (DWORD)c.sh * 256 / c.th;
    if (c.sw == 1000 && c.tw == 300) {
      EXPECT_EQ(xs, 853u);
    }
    ROWCURSOR r{};
    ASSERT_EQ(BufOpenRows(dst, 0, BUF_READ, -1, &r), 1);
    const int bpp = c.bits / 8;
    for (short y = 0; y < c.th; y++) {
      LPBYTE row = BufSeekRow(&r, y);
      for (int i = 0; i < c.tw; i++) {
        int x = (int)((DWORD)i * xs >> 8);
        ASSERT_EQ(row[i * bpp], x & 255) << "column " << i;
        if (bpp > 1) {
          ASSERT_EQ(row[i * bpp + 1], (x >> 8) & 255) << "column " << i;
        }
        if (bpp > 2) {
          // Rows follow the same rule as columns. With 40 rows reduced to 12 the step is 853
          // again, so target row 3 must hold source row 9.
          ASSERT_EQ(row[i * bpp + 2], (BYTE)((DWORD)y * ys >> 8)) << "row " << y;
        }
      }
    }
    BufCloseRows(&r);
    BufFree(src);
    BufFree(dst);
  }
}

TEST_F(SmallTest, NearestRefusesDifferentPixelSizes) {
  TestDocs docs;
  // Both buffers are created normally and differ in pixel size, 24 bits against 8. The refusal has
  // to come back as a negative result, and the test still frees both buffers itself.
  short src = Numbered(24, 10, 10), dst = BufCreate(8, 5, 5, 1, 4, 0);
  EXPECT_LT(PrintResampleNearest(src, dst, DOC_RGB), 0);
  BufFree(src);
  BufFree(dst);
}

TEST_F(SmallTest, InitSetsTheLayoutDefaults) {
  // These two fields get values unlike the defaults, so the tile of 0 and the copies of 1 checked
  // below have to be written by PrintInit and cannot be left over from the fixture's cleared
  // record.
  PrintLayout.tile = 1;
  PrintLayout.copies = 9;
  ASSERT_EQ(PrintInit(), 1);
  EXPECT_EQ(PrintLayout.keepAspect, 1);
  EXPECT_EQ(PrintLayout.fitToPage, 0);
  EXPECT_EQ(PrintLayout.centerH, 0);
  EXPECT_EQ(PrintLayout.centerV, 0);
  EXPECT_STREQ(PrintLayout.title, "&f");
  EXPECT_EQ(PrintLayout.copies, 1);
  EXPECT_EQ(PrintLayout.tile, 0);
  EXPECT_EQ(PrintLayout.cmykFourPages + PrintLayout.negative + PrintLayout.marks + PrintLayout.emulsionDown, 0);
  ASSERT_NE(PrintPageTitle, nullptr);
  EXPECT_EQ(PrintPageTitle[0], 0);
  PrintPageTitle = nullptr; /* the fixture releases the heap */
}

} // namespace
