/* Clear and Fill: the colour services, Clear of a whole gray image and of
 * the green channel of a selection, CMYK percentages, a blended fill
 * through the temporary whole-image selection with undo on and off, and
 * the Fill Color dialog's checks. */
#include "editfixture.h"

#include "clip.h"
#include "dlgfixture.h"

#include <functional>

namespace {

enum : WORD { CMD_CLEAR = 8272, CMD_FILL = 8273 };

class FillTest : public EditTest {
protected:
  static HPALETTE Palette(std::vector<PALETTEENTRY> entries) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    LOGPALETTE *log = (LOGPALETTE *)block.data();
    log->palVersion = 0x300;
    log->palNumEntries = (WORD)entries.size();
    std::copy(entries.begin(), entries.end(), log->palPalEntry);
    return CreatePalette(log);
  }
  /* The dialog answered by the hook once, then left alone; a posted
   * command ends it (the modal loop waits for a message). */
  static inline std::function<void(HWND)> answer;
  static void Hook(HWND dialog) {
    if (WindowText(dialog) != "Fill Color")
      return;
    if (!answer) {
      /* Still open: a refusal the test did not expect. */
      ADD_FAILURE() << "the dialog stayed open: " << LastBoxText();
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    auto a = answer;
    answer = nullptr;
    a(dialog);
  }
  void SetUp() override {
    EditTest::SetUp();
    DialogHook = Hook;
  }
  void TearDown() override {
    answer = nullptr;
    EditTest::TearDown();
  }
};

TEST(FillColors, LuminanceAndPaletteLookUp) {
  EXPECT_EQ(FillLuminance(255, 255, 255), 255);
  EXPECT_EQ(FillLuminance(255, 0, 0), 76);
  EXPECT_EQ(FillLuminance(0, 255, 0), 149);
  EXPECT_EQ(FillLuminance(0, 0, 255), 29);
  EXPECT_EQ(FillPercentToByte(100), 0);
  EXPECT_EQ(FillPercentToByte(0), 255);
  EXPECT_EQ(FillPercentToByte(50), 127);
  EXPECT_EQ(FillByteToPercent(127), 50);
  EXPECT_EQ(FillFindPaletteEntry(0, 255, 0xFFFF), -1);
}

TEST_F(FillTest, PaletteEntriesAreFoundExactly) {
  HPALETTE p = Palette({{0, 0, 0, 0}, {255, 255, 254, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}});
  EXPECT_EQ(FillFindPaletteEntry(p, 255, 0xFFFF), 2);
  EXPECT_EQ(FillFindPaletteEntry(p, 0, 0), 0);
  EXPECT_EQ(FillFindPaletteEntry(p, 1, 0), -1);
  DeleteObject(p);
  HWND view = Open(DOC_GRAY, 4, 4, std::vector<BYTE>(16, 1));
  EXPECT_EQ(FillMakeColorImage(TRUE, Rec(view).image, FALSE, 0, 4), -52);
}

TEST_F(FillTest, ClearFillsTheWholeGrayImageAndUndoesAndRedoes) {
  std::vector<BYTE> px = Picture(12, 9, 1);
  HWND view = Open(DOC_GRAY, 12, 9, px);
  EditOnCommand(frame_, CMD_CLEAR, 0);
  const BYTE bg = (BYTE)FillLuminance(30, 160, 70);
  EXPECT_EQ(Image(view), std::vector<BYTE>(px.size(), bg));
  DocUndoSwap();
  EXPECT_EQ(Image(view), px);
  DocUndoSwap();
  EXPECT_EQ(Image(view), std::vector<BYTE>(px.size(), bg));
}

TEST_F(FillTest, ClearInAGreenChannelViewSetsOnlyGreenOfTheSelection) {
  std::vector<BYTE> px = Picture(10, 8, 3);
  HWND view = Open(DOC_RGB, 10, 8, px);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  Select(view, 2, 1, 5, 4);
  EditOnCommand(frame_, CMD_CLEAR, 0);
  std::vector<BYTE> want = Crop(px, 10, 3, 2, 1, 5, 4);
  for (size_t i = 1; i < want.size(); i += 3)
    want[i] = (BYTE)FillLuminance(30, 160, 70);
  EXPECT_EQ(Read(Rec(view).floating), want);
  EXPECT_EQ(Image(view), px) << "the image under the kept copy";
}

TEST_F(FillTest, CmykPercentagesBecomeInkBytes) {
  HWND view = Open(DOC_CMYK, 6, 4, std::vector<BYTE>(96, 255));
  FILLSETTINGS s = FillState.remembered;
  s.choice = 108;
  s.cmyk[0] = 100, s.cmyk[1] = 0, s.cmyk[2] = 50, s.cmyk[3] = 0;
  s.type = DOC_CMYK;
  ASSERT_EQ(FillApply(&s, FALSE), 1);
  std::vector<BYTE> want;
  for (int i = 0; i < 24; i++)
    want.insert(want.end(), {0, 255, 127, 255});
  EXPECT_EQ(Image(view), want);
}

/* Opacity 50 without a selection fills through a temporary whole-image
 * selection that is gone afterwards, with nothing of it left behind: each
 * byte is (f x 128 + t x 128 + 128) >> 8 (a = 128). With undo on the step
 * is exact both ways. */
TEST_F(FillTest, ABlendedFillWithoutSelectionUsesATemporarySelection) {
  for (bool undo : {true, false}) {
    SCOPED_TRACE(undo);
    UndoRec.state = undo ? UNDO_EMPTY : UNDO_DISABLED;
    std::vector<BYTE> px(20 * 10, 40);
    HWND view = Open(DOC_GRAY, 20, 10, px);
    FillState.remembered.choice = 109;
    FillState.remembered.gray = 250;
    FillState.remembered.mode = 2;
    FillState.remembered.opacity = 50;
    answer = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); };
    EXPECT_EQ(EditOnCommand(frame_, CMD_FILL, 0), 1);
    const BYTE blended = (BYTE)((250 * 128 + 40 * 128 + 128) >> 8);
    std::vector<BYTE> filled = Image(view);
    EXPECT_EQ(filled, std::vector<BYTE>(px.size(), blended));
    DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selKind, 0);
    EXPECT_LE(d.mask, 0);
    EXPECT_LE(d.floating, 0);
    EXPECT_EQ(d.mergeSettings, 0);
    if (undo) {
      ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
      EXPECT_GT(BufGetInfo(UndoRec.ownerBuffer, 0), 0) << "the undo step's copy is alive";
      DocUndoSwap();
      EXPECT_EQ(Image(view), px);
      DocUndoSwap();
      EXPECT_EQ(Image(view), filled);
    }
    Close(view);
  }
}

