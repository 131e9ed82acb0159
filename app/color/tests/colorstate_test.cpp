/* The current colours: every ColorAccessFgBg operation, the derived
 * forms, the custom colours, the registered wells and their cells, the
 * foreground and background window's icons, and the fill helpers. */
#include "shellfixture.h"
#include "renderfixture.h"

#include "color.h"
#include "doc.h"

#include <lvtest/desktop.h>

#include <cstring>

namespace {

// ColorState is zeroed and the settings are given a blue foreground and a white background before
// ColorStateInit, which takes the start colours from them; the tests count on blue and white.
// Windows handed to Keep are destroyed before the base fixture is torn down.
class ColorStateTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ColorState = ColorStateRec{};
    ColorSettings.fg[0] = 0, ColorSettings.fg[1] = 0, ColorSettings.fg[2] = 255;
    ColorSettings.bg[0] = ColorSettings.bg[1] = ColorSettings.bg[2] = 255;
    ColorStateInit();
  }
  void TearDown() override {
    for (HWND w : made_)
      DestroyWindow(w);
    ShellTest::TearDown();
  }
  // Registers a window for TearDown, so it goes away even when an ASSERT leaves the test early. A
  // test may still destroy it itself, since DestroyWindow on a dead handle merely fails.
  HWND Keep(HWND w) {
    made_.push_back(w);
    return w;
  }
  std::vector<HWND> made_;
};

// LOGPALETTE declares room for one entry only, so a local struct of the same layout carries three.
// The caller deletes the palette.
HPALETTE ThreeEntries() {
  struct {
    WORD version, count;
    PALETTEENTRY e[3];
  } lp = {0x300, 3, {{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 0, 0, 0}}};
  return CreatePalette((const LOGPALETTE *)&lp);
}

