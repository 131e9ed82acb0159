/* The Color Palette window: its slider rows for each class and colour
 * model, typed values out of range, the types that hide it, the mini
 * bar's target in the last layout, and the ramp and gray strip at zero
 * and one pixel wide. */
#include "viewfixture.h"

#include "brushpage.h"
#include "bufstore.h"
#include "color.h"
#include "docrows.h"
#include "colorsettings.h"
#include "doc.h"
#include "inisettings.h"
#include "kvui.h"
#include "paint.h"
#include "palwin.h"
#include "ribbon.h"
#include "toolopts.h"
#include "toolpal.h"
#include "tuneeng.h"
#include "undo.h"
#include "uisettings.h"

#include <lvtest/desktop.h>

#include <string>
#include <vector>

namespace {

class PalWinTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    // Colours, the eyedropper's target and the undo record are globals shared by the tests, so
    // they are put back to a known start. Undo begins disabled; a test that needs it has to set
    // another state.
    ColorState = ColorStateRec{};
    ColorStateInit();
    RibbonEyedropOptions.target = PAL_TARGET_FG;
    UndoRec = UNDORECORD{};
    UndoRec.state = UNDO_DISABLED;
  }
  // The window goes before the resources, and the layout and model return to the values other
  // tests expect.
  void TearDown() override {
    PalDestroyWindow();
    PalFreeResources(TRUE);
    ColorSettings.paletteLayout = 0;
    ColorSettings.paletteModel = PAL_MODEL_RGB;
    ViewFrameTest::TearDown();
  }
  void Open(short layout, short model) {
    // The next call toggles, so a window still open would be closed by it. Closing first also
    // makes the new window start from the layout and model set below.
    PalDestroyWindow();
    ColorSettings.paletteLayout = layout;
    ColorSettings.paletteModel = model;
    PalToggleWindow();
    // A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_TRUE(PalWindowExists());
  }
  std::string Text(WORD id) const {
    char text[32] = "";
    GetDlgItemText(PalState.window, id, text, sizeof text);
    return text;
  }
  BOOL Visible(WORD id) const { return IsWindowVisible(GetDlgItem(PalState.window, id)); }
};

TEST_F(PalWinTest, SliderRowsFollowTheColourModel) {
  // One row for each colour model. RGB, HSB and HLS have three sliders, so their fourth entry is
  // filler and is not compared; \xB0 is the degree sign in the Windows Western code page.
  struct Case {
    short model;
    short rows;
    const char *names[4];
    short max[4];
    const char *units[4];
  } cases[] = {
      {PAL_MODEL_RGB, 3, {"R", "G", "B", ""}, {255, 255, 255, 0}, {"", "", "", ""}},
      {PAL_MODEL_HSB, 3, {"H", "S", "B", ""}, {359, 100, 100, 0}, {"\xB0", "%", "%", ""}},
      {PAL_MODEL_HLS, 3, {"H", "L", "S", ""}, {359, 100, 100, 0}, {"\xB0", "%", "%", ""}},
      {PAL_MODEL_CMYK, 4, {"C", "M", "Y", "K"}, {100, 100, 100, 100}, {"%", "%", "%", "%"}},
  };
  for (const Case &c : cases) {
    Open(0, c.model);
    // The sum mirrors the model: for RGB it sends HLS and for HLS it sends RGB. In those cases the
    // next command really has to change the rows, rather than find them as the window opened.
    SendMessage(PalState.window, WM_COMMAND, PAL_MODEL_RGB + PAL_MODEL_HLS - c.model, 0);
    SendMessage(PalState.window, WM_COMMAND, (WPARAM)c.model, 0);
    EXPECT_EQ(PalState.sliderRows, c.rows) << c.model;
    for (short i = 0; i < 4; i++) {
      // Rows beyond the model's count must be hidden, not merely blank: the fourth slider and its
      // edit field show for CMYK alone.
      EXPECT_EQ((BOOL)(i < c.rows), Visible((WORD)(PAL_ID_SLIDER + i))) << c.model << " row " << i;
      EXPECT_EQ((BOOL)(i < c.rows), Visible((WORD)(PAL_ID_EDITS + i))) << c.model << " row " << i;
      if (i >= c.rows)
        continue;
      // The names have ids from 131 and the units from 141, one a row, alongside the sliders and
      // edit fields.
      EXPECT_EQ(Text((WORD)(131 + i)), c.names[i]) << c.model << " row " << i;
      EXPECT_EQ(Text((WORD)(141 + i)), c.units[i]) << c.model << " row " << i;
      EXPECT_FALSE(Text((WORD)(PAL_ID_EDITS + i)).empty()) << c.model << " row " << i;
      // The high word of the range is its upper end: 359 for a hue, 255 for an RGB channel.
      EXPECT_EQ(HIWORD(GETSLIDERRANGE(GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + i)))), (WORD)c.max[i]);
    }
  }
}

