/* Balance to Sample, dialog 448, over real views: OK computes from the
 * uncorrected image even after a preview of another colour, Preview then
 * Cancel puts the image back, a picked colour fills the edits, 256 is
 * refused on OK, and an indexed image changes only its palette. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include "color.h"
#include "undo.h"

namespace {

class BalSample : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Balance to Sample";
    BAWindow = TRUE;
    BaRTP = FALSE;
    DWORD fg = RGB(200, 120, 40);
    // The dialog opens with the foreground colour in its edits, so 200, 120, 40 is the sample
    // wherever a test types nothing.
    ColorAccessFgBg(COLOR_SET_FG, &fg);
  }
  static void Type(HWND dialog, int id, const char *text) { SetDlgItemText(dialog, id, text); }
  static UINT Number(HWND dialog, int id) { return GetDlgItemInt(dialog, id, nullptr, FALSE); }
  /* The pixels balanced toward a sample colour by the engine. */
  static std::vector<BYTE> Balanced(std::vector<BYTE> px, BYTE r, BYTE g, BYTE b) {
    const BYTE sample[3] = {r, g, b};
    YIQCOLOR y;
    TuneRgbToYiq(sample, &y);
    std::vector<float> ri(256), rq(256);
    TuneBalanceRamps(&y, ri.data(), rq.data());
    for (size_t i = 0; i < px.size(); i += 3)
      TuneBalancePixel(&px[i], ri.data(), rq.data());
    return px;
  }
};

TEST_F(BalSample, OkComputesFromTheUncorrectedImage) {
  const short w = 80, h = 60;
  const std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = Open(DOC_RGB, w, h, px);
  const short original = Rec(view).image;
  // Plays the user while TuneRunCommand has the dialog open, so it must be set before the command
  // runs. An empty answer afterwards proves that it was called.
  answer = [](HWND dialog) {
    EXPECT_EQ(Number(dialog, 71), 200u) << "the foreground colour";
    SendMessage(dialog, WM_COMMAND, 404, 0);
    // The preview used green 120 and OK uses 30. Had OK started from the previewed pixels, they
    // would be balanced twice and differ from a single pass with 200, 30, 40.
    Type(dialog, 72, "30");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_BALSAMPLE);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Image(view), Balanced(px, 200, 30, 40));
  EXPECT_EQ(UndoRec.label, TUNE_CMD_BALSAMPLE);
  DocUndoSwap();
  EXPECT_EQ(Image(view), px);
  EXPECT_EQ(Rec(view).image, original) << "undone to the document's own buffer";
  Close(view);
}

TEST_F(BalSample, PreviewThenCancelPutsTheImageBack) {
  const std::vector<BYTE> px = Picture(64, 48, 3);
  HWND view = Open(DOC_RGB, 64, 48, px);
  const short original = Rec(view).image;
  // Captures by reference, which holds because the dialog runs and ends inside TuneRunCommand,
  // while these locals still exist.
  answer = [&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, 404, 0);
    EXPECT_NE(Rec(view).image, original) << "the preview is in place";
    EXPECT_EQ(Image(view), Balanced(px, 200, 120, 40));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_BALSAMPLE);
  // The handle shows that the document has its own buffer back; the pixels compared next show that
  // the preview did not write into that buffer.
  EXPECT_EQ(Rec(view).image, original);
  EXPECT_EQ(Image(view), px);
  Close(view);
}

TEST_F(BalSample, PicksAndRefusals) {
  HWND view = Open(DOC_RGB, 64, 48, WithSwatches(Picture(64, 48, 3), 3, {RGB(10, 20, 30)}));
  // Prepares the reply for the nested Pick a Color dialog before the outer one opens; the empty
  // NestedAnswers at the end shows it was used.
  AnswerPick(RGB(10, 20, 30));
  answer = [](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, 901, 0);
    EXPECT_EQ(Number(dialog, 71), 10u);
    EXPECT_EQ(Number(dialog, 72), 20u);
    EXPECT_EQ(Number(dialog, 73), 30u);
    EXPECT_EQ(TunePickedColor, (DWORD)RGB(10, 20, 30));
    // An edit out of range leaves the last valid colour in force while typing; the message is
    // expected at OK.
    Type(dialog, 71, "256");
    EXPECT_EQ(TunePickedColor, (DWORD)RGB(10, 20, 30)) << "256 changes nothing";
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(LastBoxText(), "The value must be within range (0..255). [M004]");
    // The refused OK left the dialog open, so Cancel has to end it before TuneRunCommand can
    // return.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_BALSAMPLE);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(NestedAnswers.empty()) << "Pick a Color ran";
  Close(view);
}

TEST_F(BalSample, AnIndexedImageChangesOnlyItsPalette) {
  std::vector<BYTE> px(32 * 16);
  // The 512 pixels run through all 16 indices 32 times, so a change to any index would show.
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(i % 16);
  HPALETTE palette = Palette16();
  // Copied before the command, since both the balanced and the undone palette are compared with
  // these entries.
  const std::vector<PALETTEENTRY> before = Entries(palette);
  HWND view = Open(DOC_INDEXED16, 32, 16, px, palette);
  answer = [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); };
  TuneRunCommand(TUNE_CMD_BALSAMPLE);
  EXPECT_EQ(Image(view), px) << "indices kept";
  const std::vector<PALETTEENTRY> after = Entries(Rec(view).palette);
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); k++) {
    // Each old entry goes through the engine as an image of one pixel, so the palette has to match
    // what the same colour would become in an RGB image.
    BYTE rgb[3] = {before[k].peRed, before[k].peGreen, before[k].peBlue};
    std::vector<BYTE> one(rgb, rgb + 3);
    const std::vector<BYTE> want = Balanced(one, 200, 120, 40);
    EXPECT_EQ(after[k].peRed, want[0]) << k;
    EXPECT_EQ(after[k].peGreen, want[1]) << k;
    EXPECT_EQ(after[k].peBlue, want[2]) << k;
  }
  // Undo has to bring back the old palette, as the pixels did not change; the red components stand
  // in for the whole entries here.
  DocUndoSwap();
  const std::vector<PALETTEENTRY> undone = Entries(Rec(view).palette);
  for (size_t k = 0; k < undone.size(); k++)
    EXPECT_EQ(undone[k].peRed, before[k].peRed) << k;
  Close(view);
}

} // namespace
