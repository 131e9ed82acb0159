/* The Effects frame: the command table, the refusals by type and view,
 * the source choice (image, floating image, selection rectangle), the
 * size limits, the uniform shortcut, the green-channel view, Esc without
 * an undo step, Focus 0 as an undoable copy, and the settings remembered
 * by a run; the row windows' edge rows. */
#include "filterfixture.h"

namespace {

// Runs FilterApply on views the fixture opens and compares the outcome with the same kernel called
// alone through RunKernel, so these tests judge the frame and not the filter arithmetic. Params
// names the running command in FilterGeometry and loads its settings. RunKernel clears
// FilterGeometry, command included, so Params has to be called again before the next FilterApply.
// Settings are remembered between runs, and two tests therefore store value 1 as 1 again when they
// finish.
struct Row {
  WORD id, dialog, text;
  BOOL uniform;
  const char *progress;
};
// The progress texts are compared whole, with the leading blank and the trailing one of Motion
// Blur. TRUE marks the commands that may skip their kernel on an image of one value.
const Row kTable[] = {
    {4390, 381, 1032, TRUE, " Applying blurring effect..."},
    {4400, 351, 1035, TRUE, " Applying gaussian blur effect..."},
    {4393, 382, 1031, TRUE, " Applying averaging effect..."},
    {4417, 382, 1045, TRUE, " Applying maximum effect..."},
    {4418, 382, 1046, TRUE, " Applying median effect..."},
    {4419, 382, 1047, TRUE, " Applying minimum effect..."},
    {4385, 381, 1026, TRUE, " Applying sharpening effect..."},
    {4386, 381, 1029, TRUE, " Enhancing edges..."},
    {4387, 370, 1030, FALSE, " Finding edges..."},
    {4401, 352, 1040, FALSE, " Creating trace contour effect..."},
    {4407, 381, 1042, TRUE, " Applying despeckling effect..."},
    {4403, 353, 1036, FALSE, " Adding noise..."},
    {4436, 361, 1101, FALSE, " Creating embossing effect..."},
    {4412, 382, 1237, TRUE, " Applying diffusing effect..."},
    {4408, 371, 1240, FALSE, " Creating monochrome effect..."},
    {4402, 354, 1037, TRUE, " Creating motion blur effect... "},
    {4404, 355, 1038, TRUE, " Creating mosaic effect..."},
    {4394, 384, 1238, TRUE, " Applying focus..."},
};

class FilterFrameTest : public FilterTest {
protected:
  /* The running command and its settings, value 1 set. */
  static FILTERPARAMS Params(WORD id, short value1) {
    // FilterApply gets only the settings, so the command it runs has to be named here beforehand.
    FilterGeometry.command = id;
    FILTERPARAMS p;
    FilterLoadSettings(id, &p);
    // Only value 1 is replaced; the other words keep what was last remembered for the command.
    p.value1 = value1;
    return p;
  }
  static std::vector<BYTE> Blurred(const std::vector<BYTE> &px, short w, short h, short bpp, short strength,
                                   short offset = 0, short stride = 1) {
    // The expected pixels: the blur on a buffer of its own, with no view, selection or undo
    // involved.
    return RunKernel(px, w, h, bpp, offset, stride, [strength] { return FilterBlur(strength); });
  }
};

TEST_F(FilterFrameTest, TheCommandTable) {
  for (const Row &r : kTable) {
    SCOPED_TRACE(r.id);
    const FILTERCOMMAND *c = FilterFindCommand(r.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dialog, r.dialog);
    EXPECT_EQ(c->progressText, r.text);
    EXPECT_EQ(c->uniformCut, r.uniform);
    char text[80] = {0};
    LoadString(AppInstance, r.text, text, sizeof text);
    EXPECT_STREQ(text, r.progress);
  }
  // Counts over the whole id range, since the loop above would not notice an entry that is missing
  // from kTable.
  int commands = 0;
  for (WORD id = FILTER_CMD_FIRST; id <= FILTER_CMD_LAST; id++)
    commands += FilterFindCommand(id) != nullptr;
  EXPECT_EQ(commands, 18) << "the other ids of the range belong to no command";
}

TEST_F(FilterFrameTest, RefusalsByTypeAndView) {
  // Channel -1 is the view of the whole image and 1 the green one. Monochrome needs all the
  // colours, so it refuses gray images and a single channel, while Blur accepts the green view.
  struct Case {
    short type, channel;
    WORD id;
    BOOL refused;
  } cases[] = {
      {DOC_RGB, -1, FILTER_CMD_FOCUS, FALSE},       {DOC_GRAY, -1, FILTER_CMD_FOCUS, FALSE},
      {DOC_CMYK, -1, FILTER_CMD_FOCUS, FALSE},      {DOC_INDEXED, -1, FILTER_CMD_FOCUS, TRUE},
      {DOC_INDEXED16, -1, FILTER_CMD_FOCUS, TRUE},  {DOC_BW, -1, FILTER_CMD_BLUR, TRUE},
      {DOC_RGB, -1, FILTER_CMD_MONOCHROME, FALSE},  {DOC_CMYK, -1, FILTER_CMD_MONOCHROME, FALSE},
      {DOC_GRAY, -1, FILTER_CMD_MONOCHROME, TRUE},  {DOC_RGB, 1, FILTER_CMD_MONOCHROME, TRUE},
      {DOC_RGB, 1, FILTER_CMD_BLUR, FALSE},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FilterRefused(c.id, c.type, c.channel), c.refused) << c.type << " " << c.channel << " " << c.id;
}

TEST_F(FilterFrameTest, CtrlUOnSixteenColoursAndOneBitOpensNothing) {
  caption = "Focus";
  for (short type : {DOC_INDEXED16, DOC_BW}) {
    std::vector<BYTE> px = Picture(6, 4, 1);
    // Keeps the pixels within the type: 0..1 for one bit, 0..15 for sixteen colours.
    for (BYTE &b : px)
      b = (BYTE)(type == DOC_BW ? b & 1 : b % 16);
    HWND view = Open(type, 6, 4, px, type == DOC_BW ? 0 : Palette16());
    FilterRunCommand(FILTER_CMD_FOCUS);
    EXPECT_EQ(Image(view), px);
    EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
    EXPECT_EQ(LastBoxText(), "");
    Close(view);
  }
}

TEST_F(FilterFrameTest, TheSourceIsTheImageTheSelectionRectangleOrTheFloatingImage) {
  const short w = 24, h = 18, sx = 5, sy = 3, sw = 11, sh = 9;
  std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = Open(DOC_RGB, w, h, px);
  FILTERPARAMS p = Params(FILTER_CMD_BLUR, 3);
  EXPECT_EQ(FilterApply(&p), 0);
  EXPECT_EQ(Image(view), Blurred(px, w, h, 3, 3)) << "the whole image";
  EXPECT_EQ(UndoRec.label, FILTER_CMD_BLUR);
  // Takes the first run back, so the selection below starts again from the original pixels.
  DocUndoSwap();
  ASSERT_EQ(Image(view), px);

  Select(view, sx, sy, sw, sh);
  // Needed again because Blurred above has cleared the command in FilterGeometry.
  p = Params(FILTER_CMD_BLUR, 3);
  EXPECT_EQ(FilterApply(&p), 0);
  short floating = Rec(view).floating;
  ASSERT_GT(floating, 0) << "the rectangle became the floating image";
  short fw = 0, fh = 0;
  BufGetSize(floating, &fw, &fh, nullptr);
  EXPECT_EQ(fw, sw);
  EXPECT_EQ(fh, sh);
  // Cropped first and blurred afterwards, so the neighbours outside the rectangle play no part;
  // the other order would give different values along its border.
  std::vector<BYTE> once = Blurred(Crop(px, w, 3, sx, sy, sw, sh), sw, sh, 3, 3);
  EXPECT_EQ(Read(floating), once) << "the rectangle's edges are image edges";
  EXPECT_EQ(Image(view), px) << "the image itself waits for the merge";

  // No new selection is made, so this run works on the result of the one before: strength 1 on top
  // of strength 3.
  p = Params(FILTER_CMD_BLUR, 1);
  EXPECT_EQ(FilterApply(&p), 0);
  EXPECT_EQ(Read(Rec(view).floating), Blurred(once, sw, sh, 3, 1)) << "the floating image is the source";
  ASSERT_EQ(FloatCommitAndRepaint(view, FLOAT_STAMP | FLOAT_NOREPAINT), 1);
  // Merging may change only the rectangle, so the expected image is the original with the twice
  // blurred piece pasted in.
  std::vector<BYTE> want = px;
  Paste(want, w, 3, sx, sy, sw, Blurred(once, sw, sh, 3, 1));
  EXPECT_EQ(Image(view), want);
  Close(view);
}

TEST_F(FilterFrameTest, AnEllipseMaskLimitsTheChangeToItsShape) {
  const short w = 20, h = 16, sx = 4, sy = 2, sw = 12, sh = 10;
  std::vector<BYTE> px = Picture(w, h, 1), mask((size_t)sw * sh);
  for (int y = 0; y < sh; y++)
    for (int x = 0; x < sw; x++) {
      // Measures from pixel centres, scaled so that the ellipse's border lies at 1. The corner
      // (0,0) of 12 x 10 gives dx = -0.917 and dy = -0.9, squares adding up to about 1.65, so it
      // is outside.
      double dx = (x + 0.5 - sw / 2.0) / (sw / 2.0), dy = (y + 0.5 - sh / 2.0) / (sh / 2.0);
      mask[(size_t)y * sw + x] = dx * dx + dy * dy <= 1 ? 255 : 0;
    }
  HWND view = Open(DOC_GRAY, w, h, px);
  Select(view, sx, sy, sw, sh, mask);
  FILTERPARAMS p = Params(FILTER_CMD_SHARPEN, 3);
  EXPECT_EQ(FilterApply(&p), 0);
  ASSERT_EQ(FloatCommitAndRepaint(view, FLOAT_STAMP | FLOAT_NOREPAINT), 1);
  // The whole rectangle is sharpened without the mask, so pixels just inside the ellipse still
  // count their neighbours outside it; the mask only decides which results are used.
  std::vector<BYTE> sharp = RunKernel(Crop(px, w, 1, sx, sy, sw, sh), sw, sh, 1, 0, 1, [] { return FilterSharpen(3); });
  std::vector<BYTE> got = Image(view);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The bounds are tested before the mask is read, since the index is valid only inside the
      // rectangle.
      bool inside = x >= sx && x < sx + sw && y >= sy && y < sy + sh && mask[(size_t)(y - sy) * sw + (x - sx)];
      BYTE want = inside ? sharp[(size_t)(y - sy) * sw + (x - sx)] : px[(size_t)y * w + x];
      EXPECT_EQ(got[(size_t)y * w + x], want) << x << "," << y;
    }
  Close(view);
}