TEST_F(PalWinTest, TypedValuesSetTheTargetAndOutOfRangeBeeps) {
  Open(0, PAL_MODEL_HSB);
  DWORD before = 0;
  ColorAccessFgBg(COLOR_GET_FG, &before);
  // Taking the beeps empties the list, so the count below belongs to the typed value alone.
  lvt::TakeBeeps();
  // Setting the text makes the edit control send its change notice, so the window handles it as if
  // the user had typed it.
  SetDlgItemText(PalState.window, PAL_ID_EDITS, "360");
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "360 is beyond the hue's 359";
  DWORD after = 0;
  ColorAccessFgBg(COLOR_GET_FG, &after);
  EXPECT_EQ(after, before) << "the colour stays";

  Open(0, PAL_MODEL_RGB);
  lvt::TakeBeeps();
  // The fields are set one after another and each change takes effect at once; after the third the
  // colour is the full (10, 200, 30).
  const char *values[3] = {"10", "200", "30"};
  for (short i = 0; i < 3; i++)
    SetDlgItemText(PalState.window, (WORD)(PAL_ID_EDITS + i), values[i]);
  ColorAccessFgBg(COLOR_GET_FG, &after);
  EXPECT_EQ(after, (DWORD)RGB(10, 200, 30));
  EXPECT_EQ(GETSLIDERPOS(GetDlgItem(PalState.window, PAL_ID_SLIDER + 1), 0), 200) << "the slider follows";
  EXPECT_TRUE(lvt::TakeBeeps().empty());
  // Text that is no number is treated like a value out of range and beeps once.
  SetDlgItemText(PalState.window, PAL_ID_EDITS, "x");
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
}

TEST_F(PalWinTest, BlackAndWhiteHidesTheWindow) {
  Open(0, PAL_MODEL_RGB);
  // Black and white hides the window but keeps it: the call returns 1 and the handle stays valid,
  // so the next colour type can show it again. After PalDestroyWindow the same call returns 0.
  EXPECT_EQ(PalSetImageType(DOC_BW, 0), 1);
  EXPECT_FALSE(IsWindowVisible(PalState.window));
  EXPECT_EQ(PalState.palClass, PAL_CLASS_NONE);
  EXPECT_EQ(PalSetImageType(DOC_RGB, 0), 1);
  EXPECT_TRUE(IsWindowVisible(PalState.window));
  PalDestroyWindow();
  EXPECT_EQ(PalSetImageType(DOC_RGB, 0), 0) << "closed";
}

TEST_F(PalWinTest, MiniBarWithTheCustomTargetInTheLastLayoutSetsTheForeground) {
  Open(3, PAL_MODEL_RGB);
  ASSERT_TRUE(PalState.miniBar);
  RibbonEyedropOptions.target = PAL_TARGET_CUSTOM;
  // Noted before the pick, to show that the colour goes to the foreground instead of the custom
  // slot the target names.
  const DWORD custom = PalCustomCurrentColor();
  PalMiniBarPick(RGB(1, 2, 3), FALSE);
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  EXPECT_EQ(fg, (DWORD)RGB(1, 2, 3));
  EXPECT_EQ(PalCustomCurrentColor(), custom);
  // TRUE stands for a held Shift key, which sends the pick to the background.
  PalMiniBarPick(RGB(4, 5, 6), TRUE);
  DWORD bg = 0;
  ColorAccessFgBg(COLOR_GET_BG, &bg);
  EXPECT_EQ(bg, (DWORD)RGB(4, 5, 6)) << "Shift exchanges foreground and background";
}

