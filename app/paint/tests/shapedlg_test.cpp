/* Change Brush Shape: scrolling the strip, the preset lists' Add, Insert,
 * Replace and Delete with the scroll corrections, the library menu's
 * enabling, and the dialog itself: Set to Active under the lock, Cancel
 * restoring the page's shape word and size. */
#include "dlgfixture.h"

#include "bufstore.h"
#include "paint.h"
#include "shapedb.h"
#include "shapedlg.h"
#include "toolopts.h"

#include <vector>

namespace {

// Tests the brush shape dialog at two levels: its scroll, list and menu functions are called
// directly on the globals ShapeDialog and ShapePresets, and the last test runs the whole dialog
// with scripted steps. SetUp puts each list at its start with 8 entries visible, and TearDown
// restores the presets. The first visible entry counts from 1 and the selection from 0 within the
// visible part, so the selected entry is first + selected.
class ShapeDlg : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    saved_ = ShapePresets;
    ShapeDialog.list = 0;
    ShapeDialog.visible = 8;
    for (short l = 0; l < SHAPEDLG_LISTS; l++) {
      ShapeDialog.first[l] = 1;
      ShapeDialog.selected[l] = 0;
      ShapeDialog.position[l] = 1;
    }
  }
  void TearDown() override {
    ShapePresets = saved_;
    DialogTest::TearDown();
  }
  /* List 0 holds the square sizes n x n for n in sizes. */
  static void Squares(std::vector<short> sizes) {
    // The count is kept one above the number of entries, so an empty list has count 1.
    ShapePresets.count[0] = (short)(sizes.size() + 1);
    for (size_t i = 0; i < sizes.size(); i++)
      ShapePresets.width[0][i] = ShapePresets.height[0][i] = sizes[i];
  }
  static std::vector<short> Widths(short list = 0) {
    // Leaves out the extra one in the count, which must therefore be at least 1.
    return std::vector<short>(ShapePresets.width[list], ShapePresets.width[list] + ShapePresets.count[list] - 1);
  }
  ShapePresetsRec saved_;
};

