/* The chooser dispatch: which chooser each preference and image type
 * opens, what a cancelled Windows dialog leaves, the image forms, the
 * picker settings in the INI file; and the palette picker's grids played
 * with the mouse on gray, 16-colour and black-and-white images. */
#include "pickfixture.h"

#include "convert.h"
#include "inihelpers.h"
#include "pal.h"

#include <initializer_list>

namespace {

const char kTrue[] = "Color Picker - True Color";
const char kGray[] = "Color Picker - Grayscale (8-bit)";
const char kIdx[] = "Color Picker - Indexed 256-Color (8-bit)";
const char kIdx16[] = "Color Picker - Indexed 16-Color (4-bit)";
const char kBw[] = "Color Picker - Black & White (1-bit)";
// Marks for the test's own seen string, not captions: kWin stands for a dialog whose title lacks
// the "Color Picker - " prefix, kNone for no dialog at all.
const char kWin[] = "windows";
const char kNone[] = "";

struct DispatchCase {
  short picker, type;
  const char *opens;
};
// Preference 1 changes only the RGB and CMYK cases; gray, indexed and black-and-white images keep
// their own pickers. With 5 an RGB or CMYK image opens nothing, while a 16-colour one still gets
// its picker.
const DispatchCase kDispatch[] = {
    {0, DOC_RGB, kTrue},   {0, DOC_GRAY, kGray},  {0, DOC_INDEXED, kIdx}, {0, DOC_BW, kBw},
    {0, DOC_INDEXED16, kIdx16}, {0, DOC_CMYK, kTrue}, {1, DOC_RGB, kWin}, {1, DOC_CMYK, kWin},
    {1, DOC_GRAY, kGray},  {1, DOC_INDEXED, kIdx}, {1, DOC_BW, kBw},      {5, DOC_RGB, kNone},
    {5, DOC_CMYK, kNone},  {5, DOC_INDEXED16, kIdx16}};

TEST_F(PickTest, EachPreferenceAndTypeOpensItsChooserAndCancelChoosesNothing) {
  HPALETTE gray = Palette(256, [](short i) { return RGB(i, i, i); });
  for (const DispatchCase &c : kDispatch) {
    SCOPED_TRACE(testing::Message() << "ColorPicker " << c.picker << " type " << c.type);
    ActiveImage(c.type, c.type == DOC_INDEXED ? gray : 0);
    PrefsBlock.colorPicker = c.picker;
    std::string seen = kNone;
    Play({[&](HWND d) {
      seen = Caption(d).rfind("Color Picker - ", 0) == 0 ? Caption(d) : kWin;
      PressItem(d, IDCANCEL);
    }});
    // The call returns 1 after a cancel as well, so the return value does not tell whether a
    // colour was chosen; PickState.result does, being 0 here with the foreground passed through.
    EXPECT_EQ(PickRunChooser(frame_, c.type, 0, RGB(10, 20, 30), RGB(200, 210, 220), 1, 0), 1);
    EXPECT_EQ(seen, c.opens);
    EXPECT_EQ(PickState.result, 0);
    EXPECT_EQ(PickState.chosenFg, RGB(10, 20, 30));
  }
  PrefsBlock.colorPicker = 1;
  ActiveImage(DOC_RGB);
  Play({[](HWND d) { PressItem(d, IDCANCEL); }});
  DWORD out = 7;
  EXPECT_EQ(PickChooseColor(RGB(1, 2, 3), &out), 0) << "a cancelled Windows dialog chooses nothing";
  EXPECT_EQ(out, 7u);
  ExpectAllPlayed();
}

TEST_F(PickTest, TheWindowsDialogsColourReplacesTheEditedOne) {
  PrefsBlock.colorPicker = 1;
  Play({[](HWND d) { PressItem(d, IDOK); }});
  // The sixth argument says which colour is edited, 1 the foreground and 2 the background, and OK
  // brings the same number back in PickState.result.
  EXPECT_EQ(PickRunChooser(frame_, DOC_RGB, 0, RGB(1, 2, 3), RGB(40, 50, 60), 2, 0), 1);
  EXPECT_EQ(PickState.result, 2);
  EXPECT_EQ(PickState.chosenBg, RGB(40, 50, 60)) << "OK on the initial colour";
  EXPECT_EQ(PickState.chosenFg, RGB(1, 2, 3));
}

// The output starts as 9s, so a 9 in form marks a byte the conversion must leave alone; type 12
// writes none. Gray 18 is the weighted luminance, (10*30 + 20*59 + 30*11) / 100. In the 16-colour
// case entry 6 is (96, 0, 159), one off in red and in blue from the colour asked for.
TEST_F(PickTest, ImageForms) {
  HPALETTE p = Palette(16, [](short i) { return RGB(i * 16, 0, 255 - i * 16); });
  struct {
    DWORD colour;
    short type;
    BYTE form[3];
  } cases[] = {
      {RGB(0, 0, 1), DOC_BW, {1, 9, 9}},       {RGB(0, 0, 0), DOC_BW, {0, 9, 9}},
      {RGB(10, 20, 30), DOC_GRAY, {18, 9, 9}}, {RGB(10, 20, 30), DOC_RGB, {10, 20, 30}},
      {RGB(97, 0, 158), DOC_INDEXED16, {6, 9, 9}}, {RGB(1, 2, 3), 12, {9, 9, 9}},
  };
  for (auto &c : cases) {
    BYTE out[4] = {9, 9, 9, 9};
    PickToImageForm(out, c.colour, c.type, p);
    EXPECT_EQ(out[0], c.form[0]) << "type " << c.type;
    EXPECT_EQ(out[1], c.form[1]);
    EXPECT_EQ(out[2], c.form[2]);
  }
}

// A null string removes the key, which brings out the defaults 204, 1, 362 and 0. Radio 300 and
// cell size 360 fall back to the defaults, as do text and an empty value, and a CMYK flag of -1 is
// read as 1.
TEST_F(PickTest, SettingsReadWithTheirDefaultsAndWriteBackAsNumbers) {
  struct {
    const char *cp0, *cp1, *cp2, *cp3;
    PickSettingsRec read;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {204, 1, 362, 0}},
      {"201", "0", "363", "1", {201, 0, 363, 1}},
      {"300", "7", "360", "-1", {204, 1, 362, 1}},
      {"x", "", "361", "0", {204, 1, 361, 0}},
  };
  for (auto &c : cases) {
    const char *v[4] = {c.cp0, c.cp1, c.cp2, c.cp3};
    char key[4] = "CP0";
    for (int i = 0; i < 4; i++, key[2]++)
      WritePrivateProfileString(IniSectionUi, key, v[i], IniPaths.privateIni);
    PickLoadSettings();
    EXPECT_EQ(PickSettings.radio, c.read.radio);
    EXPECT_EQ(PickSettings.cellMode, c.read.cellMode);
    EXPECT_EQ(PickSettings.cellSize, c.read.cellSize);
    EXPECT_EQ(PickSettings.cmyk, c.read.cmyk);
  }
  PickSettings = PickSettingsRec{203, 0, 361, 1};
  PickSaveSettings();
  char text[16];
  GetPrivateProfileString(IniSectionUi, "CP2", "", text, sizeof text, IniPaths.privateIni);
  EXPECT_STREQ(text, "361");
  GetPrivateProfileString(IniSectionUi, "CP0", "", text, sizeof text, IniPaths.privateIni);
  EXPECT_STREQ(text, "203");
}

