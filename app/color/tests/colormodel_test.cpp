/* The colour models: the fixed cases of hue, saturation, lightness and
 * brightness, the round trip over the colour cube, and the percent memo. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "color.h"
#include "standins.h"

namespace {

// One colour and the hue expected of it. ColorRgbToHsbScaled has no column of its own because it
// must agree with the picker's.
struct HueCase {
  BYTE rgb[3];
  short hsb, picker, hls;  /* hue from each RGB-to-hue function */
};

TEST(ColorModel, HuesOfTheThreeFunctions) {
  // The first case separates the functions: red with one step of blue lies at 360 - 60 / 255 =
  // 359.76 degrees, which ColorRgbToHsb gives as 360 and the others as 359. A hue of 360 can
  // therefore occur and has to be accepted on the way back.
  const HueCase cases[] = {
      {{255, 0, 1}, 360, 359, 359}, {{255, 255, 0}, 60, 60, 60},   {{0, 255, 255}, 180, 180, 180},
      {{255, 0, 0}, 0, 0, 0},       {{0, 0, 255}, 240, 240, 240},  {{255, 0, 255}, 300, 300, 300},
      {{10, 10, 10}, HSB_GRAY_HUE, HSB_GRAY_HUE, HSB_GRAY_HUE},
      {{0, 0, 0}, HSB_GRAY_HUE, HSB_GRAY_HUE, HSB_GRAY_HUE},
  };
  for (const HueCase &c : cases) {
    HSBPIXEL hsb, picker, scaled;
    HLSPIXEL hls;
    ColorRgbToHsb(&hsb, c.rgb);
    ColorRgbToHsbPicker(c.rgb, &picker);
    ColorRgbToHls(c.rgb, &hls);
    ColorRgbToHsbScaled(c.rgb, &scaled, 100);
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]));
    EXPECT_EQ(hsb.hue, c.hsb);
    EXPECT_EQ(picker.hue, c.picker);
    EXPECT_EQ(hls.hue, c.hls);
    EXPECT_EQ(scaled.hue, c.picker);
    // A gray has no hue, so the marker hue comes together with saturation 0.
    if (c.hsb == HSB_GRAY_HUE) {
      EXPECT_EQ(hsb.sat, 0);
      EXPECT_EQ(hls.sat, 0);
      EXPECT_EQ(scaled.sat, 0);
    }
  }
}

TEST(ColorModel, SaturationLightnessAndPercentForms) {
  const BYTE white[3] = {255, 255, 255}, red[3] = {255, 0, 0}, mixed[3] = {200, 100, 50};
  HLSPIXEL hls;
  ColorRgbToHls(white, &hls);
  EXPECT_EQ(hls.light, 255);
  EXPECT_EQ(hls.sat, 0);
  ColorRgbToHls(red, &hls);
  // Lightness is half the sum of the largest and smallest channel, truncated: (255 + 0) / 2 = 127.
  EXPECT_EQ(hls.light, 127);
  EXPECT_EQ(hls.sat, 255);
  HSBPIXEL hsb;
  ColorRgbToHsb(&hsb, mixed);
  EXPECT_EQ(hsb.bri, 200);
  EXPECT_EQ(hsb.sat, (150 * 255 + 100) / 200);  /* rounded */
  // Red is the largest channel and the spread is 200 - 50 = 150, so the hue is 60 * (100 - 50) /
  // 150 = 20.
  EXPECT_EQ(hsb.hue, 20);
  ColorRgbToHsbScaled(mixed, &hsb, 100);
  EXPECT_EQ(hsb.bri, (200 * 100 + 127) / 255);
  // In numbers: 38250 / 200 = 191, then (19100 + 127) / 255 = 75.
  EXPECT_EQ(hsb.sat, ((150 * 255) / 200 * 100 + 127) / 255);  /* truncated, then scaled */
  EXPECT_EQ(hsb.hue, 20);
  ColorRgbToHsbScaled(mixed, &hsb, 255);
  EXPECT_EQ(hsb.bri, 200);
  EXPECT_EQ(hsb.sat, 150 * 255 / 200);
}

struct BackCase {
  HSBPIXEL in;
  BYTE rgb[3];
};