/* The aligned pattern lines up with the image origin: a selection at
 * x = 10 starts at column 2 of an 8-pixel pattern (and at row 1 of a
 * 2-row one for y = 1); the non-aligned one at the pattern's corner. */
TEST_F(FillTest, PatternsTileAlignedToTheImageOrToTheSelection) {
  HWND view = Open(DOC_GRAY, 24, 6, std::vector<BYTE>(144, 0));
  std::vector<BYTE> tile(16);
  for (int i = 0; i < 16; i++)
    tile[i] = (BYTE)(10 + i * 7);
  short pattern = BufCreate(8, 8, 2, 1, 4, 0);
  Write(pattern, tile);
  ClipPattern = CLIPRECORD{0, SEL_KIND_RECT, 0, 0, DOC_GRAY, 8, 2, 72, pattern, 0};
  for (short choice : {105, 106}) {
    SCOPED_TRACE(choice);
    Select(view, 10, 1, 12, 4);
    FILLSETTINGS s = FillState.remembered;
    s.choice = choice;
    s.type = DOC_GRAY;
    s.hasSelection = 1;
    ASSERT_EQ(FillApply(&s, FALSE), 1);
    std::vector<BYTE> got = Read(Rec(view).floating), want;
    int sx = choice == 105 ? 2 : 0, sy = choice == 105 ? 1 : 0;
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 12; x++)
        want.push_back(tile[((sy + y) % 2) * 8 + (sx + x) % 8]);
    EXPECT_EQ(got, want);
    LPDOCRECORD d = DocLock(Doc(view));
    SelForgetWords(d, TRUE);
    DocUnlock(Doc(view));
  }
  ClipPattern = CLIPRECORD{};
  BufFree(pattern);
}

TEST_F(FillTest, TheDialogRefusesAnRgbValueAbove255) {
  HWND view = Open(DOC_RGB, 6, 6, std::vector<BYTE>(108, 0));
  FillState.remembered.choice = 107;
  std::vector<BYTE> before = Image(view);
  answer = [](HWND dialog) {
    SetDlgItemText(dialog, 123, "256");
    Shown().clear();
    PressItem(dialog, IDOK);
    EXPECT_EQ(LastBoxText(), "The value must be within range (0..255). [M004]");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(EditOnCommand(frame_, CMD_FILL, 0), 0);
  EXPECT_EQ(Image(view), before);
}

TEST_F(FillTest, APaletteWithoutWhiteDisablesTheWhiteChoice) {
  HPALETTE p = Palette({{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}});
  HWND view = Open(DOC_INDEXED, 4, 4, std::vector<BYTE>(16, 1), p);
  FillState.remembered.choice = 104;
  bool seen = false;
  answer = [&](HWND dialog) {
    seen = true;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 103)));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 110)) << "the choice became the palette index";
    SetDlgItemText(dialog, 142, "2");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  EditOnCommand(frame_, CMD_FILL, 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(Image(view), std::vector<BYTE>(16, 2));
}

} // namespace
