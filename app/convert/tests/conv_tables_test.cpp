/* The conversions' constant data: level values, the fixed and ramp
 * palettes, the scaled dither matrices and level tables, and the System 16
 * classification. */
#include "convert.h"

#include "disp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the tables and palettes the conversions look values up in, using no documents or images.
// Palettes are read through Entries, which also deletes the handle it is given, so a palette can
// be made and checked in one expression; a null handle gives an empty list. The dither tables come
// as global memory, which each test locks, reads, unlocks and frees. Expected values are written
// out by hand, or worked out from the rule the table has to follow.
std::vector<PALETTEENTRY> Entries(HPALETTE p) {
  std::vector<PALETTEENTRY> e(256);
  e.resize(p ? GetPaletteEntries(p, 0, 256, e.data()) : 0);
  if (p)
    DeleteObject(p);
  return e;
}

bool Is(const PALETTEENTRY &e, int r, int g, int b) { return e.peRed == r && e.peGreen == g && e.peBlue == b; }

TEST(ConvTables, LevelValues) {
  struct Case {
    short levels;
    std::vector<int> values;
  };
  // Level i of L is 255*i / (L - 1), rounded with halves going up. With 7 levels the step is 42.5,
  // so level 1 is 43, level 3 is 127.5 and becomes 128, and level 5 is 213.
  const Case cases[] = {{4, {0, 85, 170, 255}},
                        {6, {0, 51, 102, 153, 204, 255}},
                        {7, {0, 43, 85, 128, 170, 213, 255}},
                        {8, {0, 36, 73, 109, 146, 182, 219, 255}}};
  for (const Case &c : cases) {
    BYTE v[256];
    ConvLevelValues(c.levels, v);
    for (size_t i = 0; i < c.values.size(); i++)
      EXPECT_EQ(v[i], c.values[i]) << "L " << c.levels << " level " << i;
  }
  BYTE v[16];
  ConvLevelValues(16, v);
  // With 16 levels the step is exactly 17, so nothing is rounded.
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(v[i], 17 * i);
}

TEST(ConvTables, FixedPalettesFillTheRestWithWhite) {
  struct Case {
    short kind, used;
    int r, g, b; /* the second entry */
  };
  // The used count is the product of the levels: 8*8*4 = 256, 6*7*6 = 252 and 6*6*6 = 216. Blue
  // varies fastest, so the second entry shows the first blue step, 85 for four levels and 51 for
  // six. Kind 9 is expected to give the same values as kind 1.
  const Case cases[] = {{1, 256, 0, 0, 85}, {2, 252, 0, 0, 51}, {3, 216, 0, 0, 51}, {9, 256, 0, 0, 85}};
  for (const Case &c : cases) {
    auto e = Entries(ConvMakeFixedPalette(c.kind, 256));
    ASSERT_EQ(e.size(), 256u);
    EXPECT_TRUE(Is(e[1], c.r, c.g, c.b)) << c.kind;
    EXPECT_TRUE(Is(e[c.used - 1], 255, 255, 255)) << c.kind;
    // White at the last used entry but not just before it pins the exact length of the colour
    // part. A full palette has no tail, so the check is skipped there.
    EXPECT_FALSE(c.used < 256 && Is(e[c.used - 2], 255, 255, 255)) << c.kind;
    for (int i = c.used; i < 256; i++)
      EXPECT_TRUE(Is(e[i], 255, 255, 255)) << c.kind << " entry " << i;
  }
  auto six = Entries(ConvMakeFixedPalette(3, 256));
  // Index 193 is red level 5, green level 2 and blue level 1, which are 255, 102 and 51.
  EXPECT_TRUE(Is(six[36 * 5 + 6 * 2 + 1], 255, 102, 51));
  auto bw = Entries(ConvMakeFixedPalette(1, 2));
  ASSERT_EQ(bw.size(), 2u);
  EXPECT_TRUE(Is(bw[0], 0, 0, 0) && Is(bw[1], 255, 255, 255));
  auto eight = Entries(ConvMakeFixedPalette(1, 8));
  // In the eight-colour palette the index bits are the channels, red 4, green 2 and blue 1, so 5
  // is magenta.
  EXPECT_TRUE(Is(eight[5], 255, 0, 255));
  auto sixteen = Entries(ConvMakeFixedPalette(1, 16));
  EXPECT_TRUE(Is(sixteen[7], 85, 85, 85) && Is(sixteen[8], 170, 170, 170) && Is(sixteen[9], 255, 0, 0));
  auto sys = Entries(ConvMakeSystem16Palette());
  EXPECT_TRUE(Is(sys[1], 0, 0, 128) && Is(sys[8], 192, 192, 192) && Is(sys[12], 255, 0, 0));
}