/* Whether the target's black triangle sits under the point: a few rows
 * below a swatch or strip cell, in its middle column or beside it. */
bool MarkerAt(HWND page, int x, int top) {
  // Pending paint messages have to run first, or the pixels read would still show the previous
  // target.
  lvt::RunUntilIdle();
  // Six rows by three columns around the point, so the triangle may sit a pixel to either side.
  // One pure black pixel is enough.
  for (int dy = 0; dy < 6; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if (lvt::PixelAt(page, x + dx, top + dy) == RGB(0, 0, 0))
        return true;
  return false;
}

// Gives the control's rectangle in the window's client coordinates. The RECT is passed as two
// POINTs, so both corners are converted in one call.
RECT ItemRect(HWND window, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(window, id), &r);
  MapWindowPoints(0, window, (POINT *)&r, 2);
  return r;
}

/* The window's target combo and a custom colour clicked in its strip
 * reach the eyedropper's ribbon page, whose triangle moves to the new
 * target and leaves the old one. */
TEST_F(PalWinTest, TheEyedropperPageFollowsTheTargetAndTheCustomPick) {
  // The custom colours are global. They are copied here and put back at the end of the test, since
  // the steps change the current cell.
  const CustomColorSetRec kept = CustomColorSet;
  CustomColorSet.count = 4, CustomColorSet.current = 1;
  AppInitToolDefaults();
  ToolPaletteBuildClasses();
  // The eyedropper has to be the current tool before the ribbon is created, so that the ribbon
  // opens with that tool's page. The class table must be built before its entry can be pointed at
  // the slot.
  const short slot = ToolSlotOfId(TOOL_EYEDROPPER);
  ToolCurrent.toolClass = ToolClassOfSlot(slot);
  ToolClassTable[ToolCurrent.toolClass].current = slot;
  ToolCurrent.tool = TOOL_EYEDROPPER;
  ToolLoadSlot();
  ASSERT_EQ(RibbonCreate(frame_, TRUE), 1);
  RibbonShow();
  HWND page = RibbonState.window;
  Open(0, PAL_MODEL_RGB);
  /* Away from the ribbon, wherever an earlier opening left it. */
  SetWindowPos(PalState.window, 0, 0, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const RECT fg = ItemRect(page, 112), bg = ItemRect(page, 111), strip = ItemRect(page, 113);
  // The strip shows four cells, as set in count above. If it were 98 pixels wide, a cell would
  // take 25, and the middle of cell 1 would lie 25 + 13 = 38 from the left edge.
  const int cell = (strip.right - strip.left + 2) / 4, under = fg.bottom + 3;
  auto cellX = [&](int k) { return strip.left + cell * k + (cell + 1) / 2; };
  const int fgX = (fg.left + fg.right) / 2, bgX = bg.left + (bg.right - bg.left) / 4;
  // SetUp chose the foreground as target, so the triangle starts there; the first step relies on
  // it.
  ASSERT_TRUE(MarkerAt(page, fgX, under));
  HWND combo = GetDlgItem(PalState.window, PAL_ID_TARGET);
  auto choose = [&](int target) {
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand as a click
    // would cause it. The target's value serves as the combo's index.
    SendMessage(combo, CB_SETCURSEL, (WPARAM)target, 0);
    SendMessage(PalState.window, WM_COMMAND, PAL_ID_TARGET, MAKELONG(combo, CBN_SELCHANGE));
  };
  // Clicks the middle of cell k. With a strip 80 pixels wide and 4 colours a cell is 20 wide, and
  // k = 3 is clicked at x = 70.
  auto pickCustom = [&](int k) {
    HWND well = GetDlgItem(PalState.window, PAL_ID_STRIP);
    RECT r;
    GetClientRect(well, &r);
    const int w = r.right / CustomColorSet.count;
    SendMessage(well, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(k * w + w / 2, 2));
    SendMessage(well, WM_LBUTTONUP, 0, MAKELONG(k * w + w / 2, 2));
  };
  // The steps build on one another: where the triangle was is where the step before left it, so
  // they cannot be reordered on their own. The last one goes back to the foreground while the
  // current custom colour stays 3.
  const struct {
    std::function<void()> act;
    short target, current;
    int x;   /* where the triangle is now */
    int was; /* where it was */
  } steps[] = {
      {[&] { choose(PAL_TARGET_BG); }, PAL_TARGET_BG, 1, bgX, fgX},
      {[&] { choose(PAL_TARGET_CUSTOM); }, PAL_TARGET_CUSTOM, 1, cellX(1), bgX},
      {[&] { pickCustom(3); }, PAL_TARGET_CUSTOM, 3, cellX(3), cellX(1)},
      {[&] { choose(PAL_TARGET_FG); }, PAL_TARGET_FG, 3, fgX, cellX(3)},
  };
  int n = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    s.act();
    EXPECT_EQ(RibbonEyedropOptions.target, s.target);
    EXPECT_EQ(CustomColorSet.current, s.current);
    EXPECT_TRUE(MarkerAt(page, s.x, under));
    EXPECT_FALSE(MarkerAt(page, s.was, under)) << "the old triangle is gone";
  }
  // With the ribbon gone the combo must still set the target, without a page to redraw.
  RibbonDestroy();
  choose(PAL_TARGET_BG);
  EXPECT_EQ(RibbonEyedropOptions.target, PAL_TARGET_BG) << "without the page the window works alone";
  CustomColorSet = kept;
}

