/* The spectrum image and the hue bars: every pixel against the closed
 * forms of the carried stepping (a rising ramp from a over n steps of a
 * span S is a + (k S + n / 2) / n, a falling one a - (k S + n - 1 - n / 2)
 * / n), the ends the callers rely on, the refused sizes, a bar drawn on a
 * true-colour screen. */
#include "tuneengfixture.h"

#include "renderfixture.h"
#include "rowhsb.h"

namespace {

// Expected computes each pixel's hue, saturation and brightness directly from its position, with
// no carried remainder, so it checks the stepping independently. Only the final conversion to RGB
// is shared with the drawing code's library.
class Spectrum : public TuneEngTest {
protected:
  static void Hsb(BYTE *rgb, int hue, int sat, int bri) {
    HSBPIXEL p = {(short)hue, (short)sat, (short)bri};
    RowPixelHsbToRgb(rgb, &p);
  }
  static std::vector<BYTE> Expected(int w, int h) {
    std::vector<BYTE> v((size_t)w * h * 3);
    // An odd height gives its extra row to the upper half: 17 rows split into 9 and 8.
    const int upper = h - h / 2, lower = h / 2;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // Hue goes from 0 to 359 in w - 1 steps, rounded to nearest, so a width of 1 would divide
        // by zero.
        const int hue = (359 * x + (w - 1) / 2) / (w - 1);
        int sat = 255, bri = 255;
        // Saturation takes upper steps, so the last upper row falls short of 255; the first lower
        // row is the one that reaches it.
        if (y < upper)
          sat = (255 * y + upper / 2) / upper;
        else {
          // Brightness takes lower - 1 steps, so the last row is exactly black. This needs two
          // lower rows and so a height of at least 4, which is why 2 x 3 is refused below.
          const int k = y - upper, n = lower - 1;
          bri = 255 - (k * 255 + n - 1 - n / 2) / n;
        }
        Hsb(&v[((size_t)y * w + x) * 3], hue, sat, bri);
      }
    return v;
  }
  static std::vector<BYTE> Rgb(int r, int g, int b) { return {(BYTE)r, (BYTE)g, (BYTE)b}; }
  static std::vector<BYTE> At(const std::vector<BYTE> &px, int w, int x, int y) {
    const BYTE *p = &px[((size_t)y * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

TEST_F(Spectrum, EveryPixelFollowsTheSteppingAndTheEndsAreExact) {
  // 2 x 4 is the smallest size accepted, 31 x 17 is odd both ways, and at width 360 the hue equals
  // the column.
  struct {
    int w, h;
  } sizes[] = {{204, 214}, {2, 4}, {31, 17}, {360, 5}};
  for (auto s : sizes) {
    short image = TuneBuildSpectrumImage(0, (short)s.w, (short)s.h, FALSE);
    ASSERT_GT(image, 0) << s.w << "x" << s.h;
    EXPECT_EQ(Pixels(image), Expected(s.w, s.h)) << s.w << "x" << s.h;
    BufFree(image);
  }
  short image = TuneBuildSpectrumImage(0, 204, 214, TRUE);
  const std::vector<BYTE> px = Pixels(image);
  EXPECT_EQ(At(px, 204, 0, 0), Rgb(255, 255, 255)) << "row 0 is white";
  EXPECT_EQ(At(px, 204, 150, 0), Rgb(255, 255, 255));
  EXPECT_EQ(At(px, 204, 0, 107), Rgb(255, 0, 0)) << "the first lower row: hue 0 saturated and bright";
  // Hue 359 is one degree short of red, a sixtieth of 255, which leaves blue at 4.
  EXPECT_EQ(At(px, 204, 203, 107), Rgb(255, 0, 4)) << "hue 359 in the last column";
  EXPECT_EQ(At(px, 204, 100, 213), Rgb(0, 0, 0)) << "the last row is black";
  BufFree(image);
}

TEST_F(Spectrum, AGivenImageIsFilledAtItsOwnSizeAndSmallOnesAreRefused) {
  short image = BufCreate(24, 31, 17, 1, 4, BUF_CREATE_UNIFORM);
  // The 5 x 5 passed here is ignored in favour of the image's own size, and the same handle comes
  // back.
  EXPECT_EQ(TuneBuildSpectrumImage(image, 5, 5, FALSE), image);
  EXPECT_EQ(Pixels(image), Expected(31, 17));
  BufFree(image);
  struct {
    int w, h;
  } refused[] = {{1, 4}, {2, 3}, {0, 0}, {1, 1}};
  for (auto r : refused) {
    EXPECT_EQ(TuneBuildSpectrumImage(0, (short)r.w, (short)r.h, FALSE), -52) << r.w << "x" << r.h;
    short given = BufCreate(24, (short)r.w ? (short)r.w : 1, (short)r.h ? (short)r.h : 1, 1, 4, BUF_CREATE_UNIFORM);
    EXPECT_EQ(TuneBuildSpectrumImage(given, 0, 0, FALSE), -52) << r.w << "x" << r.h;
    // A refused image still belongs to the caller, who frees it.
    BufFree(given);
  }
  short gray = BufCreate(8, 10, 10, 1, 4, BUF_CREATE_UNIFORM);
  EXPECT_EQ(TuneBuildSpectrumImage(gray, 0, 0, FALSE), -52) << "24-bit images only";
  BufFree(gray);
}

TEST_F(Spectrum, HueBarsRunThroughEveryHueFromTheirFirst) {
  // The screen is compared with unadjusted colours, so gamma is set to 100 and the tables rebuilt
  // before drawing.
  PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = 100;
  PrefsBuildGammaTables();
  ASSERT_TRUE(RenderScreen(320, 240, 24));
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Right and bottom come before left and top, and both are exclusive. 200 x 120 x 3 is 72000
  // bytes, over 65536.
  EXPECT_EQ(TuneDrawHueBar(dc, 260, 130, 60, 10, 0), -67) << "200 x 120 x 3 bytes reach 64 KB";
  EXPECT_EQ(TuneDrawHueBar(dc, 11, 20, 10, 10, 0), -52) << "one pixel wide";
  EXPECT_EQ(TuneDrawHueBar(dc, 10, 20, 10, 10, 0), -52);
  EXPECT_GT(TuneDrawHueBar(dc, 70, 18, 10, 10, 180), 0);
  DeleteDC(dc);
  const lvt::Pixels screen = lvt::ScreenPixels();
  for (int x = 0; x < 60; x++) {
    // The hue runs on past 359 up to 539, which must wrap to 179, just short of the cyan it
    // started from.
    const int hue = 180 + (359 * x + 59 / 2) / 59;
    BYTE want[3];
    Hsb(want, hue, 255, 255);
    // Rows 10 and 17 are the first and last of the bar.
    for (int y = 10; y < 18; y += 7) {
      const uint32_t v = screen.At(10 + x, y);
      EXPECT_EQ(Rgb((v >> 16) & 255, (v >> 8) & 255, v & 255), Rgb(want[0], want[1], want[2])) << x << "," << y;
    }
  }
  const uint32_t left = screen.At(10, 10), right = screen.At(69, 10);
  EXPECT_EQ(left & 0xFFFFFF, 0x00FFFFu) << "cyan at the left";
  EXPECT_EQ(right >> 8 & 0xFFFF, 0x00FFu) << "near cyan again at the right";
  EXPECT_EQ(screen.At(10, 18) & 0xFFFFFF, 0u) << "nothing below the bar";
}

} // namespace