TEST_F(FilterFrameTest, AGreenChannelViewChangesOnlyGreen) {
  std::vector<BYTE> px = Picture(13, 7, 3);
  HWND view = Open(DOC_RGB, 13, 7, px);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  FILTERPARAMS p = Params(FILTER_CMD_BLUR, 2);
  EXPECT_EQ(FilterApply(&p), 0);
  // Offset 1 and stride 3 process bytes 1, 4, 7 and so on. RunKernel's target begins as a copy of
  // the source, so the comparison also proves red and blue unchanged.
  EXPECT_EQ(Image(view), Blurred(px, 13, 7, 3, 2, 1, 3));
  Close(view);
}

TEST_F(FilterFrameTest, SizeLimits) {
  // The gray cases test the height, 31999 against 32000 rows. The RGB cases test the bytes of a
  // row: 10666 pixels take 31998 and pass, 10667 take 32001 and are refused.
  struct Case {
    short type, w, h;
    BOOL accepted;
  } cases[] = {
      {DOC_GRAY, 1, 31999, TRUE},
      {DOC_GRAY, 1, 32000, FALSE},
      {DOC_RGB, 10666, 1, TRUE},
      {DOC_RGB, 10667, 1, FALSE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    // One value everywhere, which a blur leaves as it is, so the image must equal px after an
    // accepted run as well as after a refused one.
    std::vector<BYTE> px((size_t)c.w * c.h * Bytes(c.type), 77);
    HWND view = Open(c.type, c.w, c.h, px);
    Shown().clear();
    FILTERPARAMS p = Params(FILTER_CMD_BLUR, 2);
    short r = FilterApply(&p);
    if (c.accepted) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(LastBoxText(), "");
      EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    } else {
      EXPECT_EQ(r, FILTER_ERR_TOOLARGE);
      EXPECT_NE(LastBoxText().find("[I005]"), std::string::npos) << LastBoxText();
    }
    EXPECT_EQ(Image(view), px);
    Close(view);
  }
}

