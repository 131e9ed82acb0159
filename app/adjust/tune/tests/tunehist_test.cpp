/* The histogram of the tune core. */
#include "tune.h"

#include <gtest/gtest.h>

TEST(TuneHistogram, NoHistogramAnswersEmpty) {
  HistFree();
  EXPECT_EQ(HistogramRange(0), 255);
  EXPECT_EQ(HistogramSum(0, 255, 0), 0u);
}