// The table agrees with columns as the square root rounded up and rows as count / columns rounded
// up: 10 gives 4 columns and 3 rows, the last row part empty.
TEST(PickGrid, TwoSideBySideSixteenAndTwoHundredFiftySixSquare) {
  struct {
    short count, columns, rows;
  } cases[] = {{2, 2, 1}, {16, 4, 4}, {256, 16, 16}, {10, 4, 3}, {1, 1, 1}};
  for (auto &c : cases) {
    short columns = 0, rows = 0;
    PalSquareGrid(c.count, &columns, &rows);
    EXPECT_EQ(columns, c.columns) << c.count;
    EXPECT_EQ(rows, c.rows) << c.count;
  }
}

/* A click in cell (column, row) of the palette picker's columns x rows
 * grid. */
void ClickCell(HWND d, short columns, short rows, short column, short row) {
  RECT a;
  PickItemRect(d, 351, &a);
  int w = a.right - a.left, h = a.bottom - a.top;
  // The middle of the cell, counted in half cells from the grid's edge. With 16 columns over a
  // width of 256, column 2 gives 5 * 256 / 32 = 40, inside that cell's 32 to 47.
  int x = a.left + (2 * column + 1) * w / (2 * columns), y = a.top + (2 * row + 1) * h / (2 * rows);
  SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
  SendMessage(d, WM_LBUTTONUP, 0, MAKELONG(x, y));
}

