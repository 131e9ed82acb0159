/*
 * Checks the conversions between RGB and HSB rows, the masked blends built on them, and the byte
 * order where KMISC's rows meet the image rows. Conversions are compared with fixed examples and
 * with a floating-point model, then turned back into RGB. The blend tests fill a ROWMASKARGS
 * through Args, run one row and compare the bytes. The blends move the pointers in that structure
 * along the row, so it is filled again before each further call. Hue is in degrees, with
 * HSB_GRAY_HUE marking a pixel that has none; saturation and brightness run from 0 to 255.
 */
#include "rowhsb.h"
#include "rowops.h"

#include "kmisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

TEST(RowHsb, Examples) {
  // The first case separates the two conversions: the real hue of 255, 0, 1 is about 359.8, which
  // the row form gives as 359 and the fast form as 360. In the last case the saturation is 255 *
  // 64 / 128 = 127.5 and is expected as 128.
  struct Case {
    BYTE rgb[3];
    short hue, fastHue, sat, bri;
  } cases[] = {
      {{255, 0, 1}, 359, 360, 255, 255},
      {{10, 10, 10}, HSB_GRAY_HUE, HSB_GRAY_HUE, 0, 10},
      {{0, 255, 0}, 120, 120, 255, 255},
      {{255, 0, 0}, 0, 0, 255, 255},
      {{255, 255, 0}, 60, 60, 255, 255}, /* tie of red and green */
      {{0, 255, 255}, 180, 180, 255, 255},
      {{0, 0, 255}, 240, 240, 255, 255},
      {{128, 64, 64}, 0, 0, 128, 128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]));
    HSBPIXEL h, f, one;
    RowRgbToHsb(&h, c.rgb, 1);
    RowPixelRgbToHsbFast(&f, c.rgb);
    RowPixelRgbToHsb(&one, c.rgb);
    EXPECT_EQ(h.hue, c.hue);
    EXPECT_EQ(f.hue, c.fastHue);
    // For a gray pixel the single-pixel form gives hue 0, where the row form and the fast form
    // give HSB_GRAY_HUE.
    EXPECT_EQ(one.hue, c.hue == HSB_GRAY_HUE ? 0 : c.hue);
    EXPECT_EQ(h.sat, c.sat);
    EXPECT_EQ(h.bri, c.bri);
  }
}

/* Against the floating-point model of hue, saturation and value. */
TEST(RowHsb, AgreesWithTheRealModelAndRoundTrips) {
  Bytes rgb, back;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 13)
        rgb.insert(rgb.end(), {(BYTE)r, (BYTE)g, (BYTE)b});
  // The grid has 18 * 16 * 20 = 5760 colours, which fits the WORD count the row functions take.
  // Black is its only gray, so the divisions by d and mx below do not meet a zero.
  WORD n = (WORD)(rgb.size() / 3);
  std::vector<HSBPIXEL> hsb(n);
  back.resize(rgb.size());
  RowRgbToHsb(hsb.data(), rgb.data(), n);
  RowHsbToRgb(back.data(), hsb.data(), n);
  for (WORD i = 0; i < n; i++) {
    double r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    ASSERT_EQ(hsb[i].bri, mx);
    if (d == 0) {
      ASSERT_EQ(hsb[i].hue, HSB_GRAY_HUE);
    } else {
      ASSERT_NEAR(hsb[i].sat, 255 * d / mx, 0.5 + 1e-9);
      // Adding 6 before the remainder keeps hues just below red positive: (g - b) / d = -0.5
      // becomes 5.5, or 330 degrees.
      double h = mx == r ? 60 * std::fmod((g - b) / d + 6, 6) : mx == g ? 60 * ((b - r) / d + 2) : 60 * ((r - g) / d + 4);
      double diff = std::fabs(hsb[i].hue - h);
      // Hue is a circle, so 359.5 and 0.5 are one degree apart, not 359.
      ASSERT_LE(std::min(diff, 360 - diff), 1.0) << r << "," << g << "," << b;
    }
    for (int k = 0; k < 3; k++)
      ASSERT_NEAR(back[i * 3 + k], rgb[i * 3 + k], 3) << i;
  }
}

TEST(RowHsb, HueTurns) {
  struct Case {
    short hue, same;
  } cases[] = {{360, 0}, {720, 0}, {-30, 330}, {400, 40}};
  for (const Case &c : cases) {
    HSBPIXEL a = {c.hue, 200, 180}, b = {c.same, 200, 180};
    BYTE pa[3], pb[3];
    RowPixelHsbToRgb(pa, &a);
    RowPixelHsbToRgb(pb, &b);
    EXPECT_EQ(Bytes(pa, pa + 3), Bytes(pb, pb + 3)) << c.hue;
  }
  // With the gray mark as hue the saturation of 99 is ignored, and all three channels take the
  // brightness.
  HSBPIXEL gray = {HSB_GRAY_HUE, 99, 77};
  BYTE p[3];
  RowPixelHsbToRgb(p, &gray);
  EXPECT_EQ(Bytes(p, p + 3), Bytes(3, 77));
}

