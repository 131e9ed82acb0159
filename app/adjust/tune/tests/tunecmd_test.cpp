/* Image > Tune dispatch: the silent refusals by type, and Negative on
 * every type (against the complement made here, gray and RGB against
 * ImageMagick's -negate), in a channel view, inside a selection, on a
 * 16-colour palette with undo and redo, and stopped by Esc. */
#include "tunefixture.h"

namespace {

// The commands tried against every image type. One that a type's refused list does not name is
// checked as allowed, so a new id here needs a decision for each type.
const WORD kIds[] = {16400, 16401, 16402, 16403, 16404, 16405, 16406, 16407,
                     16408, 16416, 16448, 16464, 16480, 16496, 16512};

TEST(TuneRefusals, TheTableByType) {
  struct Case {
    short type;
    // Black and white allows just 16405 out of the whole list.
    std::vector<WORD> refused;
  } cases[] = {
      {DOC_RGB, {}},
      {DOC_GRAY, {16404, 16406, 16464}},
      {DOC_INDEXED, {16401}},
      {DOC_INDEXED16, {16401}},
      {DOC_BW, {16400, 16401, 16402, 16403, 16404, 16406, 16407, 16408, 16416, 16448, 16464, 16480, 16496, 16512}},
      {DOC_CMYK, {16401, 16404, 16406}},
  };
  for (const Case &c : cases)
    for (WORD id : kIds) {
      bool want = std::find(c.refused.begin(), c.refused.end(), id) != c.refused.end();
      // The last two arguments stand for a mask and a minimised view; both are off for the table
      // and tried separately below.
      EXPECT_EQ(TuneRefused(id, c.type, FALSE, FALSE), want) << "type " << c.type << " id " << id;
    }
  EXPECT_TRUE(TuneRefused(16400, DOC_RGB, FALSE, TRUE)) << "a minimised view";
  // A mask matters for indexed images only: the same command passes for RGB with a mask. Even on
  // an indexed image 16405 is still allowed.
  EXPECT_TRUE(TuneRefused(16400, DOC_INDEXED16, TRUE, FALSE)) << "indexed with a mask";
  EXPECT_FALSE(TuneRefused(16400, DOC_RGB, TRUE, FALSE));
  EXPECT_FALSE(TuneRefused(16405, DOC_INDEXED, TRUE, FALSE));
}

class NegativeTest : public TuneTest {};

TEST_F(NegativeTest, EveryTypeAtEverySizeIsComplemented) {
  const short types[] = {DOC_GRAY, DOC_RGB, DOC_CMYK, DOC_BW};
  // A single pixel, a single column and odd widths, none of them a multiple of 4 or 8, so that
  // mistakes at the end of a row show up.
  const short sizes[][2] = {{1, 1}, {1, 7}, {3, 5}, {31, 17}};
  for (short type : types)
    for (auto s : sizes) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " " << s[0] << " x " << s[1]);
      std::vector<BYTE> px = Picture(s[0], s[1], Bytes(type));
      if (type == DOC_BW)
        for (BYTE &b : px)
          b = (b & 4) ? 1 : 0;
      HWND view = Open(type, s[0], s[1], px);
      TuneRunCommand(TUNE_CMD_NEGATIVE);
      std::vector<BYTE> got = Image(view), want = Complement(px);
      // Black and white is compared as zero or not zero, so it does not matter which value Image
      // gives a set pixel.
      if (type == DOC_BW)
        for (size_t i = 0; i < px.size(); i++)
          EXPECT_EQ(got[i] != 0, px[i] == 0) << "pixel " << i;
      else
        EXPECT_EQ(got, want);
      EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
      EXPECT_EQ(UndoRec.label, TUNE_CMD_NEGATIVE);
      // State and label are checked before the swap, which exchanges the image with the saved one.
      DocUndoSwap();
      EXPECT_EQ(type == DOC_BW ? Bits(Image(view)) : Image(view), type == DOC_BW ? Bits(px) : px) << "undone";
      Close(view);
    }
}

