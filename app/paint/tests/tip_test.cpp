/* Brush tips: hard tips (solid below 3 pixels, the stored round 24 x 24,
 * ellipses, squares, custom shapes), the soft generator against a second
 * implementation of its formulas written here, opacity and the caches,
 * and the integer square root. */
#include "strokefixture.h"

#include "resample.h"

#include <cmath>

namespace {

class TipTest : public StrokeTest {};

// Copies the finished tip out of the shared work block, so a later build cannot change what a test
// holds. The size comes from the block, not the request, so a wrong width or height also shows up
// when vectors are compared.
std::vector<BYTE> Tip(void) {
  PAINTWORKBLOCK *w = PaintWork();
  return std::vector<BYTE>(w->dab, w->dab + w->width * w->height);
}

TEST_F(TipTest, HardTips) {
  // The first three cases have a side below 3 and come out solid even with codes 5 and 6. The
  // other three are larger, so there the shape code itself has to give the full rectangle.
  struct Case {
    short w, h, shape;
  } cases[] = {{2, 2, 5}, {1, 9, 5}, {2, 40, 6}, {10, 7, 4}, {5, 5, 0}, {30, 12, 3}};
  for (const Case &c : cases) {
    EXPECT_EQ(BrushTipSetHard(c.w, c.h, (WORD)c.shape, 100), 255);
    const std::vector<BYTE> t = Tip();
    EXPECT_EQ(t, std::vector<BYTE>((size_t)c.w * c.h, 255)) << c.w << "x" << c.h << " shape " << c.shape;
  }
  // With the high bit set on code 5 the result must match the stored table byte for byte; 576 is
  // 24 * 24.
  BrushTipSetHard(24, 24, 0x8000 | 5, 100);
  EXPECT_EQ(0, memcmp(PaintWork()->dab, BrushEngine.cy24, 576));
}

TEST_F(TipTest, EllipsesFollowTheInscribedEllipse) {
  struct Case {
    short w, h;
  } cases[] = {{9, 5}, {17, 17}, {40, 13}, {80, 80}, {3, 3}};
  for (const Case &c : cases) {
    BrushTipSetHard(c.w, c.h, 5, 100);
    const std::vector<BYTE> t = Tip();
    const double a = (c.w - 1) / 2.0, b = (c.h - 1) / 2.0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        // Distance from the centre, scaled so that 1 is the ellipse through the outer pixel edges.
        // Pixels between 0.75 and 1.25 may go either way: the corner of 9 x 5 gives about 1.20 and
        // is not judged, that of 17 x 17 gives about 1.33 and must be empty.
        const double r = std::hypot((x - a) / (a + 0.5), (y - b) / (b + 0.5));
        const BYTE v = t[(size_t)y * c.w + x];
        EXPECT_TRUE(v == 0 || v == 255);
        if (r < 0.75) {
          EXPECT_EQ(v, 255) << c.w << "x" << c.h << " at " << x << "," << y;
        }
        if (r > 1.25) {
          EXPECT_EQ(v, 0) << c.w << "x" << c.h << " at " << x << "," << y;
        }
        // The tip must look the same after half a turn.
        EXPECT_EQ(v, t[(size_t)(c.h - 1 - y) * c.w + (c.w - 1 - x)]);
      }
  }
}

TEST_F(TipTest, OpacityScalesTheTipAndTheStrength) {
  // Opacity is a percentage of 255, cut to an integer: 1 % is 2.55, so 2, and 60 % is exactly 153.
  EXPECT_EQ(BrushTipSetHard(10, 10, 4, 1), 2);
  EXPECT_EQ(Tip(), std::vector<BYTE>(100, 2));
  EXPECT_EQ(BrushTipSetHard(10, 10, 4, 100), 255);
  EXPECT_EQ(BrushTipSetHard(10, 10, 4, 60), 153);
  EXPECT_EQ(Tip(), std::vector<BYTE>(100, 153));
  /* The soft tip keeps its profile; the strength carries the opacity. */
  EXPECT_EQ(BrushTipSet(20, 20, 2, 5, 1, 50), 2);
  EXPECT_EQ(BrushTipSet(20, 20, 2, 5, 100, 50), 255);
}

