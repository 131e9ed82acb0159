/* The row converters against the dither rule worked out here from the
 * listed matrices: colour-cube indexes of RGB and indexed rows with their
 * phase, hi-colour levels, the screen gamma, and a count of 0. */
#include "render.h"
#include "renderfixture.h"

#include <cmath>

namespace {

class RowConv : public RenderFixture {};

/* The cube index of one pixel at matrix cell m by the rule itself. */
int CubeRef(int r, int g, int b, int m) {
  // The threshold runs from 1 at cell 0 to 51 at cell 63. A remainder is at most 50, so an exact
  // multiple of 51 is not raised in any cell, and 255 stays at level 5. For example 128 is level 2
  // with remainder 26: cell 32 has threshold 26 and raises it to 3, cell 48 has 39 and leaves it
  // at 2.
  int t = m * 51 / 64 + 1;
  auto level = [t](int v) { return v / 51 + (v % 51 >= t ? 1 : 0); };
  return 36 * level(r) + 6 * level(g) + level(b);
}

TEST_F(RowConv, RgbAndIndexRowsGoToTheCubeCellByCell) {
  ASSERT_TRUE(Screen(64, 16, 8));
  struct Case {
    short x, y;
    BYTE r, g, b;
  } cases[] = {{0, 0, 0, 0, 0},       {0, 0, 255, 255, 255}, {3, 5, 51, 102, 153},
               {7, 7, 25, 128, 230},  {13, 2, 200, 1, 50},   {1, 9, 254, 26, 77}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << +c.r << " " << +c.g << " " << +c.b);
    // The extra byte of out is a guard: it is set to 0xEE before each row and must survive a
    // conversion of 20 pixels.
    BYTE rgb[20 * 3], out[21];
    for (int i = 0; i < 20; i++)
      rgb[3 * i] = c.r, rgb[3 * i + 1] = c.g, rgb[3 * i + 2] = c.b;
    ASSERT_EQ(RowDitherBegin(c.x, c.y), 1);
    // Nine rows go one past the matrix's eight, so the row phase has to wrap as well as the column
    // phase.
    for (int row = 0; row < 9; row++) {
      out[20] = 0xEE;
      RowDitherRgbToCube(out, rgb, 20);
      for (int i = 0; i < 20; i++)
        ASSERT_EQ(out[i], CubeRef(c.r, c.g, c.b, kBayer8[((c.y + row) % 8) * 8 + (c.x + i) % 8])) << row << " " << i;
      EXPECT_EQ(out[20], 0xEE);

      /* The same colour as entry 7 of a palette. */
      BYTE palette[8 * 4] = {};
      // A palette entry takes four bytes with red first, so entry 7 starts at byte 28.
      palette[28] = c.r, palette[29] = c.g, palette[30] = c.b;
      BYTE index[20], fromIndex[20];
      memset(index, 7, sizeof index);
      // The index converter reads its palette through this shared field. The array lives for one
      // pass of the loop, so the field is set again in each row.
      RowDither.palette = palette;
      RowDitherIndexToCube(fromIndex, index, 20);
      EXPECT_EQ(0, memcmp(fromIndex, out, 20));
      // Both converters ran on the same matrix row; the phase moves on once, after the two results
      // have been compared.
      RowDitherNextRow();
    }
  }
}

/* Every value of each channel at every cell and start column, on both
 * classes that have the cube. */
TEST_F(RowConv, EveryValueAtEveryCellFollowsTheRule) {
  for (int bits : {8, 1}) {
    SCOPED_TRACE(bits);
    ASSERT_TRUE(Screen(64, 16, bits));
    std::vector<BYTE> rgb(256 * 3), out(256);
    // The three channels run differently, so a swapped channel shows up. Blue wraps at 256: for v
    // = 40 it is 280 - 256 = 24.
    for (int v = 0; v < 256; v++)
      rgb[3 * v] = (BYTE)v, rgb[3 * v + 1] = (BYTE)(255 - v), rgb[3 * v + 2] = (BYTE)(v * 7);
    for (short y = 0; y < 8; y++)
      for (short x = 0; x < 8; x++) {
        ASSERT_EQ(RowDitherBegin(x, y), 1);
        RowDitherRgbToCube(out.data(), rgb.data(), 256);
        for (int v = 0; v < 256; v++)
          ASSERT_EQ(out[v], CubeRef(v, 255 - v, (BYTE)(v * 7), kBayer8[y * 8 + (x + v) % 8])) << x << "," << y << " " << v;
      }
  }
}