TEST_F(NegativeTest, GrayAndRgbEqualImageMagick) {
  for (short type : {DOC_GRAY, DOC_RGB}) {
    std::vector<BYTE> px = Picture(31, 17, Bytes(type), 3);
    std::vector<BYTE> want = Magick(px, 31, 17, Bytes(type), {"-negate"});
    // No output means that the tool could not be run, which is no failure of the command. The
    // check comes before Open, so skipping leaves no view behind.
    if (want.empty())
      GTEST_SKIP() << "no ImageMagick";
    HWND view = Open(type, 31, 17, px);
    TuneRunCommand(TUNE_CMD_NEGATIVE);
    EXPECT_EQ(Image(view), want) << "type " << type;
    Close(view);
  }
}

TEST_F(NegativeTest, AGreenChannelViewChangesOnlyGreen) {
  std::vector<BYTE> px = Picture(13, 7, 3);
  HWND view = Open(DOC_RGB, 13, 7, px);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  // The view reports a zero-based channel, so green is 1, which is also its byte offset within a
  // pixel.
  ASSERT_EQ(ViewGetChannel(view), 1);
  TuneRunCommand(TUNE_CMD_NEGATIVE);
  std::vector<BYTE> want = px;
  for (size_t i = 1; i < want.size(); i += 3)
    want[i] = (BYTE)(255 - want[i]);
  EXPECT_EQ(Image(view), want);
  Close(view);
}

TEST_F(NegativeTest, ARectangleSelectionAloneChanges) {
  const short w = 24, h = 18, sx = 5, sy = 3, sw = 11, sh = 9;
  std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = Open(DOC_RGB, w, h, px);
  Select(view, sx, sy, sw, sh);
  TuneRunCommand(TUNE_CMD_NEGATIVE);
  // The command's result on a selection is a floating piece, so it has to be stamped into the
  // image before the two are compared.
  ASSERT_EQ(FloatCommitAndRepaint(view, FLOAT_STAMP | FLOAT_NOREPAINT), 1);
  std::vector<BYTE> want = px;
  // The expected picture is built separately: the 11 x 9 rectangle at (5, 3) is cut out,
  // complemented and put back.
  Paste(want, w, 3, sx, sy, sw, Complement(Crop(px, w, 3, sx, sy, sw, sh)));
  EXPECT_EQ(Image(view), want);
  Close(view);
}

TEST_F(NegativeTest, ASixteenColourImageKeepsItsIndicesAndUndoesThePalette) {
  std::vector<BYTE> px(5 * 3);
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(i % 16);
  HPALETTE palette = Palette16();
  // The entries are copied before the view takes the palette, as the command changes the colours
  // the view uses.
  std::vector<PALETTEENTRY> before = Entries(palette);
  HWND view = Open(DOC_INDEXED16, 5, 3, px, palette);
  TuneRunCommand(TUNE_CMD_NEGATIVE);
  EXPECT_EQ(Image(view), px) << "indices kept";
  // The palette is read from the view's record again, not through the old handle, which need not
  // be the one in use any more.
  std::vector<PALETTEENTRY> after = Entries(Rec(view).palette);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++) {
    EXPECT_EQ(after[i].peRed, 255 - before[i].peRed);
    EXPECT_EQ(after[i].peGreen, 255 - before[i].peGreen);
    EXPECT_EQ(after[i].peBlue, 255 - before[i].peBlue);
  }
  WORD modified = 0;
  // The image has to count as modified although none of its pixels changed; only its palette did.
  BufTag(Rec(view).image, 2, &modified);
  EXPECT_EQ(modified, 1);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  DocUndoSwap();
  EXPECT_EQ(Entries(Rec(view).palette)[3].peRed, before[3].peRed) << "undone";
  // A second swap brings the negative back, so the same call serves for undo and redo.
  DocUndoSwap();
  EXPECT_EQ(Entries(Rec(view).palette)[3].peRed, after[3].peRed) << "redone";
  Close(view);
}

TEST_F(NegativeTest, EscLeavesImageAndUndoAsTheyWere) {
  std::vector<BYTE> px = Picture(40, 30, 3);
  HWND view = Open(DOC_RGB, 40, 30, px);
  // The handle is compared as well as the pixels: after Esc the view must still own the same
  // buffer, not an equal copy.
  short image = Rec(view).image;
  PressEscBeforeFirstRow();
  // Called directly and not through TuneRunCommand so that the return code can be checked; the
  // test then closes the status bar itself.
  short r = TuneNegative();
  EndStatusBar();
  EXPECT_EQ(r, TUNE_ERR_CANCEL);
  EXPECT_EQ(Rec(view).image, image);
  EXPECT_EQ(Image(view), px);
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
  Close(view);
}

} // namespace