TEST_F(ColorStateTest, EachOperationReadsOrWritesItsForm) {
  ASSERT_TRUE(StartColourManagement());
  BYTE r = 0, g = 0, b = 0, rgb[3] = {}, gray = 0, cmyk[4] = {};
  DWORD packed = 0;
  ColorAccessFgBg(COLOR_SET_FG_RGB, 12, 34, 56, 0);
  // A COLORREF keeps red in the low byte: 12, 34, 56 are 0x0C, 0x22, 0x38.
  EXPECT_EQ(ColorState.fg, 0x0038220Cu);
  // The byte forms write through each pointer given, the single channels as well as the triple in
  // the last argument, and skip those that are 0.
  ColorAccessFgBg(COLOR_GET_FG_BYTES, (LPARAM)&r, (LPARAM)&g, 0, (LPARAM)rgb);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(g, 34);
  EXPECT_EQ(b, 0) << "no pointer, nothing written";
  EXPECT_EQ(rgb[2], 56);
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00010203);
  ColorAccessFgBg(COLOR_GET_BG, 0, 0, 0, (LPARAM)&packed);
  EXPECT_EQ(packed, 0x00010203u);
  ColorAccessFgBg(COLOR_SET_BG_RGB, 7, 8, 9, 0);
  ColorAccessFgBg(COLOR_GET_BG_BYTES, 0, 0, 0, (LPARAM)rgb);
  EXPECT_EQ(rgb[0], 7);
  ColorAccessFgBg(COLOR_SET_FG_GRAY, 99, 0, 0, 0);
  EXPECT_EQ(ColorState.fg, 0x00636363u);
  ColorAccessFgBg(COLOR_GET_FG_GRAY, (LPARAM)&gray, 0, 0, 0);
  EXPECT_EQ(gray, 99);
  ColorAccessFgBg(COLOR_SET_BG_GRAY, 1, 0, 0, 0);
  ColorAccessFgBg(COLOR_GET_BG_GRAY, 0, 0, 0, (LPARAM)&gray);
  EXPECT_EQ(gray, 1);
  ColorAccessFgBg(COLOR_GET_FG_BW, (LPARAM)&gray, 0, 0, 0);
  EXPECT_EQ(gray, 0) << "99 is below 128";
  ColorAccessFgBg(COLOR_SET_BG_GRAY, 128, 0, 0, 0);
  ColorAccessFgBg(COLOR_GET_BG_BW, 0, 0, 0, (LPARAM)&gray);
  EXPECT_EQ(gray, 255);

  HPALETTE palette = ThreeEntries();
  WORD index = 77;
  ColorAccessFgBg(COLOR_SET_FG_ENTRY, (LPARAM)palette, 1, 0, 0);
  // Entry 1 is 200, 100, 50, that is 0xC8, 0x64, 0x32, with red lowest.
  EXPECT_EQ(ColorState.fg, 0x003264C8u);
  ColorAccessFgBg(COLOR_GET_FG_INDEX, (LPARAM)palette, (LPARAM)&index, 0, 0);
  EXPECT_EQ(index, 1);
  ColorAccessFgBg(COLOR_SET_BG_ENTRY, (LPARAM)palette, 0, 0, 0);
  ColorAccessFgBg(COLOR_GET_BG_INDEX, (LPARAM)palette, 0, 0, (LPARAM)&index);
  EXPECT_EQ(index, 0);
  index = 77;
  ColorAccessFgBg(COLOR_GET_BG_INDEX, 0, (LPARAM)&index, 0, 0);
  EXPECT_EQ(index, 77) << "no palette, nothing written";
  /* An index outside the palette leaves the colour. */
  ColorAccessFgBg(COLOR_SET_FG_ENTRY, (LPARAM)palette, 3, 0, 0);
  // Index 3 above is the first one past a palette of three. The background keeps entry 0, which is
  // 10, 20, 30 or 0x001E140A.
  ColorAccessFgBg(COLOR_SET_BG_ENTRY, (LPARAM)palette, 200, 0, 0);
  EXPECT_EQ(ColorState.fg, 0x003264C8u);
  EXPECT_EQ(ColorState.bg, 0x001E140Au);
  DeleteObject(palette);

  // As a COLORREF this is red 0, green 128, blue 255, the same bytes as in the array below.
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00FF8000);
  ColorAccessFgBg(COLOR_GET_FG_CMYK, 0, 0, 0, (LPARAM)cmyk);
  BYTE expect[4];
  const BYTE orange[3] = {0, 128, 255};
  ColorRgbToCmykBytes(expect, orange);
  EXPECT_EQ(0, std::memcmp(cmyk, expect, 4));
  ColorAccessFgBg(COLOR_SET_BG_CMYK, 0, 0, 0, (LPARAM)cmyk);
  BYTE back[3];
  ColorCmykToRgbBytes(cmyk, back);
  // The expected value is the CMYK bytes converted back, not the colour started from, because the
  // way through CMYK need not return the same RGB.
  EXPECT_EQ(ColorState.bg, RGB(back[0], back[1], back[2]));
  packed = 5;
  ColorAccessFgBg(99, 0, 0, 0, (LPARAM)&packed);
  EXPECT_EQ(packed, 5u) << "an unknown operation does nothing";
}

