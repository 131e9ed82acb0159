/* The brush pages on the ribbon: each page filled from its tool's record,
 * the enabling by the active image (full tone, indexed, black and white)
 * with the values the indexed class forces, the airbrush's two rows and
 * their lists, the size lock, the eraser's "Erase To:" list by whether the
 * document has a file, the clone page's menu, and the Painting Options
 * float following the page. */
#include "dlgfixture.h"
#include "eyedrop.h"

#include "brushpage.h"
#include "docfixture.h"
#include "kvui.h"
#include "clone.h"
#include "color.h"
#include "paint.h"
#include "palwin.h"
#include "pick.h"
#include "prefsettings.h"
#include "stroke.h"
#include "toolpal.h"
#include "uisettings.h"
#include "viewwnd.h"

#include <string>
#include <vector>

namespace {

class RibbonPagesTest : public DialogTest {
protected:
  // The documents are made after the memory manager starts and deleted before it stops. The colour
  // well class has to be registered before a page that holds such a control, like the
  // eyedropper's, is created.
  void SetUp() override {
    DialogTest::SetUp();
    VmInit();
    docs_ = new TestDocs;
    AppInitToolDefaults();
    UsePrivate("[UI]\n");
    ToolPaletteBuildClasses();
    ColorRegisterWellClass(AppInstance);
    ToolCurrent = ToolCurrentRec{};
    ViewWnd.active = 0;
  }
  // The ribbon is destroyed first, because a window class cannot be unregistered while a window of
  // it still exists. The active view is cleared before the documents it may point into are
  // deleted.
  void TearDown() override {
    RibbonDestroy();
    ColorUnregisterWellClass(AppInstance);
    OptionsFloatHide();
    ViewWnd.active = 0;
    delete docs_;
    VmShutdown();
    DialogTest::TearDown();
  }
  /* The ribbon showing the page of a painting tool. */
  HWND Open(short tool) {
    // Each call throws away the page that was open, so a window handle from an earlier call is
    // dead afterwards.
    RibbonDestroy();
    const short slot = ToolSlotOfId(tool);
    ToolCurrent.toolClass = ToolClassOfSlot(slot);
    ToolClassTable[ToolCurrent.toolClass].current = slot;
    ToolCurrent.tool = tool;
    ToolLoadSlot();
    // A fatal assertion cannot be used in a function that returns a value, so a failure is only
    // recorded here and the callers test the handle they get.
    EXPECT_EQ(RibbonCreate(frame_, TRUE), 1);
    RibbonShow();
    return RibbonState.window;
  }
  // Makes a new document of the type and points the active view at it. An open page is not told: a
  // test either calls this before Open or sends the page WM_MDIACTIVATE afterwards.
  void ActiveOf(short type, short channel = VIEW_CH_COMPOSITE) {
    ViewWnd.active = docs_->Window(docs_->Make(type), channel);
  }
  static BOOL On(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
  static int Count(HWND page, int list) { return (int)SendDlgItemMessage(page, list, CB_GETCOUNT, 0, 0); }
  static std::string Text(HWND page, int id) {
    char t[32] = "";
    GetDlgItemText(page, id, t, sizeof t);
    return t;
  }
  // Setting the text raises the edit's change notification, so the page checks and stores the
  // value at once, as if it had been typed.
  static void Type(HWND page, int id, const char *text) { SetDlgItemText(page, id, text); }
  TestDocs *docs_ = nullptr;
};

// The record is written through its plain word array before the page opens, since the page reads
// it while it is being built. Each row names the word that belongs to a field: word 3 of the
// eraser's record must show up in field 72. The brush width of 24 is the default and not set by
// the table.
TEST_F(RibbonPagesTest, EachPageShowsItsRecord) {
  struct Case {
    short tool;
    int field;
    short word, value;
  } cases[] = {
      {TOOL_PAINTBRUSH, 71, 0, 37}, {TOOL_PAINTBRUSH, 72, 1, 9}, {TOOL_ERASER, 72, 3, 44}, {TOOL_SMUDGE, 73, 3, 12},
      {TOOL_LINE, 72, 1, 7},        {TOOL_CLONE, 73, 2, 66},     {TOOL_LIGHTEN, 71, 0, 15}, {TOOL_DARKEN, 72, 2, 3},
      {TOOL_BLUR, 72, 0, 4},        {TOOL_SHARPEN, 71, 1, 20},
  };
  for (const Case &c : cases) {
    ToolOptionsOf(c.tool)->w[c.word] = c.value;
    HWND page = Open(c.tool);
    ASSERT_NE(page, 0) << c.tool;
    EXPECT_EQ(Text(page, c.field), std::to_string(c.value)) << c.tool;
    EXPECT_EQ(RibbonPageWindow, page);
    EXPECT_EQ(Text(page, 75), "24") << c.tool << ": the brush width";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 75))) << c.tool;
  }
}

