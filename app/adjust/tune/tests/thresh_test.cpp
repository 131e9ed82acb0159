/* Threshold: the two-level table, the master's threshold reaching every
 * channel while a colour channel's stays its own, and dialog 444's Black
 * Ratio as its marker moves. */
#include "levelfixture.h"
#include "tunefixture.h"

namespace {

using Thresh = LevelTest;

TEST_F(Thresh, TablesAreBlackBelowTheThreshold) {
  // The ends matter: threshold 0 makes the whole table white, and 255 leaves only input 255 white.
  // The threshold itself counts as white.
  for (short t : {0, 1, 128, 255}) {
    BYTE table[256];
    LutBuildThreshold(table, t);
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(table[i], i < t ? 0 : 255) << "t " << t << " at " << i;
  }
}

TEST_F(Thresh, MasterThresholdsEveryChannelAndAChannelItself) {
  Tables(DOC_RGB, FALSE);
  // Entry 0 is the master, so one threshold must appear in all three colour tables.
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
  // Starts again from identity tables, so that the master's result cannot hide a wrong channel.
  Tables(DOC_RGB, FALSE);
  // Channels count from 1, with 0 for the master, while the tables count from 0: channel 2 changes
  // table 1 and leaves 0 and 2 as identity.
  TuneChannel = 2;
  TuneLevels[2][0] = 100;
  ThresholdRebuild(FALSE);
  EXPECT_EQ(Table(WorkLut, 0), Identity());
  EXPECT_EQ(Table(WorkLut, 1), t100);
  EXPECT_EQ(Table(WorkLut, 2), Identity());
}

} // namespace

namespace {

// Here the threshold is moved the way a user does it, by mouse messages sent to the running
// dialog, so the dialog's own procedure passes them to the marker bar and updates the read-outs.
class ThreshDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Threshold";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  static std::string Text(HWND dialog, int id) {
    char s[32];
    GetDlgItemText(dialog, id, s, sizeof s);
    return s;
  }
  /* The marker dragged to the value. */
  static void DragTo(HWND dialog, short value) {
    // The geometry comes from the global bar record, which is filled in only once the dialog has
    // set up its bar.
    const MARKERBARREC &bar = MarkerBar.bar[0];
    const short x0 = TuneBarMarkerPos(&bar, 0), y = (short)((bar.marker[0].top + bar.marker[0].bottom) / 2);
    // A value is rounded to a pixel and back, so the marker may end a little off the value asked
    // for. That is why the drag to 110 is checked only as more than 100.
    const short x1 = TuneBarValueToPos(&bar, value);
    SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x0, y));
    SendMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x1, y));
    SendMessage(dialog, WM_LBUTTONUP, 0, MAKELONG(x1, y));
  }
};

TEST_F(ThreshDialog, BlackRatioFollowsTheMarkerAndOkThresholds) {
  // All 1200 pixels are 100, so the Black Ratio can only be 0 or 100. It counts pixels strictly
  // below the threshold: at 100 none, above it all of them.
  HWND view = Open(DOC_GRAY, 40, 30, std::vector<BYTE>(1200, 100));
  answer = [](HWND dialog) {
    EXPECT_EQ(Text(dialog, 121), "128");
    EXPECT_EQ(Text(dialog, 125), "100");
    DragTo(dialog, 100);
    EXPECT_EQ(TuneLevels[0][0], 100);
    EXPECT_EQ(Text(dialog, 125), "0") << "nothing below 100";
    DragTo(dialog, 110);
    EXPECT_GT(TuneLevels[0][0], 100);
    EXPECT_EQ(Text(dialog, 125), "100") << "everything below";
    SendMessage(dialog, WM_COMMAND, 427, 0);
    EXPECT_EQ(TuneLevels[0][0], 128) << "Reset";
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_THRESHOLD);
  EXPECT_FALSE(answer) << "the dialog ran";
  // Reset put the threshold back to 128 before OK, so this result comes from 128 and not from the
  // last drag.
  EXPECT_EQ(Image(view), std::vector<BYTE>(1200, 0)) << "100 lies below 128";
  EXPECT_EQ(UndoRec.label, TUNE_CMD_THRESHOLD);
  Close(view);
}

} // namespace
