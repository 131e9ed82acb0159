/* Highlight/Midtone/Shadow: the per cents turned into levels and
 * exponent by the three set operations (the worked cases, the output
 * range's limits), and the dodge-and-burn tool's tone table against the
 * level formula. */
#include "levelfixture.h"

namespace {

using Hms = LevelTest;

TEST_F(Hms, PerCentsBecomeLevels) {
  struct Case {
    short highlight, shadow;
    BYTE outShadow, outHighlight; /* the default output range */
    std::array<BYTE, 4> levels;
  } cases[] = {
      {0, 0, 0, 255, {0, 255, 0, 255}},       {100, 0, 0, 255, {0, 0, 0, 255}},
      {-100, 0, 0, 255, {0, 255, 0, 0}},      {10, 0, 0, 255, {0, 230, 0, 255}},
      {-10, 0, 0, 255, {0, 255, 0, 230}},     {0, -10, 0, 255, {25, 255, 0, 255}},
      {0, 10, 0, 255, {0, 255, 25, 255}},     {-100, 0, 10, 240, {0, 255, 10, 10}},
      {0, 0, 10, 240, {0, 255, 10, 240}},     {0, 100, 0, 255, {0, 255, 255, 255}},
  };
  for (const Case &c : cases) {
    Tables(DOC_GRAY, TRUE);
    TuneOutShadow = c.outShadow;
    TuneOutHighlight = c.outHighlight;
    TuneLevels[0][2] = c.outShadow;
    TuneLevels[0][3] = c.outHighlight;
    TuneParamsA[0] = c.highlight;
    TuneParamsC[0] = c.shadow;
    TuneHmsSetHighlight();
    TuneHmsSetShadow();
    EXPECT_EQ(Levels(0), c.levels) << c.highlight << " " << c.shadow << " " << (int)c.outShadow;
    EXPECT_EQ(Table(MapLutSet, 0), Reference(c.levels[0], c.levels[1], c.levels[2], c.levels[3]));
    LutFreeWork();
    LutFreeMap();
  }
}

TEST_F(Hms, MidtonePerCentSetsMidtoneAndExponent) {
  Tables(DOC_GRAY, TRUE);
  const struct {
    short percent, midtone;
  } cases[] = {{-100, 1}, {0, 128}, {50, 191}, {100, 254}, {-50, 65}};
  for (auto c : cases) {
    TuneParamsB[0] = c.percent;
    TuneHmsSetMidtone();
    EXPECT_EQ(TuneMidtone[0], c.midtone) << c.percent;
  }
  TuneParamsB[0] = 50;
  TuneHmsSetMidtone();
  EXPECT_NEAR(TuneGamma[0], std::log(0.5) / std::log(64.0 / 255.0), 1e-12);
  EXPECT_EQ(Table(WorkLut, 0), Reference(0, 255, 0, 255, TuneGamma[0]));
  TuneParamsB[0] = 0;
  TuneHmsSetMidtone();
  EXPECT_EQ(TuneGamma[0], 1.0);
}

TEST_F(Hms, ToneTableOfTheDodgeAndBurnTool) {
  TuneOutShadow = 10;
  TuneOutHighlight = 240;
  const struct {
    short h, m, s;
    std::array<BYTE, 256> table;
  } cases[] = {
      {0, 0, 0, Identity()},
      {10, 0, -10, Reference(25, 230, 0, 255)},
      {-10, 0, 10, Reference(0, 255, 25, 230)},
      {0, 50, 0, Reference(0, 255, 0, 255, std::log(0.5) / std::log(64.0 / 255.0))},
      {-100, 0, 0, Reference(0, 255, 0, 0)},
  };
  for (const auto &c : cases) {
    std::array<BYTE, 256> out{};
    LutBuildHms(c.h, c.m, c.s, out.data());
    EXPECT_EQ(out, c.table) << c.h << " " << c.m << " " << c.s << ": the output range plays no part";
  }
  EXPECT_EQ(MapLutSet, (HGLOBAL)0);
  EXPECT_EQ(WorkLut, (HGLOBAL)0);
  EXPECT_FALSE(LutKeepSecondSet);
}

} // namespace