// Entries run along the rows from the top left, entry = row * columns + column: column 1 of row 2
// in the 4 x 4 grid is 2 * 4 + 1 = 9.
TEST_F(PickTest, PalettePickerGridsPickTheEntryUnderTheMouse) {
  HPALETTE system16 = ConvMakeSystem16Palette();
  // The fixture's TearDown deletes it, after the documents that use it are gone.
  palettes_.push_back(system16);
  struct {
    short type;
    HPALETTE palette;
    short columns, rows, column, row;
    short entry;
  } cases[] = {
      {DOC_BW, 0, 2, 1, 1, 0, 1},
      {DOC_BW, 0, 2, 1, 0, 0, 0},
      {DOC_INDEXED16, system16, 4, 4, 1, 2, 9},
      {DOC_GRAY, 0, 16, 16, 15, 0, 15},
      {DOC_GRAY, 0, 16, 16, 0, 1, 16},
  };
  int shot = 0;
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " entry " << c.entry);
    ActiveImage(c.type, c.palette);
    Play({[&](HWND d) {
      ClickCell(d, c.columns, c.rows, c.column, c.row);
      UpdateWindow(d);
      lvt::SaveWindowPng(d, "palpick" + std::to_string(shot++) + ".png");
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(PickRunChooser(frame_, c.type, c.palette, RGB(0, 0, 0), RGB(255, 255, 255), 1, 1), 1);
    EXPECT_EQ(PickState.result, 1);
    DWORD want = RGB(c.entry, c.entry, c.entry);
    if (c.type == DOC_BW)
      want = c.entry ? RGB(255, 255, 255) : 0;
    if (c.palette) {
      PALETTEENTRY e;
      GetPaletteEntries(c.palette, (UINT)c.entry, 1, &e);
      want = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    EXPECT_EQ(PickState.chosenFg, want);
    EXPECT_EQ(PickState.chosenFgForm[0], c.entry) << "the image form is the entry";
  }
  ExpectAllPlayed();
}

TEST_F(PickTest, PalettePickerEditsTheWellClickedAndCancelKeepsBoth) {
  ActiveImage(DOC_GRAY);
  Play({[](HWND d) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 113)));
    // Item 113 makes the background the edited colour although the call named the foreground, so
    // the click on entry 2 must change only chosenBg.
    PressItem(d, 113);
    ClickCell(d, 16, 16, 2, 0);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PickRunChooser(frame_, DOC_GRAY, 0, RGB(9, 9, 9), RGB(200, 200, 200), 1, 0), 1);
  EXPECT_EQ(PickState.chosenBg, RGB(2, 2, 2));
  EXPECT_EQ(PickState.chosenFg, RGB(9, 9, 9));

  Play({[](HWND d) {
    ClickCell(d, 16, 16, 2, 0);
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(PickRunChooser(frame_, DOC_GRAY, 0, RGB(9, 9, 9), RGB(200, 200, 200), 1, 0), 1);
  EXPECT_EQ(PickState.result, 0);
  ExpectAllPlayed();
}

} // namespace