TEST(ConvTables, GrayRamps) {
  struct Case {
    short count, kind, index;
    int r, g, b;
  };
  // The rows sit on the corners of the ramps. Kind 2 goes from black through red and yellow to
  // white in three parts, so its corners are at 85 and 170, or 5 and 10 of 16. Kind 3 has five
  // parts with corners every 51, or every 3. Kind 7 is not a known ramp and gives black.
  const Case cases[] = {
      {256, 1, 77, 77, 77, 77},      {256, 2, 85, 255, 0, 0},     {256, 2, 170, 255, 255, 0},
      {256, 2, 255, 255, 255, 255},  {256, 3, 51, 0, 0, 255},     {256, 3, 102, 0, 153, 0},
      {256, 3, 153, 255, 0, 0},      {256, 3, 204, 255, 255, 0},  {16, 1, 3, 51, 51, 51},
      {16, 2, 5, 255, 0, 0},         {16, 2, 10, 255, 255, 0},    {16, 3, 3, 0, 0, 255},
      {16, 3, 15, 255, 255, 255},    {16, 7, 9, 0, 0, 0},
  };
  for (const Case &c : cases) {
    auto e = Entries(ConvMakeGrayPalette(c.count, c.kind));
    ASSERT_EQ(e.size(), (size_t)c.count);
    EXPECT_TRUE(Is(e[c.index], c.r, c.g, c.b))
        << c.count << "/" << c.kind << " at " << c.index << ": " << (int)e[c.index].peRed << ","
        << (int)e[c.index].peGreen << "," << (int)e[c.index].peBlue;
  }
}

TEST(ConvTables, ScaleMatrix) {
  struct Case {
    WORD step, cells;
    BYTE m;
    BYTE out;
    short ret;
  };
  // A matrix of n cells holds 0 to n - 1, and scaling spreads it over 1 to the step: with 64 cells
  // and step 10, 63 becomes 10 and 0 becomes 1. The return value in these rows is step / cells -
  // 1, but not below 0: 256 / 64 gives 3 and 10 / 64 gives 0.
  const Case cases[] = {
      {256, 256, 0, 1, 0},  {256, 256, 254, 255, 0}, {256, 256, 255, 255, 0}, /* 255 stays */
      {10, 64, 63, 10, 0},  {10, 64, 0, 1, 0},                               /* step below cells */
      {256, 64, 63, 255, 3}, {85, 64, 0, 1, 0},      {36, 16, 15, 36, 1},     /* step 256 counts 255 */
  };
  for (const Case &c : cases) {
    std::vector<BYTE> src(c.cells, c.m), dst(c.cells);
    EXPECT_EQ(DitherScaleMatrix(c.step, c.cells, src.data(), dst.data()), c.ret) << c.step << "/" << c.cells;
    // The source is filled with one value, so looking at the last cell also shows that the whole
    // matrix was written.
    EXPECT_EQ(dst[c.cells - 1], c.out) << c.step << "/" << c.cells << " m " << (int)c.m;
  }
}