TEST_F(TipTest, SizesAreClampedAndBadCodesDrawNothingHarmful) {
  EXPECT_EQ(BrushTipSetHard(300, -4, 5, 100), 255);
  EXPECT_EQ(PaintWork()->width, 80);
  EXPECT_EQ(PaintWork()->height, 1);
  BrushTipSet(500, 500, 2, 5, 100, 50);
  EXPECT_EQ(PaintWork()->width, 80);
  EXPECT_EQ(PaintWork()->height, 80);
  // An unknown shape code still sets the size, here 400 bytes, but leaves every one of them 0.
  BrushTipSet(20, 20, 2, 0x7FFF, 100, 50);
  EXPECT_EQ(Tip(), std::vector<BYTE>(400, 0));
}

TEST_F(TipTest, CachesServeTheSameBrushAndCustomShapesAlwaysRebuild) {
  BrushTipSetHard(30, 20, 5, 80);
  long builds = BrushEngine.builds;
  BrushTipSetHard(30, 20, 5, 80);
  EXPECT_EQ(BrushEngine.builds, builds);
  BrushTipSet(30, 20, 2, 5, 80, 40);
  BrushTipSet(30, 20, 2, 5, 80, 40);
  // Two equal soft calls add one build; the hard tip made before them does not serve the soft one.
  // A softness of 41 instead of 40 is enough to build again.
  EXPECT_EQ(BrushEngine.builds, builds + 1);
  BrushTipSet(30, 20, 2, 5, 80, 41);
  EXPECT_EQ(BrushEngine.builds, builds + 2);
  /* Custom: the shape's 0 pixels are painted; no cache. */
  ToolShapeImage = BufCreate(8, 4, 4, 1, 1, 0);
  BYTE px[16] = {255, 0, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 0, 255};
  BufWriteRect(ToolShapeImage, 0, 0, px, 4, 4, 1);
  builds = BrushEngine.builds;
  BrushTipSetHard(4, 4, 7, 100);
  BrushTipSetHard(4, 4, 7, 100);
  EXPECT_EQ(BrushEngine.builds, builds + 2);
  std::vector<BYTE> inverted(16);
  for (int i = 0; i < 16; i++)
    inverted[i] = (BYTE)(255 - px[i]);
  EXPECT_EQ(Tip(), inverted);
  /* Resampled to 8 x 8 through the program's entry in quiet mode (the
   * nearest pixels), two-valued. */
  BrushTipSetHard(8, 8, 7, 100);
  const std::vector<BYTE> t = Tip();
  short big = BufCreate(8, 8, 8, 1, 1, 0);
  // The reference picture is made with the same entry and mode as the tip, and the mode is put
  // back afterwards because it is global.
  ResampleQuietMode = 1;
  ASSERT_EQ(ResampleImage(ToolShapeImage, big, DOC_GRAY), 1);
  ResampleQuietMode = 0;
  std::vector<BYTE> shape(64);
  BufReadRectStride(big, 0, 0, 8, 8, shape.data(), 8);
  BufFree(big);
  for (int i = 0; i < 64; i++)
    EXPECT_EQ(t[i], 255 - shape[i]) << i;
  /* A soft tip keeps its value only where the shape is 0. */
  BrushTipSet(4, 4, 2, 7, 100, 0);
  const std::vector<BYTE> s = Tip();
  for (int i = 0; i < 16; i++) {
    // Only the masked half is checked; what the soft value is at the other pixels is left to the
    // formula test.
    if (px[i]) {
      EXPECT_EQ(s[i], 0);
    }
  }
  /* Without a shape image code 7 is a square. */
  BufFree(ToolShapeImage);
  // The handle must be cleared after the free, since 0 is what stands for having no shape image.
  ToolShapeImage = 0;
  BrushTipSetHard(5, 5, 7, 100);
  EXPECT_EQ(Tip(), std::vector<BYTE>(25, 255));
}