// Opens each tool's page on an image of the given class and checks which controls are live. The
// mode list shrinks with the class: 8 entries on RGB and CMYK, 3 on gray. Where an image leaves a
// tool nothing to do, as smudge on indexed, the page still opens but its controls are disabled.
TEST_F(RibbonPagesTest, PagesFollowTheImageClass) {
  struct Case {
    const char *what;
    short tool, type;
    std::vector<int> on, off;
    short modes;  /* entries of list 83, -1 no check */
  } cases[] = {
      {"paintbrush on RGB", TOOL_PAINTBRUSH, DOC_RGB, {71, 83, 105, 75}, {102}, 8},
      {"paintbrush on gray", TOOL_PAINTBRUSH, DOC_GRAY, {71, 83}, {102}, 3},
      {"paintbrush on indexed", TOOL_PAINTBRUSH, DOC_INDEXED, {105, 75}, {71, 151, 83, 121}, 3},
      {"eraser on indexed", TOOL_ERASER, DOC_INDEXED, {105, 83, 101}, {71, 72, 130}, -1},
      {"eraser on black and white", TOOL_ERASER, DOC_BW, {}, {105, 71, 72, 83, 101, 102}, -1},
      {"smudge on RGB", TOOL_SMUDGE, DOC_RGB, {71, 72, 73, 83, 101, 105}, {}, 3},
      {"smudge on indexed", TOOL_SMUDGE, DOC_INDEXED, {}, {71, 72, 73, 83, 101, 105}, -1},
      {"line on CMYK", TOOL_LINE, DOC_CMYK, {71, 73, 83, 102}, {}, 8},
      {"line on black and white", TOOL_LINE, DOC_BW, {}, {71, 83, 102, 105}, 3},
      {"clone on indexed", TOOL_CLONE, DOC_INDEXED, {72, 105}, {71, 73, 83}, 3},
      {"lighten on indexed", TOOL_LIGHTEN, DOC_INDEXED, {}, {71, 72, 105}, -1},
      {"blur on RGB", TOOL_BLUR, DOC_RGB, {71, 72, 83}, {}, 3},
      {"blur on indexed", TOOL_BLUR, DOC_INDEXED, {}, {71, 72, 83}, -1},
  };
  for (const Case &c : cases) {
    // The image is made active before the page opens, so this covers the enabling done at
    // creation; the clone and eyedropper tests cover a change under an open page.
    ActiveOf(c.type);
    HWND page = Open(c.tool);
    ASSERT_NE(page, 0) << c.what;
    for (int id : c.on)
      EXPECT_TRUE(On(page, id)) << c.what << ": " << id << " enabled";
    for (int id : c.off)
      EXPECT_FALSE(On(page, id)) << c.what << ": " << id << " disabled";
    if (c.modes >= 0) {
      EXPECT_EQ(Count(page, 83), c.modes) << c.what;
    }
  }
}

