/* The halftone cell builder: the direction and size chosen for a screen,
 * the cell's geometry, the sort of the pixel records, and the tiles it
 * builds (their thresholds spread evenly over 1..255, their turns). */
#include "halftone.h"

#include "convfixture.h"

#include <algorithm>
#include <random>

namespace {

class HtCell : public ConvTest {
public:
  /* The tile's thresholds, row by row, and its side. */
  std::vector<BYTE> Tile(short id, int *side) {
    Pnm p = Save(id);
    *side = p.w;
    EXPECT_EQ(p.w, p.h);
    return p.px;
  }
};

struct ChooseCase {
  short angle, frequency, resolution;
  short trivial, a, b, v, quadrant;
};

TEST_F(HtCell, ChoosesTheDirectionSizeAndQuarterTurn) {
  const ChooseCase cases[] = {
      {450, 530, 300, 0, 1, 1, 4, 0},    /* s = 5.66: (1, 1) four times */
      {0, 1500, 2400, 0, 1, 0, 16, 0},   /* s = 16 along the axis */
      {3150, 530, 300, 0, 1, 1, 4, 3},   /* 45 degrees in the fourth quarter */
      {-450, 530, 300, 0, 1, 1, 4, 3},   /* the same turn from below */
      {4050, 530, 300, 0, 1, 1, 4, 0},   /* beyond one turn */
      {-4050, 530, 300, 0, 1, 1, 4, 3},  /* and below it */
      {150, 1500, 2400, 0, 4, 1, 4, 0},  /* 15 degrees: (4, 1) */
      {750, 1500, 2400, 0, 1, 4, 4, 0},  /* 75 degrees: the same vector swapped */
      {850, 1500, 2400, 0, 1, 0, 16, 1}, /* near 90: the axis, one more quarter */
      {450, 32000, 300, 1, 1, 0, 1, 0},  /* too fine for any cell */
      {450, 0, 300, 1, 1, 0, 1, 0},      /* no frequency: never divided by */
      {450, -10, 300, 1, 1, 0, 1, 0},
  };
  for (const ChooseCase &k : cases) {
    HtClearCandidates();
    HTCELL cell{};
    EXPECT_EQ(HtChooseCell(&cell, k.angle, k.frequency, k.resolution), k.trivial) << k.angle << " " << k.frequency;
    EXPECT_EQ(cell.a, k.a) << k.angle;
    EXPECT_EQ(cell.b, k.b) << k.angle;
    EXPECT_EQ(cell.v, k.v) << k.angle;
    EXPECT_EQ(cell.quadrant, k.quadrant) << k.angle;
  }
}

TEST_F(HtCell, UsedCandidatesAreNotChosenAgain) {
  HtClearCandidates();
  HTCELL first{}, second{};
  HtChooseCell(&first, 450, 530, 300);
  HtChooseCell(&second, 450, 530, 300);
  EXPECT_FALSE(second.a == first.a && second.b == first.b);
  HtClearCandidates();
  HtChooseCell(&second, 450, 530, 300);
  EXPECT_EQ(second.a, first.a);
}

TEST_F(HtCell, GeometryDoublesSmallCellsAndRefusesLargeOnes) {
  struct Case {
    short a, b, v, tooLarge, h, n, d, c, L, box;
    long area;
  } cases[] = {
      {1, 1, 4, 0, 2, 1, 8, 2, 16, 16, 128},
      {1, 0, 16, 0, 1, 0, 16, 1, 16, 16, 256},
      {1, 0, 1, 0, 16, 4, 16, 1, 16, 16, 256},
      {4, 1, 4, 0, 1, 0, 4, 17, 68, 20, 272},
      {1, 1, 91, 1, 1, 0, 0, 2, 0, 0, 16562}, /* box 182 */
      {1, 1, 90, 0, 1, 0, 90, 2, 180, 180, 16200},
  };
  for (const Case &k : cases) {
    HTCELL cell{};
    cell.a = k.a, cell.b = k.b, cell.v = k.v;
    EXPECT_EQ(HtCellGeometry(&cell), k.tooLarge) << k.v;
    EXPECT_EQ(cell.h, k.h);
    EXPECT_EQ(cell.n, k.n);
    EXPECT_EQ(cell.c, k.c);
    EXPECT_EQ(cell.area, k.area);
    if (!k.tooLarge) {
      EXPECT_EQ(cell.d, k.d);
      EXPECT_EQ(cell.L, k.L);
      EXPECT_EQ(cell.box, k.box);
    }
  }
}

TEST_F(HtCell, SpotValues) {
  struct Case {
    double x, y;
    short shape;
    double value;
  } cases[] = {
      {0.5, 0.5, PRINT_SHAPE_ROUND, 3.0},   {0, 0, PRINT_SHAPE_ROUND, 0.0},     {0.25, 0.5, PRINT_SHAPE_ROUND, 2.75},
      {1, 0.5, PRINT_SHAPE_ROUND, 2.0},     {0.5, 0.5, PRINT_SHAPE_DIAMOND, 0}, {0, 0.75, PRINT_SHAPE_DIAMOND, -1.5},
      {0.9, 0.0, PRINT_SHAPE_LINE, -1.0},   {0.0, 0.5, PRINT_SHAPE_SQUARE, -1}, {0.0, 0.5, PRINT_SHAPE_CROSS, 0},
      {0.5, 0.5, PRINT_SHAPE_ELLIPTICAL, 1.0}, {0.3, 0.3, 2, 0.0},          {0.3, 0.3, 9, 0.0},
  };
  for (const Case &k : cases)
    EXPECT_DOUBLE_EQ(HalftoneSpot(k.x, k.y, k.shape), k.value) << k.x << " " << k.y << " " << k.shape;
}

/* Records whose spot values are the given ones, sorted; the values and
 * their positions come back in ascending order, nothing lost. */
TEST_F(HtCell, SortsAnyOrderWithoutLeavingTheRange) {
  std::mt19937 random(5);
  std::vector<std::vector<double>> inputs = {{3, 2, 1}, {1, 2, 3}, {}, {7}};
  std::vector<double> down, ties, mixed;
  for (int i = 0; i < 2000; i++) {
    down.push_back(2000 - i);
    ties.push_back(i % 3 ? -1.0 : 0.5);
    mixed.push_back((double)(random() % 100));
  }
  inputs.push_back(down), inputs.push_back(ties), inputs.push_back(mixed);
  for (const std::vector<double> &in : inputs) {
    short n = (short)std::max<size_t>(in.size(), 1);
    short records = BufCreate(8, HT_RECORD_BYTES, n, 1, 4, 0);
    ASSERT_GT(records, 0);
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(records, 0, BUF_READWRITE, -1, &c), 1);
    for (size_t i = 0; i < in.size(); i++) {
      LPBYTE row = BufSeekRow(&c, (short)i);
      short x = (short)i;
      std::memcpy(row, &x, 2);
      std::memcpy(row + 4, &in[i], 8);
    }
    ASSERT_EQ(HtSortBySpot(&c, (long)in.size()), 0) << in.size();
    std::vector<double> got;
    std::vector<short> from;
    for (size_t i = 0; i < in.size(); i++) {
      LPBYTE row = BufSeekRow(&c, (short)i);
      double s;
      short x;
      std::memcpy(&s, row + 4, 8);
      std::memcpy(&x, row, 2);
      got.push_back(s);
      from.push_back(x);
      EXPECT_EQ(in[(size_t)x], s);
    }
    BufCloseRows(&c);
    BufFree(records);
    std::vector<double> want = in;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    std::sort(from.begin(), from.end());
    EXPECT_EQ(std::adjacent_find(from.begin(), from.end()), from.end());
  }
}