/* The soft generator's formulas once more, for shape code 5. */
double Edge(double x, double s, double c, double h) {
  // This comes before the core check, so a core as large as the radius gives 0 even for an x
  // inside it. It also keeps the division below from a zero divisor.
  if (s <= 0 || c == s)
    return 0;
  if (x <= c)
    return 255;
  const double u = (x - c) / (s - c);
  const double g = std::exp(-M_PI * u * u);
  // Scaled so that both ends are exact: at x = c, g is 1 and the result 255; at x = s, g is
  // exp(-pi) and the result h.
  return ((255 - h) * g + h - 255 * std::exp(-M_PI)) / (1 - std::exp(-M_PI));
}

BYTE B(double v) { return (BYTE)(v <= 0 ? 0 : v >= 255 ? 255 : (int)v); }

// Here o is the opacity and d the softness, both in percent. Opacity enters only for kind 3; the
// other kinds leave it to the strength that BrushTipSet returns.
std::vector<BYTE> SecondTip(int w, int h, int kind, int o, int d) {
  // Kind 5 uses 15 % of the softness, so J is at most 15 here and the final stretch below applies
  // at each softness tested.
  const double J = kind == 5 ? 0.15 * d : d;
  std::vector<BYTE> t((size_t)w * h, 0);
  const double V = (w - 1) / 2.0, W = (h - 1) / 2.0;
  const bool wide = w > h;
  const double L = wide ? V : W;
  double sh = wide ? W : V;
  if ((wide ? h : w) == 2)
    sh = 1;
  auto r = [&](int x, int y) {
    // Stretches the short axis so that its edge is as far out as the long one. For 33 x 20, L is
    // 16 and sh 9.5, so a pixel 9.5 off the centre line gets the distance 16. A tip one pixel
    // thick has sh = 0 and needs the guard.
    const double k = sh > 0 ? (L / sh) * (L / sh) : 0;
    const double dl = wide ? x - V : y - W, ds = wide ? y - W : x - V;
    return std::sqrt(k * ds * ds + dl * dl);
  };
  if (kind == 3) {
    double h0 = 5;
    if (w <= 2 && h <= 2) {
      if (d == 0)
        h0 = 255;
      std::fill(t.begin(), t.end(), B(h0));
      t[0] = B((255 + (h0 - 255) * 0.01 * J) * o * 0.01);
      return t;
    }
    // U is the radius of the solid core and R the outer one; at 80 x 80 and softness 50 they are
    // 19.75 and 39.5. Z is the value reached at R, from which the last pixel outside fades towards
    // 1.
    const double R = std::max(V, W), U = (100 - J) * 0.01 * R, Z = Edge(R, R, U, h0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const double q = r(x, y);
        /* without softness (U = R) the inside is hard, as the small tips are */
        const double v = q <= R ? (U >= R ? 255 : Edge(q, R, U, h0)) : q < R + 1 ? (R + 1 - q) * Z + (q - R) : 0;
        t[(size_t)y * w + x] = B(v * o * 0.01);
      }
    return t;
  }
  // A single pixel runs from 255 at softness 0 down to 30 at 100.
  if (w == 1 && h == 1)
    return {B(255 - 0.01 * J * (255 - (0.2 * J + 10)))};
  if (w <= 2 && h <= 2) {
    const double O = 166 - 0.01 * J * (166 - (0.2 * J + 10));
    std::fill(t.begin(), t.end(), B(O / 5.5));
    // The strong pixel is the first one of the bottom row. At softness 0 it is 166 and the others
    // are 30.
    t[(size_t)(h - 1) * w] = B(O);
    return t;
  }
  if (w <= 4 && h <= 4) {
    const double O = 127 - 0.01 * J * (127 - (0.2 * J + 10));
    std::fill(t.begin(), t.end(), B(O / 10));
    t[0] = t[w - 1] = t[(size_t)(h - 1) * w] = t[(size_t)h * w - 1] = B(0.05 * O);
    // The peak sits in column 1 of the last row but one, index 9 for 4 x 4, or at index 1 when the
    // tip is a single line. At softness 0 the peak is 127, the corners 6 and the rest 12.
    t[w == 1 || h == 1 ? 1 : (size_t)(h - 2) * w + 1] = B(O);
    return t;
  }
  const int P = std::min(w, h), side = std::max(w, h);
  const double a = P < 20 ? (std::floor(0.1 * P) + 1) * 10 + 0.2 * J
                           : P < 30 ? 60 : P < 40 ? 70 : P < 50 ? 80 : P < 60 ? 87 : 90;
  // The peak of the curve falls in a straight line from 166 at softness 0 to a at 100. For 5 x 5
  // at softness 50, a is 20 and T is 93.
  const double T = 166 - 0.01 * J * (166 - a);
  double f;
  if (P < 20) {
    f = J <= 0 ? 25 : 25 - 0.05 * J;
  } else {
    // Each row holds the first and last short side, then Q and S at both ends of that range. The
    // spread f equals S at softness 1 and Q at 100. For a short side of 33, S is 31.5 and Q about
    // 25.8.
    const double bands[6][6] = {{20, 29, 29, 22, 28.4, 32}, {30, 39, 27.5, 22.5, 32.5, 29.5},
                                {40, 49, 25, 21, 33, 31},   {50, 59, 23, 21, 33, 31},
                                {60, 69, 24, 22, 34, 32},   {70, 80, 25, 23, 35, 33}};
    // A short side of 80 would give index 6, so it is held to the last row.
    const double *b = bands[std::min(5, (P - 20) / 10)];
    const double S = b[4] + (b[5] - b[4]) * (P - b[0]) / (b[1] - b[0]);
    const double Q = b[2] + (b[3] - b[2]) * (P - b[0]) / (b[1] - b[0]);
    f = (100 * S - Q + J * (Q - S)) / 99;
  }
  auto G = [&](double s) { return std::max(1.0, std::floor(T * std::exp(-0.5 * (s / f) * (s / f)) + 0.5)); };
  const double te = P < 20 ? (J <= 50 ? 5 : 9 - 0.08 * J)
                    : P < 30 ? (J <= 50 ? 7.5 : 10 - 0.05 * J)
                    : P < 40 ? (J <= 50 ? 10 - 0.05 * J : 7.5)
                    : P < 60 ? 5 : P < 70 ? 3.5 : 3;
  const double N = P < 20 ? 20 - 0.1 * J : P < 30 ? 10 + 0.05 * J : P < 40 ? (J > 50 ? 25 - 0.1 * J : 20)
                   : P < 50 ? 23 : P < 60 ? 25 : P < 70 ? 27 : 27.5;
  double X = 0;
  // X is the last whole distance at which the bell curve still reaches N. Beyond it the value
  // falls in a straight line from N at X to te at L.
  for (int i = 0; i < L; i++)
    if (G(i * 160.0 / (side - 1)) >= N)
      X = i;
  const double slope = L - X != 0 ? (N - te) / (L - X) : 0;
  auto value = [&](double q) {
    // Distances are rescaled so that the long side spans 160 and its edge lies at 80; further out
    // is empty, as in the corners of a square tip.
    const double s = q * 160 / (side - 1);
    if (std::floor(s) > 80 && P > 4)
      return 0.0;
    return q <= X ? G(s) : te + slope * (L - std::min(q, L));
  };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // A tip one or two pixels thick varies only along its length. It also returns before the
      // changes by kind below.
      if (P <= 2)
        t[(size_t)y * w + x] = B(std::clamp(value(std::fabs((wide ? x : y) - L)), 0.0, 255.0) / (P == 2 ? 1.95 : 1));
      else
        t[(size_t)y * w + x] = B(value(r(x, y)));
    }
  if (P <= 2)
    return t;
  if (kind == 1 || kind == 4) {
    // Softness 19 gives dd = 19, so 100 becomes (100 + 4) / 3 = 34. Bytes of 0 and 1 stay, and
    // nothing painted drops to 0.
    const int dd = (int)J / 2 + 10;
    for (BYTE &v : t)
      if (v > 1)
        v = (BYTE)std::max(1, (v + dd % 5) / (dd / 5));
  }
  if ((kind == 2 || kind == 4 || kind == 5) && J <= 19) {
    const int m = (h - 1) / 2;
    const double I = t[(size_t)m * w], H = t[(size_t)m * w + (w - 1) / 2];
    const double g0 = I < 15 ? 15 + (I - 15) * (J - 1) / 18 : I, Hp = H - 0.95 * (H - I);
    const double e = (255 - Hp) * (J - 1) / 18 + Hp;
    if (e != I)
      for (BYTE &v : t)
        if (v)
          v = v > e ? 255 : B(g0 + (v - I) * (255 - g0) / (e - I));
  }
  return t;
}