TEST_F(FilterFrameTest, UniformImagesTakeTheShortcutOnlyForItsCommands) {
  std::vector<BYTE> flat(9 * 6, 140);
  HWND view = Open(DOC_GRAY, 9, 6, flat);
  FILTERPARAMS p = Params(FILTER_CMD_SHARPEN, 5);
  EXPECT_EQ(FilterApply(&p), 0);
  EXPECT_EQ(Image(view), flat);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE) << "still an undoable step";
  EXPECT_EQ(FilterGeometry.uniform, 0) << "cleared by the end";
  // Find Edge has no value 1. Its weights add up to 0, so flat 140 must become 0; taking the
  // shortcut would leave 140 and be seen.
  p = Params(FILTER_CMD_FINDEDGE, FILTER_UNUSED);
  EXPECT_EQ(FilterApply(&p), 0);
  EXPECT_EQ(Image(view), std::vector<BYTE>(flat.size(), 0)) << "Find Edge always runs";
  Close(view);
}

TEST_F(FilterFrameTest, EscLeavesTheImageAndNoUndoStep) {
  std::vector<BYTE> px = Picture(40, 30, 3);
  HWND view = Open(DOC_RGB, 40, 30, px);
  // The handle is kept to show that a cancelled run leaves the very same buffer in place, not
  // merely equal pixels.
  short image = Rec(view).image;
  PressEscBeforeFirstRow();
  FILTERPARAMS p = Params(FILTER_CMD_EDGEENHANCE, 4);
  short r = FilterApply(&p);
  EndStatusBar();
  EXPECT_EQ(r, FILTER_ERR_CANCEL);
  EXPECT_EQ(Rec(view).image, image);
  EXPECT_EQ(Image(view), px);
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(LastBoxText(), "") << "a cancel shows nothing";
  FILTERPARAMS kept;
  FilterLoadSettings(FILTER_CMD_EDGEENHANCE, &kept);
  EXPECT_EQ(kept.value1, 4) << "a cancelled run remembers its settings";
  // Puts value 1 back to 1, the default the dialog test expects for this command.
  FilterGeometry.command = FILTER_CMD_EDGEENHANCE;
  kept.value1 = 1;
  FilterSaveSettings(&kept);
  Close(view);
}

