/* The tables every engine works from: the resampling maps, the bicubic
 * weights and phases, the sine and tangent tables, the nearest tangent,
 * the direction of a point and the rounding of turned corners. */
#include "resample.h"
#include "xform.h"

#include "storefixture.h"

#include <cmath>

namespace {

// Exact integers are checked here, because a change of one unit in a table would alter the pixels
// made from it. The map tests build their arrays from two buffers of given sizes, and Maps frees
// them at the end of its scope. The kernel tests must call ResampleKernelPrepare before they read
// weights, phases or products. Weights, sines and tangents share one scale in which 16384 stands
// for 1.
class MapsTest : public StoreTest {
protected:
  void SetUp() override { Configure(2048); }

  struct Maps {
    WORD *xi = nullptr, *xf = nullptr, *yi = nullptr, *yf = nullptr;
    // Runs also when a failed assertion leaves the test early.
    ~Maps() { ResampleFreeMaps(xi, xf, yi, yf); }
  };

  short Build(short sw, short sh, short dw, short dh, short mode, Maps &m) {
    short s = BufCreate(8, sw, sh, 1, 4, 0), d = BufCreate(8, dw, dh, 1, 4, 0);
    return ResampleBuildMaps(s, d, mode, &m.xi, &m.xf, &m.yi, &m.yf);
  }
};

TEST_F(MapsTest, AxesFollowTheirSizes) {
  struct Case {
    short s, d;
    short i;
    // The source position is index + fraction / 65536, truncated. Column 9 of 4 -> 10 lies at 3.6,
    // and 0.6 x 65536 = 39321.6 is stored as 39321.
    WORD index, fraction;
  };
  /* Shrinking maps ends onto ends; enlarging is i x S / D. */
  const Case cases[] = {
      {10, 10, 7, 7, 0},          /* equal sizes */
      {10, 1, 0, 0, 0},           /* D = 1 */
      {10, 4, 3, 9, 0},           /* shrinking: last onto last */
      {10, 4, 1, 3, 0},           /* 1 x 9 / 3 */
      {4, 10, 9, 3, 39321},       /* enlarging's last column: 3.6 */
      {3, 4, 1, 0, 49152},        /* 0.75 */
  };
  for (const Case &c : cases) {
    Maps m;
    ASSERT_EQ(Build(c.s, 5, c.d, 5, 0, m), 1);
    EXPECT_EQ(m.xi[c.i], c.index) << c.s << "->" << c.d << " at " << c.i;
    EXPECT_EQ(m.xf[c.i], c.fraction) << c.s << "->" << c.d << " at " << c.i;
    EXPECT_EQ(m.xi[c.d], 0) << "spare entries stay 0";
  }
}

TEST_F(MapsTest, EightBitFractionsAreTheHighByte) {
  Maps wide, narrow;
  ASSERT_EQ(Build(7, 9, 23, 31, 0, wide), 1);
  ASSERT_EQ(Build(7, 9, 23, 31, 1, narrow), 1);
  for (int i = 0; i < 23; i++) {
    // Mode 1 keeps only the upper byte of the fraction, so 39321 would become 153. The index is
    // the same in both modes.
    EXPECT_EQ(narrow.xf[i], wide.xf[i] >> 8);
    EXPECT_EQ(narrow.xi[i], wide.xi[i]);
  }
  for (int i = 0; i < 31; i++)
    EXPECT_EQ(narrow.yf[i], wide.yf[i] >> 8);
}

TEST_F(MapsTest, BadBuffersAreRefused) {
  Maps m;
  EXPECT_EQ(ResampleBuildMaps(0, 1, 0, &m.xi, &m.xf, &m.yi, &m.yf), -52);
  EXPECT_EQ(ResampleBuildMaps(999, 998, 0, &m.xi, &m.xf, &m.yi, &m.yf), -52);
  // A refused call leaves the pointer null.
  EXPECT_EQ(m.xi, nullptr);
}

TEST(KernelTables, WeightRowsAndPhases) {
  ASSERT_EQ(ResampleKernelPrepare(0, 0), 1);
  // Each row is a phase followed by its four weights.
  const LONG rows[4][5] = {
      {0, 0, 16384, 0, 0}, {1, -474, 16211, 681, -34}, {8, -956, 8509, 9915, -1084}, {15, 0, 33, 16383, -32}};
  for (const auto &r : rows)
    for (int t = 0; t < 4; t++)
      EXPECT_EQ(ResampleKernelWeights[r[0]][t], r[t + 1]) << "phase " << r[0] << " tap " << t;
  for (int p = 0; p < 16; p++) {
    LONG sum = 0;
    for (int t = 0; t < 4; t++)
      sum += ResampleKernelWeights[p][t];
    // The weights must add up to 1 on the 16384 scale, or flat areas would change brightness;
    // rounding may add one unit.
    EXPECT_TRUE(sum == 16384 || sum == 16385) << p;
  }
  struct Range {
    int from, to;
    WORD phase;
  };
  // An 8-bit fraction goes to the nearest of 16 phases spaced 17 apart. These ranges fit (f + 8) /
  // 17: 8 gives 0, 9 gives 1 and 247 gives 15.
  for (const Range &r : {Range{0, 8, 0}, Range{9, 25, 1}, Range{247, 255, 15}})
    for (int f = r.from; f <= r.to; f++)
      EXPECT_EQ(ResamplePhase[f], r.phase) << f;
  /* The products of a phase, tap 0 first. */
  const LONG *t = static_cast<const LONG *>(GlobalLock(ResampleKernelBlock));
  // The index is (phase x 4 + tap) x 256 + pixel value, here 34 x 256 + 200 = 8904.
  EXPECT_EQ(t[(8 * 4 + 2) * 256 + 200], 9915 * 200);
  GlobalUnlock(ResampleKernelBlock);
}

TEST(KernelTables, PhaseZeroReturnsTheSource) {
  ASSERT_EQ(ResampleKernelPrepare(0, 0), 1);
  RESAMPLEKERNEL &k = ResampleKernel;
  BYTE out[1];
  for (int v : {0, 1, 77, 128, 254, 255}) {
    for (int i = 0; i < 16; i++)
      k.image[i] = (BYTE)(i * 13);
    // Entry 5 is row 1, column 1 of the 4 x 4 neighbourhood. At phase 0 tap 1 carries the whole
    // weight in both directions, so the other fifteen values must have no effect.
    k.image[5] = (BYTE)v;
    k.bytes = 1;
    k.dst = out;
    ResampleKernelSelect(0, 0);
    ResampleKernelPixel();
    EXPECT_EQ(out[0], v);
  }
}

TEST(Trigonometry, TablesAreRoundedSinesAndTangents) {
  for (int k = 0; k <= 90; k++)
    EXPECT_EQ(XformSinTable[k], (short)std::lround(16384 * std::sin(k * M_PI / 180))) << k;
  for (int k = 0; k <= 45; k++)
    EXPECT_EQ(XformTanTable[k], (short)std::lround(16384 * std::tan(k * M_PI / 180))) << k;
  struct Case {
    short deg, sin, cos;
  };
  // Angles beyond a full or half turn must wrap: 390 equals 30, and 270 equals -90.
  const Case cases[] = {{0, 0, 16384},      {90, 16384, 0},   {180, 0, -16384}, {-180, 0, -16384},
                        {-90, -16384, 0},   {30, 8192, 14189}, {150, 8192, -14189}, {-150, -8192, -14189},
                        {390, 8192, 14189}, {270, -16384, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(XformSin(c.deg), c.sin) << c.deg;
    EXPECT_EQ(XformCos(c.deg), c.cos) << c.deg;
  }
}

TEST(Trigonometry, NearestTangentAndPointAngle) {
  struct Atan {
    LONG v;
    short index;
  };
  // Values outside the table clamp to 0 and 45, and a tie goes to the larger angle. The tangents
  // of 1 and 2 degrees are 286 and 572, so their middle, 429, already gives 2.
  for (const Atan &a : {Atan{-5, 0}, Atan{0, 0}, Atan{286, 1}, Atan{429, 2}, Atan{430, 2}, Atan{16384, 45},
                        Atan{99999, 45}, Atan{8192, 27}, Atan{8529, 27}, Atan{8530, 28}})
    EXPECT_EQ(XformAtanIndex(a.v), a.index) << a.v;
  struct Angle {
    short x, y, degrees;
  };
  // Y grows downwards, so a point below the centre is at +90. Straight left is -180 and not 180,
  // the centre itself gives 0, and (100, 10) is 5.7 degrees, rounded to 6.
  const Angle cases[] = {{-10, 0, -180}, {10, 0, 0}, {0, 10, 90}, {0, -10, -90}, {0, 0, 0},
                         {10, 10, 45},   {-10, -10, -135}, {10, -10, -45}, {-10, 10, 135}, {100, 10, 6}};
  for (const Angle &a : cases)
    EXPECT_EQ(XformPointAngle(50, 60, MAKELONG(50 + a.x, 60 + a.y)), a.degrees) << a.x << "," << a.y;
}

TEST(Trigonometry, TurnedCornersNeverShrink) {
  XFRECT r = {10, 20, 110, 70};
  XFPOINT p[4];
  XformRotateCorners(&r, p, 60, MAKELONG(0, 45));
  EXPECT_EQ(p[2].x, 110);
  EXPECT_EQ(p[2].y, 70);
  XformRotateCorners(&r, p, 60, MAKELONG(90, 45));
  /* (x, y) -> (cx - dy, cy + dx): the corners of a quarter turn exactly. */
  const XFPOINT want[4] = {{85, -5}, {85, 95}, {35, 95}, {35, -5}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(p[i].x, want[i].x) << i;
    EXPECT_EQ(p[i].y, want[i].y) << i;
  }
  XformRotateCorners(&r, p, 60, MAKELONG(17, 45));
  /* The greatest x and y round up, the others down. */
  LONG s = XformSin(17), c = XformCos(17);
  // Corner 1 lies at (50, -25) from the centre. With s = 4790 and c = 15668, X1 is 903150, or
  // 55.1, which rounds up to 56 and gives x = 116. Corner 3 is opposite: -55.1 rounds down to -56
  // and gives x = 4.
  LONG X1 = 50 * c - (-25) * s, Y2 = 25 * c + 50 * s;
  // Adding 16383 before the shift rounds up; the bare shift used for corner 3 rounds down, for
  // negative values too.
  EXPECT_EQ(p[1].x, 60 + ((X1 + 16383) >> 14));
  EXPECT_EQ(p[2].y, 45 + ((Y2 + 16383) >> 14));
  LONG X3 = -50 * c - 25 * s;
  EXPECT_EQ(p[3].x, 60 + (X3 >> 14));
}

} // namespace
