/* Brightness & Contrast: brightness and contrast per cent turned into the
 * four levels (the worked cases, the ends of both ranges) and the tables
 * they give, contrast 100 a threshold at 128 and, with brightness 100,
 * an image white above 0. */
#include "levelfixture.h"

namespace {

using Bc = LevelTest;

TEST_F(Bc, BrightnessAndContrastBecomeTheFourLevels) {
  struct Case {
    short brightness, contrast;
    std::array<BYTE, 4> levels; /* in shadow, in highlight, out shadow, out highlight */
  } cases[] = {
      {0, 0, {0, 255, 0, 255}},      {50, 0, {0, 191, 64, 255}},    {0, 50, {64, 191, 0, 255}},
      {0, -50, {0, 255, 64, 191}},   {0, -100, {0, 255, 127, 128}}, {-100, -100, {0, 255, 0, 1}},
      {-50, 0, {64, 255, 0, 191}},   {0, 100, {128, 127, 0, 255}},  {100, 100, {0, 0, 0, 255}},
      {100, -100, {0, 254, 255, 255}}, {-100, 100, {255, 254, 0, 255}},
  };
  Tables(DOC_GRAY, TRUE);
  for (const Case &c : cases) {
    TuneParamsA[0] = c.brightness;
    TuneParamsB[0] = c.contrast;
    BcToLevels();
    EXPECT_EQ(Levels(0), c.levels) << c.brightness << " " << c.contrast;
  }
}

TEST_F(Bc, FullContrastIsAThresholdAndFullBrightnessAWhiteAboveZero) {
  Tables(DOC_GRAY, TRUE);
  TuneParamsB[0] = 100;
  BcToLevels();
  auto t = Table(WorkLut, 0);
  EXPECT_EQ(t[127], 0);
  EXPECT_EQ(t[128], 255);
  TuneParamsA[0] = 100;
  BcToLevels();
  t = Table(WorkLut, 0);
  EXPECT_EQ(t[0], 0);
  for (int i = 1; i < 256; i++)
    ASSERT_EQ(t[i], 255) << i;
}

TEST_F(Bc, TablesFollowTheLevelsOnTheChannelsGamma) {
  Tables(DOC_RGB, TRUE);
  TuneChannel = 2;
  TuneParamsA[2] = 30;
  TuneParamsB[2] = 25;
  TuneMidtone[2] = 90;
  MidtoneToGamma(90, &TuneGamma[2]);
  BcToLevels();
  const auto l = Levels(2);
  EXPECT_EQ(Table(MapLutSet, 2), Reference(l[0], l[1], l[2], l[3], TuneGamma[2]));
  EXPECT_EQ(Table(WorkLut, 1), Table(MapLutSet, 2)) << "green through the identity master";
  EXPECT_EQ(Table(WorkLut, 0), Identity()) << "red untouched";
}

} // namespace