TEST_F(HtCell, BuildResults) {
  EXPECT_EQ(HtBuildScreenCell(450, 32000, 300, PRINT_SHAPE_ROUND), 0);
  EXPECT_EQ(HtBuildScreenCell(450, 0, 300, PRINT_SHAPE_ROUND), 0);
  EXPECT_EQ(HtBuildScreenCell(450, 100, 2400, PRINT_SHAPE_ROUND), HT_ERR_TOO_LARGE);
  short id = HtBuildScreenCell(450, 530, 300, PRINT_SHAPE_ROUND);
  ASSERT_GT(id, 0);
  int side;
  std::vector<BYTE> t = Tile(id, &side);
  EXPECT_EQ(side, 16);
  /* 128 records, each threshold twice in the 256 pixels, 2 to 254. */
  EXPECT_EQ(*std::min_element(t.begin(), t.end()), 2);
  EXPECT_EQ(*std::max_element(t.begin(), t.end()), 254);
  std::vector<int> seen(256);
  for (BYTE v : t)
    seen[v]++;
  for (int v = 0; v < 256; v++)
    EXPECT_TRUE(seen[v] == 0 || seen[v] == 2) << v;
  BufFree(id);
  short axis = HtBuildScreenCell(0, 1500, 2400, PRINT_SHAPE_ROUND);
  EXPECT_EQ(BufGetInfo(axis, 1), 16);
  BufFree(axis);
}

