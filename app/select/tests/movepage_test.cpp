/* The move tool's page run as a dialog: the corners and size of the
 * selection in pixels and in inches, "No selection", a unit change taken
 * only when it names a unit (the system's own WM_WININICHANGE carries a
 * string pointer there), the two options; and Move To with its ranges. */
#include "editfixture.h"

#include "paint.h"
#include "selmove.h"
#include "seltools.h"

#include "appinstance.h"
#include "docstandins.h"
#include "shellfixture.h"
#include "undo.h"
#include "units.h"

namespace {

class MovePageTest : public EditDialogTest {
protected:
  void SetUp() override {
    EditDialogTest::SetUp();
    UnitsSetUnit(UNIT_PIXELS);
    page_ = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_MOVEPAGE), frame_, (DLGPROC)MovePageProc);
  }
  void TearDown() override {
    if (page_)
      DestroyWindow(page_);
    UnitsSetUnit(UNIT_PIXELS);
    SelMarqueeOnly = FALSE;
    EditDialogTest::TearDown();
  }
  std::string Item(int id) {
    char text[128] = "";
    GetDlgItemText(page_, id, text, sizeof text);
    return text;
  }
  void Refresh() { SendMessage(page_, WM_MDIACTIVATE, 0, 0); }
  HWND page_ = 0;
};

TEST_F(MovePageTest, TheSelectionIsShownInTheUnit) {
  ASSERT_TRUE(page_);
  Refresh();
  EXPECT_EQ(Item(121), "No selection");
  EXPECT_EQ(Item(122), "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 101)));
  HWND view = Open(DOC_RGB, 64, 80, Picture(64, 80, 3));
  Select(view, 10, 20, 30, 40);
  const struct {
    short unit;
    const char *corners, *size;
  } cases[] = {
      {UNIT_PIXELS, "(10, 20)-(39, 59)", "Width: 30, Height: 40"},
      {UNIT_INCHES, "(0.14, 0.28)-(0.54, 0.82)", "Width: 0.42, Height: 0.56"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.unit);
    UnitsSetUnit(c.unit);
    Refresh();
    EXPECT_EQ(Item(121), c.corners);
    EXPECT_EQ(Item(122), c.size);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, 101)));
  }
  DocClose(Doc(view));
}

/* The high word names the new unit; anything outside the list is not a
 * unit and the page keeps its own. */
TEST_F(MovePageTest, AUnitChangeIsTakenOnlyWhenItNamesAUnit) {
  HWND view = Open(DOC_RGB, 64, 80, Picture(64, 80, 3));
  Select(view, 10, 20, 30, 40);
  const struct {
    WORD high;
    short unit;
    const char *size;
  } cases[] = {
      {UNIT_INCHES, UNIT_INCHES, "Width: 0.42, Height: 0.56"},
      {0x2A40, UNIT_INCHES, "Width: 0.42, Height: 0.56"},
      {UNIT_PIXELS, UNIT_PIXELS, "Width: 30, Height: 40"},
      {UNIT_PERCENT, UNIT_PIXELS, "Width: 30, Height: 40"},
      {0xFFFF, UNIT_PIXELS, "Width: 30, Height: 40"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.high);
    SendMessage(page_, WM_WININICHANGE, 0, MAKELONG(UnitsCurrent(), c.high));
    EXPECT_EQ(UnitsCurrent(), c.unit);
    EXPECT_EQ(Item(122), c.size);
  }
  DocClose(Doc(view));
}

TEST_F(MovePageTest, TheOptionsFollowTheControls) {
  HWND view = Open(DOC_RGB, 64, 80, Picture(64, 80, 3));
  Select(view, 10, 20, 30, 40);
  SendMessage(page_, WM_COMMAND, 31, 0);
  EXPECT_TRUE(SelMarqueeOnly);
  SendMessage(page_, WM_COMMAND, 32, 0);
  EXPECT_FALSE(SelMarqueeOnly);
  EXPECT_EQ(IsDlgButtonChecked(page_, 32), 1u);
  /* Preserve Image: a new undoable operation starts (the last step can no
   * longer be undone). */
  EditFlags.preserveImage = TRUE;
  ASSERT_EQ(SelMoveBy(2, 0, TRUE), 1);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  SendMessage(page_, WM_COMMAND, 51, 0);
  EXPECT_FALSE(EditFlags.preserveImage);
  EXPECT_EQ(IsDlgButtonChecked(page_, 51), 0u);
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);
  DocClose(Doc(view));
}

/* Move To: x may go down to 1 - width (the last column stays on the
 * image); one less is refused with the range and the dialog stays. */
TEST_F(MovePageTest, MoveToTakesAPlaceWithinTheRange) {
  const struct {
    const char *x, *y;
    bool refused;
    short selX, selY;
  } cases[] = {
      {"5", "7", false, 5, 7},
      {"-29", "0", false, -29, 0},
      {"-30", "0", true, 10, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    HWND view = Open(DOC_RGB, 64, 80, Picture(64, 80, 3));
    Select(view, 10, 20, 30, 40);
    std::string range, refusal;
    caption = "Move Selection";
    answer = [&](HWND dialog) {
      char text[64];
      GetDlgItemText(dialog, 123, text, sizeof text);
      range = text;
      SetDlgItemText(dialog, 71, c.x);
      SetDlgItemText(dialog, 72, c.y);
      const size_t boxes = Shown().size();
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      if (Shown().size() > boxes) {
        refusal = LastBoxText();
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      }
    };
    SendMessage(page_, WM_COMMAND, 101, 0);
    EXPECT_FALSE(answer) << "the dialog was shown";
    EXPECT_EQ(range, "(-29..63)");
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    if (c.refused) {
      EXPECT_EQ(refusal, "The value must be within range (-29..63). [M004]");
    }
    EXPECT_EQ(Rec(view).selX, c.selX);
    EXPECT_EQ(Rec(view).selY, c.selY);
    DocClose(Doc(view));
  }
}

} // namespace
