/* The blend kernels through PaintComposite: each paint mode at coverage
 * 0, 1, 128, 254 and 255 for gray, RGB and CMYK tiles and one channel of
 * RGB, the CMYK hue, colour and brightness paths, and mode 8. */
#include "strokefixture.h"

#include "cmstable.h"

namespace {

// 0 must leave a pixel alone and 255 must replace it. 1 and 254 sit next to those ends, where a
// rounding or shortcut error would show, and 128 is an ordinary mix.
constexpr BYTE kCover[5] = {0, 1, 128, 254, 255};

// Runs the kernels without a stroke: Prepare fills the shared work block, PaintComposite blends
// into its image bytes, and Result copies them out. The block is overwritten in place, so Prepare
// has to run again before each mode.
class KernelTest : public StrokeTest {
protected:
  /* A tile of 5 pixels of p bytes: old pixels, one colour. */
  void Prepare(short p, short mode, const std::vector<BYTE> &old, const BYTE *color, BYTE value,
               short channel = -1) {
    PAINTWORKBLOCK *w = PaintWork();
    w->bytesPerPixel = p;
    w->mode = (BYTE)mode;
    w->count = 5;
    w->value = value;
    memcpy(w->tip, kCover, 5);
    memcpy(w->image, old.data(), old.size());
    // Repeats the colour for the whole tile. Twenty bytes are enough for five pixels of the widest
    // format, CMYK.
    for (int i = 0; i < 5 * 4; i++)
      w->color[i] = color[i % p];
    // The channel lives in the stroke state, not in the work block, so it is set on every call;
    // otherwise a one-channel test would leak into the next Prepare. -1 means all channels.
    StrokeState.channel = channel;
    // The hue, colour and brightness modes read the colour as HSB. A gray colour is a single byte,
    // so converting it would read past its end. For CMYK the conversion takes the first three
    // bytes, C, M and Y.
    if (p >= 3)
      RowRgbToHsb(&w->args.srcHsb, color, 1);
  }
  static std::vector<BYTE> Result(size_t n) { return std::vector<BYTE>(PaintWork()->image, PaintWork()->image + n); }
  // The reference mix truncates. Colour 60 at coverage 128 over 150 gives (7680 + 19050) / 255 =
  // 104.
  static BYTE Mix(int c, int a, int o) { return (BYTE)((c * a + o * (255 - a)) / 255); }
};

TEST_F(KernelTest, GrayModes) {
  const std::vector<BYTE> old = {10, 100, 150, 200, 250};
  const BYTE color[1] = {60};
  for (short mode = 0; mode <= 8; mode++) {
    Prepare(1, mode, old, color, 150);
    PaintComposite();
    std::vector<BYTE> want = old;
    for (int i = 0; i < 5; i++) {
      // On gray, modes 2 to 7 are all the same plain mix and mode 8 paints nothing. With the value
      // at 150, mode 1 passes only the pixels 10 and 100; the first has coverage 0, so just the
      // second changes, to (60 + 25400) / 255 = 99.
      const bool test = mode == 0 ? old[i] >= 150 : mode == 1 ? old[i] < 150 : mode <= 7;
      if (kCover[i] && test)
        want[i] = Mix(60, kCover[i], old[i]);
    }
    EXPECT_EQ(Result(5), want) << "mode " << mode;
  }
}

TEST_F(KernelTest, RgbConditionalAlwaysAdditiveSubtractive) {
  // The luminances are 0, 100, 148, 255 and 150 against a value of 150. Mode 0 therefore paints
  // only the white pixel, mode 1 the second and third, and the last one, equal to the value, is
  // painted by neither.
  const std::vector<BYTE> old = {0, 0, 0, 100, 100, 100, 90, 200, 30, 255, 255, 255, 150, 150, 150};
  const BYTE color[3] = {200, 40, 90};
  const int value = 150;
  for (short mode : {0, 1, 2, 6, 7, 8}) {
    Prepare(3, mode, old, color, (BYTE)value);
    PaintComposite();
    std::vector<BYTE> want = old;
    for (int i = 0; i < 5; i++) {
      const BYTE *o = &old[i * 3];
      const int lum = (30 * o[0] + 59 * o[1] + 11 * o[2]) / 100, a = kCover[i];
      const bool test = mode == 0 ? lum > value : mode == 1 ? lum < value : mode <= 7;
      if (!a || !test)
        continue;
      for (int k = 0; k < 3; k++) {
        // Additive and subtractive scale the colour by the coverage first, then add or subtract
        // with a clamp. At coverage 128 the colour 200, 40, 90 shrinks to 100, 20, 45, so mode 6
        // turns the pixel 90, 200, 30 into 190, 220, 75.
        const int s = a == 255 ? color[k] : color[k] * a / 255;
        want[i * 3 + k] = mode == 6   ? (BYTE)std::min(255, o[k] + s)
                          : mode == 7 ? (BYTE)std::max(0, o[k] - s)
                                      : Mix(color[k], a, o[k]);
      }
    }
    EXPECT_EQ(Result(15), want) << "mode " << mode;
  }
}

TEST_F(KernelTest, ModeZeroAtThePaintValue) {
  /* A gray pixel equal to the value is painted; an RGB pixel whose
   * luminance equals it is not. */
  const BYTE gray[1] = {0};
  Prepare(1, 0, {150, 150, 150, 150, 150}, gray, 150);
  PaintComposite();
  // Only the last pixel has coverage 255, so it alone must become exactly the colour.
  EXPECT_EQ(PaintWork()->image[4], 0);
  const BYTE rgb[3] = {0, 0, 0};
  Prepare(3, 0, std::vector<BYTE>(15, 150), rgb, 150);
  PaintComposite();
  EXPECT_EQ(Result(15), std::vector<BYTE>(15, 150));
}

TEST_F(KernelTest, CmykAlwaysAndConditional) {
  const std::vector<BYTE> old = {0, 0, 0, 0, 10, 20, 30, 40, 200, 10, 0, 5, 255, 255, 255, 255, 60, 60, 60, 0};
  const BYTE color[4] = {20, 200, 30, 10};
  for (short mode : {0, 1, 2, 6, 7}) {
    Prepare(4, mode, old, color, 128);
    BYTE rgb[15];
    // The conditional modes judge a CMYK pixel by the luminance of its RGB conversion, not by its
    // stored bytes.
    ColorCmykRowToRgb(old.data(), rgb, 5);
    PaintComposite();
    std::vector<BYTE> want = old;
    for (int i = 0; i < 5; i++) {
      const int lum = (30 * rgb[i * 3] + 59 * rgb[i * 3 + 1] + 11 * rgb[i * 3 + 2]) / 100, a = kCover[i];
      // Unlike on RGB, a luminance equal to the value counts as a match for mode 0 here.
      const bool test = mode == 0 ? lum >= 128 : mode == 1 ? lum < 128 : true;
      if (!a || !test)
        continue;
      for (int k = 0; k < 4; k++) {
        const int o = old[i * 4 + k], s = a == 255 ? color[k] : color[k] * a / 255;
        // On CMYK the amount moved is coverage less scaled colour, so additive lowers the bytes
        // and subtractive raises them. For the byte 200 with colour 20 at coverage 128, s is 10:
        // mode 6 gives 200 + 10 - 128 = 82, and mode 7 gives 318, clamped to 255.
        want[i * 4 + k] = mode == 6   ? (BYTE)std::max(0, o + s - a)
                          : mode == 7 ? (BYTE)std::min(255, std::max(0, o + a - s))
                                      : Mix(color[k], a, o);
      }
    }
    EXPECT_EQ(Result(20), want) << "mode " << mode;
  }
}

TEST_F(KernelTest, CmykHueAndColourWorkOnCmyAndKeepBlack) {
  const std::vector<BYTE> old = {10, 200, 30, 77, 200, 10, 0, 5, 90, 90, 40, 200, 0, 255, 128, 1, 60, 10, 200, 0};
  const BYTE color[4] = {255, 0, 0, 30};
  for (short mode : {3, 4}) {
    Prepare(4, mode, old, color, 0);
    PaintComposite();
    const std::vector<BYTE> got = Result(20);
    /* The same blend on the C, M, Y bytes as RGB pixels. */
    BYTE cmy[15];
    for (int i = 0; i < 5; i++)
      memcpy(cmy + i * 3, &old[i * 4], 3);
    ROWMASKARGS a{};
    a.dst = cmy;
    a.mask = kCover;
    RowRgbToHsb(&a.srcHsb, color, 1);
    // The row blender numbers its modes from 0, so paint modes 3 and 4 become 0 and 1.
    RowBlendHsbMasked(&a, 5, (short)(mode - 3));
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(0, memcmp(&got[i * 4], cmy + i * 3, 3)) << "mode " << mode << " pixel " << i;
      // The black byte has to survive at every coverage, even though the colour brings a black of
      // its own.
      EXPECT_EQ(got[i * 4 + 3], old[i * 4 + 3]);
    }
    EXPECT_EQ(0, memcmp(got.data(), old.data(), 4)); /* coverage 0 */
  }
}