// The forced values overwrite the record itself and no copy of the user's choice is kept. Opacity
// goes from 40 to 100 and the soft edge from 30 to 0, and on returning to RGB the field is enabled
// again but still holds 100.
TEST_F(RibbonPagesTest, IndexedImagesForceTheCloneValuesAndKeepThem) {
  CloneOptions &clone = ToolOptionsOf(TOOL_CLONE)->clone;
  clone.opacity = 40, clone.softEdge = 30, clone.copyMode = 0;
  ActiveOf(DOC_RGB);
  HWND page = Open(TOOL_CLONE);
  EXPECT_EQ(clone.opacity, 40);
  ActiveOf(DOC_INDEXED);
  // This message makes the open page look at the active image again; without it the page would
  // still reflect the RGB one.
  SendMessage(page, WM_MDIACTIVATE, 0, 0);
  EXPECT_EQ(clone.copyMode, 2);
  EXPECT_EQ(clone.opacity, 100);
  EXPECT_EQ(clone.softEdge, 0);
  EXPECT_EQ(Text(page, 71), "100");
  EXPECT_FALSE(On(page, 71));
  ActiveOf(DOC_RGB);
  SendMessage(page, WM_MDIACTIVATE, 0, 0);
  EXPECT_TRUE(On(page, 71));
  EXPECT_EQ(clone.opacity, 100) << "kept on RGB";
}

// Follows a value from typing to the stroke. A number out of range is reported while typing and
// not stored; an empty field is tolerated while typing, since it is a normal step in replacing a
// number, but refused when a stroke is about to begin.
TEST_F(RibbonPagesTest, FieldsStoreOnlyValidValues) {
  HWND page = Open(TOOL_BLUR);
  BlurOptions &blur = ToolOptionsOf(TOOL_BLUR)->blur;
  blur.strength = 3;
  Shown().clear();
  Type(page, 72, "6");
  EXPECT_EQ(blur.strength, 3);
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..5). [M004]");
  Type(page, 72, "5");
  EXPECT_EQ(blur.strength, 5);

  page = Open(TOOL_PAINTBRUSH);
  PaintbrushOptions &brush = ToolOptionsOf(TOOL_PAINTBRUSH)->brush;
  const short opacity = brush.opacity;
  Shown().clear();
  Type(page, 71, "");
  EXPECT_EQ(brush.opacity, opacity) << "an emptied field keeps the value";
  EXPECT_TRUE(Shown().empty()) << "and says nothing while typing";
  EXPECT_EQ(RibbonCheckFieldBeforeStroke(page, 71, 1, 100), 0);
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..100). [M004]");
  Shown().clear();
  EXPECT_FALSE(ToolFieldsChecked) << "the edit asked for the check again";
  // Typing cleared the checked flag, so the press runs the field check again, fails on the empty
  // opacity and starts no drag. The mouse handler still returns 1.
  EXPECT_EQ(PaintbrushToolMouse(page, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5, MAKELONG(5, 5)), 1);
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..100). [M004]") << "the press is refused";
  EXPECT_FALSE(ToolDragActive);

  // The lock is cleared in the record before the page is opened again, so that the page comes up
  // with width and height independent.
  brush.shape = (short)(brush.shape & ~SHAPE_LOCKED);
  page = Open(TOOL_PAINTBRUSH);
  Type(page, 75, "40");
  EXPECT_EQ(brush.width, 40);
  EXPECT_EQ(brush.height, 24) << "unlocked: the height stays";
  // A click on the lock takes the width as the common size: 40 by 24 becomes 40 by 40. From then
  // on a number typed in either field sets both, as the 30 in the height field shows.
  SendMessage(page, WM_COMMAND, 107, MAKELONG(GetDlgItem(page, 107), 1));
  EXPECT_TRUE(brush.shape & SHAPE_LOCKED);
  EXPECT_EQ(brush.height, 40) << "locking copies the width";
  Type(page, 76, "30");
  EXPECT_EQ(brush.width, 30);
  EXPECT_EQ(brush.height, 30);
}

