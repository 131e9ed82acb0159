/* Gray Balance (dialog 440) and Tonal Correction (dialog 840) over real
 * views: picked highlights, midtones and shadows per channel, the gamma
 * field while typing, the zoom limits, and OK applying the levels of the
 * formula. */
#include "levelref.h"
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include "undo.h"

namespace {

// Serves two dialogs, so each test sets the caption itself before it runs its command.
class GrayBal : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  /* Test pixels holding the colours the tests pick. */
  static std::vector<BYTE> Picked(short w, short h, int bpp) {
    // The picked colours are planted in the picture so that they exist among its pixels.
    return WithSwatches(Picture(w, h, bpp), bpp,
                        {RGB(200, 180, 160), RGB(220, 10, 10), RGB(5, 180, 160), RGB(255, 255, 255), RGB(0, 0, 0)});
  }
  // The colour is staged first, because command 901 takes it up. The mode command before it
  // decides what the pick sets: 431 the highlight, 432 the midtone, 433 the shadow.
  static void Pick(HWND dialog, WORD mode, COLORREF color) {
    AnswerPick(color);
    SendMessage(dialog, WM_COMMAND, mode, 0);
    SendMessage(dialog, WM_COMMAND, 901, 0);
  }
  // The order is input shadow, input highlight, output shadow, output highlight. Channel 0 is the
  // master, followed by red, green and blue.
  static std::array<BYTE, 4> Levels(short k) {
    return {TuneLevels[k][0], TuneLevels[k][1], TuneLevels[k][2], TuneLevels[k][3]};
  }
};

TEST_F(GrayBal, PicksSetEveryColourChannelAndLeaveTheMaster) {
  const std::vector<BYTE> px = Picked(96, 72, 3);
  HWND view = Open(DOC_RGB, 96, 72, px);
  caption = "Gray Balance";
  answer = [](HWND dialog) {
    Pick(dialog, 431, RGB(200, 180, 160));
    EXPECT_EQ(Levels(1), (std::array<BYTE, 4>{0, 200, 0, 255}));
    EXPECT_EQ(Levels(2), (std::array<BYTE, 4>{0, 180, 0, 255}));
    EXPECT_EQ(Levels(3), (std::array<BYTE, 4>{0, 160, 0, 255}));
    EXPECT_EQ(Levels(0), (std::array<BYTE, 4>{0, 255, 0, 255})) << "the master stays";
    // Red's highlight stands at 200 from the first pick, so a shadow of 220 would cross it and
    // both end at 220. Whichever end is picked last wins, and the input shadow stays at or below
    // the input highlight.
    Pick(dialog, 433, RGB(220, 10, 10));
    EXPECT_EQ(Levels(1), (std::array<BYTE, 4>{220, 220, 0, 255})) << "a shadow above the highlight pushes it";
    Pick(dialog, 431, RGB(5, 180, 160));
    EXPECT_EQ(Levels(1), (std::array<BYTE, 4>{5, 5, 0, 255})) << "a highlight below the shadow pulls it";
    // The midtone runs against the picked value: white gives the low limit 1 and black the high
    // limit 254, so neither 0 nor 255 is reached.
    Pick(dialog, 432, RGB(255, 255, 255));
    EXPECT_EQ(TuneMidtone[1], 1);
    EXPECT_EQ(TuneMidtone[3], 1);
    Pick(dialog, 432, RGB(0, 0, 0));
    EXPECT_EQ(TuneMidtone[2], 254);
    EXPECT_EQ(TuneMidtone[0], 128);
    SendMessage(dialog, WM_COMMAND, 427, 0);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_GRAYBAL);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Image(view), px);
  Close(view);
}

