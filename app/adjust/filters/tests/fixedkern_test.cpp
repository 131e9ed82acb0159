/* The fixed kernels against a reference convolution written here from
 * the kernels' matrices and their rules from sum to level, pixel by pixel
 * with repeated edge rows and columns: every strength and direction, on
 * 1 x 1, 1 x 7, 3 x 5 and 31 x 17 gray, RGB, CMYK and a green-channel view
 * of RGB; the single white pixel and the vertical step; Find Edge and
 * Edge Enhancement equal to vips conv with the same integer matrix, Blur
 * 3 and 5 within one level of it; Focus's choice. */
#include "filterfixture.h"

#include <functional>

namespace {

// Convolves small pictures with weights and rounding rules written out here, and requires the
// filters' kernels to give the same bytes. A Matrix holds a square of odd size, row by row, and
// the function that turns a sum into a level. Reference applies it to the processed channels, and
// Check runs one kernel through RunKernel over the layouts and sizes listed. Hand-computed
// pictures and a comparison with vips then test the results without Reference.
struct Matrix {
  int size;
  std::vector<int> k;
  std::function<int(int)> level;
};

int Clamp(int s) { return s < 0 ? 0 : s > 255 ? 255 : s; }

// Each divisor is the sum of its weights (8, 14, 9, 45, 25), so flat areas keep their value.
// Fractions are cut, not rounded.
const Matrix kBlurRef[5] = {
    {3, {0, 1, 0, 1, 4, 1, 0, 1, 0}, [](int s) { return s >> 3; }},
    {3, {1, 2, 1, 2, 2, 2, 1, 2, 1}, [](int s) { return s / 14; }},
    {3, std::vector<int>(9, 1), [](int s) { return s / 9; }},
    {5, {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5, 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1}, [](int s) { return s / 45; }},
    {5, std::vector<int>(25, 1), [](int s) { return s / 25; }},
};

// The weights add up to 4, 2, 1, 3 and 4, and the level divides by that sum. Negative sums become
// 0 before the shift or division, and the upper limit is 255 times the divisor: 1020 = 4 x 255,
// 765 = 3 x 255.
const Matrix kSharpenRef[5] = {
    {3, {0, -1, 0, -1, 8, -1, 0, -1, 0}, [](int s) { return s <= 0 ? 0 : s >= 1020 ? 255 : s >> 2; }},
    {3, {0, -1, 0, -1, 6, -1, 0, -1, 0}, [](int s) { return s <= 0 ? 0 : s >= 510 ? 255 : s >> 1; }},
    {3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, [](int s) { return s <= 0 ? 0 : s < 255 ? s : 255; }},
    {3, {-1, -3, -1, -3, 19, -3, -1, -3, -1}, [](int s) { return s <= 0 ? 0 : s > 764 ? 255 : s / 3; }},
    {5, {0, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 24, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0},
     [](int s) { return s <= 0 ? 0 : s >= 1020 ? 255 : s >> 2; }},
};

std::vector<int> Centre(int size, int centre) {
  std::vector<int> k((size_t)size * size, -1);
  // An odd size has its middle at half the count: index 4 of 9, 12 of 25.
  k[k.size() / 2] = centre;
  return k;
}

// Each matrix adds up to 1 (41 - 40 in the last), so no division is needed and clamping the sum is
// enough.
const Matrix kEdgeRef[5] = {
    {3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, Clamp},
    {3, Centre(3, 9), Clamp},
    {3, {-1, -2, -1, -2, 13, -2, -1, -2, -1}, Clamp},
    {5, Centre(5, 25), Clamp},
    {5, {-1, -1, -2, -1, -1, -1, -2, -3, -2, -1, -2, -3, 41, -3, -2, -1, -2, -3, -2, -1, -1, -1, -2, -1, -1}, Clamp},
};

// Indexed by direction: all, vertical edges, horizontal edges. The weights add up to 0, so only
// differences between neighbours leave a trace.
const std::vector<int> kFindEdgeRef[3] = {
    Centre(3, 8),
    {-1, 0, 1, -1, 0, 1, -1, 0, 1},
    {-1, -1, -1, 0, 0, 0, 1, 1, 1},
};

/* The convolution of the processed bytes; the others copied. */
std::vector<BYTE> Reference(const std::vector<BYTE> &px, int w, int h, int bpp, int offset, int stride,
                            const Matrix &m) {
  // Starts from the source, so channels skipped by offset and stride keep their bytes.
  std::vector<BYTE> out = px;
  const int n = m.size / 2;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = offset; c < bpp; c += stride) {
        int s = 0;
        for (int r = 0; r < m.size; r++)
          for (int q = 0; q < m.size; q++) {
            // Clamping the position repeats the edge pixel: at x = 0 a 5-wide matrix reads columns
            // 0, 0, 0, 1, 2.
            int yy = std::clamp(y + r - n, 0, h - 1), xx = std::clamp(x + q - n, 0, w - 1);
            s += m.k[(size_t)r * m.size + q] * px[((size_t)yy * w + xx) * bpp + c];
          }
        out[((size_t)y * w + x) * bpp + c] = (BYTE)m.level(s);
      }
  return out;
}

