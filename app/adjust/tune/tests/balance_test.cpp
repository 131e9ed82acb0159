/* Balance to Sample's engine: an image against the formulas written out
 * here (YIQ of the integer sums, the ramps by the truncated luminance,
 * rounded back), a neutral sample changing nothing, and palettes. */
#include "tuneengfixture.h"

#include <cmath>

namespace {

class Balance : public TuneEngTest {
protected:
  // The sample colour is a global that would otherwise carry over into later tests.
  void TearDown() override {
    TuneSampleColor[0] = TuneSampleColor[1] = TuneSampleColor[2] = 0;
    TuneEngTest::TearDown();
  }
  /* The balanced colour, from the matrices and the ramp rule alone. */
  static void Reference(const BYTE *sample, const BYTE *in, BYTE *out) {
    auto yiq = [](const BYTE *p, double *v) {
      v[0] = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000.0;
      v[1] = (595 * p[0] - 274 * p[1] - 321 * p[2]) / 1000.0;
      v[2] = (211 * p[0] - 522 * p[1] + 311 * p[2]) / 1000.0;
    };
    double s[3], c[3];
    yiq(sample, s);
    yiq(in, c);
    const int v = (299 * in[0] + 587 * in[1] + 114 * in[2]) / 1000;
    // The part of the sample's cast to remove: full at the sample's own luminance, fading toward
    // black and white. For a sample luminance of 100, v = 50 gives 0.5 and v = 200 gives 1 - 100 /
    // 155, about 0.35. Luminance 0 or 255 would divide by zero in one of the branches, so f is
    // fixed at 1 there.
    double f;
    if (s[0] == 0.0 || s[0] == 255.0)
      f = 1.0;
    else if (v < (int)s[0])
      f = v / s[0];
    else
      f = std::clamp(1.0 - (v - (int)s[0]) / (255.0 - s[0]), 0.0, 1.0);
    // Rounded to float before adding because the engine keeps its ramps as floats; a pure double
    // sum could round to another byte.
    c[1] += (float)(-s[1] * f);
    c[2] += (float)(-s[2] * f);
    const double rgb[3] = {c[0] + 0.9562 * c[1] + 0.621 * c[2], c[0] - 0.2717 * c[1] - 0.6485 * c[2],
                           c[0] - 1.1053 * c[1] + 1.702 * c[2]};
    for (int k = 0; k < 3; k++)
      out[k] = (BYTE)std::clamp(std::floor(rgb[k] + 0.5), 0.0, 255.0);
  }
};

TEST_F(Balance, ImagesFollowTheFormulas) {
  // The third sample has luminance 254.886, so for a white pixel 1 - 1 / 0.114 falls far below
  // zero and the clamp to 0 matters.
  const BYTE samples[][3] = {{200, 150, 90}, {40, 60, 120}, {255, 255, 254}};
  struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 7}, {31, 17}};
  for (auto &sample : samples)
    for (auto sz : sizes) {
      std::copy_n(sample, 3, TuneSampleColor);
      const std::vector<BYTE> px = Noise((size_t)sz.w * sz.h * 3, (unsigned)sz.h);
      short doc = MakeDoc(DOC_RGB, sz.w, sz.h, px);
      Activate(doc);
      TUNECONTEXT c = WholeContext(doc);
      short made = TuneBalanceImage(0, &c);
      ASSERT_GT(made, 0);
      const std::vector<BYTE> got = Pixels(made);
      // Counts differing pixels, so a mismatch reports one total per image instead of a message
      // per pixel.
      long differ = 0;
      for (size_t p = 0; p < px.size(); p += 3) {
        BYTE want[3];
        Reference(sample, &px[p], want);
        differ += memcmp(want, &got[p], 3) != 0;
      }
      EXPECT_EQ(differ, 0) << (int)sample[0] << " " << sz.w << "x" << sz.h;
      BufFree(made);
    }
}

TEST_F(Balance, ANeutralSampleLeavesTheImageAsItWas) {
  TuneSampleColor[0] = TuneSampleColor[1] = TuneSampleColor[2] = 77;
  const std::vector<BYTE> px = Noise(31 * 17 * 3, 5);
  short doc = MakeDoc(DOC_RGB, 31, 17, px);
  Activate(doc);
  TUNECONTEXT c = WholeContext(doc);
  short made = TuneBalanceImage(0, &c);
  ASSERT_GT(made, 0);
  EXPECT_EQ(Pixels(made), px);
  BufFree(made);
}

TEST_F(Balance, PalettesBalanceEveryEntry) {
  const BYTE sample[3] = {180, 120, 60};
  std::copy_n(sample, 3, TuneSampleColor);
  // LOGPALETTE declares room for one entry; the member after it supplies the second, so the two
  // lie in a row as the count of 2 requires.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[1];
  } lp = {{0x300, 2, {{250, 20, 20, 0}}}, {{30, 90, 200, PC_RESERVED}}};
  HPALETTE pal = CreatePalette(&lp.head);
  TUNECONTEXT c{};
  c.palette = pal;
  HPALETTE made = TuneBalancePalette(&c);
  ASSERT_NE(made, (HPALETTE)0);
  PALETTEENTRY got[2];
  ASSERT_EQ(GetPaletteEntries(made, 0, 2, got), 2u);
  const PALETTEENTRY *e[2] = {&lp.head.palPalEntry[0], &lp.more[0]};
  for (int k = 0; k < 2; k++) {
    const BYTE in[3] = {e[k]->peRed, e[k]->peGreen, e[k]->peBlue};
    BYTE want[3];
    Reference(sample, in, want);
    EXPECT_EQ(got[k].peRed, want[0]);
    EXPECT_EQ(got[k].peGreen, want[1]);
    EXPECT_EQ(got[k].peBlue, want[2]);
    // The flags must come through unchanged; the second entry carries PC_RESERVED to show it.
    EXPECT_EQ(got[k].peFlags, e[k]->peFlags);
  }
  DeleteObject(made);
  DeleteObject(pal);
}

} // namespace
