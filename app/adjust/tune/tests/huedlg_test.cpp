/* Hue & Saturation, dialog 443, over real views: the original hue of
 * picked colours, the bars' value scale, a typed "-", Cancel after a
 * preview, and OK after a preview installing the previewed image itself. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include "color.h"
#include "undo.h"

namespace {

// Checks Hue & Saturation by running its command on open views. A test stores a script in answer
// before TuneRunCommand; the script drives the controls by messages and ends with IDOK or
// IDCANCEL, and the test then compares the view's image record, pixels and undo state. Expected
// pixels come from Turned, which uses the single-pixel routine, so these tests cover the dialog's
// wiring and not the colour formula.
class HueDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Hue & Saturation";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  static std::vector<BYTE> Turned(std::vector<BYTE> px, short shift, short change) {
    for (size_t i = 0; i < px.size(); i += 3)
      TuneHueSatPixel(&px[i], shift, change);
    return px;
  }
};

TEST_F(HueDialog, BarsReadHueOffsets) {
  // Kind 1 spans -180..180 and kind 2 spans -100..100 over the whole bar, whatever its width: 90
  // of 180 and 180 of 360 both read 0.
  const struct {
    short width, x, kind, value;
  } cases[] = {{180, 0, 1, -180}, {180, 90, 1, 0}, {180, 180, 1, 180}, {360, 180, 1, 0},
               {200, 0, 2, -100}, {200, 200, 2, 100}, {100, 50, 2, 0}};
  for (auto c : cases)
    EXPECT_EQ(HueBarValueAt(c.width, c.x, c.kind), c.value) << c.width << " " << c.x << " " << c.kind;
}

TEST_F(HueDialog, PickedColoursSetTheOriginalHue) {
  // Hues are signed, so blue is -120 and not 240. A gray has no hue and counts as 0.
  const struct {
    COLORREF color;
    short hue;
  } cases[] = {{RGB(255, 0, 0), 0}, {RGB(128, 128, 128), 0}, {RGB(0, 255, 0), 120}, {RGB(0, 0, 255), -120}};
  std::vector<COLORREF> colours;
  for (auto c : cases)
    colours.push_back(c.color);
  HWND view = Open(DOC_RGB, 64, 48, WithSwatches(Picture(64, 48, 3), 3, colours));
  answer = [&cases](HWND dialog) {
    for (auto c : cases) {
      AnswerPick(c.color);
      SendMessage(dialog, WM_COMMAND, 901, 0);
      EXPECT_EQ(TuneParamsA[1], c.hue) << std::hex << c.color;
    }
    SendMessage(dialog, WM_COMMAND, 101, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 101)));
    // The minus alone is no number yet, so control 101 has to stay disabled until -30 is complete.
    SetDlgItemText(dialog, 71, "-");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 101))) << "a lone minus is being typed";
    SetDlgItemText(dialog, 71, "-30");
    EXPECT_EQ(TuneSatChange, -30);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 101)));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_HUESAT);
  EXPECT_FALSE(answer) << "the dialog ran";
  Close(view);
}

TEST_F(HueDialog, CancelAfterPreviewRestoresAndOkInstallsThePreview) {
  const std::vector<BYTE> px = Picture(72, 54, 3);
  HWND view = Open(DOC_RGB, 72, 54, px);
  const short original = Rec(view).image;
  short previewed = 0;
  answer = [&](HWND dialog) {
    SetDlgItemText(dialog, 72, "120");
    SendMessage(dialog, WM_COMMAND, 404, 0);
    // A preview puts another image handle into the view's record, so Cancel must bring back the
    // old handle as well as equal pixels.
    EXPECT_NE(Rec(view).image, original);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_HUESAT);
  EXPECT_EQ(Rec(view).image, original);
  EXPECT_EQ(Image(view), px) << "Cancel restores the image";
  answer = [&](HWND dialog) {
    SetDlgItemText(dialog, 72, "120");
    SetDlgItemText(dialog, 71, "-30");
    SendMessage(dialog, WM_COMMAND, 404, 0);
    // Read before OK is sent, so that the handle found after the dialog can be told from a newly
    // computed image.
    previewed = Rec(view).image;
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_HUESAT);
  EXPECT_EQ(Rec(view).image, previewed) << "the previewed image itself, not computed again";
  EXPECT_EQ(Image(view), Turned(px, 120, -30));
  EXPECT_EQ(UndoRec.label, TUNE_CMD_HUESAT);
  DocUndoSwap();
  EXPECT_EQ(Image(view), px);
  Close(view);
}

} // namespace
