/* The Color Palette window: its slider rows for each class and colour
 * model, typed values out of range, the types that hide it, the mini
 * bar's target in the last layout, and the ramp and gray strip at zero
 * and one pixel wide. */
#include "viewfixture.h"

#include "color.h"
#include "colorsettings.h"
#include "doc.h"
#include "inisettings.h"
#include "kvui.h"
#include "palwin.h"
#include "toolopts.h"
#include "undo.h"
#include "uisettings.h"

#include <lvtest/desktop.h>

#include <string>

namespace {

class PalWinTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    ColorState = ColorStateRec{};
    ColorStateInit();
    RibbonEyedropOptions.target = PAL_TARGET_FG;
    UndoRec = UNDORECORD{};
    UndoRec.state = UNDO_DISABLED;
  }
  void TearDown() override {
    PalDestroyWindow();
    PalFreeResources(TRUE);
    ColorSettings.paletteLayout = 0;
    ColorSettings.paletteModel = PAL_MODEL_RGB;
    ViewFrameTest::TearDown();
  }
  void Open(short layout, short model) {
    PalDestroyWindow();
    ColorSettings.paletteLayout = layout;
    ColorSettings.paletteModel = model;
    PalToggleWindow();
    ASSERT_TRUE(PalWindowExists());
  }
  std::string Text(WORD id) const {
    char text[32] = "";
    GetDlgItemText(PalState.window, id, text, sizeof text);
    return text;
  }
  BOOL Shown(WORD id) const { return IsWindowVisible(GetDlgItem(PalState.window, id)); }
};

TEST_F(PalWinTest, SliderRowsFollowTheColourModel) {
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
    EXPECT_EQ(PalState.sliderRows, c.rows) << c.model;
    for (short i = 0; i < 4; i++) {
      EXPECT_EQ((BOOL)(i < c.rows), Shown((WORD)(PAL_ID_SLIDER + i))) << c.model << " row " << i;
      EXPECT_EQ((BOOL)(i < c.rows), Shown((WORD)(PAL_ID_EDITS + i))) << c.model << " row " << i;
      if (i >= c.rows)
        continue;
      EXPECT_EQ(Text((WORD)(131 + i)), c.names[i]) << c.model << " row " << i;
      EXPECT_EQ(Text((WORD)(141 + i)), c.units[i]) << c.model << " row " << i;
      EXPECT_EQ(HIWORD(GETSLIDERRANGE(GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + i)))), (WORD)c.max[i]);
    }
  }
}

TEST_F(PalWinTest, TypedValuesSetTheTargetAndOutOfRangeBeeps) {
  Open(0, PAL_MODEL_HSB);
  DWORD before = 0;
  ColorAccessFgBg(COLOR_GET_FG, &before);
  lvt::TakeBeeps();
  SetDlgItemText(PalState.window, PAL_ID_EDITS, "360");
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "360 is beyond the hue's 359";
  DWORD after = 0;
  ColorAccessFgBg(COLOR_GET_FG, &after);
  EXPECT_EQ(after, before) << "the colour stays";

  Open(0, PAL_MODEL_RGB);
  lvt::TakeBeeps();
  const char *values[3] = {"10", "200", "30"};
  for (short i = 0; i < 3; i++)
    SetDlgItemText(PalState.window, (WORD)(PAL_ID_EDITS + i), values[i]);
  ColorAccessFgBg(COLOR_GET_FG, &after);
  EXPECT_EQ(after, (DWORD)RGB(10, 200, 30));
  EXPECT_EQ(GETSLIDERPOS(GetDlgItem(PalState.window, PAL_ID_SLIDER + 1), 0), 200) << "the slider follows";
  EXPECT_TRUE(lvt::TakeBeeps().empty());
  SetDlgItemText(PalState.window, PAL_ID_EDITS, "x");
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
}

TEST_F(PalWinTest, BlackAndWhiteHidesTheWindow) {
  Open(0, PAL_MODEL_RGB);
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
  const DWORD custom = PalCustomCurrentColor();
  PalMiniBarPick(RGB(1, 2, 3), FALSE);
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  EXPECT_EQ(fg, (DWORD)RGB(1, 2, 3));
  EXPECT_EQ(PalCustomCurrentColor(), custom);
  PalMiniBarPick(RGB(4, 5, 6), TRUE);
  DWORD bg = 0;
  ColorAccessFgBg(COLOR_GET_BG, &bg);
  EXPECT_EQ(bg, (DWORD)RGB(4, 5, 6)) << "Shift exchanges foreground and background";
}

TEST_F(PalWinTest, StoredCmykModelComesBackAsRgb) {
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
  EXPECT_EQ(ColorDrawRamp(dc, 10, 4, 5, 0, 0, 0xFFFFFF, FALSE), -67);
  ReleaseDC(0, dc);
  EXPECT_EQ(PalGrayStripValue(0, 1), 0) << "one pixel: one value";
  EXPECT_EQ(PalGrayStripValue(0, 256), 0);
  EXPECT_EQ(PalGrayStripValue(255, 256), 255);
  EXPECT_EQ(PalGrayStripValue(1, 3), 127);
}

} // namespace
