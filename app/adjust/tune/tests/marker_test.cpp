/* The marker bars: the scale's arithmetic both ways, markers that meet
 * but never pass, stacks at either end, drags past the ends, the paired
 * edits with their ink per cent, and the inner rectangle of an item. The
 * bars sit on item 121 of the Gamma dialog (447), edit 71 paired. */
#include "tunefixture.h"
#include "tunedlgs.h"

#include "appinstance.h"
#include "doc.h"

namespace {

enum : int { DLG_GAMMA = 447, ID_EDIT = 71, ID_ITEM = 121 };

// Handles no message, so the bars get mouse input only from the tests' own calls to
// TuneBarHandleMouse.
BOOL CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Each test starts with bar 0 over item 121: horizontal, values 0 to 255, its two markers at the
// ends and no edit paired. Dragging goes through TuneBarHandleMouse in the order a dialog would
// use, press, move, release, and results are read back as marker values, positions or the text of
// edit 71.
class MarkerBars : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    dialog_ = CreateDialog(AppInstance, MAKEINTRESOURCE(DLG_GAMMA), 0, Quiet);
    ASSERT_TRUE(dialog_);
    TuneBarInit(dialog_, ID_ITEM, 0, &rect_, TUNE_BAR_HORZ, 0, 255, 2, TRUE, FALSE);
    // An edit id of 0 leaves that marker without an edit.
    TuneBarSetMarkerPair(dialog_, 0, 0, 0, 0, 255, 0);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    // The paired edit test changes this global, so it is put back here for the tests that follow.
    TuneInkPercentOn = TRUE;
    TuneBarInTuneDlg = FALSE;
    TuneTest::TearDown();
  }
  MARKERBARREC &Bar() { return MarkerBar.bar[0]; }
  // The height is the middle of marker 0, so that a press is decided by x alone.
  LPARAM At(short x) { return MAKELPARAM(x, (Bar().marker[0].top + Bar().marker[0].bottom) / 2); }
  /* A press on the marker's position, a move by dx, the release. */
  void Drag(short marker, short toX) {
    // The position is asked for at each drag, because earlier drags and settings move the markers.
    short x = TuneBarMarkerPos(&Bar(), marker);
    ASSERT_TRUE(TuneBarHandleMouse(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, At(x))) << "marker " << marker;
    EXPECT_TRUE(TuneBarHandleMouse(dialog_, WM_MOUSEMOVE, MK_LBUTTON, At(toX)));
    EXPECT_TRUE(TuneBarHandleMouse(dialog_, WM_LBUTTONUP, 0, At(toX)));
  }
  int EditValue() {
    BOOL ok = FALSE;
    // The field is read as signed and narrowed to 16 bits, the width of a marker value.
    int v = (int)(short)GetDlgItemInt(dialog_, ID_EDIT, &ok, TRUE);
    EXPECT_TRUE(ok);
    return v;
  }
  HWND dialog_ = 0;
  RECT rect_{};
};

TEST(MarkerScale, ValuesAndPositionsBothWays) {
  MARKERBARREC h{};
  h.left = 20, h.right = 120, h.min = 0, h.max = 255;
  MARKERBARREC v{};
  v.vertical = 1, v.base = 10, v.bottom = 110, v.min = 0, v.max = 255;
  MARKERBARREC s{};
  s.left = 0, s.right = 201, s.min = -100, s.max = 100;
  const struct {
    const MARKERBARREC *bar;
    // The right and bottom edges are exclusive, so 100 pixels carry 256 values. On the horizontal
    // bar 128 goes to 20 + 128 * 99 / 255 = 69.7, position 70. The vertical bar counts up from its
    // bottom: 109 - 49.7 gives 59. The signed bar has 201 positions for 201 values, so 0 falls on
    // 100 exactly.
    short value, pos;
  } toPos[] = {{&h, 0, 20}, {&h, 128, 70}, {&h, 255, 119}, {&v, 0, 109}, {&v, 255, 10}, {&v, 128, 59},
               {&s, -100, 0}, {&s, 0, 100}, {&s, 100, 200}};
  for (const auto &c : toPos)
    EXPECT_EQ(TuneBarValueToPos(c.bar, c.value), c.pos) << c.value;
  const struct {
    const MARKERBARREC *bar;
    // The way back is not an exact inverse where values outnumber positions: 128 went to position
    // 70, but 70 gives 50 * 255 / 99 = 128.8, so 129.
    short pos, value;
  } toValue[] = {{&h, 70, 129}, {&h, 20, 0}, {&h, 119, 255}, {&v, 109, 0}, {&v, 10, 255}, {&s, 100, 0}};
  for (const auto &c : toValue)
    EXPECT_EQ(TuneBarPosToValue(c.bar, c.pos), c.value) << c.pos;
}

