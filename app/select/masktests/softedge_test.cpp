/* Soft edges: the blur radius from the width, the side each direction
 * keeps, hardening at width 0, an edge that leaves nothing selected, and
 * padded sizes past 32,000. */
#include "filter.h"
#include "maskfixture.h"
#include "selmask.h"

namespace {

// Runs SoftEdgeMask on small masks and compares the result byte by byte with a plain blur, with
// the source mask or with fixed values. The third argument is the direction: 0 softens inside the
// selection, 1 outside, and 2 blurs both sides. Directions 1 and 2 pad the mask by the width on
// every side, so a source pixel (x, y) is found at (x + width, y + width). A result above 0 is a
// buffer id, and negative values are refusals.
class SoftEdge : public MaskTest {
protected:
  /* A w x h mask with a filled rectangle (value v) at (l, t) of rw x rh. */
  static std::vector<BYTE> Rect(int w, int h, int l, int t, int rw, int rh, BYTE v = 255) {
    std::vector<BYTE> m((size_t)w * h, 0);
    for (int y = t; y < t + rh; y++)
      for (int x = l; x < l + rw; x++)
        m[(size_t)y * w + x] = v;
    return m;
  }
};

TEST_F(SoftEdge, RadiusIsTwoThirdsOfTheWidthCappedAt100) {
  struct Case {
    // Two thirds of 20 is 13.3, taken as 13; 150 gives exactly 100; and 1 still blurs with radius
    // 1 rather than 0.
    short width, radius;
  } cases[] = {{20, 13}, {150, 100}, {1, 1}};
  const int w = 30, h = 24;
  auto m = Rect(w, h, 8, 6, 12, 10);
  for (const Case &c : cases) {
    short out = SoftEdgeMask(MakeMask(w, h, m), c.width, 2, FALSE, FALSE, FALSE);
    ASSERT_GT(out, 0) << c.width;
    const int pw = w + 2 * c.width, ph = h + 2 * c.width;
    EXPECT_EQ(BufGetInfo(out, 1), pw);
    EXPECT_EQ(BufGetInfo(out, 2), ph);
    // The expected result is made separately: the mask is centred in a zero border of the width,
    // 30 x 24 becoming 70 x 64 for width 20, and blurred with the radius under test.
    std::vector<BYTE> padded((size_t)pw * ph, 0);
    for (int y = 0; y < h; y++)
      memcpy(&padded[(size_t)(y + c.width) * pw + c.width], &m[(size_t)y * w], (size_t)w);
    short src = MakeMask(pw, ph, padded), dst = MakeMask(pw, ph, padded);
    ASSERT_EQ(FilterGaussBlurMask(dst, src, FALSE, (short)pw, (short)ph, c.radius, 2), 0);
    EXPECT_EQ(Read(out), Read(dst)) << "width " << c.width << " blurs with radius " << c.radius;
  }
}

TEST_F(SoftEdge, InsideKeepsUnselectedOutsideKeepsSelected) {
  const int w = 60, h = 50;
  auto m = Rect(w, h, 15, 10, 30, 25);
  short inside = SoftEdgeMask(MakeMask(w, h, m), 10, 0, FALSE, FALSE, FALSE);
  ASSERT_GT(inside, 0);
  ASSERT_EQ(BufGetInfo(inside, 1), w) << "Inside keeps the rectangle";
  auto in = Read(inside);
  // Counts selected pixels that dropped below 255. Without it, a result that merely copied the
  // mask would pass.
  int softened = 0;
  for (size_t i = 0; i < m.size(); i++) {
    if (m[i] < 128) {
      EXPECT_EQ(in[i], m[i]) << i;
    }
    softened += m[i] >= 128 && in[i] < 255;
  }
  EXPECT_GT(softened, 0);

  short outside = SoftEdgeMask(MakeMask(w, h, m), 10, 1, FALSE, FALSE, FALSE);
  ASSERT_GT(outside, 0);
  ASSERT_EQ(BufGetInfo(outside, 1), w + 20) << "Outside grows by the width on every side";
  auto out = Read(outside);
  softened = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The result is 80 wide and shifted by 10 both ways, so source pixel (15, 10) is read at
      // (25, 20).
      BYTE was = m[(size_t)y * w + x], now = out[(size_t)(y + 10) * (w + 20) + x + 10];
      if (was >= 128) {
        EXPECT_EQ(now, was) << x << "," << y;
      }
      softened += was < 128 && now > 0;
    }
  EXPECT_GT(softened, 0);
}

TEST_F(SoftEdge, WidthZeroHardensAndATinySelectionVanishes) {
  std::vector<BYTE> m = {0, 127, 128, 200, 255, 10};
  short hard = SoftEdgeMask(MakeMask(6, 1, m), 0, 2, FALSE, TRUE, TRUE);
  ASSERT_GT(hard, 0);
  // The threshold lies at 128: 127 becomes 0 and 128 becomes 255.
  EXPECT_EQ(Read(hard), (std::vector<BYTE>{0, 0, 255, 255, 255, 0}));
  short kept = SoftEdgeMask(MakeMask(6, 1, m), 0, 2, FALSE, FALSE, TRUE);
  EXPECT_EQ(Read(kept), m) << "without harden the bytes stay";

  auto dot = Rect(5, 5, 2, 2, 1, 1);
  // One selected pixel blurred with radius 20 is spread so thin that nothing counts as selected.
  // The last argument turns on this check, which returns -60.
  EXPECT_EQ(SoftEdgeMask(MakeMask(5, 5, dot), 30, 2, FALSE, FALSE, TRUE), -60);
  EXPECT_GT(SoftEdgeMask(MakeMask(5, 5, dot), 30, 2, FALSE, FALSE, FALSE), 0) << "no check, no refusal";
}

TEST_F(SoftEdge, PaddedSidesPast32000AreRefused) {
  short wide = BufCreate(8, 31990, 2, 1, 4, BUF_CREATE_ZERO);
  short high = BufCreate(8, 2, 31990, 1, 4, BUF_CREATE_ZERO);
  ASSERT_GT(wide, 0);
  ASSERT_GT(high, 0);
  // 31990 + 2 * 6 is 32002, over the limit. Width and height have separate codes, -35 and -36.
  EXPECT_EQ(SoftEdgeMask(wide, 6, 2, FALSE, FALSE, FALSE), -35);
  EXPECT_EQ(SoftEdgeMask(high, 6, 2, FALSE, FALSE, FALSE), -36);
  // The same mask is passed again, so the refusal above must have left it usable. 31990 + 2 * 5 is
  // exactly 32000, which is still allowed.
  short fits = SoftEdgeMask(wide, 5, 2, FALSE, FALSE, FALSE);
  ASSERT_GT(fits, 0);
  EXPECT_EQ(BufGetInfo(fits, 1), 32000);
}

} // namespace