TEST_F(ColorStateTest, GrayTruncatesAndCustomColoursTakeWhatIsReplaced) {
  const struct {
    // The results fit the weights 0.299, 0.587 and 0.114 with the fraction dropped: green and blue
    // together make 255 * 0.701 = 178.755 and give 178. Equal channels must come out as
    // themselves, even at 1 and 255.
    BYTE rgb[3];
    BYTE gray;
  } grays[] = {{{1, 1, 1}, 1}, {{255, 255, 255}, 255}, {{0, 0, 255}, 29}, {{255, 0, 0}, 76}, {{0, 255, 255}, 178}};
  for (const auto &c : grays) {
    // Starts at a value that no case expects, so a call that writes nothing is noticed.
    BYTE g = 9;
    EXPECT_EQ(ColorRgbToGray(c.rgb, &g, 0, nullptr), 1);
    EXPECT_EQ(g, c.gray);
  }
  EXPECT_EQ(ColorRgbToGray(nullptr, nullptr, 0, nullptr), 0);

  DWORD custom[COLOR_CUSTOM_COUNT];
  WORD count = 0;
  ColorAccessFgBg(COLOR_GET_CUSTOM, (LPARAM)&count, 0, 0, (LPARAM)custom);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(custom[2], 0x00FF0000u) << "blue";
  /* Blue (the start foreground) is a custom colour already. */
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00123456);
  EXPECT_EQ(0, std::memcmp(custom, ColorState.custom, sizeof custom));
  // The colour being replaced, 0x00123456, is not in the list yet. The list moves down by one,
  // losing its first entry, and the newcomer takes the last place.
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00000001);
  EXPECT_EQ(ColorState.custom[0], 0x00FFFFFFu) << "black dropped";
  EXPECT_EQ(ColorState.custom[7], 0x00123456u);
  // While this is set the foreground still changes, but 0x00000001, the colour replaced, does not
  // enter the list.
  ColorState.pushSuppressed = 1;
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00000002);
  EXPECT_EQ(ColorState.custom[7], 0x00123456u) << "suppressed";
  const DWORD mine[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The count has to be exactly 8; with 7 the list is left alone altogether, not filled in part.
  ColorAccessFgBg(COLOR_SET_CUSTOM, 7, 0, 0, (LPARAM)mine);
  EXPECT_EQ(ColorState.custom[0], 0x00FFFFFFu) << "a count other than 8";
  ColorAccessFgBg(COLOR_SET_CUSTOM, 8, 0, 0, (LPARAM)mine);
  EXPECT_EQ(ColorState.custom[7], 8u);
  EXPECT_EQ(ColorSettings.fg[0], 2) << "the settings follow for the exit";
}

/* A dialog-like parent that counts the well notices it gets. */
struct Notices {
  std::vector<std::pair<WPARAM, LPARAM>> got;
  std::vector<short> kinds;
};
// Global because a window procedure has no access to the test object. Each step assigns a fresh
// Notices first, so the counts belong to that step alone.
Notices gNotices;

// ColorState.changeKind is copied while the notice is being delivered, which ties each kind to its
// own notice. wParam is the well's control id, and for a click lParam is the cell.
LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) {
    gNotices.got.push_back({wp, lp});
    gNotices.kinds.push_back(ColorState.changeKind);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// A second test registers the same class again; that call fails and CreateWindow uses the class
// already there.
HWND Parent() {
  WNDCLASS wc{};
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = AppInstance;
  wc.lpszClassName = "ColorTestParent";
  RegisterClass(&wc);
  return CreateWindow("ColorTestParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, 0, 0, AppInstance,
                      nullptr);
}

// A well takes one of sixteen slots when it is created. One that finds them full is not told of
// changes, even when a slot becomes free later.
TEST_F(ColorStateTest, ChangesReachSixteenWellsAndNotTheSeventeenth) {
  ASSERT_EQ(ColorRegisterWellClass(AppInstance), 1);
  HWND parent = Keep(Parent());
  std::vector<HWND> wells;
  // The ids run from 600 to 616, so 615 belongs to the sixteenth well.
  for (int i = 0; i < 17; i++)
    wells.push_back(CreateWindow(COLOR_WELL_CLASS, "", WS_CHILD | WS_VISIBLE, i * 10, 0, 10, 10, parent,
                                 (HMENU)(intptr_t)(600 + i), AppInstance, nullptr));
  gNotices = Notices{};
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00808080);
  ASSERT_EQ(gNotices.got.size(), 16u);
  EXPECT_EQ(gNotices.got.front().first, 600u);
  EXPECT_EQ(gNotices.got.back().first, 615u) << "the 17th well is never told";
  EXPECT_EQ(gNotices.kinds.front(), COLOR_CHANGE_BG);
  gNotices = Notices{};
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00808080);
  EXPECT_EQ(gNotices.kinds.front(), COLOR_CHANGE_FG);
  DestroyWindow(wells[3]);
  gNotices = Notices{};
  ColorNotifyControls(COLOR_CHANGE_CUSTOM);
  EXPECT_EQ(gNotices.got.size(), 15u) << "the freed slot is free, the 17th still unregistered";
  // A new well takes the slot that well 3 gave up, which brings the count back to 16. It is
  // hidden, and hidden wells are told too.
  CreateWindow(COLOR_WELL_CLASS, "", WS_CHILD, 0, 20, 10, 10, parent, (HMENU)700, AppInstance, nullptr);
  gNotices = Notices{};
  ColorNotifyControls(COLOR_CHANGE_CUSTOM);
  EXPECT_EQ(gNotices.got.size(), 16u);
  // The wells go with their parent, and must, before the class is unregistered: UnregisterClass
  // fails while a window of the class exists.
  DestroyWindow(parent);
  ColorUnregisterWellClass(AppInstance);
}