TEST_F(MarkerBars, ItemRectangleIsTheInnerOneInDialogCoordinates) {
  RECT window;
  GetWindowRect(GetDlgItem(dialog_, ID_ITEM), &window);
  POINT origin = {0, 0};
  ClientToScreen(dialog_, &origin);
  // The item's window rectangle is brought into the dialog's client coordinates and loses one
  // pixel on each side.
  EXPECT_EQ(rect_.left, window.left - origin.x + 1);
  EXPECT_EQ(rect_.top, window.top - origin.y + 1);
  EXPECT_EQ(rect_.right, window.right - origin.x - 1);
  EXPECT_EQ(rect_.bottom, window.bottom - origin.y - 1);
  RECT none;
  // An id the dialog does not have gives an empty rectangle, not leftover contents.
  TuneGetItemClientRect(dialog_, 999, &none);
  EXPECT_TRUE(IsRectEmpty(&none));
}

TEST_F(MarkerBars, MarkersMeetButNeverPass) {
  TuneBarSetMarkerPair(dialog_, 0, 0, 40, 0, 200, 0);
  /* They meet at one position; its value may round below the other's. */
  Drag(0, (short)(Bar().right + 50));
  EXPECT_EQ(TuneBarMarkerPos(&Bar(), 0), TuneBarMarkerPos(&Bar(), 1)) << "stops on the upper marker";
  // Position and value do not match one to one on a narrow bar, hence the tolerance of 2.
  EXPECT_NEAR(TuneBarGetMarker(0, 0), 200, 2);
  EXPECT_LE(TuneBarGetMarker(0, 0), TuneBarGetMarker(0, 1));
  // The first drag left both markers together near 200, so they are spread again before the other
  // direction is tried.
  TuneBarSetMarkerPair(dialog_, 0, 0, 40, 0, 200, 0);
  Drag(1, (short)(Bar().left - 50));
  EXPECT_EQ(TuneBarMarkerPos(&Bar(), 1), TuneBarMarkerPos(&Bar(), 0)) << "stops on the lower marker";
  EXPECT_NEAR(TuneBarGetMarker(0, 1), 40, 2);
  EXPECT_LE(TuneBarGetMarker(0, 0), TuneBarGetMarker(0, 1));
}

TEST_F(MarkerBars, DragsPastTheEndsStopAtTheEndValues) {
  TuneBarSetMarkerPair(dialog_, 0, 0, 40, 0, 200, 0);
  // Each marker is dragged away from the other, so only the end of the bar can stop it.
  Drag(1, (short)(Bar().right + 300));
  EXPECT_EQ(TuneBarGetMarker(0, 1), 255);
  Drag(0, (short)(Bar().left - 300));
  EXPECT_EQ(TuneBarGetMarker(0, 0), 0);
}

TEST_F(MarkerBars, StacksAtAnEndMoveTheMarkerThatCanMove) {
  const struct {
    short value, toward;
    // With both markers on 0 only the upper one has room to move, and on 255 only the lower one.
    // The drag has to move that marker whichever of the two was grabbed.
    short moved, still;
  } cases[] = {{0, 60, 1, 0}, {255, -60, 0, 1}};
  for (const auto &c : cases) {
    TuneBarSetMarkerPair(dialog_, 0, 0, c.value, 0, c.value, 0);
    for (short grabbed = 0; grabbed < 2; grabbed++) {
      TuneBarSetMarkerPair(dialog_, 0, 0, c.value, 0, c.value, 0);
      // Both markers cover the same pixels, so the position cannot tell them apart; lastHit is set
      // to try each as the one last taken.
      Bar().lastHit = grabbed;
      short x = TuneBarMarkerPos(&Bar(), 0);
      Drag(grabbed, (short)(x + c.toward));
      EXPECT_NE(TuneBarGetMarker(0, c.moved), c.value) << "stack at " << c.value << ", grabbed " << grabbed;
      EXPECT_EQ(TuneBarGetMarker(0, c.still), c.value) << "stack at " << c.value << ", grabbed " << grabbed;
    }
  }
}

