/* YIQ on its one integer path: every colour comes back from the round
 * trip, Y truncated is the luminance of the other commands, and the
 * balance ramps fade from the sample's luminance to none at both ends. */
#include "tuneeng.h"

#include "edit.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TuneYiq, EveryColourComesBackAndYTruncatesToTheLuminance) {
  long changed = 0, lumaOff = 0;
  for (int c = 0; c < (1 << 24); c++) {
    const BYTE rgb[3] = {(BYTE)(c >> 16), (BYTE)(c >> 8), (BYTE)c};
    YIQCOLOR yiq;
    TuneRgbToYiq(rgb, &yiq);
    BYTE back[3];
    TuneYiqToRgb(&yiq, back);
    changed += back[0] != rgb[0] || back[1] != rgb[1] || back[2] != rgb[2];
    lumaOff += (int)yiq.y != FillLuminance(rgb[0], rgb[1], rgb[2]);
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(lumaOff, 0);
}

TEST(TuneYiq, BackToRgbRoundsAndClamps) {
  struct Case {
    YIQCOLOR yiq;
    BYTE r, g, b;
  } cases[] = {
      {{10.4, 0, 0}, 10, 10, 10},    {{10.5, 0, 0}, 11, 11, 11},  {{-3.0, 0, 0}, 0, 0, 0},
      {{300.0, 0, 0}, 255, 255, 255}, {{128, 50, 0}, 176, 114, 73},
  };
  for (const Case &k : cases) {
    BYTE rgb[3];
    TuneYiqToRgb(&k.yiq, rgb);
    EXPECT_EQ(rgb[0], k.r) << k.yiq.y << " " << k.yiq.i;
    EXPECT_EQ(rgb[1], k.g) << k.yiq.y << " " << k.yiq.i;
    EXPECT_EQ(rgb[2], k.b) << k.yiq.y << " " << k.yiq.i;
  }
}

TEST(TuneYiq, RampsAreFullAtTheSampleAndFadeToNoneAtBothEnds) {
  float ri[256], rq[256];
  /* A sample at luminance 0 or 255 corrects fully everywhere. */
  for (double y : {0.0, 255.0}) {
    const YIQCOLOR s = {y, 12.0, -6.0};
    TuneBalanceRamps(&s, ri, rq);
    for (int v = 0; v < 256; v++) {
      ASSERT_FLOAT_EQ(ri[v], -12.0f) << y << " " << v;
      ASSERT_FLOAT_EQ(rq[v], 6.0f) << y << " " << v;
    }
  }
  const YIQCOLOR s = {100.0, 20.0, 10.0};
  TuneBalanceRamps(&s, ri, rq);
  EXPECT_FLOAT_EQ(ri[0], 0.0f);
  EXPECT_FLOAT_EQ(ri[50], -10.0f);
  EXPECT_FLOAT_EQ(ri[100], -20.0f);
  EXPECT_FLOAT_EQ(rq[100], -10.0f);
  EXPECT_NEAR(ri[255], 0.0f, 1e-6);
  EXPECT_NEAR(ri[178], -10.0f, 0.1) << "half way to white";
}

/* Near white the luminance has a fraction: the factor above the sample is
 * held inside 0..1 so that the correction fades to none, never beyond. */
TEST(TuneYiq, ARampNearWhiteStaysWithinTheSamplesCorrection) {
  const BYTE sample[3] = {255, 255, 254};
  YIQCOLOR s;
  TuneRgbToYiq(sample, &s);
  ASSERT_GT(s.y, 254.0);
  ASSERT_LT(s.y, 255.0);
  float ri[256], rq[256];
  TuneBalanceRamps(&s, ri, rq);
  for (int v = 0; v < 256; v++) {
    EXPECT_LE(std::fabs(ri[v]), std::fabs(s.i) + 1e-6) << v;
    EXPECT_LE(std::fabs(rq[v]), std::fabs(s.q) + 1e-6) << v;
  }
  EXPECT_FLOAT_EQ(ri[254], (float)-s.i);
  EXPECT_NEAR(ri[255], 0.0f, 1e-6);
}

TEST(TuneYiq, ANeutralSampleChangesNoColour) {
  const BYTE gray[3] = {128, 128, 128};
  YIQCOLOR s;
  TuneRgbToYiq(gray, &s);
  float ri[256], rq[256];
  TuneBalanceRamps(&s, ri, rq);
  long changed = 0;
  for (int c = 0; c < (1 << 24); c += 7) {
    BYTE rgb[3] = {(BYTE)(c >> 16), (BYTE)(c >> 8), (BYTE)c};
    const BYTE was[3] = {rgb[0], rgb[1], rgb[2]};
    TuneBalancePixel(rgb, ri, rq);
    changed += rgb[0] != was[0] || rgb[1] != was[1] || rgb[2] != was[2];
  }
  EXPECT_EQ(changed, 0);
}