TEST_F(TipTest, SoftTipsFollowTheFormulas) {
  const short sizes[][2] = {{1, 1}, {2, 2}, {2, 1}, {4, 4}, {3, 4}, {5, 5}, {19, 19}, {20, 20},
                            {33, 33}, {64, 64}, {80, 80}, {33, 20}, {2, 30}, {1, 12}};
  for (auto &sz : sizes)
    for (short kind = 0; kind <= 5; kind++)
      for (short soft : {0, 19, 50, 100}) {
        // Softness 19 is the last value at which the stretch runs for kinds 2 and 4, and 50 is
        // where several of the edge formulas change branch.
        BrushTipSet(sz[0], sz[1], kind, 5, 70, soft);
        const std::vector<BYTE> got = Tip(), want = SecondTip(sz[0], sz[1], kind, 70, soft);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        for (size_t i = 0; i < got.size(); i++)
          worst = std::max(worst, std::abs(got[i] - want[i]));
        // Values are cut to bytes, so a tiny floating-point difference can become a whole step;
        // one step is allowed.
        EXPECT_LE(worst, 1) << sz[0] << "x" << sz[1] << " kind " << kind << " softness " << soft;
      }
}

TEST_F(TipTest, SoftEdgeEnds) {
  EXPECT_DOUBLE_EQ(BrushSoftEdge(3, 10, 5, 5), 255);
  EXPECT_NEAR(BrushSoftEdge(10, 10, 5, 5), 5, 1e-4);
  EXPECT_EQ(BrushSoftEdge(4, 0, 0, 5), 0);
  EXPECT_EQ(BrushSoftEdge(4, 6, 6, 5), 0);
}

