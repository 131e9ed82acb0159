/* Threshold: the two-level table, and the master's threshold reaching
 * every channel while a colour channel's stays its own. */
#include "levelfixture.h"

namespace {

using Thresh = LevelTest;

TEST_F(Thresh, TablesAreBlackBelowTheThreshold) {
  for (short t : {0, 1, 128, 255}) {
    BYTE table[256];
    LutBuildThreshold(table, t);
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(table[i], i < t ? 0 : 255) << "t " << t << " at " << i;
  }
}

TEST_F(Thresh, MasterThresholdsEveryChannelAndAChannelItself) {
  Tables(DOC_RGB, FALSE);
  TuneLevels[0][0] = 100;
  ThresholdRebuild(FALSE);
  BYTE expected[256];
  LutBuildThreshold(expected, 100);
  const std::array<BYTE, 256> t100 = [&] {
    std::array<BYTE, 256> a{};
    std::copy_n(expected, 256, a.begin());
    return a;
  }();
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(Table(WorkLut, k), t100) << k;
  Tables(DOC_RGB, FALSE);
  TuneChannel = 2;
  TuneLevels[2][0] = 100;
  ThresholdRebuild(FALSE);
  EXPECT_EQ(Table(WorkLut, 0), Identity());
  EXPECT_EQ(Table(WorkLut, 1), t100);
  EXPECT_EQ(Table(WorkLut, 2), Identity());
}

} // namespace