TEST_F(KernelTest, CmykBrightnessConvertsOnlyCoveredPixels) {
  const std::vector<BYTE> old = {10, 200, 30, 77, 200, 10, 0, 5, 90, 90, 40, 200, 0, 255, 128, 1, 60, 10, 200, 0};
  const BYTE color[4] = {0, 0, 0, 0};
  Prepare(4, 5, old, color, 0);
  PaintComposite();
  const std::vector<BYTE> got = Result(20);
  // The way to RGB and back can round a pixel to other bytes, so one with coverage 0 must skip the
  // conversion to stay identical.
  EXPECT_EQ(0, memcmp(got.data(), old.data(), 4));
  /* Full coverage: the colour's brightness (white) on the pixel's RGB,
   * then back to CMYK. */
  BYTE rgb[3];
  // Byte 16 starts the fifth pixel, the one with coverage 255, where the result is a pure
  // brightness swap with no mixing to account for.
  ColorCmykRowToRgb(&old[16], rgb, 1);
  HSBPIXEL h;
  RowRgbToHsb(&h, rgb, 1);
  h.bri = 255;
  BYTE back[3], cmyk[4];
  RowHsbToRgb(back, &h, 1);
  ColorRgbRowToCmyk(back, cmyk, 1);
  EXPECT_EQ(0, memcmp(&got[16], cmyk, 4));
}