TEST(RowHsb, OffsetsAndMixes) {
  const BYTE px[] = {0, 255, 0, 10, 10, 10, 255, 0, 1};
  HSBPIXEL out[3];
  // The sums are stored as they come for hue, 120 + 300 = 420, whereas saturation is limited to
  // 255, as the second call shows. A hue above 360 is still usable, since the way back to RGB
  // accepts further turns.
  RowRgbToHsbOffset(out, px, 3, 300, -100);
  EXPECT_EQ(out[0].hue, 420) << "no wrapping";
  EXPECT_EQ(out[0].sat, 155);
  EXPECT_EQ(out[1].hue, HSB_GRAY_HUE) << "a gray keeps no hue";
  EXPECT_EQ(out[1].sat, 0);
  EXPECT_EQ(out[2].hue, 660) << "the fast conversion's 360";
  RowRgbToHsbOffset(out, px, 1, 0, 200);
  EXPECT_EQ(out[0].sat, 255);

  HSBPIXEL scratch;
  BYTE b[3] = {0, 0, 200};
  const BYTE red[3] = {255, 0, 0};
  // Mode 3 takes the hue from the second colour, mode 2 its brightness; the other two parts stay
  // those of the pixel being changed.
  RowPixelMixHsb(b, red, &scratch, 3);
  EXPECT_EQ(Bytes(b, b + 3), (Bytes{200, 0, 0})) << "red's hue, blue's saturation and brightness";
  BYTE c[3] = {0, 0, 200};
  const BYTE dim[3] = {50, 50, 50};
  RowPixelMixHsb(c, dim, &scratch, 2);
  EXPECT_EQ(Bytes(c, c + 3), (Bytes{0, 0, 50}));

  HSBPIXEL color = {0, 255, 100};
  BYTE d[3] = {0, 255, 0};
  // This form writes into its colour argument: the pixel's hue, 120, replaces the 0 there, and the
  // pixel becomes that colour. A caller that needs the colour again must keep a copy.
  RowPixelMixHsbColor(d, &color, &scratch, 3);
  EXPECT_EQ(color.hue, 120);
  EXPECT_EQ(Bytes(d, d + 3), (Bytes{0, 100, 0}));
}

// The structure points into the vectors and copies nothing, so they must outlive it and must not
// be resized while it is in use.
ROWMASKARGS Args(Bytes &dst, const Bytes &mask, const Bytes &src) {
  ROWMASKARGS a = {};
  a.dst = dst.data();
  a.mask = mask.data();
  a.src = src.data();
  return a;
}