/* The turned screens are the 45 degree tile turned by their quarters;
 * -450 is 3150. */
TEST_F(HtCell, QuarterTurnsTurnTheTile) {
  int side, s2;
  short base = HtBuildScreenCell(450, 530, 300, PRINT_SHAPE_ELLIPTICAL);
  std::vector<BYTE> in = Tile(base, &side);
  struct Case {
    short angle, q;
  } cases[] = {{1350, 1}, {2250, 2}, {3150, 3}, {-450, 3}};
  for (const Case &k : cases) {
    short id = HtBuildScreenCell(k.angle, 530, 300, PRINT_SHAPE_ELLIPTICAL);
    ASSERT_GT(id, 0);
    std::vector<BYTE> out = Tile(id, &s2);
    ASSERT_EQ(s2, side);
    long L = side;
    for (long i = 0; i < L; i++)
      for (long j = 0; j < L; j++) {
        long si = k.q == 1 ? L - 1 - j : k.q == 2 ? L - 1 - i : j;
        long sj = k.q == 1 ? i : k.q == 2 ? L - 1 - j : L - 1 - i;
        ASSERT_EQ(out[(size_t)(i * L + j)], in[(size_t)(si * L + sj)]) << k.angle << " " << i << " " << j;
      }
    BufFree(id);
  }
  BufFree(base);
}

/* Every shape at many screens: the share of the tile at or below each
 * threshold v follows v / 256, so flat grays keep their level. */
TEST_F(HtCell, EveryTileSpreadsItsThresholdsEvenly) {
  const short angles[] = {0, 150, 225, 450, 750, 1050, 2250, 3150, -300};
  const short screens[][2] = {{530, 300}, {1330, 2400}, {850, 600}, {600, 300}};
  for (short shape = PRINT_SHAPE_ROUND; shape <= PRINT_SHAPE_CROSS; shape++)
    for (short angle : angles)
      for (const auto &s : screens) {
        short id = HtBuildScreenCell(angle, s[0], s[1], shape);
        ASSERT_GT(id, 0) << shape << " " << angle << " " << s[0];
        int side;
        std::vector<BYTE> t = Tile(id, &side);
        BufFree(id);
        std::vector<long> below(257);
        for (BYTE v : t)
          below[v + 1]++;
        for (int v = 1; v <= 256; v++)
          below[v] += below[v - 1];
        EXPECT_EQ(below[1], 0) << "no threshold 0";
        double total = (double)t.size(), prev = -1;
        for (int v = 0; v < 256; v += 16) {
          double share = below[v + 1] / total;
          EXPECT_GT(share, prev) << shape << " " << angle << " " << v;
          EXPECT_NEAR(share, v / 256.0, 0.02) << shape << " " << angle << " " << s[0] << " " << v;
          prev = share;
        }
      }
}

} // namespace