// Each row stores the index of the quantity it edits; here 0 is opacity, 1 the rate of flow and 3
// the spacing. A quantity taken by one row is left out of the other's list, so five become four.
// The button beside a row (131 for the first, 132 for the second) is visible only while that row
// holds the opacity.
TEST_F(RibbonPagesTest, TheAirbrushRowsChooseTheirQuantities) {
  AirbrushOptions &air = ToolOptionsOf(TOOL_AIRBRUSH)->air;
  air.row1 = 0, air.row2 = 3, air.opacity = 50, air.flow = 20, air.spacing = 4;
  ActiveOf(DOC_RGB);
  HWND page = Open(TOOL_AIRBRUSH);
  EXPECT_EQ(Count(page, 81), 4) << "row 2's quantity is not offered in row 1";
  EXPECT_EQ(Text(page, 71), "50");
  EXPECT_EQ(Text(page, 72), "4");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 131)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 132)));

  /* Row 1 takes "Rate of Flow" (entry 1 of its list). */
  SendDlgItemMessage(page, 81, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL does not notify the parent, so the selection change has to be sent by hand for
  // the page to react.
  SendMessage(page, WM_COMMAND, 81, MAKELONG(GetDlgItem(page, 81), CBN_SELCHANGE));
  EXPECT_EQ(air.row1, 1);
  EXPECT_EQ(Text(page, 71), "20");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 131)));
  char entry[32] = "";
  for (int i = 0; i < Count(page, 82); i++) {
    SendDlgItemMessage(page, 82, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)entry);
    EXPECT_STRNE(entry, "Rate of Flow") << "row 2 no longer offers it";
  }
  Shown().clear();
  // The range follows the quantity and not the field: the flow takes 0, while the opacity, typed
  // into the second row below, starts at 1 and refuses it.
  Type(page, 71, "0");
  EXPECT_EQ(air.flow, 0) << "a rate of 0 is accepted";
  /* Row 2 takes "Opacity": after the skipped rate of flow it is entry 0. */
  SendDlgItemMessage(page, 82, CB_SETCURSEL, 0, 0);
  SendMessage(page, WM_COMMAND, 82, MAKELONG(GetDlgItem(page, 82), CBN_SELCHANGE));
  EXPECT_EQ(air.row2, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 132)));
  Shown().clear();
  Type(page, 72, "0");
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..100). [M004]");
  EXPECT_EQ(air.opacity, 50);

  /* The float opens from 103, shows the typed opacity, closes on 573. */
  SendMessage(page, WM_COMMAND, 103, MAKELONG(GetDlgItem(page, 103), 1));
  ASSERT_NE(OptionsFloatWindow(), 0);
  EXPECT_EQ(air.floatShown, 1);
  // The opacity now sits in row 2, and an edit there must reach the open float straight away, not
  // only when the float is opened.
  Type(page, 72, "64");
  EXPECT_EQ(Text(OptionsFloatWindow(), 122), "64");
  SendMessage(OptionsFloatWindow(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  // Queued messages are worked off before the window is looked for, so that a close which is still
  // pending has been carried out.
  lvt::RunUntilIdle();
  EXPECT_EQ(OptionsFloatWindow(), 0);
  EXPECT_EQ(air.floatShown, 0);
  EXPECT_EQ(SendDlgItemMessage(page, 103, KVIBM_GETSTATE2, 0, 0) & 1, 0) << "the button is released";
}

// Hiding the float is what records its place. It is stored relative to the frame's client area, so
// the frame's origin is added again when the screen position is compared.
TEST_F(RibbonPagesTest, TheFloatReopensWhereItWasLeft) {
  // The remembered place is shared between tests, so it is overwritten here to keep an earlier one
  // from deciding where the float first opens.
  ToolOptionsFloatPos = POINT{-1, -1};
  ToolOptionRecord *rec = ToolOptionsOf(TOOL_AIRBRUSH);
  OptionsFloatShow(rec);
  ASSERT_NE(OptionsFloatWindow(), 0);
  RECT r;
  GetWindowRect(OptionsFloatWindow(), &r);
  MoveWindow(OptionsFloatWindow(), 50, 60, r.right - r.left, r.bottom - r.top, TRUE);
  OptionsFloatHide();
  POINT origin = {0, 0};
  ClientToScreen(frame_, &origin);
  EXPECT_EQ(ToolOptionsFloatPos.x, 50) << "kept in the frame's client coordinates";
  EXPECT_EQ(ToolOptionsFloatPos.y, 60);
  OptionsFloatShow(rec);
  GetWindowRect(OptionsFloatWindow(), &r);
  EXPECT_EQ(r.left, 50 + origin.x);
  EXPECT_EQ(r.top, 60 + origin.y);
  OptionsFloatHide();
  // An x of 5000 lies far beyond the frame. The test only asks that the float comes back into
  // reach, not for an exact centre.
  ToolOptionsFloatPos = POINT{5000, 10};
  OptionsFloatShow(rec);
  GetWindowRect(OptionsFloatWindow(), &r);
  EXPECT_LT(r.left, 1000) << "a place outside the frame centres it";
}

// The record asks for entry 3, but without a file the list has just entries 0 to 2. Opening the
// page therefore changes the record as well as the list, and the tool cannot be left with a choice
// that is not on offer.
TEST_F(RibbonPagesTest, TheEraserOffersLastSavedOnlyWithAFile) {
  EraserOptions &eraser = ToolOptionsOf(TOOL_ERASER)->eraser;
  eraser.eraseTo = 3;
  ActiveOf(DOC_RGB);
  HWND page = Open(TOOL_ERASER);
  EXPECT_EQ(Count(page, 83), 3) << "a new image has no file";
  EXPECT_EQ(eraser.eraseTo, 0) << "Last Saved becomes Background Color";
}

// The menu is a view of the record: commands sent to the page change the record, and
// ToolMenuPrepare brings checks and graying into line with it. It can also correct the record, as
// when the pattern source is chosen but there is no pattern.
TEST_F(RibbonPagesTest, TheCloneMenuFollowsItsRecord) {
  CloneOptions &clone = ToolOptionsOf(TOOL_CLONE)->clone;
  clone.align = 1, clone.source = 1, clone.hMirror = 0;
  HWND page = Open(TOOL_CLONE);
  HMENU menu = (HMENU)SendMessage(page, WM_INITMENU, 0, 0);
  (void)menu;
  menu = ToolMenuPrepare(5);
  ASSERT_NE(menu, (HMENU)0);
  EXPECT_EQ(clone.source, 0) << "no pattern: image copy";
  EXPECT_EQ(GetMenuState(menu, 568, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 565, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  SendMessage(page, WM_COMMAND, 561, 0);
  EXPECT_EQ(clone.hMirror, 1);
  // A source point other than the origin is needed to tell the two alignments apart: the first
  // must leave 30, 20 alone, the second must set it to 0, 0.
  CloneSource.source = POINT{30, 20};
  SendMessage(page, WM_COMMAND, 565, 0);
  EXPECT_EQ(CloneSource.source.x, 30) << "aligned by point keeps the source point";
  SendMessage(page, WM_COMMAND, 566, 0);
  EXPECT_EQ(clone.align, 2);
  EXPECT_EQ(CloneSource.source.x, 0) << "aligned by image resets the source point";
  EXPECT_EQ(CloneSource.source.y, 0);
  // Prepared again before the checks are read, since the commands above changed the record after
  // the last call.
  menu = ToolMenuPrepare(5);
  EXPECT_EQ(GetMenuState(menu, 561, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 566, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 564, MF_BYCOMMAND) & MF_CHECKED, 0u);
  for (BOOL block : {FALSE, TRUE}) {
    BrushBlockEnabled = block;
    menu = ToolMenuPrepare(5);
    EXPECT_EQ(GetMenuState(menu, 555, MF_BYCOMMAND) & MF_GRAYED, block ? 0u : (UINT)MF_GRAYED)
        << "Edit Shape follows the brush block";
  }
}

// The area buttons run from 35 to 39, and the button's distance from 35 is the stored sample size,
// so 36 stores 1. On an indexed image only the first stays enabled and the stored 2 falls back to
// 0.
TEST_F(RibbonPagesTest, TheEyedropperPageOffersAreasByImageType) {
  RibbonEyedropOptions.sampleSize = 2, RibbonEyedropOptions.target = 0;
  ActiveOf(DOC_INDEXED);
  HWND page = Open(TOOL_EYEDROPPER);
  ASSERT_NE(page, 0);
  EXPECT_TRUE(On(page, 35));
  for (int id = 36; id <= 39; id++)
    EXPECT_FALSE(On(page, id)) << id;
  EXPECT_EQ(RibbonEyedropOptions.sampleSize, 0) << "indexed images take point samples";
  EXPECT_FALSE(On(page, 81));
  ActiveOf(DOC_GRAY);
  // Gray brings the larger areas back, but the picker list stays disabled. Disabled does not mean
  // empty: it still holds its two entries.
  SendMessage(page, WM_MDIACTIVATE, 0, 0);
  EXPECT_TRUE(On(page, 37));
  EXPECT_FALSE(On(page, 81)) << "the picker list is for RGB and CMYK";
  SendMessage(page, WM_COMMAND, 36, MAKELONG(GetDlgItem(page, 36), 1));
  EXPECT_EQ(RibbonEyedropOptions.sampleSize, 1);
  EXPECT_EQ(Count(page, 81), 2);
  RECT bg;
  GetWindowRect(GetDlgItem(page, 111), &bg);
  // The point lies two pixels below the swatch, on the page itself, so the press goes to the page
  // and not to the control. It is worked out on the screen and then converted to page coordinates.
  POINT at = {(bg.left + bg.right) / 2, bg.bottom + 2};
  ScreenToClient(page, &at);
  SendMessage(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(at.x, at.y));
  EXPECT_EQ(RibbonEyedropOptions.target, 1) << "a press under the background swatch";
}

/* The Custom Colors strip shows the set; a press below a cell makes that
 * custom colour the target, a click on a cell with the foreground as
 * target also sets the foreground, and a refresh follows a changed set. */
TEST_F(RibbonPagesTest, TheEyedropperStripShowsAndTargetsTheCustomColours) {
  // The custom colours are global and later tests rely on them, so the whole set is saved here and
  // put back on the last line.
  const CustomColorSetRec kept = CustomColorSet;
  CustomColorSet.count = 4, CustomColorSet.current = 1;
  const DWORD colours[4] = {RGB(10, 0, 0), RGB(0, 20, 0), RGB(0, 0, 30), RGB(40, 40, 40)};
  std::copy(colours, colours + 4, CustomColorSet.colors);
  RibbonEyedropOptions.target = EYEDROP_TARGET_FG;
  HWND page = Open(TOOL_EYEDROPPER);
  ASSERT_NE(page, 0);
  HWND strip = GetDlgItem(page, 113);
  ASSERT_NE(strip, 0);
  short count = 0;
  DWORD shown[COLOR_WELL_MAX] = {};
  ColorWellGetAll(strip, &count, nullptr, shown);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<DWORD>(shown, shown + 4), std::vector<DWORD>(colours, colours + 4));

  RECT r;
  GetWindowRect(strip, &r);
  const int cell = (r.right - r.left) / 4;
  // With four cells, two cell widths plus half a one is the middle of the third cell, index 2. Two
  // pixels under the strip the press belongs to the page, which has to find the cell from x alone.
  POINT at = {r.left + 2 * cell + cell / 2, r.bottom + 2};
  ScreenToClient(page, &at);
  SendMessage(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(at.x, at.y));
  EXPECT_EQ(RibbonEyedropOptions.target, EYEDROP_TARGET_CUSTOM);
  EXPECT_EQ(CustomColorSet.current, 2) << "the cell above the press";

  // The press below the strip made the custom colour the target, so the foreground is chosen again
  // before the click on a cell is tried.
  RibbonEyedropOptions.target = EYEDROP_TARGET_FG;
  // This click goes to the strip itself, so x and y count from the strip's own corner and need no
  // conversion.
  SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3 * cell + cell / 2, 2));
  EXPECT_EQ(CustomColorSet.current, 3);
  // The mask drops the top byte, which a colour value may use for flags, and leaves the three
  // components to compare.
  EXPECT_EQ(ColorState.fg & 0xFFFFFF, colours[3]) << "the foreground takes the chosen cell";

  CustomColorSet.count = 2;
  // The strip keeps its own copy of the colours, so a changed set shows only after this call. It
  // is called once more below with the ribbon destroyed, when there is no strip to update and it
  // must simply return.
  EyedropRefreshCustomColors(TRUE);
  ColorWellGetAll(strip, &count, nullptr, shown);
  EXPECT_EQ(count, 2);
  RibbonDestroy();
  EyedropRefreshCustomColors(TRUE);
  CustomColorSet = kept;
}