TEST_F(FilterFrameTest, FocusZeroIsAnUndoableIdenticalCopy) {
  std::vector<BYTE> px = Picture(11, 8, 4);
  HWND view = Open(DOC_CMYK, 11, 8, px);
  short image = Rec(view).image;
  FILTERPARAMS p = Params(FILTER_CMD_FOCUS, 0);
  EXPECT_EQ(FilterApply(&p), 0);
  // The bytes are equal by design, so only a new handle shows that a result was really put in
  // place.
  EXPECT_NE(Rec(view).image, image);
  EXPECT_EQ(Image(view), px);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.label, FILTER_CMD_FOCUS);
  Close(view);
}

TEST_F(FilterFrameTest, SettingsAreRememberedUnlessTheBeginRefuses) {
  std::vector<BYTE> px = Picture(10, 10, 1);
  HWND view = Open(DOC_GRAY, 10, 10, px);
  FILTERPARAMS p = Params(FILTER_CMD_DESPECKLE, 3);
  FilterApply(&p);
  FILTERPARAMS kept;
  FilterLoadSettings(FILTER_CMD_DESPECKLE, &kept);
  EXPECT_EQ(kept.value1, 3);
  EXPECT_EQ(kept.value2, FILTER_UNUSED) << "only the words the command uses";
  Close(view);
  // 32000 rows are one too many, so this run ends before it starts; if it stored its settings, 5
  // would replace the 3 remembered above.
  std::vector<BYTE> tall(32000, 9);
  view = Open(DOC_GRAY, 1, 32000, tall);
  p = Params(FILTER_CMD_DESPECKLE, 5);
  EXPECT_EQ(FilterApply(&p), FILTER_ERR_TOOLARGE);
  FilterLoadSettings(FILTER_CMD_DESPECKLE, &kept);
  EXPECT_EQ(kept.value1, 3) << "a refused run keeps the previous settings";
  kept.value1 = 1;
  FilterSaveSettings(&kept);
  Close(view);
}

