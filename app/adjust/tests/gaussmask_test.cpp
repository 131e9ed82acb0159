/* The mask blur: at variance 1 the weights 128, 17 and 2 show in the
 * computed pixels, the pixels between are means, edges do not darken, and
 * the merge keeps one side of the half-way level. */
#include "filter.h"
#include "maskfixture.h"

namespace {

class GaussMask : public MaskEngineTest {
protected:
  std::vector<BYTE> Blur(int w, int h, const std::vector<BYTE> &m, short radius, short mode) {
    short src = MakeMask(w, h, m), dst = BufDuplicate(src, 0);
    EXPECT_EQ(FilterGaussBlurMask(dst, src, FALSE, (short)w, (short)h, radius, mode), 0);
    return Read(dst);
  }
};

TEST_F(GaussMask, VarianceOneWeighsCentreSideAndDiagonal) {
  struct Case {
    int px, py;         /* the one 255 pixel of a 9 x 9 mask */
    int x, y, expected; /* a pixel of the result */
  } cases[] = {
      {4, 4, 4, 4, 255 * 128 / 204}, /* centre: 128 of 128 + 4 x 17 + 4 x 2 */
      {4, 4, 6, 4, 0},               /* two away: no weight */
      {4, 4, 5, 4, 160 / 2},         /* odd pixel: mean of 160 and 0 */
      {4, 4, 4, 3, 160 / 2},         /* odd row likewise */
      {5, 4, 4, 4, 255 * 17 / 204},  /* one to the side */
      {5, 5, 4, 4, 255 * 2 / 204},   /* diagonal */
      {0, 0, 0, 0, 255 * 128 / 164}, /* corner: blocks outside do not count */
  };
  for (const Case &c : cases) {
    std::vector<BYTE> m(81, 0);
    m[(size_t)c.py * 9 + c.px] = 255;
    auto o = Blur(9, 9, m, 1, 2);
    EXPECT_EQ(o[(size_t)c.y * 9 + c.x], c.expected) << c.px << "," << c.py << " at " << c.x << "," << c.y;
  }
}

TEST_F(GaussMask, UniformStaysAndEvenSizesComputeTheLastPixel) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {10, 7}, {33, 40}}) {
    std::vector<BYTE> m((size_t)w * h, 200);
    for (short radius : {1, 13, 100})
      EXPECT_EQ(Blur(w, h, m, radius, 2), m) << w << "x" << h << " radius " << radius;
  }
  /* 10 wide: pixel 9 is computed, not a copy of pixel 8. */
  std::vector<BYTE> m(10 * 3, 0);
  for (int y = 0; y < 3; y++)
    m[(size_t)y * 10 + 9] = 255;
  auto o = Blur(10, 3, m, 1, 2);
  EXPECT_EQ(o[9], 255 * 145 / 164);
  EXPECT_EQ(o[8], 255 * 19 / 183); /* row 0: 17 + 2 of 128 + 17 + 2 x (17 + 2) */
}

TEST_F(GaussMask, MergeKeepsOneSideOfHalf) {
  const int w = 40, h = 40;
  std::vector<BYTE> m((size_t)w * h, 0);
  for (int y = 10; y < 30; y++)
    for (int x = 10; x < 30; x++)
      m[(size_t)y * w + x] = 255;
  auto both = Blur(w, h, m, 5, 2), outside = Blur(w, h, m, 5, 1), inside = Blur(w, h, m, 5, 0);
  int softOutside = 0, softInside = 0;
  for (size_t i = 0; i < m.size(); i++) {
    if (m[i] >= 128) {
      EXPECT_EQ(outside[i], m[i]) << "mode 1 keeps the selected byte " << i;
    } else {
      EXPECT_EQ(inside[i], m[i]) << "mode 0 keeps the unselected byte " << i;
    }
    softOutside += m[i] < 128 && outside[i] != 0;
    softInside += m[i] >= 128 && inside[i] != 255;
    EXPECT_EQ(outside[i], m[i] >= 128 ? m[i] : both[i]);
  }
  EXPECT_GT(softOutside, 0);
  EXPECT_GT(softInside, 0);
}

} // namespace

namespace {

TEST_F(GaussMask, TheCoreSlidesFiveBlockRowsOverTheBands) {
  /* Variance 10: blocks of 8; rows y hold 10 y. */
  const int w = 8, h = 20;
  std::vector<BYTE> m((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      m[(size_t)y * w + x] = (BYTE)(10 * y);
  FilterGeometry = FILTERGEOMETRY{0, (short)w, (short)h, 1, 0, 1, 0, MakeMask(w, h, m), 0, 0, 0, 0, 0, 0, 0};
  GAUSSCONTEXT g;
  ASSERT_EQ(FilterGaussContextOpen(&g, 10), 0);
  EXPECT_EQ(g.blockSize, 8);
  EXPECT_EQ(g.offset, 12);
  EXPECT_EQ(g.side, 21);
  EXPECT_EQ(g.weight[0], 128);
  EXPECT_EQ(g.weight[1], 125);                  /* 128 exp(-2 / 100) */
  EXPECT_EQ(g.weight[20 * g.side + 20], 0);     /* 128 exp(-16) */
  LPBYTE window[5];
  auto mean = [&](int i) { return window[i] ? (int)window[i][0] : -1; };
  ASSERT_EQ(FilterGaussNextBlockRow(window, &g), 1);
  EXPECT_EQ(std::vector<int>({mean(0), mean(1), mean(2), mean(3), mean(4)}), std::vector<int>({-1, -1, 35, 115, 175}));
  ASSERT_EQ(FilterGaussNextBlockRow(window, &g), 1);
  EXPECT_EQ(std::vector<int>({mean(0), mean(1), mean(2), mean(3), mean(4)}), std::vector<int>({-1, 35, 115, 175, -1}));
  ASSERT_EQ(FilterGaussNextBlockRow(window, &g), 1);
  EXPECT_EQ(mean(2), 175);
  EXPECT_EQ(FilterGaussNextBlockRow(window, &g), 0);
  FilterGaussContextClose(&g);
}

} // namespace
