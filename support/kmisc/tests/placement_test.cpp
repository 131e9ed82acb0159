#include "placement.h"

#include <gtest/gtest.h>

namespace {

TEST(Placement, ModesAndScreenLimits) {
  const RECT screen = {0, 0, 1024, 768};
  const RECT parent = {100, 50, 501, 351};
  struct Case {
    const char *what;
    RECT ref;
    int w, h;
    short mode;
    int x, y;
  } cases[] = {
      {"centre on the screen", screen, 200, 100, 1, 412, 334},
      {"centre, odd sizes", parent, 201, 101, 1, 200, 150},
      {"top left", parent, 50, 40, 2, 100, 50},
      {"bottom left", parent, 50, 40, 3, 100, 311},
      {"top right", parent, 50, 40, 4, 451, 50},
      {"bottom right", parent, 50, 40, 5, 451, 311},
      {"off the left edge", {-300, -300, -100, -100}, 50, 40, 1, 0, 0},
      {"off the bottom right", {900, 700, 1300, 1000}, 200, 100, 5, 824, 668},
      {"wider than the screen", screen, 1100, 100, 1, -76, 334},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    POINT at = {-1, -1};
    ASSERT_TRUE(KmPlaceDialog(&c.ref, c.w, c.h, c.mode, 1024, 768, &at));
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
  POINT at = {7, 7};
  for (short mode : {0, 6, -1})
    EXPECT_FALSE(KmPlaceDialog(&screen, 10, 10, mode, 1024, 768, &at));
  EXPECT_EQ(at.x, 7);
}

} // namespace
