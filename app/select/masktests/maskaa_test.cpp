/* Anti-aliased mask edges: the ramps of a staircase, a square that stays
 * hard, uniform masks, the pattern codes and the half-to-full pass. */
#include "maskfixture.h"
#include "selmask.h"

namespace {

class MaskAa : public MaskTest {};

TEST_F(MaskAa, StaircaseGetsRampsShiftedEightColumnsARow) {
  const int w = 40, h = 12;
  std::vector<BYTE> m((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      m[(size_t)y * w + x] = y >= 4 + x / 8 ? 255 : 0;
  short in = MakeMask(w, h, m);
  short out = MaskAntiAliasEdges(in, 255);
  ASSERT_GT(out, 0);
  auto o = Read(out);
  EXPECT_EQ(Read(in), m) << "the input stays";
  // In row 5 the inside run covers columns 8 to 15 (S = 23, h = 5, F = 25.4): 255 up to column 10,
  // then 242, 217, 192, 167, 139. The outside run from column 16 goes on with 114, 89, 64, 39, 12
  // and then 0.
  const int ramp[] = {242, 217, 192, 167, 139, 114, 89, 64, 39, 12};
  // Row 4 is left out: row 3 above it has no step, so HorizontalRun turns its inside pixels down
  // with -1 and only the outside half of the ramp appears.
  for (int row = 5; row <= 7; row++) {
    const int first = 11 + (row - 5) * 8;
    for (int i = 0; i < 10; i++)
      EXPECT_EQ(o[(size_t)row * w + first + i], ramp[i]) << "row " << row << " column " << first + i;
    EXPECT_EQ(o[(size_t)row * w + first + 10], 0) << "row " << row;
  }
  // In row 8 the run over columns 32 to 39 writes 139 into column 39; Run puts 255 back once the
  // row is done.
  for (int y = 0; y < h; y++) {
    EXPECT_EQ(o[(size_t)y * w], m[(size_t)y * w]) << "column 0 is hard, row " << y;
    EXPECT_EQ(o[(size_t)y * w + w - 1], m[(size_t)y * w + w - 1]) << "column W - 1 is hard, row " << y;
  }
}

// The square's top left corner has code 24 and first gets 128. The flat run found at the next
// pixel starts one column back and writes 255 over it.
TEST_F(MaskAa, SquareAndUniformMasksComeBackUnchanged) {
  struct Case {
    const char *name;
    int w, h;
    std::function<BYTE(int, int)> at;
  } cases[] = {
      {"10 x 10 square", 20, 20, [](int x, int y) { return (BYTE)(x >= 5 && x < 15 && y >= 5 && y < 15 ? 255 : 0); }},
      {"all 255", 17, 9, [](int, int) { return (BYTE)255; }},
      {"all 0", 17, 9, [](int, int) { return (BYTE)0; }},
      {"one column", 1, 5, [](int, int y) { return (BYTE)(y & 1 ? 255 : 0); }},
  };
  for (const Case &c : cases) {
    std::vector<BYTE> m((size_t)c.w * c.h);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        m[(size_t)y * c.w + x] = c.at(x, y);
    // At width 1 the column loop never starts, and both edge writes hit column 0.
    short out = MaskAntiAliasEdges(MakeMask(c.w, c.h, m), 255);
    ASSERT_GT(out, 0) << c.name;
    EXPECT_EQ(Read(out), m) << c.name;
  }
}

TEST_F(MaskAa, RunsEndingAtTheLastColumnReadNothingPastIt) {
  /* A horizontal edge across the whole width: the run's end is at column
   * W, which counts as outside. Row widths equal to the stride leave no
   * padding to hide a read past the row. */
  const int w = 16, h = 6;
  std::vector<BYTE> m((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      m[(size_t)y * w + x] = y >= 3 + (x >= 12) ? 255 : 0;
  short in = MakeMask(w, h, m);
  // Inside is 255, so the guard byte is 0. In row 4 the run from column 12 stops at l = 16, where
  // the guard reads as outside.
  short out = MaskAntiAliasEdges(in, 255);
  ASSERT_GT(out, 0);
  auto o = Read(out);
  for (int y = 0; y < h; y++)
    EXPECT_EQ(o[(size_t)y * w + w - 1], m[(size_t)y * w + w - 1]);
  /* Rows away from the edge keep their hard values. */
  for (int x = 0; x < w; x++) {
    EXPECT_EQ(o[x], 0);
    EXPECT_EQ(o[(size_t)5 * w + x], 255);
  }
}

// The cross must be caught before ring pixels are counted: its marked pixels are not adjacent, so
// the count would stop at 1 and give code 3, a hard pixel, instead of 13.
TEST_F(MaskAa, PatternCodes) {
  struct Case {
    BYTE n[9];
    short code;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
      {{255, 255, 255, 0, 0, 0, 0, 0, 0}, 9},
      {{0, 0, 0, 0, 0, 0, 255, 255, 255}, 10},
      {{0, 0, 255, 0, 0, 255, 0, 0, 255}, 11},
      {{255, 0, 0, 255, 0, 0, 255, 0, 0}, 12},
      {{0, 255, 0, 255, 0, 255, 0, 255, 0}, 13},
      {{255, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
      {{255, 255, 0, 0, 0, 0, 0, 0, 0}, 7},
      {{255, 255, 255, 255, 255, 255, 255, 255, 255}, -1},
      {{0, 0, 0, 255, 255, 255, 255, 255, 255}, 29},
      {{255, 255, 255, 255, 255, 255, 0, 0, 0}, 30},
      {{0, 255, 255, 0, 255, 255, 0, 255, 255}, 32},
      {{0, 255, 255, 255, 255, 255, 255, 255, 255}, 23},
      {{0, 0, 255, 255, 255, 255, 255, 255, 255}, 27},
      {{0, 0, 0, 0, 255, 255, 0, 255, 255}, 24},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MaskEdgeClassify(c.n, 255), c.code) << (int)c.n[0] << " " << (int)c.n[1] << " " << (int)c.n[2];
  EXPECT_EQ(MaskRingStep(7, 1), 0);
  // -1 % 8 is -1 in C++, so 8 is added before the second remainder.
  EXPECT_EQ(MaskRingStep(0, -1), 7);
}

// 127 and 129 guard against a threshold replacing the exact comparison.
TEST_F(MaskAa, HalfToFullChangesOnly128) {
  std::vector<BYTE> m = {127, 128, 129, 0, 255, 128};
  short id = MakeMask(6, 1, m);
  EXPECT_EQ(MaskSetHalfToFull(id), 1);
  EXPECT_EQ(Read(id), (std::vector<BYTE>{127, 255, 129, 0, 255, 255}));
}

} // namespace