/* "Color Picker..." opens the chooser on the target's colour; OK stores
 * the choice into that target alone (the strip shows a custom one),
 * Cancel changes nothing. */
TEST_F(RibbonPagesTest, TheColorPickerButtonChoosesTheTargetsColour) {
  const CustomColorSetRec kept = CustomColorSet;
  // The picker preference and the chooser's settings are pinned, so the dialog opens in the same
  // state whatever ran before.
  PrefsBlock.colorPicker = 0;
  PickSettings = PickSettingsRec{PICK_RADIO_R, 0, PICK_CELL_16, 0};
  CustomColorSet.count = 3, CustomColorSet.current = 2;
  HWND page = Open(TOOL_EYEDROPPER);
  ASSERT_NE(page, 0);
  // The order foreground, background, custom matches the numeric values of the targets, which lets
  // the target serve as an index into this vector further down.
  auto colours = [] {
    return std::vector<DWORD>{ColorState.fg & 0xFFFFFF, ColorState.bg & 0xFFFFFF, PalCustomCurrentColor()};
  };
  const struct {
    short target;
    bool ok;
  } cases[] = {{EYEDROP_TARGET_FG, true}, {EYEDROP_TARGET_BG, true}, {EYEDROP_TARGET_CUSTOM, true},
               {EYEDROP_TARGET_BG, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << (c.ok ? " OK" : " Cancel"));
    // All three colours are set anew for each case, so a change made by the previous one cannot
    // hide a wrong store. Their red parts, 30, 60 and 90, differ, so the red field alone tells
    // which colour the chooser opened with.
    EyedropSetColor(EYEDROP_TARGET_FG, RGB(30, 40, 50));
    EyedropSetColor(EYEDROP_TARGET_BG, RGB(60, 70, 80));
    EyedropSetColor(EYEDROP_TARGET_CUSTOM, RGB(90, 100, 110));
    std::vector<DWORD> want = colours();
    RibbonEyedropOptions.target = c.target;
    std::string shown;
    // The script is queued before the button is pressed because the chooser is modal: the click
    // returns only after the dialog has closed. The script reads the red field, types 10 into the
    // green one and leaves with OK or Cancel.
    Play({[&](HWND d) {
      char red[8] = "";
      GetDlgItemText(d, 301, red, sizeof red);
      shown = red;
      SetDlgItemText(d, 302, "10");
      PressItem(d, c.ok ? IDOK : IDCANCEL);
    }});
    SendMessage(page, WM_COMMAND, 101, MAKELONG(GetDlgItem(page, 101), BN_CLICKED));
    ExpectAllPlayed();
    EXPECT_EQ(shown, std::to_string(GetRValue(want[c.target]))) << "the chooser starts on the target's colour";
    // Only green was edited, so the mask keeps red and blue and 10 goes into the middle byte:
    // RGB(30, 40, 50) is expected to become RGB(30, 10, 50). After Cancel the expected colours
    // stay as they were set.
    if (c.ok)
      want[c.target] = (want[c.target] & 0xFF00FF) | (10 << 8);
    // Comparing all three at once also proves that the two colours that were not the target did
    // not move.
    EXPECT_EQ(colours(), want);
    short count = 0;
    DWORD strip[COLOR_WELL_MAX] = {};
    ColorWellGetAll(GetDlgItem(page, 113), &count, nullptr, strip);
    // The two indexes agree by arrangement: cell 2 is the current custom colour because the test
    // set it so, and entry 2 of the wanted colours is the custom target.
    EXPECT_EQ(strip[2] & 0xFFFFFF, want[2]) << "the strip shows the current custom colour";
  }
  CustomColorSet = kept;
}

} // namespace
