/* The column cache and the distort engine: columns fetched and stored
 * through the ring, never past the last column; distortion by the frame's
 * corners, exact at the frame rectangle, nothing written outside the
 * quadrilateral, the same with many bands as with one. */
#include "geomfixture.h"

#include "internal/handles.h"
#include "prefsettings.h"

namespace {

// The ring holds 4 of the 7 columns, so the test crosses a full ring (columns 0 to 3) and a
// shorter last group (4 to 6).
TEST(ColumnCache, FetchesAndStoresThroughTheRing) {
  const short rows = 3, cols = 7, ring = 4;
  BYTE image[rows][cols * 2];
  // Each byte is different and still fits a BYTE: the last one is 2 * 100 + 13 = 213. A column
  // taken from a wrong row or offset therefore shows up.
  for (int i = 0; i < rows; i++)
    for (int k = 0; k < cols * 2; k++)
      image[i][k] = (BYTE)(i * 100 + k);
  LPBYTE table[rows] = {image[0], image[1], image[2]};
  BYTE buffers[ring * rows * 2], column[rows * 2];
  short next = 0;
  for (short d = 0; d < cols; d++) {
    // The same next is passed to each call, starting from 0, because the fetch keeps its loading
    // position there. Resetting it within the loop would lose track of what the ring already
    // holds.
    XformColumnFetch(nullptr, rows, cols, 2, d, &next, ring, column, buffers, table);
    for (int i = 0; i < rows; i++) {
      EXPECT_EQ(column[i * 2], image[i][d * 2]) << d;
      EXPECT_EQ(column[i * 2 + 1], image[i][d * 2 + 1]) << d;
    }
    /* With e - 1 columns left the ring loads those only. */
    EXPECT_LE(next, cols) << d;
  }
  /* Stored columns reach the rows when the ring is full and at the end. */
  BYTE out[rows][cols];
  // The stored values start at 1, so a zero left here means that a column never reached its row.
  std::memset(out, 0, sizeof out);
  LPBYTE outTable[rows] = {out[0], out[1], out[2]};
  for (short d = 0; d < cols; d++) {
    BYTE c[rows] = {(BYTE)(d + 1), (BYTE)(d + 11), (BYTE)(d + 21)};
    short left = XformColumnStoreByte(nullptr, rows, cols, d, ring, c, buffers, outTable);
    // The expected result is the row count when the ring is written out, at d = 3 and d = 6, and
    // otherwise the number of columns still to come: 6 for d = 0, 2 for d = 4.
    EXPECT_EQ(left, d % ring == ring - 1 || d == cols - 1 ? rows : cols - d - 1) << d;
  }
  for (int i = 0; i < rows; i++)
    for (int d = 0; d < cols; d++)
      EXPECT_EQ(out[i][d], d + 1 + 10 * i);
}

class DistortTest : public GeomTest {
protected:
  // The preference is global, so it has to be put back or the last quality used here would carry
  // over into later tests.
  void TearDown() override {
    PrefsBlock.quality = saved_;
    GeomTest::TearDown();
  }
  // XformDistort is not passed the corners, so they must be set before the call. The order is
  // clockwise from the top left, and a shape has four points.
  void Corners(std::initializer_list<XFPOINT> p) {
    int i = 0;
    for (const XFPOINT &q : p)
      XformContext.points[i++] = q;
  }
  // Read when the fixture is constructed, before a test body can change the preference.
  short saved_ = PrefsBlock.quality;
};

TEST_F(DistortTest, FrameCornersReproduceTheSource) {
  Pnm in = Plasma(61, 43);
  // The corners name the outermost pixels themselves: 70 - 10 = 60 and 62 - 20 = 42 span 61 x 43
  // pixels. The offset of 10, 20 must not shift the result within the destination.
  Corners({{10, 20}, {70, 20}, {70, 62}, {10, 62}});
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    PrefsBlock.quality = q;
    short src = Load(in, 24), dst = Blank(24, 61, 43, 0);
    ASSERT_EQ(XformDistort(src, dst, 0, DOC_RGB), 1);
    EXPECT_TRUE(Save(dst).px == in.px) << q;
  }
}