TEST_F(PalWinTest, StoredCmykModelComesBackAsRgb) {
  // The model is stored as CMYK and must not come back as such. The layout beside it is read as it
  // stands, so the replacement touches the model alone.
  UsePrivate("[UI]\r\nCPCModel=454\r\nCPLayout=2\r\n");
  const IniScreenFacts screen = {1024, 768, 32, 4};
  IniReadUiSettings(&screen);
  EXPECT_EQ(ColorSettings.paletteModel, PAL_MODEL_RGB);
  EXPECT_EQ(ColorSettings.paletteLayout, 2);
}

TEST_F(PalWinTest, RampsOfZeroAndOnePixelDivideByNothing) {
  HDC dc = GetDC(0);
  EXPECT_EQ(ColorDrawRamp(dc, 10, 5, 5, 0, 0, 0xFFFFFF, FALSE), 1) << "n = 0 draws nothing";
  EXPECT_EQ(ColorDrawRamp(dc, 10, 5, 5, 0, 0, 0xFFFFFF, TRUE), 1);
  // Differs from the first call just in the 4 after the 10, and is refused with -67 instead of
  // drawing nothing and returning 1.
  EXPECT_EQ(ColorDrawRamp(dc, 10, 4, 5, 0, 0, 0xFFFFFF, FALSE), -67);
  ReleaseDC(0, dc);
  // The values follow position * 255 / (width - 1) rounded down, and one pixel would make the
  // divisor 0, so it gets 0 directly. For three pixels the middle one is 255 / 2 = 127.
  EXPECT_EQ(PalGrayStripValue(0, 1), 0) << "one pixel: one value";
  EXPECT_EQ(PalGrayStripValue(0, 256), 0);
  EXPECT_EQ(PalGrayStripValue(255, 256), 255);
  EXPECT_EQ(PalGrayStripValue(1, 3), 127);
}

} // namespace