TEST_F(ShapeDlg, ScrollingTheStrip) {
  Squares({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); /* count 11, 8 visible: a = 3 */
  // The rows run in order, each from the place the last one left. The furthest first entry is 11 -
  // 8 = 3, and entry 2 stands at 100 * 2 / 3, rounded to 67.
  struct Case {
    short code, thumb, first, position;
  } cases[] = {
      {SB_BOTTOM, 0, 3, 100},       {SB_LINEUP, 0, 2, 67},       {SB_LINEUP, 0, 1, 1},
      {SB_LINEUP, 0, 1, 1},         {SB_PAGEDOWN, 0, 3, 100},    {SB_TOP, 0, 1, 1},
      {SB_THUMBPOSITION, 70, 2, 67}, {SB_THUMBTRACK, 10, 2, 67}, {SB_LINEDOWN, 0, 3, 100},
  };
  for (const Case &c : cases) {
    ShapeDialogScroll(c.code, c.thumb);
    EXPECT_EQ(ShapeDialog.first[0], c.first) << c.code;
    EXPECT_EQ(ShapeDialog.position[0], c.position) << c.code;
  }
  Squares({1, 2, 3});
  ShapeDialog.first[0] = 1;
  // Throws away beeps from the scrolling above, so that only the next call is counted.
  lvt::TakeBeeps();
  EXPECT_FALSE(ShapeDialogScroll(SB_LINEDOWN, 0));
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "everything fits";
  // The loop ended at position 100; a list that fits entirely is put back to 1 although the scroll
  // is refused.
  EXPECT_EQ(ShapeDialog.position[0], 1);
}

TEST_F(ShapeDlg, PresetListOperations) {
  ShapeDialog.width = 9;
  ShapeDialog.height = 9;
  Squares({});
  // Nothing is selected in an empty list, so Add cannot place the entry behind a selected one and
  // has to make it the first.
  EXPECT_EQ(ShapeDialogListOp(SHAPE_CMD_ADD), 1);
  EXPECT_EQ(Widths(), (std::vector<short>{9})) << "Add into an empty list";
  Squares({1, 2, 3});
  ShapeDialog.selected[0] = 1; /* entry 2 */
  ShapeDialogListOp(SHAPE_CMD_INSERT);
  EXPECT_EQ(Widths(), (std::vector<short>{1, 9, 2, 3}));
  // The selection stayed on entry 2, now the inserted 9. Add places the second 9 behind it, and
  // the Replace and Delete below again work on entry 2.
  ShapeDialogListOp(SHAPE_CMD_ADD);
  EXPECT_EQ(Widths(), (std::vector<short>{1, 9, 9, 2, 3}));
  ShapeDialog.width = 5;
  ShapeDialogListOp(SHAPE_CMD_REPLACE);
  EXPECT_EQ(Widths(), (std::vector<short>{1, 5, 9, 2, 3}));
  ShapeDialogListOp(SHAPE_CMD_DELETE);
  EXPECT_EQ(Widths(), (std::vector<short>{1, 9, 2, 3}));
  EXPECT_TRUE(ShapeListChanged);

  /* Deleting the last preset while scrolled to the end scrolls back. */
  Squares({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Puts the first visible entry at 3, so selection 7 is entry 3 + 7 = 10.
  ShapeDialogScroll(SB_BOTTOM, 0);
  ShapeDialog.selected[0] = 7; /* entry 10 */
  ShapeDialogListOp(SHAPE_CMD_DELETE);
  // Nine entries remain and 8 fit, so the first moves back to 2. Selection 7 then is entry 9, the
  // new last one.
  EXPECT_EQ(ShapeDialog.first[0], 2);
  EXPECT_EQ(ShapeDialog.selected[0], 7);
  EXPECT_EQ(Widths().back(), 9);
}

TEST_F(ShapeDlg, TheLibraryMenuFollowsTheList) {
  HMENU menu = CreatePopupMenu();
  // Every command asked about below must be in the menu: GetMenuState returns -1 for an unknown
  // id, which would read as grayed.
  for (WORD id : {(WORD)SHAPEDLG_SET_ACTIVE, (WORD)SHAPE_CMD_ADD, (WORD)SHAPE_CMD_REPLACE, (WORD)SHAPE_CMD_INSERT,
                  (WORD)SHAPE_CMD_DELETE})
    AppendMenu(menu, MF_STRING, id, "x");
  auto enabled = [&](WORD id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED); };
  Squares({});
  ShapeDialogPrepareMenu(menu);
  EXPECT_FALSE(enabled(SHAPEDLG_SET_ACTIVE));
  EXPECT_FALSE(enabled(SHAPE_CMD_DELETE));
  EXPECT_TRUE(enabled(SHAPE_CMD_ADD));
  std::vector<short> full(SHAPE_PRESET_MAX, 4);
  Squares(full);
  ShapeDialogPrepareMenu(menu);
  // Replace does not lengthen the list, so it stays available when the list is full.
  EXPECT_TRUE(enabled(SHAPE_CMD_REPLACE));
  EXPECT_FALSE(enabled(SHAPE_CMD_ADD)) << "no room past 256 entries";
  EXPECT_FALSE(enabled(SHAPE_CMD_INSERT));
  DestroyMenu(menu);
}

TEST_F(ShapeDlg, SetToActiveUnderTheLockAndCancel) {
  /* The databases are read on first use; they are read now, before the
   * test's preset. */
  ToolShapeImage = ShapeGetDefaultCustom();
  // One preset, as the count is one more than the entries. It is not square, so the height of 10
  // in the dialog can only come from the lock.
  ShapePresets.count[1] = 2;
  ShapePresets.width[1][0] = 10;
  ShapePresets.height[1][0] = 20;
  short shape = (short)(5 | SHAPE_LOCKED), width = 24, height = 24;
  // The steps are set up before the dialog is run, because ShapeDialogRun returns only after the
  // dialog has closed.
  Play({[](HWND dialog) {
          PressItem(dialog, SHAPEDLG_SET_ACTIVE);
          EXPECT_EQ(GetDlgItemInt(dialog, 71, nullptr, FALSE), 10u);
          EXPECT_EQ(GetDlgItemInt(dialog, 72, nullptr, FALSE), 10u) << "the height follows the width";
        },
        [](HWND dialog) { PressItem(dialog, IDOK); }});
  EXPECT_EQ(ShapeDialogRun(&shape, &width, &height), 1);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 10);
  EXPECT_EQ(shape, (short)(5 | SHAPE_LOCKED));

  Play({[](HWND dialog) {
          // The dialog gets another shape button and a typed width before Cancel, so there are
          // changes to be undone; the caller's values must still be those of the first run.
          PressItem(dialog, 35);
          SetDlgItemText(dialog, 71, "40");
          SendMessage(dialog, WM_COMMAND, 71, MAKELONG(GetDlgItem(dialog, 71), EN_CHANGE));
        },
        [](HWND dialog) { PressItem(dialog, IDCANCEL); }});
  EXPECT_EQ(ShapeDialogRun(&shape, &width, &height), 0);
  EXPECT_EQ(shape, (short)(5 | SHAPE_LOCKED));
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 10);
  if (ToolShapeImage > 0)
    BufFree(ToolShapeImage);
  ToolShapeImage = 0;
}

} // namespace