TEST_F(RowConv, HiColourLevelsAreMultiplesOfEightThroughTheTables) {
  SetGamma(180);
  ASSERT_TRUE(Screen(64, 16, 16));
  BYTE bgr[16 * 3], out[16 * 3];
  for (int v = 0; v < 256; v++) {
    for (int i = 0; i < 16; i++)
      bgr[3 * i] = (BYTE)v, bgr[3 * i + 1] = (BYTE)(255 - v), bgr[3 * i + 2] = (BYTE)(v / 2);
    ASSERT_EQ(RowDitherBegin(2, 1), 1);
    RowDitherRgbTo555(out, bgr, 16);
    for (int i = 0; i < 16; i++) {
      // The row starts at phase (2, 1), so the cells come from the second row of the 4 by 4
      // matrix, beginning at its third column. Cell value 11 gives threshold 6, cell value 4 gives
      // 3.
      int t = kBayer4[4 + (2 + i) % 4] * 8 / 16 + 1;
      for (int k = 0; k < 3; k++) {
        // The gamma result is scaled to 0..248 and then rounded down or up to a multiple of 8. A
        // table value of 128 gives 124, which is 120 with remainder 4: threshold 3 lifts it to
        // 128, threshold 6 leaves 120. The tables are in red, green, blue order and the row in
        // blue, green, red, hence 2 - k.
        int w = (ScreenGammaTables[2 - k][bgr[3 * i + k]] * 248 + 127) / 255;
        int want = (w & ~7) + ((w & 7) >= t ? 8 : 0);
        ASSERT_EQ(out[3 * i + k], want) << v << " " << i << " " << k;
        ASSERT_EQ(out[3 * i + k] % 8, 0);
      }
    }
  }
  /* In place. */
  RowDitherBegin(2, 1);
  // The source still holds the last value of the loop and out its result, so after restarting at
  // the same phase the two must match.
  RowDitherRgbTo555(bgr, bgr, 16);
  EXPECT_EQ(0, memcmp(bgr, out, sizeof out));
}

TEST_F(RowConv, GammaMapsBlueGreenRedThroughTheirTables) {
  PrefsSettings.gamma[0] = 180, PrefsSettings.gamma[1] = 100, PrefsSettings.gamma[2] = 250;
  PrefsBuildGammaTables();
  BYTE px[256 * 3];
  for (int v = 0; v < 256; v++)
    px[3 * v] = px[3 * v + 1] = px[3 * v + 2] = (BYTE)v;
  RowApplyGamma(px, 256);
  for (int v = 0; v < 256; v++) {
    // The first byte is blue and uses gamma[2], the third is red and uses gamma[0]. At gamma 250 a
    // value of 64 becomes 146, while green at gamma 100 keeps its value.
    auto rule = [v](double g) { return (int)(255.0 * std::pow(v / 255.0, 100.0 / g)); };
    EXPECT_EQ(px[3 * v], rule(250)) << v;
    EXPECT_EQ(px[3 * v + 1], v);
    EXPECT_EQ(px[3 * v + 2], rule(180)) << v;
  }
}

TEST_F(RowConv, ACountOfZeroWritesNothing) {
  ASSERT_TRUE(Screen(64, 16, 8));
  BYTE src[3] = {9, 9, 9}, dst[3] = {1, 2, 3};
  RowDitherBegin(0, 0);
  RowDitherRgbToCube(dst, src, 0);
  RowDitherIndexToCube(dst, src, 0);
  RowApplyGamma(dst, 0);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[2], 3);
}

TEST_F(RowConv, AClassWithoutDitherThresholdsRefusesTheDither) {
  ASSERT_TRUE(Screen(64, 16, 24));
  EXPECT_EQ(RowDitherBegin(0, 0), 0);
}

} // namespace