TEST_F(KernelTest, OneChannelOfRgb) {
  const std::vector<BYTE> old = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const BYTE color[3] = {200, 200, 200};
  // Channel 2 is the third byte of each pixel. The bytes around it belong to the other channels
  // and have to come back unchanged.
  Prepare(3, 2, old, color, 0, 2);
  PaintComposite();
  std::vector<BYTE> want = old;
  for (int i = 0; i < 5; i++)
    if (kCover[i])
      want[i * 3 + 2] = Mix(200, kCover[i], old[i * 3 + 2]);
  EXPECT_EQ(Result(15), want);
}

TEST_F(KernelTest, OneChannelTakesEveryModeAsAMixOfThatByte) {
  /* Hue, additive and the others would read the neighbouring bytes as a
   * pixel: on one channel they mix that byte like Always. */
  const std::vector<BYTE> old = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const BYTE color[3] = {200, 200, 200};
  for (short mode : {2, 3, 4, 5, 6, 7}) {
    Prepare(3, mode, old, color, 0, 1);
    PaintComposite();
    std::vector<BYTE> want = old;
    for (int i = 0; i < 5; i++)
      if (kCover[i])
        want[i * 3 + 1] = Mix(200, kCover[i], old[i * 3 + 1]);
    EXPECT_EQ(Result(15), want) << "mode " << mode;
  }
  // Mode 8 is the exception: it leaves even the selected channel alone.
  Prepare(3, 8, old, color, 0, 1);
  PaintComposite();
  EXPECT_EQ(Result(15), old);
}

TEST_F(KernelTest, SourceKernels) {
  PAINTWORKBLOCK *w = PaintWork();
  BYTE img[5] = {100, 100, 100, 100, 100}, src[5] = {50, 150, 50, 150, 50}, cov[5] = {255, 255, 0, 128, 255};
  w->args.dst = img;
  w->args.src = src;
  w->args.mask = cov;
  // Source pixels 0 and 4 are darker and fully covered, so they replace 100 with 50. Pixel 2 is
  // darker too but has coverage 0, and the 150s fail the test whatever their coverage.
  PaintBlendSourceGray(w, 5, 0); /* where the source is darker */
  EXPECT_EQ(std::vector<BYTE>(img, img + 5), (std::vector<BYTE>{50, 100, 100, 100, 50}));
  BYTE p3[6] = {100, 100, 100, 10, 10, 10}, s3[6] = {200, 200, 200, 0, 0, 0}, c3[2] = {255, 255};
  w->args.dst = p3;
  w->args.src = s3;
  w->args.mask = c3;
  PaintBlendSourceRgb(w, 2, 1, 3); /* where the source is lighter */
  EXPECT_EQ(std::vector<BYTE>(p3, p3 + 6), (std::vector<BYTE>{200, 200, 200, 10, 10, 10}));
}

TEST(PaintRows, Helpers) {
  BYTE row[4] = {0, 224, 225, 255};
  PaintThresholdRow(row, 4, 224);
  EXPECT_EQ(std::vector<BYTE>(row, row + 4), (std::vector<BYTE>{0, 0, 255, 255}));
  BYTE src[6] = {1, 2, 3, 4, 5, 6}, dst[8] = {};
  // An even width of 2 needs no padding: the call returns 0 and leaves dst untouched, so the
  // caller has to go on using src.
  EXPECT_EQ(RowsPadOdd(dst, src, 2, 3), 0);
  EXPECT_EQ(std::vector<BYTE>(dst, dst + 8), std::vector<BYTE>(8, 0));
  // A width of 3 is padded to 4, so each of the two rows gains one zero byte and the call returns
  // 1.
  EXPECT_EQ(RowsPadOdd(dst, src, 3, 2), 1);
  EXPECT_EQ(std::vector<BYTE>(dst, dst + 8), (std::vector<BYTE>{1, 2, 3, 0, 4, 5, 6, 0}));
  BYTE tile[12];
  memset(tile, 9, 12);
  // In the tile, 4 wide and 3 high, only the cells at x 1 and 2 of row 1 survive, which are bytes
  // 5 and 6.
  TileClearOutside(tile, 4, 3, 1, 1, 2, 1);
  EXPECT_EQ(std::vector<BYTE>(tile, tile + 12), (std::vector<BYTE>{0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0}));
  BYTE pct[3] = {100, 255, 1};
  // Percentages truncate: 255 at 50 % is 127, and 1 becomes 0.
  RowScalePercent(pct, 50, 3);
  EXPECT_EQ(std::vector<BYTE>(pct, pct + 3), (std::vector<BYTE>{50, 127, 0}));
  EXPECT_EQ(PaintMix(200, 128, 0), 100);
}

} // namespace
