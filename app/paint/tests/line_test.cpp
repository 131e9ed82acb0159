/* The line tool: the Shift rules, the painted line against the stroke
 * reference (the walk at the spacing, two end dabs at spacing 0, only
 * the start when the line is shorter than the spacing), continued lines
 * and the refused image types. */
#include "strokefixture.h"

#include "msgbox.h"
#include "storefixture.h"

namespace {

// An end near an axis snaps to that axis and keeps its longer distance: 10, 3 becomes 10, 0. One
// nearer the diagonal takes the shorter distance on both sides: 10, 8 becomes 8, 8. Signs are
// kept, and a line without length stays where it is.
TEST(LineShift, HoldsTheEndToAnAxisOrADiagonal) {
  struct Case {
    int dx, dy, ex, ey;
  } cases[] = {
      {10, 3, 10, 0},   {10, 8, 8, 8},    {3, 10, 0, 10},   {-10, 8, -8, 8},  {8, -10, 8, -8},
      {5, 5, 5, 5},     {-6, -6, -6, -6}, {0, 0, 0, 0},     {-10, -3, -10, 0}, {8, 10, 8, 8},
  };
  const POINT s{100, 50};
  for (const Case &c : cases) {
    POINT e = LineConstrainEnd(s, POINT{s.x + c.dx, s.y + c.dy});
    EXPECT_EQ(e.x - s.x, c.ex) << c.dx << "," << c.dy;
    EXPECT_EQ(e.y - s.y, c.ey) << c.dx << "," << c.dy;
  }
}

class LineTest : public StrokeTest {
protected:
  /* A rubber line dragged from a to b on the canvas, then painted. */
  void Line(HWND view, POINT a, POINT b) {
    HWND canvas = Canvas(view);
    // The tool wants each point twice, as a canvas position and as an image position, and the two
    // can differ by the view's scroll and placement.
    POINT ia = ToImage(view, a), ib = ToImage(view, b);
    LineToolMouse(canvas, WM_LBUTTONDOWN, 0, (short)a.x, (short)a.y, MAKELONG(ia.x, ia.y));
    LineToolMouse(canvas, WM_MOUSEMOVE, 0, (short)b.x, (short)b.y, MAKELONG(ib.x, ib.y));
    LineToolMouse(canvas, WM_LBUTTONUP, 0, (short)b.x, (short)b.y, MAKELONG(ib.x, ib.y));
  }
};

TEST_F(LineTest, PaintsTheWalkFromStartToEnd) {
  struct Case {
    short spacing, soft;
    POINT a, b;
    int dabs;   /* -1: the walk */
  } cases[] = {{3, 40, {20, 20}, {170, 110}, -1}, {0, 0, {20, 20}, {170, 110}, 2}, {40, 0, {20, 20}, {40, 30}, 1},
               {1, 0, {150, 20}, {30, 130}, -1}};
  // The third case is about 22 pixels long, less than its spacing of 40, so only the start dab is
  // expected. Spacing 0 means the two ends and nothing between them.
  for (const Case &c : cases) {
    HWND view = OpenPattern(DOC_RGB, 200, 150);
    line_.line.spacing = c.spacing;
    line_.line.softEdge = c.soft;
    line_.line.width = line_.line.height = 16;
    line_.line.opacity = 80;
    const std::vector<BYTE> before = ReadAll(Image(view));
    Line(view, c.a, c.b);
    // Tip, strength and colour are read back after the line is painted, so the reference tests
    // where the dabs fall and how they blend, not how the tip was made.
    PAINTWORKBLOCK *w = PaintWork();
    StrokeReference ref(200, 150, 3, w->dab, w->width, w->height, StrokeState.strength);
    const POINT a = ToImage(view, c.a), b = ToImage(view, c.b);
    ref.Dab(a);
    if (c.dabs == 2)
      ref.Dab(b);
    else if (c.dabs < 0)
      ref.Walk(a, b, std::max<int>(StrokeSpacing(16, 16), c.spacing));
    const std::vector<BYTE> got = ReadAll(Image(view)), want = ref.Apply(before, w->color);
    size_t differ = 0, first = 0;
    // Counts every differing byte but remembers only the first, since differ++ is zero just once.
    for (size_t i = 0; i < got.size(); i++)
      if (got[i] != want[i] && !differ++)
        first = i;
    EXPECT_EQ(differ, 0u) << c.spacing << " " << c.soft << " first at pixel " << first / 3;
    EXPECT_FALSE(ToolDragActive);
    Close(view);
    lvt::RunUntilIdle();
  }
}

TEST_F(LineTest, ContinuesFromTheLastEnd) {
  HWND view = OpenPattern(DOC_GRAY, 200, 150);
  line_.line.joined = 1;
  line_.line.continuous = 1;
  line_.line.spacing = 0;
  Line(view, {20, 20}, {100, 20});
  const std::vector<BYTE> first = ReadAll(Image(view));
  // The press at 150, 120 is ignored as a start: the line begins where the previous one ended, at
  // 100, 20.
  Line(view, {150, 120}, {100, 100});
  EXPECT_EQ(LineTool.start.x, 100);
  EXPECT_EQ(LineTool.start.y, 20);
  /* Scrolling the view breaks the chain. */
  ViewSetScrollPos(view, 0, 0);
  LPVIEWRECORD v = ViewLock(view);
  // Changes the scroll position directly in the view record, so the next press no longer matches
  // the view the last line ended in and starts afresh at 150.
  v->scrollX = 3;
  ViewUnlock(view);
  Line(view, {150, 120}, {120, 100});
  EXPECT_EQ(LineTool.start.x, 150);
}

TEST_F(LineTest, RefusesIndexedAndBlackAndWhite) {
  // Sends message boxes to a recorder, so that a refusal does not wait for a user. The hook is
  // global and is cleared at the end of the test.
  MsgShowOverride = RecordStoreBox;
  for (short type : {DOC_INDEXED, DOC_BW}) {
    Boxes().clear();
    HWND view = OpenPattern(type, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(view));
    Line(view, {5, 5}, {50, 30});
    // Line sends a press, a move and a release, yet one box is expected: the press is refused, and
    // the other two must stay silent.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(type == DOC_BW ? "[C004]" : "[C003]"), std::string::npos);
    EXPECT_EQ(ReadAll(Image(view)), before);
    EXPECT_FALSE(ToolDragActive);
    Close(view);
    lvt::RunUntilIdle();
  }
  MsgShowOverride = nullptr;
}

} // namespace