TEST(ColorModel, HsbToRgbSectorsAndHueCorrection) {
  // A hue outside the circle is brought back by one turn: 400 becomes 40 and -30 becomes 330. At
  // 40 green has risen to 255 * 40 / 60 = 170; at 330 blue is half way down, 127.5 cut to 127.
  const BackCase cases[] = {
      {{360, 255, 255}, {255, 0, 0}},   {{0, 255, 255}, {255, 0, 0}},
      {{400, 255, 255}, {255, 170, 0}}, {{40, 255, 255}, {255, 170, 0}},
      {{-30, 255, 255}, {255, 0, 127}}, {{330, 255, 255}, {255, 0, 127}},
      {{HSB_GRAY_HUE, 255, 77}, {77, 77, 77}}, {{120, 0, 99}, {99, 99, 99}},
  };
  for (const BackCase &c : cases) {
    BYTE rgb[3];
    ColorHsbToRgb(&c.in, rgb);
    SCOPED_TRACE(c.in.hue);
    EXPECT_EQ(rgb[0], c.rgb[0]);
    EXPECT_EQ(rgb[1], c.rgb[1]);
    EXPECT_EQ(rgb[2], c.rgb[2]);
  }
  // Either sign of a gray is enough alone: the marker hue in spite of saturation 200, or
  // saturation 0 in spite of hue 200.
  const HLSPIXEL grays[] = {{HSB_GRAY_HUE, 66, 200}, {200, 66, 0}};
  for (const HLSPIXEL &g : grays) {
    BYTE rgb[3];
    ColorHlsToRgb(&g, rgb);
    EXPECT_EQ(rgb[0], 66);
    EXPECT_EQ(rgb[1], 66);
    EXPECT_EQ(rgb[2], 66);
  }
}

int Furthest(const BYTE a[3], const BYTE b[3]) {
  int d = 0;
  for (int i = 0; i < 3; i++)
    d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// The steps of 3 and 5 still reach 255, so the faces of the cube are included: 86 * 52 * 256
// colours, about 1.1 million.
TEST(ColorModel, RoundTripsOverTheCube) {
  int worstHsb = 0, worstHls = 0;
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 1) {
        const BYTE rgb[3] = {BYTE(r), BYTE(g), BYTE(b)};
        BYTE back[3];
        HSBPIXEL hsb;
        HLSPIXEL hls;
        ColorRgbToHsb(&hsb, rgb);
        ColorHsbToRgb(&hsb, back);
        worstHsb = std::max(worstHsb, Furthest(rgb, back));
        ColorRgbToHls(rgb, &hls);
        ColorHlsToRgb(&hls, back);
        worstHls = std::max(worstHls, Furthest(rgb, back));
      }
  EXPECT_LE(worstHsb, 2);
  EXPECT_LE(worstHls, 3); /* lightness halves the sum: one more level */
}

TEST(ColorModel, PercentMemo) {
  // This must come before any ColorByteToPercent on the channel. 78 percent is 198.9, rounded to
  // 199, yet the bytes 199 and 200 both show as 78; the memo brings back the byte that was shown.
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_HSB_SAT, 78), 199);  /* no memo yet: plain */
  EXPECT_EQ(ColorByteToPercent(COLOR_PCT_HSB_SAT, 200), 78);
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_HSB_SAT, 78), 200);
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_HSB_BRI, 78), 199);  /* channels apart */
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_CYAN, 50), 128);
  EXPECT_EQ(ColorByteToPercent(COLOR_PCT_HSB_SAT, 199), 78);  /* the last one shown wins */
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_HSB_SAT, 78), 199);
  struct Bad {
    short channel, value;
    bool toPercent;
    short trace;
  } bad[] = {{8, 200, true, 25500}, {-1, 10, true, 25500}, {4, 256, true, 25500},
             {8, 50, false, 10255}, {4, 101, false, 10255}, {4, -1, false, 10255}};
  for (const Bad &c : bad) {
    // Cleared for each case, so that a trace left by the case before cannot pass for this one.
    StandinReset();
    EXPECT_EQ(c.toPercent ? ColorByteToPercent(c.channel, c.value) : ColorPercentToByte(c.channel, c.value), 0);
    EXPECT_EQ(Standins.lastTrace, c.trace);
  }
  EXPECT_EQ(ColorPercentToByte(COLOR_PCT_HSB_SAT, 78), 199);
}

}  // namespace
