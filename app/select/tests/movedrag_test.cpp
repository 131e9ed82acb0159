/* Dragging the selection with the move tool: the distance goes by whole
 * image pixels at every zoom (by multiples of the factor when reduced),
 * Ctrl locks the axis of the first movement, two drags are undone at
 * once, and a press outside the selection drags nothing. */
#include "editfixture.h"

#include "paint.h"
#include "selmove.h"

#include "appstate.h"
#include "docstandins.h"
#include "undo.h"

#include <lvtest/desktop.h>

namespace {

// Feeds press, move and release messages straight to SelMoveToolMouse and reads the result from
// the document record. Drag builds the gesture from image points, and Mouse maps them to the
// client area, so one table serves several zooms. The tool, drag and Marquee Only settings are
// globals: SetUp selects the move tool with pixels included, and TearDown puts the tool back and
// empties the drag record.
class MoveDragTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    savedTool_ = ToolCurrent.tool;
    ToolCurrent.tool = TOOL_MOVE;
    SelMarqueeOnly = FALSE;
  }
  void TearDown() override {
    ToolCurrent.tool = savedTool_;
    ToolDragActive = FALSE;
    SelMove = SELMOVEDRAG{};
    EditTest::TearDown();
  }
  static void SetZoom(HWND view, short mode, short factor) {
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = mode;
    v->zoomFactor = factor;
    ViewUnlock(view);
  }
  /* One mouse message at an image point, the canvas point mapped. */
  static void Mouse(HWND view, UINT message, POINT image, WPARAM keys = MK_LBUTTON) {
    POINT c = image;
    SelImageToClient(view, &c, 1);
    HWND canvas = (HWND)ViewGetInfo(view, 7);
    SelMoveToolMouse(canvas, message, keys, MAKELONG(c.x, c.y), MAKELONG(image.x, image.y));
  }
  static void Drag(HWND view, POINT from, std::vector<POINT> through) {
    Mouse(view, WM_LBUTTONDOWN, from);
    for (POINT p : through)
      Mouse(view, WM_MOUSEMOVE, p);
    // The release repeats the last move's point and carries no key flags, because the button is
    // already up by then.
    Mouse(view, WM_LBUTTONUP, through.back(), 0);
  }
  short savedTool_ = 0;
};

TEST_F(MoveDragTest, ADragMovesByWholePixelsAtEachZoom) {
  // At 1:4 the expected distance is what remains when both ends are cut down to multiples of 4.
  // For x, 60 stays 60 and 73 becomes 72, giving 12; for y, 50 becomes 48 and 57 becomes 56,
  // giving 8. In the last row both ends fall on (60, 48), giving nothing.
  const struct {
    const char *name;
    short mode, factor;
    POINT from, to;
    short dx, dy;
  } cases[] = {
      {"1:1", ZOOM_ACTUAL, 1, {30, 30}, {43, 23}, 13, -7},
      {"4:1", ZOOM_MAGNIFY, 4, {30, 30}, {43, 23}, 13, -7},
      {"1:4, by fours", ZOOM_REDUCE, 4, {60, 50}, {73, 57}, 12, 8},
      {"1:4, less than a step", ZOOM_REDUCE, 4, {61, 49}, {63, 50}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HWND view = Open(DOC_RGB, 256, 192, Picture(256, 192, 3));
    SetZoom(view, c.mode, c.factor);
    Select(view, 16, 16, 160, 120);
    Drag(view, c.from, {{(c.from.x + c.to.x) / 2, c.from.y}, c.to});
    DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selX, 16 + c.dx);
    EXPECT_EQ(d.selY, 16 + c.dy);
    EXPECT_FALSE(SelMove.moving);
    EXPECT_FALSE(SelDragInProgress);
    EXPECT_EQ(d.floatingLifted, 1) << "the pointer moved: the pixels are lifted";
    DocClose(Doc(view));
  }
}

TEST_F(MoveDragTest, CtrlLocksTheFirstAxis) {
  // The first move decides: (4, 1) from the press is mostly sideways, so the later (10, 20) counts
  // as (10, 0) although it goes further down.
  const struct {
    POINT first, last;
    short dx, dy;
  } cases[] = {{{34, 31}, {40, 50}, 10, 0}, {{31, 35}, {50, 40}, 0, 10}};
  for (const auto &c : cases) {
    HWND view = Open(DOC_GRAY, 256, 192, Picture(256, 192, 1));
    Select(view, 16, 16, 160, 120);
    // The mouse messages carry MK_LBUTTON alone, so Ctrl has to be held as a key for the whole
    // drag.
    lvt::KeyDown(VK_CONTROL);
    Drag(view, {30, 30}, {c.first, c.last});
    lvt::KeyUp(VK_CONTROL);
    EXPECT_EQ(Rec(view).selX, 16 + c.dx);
    EXPECT_EQ(Rec(view).selY, 16 + c.dy);
    DocClose(Doc(view));
  }
}

TEST_F(MoveDragTest, TwoDragsAreUndoneAtOnce) {
  std::vector<BYTE> px = Picture(256, 192, 3);
  HWND view = Open(DOC_RGB, 256, 192, px);
  Select(view, 16, 16, 160, 120);
  Drag(view, {30, 30}, {{35, 32}});
  Drag(view, {36, 32}, {{40, 40}});
  // The drags add (5, 2) and (4, 8) to 16, 16.
  EXPECT_EQ(Rec(view).selX, 25);
  EXPECT_EQ(Rec(view).selY, 26);
  DocUndoSwap();
  EXPECT_EQ(Rec(view).selX, 16);
  EXPECT_EQ(Rec(view).selY, 16);
  EXPECT_EQ(Image(view), px);
}

TEST_F(MoveDragTest, APressOutsideTheSelectionDragsNothing) {
  HWND view = Open(DOC_GRAY, 256, 192, Picture(256, 192, 1));
  Select(view, 16, 16, 160, 120);
  Drag(view, {200, 150}, {{210, 160}});
  EXPECT_EQ(Rec(view).selX, 16);
  EXPECT_FALSE(SelMove.moving);
}

} // namespace