// Offset is the first byte processed in a pixel and stride the step to the next, ending at bpp;
// the green view's 1 and 3 leave one byte of three.
struct Layout {
  const char *name;
  short bpp, offset, stride;
};
const Layout kLayouts[] = {{"gray", 1, 0, 1}, {"RGB", 3, 0, 1}, {"CMYK", 4, 0, 1}, {"green view", 3, 1, 3}};
// The first three sizes are narrower than a 5 x 5 matrix, so it passes both side edges at once.
const short kSizes[][2] = {{1, 1}, {1, 7}, {3, 5}, {31, 17}};

class FixedKernelTest : public FilterTest {
protected:
  /* Every layout and size of kernel run against the reference. */
  void Check(const char *what, std::function<short()> kernel, const Matrix &m) {
    for (const Layout &l : kLayouts)
      for (auto s : kSizes) {
        SCOPED_TRACE(::testing::Message() << what << " " << l.name << " " << s[0] << " x " << s[1]);
        std::vector<BYTE> px = Picture(s[0], s[1], l.bpp, s[0] + s[1]);
        // Starts as a failure, so the check below passes only if the kernel's own 0 has been
        // stored.
        short r = 1;
        std::vector<BYTE> got = RunKernel(px, s[0], s[1], l.bpp, l.offset, l.stride, kernel, &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(got, Reference(px, s[0], s[1], l.bpp, l.offset, l.stride, m));
      }
  }
};

TEST_F(FixedKernelTest, EveryStrengthAndDirectionEqualsTheReference) {
  for (short k = 1; k <= 5; k++) {
    std::string n = std::to_string(k);
    Check(("Blur " + n).c_str(), [k] { return FilterBlur(k); }, kBlurRef[k - 1]);
    Check(("Sharpen " + n).c_str(), [k] { return FilterSharpen(k); }, kSharpenRef[k - 1]);
    Check(("Edge " + n).c_str(), [k] { return FilterEdgeEnhance(k); }, kEdgeRef[k - 1]);
  }
  for (short d = 0; d < 3; d++)
    for (short inv = 0; inv < 2; inv++) {
      // Inversion follows the clamp: a sum of 765 becomes 255 and then 0, a negative sum becomes 0
      // and then 255.
      Matrix m{3, kFindEdgeRef[d], inv ? std::function<int(int)>([](int s) { return 255 - Clamp(s); })
                                       : std::function<int(int)>(Clamp)};
      Check(("Find Edge " + std::to_string(d) + (inv ? " inverted" : "")).c_str(),
            [d, inv] { return FilterFindEdge(d, inv); }, m);
    }
  // The separate entry point has to match strength 4 of Blur exactly.
  Check("Blur 4 for the Practice Pad", [] { return FilterBlur4(); }, kBlurRef[3]);
}

TEST_F(FixedKernelTest, FocusBlursBelowZeroSharpensAboveAndCopiesAtZero) {
  std::vector<BYTE> px = Picture(9, 6, 3, 4);
  for (short level = -5; level <= 5; level++) {
    SCOPED_TRACE(level);
    // Level -3 takes Blur 3 at index 2, level 3 Sharpen 3. At level 0 the matrix is only a
    // placeholder for the reference, and the source itself is expected.
    const Matrix &m = level < 0 ? kBlurRef[-level - 1] : level > 0 ? kSharpenRef[level - 1] : kBlurRef[0];
    std::vector<BYTE> want = level == 0 ? px : Reference(px, 9, 6, 3, 0, 1, m);
    EXPECT_EQ(RunKernel(px, 9, 6, 3, 0, 1, [level] { return FilterFocus(level); }), want);
  }
}

TEST_F(FixedKernelTest, TheWhitePixelAndTheVerticalStep) {
  std::vector<BYTE> dot(25, 0);
  // Index 12 is the centre (2,2) of the 5 x 5 picture, so each result shows one weight times 255.
  dot[12] = 255;
  auto at = [](const std::vector<BYTE> &v, int x, int y) { return (int)v[(size_t)y * 5 + x]; };
  std::vector<BYTE> b1 = RunKernel(dot, 5, 5, 1, 0, 1, [] { return FilterBlur(1); });
  // 4 x 255 = 1020, shifted by 3 gives 127; a side neighbour gives 255 >> 3 = 31, and a corner has
  // weight 0.
  EXPECT_EQ(at(b1, 2, 2), 127);
  EXPECT_EQ(at(b1, 1, 2), 31);
  EXPECT_EQ(at(b1, 2, 1), 31);
  EXPECT_EQ(at(b1, 1, 1), 0);
  std::vector<BYTE> b2 = RunKernel(dot, 5, 5, 1, 0, 1, [] { return FilterBlur(2); });
  // The weight 2 gives 510 / 14 = 36 and the corner weight 1 gives 255 / 14 = 18.
  EXPECT_EQ(at(b2, 2, 2), 36);
  EXPECT_EQ(at(b2, 3, 2), 36);
  EXPECT_EQ(at(b2, 1, 1), 18);
  std::vector<BYTE> s1 = RunKernel(dot, 5, 5, 1, 0, 1, [] { return FilterSharpen(1); });
  // 8 x 255 = 2040 exceeds 1020 and becomes 255; the neighbours' sum of -255 becomes 0.
  EXPECT_EQ(at(s1, 2, 2), 255);
  EXPECT_EQ(at(s1, 2, 1), 0);
  EXPECT_EQ(at(s1, 1, 1), 0);

  std::vector<BYTE> step(6 * 4);
  for (int y = 0; y < 4; y++)
    for (int x = 3; x < 6; x++)
      step[(size_t)y * 6 + x] = 255;
  std::vector<BYTE> v = RunKernel(step, 6, 4, 1, 0, 1, [] { return FilterFindEdge(1, 0); });
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(v[(size_t)y * 6 + x], x == 2 || x == 3 ? 255 : 0) << x << "," << y;
  // All rows are alike, so the rows above and below cancel and no horizontal edge appears.
  std::vector<BYTE> hz = RunKernel(step, 6, 4, 1, 0, 1, [] { return FilterFindEdge(2, 0); });
  EXPECT_EQ(hz, std::vector<BYTE>(24, 0));
}

TEST_F(FixedKernelTest, UniformSourcesGiveTheirValueAndFindEdgeGivesZero) {
  // With 93 everywhere Sharpen 1 sums to 372, shifted by 2 gives 93 again; Blur 2 sums to 1302,
  // and 1302 / 14 = 93.
  std::vector<BYTE> flat(7 * 5 * 3, 93);
  for (short k = 1; k <= 5; k++) {
    EXPECT_EQ(RunKernel(flat, 7, 5, 3, 0, 1, [k] { return FilterBlur(k); }), flat) << k;
    EXPECT_EQ(RunKernel(flat, 7, 5, 3, 0, 1, [k] { return FilterSharpen(k); }), flat) << k;
    EXPECT_EQ(RunKernel(flat, 7, 5, 3, 0, 1, [k] { return FilterEdgeEnhance(k); }), flat) << k;
  }
  for (short d = 0; d < 3; d++) {
    EXPECT_EQ(RunKernel(flat, 7, 5, 3, 0, 1, [d] { return FilterFindEdge(d, 0); }), std::vector<BYTE>(105, 0));
    EXPECT_EQ(RunKernel(flat, 7, 5, 3, 0, 1, [d] { return FilterFindEdge(d, 1); }), std::vector<BYTE>(105, 255));
  }
}

/* vips conv's matrix text of a kernel: size, size, scale, offset, rows.
 * vips runs without its vector path: that path approximates some integer
 * masks (All Directions gives 0 where its own float and scalar paths
 * give 2). */
std::string VipsMatrix(const Matrix &m, int scale) {
  std::string t = std::to_string(m.size) + " " + std::to_string(m.size) + " " + std::to_string(scale) + " 0\n";
  for (int r = 0; r < m.size; r++) {
    for (int q = 0; q < m.size; q++)
      t += std::to_string(m.k[(size_t)r * m.size + q]) + " ";
    t += "\n";
  }
  return t;
}

TEST_F(FixedKernelTest, EdgeKernelsEqualVipsAndBoxBlursAreWithinOneLevel) {
  const int w = 120, h = 90;
  for (int ch : {1, 3}) {
    std::vector<BYTE> photo = Photo(w, h, ch);
    if (photo.empty())
      GTEST_SKIP() << "ImageMagick is needed";
    // Scale is the divisor handed to vips. The edge kernels need none and must match exactly; the
    // box blurs cut the fraction, so a different rounding may differ by one level: 17 / 9 is 1
    // when cut and 2 when rounded.
    struct Case {
      const char *name;
      std::function<short()> kernel;
      Matrix m;
      int scale, tolerance;
    };
    std::vector<Case> cases;
    for (short d = 0; d < 3; d++)
      cases.push_back({"Find Edge", [d] { return FilterFindEdge(d, 0); }, Matrix{3, kFindEdgeRef[d], Clamp}, 1, 0});
    for (short k = 1; k <= 5; k++)
      cases.push_back({"Edge Enhancement", [k] { return FilterEdgeEnhance(k); }, kEdgeRef[k - 1], 1, 0});
    cases.push_back({"Blur 3", [] { return FilterBlur(3); }, kBlurRef[2], 9, 1});
    cases.push_back({"Blur 5", [] { return FilterBlur(5); }, kBlurRef[4], 25, 1});
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << ch);
      std::vector<BYTE> ours = RunKernel(photo, w, h, (short)ch, 0, 1, c.kernel);
      std::vector<BYTE> vips =
          Vips(photo, w, h, ch, {"conv", "IN", "OUT", "MATRIX", "--precision", "integer", "--vips-novector"}, VipsMatrix(c.m, c.scale));
      // Vips returns no pixels when its tool is absent, which skips the test instead of failing
      // it.
      if (vips.empty())
        GTEST_SKIP() << "libvips is needed";
      // Has to stop the test on a mismatch, since the loop below reads both arrays with one index.
      ASSERT_EQ(vips.size(), ours.size());
      int worst = 0;
      size_t where = 0;
      for (size_t i = 0; i < ours.size(); i++)
        if (std::abs((int)ours[i] - (int)vips[i]) > worst) {
          // Replaced only by a larger difference, so where names the first byte with the worst
          // one.
          worst = std::abs((int)ours[i] - (int)vips[i]);
          where = i;
        }
      EXPECT_LE(worst, c.tolerance) << "at byte " << where << ": " << (int)ours[where] << " against " << (int)vips[where];
    }
  }
}

} // namespace