TEST_F(ColorStateTest, WellCellsAndClicks) {
  // The cell is x * count / width, truncated and held to the last cell. With three cells over 100,
  // x = 33 gives 0.99 and cell 0, x = 34 gives 1.02 and cell 1, and x = 100 would give 3 but is
  // held to 2. A width of 0 gives -1.
  const struct {
    short count, x, w, cell;
  } cells[] = {{3, 0, 100, 0}, {3, 33, 100, 0}, {3, 34, 100, 1}, {3, 99, 100, 2}, {3, 100, 100, 2},
               {8, 5, 4, 7},   {8, 3, 4, 6},    {1, 50, 0, -1},  {5, 2, 3, 3}};
  for (const auto &c : cells)
    EXPECT_EQ(ColorWellCellAt(c.count, c.x, c.w), c.cell) << c.count << " " << c.x << " " << c.w;

  ASSERT_EQ(ColorRegisterWellClass(AppInstance), 1);
  HWND parent = Keep(Parent());
  HWND well = CreateWindow(COLOR_WELL_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, parent, (HMENU)650,
                           AppInstance, nullptr);
  const DWORD colors[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  // Nine colours are more than a well holds, and a null list is refused as well; both return 0.
  EXPECT_EQ(ColorWellSetList(well, 9, COLOR_WELL_DISPLAY, colors), 0);
  EXPECT_EQ(ColorWellSetList(well, 3, COLOR_WELL_DISPLAY, nullptr), 0);
  ASSERT_EQ(ColorWellSetList(well, 3, COLOR_WELL_DISPLAY, colors), 1);
  gNotices = Notices{};
  SendMessage(well, WM_LBUTTONDOWN, 0, MAKELPARAM(99, 5));
  ASSERT_EQ(gNotices.got.size(), 1u);
  EXPECT_EQ(gNotices.got[0].first, 650u);
  EXPECT_EQ(gNotices.got[0].second, 2) << "x = 99 of 100 is the last of three cells";
  EXPECT_EQ(gNotices.kinds[0], COLOR_CHANGE_WELL);
  SendMessage(well, WM_MOUSEMOVE, 0, MAKELPARAM(99, 5));

  /* Narrower than its count: no division by zero, the hover and the click
   * take the same cell. */
  HWND narrow = CreateWindow(COLOR_WELL_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 40, 5, 20, parent, (HMENU)651,
                             AppInstance, nullptr);
  const DWORD eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ColorWellSetList(narrow, 8, COLOR_WELL_DISPLAY, eight);
  SendMessage(narrow, WM_MOUSEMOVE, 0, MAKELPARAM(4, 5));
  gNotices = Notices{};
  SendMessage(narrow, WM_LBUTTONDOWN, 0, MAKELPARAM(4, 5));
  ASSERT_EQ(gNotices.got.size(), 1u);
  // Eight cells over a width of 5: 4 * 8 / 5 = 6.4, so cell 6. Some cells of so narrow a well
  // cannot be hit at all.
  EXPECT_EQ(gNotices.got[0].second, 6);
  MoveWindow(narrow, 10, 40, 0, 20, TRUE);
  gNotices = Notices{};
  SendMessage(narrow, WM_MOUSEMOVE, 0, MAKELPARAM(0, 5));
  SendMessage(narrow, WM_LBUTTONDOWN, 0, MAKELPARAM(0, 5));
  EXPECT_TRUE(gNotices.got.empty()) << "a well of no width has no cell";

  WORD style = 0;
  DWORD first = 0;
  EXPECT_EQ(ColorWellGet(well, &style, &first), 1);
  EXPECT_EQ(style, COLOR_WELL_DISPLAY);
  EXPECT_EQ(first, 0x0000FFu);
  // Setting a single colour replaces the whole list of three, as the count of 1 read back below
  // shows.
  EXPECT_EQ(ColorWellSet(well, 1, 0x00ABCDEF), 1);
  short count = 0;
  DWORD all[8];
  EXPECT_EQ(ColorWellGetAll(well, &count, &style, all), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(all[0], 0x00ABCDEFu);
  DestroyWindow(well);
  // The handle is checked first, so calls on a destroyed well return 0.
  EXPECT_EQ(ColorWellSet(well, 1, 0), 0) << "a window that is gone";
  EXPECT_EQ(ColorWellGet(well, nullptr, nullptr), 0);
  DestroyWindow(parent);
  ColorUnregisterWellClass(AppInstance);
}

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK for real clicks; the tests here send that
// message directly.
HWND FbWindow() {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROCFBCOLOR;
  wc.hInstance = AppInstance;
  wc.lpszClassName = "ZW_FBColor";
  RegisterClass(&wc);
  return CreateWindow("ZW_FBColor", "", WS_POPUP | WS_VISIBLE, 40, 40, 64, 57, 0, 0, AppInstance, nullptr);
}

// The middle of one of the window's rectangles, packed as a mouse message's lParam. The layout
// follows PrefsBlock.icon, so it has to be set before the call.
LPARAM Centre(short rect) {
  const RECT &r = ColorFbRects(PrefsBlock.icon != 0)[rect];
  return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The steps build on each other. An icon that sets black or white first saves the colour it
// replaces, unless that is itself black or white, so a second press does not overwrite the saved
// blue. savedFlags records which of the two colours has something to restore.
TEST_F(ColorStateTest, IconsSaveSwapAndRestore) {
  HWND fb = Keep(FbWindow());
  const DWORD blue = 0x00FF0000, white = 0x00FFFFFF, black = 0;
  SendMessage(fb, WM_LBUTTONDOWN, 0, Centre(4));
  EXPECT_EQ(ColorState.fg, black);
  EXPECT_EQ(ColorState.savedFg, blue);
  SendMessage(fb, WM_LBUTTONDOWN, 0, Centre(5));
  EXPECT_EQ(ColorState.fg, white);
  EXPECT_EQ(ColorState.savedFg, blue) << "black is not saved";
  SendMessage(fb, WM_LBUTTONDOWN, MK_SHIFT, Centre(4));
  EXPECT_EQ(ColorState.bg, black) << "with Shift the background";
  EXPECT_EQ(ColorState.savedFlags, COLOR_SAVED_FG) << "white is not saved";
  SendMessage(fb, WM_LBUTTONDOWN, 0, Centre(2));
  EXPECT_EQ(ColorState.fg, black);
  EXPECT_EQ(ColorState.bg, white);
  SendMessage(fb, WM_LBUTTONDOWN, 0, Centre(6));
  EXPECT_EQ(ColorState.fg, blue);
  EXPECT_EQ(ColorState.bg, white) << "nothing saved for the background";
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00112233);
  // The double click sets both colours at once, white in front and black behind, and saves both of
  // those replaced: blue again and 0x00112233.
  SendMessage(fb, WM_LBUTTONDBLCLK, 0, Centre(5));
  EXPECT_EQ(ColorState.fg, white);
  EXPECT_EQ(ColorState.bg, black);
  EXPECT_EQ(ColorState.savedBg, 0x00112233u);
  EXPECT_EQ(ColorState.savedFlags, COLOR_SAVED_FG | COLOR_SAVED_BG);
  SendMessage(fb, WM_LBUTTONDOWN, 0, Centre(3));
  EXPECT_EQ(ColorState.fg, black) << "the swap icon";
}

// The first argument picks the colour: 1 the foreground, 2 the background, 0 the one passed last.
// Width, row count and row alignment in bytes follow.
TEST_F(ColorStateTest, FillRowsOfEveryType) {
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00204080);
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00FFFFFF);
  BYTE out[64];
  std::memset(out, 0xAA, sizeof out);
  // Ten pixels of one bit take 2 bytes, padded to 4 by the alignment, so two rows fill 8 bytes and
  // the ninth keeps its 0xAA.
  ASSERT_EQ(ColorFillPixelRows(1, 10, 2, 4, DOC_BW, 0, out, nullptr), 1);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(out[i], 0x00) << "a dark foreground, rows of 4 bytes";
  EXPECT_EQ(out[8], 0xAA);
  // With alignment 1 the rows stay at 2 bytes and two of them end at out[3]; out[4] still holds
  // the 0 of the fill before.
  ASSERT_EQ(ColorFillPixelRows(2, 10, 2, 1, DOC_BW, 0, out, nullptr), 1);
  EXPECT_EQ(out[3], 0xFF) << "rows of 2 bytes";
  EXPECT_EQ(out[4], 0x00);
  ASSERT_EQ(ColorFillPixelRows(1, 3, 2, 4, DOC_RGB, 0, out, nullptr), 1);
  const BYTE rgbRow[12] = {0x80, 0x40, 0x20, 0x80, 0x40, 0x20, 0x80, 0x40, 0x20};
  // Only the 9 pixel bytes of each row are compared; the 3 bytes of padding up to 12 are left
  // open.
  EXPECT_EQ(0, std::memcmp(out, rgbRow, 9));
  EXPECT_EQ(0, std::memcmp(out + 12, rgbRow, 9)) << "row 2 after a stride of 12";
  const BYTE gray = 77;
  ASSERT_EQ(ColorFillPixelRows(0, 2, 1, 1, DOC_GRAY, 0, out, &gray), 1);
  EXPECT_EQ(out[1], 77);
  std::memset(out, 0xAA, sizeof out);
  // Type 7 stands for the types without a rule of their own: four pixels write four bytes.
  ASSERT_EQ(ColorFillPixelRows(1, 4, 1, 1, 7, 0, out, nullptr), 1);
  EXPECT_EQ(out[4], 0xAA) << "one byte a pixel for every 8-bit type";
  EXPECT_EQ(ColorFillPixelRows(1, 0, 1, 1, DOC_RGB, 0, out, nullptr), 0);
}

}  // namespace