TEST(RowBlend, AddAndSubtract) {
  // The source is first scaled by the mask: 128 under mask 64 counts as 128 * 64 / 255 = 32, which
  // is then added or subtracted and limited to 0..255. Mask 0 leaves the third pixel as it was.
  Bytes mask = {128, 255, 0, 64};
  Bytes src = {255, 255, 255, 10, 20, 30, 255, 255, 255, 255, 0, 128};
  struct Case {
    const char *name;
    void (*blend)(ROWMASKARGS *, WORD);
    Bytes dst, want;
  } cases[] = {
      {"add", RowAddColorMasked, {0, 100, 200, 0, 0, 250, 9, 9, 9, 0, 0, 0},
       {128, 228, 255, 10, 20, 255, 9, 9, 9, 64, 0, 32}},
      {"subtract", RowSubColorMasked, {0, 100, 200, 50, 50, 20, 9, 9, 9, 100, 100, 100},
       {0, 0, 72, 40, 30, 0, 9, 9, 9, 36, 100, 68}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    ROWMASKARGS a = Args(c.dst, mask, src);
    c.blend(&a, 4);
    EXPECT_EQ(c.dst, c.want);
    EXPECT_EQ(a.dst, c.dst.data() + 12) << "offsets advance over the row";
    EXPECT_EQ(a.mask, mask.data() + 4);
    EXPECT_EQ(a.src, src.data() + 12);
  }
}

TEST(RowBlend, InkForms) {
  Bytes mask = {255, 100, 0};
  Bytes src = {0, 255, 100, 200, 255, 0, 51, 255, 1, 2, 3, 4};
  Bytes sub = {250, 0, 100, 10, 255, 100, 0, 0, 7, 7, 7, 7};
  // Pixels have four bytes here. In the second pixel's third byte, 51 under mask 100 scales to 20,
  // so subtracting the colour gives 0 + 100 - 20 = 80, and adding it gives 0 + 20 - 100, limited
  // to 0.
  ROWMASKARGS a = Args(sub, mask, src);
  RowSubColorMaskedCmyk(&a, 3);
  /* d + m - s' (s' = s x m / 255), limited to 0..255 */
  EXPECT_EQ(sub, (Bytes{255, 0, 255, 65, 255, 200, 80, 0, 7, 7, 7, 7}));
  Bytes add = {250, 0, 100, 10, 255, 100, 0, 0, 7, 7, 7, 7};
  a = Args(add, mask, src);
  RowAddColorMaskedCmyk(&a, 3);
  /* d + s' - m, at least 0 */
  EXPECT_EQ(add, (Bytes{0, 0, 0, 0, 255, 0, 0, 0, 7, 7, 7, 7}));
}

TEST(RowBlend, HsbBlends) {
  Bytes mask = {255, 255, 128, 0};
  Bytes src;
  Bytes dst = {0, 0, 200, 90, 90, 90, 0, 0, 200, 1, 2, 3};
  ROWMASKARGS a = Args(dst, mask, src);
  a.src = nullptr;
  // With src null the blend colour comes from srcHsb. At mask 128 the blend of 0, 0, 200 with 200,
  // 0, 0 gives 100.4 and 99.6, expected as 100 and 99, so fractions are dropped.
  a.srcHsb = {0, 255, 40};
  Bytes hue = dst;
  a.dst = hue.data();
  RowBlendHsbMasked(&a, 4, HSB_MODE_HUE);
  EXPECT_EQ(Bytes(hue.begin(), hue.begin() + 3), (Bytes{200, 0, 0}));
  EXPECT_EQ(Bytes(hue.begin() + 3, hue.begin() + 6), Bytes(3, 90)) << "a gray stays gray";
  EXPECT_EQ(Bytes(hue.begin() + 6, hue.begin() + 9), (Bytes{100, 0, 99})) << "half coverage";
  EXPECT_EQ(Bytes(hue.begin() + 9, hue.end()), (Bytes{1, 2, 3}));

  Bytes huesat = dst;
  a = Args(huesat, mask, src);
  a.src = nullptr;
  a.srcHsb = {120, 100, 40};
  RowBlendHsbMasked(&a, 2, HSB_MODE_HUESAT);
  EXPECT_EQ(Bytes(huesat.begin() + 3, huesat.begin() + 6), Bytes(3, 90));
  EXPECT_EQ(huesat[1], 200);
  EXPECT_GT(huesat[0], 100);

  Bytes bright = dst;
  a = Args(bright, mask, src);
  a.src = nullptr;
  a.srcHsb = {0, 255, 40};
  RowBlendHsbMasked(&a, 2, HSB_MODE_BRIGHTNESS);
  EXPECT_EQ(Bytes(bright.begin(), bright.begin() + 6), (Bytes{0, 0, 40, 40, 40, 40}));

  /* The twin works on its own row and leaves the destination alone. */
  Bytes other = dst, kept = dst;
  a = Args(kept, mask, src);
  a.src = nullptr;
  a.srcHsb = {0, 255, 40};
  // The result goes to the row passed last, while a.dst supplies the pixels and stays unchanged.
  // The mask pointer still advances.
  RowBlendHsbMaskedSrc(&a, 4, HSB_MODE_BRIGHTNESS, other.data());
  EXPECT_EQ(kept, dst);
  EXPECT_EQ(other[2], 40);
  EXPECT_EQ(a.mask, mask.data() + 4);
}

/* KMISC's colour helpers give blue, green, red; the image rows are red,
 * green, blue, and RowSwapRb24 crosses between them. */
TEST(RowBoundary, KmiscBgrToImageRgb) {
  // Each 565 pixel is two bytes, high byte first: pure red, pure blue, pure green. The expected
  // bytes show the missing low bits filled with ones, so an empty channel becomes 7 in five bits
  // and 3 in six.
  const BYTE p565[] = {0xF8, 0x00, 0x00, 0x1F, 0x07, 0xE0};
  BYTE bgr[9], rgb[9];
  KXMISCMEM565TO888(bgr, p565, 3);
  EXPECT_EQ(bgr[2], 255) << "KMISC puts red last";
  RowSwapRb24(rgb, bgr, 3, 1);
  EXPECT_EQ(Bytes(rgb, rgb + 9), (Bytes{255, 3, 7, 7, 3, 255, 7, 255, 7}));
  BYTE gray[3];
  RowRgbToGray(gray, rgb, 3);
  EXPECT_EQ(gray[0], RowLuminance(255, 3, 7));
  BYTE back[6];
  // Swapping red and blue a second time restores KMISC's order, which the packing back to 565
  // needs. The filled low bits are dropped there, so the original bytes return exactly.
  RowSwapRb24(bgr, rgb, 3, 1);
  KXMISCMEM888TO565(back, bgr, 3);
  EXPECT_EQ(Bytes(back, back + 6), Bytes(p565, p565 + 6));
}

} // namespace
