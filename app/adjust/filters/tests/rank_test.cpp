/* Average, Median, Maximum and Minimum against windows taken pixel by
 * pixel (columns and rows from N/2 before to N - N/2 - 1 after, cut off
 * at the edges), against ImageMagick's -statistic for the extremes and
 * libvips' box convolution for the mean. */
#include "kernfixture.h"

#include <algorithm>

namespace {

// Checks the four window filters against a slow reference and against two outside programs.
// WindowRef builds the expected plane for one statistic and cell size, RunStat calls the matching
// filter, and ExpectPlanes or Run joins the two. The outside comparisons pass images through files
// in ToolDir and need the convert and vips commands to be installed.
enum Stat { MEAN, MEDIAN, MAXIMUM, MINIMUM };

// An even cell reaches one sample further back than forward: n = 4 covers x - 2 to x + 1, n = 5
// covers x - 2 to x + 2. The pixel itself is inside in both cases, so v has at least one sample.
PlaneRef WindowRef(Stat stat, int n) {
  return [=](const KernPlane &p, int w, int h) {
    KernPlane out(p.size());
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        std::vector<int> v;
        for (int j = y - n / 2; j <= y + n - n / 2 - 1; j++)
          for (int i = x - n / 2; i <= x + n - n / 2 - 1; i++)
            if (i >= 0 && i < w && j >= 0 && j < h)
              v.push_back(p[(size_t)j * w + i]);
        std::sort(v.begin(), v.end());
        int r = 0;
        if (stat == MEAN) {
          for (int s : v)
            r += s;
          // The mean is truncated, not rounded.
          r /= (int)v.size();
        } else if (stat == MEDIAN) {
          // This takes the lower middle: 9 samples give index 3, the fourth smallest, and 2 give
          // index 0. The max keeps a single sample from giving index -1.
          r = v[std::max<size_t>(1, v.size() / 2) - 1];
        } else {
          r = stat == MAXIMUM ? v.back() : v.front();
        }
        out[(size_t)y * w + x] = (BYTE)r;
      }
    return out;
  };
}

short RunStat(Stat stat, short n) {
  switch (stat) {
  case MEAN: return FilterAverage(n);
  case MEDIAN: return FilterMedian(n);
  case MAXIMUM: return FilterMaximum(n);
  default: return FilterMinimum(n);
  }
}

using Rank = KernTest;

TEST_F(Rank, EveryStatisticMatchesItsWindow) {
  // Indexed by Stat, so the order must follow the enum.
  const char *names[] = {"Average", "Median", "Maximum", "Minimum"};
  for (Stat stat : {MEAN, MEDIAN, MAXIMUM, MINIMUM})
    for (short n : {2, 3, 4, 5, 50})
      ExpectPlanes((std::string(names[stat]) + " " + std::to_string(n)).c_str(), [=] { return RunStat(stat, n); },
                   WindowRef(stat, n));
}

TEST_F(Rank, TheCasesOfTheirDescription) {
  /* A single white pixel under Maximum 5 becomes a 5 x 5 square; the
   * median of five 0 and four 255 is 0, of four 0 and five 255 also 0. */
  KernImage dot{9, 9, 1, KernPlane(81, 0)};
  dot.At(4, 4, 0) = 255;
  KernImage square = Run(dot, KIND_GRAY, [] { return FilterMaximum(5); });
  for (int y = 0; y < 9; y++)
    for (int x = 0; x < 9; x++)
      EXPECT_EQ(square.At(x, y, 0), std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2 ? 255 : 0) << x << "," << y;
  for (int whites : {4, 5}) {
    KernImage m{3, 3, 1, KernPlane(9, 0)};
    // The steps of two wrap nowhere within five, giving the distinct pixels 0, 2, 4, 6 and 8. The
    // 3 x 3 window at the centre covers the whole image, so only the number of whites matters.
    for (int i = 0; i < whites; i++)
      m.px[(size_t)i * 2 % 9] = 255;
    EXPECT_EQ(Run(m, KIND_GRAY, [] { return FilterMedian(3); }).At(1, 1, 0), 0) << whites << " white";
  }
  /* The one-sample window of cell size 2 at the first pixel writes that
   * sample. */
  KernImage one{1, 1, 1, {77}};
  EXPECT_EQ(Run(one, KIND_GRAY, [] { return FilterMedian(2); }).px[0], 77);
}

TEST_F(Rank, ExtremesEqualImageMagick) {
  KernImage rose = Photograph(false);
  ASSERT_FALSE(rose.px.empty());
  const std::string dir = ToolDir();
  ASSERT_TRUE(WritePnm(dir + "/in.ppm", rose));
  for (Stat stat : {MAXIMUM, MINIMUM})
    for (short n : {3, 5, 9}) {
      // Repeating edge pixels adds no value that the cut-off window lacks, so the extremes must
      // agree right up to the border.
      const std::string out = dir + "/out.ppm", cmd = "/usr/bin/convert " + dir + "/in.ppm -virtual-pixel edge -statistic " +
                                                         (stat == MAXIMUM ? "Maximum " : "Minimum ") + std::to_string(n) + "x" +
                                                         std::to_string(n) + " " + out;
      ASSERT_EQ(system(cmd.c_str()), 0);
      EXPECT_EQ(FirstDifference(Run(rose, KIND_RGB, [=] { return RunStat(stat, n); }), ReadPnm(out)), "")
          << (stat == MAXIMUM ? "Maximum " : "Minimum ") << n;
    }
}

TEST_F(Rank, AverageWithinOneOfABoxConvolution) {
  KernImage rose = Photograph(false);
  ASSERT_FALSE(rose.px.empty());
  const std::string dir = ToolDir();
  ASSERT_TRUE(WritePnm(dir + "/in.ppm", rose));
  for (int n : {3, 5}) {
    FILE *m = fopen((dir + "/box.mat").c_str(), "w");
    // The header gives width, height, scale and offset; the scale n * n turns the sum of ones into
    // a mean.
    fprintf(m, "%d %d %d 0\n", n, n, n * n);
    for (int i = 0; i < n * n; i++)
      fprintf(m, "1%c", i % n == n - 1 ? '\n' : ' ');
    fclose(m);
    const std::string cmd = "vips conv " + dir + "/in.ppm " + dir + "/out.ppm " + dir + "/box.mat --precision integer";
    ASSERT_EQ(system(cmd.c_str()), 0);
    KernImage ours = Run(rose, KIND_RGB, [=] { return FilterAverage((short)n); }), theirs = ReadPnm(dir + "/out.ppm");
    ASSERT_EQ(theirs.px.size(), ours.px.size());
    int worst = 0;
    // The margin is left out because the filter averages fewer than n * n samples there, while the
    // mask still divides by n * n.
    for (int y = n / 2; y < rose.h - n / 2; y++)
      for (int x = n / 2; x < rose.w - n / 2; x++)
        for (int c = 0; c < 3; c++)
          worst = std::max(worst, std::abs(ours.At(x, y, c) - theirs.At(x, y, c)));
    // A truncated and a rounded mean of the same samples can differ by one.
    EXPECT_LE(worst, 1) << "cell " << n;
  }
}

} // namespace