TEST_F(DistortTest, NothingOutsideTheQuadrilateralIsWritten) {
  Pnm in = Plasma(60, 40);
  /* A trapezoid and a parallelogram (the affine case). */
  const XFPOINT shapes[2][4] = {{{5, 0}, {55, 10}, {59, 39}, {0, 30}}, {{10, 0}, {59, 0}, {49, 39}, {0, 39}}};
  for (const auto &s : shapes)
    for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
      PrefsBlock.quality = q;
      Corners({s[0], s[1], s[2], s[3]});
      // The fill of 7 marks pixels that were not written; black would be harder to tell from image
      // content.
      short src = Load(in, 24), dst = Blank(24, 60, 40, 7);
      ASSERT_EQ(XformDistort(src, dst, 0, DOC_RGB), 1);
      Pnm out = Save(dst);
      long outside = 0, inside = 0;
      for (int y = 0; y < 40; y++)
        for (int x = 0; x < 60; x++) {
          /* Strictly inside every edge (clockwise corners: cross product >= 0). */
          bool in = true;
          for (int i = 0; i < 4; i++) {
            const XFPOINT &a = s[i], &b = s[(i + 1) % 4];
            // A point on an edge gives 0 and counts as inside. For the parallelogram's left edge,
            // from (0,39) to (10,0), pixel (0,0) gives 10 * -39 = -390 and is outside, while
            // (10,0) gives -390 + 390 = 0.
            long cross = (long)(b.x - a.x) * (y - a.y) - (long)(b.y - a.y) * (x - a.x);
            in = in && cross >= 0;
          }
          bool written = !(out.At(x, y)[0] == 7 && out.At(x, y)[1] == 7 && out.At(x, y)[2] == 7);
          outside += written && !in;
          inside += !written && in;
        }
      EXPECT_EQ(outside, 0) << q;
      EXPECT_EQ(inside, 0) << q;
    }
}

TEST_F(DistortTest, ManyBandsGiveTheResultOfOne) {
  Pnm in = Plasma(400, 600);
  Corners({{30, 0}, {399, 40}, {380, 599}, {0, 560}});
  // The results are kept as plain images because the store that holds the buffers is torn down
  // before the second round.
  std::vector<Pnm> one;
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    PrefsBlock.quality = q;
    short src = Load(in, 24), dst = Blank(24, 400, 600, 0);
    ASSERT_EQ(XformDistort(src, dst, 0, DOC_RGB), 1);
    one.push_back(Save(dst));
  }
  // The base version is called directly, which leaves the quality preference alone. The store then
  // restarts with 512 in place of the 8192 from SetUp.
  GeomTest::TearDown();
  Configure(512);
  int i = 0;
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    PrefsBlock.quality = q;
    short src = Load(in, 24), dst = Blank(24, 400, 600, 0);
    ASSERT_EQ(XformDistort(src, dst, 0, DOC_RGB), 1);
    // The index pairs results by position, so both loops must list the qualities in the same
    // order.
    EXPECT_TRUE(Save(dst).px == one[(size_t)i++].px) << q;
    BufFree(src);
    BufFree(dst);
  }
}

TEST_F(DistortTest, NoExpansionRowIsAFailure) {
  Pnm bits;
  bits.w = 50;
  bits.h = 30;
  bits.ch = 1;
  bits.bits = true;
  bits.px.assign(50 * 30, 1);
  Corners({{0, 0}, {49, 0}, {49, 29}, {0, 29}});
  short src = Load(bits, 1), dst = Blank(1, 50, 30, 0);
  // Armed only after both buffers exist, so that the failure falls within the distortion and not
  // in the setup.
  lv::HandleFailNew(1);
  EXPECT_EQ(XformDistort(src, dst, 0, DOC_BW), -1);
  lv::HandleFailNew(0);
  // The same buffers are used again: a failed call must leave them fit for a complete run once the
  // failure is switched off.
  ASSERT_EQ(XformDistort(src, dst, 0, DOC_BW), 1);
  EXPECT_TRUE(Save(dst).px == bits.px);
}

} // namespace