TEST(ConvTables, BlackWhiteOrderFourThresholds) {
  HGLOBAL h = DitherBuildTables(DITHER_BW, 4);
  ASSERT_NE(h, (HGLOBAL)0);
  LPBYTE m = static_cast<LPBYTE>(GlobalLock(h));
  std::vector<int> count(256);
  for (int i = 0; i < 256; i++)
    count[m[i]]++;
  // A threshold of 0 would let even black pass a test of the form value >= threshold.
  EXPECT_EQ(count[0], 0);
  for (int v = 1; v < 255; v++)
    EXPECT_EQ(count[v], 1) << v;
  // The 256 cells share the 255 thresholds from 1 to 255, so one value must occur twice, and it is
  // the top one.
  EXPECT_EQ(count[255], 2);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(ConvTables, OrderedRuleReachesTheEnds) {
  /* Kind 1 at order 3: red 255 is level 7 and 0 is level 0 in every cell;
   * order 0 puts each channel into bins of its plain count. */
  HGLOBAL h = DitherBuildTables(1, 3);
  LPBYTE t = static_cast<LPBYTE>(GlobalLock(h));
  for (int cell = 0; cell < 64; cell++) {
    BYTE th = t[DITHER_MATRIX_RGB + cell];
    // A channel's table holds 256 base levels and then 256 remainders. The level goes up by one
    // where the remainder reaches the cell's threshold, so 255 must arrive at 7 in every cell and
    // 0 must never be raised.
    EXPECT_EQ(t[255] + (t[256 + 255] >= th), 7) << cell;
    EXPECT_EQ(t[0] + (t[256] >= th), 0) << cell;
  }
  GlobalUnlock(h);
  GlobalFree(h);
  struct Case {
    short kind;
    int counts[3];
  };
  const Case plain[] = {{1, {32, 32, 64}}, {2, {43, 37, 43}}, {3, {43, 43, 43}}};
  for (const Case &c : plain) {
    HGLOBAL p = DitherBuildTables(c.kind, 0);
    LPBYTE q = static_cast<LPBYTE>(GlobalLock(p));
    for (int ch = 0; ch < 3; ch++)
      for (int v = 0; v < 256; v++) {
        // The channels lie 512 bytes apart. At order 0 the base level is the plain quotient, for
        // example 100 / 32 = 3 for red in kind 1, and the remainder is 0.
        ASSERT_EQ(q[512 * ch + v], v / c.counts[ch]) << c.kind << " channel " << ch << " value " << v;
        ASSERT_EQ(q[512 * ch + 256 + v], 0);
      }
    GlobalUnlock(p);
    GlobalFree(p);
  }
}

TEST(ConvTables, NearestLevels) {
  BYTE t[256];
  ConvNearestLevelTable(6, t);
  // Six levels are 51 apart, so the border between the first two is 25.5: 25 goes down and 26 goes
  // up.
  EXPECT_EQ(t[25], 0);
  EXPECT_EQ(t[26], 1);
  EXPECT_EQ(t[255], 5);
  ConvNearestLevelTable(8, t);
  BYTE lv[8];
  ConvLevelValues(8, lv);
  for (int v = 0; v < 256; v++) {
    int best = 0;
    for (int k = 1; k < 8; k++)
      if (std::abs(lv[k] - v) < std::abs(lv[best] - v))
        best = k;
    // The table may choose the neighbouring level near a midpoint, but it can be at most 1 further
    // away than the best level found by trying all eight.
    EXPECT_LE(std::abs(lv[t[v]] - v), std::abs(lv[best] - v) + 1) << v;
  }
}

TEST(ConvTables, System16Classification) {
  struct Case {
    BYTE r, g, b, plain, diffused;
  };
  // The two classifiers differ only for the middle grays, 100, 100, 100 and 120, 120, 116, where
  // the plain one says 8 and the diffused one 7. Red is 9 here, although the System 16 palette
  // holds pure red at 12, so these numbers are not positions in that palette.
  const Case cases[] = {
      {200, 10, 10, 9, 9},    {100, 100, 100, 8, 7}, {60, 60, 60, 7, 7},    {30, 30, 30, 0, 0},
      {255, 255, 255, 15, 15}, {100, 100, 10, 3, 3}, {120, 120, 116, 8, 7}, {150, 150, 140, 8, 8},
      {120, 90, 100, 8, 8},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ConvPickSystem16(c.r, c.g, c.b), c.plain) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_EQ(ConvPickSystem16Diffused(c.r, c.g, c.b), c.diffused) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
  }
}

} // namespace