TEST_F(FilterFrameTest, WindowsRepeatOrLeaveOutTheEdgeRows) {
  /* One row through a 5-row window: five pointers to it. */
  short one = BufCreate(8, 4, 1, 1, 4, 0);
  FilterSetGeometry(one);
  FilterGeometry.source = one;
  FilterGeometry.target = BufCopy(0, one, -1);
  FILTERWINDOW w;
  // Five row pointers and six work bytes; the first and last work byte are checked below.
  ASSERT_EQ(FilterWindowOpen(&w, 5, 6), 1);
  ASSERT_EQ(FilterWindowNext(&w), 1);
  for (int i = 1; i < 5; i++)
    EXPECT_EQ(w.rows[i], w.rows[0]);
  EXPECT_EQ(w.work[0] | w.work[5], 0) << "zeroed work bytes";
  // One step per image row: after the only row there is nothing left, and the window reports 0.
  EXPECT_EQ(FilterWindowNext(&w), 0);
  FilterWindowClose(&w);
  BufFree(FilterGeometry.target);
  BufFree(one);

  /* Three rows through the clipped form of N = 5: 3 rows each time. */
  short three = BufCreate(8, 2, 3, 1, 4, 0);
  FilterSetGeometry(three);
  FilterGeometry.source = three;
  FilterGeometry.target = BufCopy(0, three, -1);
  ASSERT_EQ(FilterWindowOpen(&w, 5, 0), 1);
  // Slot 2 of the five is the current row. At row 0 two slots lie above the image, so the valid
  // ones are 2..4; at row 1 they are 1..3, at row 2 0..2. lastValid is one past the end, which
  // makes the difference 3 each time.
  const short first[3] = {2, 1, 0};
  for (int y = 0; y < 3; y++) {
    ASSERT_EQ(FilterWindowNextClipped(&w), 1);
    EXPECT_EQ(w.lastValid - w.firstValid, 3) << "row " << y;
    EXPECT_EQ(w.firstValid, first[y]);
  }
  EXPECT_EQ(FilterWindowNextClipped(&w), 0);
  FilterWindowClose(&w);
  BufFree(FilterGeometry.target);
  BufFree(three);
}

} // namespace
