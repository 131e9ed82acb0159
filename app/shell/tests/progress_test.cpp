/* The progress meter: percentages and totals, nesting, Esc and Shift+Esc
 * read from the pending keys, the bar drawn no further than the position,
 * and the count that always comes down at the end. */
#include "statusfixture.h"

namespace {

class Progress : public StatusBarTest {
protected:
  /* Width of the inverted (dark) run of the bar's middle row, from the
   * percentage cell on. */
  int InvertedWidth() {
    lvt::Pixels px = lvt::WindowPixels(AppStatusWindow);
    int y = StatusState->height - 4, n = 0;
    for (int x = StatusState->percentWidth + 2; x < px.w; x++)
      if ((px.At(x, y) & 0xFF) < 0x80)
        n++;
    return n;
  }
  /* A loop that honours the meter: -10 once a step answers 1. */
  short Operation(LONG steps, LONG escAt, bool shift) {
    ProgressBegin(" Working...", steps, TRUE);
    short result = 1;
    for (LONG i = 1; i <= steps; i++) {
      if (i == escAt) {
        if (shift)
          lv::InputKey(VK_SHIFT, true, 0);
        Press(VK_ESCAPE);
        if (shift)
          lv::InputKey(VK_SHIFT, false, 0);
      }
      if (ProgressStep(i)) {
        result = -10;
        break;
      }
    }
    if (result == -10)
      drawnAtCancel_ = InvertedWidth();
    ProgressEnd(TRUE);
    return result;
  }
  int drawnAtCancel_ = 0;
};

TEST_F(Progress, PercentagesFollowTheTotal) {
  const struct {
    LONG total, position;
    const char *percent;
  } cases[] = {
      {3, 1, "33%"}, {3, 2, "67%"}, {0, 50, "50%"}, {-5, 7, "7%"}, {3, 9, "100%"}, {200000, 100000, "50%"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.total);
    ProgressBegin(" Working...", c.total, FALSE);
    EXPECT_EQ(ProgressActive, 1);
    ProgressStep(c.position);
    EXPECT_STREQ(StatusState->percentText, c.percent);
    ProgressEnd(TRUE);
    EXPECT_EQ(ProgressActive, 0);
  }
  /* The total changes only before the first step. */
  ProgressBegin(" Working...", 10, FALSE);
  EXPECT_EQ(ProgressSetTotal(4), 1);
  ProgressStep(1);
  EXPECT_STREQ(StatusState->percentText, "25%");
  EXPECT_EQ(ProgressSetTotal(8), 0);
  EXPECT_EQ(StatusState->progress.total, 4);
  ProgressEnd(TRUE);
}

TEST_F(Progress, InnerMetersOnlyCountAndTheOuterMessageStays) {
  ProgressBegin(" Opening...", 10, FALSE);
  EXPECT_STREQ(StatusState->messageText, " Opening...");
  ProgressBegin(" Reading...", 1000, TRUE);
  EXPECT_STREQ(StatusState->messageText, " Opening...");
  EXPECT_EQ(StatusState->progress.total, 10);
  ProgressStep(900);
  ProgressStep(900);
  EXPECT_EQ(StatusState->progress.position, 2);
  EXPECT_EQ(ProgressPosMirror, 2);
  ProgressEnd(TRUE);
  EXPECT_EQ(ProgressActive, 1);
  ProgressEnd(TRUE);
  EXPECT_EQ(ProgressActive, 0);
  EXPECT_EQ(StatusState->layout, STATUS_LAYOUT_IDLE);
}

TEST_F(Progress, EscCancelsHalfWayAndTheBarStopsThere) {
  EXPECT_EQ(Operation(100000, 50000, false), -10);
  EXPECT_EQ(ProgressCancelAll, 0);
  int full = StatusState->width - 2 - (StatusState->percentWidth + 2);
  EXPECT_GT(drawnAtCancel_, 0);
  EXPECT_LE(drawnAtCancel_, full / 2 + 1);
  /* Shift+Esc also stops a list of opens. */
  EXPECT_EQ(Operation(100, 10, true), -10);
  EXPECT_EQ(ProgressCancelAll, 1);
  /* Without Esc the operation runs to the end and the bar is full. */
  EXPECT_EQ(Operation(1000, 0, false), 1);
}

TEST_F(Progress, EscIsNotWatchedWhileInactiveOrHidden) {
  AppIsActive = FALSE;
  EXPECT_EQ(Operation(100, 10, false), 1);
  AppIsActive = TRUE;
  UiSettings.showStatus = 0;
  EXPECT_EQ(Operation(100, 10, false), 1);
  EXPECT_EQ(StatusState->progress.nesting, 0);
}

TEST_F(Progress, EndLowersTheCountEvenWhenTheBarWasHiddenMeanwhile) {
  ProgressBegin(" Working...", 10, FALSE);
  ASSERT_EQ(StatusState->progress.nesting, 1);
  UiSettings.showStatus = 0;
  ProgressEnd(TRUE);
  EXPECT_EQ(StatusState->progress.nesting, 0);
  EXPECT_EQ(ProgressActive, 0);
  UiSettings.showStatus = 1;
  ProgressBegin(" Working...", 10, FALSE);
  ProgressSuppressed = 1;
  ProgressEnd(TRUE);
  ProgressSuppressed = 0;
  EXPECT_EQ(ProgressActive, 0);
  EXPECT_EQ(StatusState->progress.nesting, 0);
}

TEST_F(Progress, AnEndWithoutRestoringKeepsTheFirstMessageForLater) {
  StatusShowText("Before");
  ProgressBegin(" First...", 10, FALSE);
  ProgressEnd(FALSE);
  StatusShowText("Between");
  ProgressBegin(" Second...", 10, FALSE);
  ProgressEnd(TRUE);
  EXPECT_STREQ(StatusState->messageText, "Before");
}

} // namespace
