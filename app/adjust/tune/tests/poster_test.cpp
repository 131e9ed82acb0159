/* Posterization, dialog 445, over real views: 2 and 4 levels on a ramp,
 * the start at 4 levels for CMYK, a colour channel then the master, and
 * the range message. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include "undo.h"

namespace {

// The tests put their steps into answer, which runs while the modal dialog is open, and then start
// the command. They expect answer to be empty afterwards, which proves that the dialog really
// appeared. SetUp has the sample area unfolded and the real-time refresh off, so nothing computes
// by timer.
class PosterDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Posterization";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  static void Channel(HWND dialog, int entry) {
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. It uses
    // the 16-bit layout: the id alone in wParam, the control in the low word of lParam and the
    // code in the high word.
    SendDlgItemMessage(dialog, 81, CB_SETCURSEL, entry, 0);
    SendMessage(dialog, WM_COMMAND, 81, MAKELONG(GetDlgItem(dialog, 81), CBN_SELCHANGE));
  }
  static std::vector<BYTE> Ramp(int bytes) {
    std::vector<BYTE> px(256 * bytes);
    // Every component of pixel i is i: with 3 bytes a pixel, bytes 300 to 302 are all 100.
    for (size_t i = 0; i < px.size(); i++)
      px[i] = (BYTE)(i / bytes);
    return px;
  }
};

TEST_F(PosterDialog, LevelsOnARamp) {
  const struct {
    const char *levels;
    // With n levels the outputs are spread evenly from 0 to 255, so 4 levels lie 255 / 3 = 85
    // apart. With 2 levels neighbouring quarters share an output.
    int steps[4]; /* the output of each quarter of the inputs */
  } cases[] = {{"2", {0, 0, 255, 255}}, {"4", {0, 85, 170, 255}}};
  for (const auto &c : cases) {
    HWND view = Open(DOC_GRAY, 256, 1, Ramp(1));
    answer = [&](HWND dialog) {
      EXPECT_EQ(GetDlgItemInt(dialog, 71, nullptr, FALSE), 8u) << "8 levels at the start";
      SetDlgItemText(dialog, 71, c.levels);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    TuneRunCommand(TUNE_CMD_POSTERIZE);
    EXPECT_FALSE(answer) << "the dialog ran";
    const std::vector<BYTE> got = Image(view);
    // Input 130 is in quarter 130 / 64 = 2, which gives 170 at 4 levels and 255 at 2.
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(got[i], c.steps[i / 64]) << c.levels << " levels at " << i;
    EXPECT_EQ(UndoRec.label, TUNE_CMD_POSTERIZE);
    Close(view);
  }
}

TEST_F(PosterDialog, AChannelThenTheMasterAndCmyksStart) {
  HWND view = Open(DOC_RGB, 256, 1, Ramp(3));
  answer = [](HWND dialog) {
    Channel(dialog, 1);
    // Three levels would leave a middle tone in this channel; the master's later 2 must replace
    // them.
    SetDlgItemText(dialog, 71, "3");
    Channel(dialog, 0);
    SetDlgItemText(dialog, 71, "2");
    // One above the limit. OK has to refuse it, keep the dialog open and put back the last
    // accepted number, so that the second OK succeeds with 2.
    SetDlgItemText(dialog, 71, "65");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(LastBoxText(), "The value must be within range (2..64). [M004]");
    EXPECT_EQ(GetDlgItemInt(dialog, 71, nullptr, FALSE), 2u) << "the current value is back";
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_POSTERIZE);
  EXPECT_FALSE(answer) << "the dialog ran";
  const std::vector<BYTE> got = Image(view);
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++)
      ASSERT_EQ(got[3 * i + k], i < 128 ? 0 : 255) << "every channel with the master's 2 levels, " << i;
  Close(view);
  // Only the starting value matters here, so the dialog is cancelled.
  view = Open(DOC_CMYK, 16, 4, Picture(16, 4, 4));
  answer = [](HWND dialog) {
    EXPECT_EQ(GetDlgItemInt(dialog, 71, nullptr, FALSE), 4u) << "CMYK starts with 4 levels";
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_POSTERIZE);
  EXPECT_FALSE(answer) << "the dialog ran";
  Close(view);
}

} // namespace