namespace {

/* Both layouts drawn: each swatch shows its colour where the other does
 * not cover it; the pictures go beside the test binary. */
TEST_F(ColorStateTest, TheWindowInBothLayouts) {
  // The gamma tables are rebuilt before anything is drawn, since the pixels checked below must
  // have exactly the colours set.
  PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = 100;
  PrefsBuildGammaTables();
  ASSERT_TRUE(RenderScreen(640, 480, 24));
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x000000C0);
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00C08000);
  for (short small : {0, 1}) {
    // Set before the window is created and before ColorFbRects is asked, so that the drawing and
    // the points tested use the same layout.
    PrefsBlock.icon = small;
    HWND fb = FbWindow();
    InvalidateRect(fb, nullptr, TRUE);
    UpdateWindow(fb);
    const RECT *r = ColorFbRects(small);
    EXPECT_EQ(lvt::PixelAt(fb, (r[0].left + r[0].right) / 2, (r[0].top + r[0].bottom) / 2), RGB(0xC0, 0, 0));
    // Taken near the top left corner, clear of the foreground swatch. 0x00C08000 is red 0, green
    // 0x80, blue 0xC0.
    EXPECT_EQ(lvt::PixelAt(fb, r[1].left + 4, r[1].top + 4), RGB(0, 0x80, 0xC0));
    EXPECT_EQ(lvt::PixelAt(fb, r[4].left + r[4].right / 2 - r[4].left / 2, (r[4].top + r[4].bottom) / 2),
              RGB(0, 0, 0)) << "the black icon";
    lvt::SaveWindowPng(fb, small ? "fbcolor-small.png" : "fbcolor-large.png", false);
    DestroyWindow(fb);
  }
  DispFreeDisplay();
}

}  // namespace
