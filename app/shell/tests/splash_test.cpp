/* The splash screen's geometry: the plates' rectangle on narrow and wide
 * screens, and nothing shown while the splash is switched off. */
#include "shellfixture.h"

#include "appstate.h"
#include "cmdline.h"
#include "splash.h"

namespace {

class SplashTest : public ShellTest {};

TEST_F(SplashTest, ThePlatesSitBesideThePicture) {
  struct Case {
    int screenWidth;
    RECT rect;
  } cases[] = {{640, {282, 128, 494, 219}}, {1024, {286, 132, 498, 223}}};
  int was = AppScreen.width;
  for (const Case &c : cases) {
    AppScreen.width = c.screenWidth;
    RECT r = {1, 2, 3, 4};
    AppSplashBitmapRect(&r, 0);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    AppSplashBitmapRect(&r, 1);
    EXPECT_EQ(r.left, c.rect.left) << "another flag sets nothing";
  }
  AppScreen.width = was;
}

TEST_F(SplashTest, NothingShowsWhileSwitchedOffOrInactive) {
  AppSplashEnabled = FALSE;
  AppIsActive = TRUE;
  AppShowSplash();
  EXPECT_FALSE(SplashIsUp());
  AppSplashEnabled = TRUE;
  AppIsActive = FALSE;
  AppShowSplash();
  EXPECT_FALSE(SplashIsUp());
}

} // namespace