namespace {

/* The whole image's bytes, rows of width x bytes a pixel. */
std::vector<BYTE> Pixels(short image) {
  short w = 0, h = 0, bpp = 0;
  // The third value counts bytes a pixel here, not bits; it sizes the vector and the row stride,
  // which has no padding.
  BufGetSize(image, &w, &h, &bpp);
  std::vector<BYTE> out((size_t)w * h * bpp);
  BufReadRectStride(image, 0, 0, w, h, out.data(), (WORD)(w * bpp));
  return out;
}

short PaletteImage() {
  DOCRECORD d;
  // The document number is tested before the copy, and the record is read just when the copy
  // succeeded; otherwise the answer is 0. Calling this afresh at each use gives the image the
  // document has at that moment.
  return PalState.docs[0] > 0 && DocCopyRecord(PalState.docs[0], &d) ? d.image : (short)0;
}

TEST_F(PalWinTest, DefaultGeneratesTheSpectrumAgainAndUndoSwapsItBack) {
  Open(0, PAL_MODEL_RGB);
  ASSERT_GT(PaletteImage(), 0);
  short w = 0, h = 0, bpp = 0;
  BufGetSize(PaletteImage(), &w, &h, &bpp);
  // Built at the size of the palette's own image, since the bytes are compared one for one.
  const short spectrum = TuneBuildSpectrumImage(0, w, h, FALSE);
  ASSERT_GT(spectrum, 0);
  const std::vector<BYTE> want = Pixels(spectrum);
  BufFree(spectrum);
  EXPECT_EQ(Pixels(PaletteImage()), want) << "the RGB palette starts as the spectrum";

  const BYTE red[3] = {255, 0, 0};
  // Painted red and marked as modified, so that Default has both something to replace and a flag
  // to clear.
  ColorFillImage(0, PaletteImage(), DOC_RGB, 0, red);
  WORD modified = 1;
  BufTag(PaletteImage(), 1, &modified);
  const std::vector<BYTE> painted = Pixels(PaletteImage());
  // SetUp left undo disabled; the command needs a state in which it can record a step.
  UndoRec.state = UNDO_EMPTY;
  ASSERT_EQ(PalHandleCommand(480, 0), 1);
  EXPECT_EQ(Pixels(PaletteImage()), want);
  // Starts at 1, so the 0 must have been read from the image.
  WORD tag = 1;
  BufTag(PaletteImage(), 2, &tag);
  EXPECT_EQ(tag, 0) << "Default leaves the image unmodified";
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  // The undo step carries the number of the command that made it.
  EXPECT_EQ(UndoRec.label, 480);
  // The same message undoes and redoes: it exchanges the saved image with the current one, so
  // sending it twice returns to the spectrum.
  UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  EXPECT_EQ(Pixels(PaletteImage()), painted) << "undo";
  UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  EXPECT_EQ(Pixels(PaletteImage()), want) << "undo again";
  // Discarding ends the step and leaves saved at 0, so no image is held for undo any longer.
  UndoRec.ownerProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
  EXPECT_EQ(UndoRec.saved, 0);
}

TEST_F(PalWinTest, UnsavedPaletteImagesAreAskedAbout) {
  Open(0, PAL_MODEL_RGB);
  ASSERT_GT(PaletteImage(), 0);
  Shown().clear();
  EXPECT_TRUE(PalQuerySaveChanges(0, 0));
  EXPECT_TRUE(Shown().empty()) << "nothing modified, nothing asked";
  WORD modified = 1;
  BufTag(PaletteImage(), 1, &modified);
  struct Case {
    // No gives up the changes and lets the caller go on, while Cancel tells it to stop. The image
    // stays modified after No, which is why the second case is asked again.
    short answer;
    BOOL result;
  } cases[] = {{IDNO, TRUE}, {IDCANCEL, FALSE}};
  for (const Case &c : cases) {
    Shown().clear();
    BoxAnswer() = c.answer;
    EXPECT_EQ(PalQuerySaveChanges(PAL_CLASS_RGB, 0), c.result);
    EXPECT_EQ(LastBoxText(), "Save current editing [Untitled RGB Color Palette]?");
  }
  Shown().clear();
  // The RGB image is still modified here, so the silence comes from the class asked for, not from
  // a cleared flag.
  EXPECT_TRUE(PalQuerySaveChanges(PAL_CLASS_GRAY, 0)) << "another class is not asked about";
  EXPECT_TRUE(Shown().empty());
}

} // namespace