TEST_F(TipTest, TipHelpers) {
  BYTE t[6] = {0, 1, 2, 100, 200, 255};
  TipScalePercent(t, 6, 30);
  // 1 and 2 would scale to 0 but stay at 1, so a painted pixel never vanishes; 76.5 is cut to 76.
  EXPECT_EQ(std::vector<BYTE>(t, t + 6), (std::vector<BYTE>{0, 1, 1, 30, 60, 76}));
  BYTE u[5] = {1, 2, 50, 100, 255};
  TipDivide(u, 15, 5); /* d = 25: (b + 0) / 5 */
  EXPECT_EQ(std::vector<BYTE>(u, u + 5), (std::vector<BYTE>{1, 1, 10, 20, 51}));
}

TEST(BrushIntSqrt, IntegerPathMatchesTheTruncatedRoot) {
  // 2147395600 is 46340 squared, the largest square that fits in 31 bits, and the number below it
  // must give 46339. Zero and negative input give 0.
  for (long long a : {0LL, -5LL, 1LL, 2LL, 3LL, 4LL, 15LL, 16LL, 17LL, 99LL, 65535LL, 65536LL, 1000000LL,
                      1LL << 30, 2147395600LL, 2147395599LL, 0x7FFFFFFFLL})
    EXPECT_EQ(BrushIntSqrtInteger((LONG)a), a <= 0 ? 0 : (LONG)std::floor(std::sqrt((double)a))) << a;
  EXPECT_EQ(BrushIntSqrt(1000000), 1000);
}

} // namespace