TEST_F(GrayBal, GammaTypingAndZoomLimits) {
  HWND view = Open(DOC_GRAY, 80, 60, Picture(80, 60, 1));
  caption = "Gray Balance";
  answer = [](HWND dialog) {
    // The stored exponent is the reciprocal of the typed gamma, so 2 gives 0.5. Text that is out
    // of range or half typed, such as "0.", gives 1.0 and must not disturb the typing.
    const struct {
      const char *text;
      double exponent;
    } cases[] = {{"9", 1.0}, {"0", 1.0}, {"0.", 1.0}, {"2", 0.5}, {"0.5", 2.0}};
    for (auto c : cases) {
      SetDlgItemText(dialog, 71, c.text);
      EXPECT_DOUBLE_EQ(TuneGamma[0], c.exponent) << c.text;
    }
    // The last case left gamma 0.5, exponent 2.0, and the midtone has to follow it.
    EXPECT_EQ(TuneMidtone[0], GammaToMidtone(2.0));
    // Twenty presses go well past the limit. SendMessage reaches the dialog even when the button
    // is disabled, so the zoom must stop in the command's handling too.
    for (int i = 0; i < 20; i++)
      SendMessage(dialog, WM_COMMAND, 31, 0);
    EXPECT_EQ(TuneHistZoom, 16);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 31)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 32)));
    for (int i = 0; i < 20; i++)
      SendMessage(dialog, WM_COMMAND, 32, 0);
    EXPECT_EQ(TuneHistZoom, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 32)));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_GRAYBAL);
  EXPECT_FALSE(answer) << "the dialog ran";
  Close(view);
}

TEST_F(GrayBal, OkAppliesThePickedLevels) {
  const std::vector<BYTE> px = Picked(64, 48, 3);
  HWND view = Open(DOC_RGB, 64, 48, px);
  caption = "Gray Balance";
  answer = [](HWND dialog) {
    Pick(dialog, 431, RGB(200, 180, 160));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_GRAYBAL);
  // The picture is interleaved, so i % 3 selects the table of the channel. Only the input
  // highlight differs from the identity.
  const std::array<BYTE, 256> t[3] = {LevelReference(0, 200, 0, 255), LevelReference(0, 180, 0, 255),
                                      LevelReference(0, 160, 0, 255)};
  const std::vector<BYTE> got = Image(view);
  for (size_t i = 0; i < px.size(); i++)
    ASSERT_EQ(got[i], t[i % 3][px[i]]) << i;
  EXPECT_EQ(UndoRec.label, TUNE_CMD_GRAYBAL);
  Close(view);
}

TEST_F(GrayBal, TonalCorrectionPicksTheLuminanceIntoItsOneChannel) {
  // The same expectations hold for both types, since the picked colour is reduced to one number
  // before it is used.
  for (short type : {DOC_RGB, DOC_GRAY}) {
    HWND view = Open(type, 64, 48, Picked(64, 48, type == DOC_RGB ? 3 : 1));
    caption = "Tonal Correction";
    answer = [](HWND dialog) {
      EXPECT_EQ(GetDlgItem(dialog, 82), (HWND)0) << "no channel list";
      Pick(dialog, 431, RGB(200, 180, 160));
      // (30 * 200 + 59 * 180 + 11 * 160) / 100 = 183.
      EXPECT_EQ(TuneLevels[0][1], 183);
      EXPECT_EQ(TuneLevels[1][1], 255) << "red stays";
      Pick(dialog, 432, RGB(255, 255, 255));
      EXPECT_EQ(TuneMidtone[0], 1);
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    TuneRunCommand(TUNE_CMD_TONALCORR);
    EXPECT_FALSE(answer) << "the dialog ran, type " << type;
    Close(view);
  }
}

} // namespace

namespace {

TEST_F(GrayBal, CmykShowsInkPerCent) {
  HWND view = Open(DOC_CMYK, 40, 30, Picture(40, 30, 4));
  caption = "Gray Balance";
  answer = [](HWND dialog) {
    char text[16];
    GetDlgItemText(dialog, 130, text, sizeof text);
    EXPECT_STREQ(text, "%");
    EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCOUNT, 0, 0), 5) << "CMYK and its four inks";
    // Ink runs against the stored value: 255 is no ink and 0 is full ink, so the highlight reads 0
    // per cent and the shadow 100.
    EXPECT_EQ(GetDlgItemInt(dialog, 121, nullptr, FALSE), 0u) << "an input highlight of 255 shows 0";
    EXPECT_EQ(GetDlgItemInt(dialog, 123, nullptr, FALSE), 100u) << "an input shadow of 0 shows 100";
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_GRAYBAL);
  EXPECT_FALSE(answer) << "the dialog ran";
  Close(view);
}

} // namespace