TEST_F(MarkerBars, OnlyAHitStartsADrag) {
  TuneBarSetMarkerPair(dialog_, 0, 0, 40, 0, 200, 0);
  // Value 120 lies well clear of the markers at 40 and 200.
  short between = TuneBarValueToPos(&Bar(), 120);
  EXPECT_FALSE(TuneBarHandleMouse(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, At(between)));
  // A move counts only after a press that hit a marker, so this one is refused and the lower
  // marker stays at 40.
  EXPECT_FALSE(TuneBarHandleMouse(dialog_, WM_MOUSEMOVE, MK_LBUTTON, At((short)(between + 5))));
  EXPECT_EQ(TuneBarGetMarker(0, 0), 40);
  EXPECT_TRUE(TuneBarHandleMouse(dialog_, WM_LBUTTONDBLCLK, 0, At(TuneBarValueToPos(&Bar(), 40))));
  EXPECT_FALSE(TuneBarHandleMouse(dialog_, WM_LBUTTONDBLCLK, 0, At(between)));
}

TEST_F(MarkerBars, PairedEditsShowInkPerCentInCmykDialogs) {
  const struct {
    short type;
    // Ink runs against the byte value: 255 is no ink, 0 is 100 per cent and 128 is 127 * 100 / 255
    // = 49.8, shown as 50. It appears only for CMYK with the switch on; otherwise the byte itself
    // is shown.
    BOOL inkOn;
    short value;
    int shown;
  } cases[] = {{DOC_CMYK, TRUE, 255, 0},  {DOC_CMYK, TRUE, 0, 100},  {DOC_CMYK, TRUE, 128, 50},
               {DOC_CMYK, FALSE, 255, 255}, {DOC_RGB, TRUE, 255, 255}, {DOC_GRAY, TRUE, 128, 128}};
  for (const auto &c : cases) {
    TuneContext.type = c.type;
    TuneInkPercentOn = c.inkOn;
    // The low word pairs edit 71 with the marker and the high word is the value. The later
    // TuneBarMoveMarker passes no id and relies on this pairing.
    TuneBarSetMarker(dialog_, 0, 1, MAKELONG(ID_EDIT, c.value));
    EXPECT_EQ(EditValue(), c.shown) << c.type << " " << c.value;
    TuneBarMoveMarker(dialog_, 0, 1, c.value);
    EXPECT_EQ(EditValue(), c.shown) << "moved: " << c.type << " " << c.value;
  }
  TuneContext.type = DOC_CMYK;
  TuneInkPercentOn = FALSE;
  TuneBarSetMarkerPair(dialog_, 0, 0, 0, ID_EDIT, 255, 0);
  // The switch is off here, and yet 0 shows as 100; TuneBarSetMarker with the switch off showed
  // the plain byte.
  EXPECT_EQ(EditValue(), 100) << "a pair always shows ink per cent for CMYK";
}

TEST_F(MarkerBars, VerticalBarsSitLeftOfTheirItem) {
  RECT r;
  TuneBarInit(dialog_, ID_ITEM, 1, &r, TUNE_BAR_VERT, 0, 255, 2, FALSE, FALSE);
  // A reference, so the geometry and marker rectangles read below are the current ones after each
  // call.
  const MARKERBARREC &v = MarkerBar.bar[1];
  EXPECT_EQ(MarkerBar.count, 2);
  EXPECT_EQ(v.left, r.left - MarkerBar.vertWidth);
  EXPECT_GE(v.base, r.top + 1);
  TuneBarSetMarkerPair(dialog_, 1, 0, 0, 0, 255, 0);
  // On a vertical bar the low end is at the bottom, and since bottom is exclusive value 0 sits one
  // pixel above it; 255 sits at base, the top.
  EXPECT_EQ(TuneBarMarkerPos(&v, 0), v.bottom - 1);
  EXPECT_EQ(TuneBarMarkerPos(&v, 1), v.base);
  const short mid = (short)((v.marker[1].left + v.marker[1].right) / 2);
  ASSERT_TRUE(TuneBarHandleMouse(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid, v.base)));
  // The move ends 40 pixels below the bar, so the upper marker travels the full length and stops
  // where the lower one is, at 0.
  TuneBarHandleMouse(dialog_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mid, v.bottom + 40));
  TuneBarHandleMouse(dialog_, WM_LBUTTONUP, 0, MAKELPARAM(mid, v.bottom + 40));
  EXPECT_EQ(TuneBarGetMarker(1, 1), 0) << "down onto the lower marker";
}

} // namespace
