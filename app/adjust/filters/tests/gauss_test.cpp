/* Gaussian Blur against its computation written out here: block means of
 * s x s pixels, the weight table 128 exp(-2 (j^2 + k^2) / a^2), the even
 * pixels of the even rows weighted over the 5 x 5 blocks around them,
 * the pixels and rows between their neighbours' means. Also how far it
 * lies from libvips' true Gaussian of the same spread. */
#include "kernfixture.h"

#include <cmath>

namespace {

PlaneRef GaussRef(int a) {
  return [=](const KernPlane &p, int w, int h) {
    // The block side s is 1, 4, 8, 24 and 80 for a = 1, 4, 10, 30 and 100. n and rows round up, so
    // a partial block at the right or bottom edge counts as a block.
    const int s = std::max(1, 4 * (a + 1) / 5), off = 2 * s - s / 2, n = (w + s - 1) / s, rows = (h + s - 1) / s;
    auto weight = [&](int dx, int dy) {
      const int j = std::max(std::abs(dx), std::abs(dy)), k = std::min(std::abs(dx), std::abs(dy));
      // Truncation to int is part of the result: for a = 1 the weights are 128 at the centre, 17
      // beside it, 2 diagonally and 0 two away.
      return (int)(128.0 * std::exp(-2.0 * (j * j + k * k) / ((double)a * a)));
    };
    std::vector<int> block((size_t)rows * n);
    for (int by = 0; by < rows; by++)
      for (int bx = 0; bx < n; bx++) {
        int sum = 0, count = 0;
        for (int y = by * s; y < std::min(h, by * s + s); y++)
          for (int x = bx * s; x < std::min(w, bx * s + s); x++)
            sum += p[(size_t)y * w + x], count++;
        // An edge block divides by the pixels it really has, not by s * s.
        block[(size_t)by * n + bx] = sum / count;
      }
    KernPlane out(p.size());
    auto at = [&](int x, int y) -> BYTE & { return out[(size_t)y * w + x]; };
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; x += 2) {
        long sum = 0, wsum = 0;
        for (int r = 0; r < 5; r++)
          for (int m = 0; m < 5; m++) {
            const int by = y / s - 2 + r, bx = x / s - 2 + m;
            // Blocks outside the image are left out of both sums, so the weights are renormalised
            // at the edges instead of the border being repeated.
            if (by < 0 || by >= rows || bx < 0 || bx >= n)
              continue;
            // Distance from the pixel to the block's centre: with s = 4, off is 6, so x % s = 2
            // and m = 2 give 0.
            const int wt = weight(x % s + off - m * s, y % s + off - r * s);
            sum += (long)wt * block[(size_t)by * n + bx];
            wsum += wt;
          }
        at(x, y) = (BYTE)(sum / wsum);
      }
      for (int x = 1; x < w - 1; x += 2)
        at(x, y) = (BYTE)((at(x - 1, y) + at(x + 1, y)) / 2);
      // With an even width the last column is odd and has no right neighbour, so it copies the
      // left one.
      if (w % 2 == 0)
        at(w - 1, y) = at(w - 2, y);
    }
    // Runs after all even rows are complete, as it averages their interpolated pixels too; each
    // averaging step truncates, so the order affects the values.
    for (int y = 1; y < h - 1; y += 2)
      for (int x = 0; x < w; x++)
        at(x, y) = (BYTE)((at(x, y - 1) + at(x, y + 1)) / 2);
    if (h % 2 == 0)
      for (int x = 0; x < w; x++)
        at(x, h - 1) = at(x, h - 2);
    return out;
  };
}

using Gauss = KernTest;

TEST_F(Gauss, EqualsItsComputationAtEveryVariance) {
  for (short a : {1, 4, 10, 30, 100})
    ExpectPlanes(("variance " + std::to_string(a)).c_str(), [=] { return FilterGaussBlur(a); }, GaussRef(a));
  /* Widths 1 and 2, and the photograph, where blocks span many pixels. */
  KernImage rose = Photograph(false);
  ASSERT_FALSE(rose.px.empty());
  for (short a : {1, 4, 10, 30, 100}) {
    // Width 1 has no column to interpolate, and width 2 only the copied last one.
    for (int w : {1, 2}) {
      KernImage narrow = KernFixture(KIND_RGB, w, 40, 7);
      EXPECT_EQ(FirstDifference(Run(narrow, KIND_RGB, [=] { return FilterGaussBlur(a); }),
                                PlaneExpected(narrow, KIND_RGB, GaussRef(a))),
                "")
          << "width " << w << " variance " << a;
    }
    EXPECT_EQ(FirstDifference(Run(rose, KIND_RGB, [=] { return FilterGaussBlur(a); }),
                              PlaneExpected(rose, KIND_RGB, GaussRef(a))),
              "")
        << "photograph, variance " << a;
  }
}

// A measurement: the distance is printed, and no limit is checked on it.
TEST_F(Gauss, DistanceToATrueGaussian) {
  KernImage rose = Photograph(false);
  ASSERT_FALSE(rose.px.empty());
  const std::string dir = ToolDir();
  ASSERT_TRUE(WritePnm(dir + "/in.ppm", rose));
  for (short a : {1, 4, 10, 30}) {
    const int s = std::max(1, 4 * (a + 1) / 5);
    // The weights exp(-2 r^2 / a^2) have variance a^2 / 4, and averaging over blocks of side s
    // adds s^2 / 12. For a = 4, s = 4 this is 4 + 1.333, a sigma of 2.309.
    const double sigma = std::sqrt(a * a / 4.0 + s * s / 12.0);
    char cmd[512];
    snprintf(cmd, sizeof cmd, "vips gaussblur %s/in.ppm %s/out.ppm %.4f", dir.c_str(), dir.c_str(), sigma);
    ASSERT_EQ(system(cmd), 0);
    KernImage ours = Run(rose, KIND_RGB, [=] { return FilterGaussBlur(a); }), theirs = ReadPnm(dir + "/out.ppm");
    // Also stops the test when the tool's output could not be read, before the loop indexes both
    // images.
    ASSERT_EQ(ours.px.size(), theirs.px.size());
    double diff = 0;
    for (size_t i = 0; i < ours.px.size(); i++)
      diff += std::abs(ours.px[i] - theirs.px[i]);
    printf("variance %d, sigma %.3f: mean difference to vips gaussblur %.2f levels\n", a, sigma,
           diff / ours.px.size());
  }
}

} // namespace
