/* The shape selection tools driven as the dispatcher drives them: the
 * edge cases of dragging, constraining, centring, fixed sizes, ellipses
 * and the size limit, scrolling while dragging outside the canvas and the
 * arrow keys, each checked in the selection words and mask. */
#include "paint.h"
#include "select.h"

#include "maskfixture.h"
#include "seltools.h"
#include "viewfixture.h"

#include "standins.h"
#include "toolopts.h"
#include "zoom.h"
#include "stroke.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The fixture resets the ribbon options and the undo record, feeds button, move and key messages
// to SelShapeToolMouse, and reads the outcome back from the document record. Drag suits unscrolled
// 1:1 views, while Mouse maps canvas points for zoomed or scrolled ones. The tests for scrolling
// and arrow keys also place the real pointer, because the tool reads or moves it, and they empty
// the mouse queue so that stray moves do not disturb the next step.
class ShapeTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    Defaults();
  }
  // The options are globals that outlive a view, so a table test calls this again for each case as
  // well as in SetUp; otherwise a constraint set by one row would leak into the next.
  static void Defaults() {
    RibbonRectOptions = RibbonEllipseOptions = SelShapeOptionsRec{0, 0, 0, 0, 72, 72};
    RibbonLineOptions = SelLineOptionsRec{0, 0, 0, 72};
    RibbonDrawFromCenter = 0;
    SelSetRibbonMode(0);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
  }
  void TearDown() override {
    ToolCurrent.tool = 0;
    ViewFrameTest::TearDown();
  }
  /* A press at from, moves through the points, the release at the last. */
  void Drag(HWND view, short tool, std::vector<POINT> path) {
    ToolCurrent.tool = tool;
    ViewWnd.active = view;
    HWND canvas = (HWND)ViewGetInfo(view, 7);
    // The same point is passed as canvas and as image position, which holds only at 1:1 with no
    // scroll.
    auto send = [&](UINT m, POINT p) { SelShapeToolMouse(canvas, m, 0, MAKELONG(p.x, p.y), MAKELONG(p.x, p.y)); };
    send(WM_LBUTTONDOWN, path.front());
    // A path of one point sends no move at all, just the press and the release, which is how the
    // click and fixed-size cases are made.
    for (size_t i = 1; i < path.size(); i++)
      send(WM_MOUSEMOVE, path[i]);
    send(WM_LBUTTONUP, path.back());
  }
  /* A mouse message at a canvas point, its image point as the dispatcher
   * maps it. */
  static void Mouse(HWND canvas, UINT m, POINT at) {
    POINT image;
    ToolClientToImage(GetParent(canvas), at, &image);
    SelShapeToolMouse(canvas, m, 0, MAKELONG(at.x, at.y), MAKELONG(image.x, image.y));
  }
  /* The pointer at a canvas point, without the move it queues. */
  static void PointerAt(HWND canvas, POINT at) {
    ClientToScreen(canvas, &at);
    SetCursorPos(at.x, at.y);
    DropMouseMessages();
  }
  static void DropMouseMessages() {
    MSG m;
    // A window of 0 takes messages for every window of the thread, and the range limits the
    // removal to mouse messages, so paints and others stay queued.
    while (PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD))
      ;
  }
  static POINT PointerOn(HWND canvas) {
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
    return at;
  }
  struct Sel {
    short kind, x, y, w, h;
    bool operator==(const Sel &) const = default;
    friend void PrintTo(const Sel &s, std::ostream *os) {
      *os << s.kind << " " << s.x << "," << s.y << " " << s.w << "x" << s.h;
    }
  };
  // The fields are copied while the record is locked, so the result stays valid after the unlock
  // and after the view closes.
  static Sel Words(HWND view) {
    short doc = ViewGetInfo(view, 3);
    LPDOCRECORD d = DocLock(doc);
    Sel s = {d->selKind, d->selX, d->selY, d->selWidth, d->selHeight};
    DocUnlock(doc);
    return s;
  }
};

// Both end pixels count: a drag from 30 to 10 is 21 wide. The square takes the shorter side, so 21
// x 6 becomes 6 x 6 and still touches the start pixel. From the centre (5, 50) only 5 columns are
// free on the left, so the half width drops from 15 to 5 and gives 2 * 5 + 1 = 11. A fixed 100 at
// column 950 of 1000 is shifted back to 900, not cut.
TEST_F(ShapeTest, DragsGiveTheirRectangles) {
  struct Case {
    const char *what;
    short tool;
    std::function<void()> options;
    std::vector<POINT> path;
    Sel want;
  } cases[] = {
      {"a click leaves nothing", SEL_TOOL_RECT, [] {}, {{10, 10}}, {0, 0, 0, 0, 0}},
      {"a drag back to its start pixel at 1:1 leaves nothing", SEL_TOOL_RECT, [] {}, {{10, 10}, {12, 12}, {10, 10}},
       {0, 0, 0, 0, 0}},
      {"a plain drag", SEL_TOOL_RECT, [] {}, {{30, 20}, {10, 15}}, {1, 10, 15, 21, 6}},
      {"the square constraint", SEL_TOOL_RECT, [] { RibbonRectOptions.constrain = 1; }, {{10, 10}, {30, 15}},
       {1, 10, 10, 6, 6}},
      {"the square toward up-left", SEL_TOOL_RECT, [] { RibbonRectOptions.constrain = 1; }, {{10, 10}, {5, 30}},
       {1, 5, 10, 6, 6}},
      {"from the centre", SEL_TOOL_RECT, [] { RibbonDrawFromCenter = 1; }, {{50, 50}, {60, 55}}, {1, 40, 45, 21, 11}},
      {"from the centre near column 0", SEL_TOOL_RECT, [] { RibbonDrawFromCenter = 1; }, {{5, 50}, {20, 55}},
       {1, 0, 45, 11, 11}},
      {"fixed 100 x 100 near the right edge", SEL_TOOL_RECT,
       [] { RibbonRectOptions = SelShapeOptionsRec{0, 1, 100, 100, 72, 72}; }, {{950, 10}}, {1, 900, 10, 100, 100}},
      {"a fixed square takes its width both ways", SEL_TOOL_RECT,
       [] { RibbonRectOptions = SelShapeOptionsRec{1, 1, 50, 20, 72, 72}; }, {{10, 10}}, {1, 10, 10, 50, 50}},
      {"a line more down than across is a column", SEL_TOOL_LINE, [] {}, {{200, 100}, {210, 300}},
       {1, 200, 100, 1, 201}},
      {"an ellipse two pixels wide is a rectangle", SEL_TOOL_ELLIPSE, [] {}, {{10, 10}, {12, 40}}, {1, 10, 10, 3, 31}},
  };
  for (const Case &c : cases) {
    HWND view = Open(1000, 400);
    // The defaults must come before the case's own options, since most rows set just one field and
    // count on the rest being zero.
    Defaults();
    c.options();
    Drag(view, c.tool, c.path);
    const Sel got = Words(view);
    EXPECT_EQ(got, c.want) << c.what << ": " << got.kind << " " << got.x << "," << got.y << " " << got.w << "x"
                           << got.h;
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

TEST_F(ShapeTest, EllipsesAreSymmetricAndHardOnIndexedImages) {
  struct Case {
    short width, type;
    bool partial;
  } cases[] = {{5, DOC_GRAY, true}, {6, DOC_GRAY, true}, {9, DOC_INDEXED, false}, {40, DOC_INDEXED, false},
               {41, DOC_RGB, true}};
  for (const Case &c : cases) {
    HWND view = Open(64, 64, "cat.tif", c.type);
    // Both ends are inclusive, hence the - 1: width 5 runs from column 2 to 6, and the height is
    // 21 rows, 3 to 23.
    Drag(view, SEL_TOOL_ELLIPSE, {{2, 3}, {(LONG)(2 + c.width - 1), 3 + 20}});
    short mask = DocGetAttr(ViewGetInfo(view, 3), 18);
    ASSERT_GT(mask, 0) << c.width;
    std::vector<std::string> rows = ReadMask(mask);
    ASSERT_EQ(rows[0].size(), (size_t)c.width);
    // ReadMask gives one digit for each pixel; any digit other than 0 or 9 is a partly selected
    // edge pixel. Gray and RGB images must have some, indexed ones none.
    bool partial = false;
    for (const std::string &r : rows) {
      // Comparing each row with its reverse covers odd widths, whose middle column maps to itself,
      // as well as even ones.
      EXPECT_EQ(r, std::string(r.rbegin(), r.rend())) << "width " << c.width << " is symmetric";
      for (char ch : r)
        partial = partial || (ch != '0' && ch != '9');
    }
    EXPECT_EQ(rows, std::vector<std::string>(rows.rbegin(), rows.rend())) << "top and bottom halves mirror";
    EXPECT_EQ(partial, c.partial) << c.width << " type " << c.type;
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

TEST_F(ShapeTest, FixedSizesThatCannotBeHadAreReported) {
  HWND view = Open(300, 100);
  // A length of 500 from column 20 of a 300-pixel image leaves 300 - 20 = 280 pixels, so the
  // message appears and a shortened line is still made.
  RibbonLineOptions = SelLineOptionsRec{0, 1, 500, 72};
  Drag(view, SEL_TOOL_LINE, {{20, 50}});
  EXPECT_EQ(LastBoxText().rfind("The selection size you specified exceeds the dimensions of the image.", 0), 0u);
  EXPECT_EQ(Words(view), (Sel{1, 20, 50, 280, 1})) << "the line is cut at the image edge";
  // The earlier box and the earlier selection both have to go, or the checks below could pass or
  // fail on what the line drag left behind.
  Shown().clear();
  SelClear((HWND)ViewGetInfo(view, 7), FALSE);
  // A width of 0.4 is less than one pixel; here the press is refused with a message, unlike the
  // overlong line above, which is cut.
  RibbonRectOptions = SelShapeOptionsRec{0, 1, 0.4f, 10, 72, 72};
  Drag(view, SEL_TOOL_RECT, {{20, 50}});
  EXPECT_EQ(LastBoxText(), "Please activate tool ribbon to specify correct values for fixed-size or fixed-length "
                           "selection. [N016]");
  EXPECT_EQ(Words(view).kind, 0) << "the press was ignored";
}

// One move message outside the canvas can scroll many times before the handler returns. It goes on
// until the top is reached or a mouse message is waiting, so the table checks both ends of that
// loop.
TEST_F(ShapeTest, DraggingAboveTheCanvasScrollsUpToTheTop) {
  struct Case {
    const char *what;
    short scrollY, pointerY;
    bool waiting; /* a mouse message is queued */
    short wantY;  /* -1: one step of at least 1/16 of the canvas */
  } cases[] = {
      {"near the edge: steps of a sixteenth until the top", 500, -2, false, 0},
      {"far above: steps of the distance until the top", 500, -40, false, 0},
      {"a waiting mouse message ends it after one step", 500, -2, true, -1},
      {"at the top already nothing scrolls", 0, -2, false, 0},
  };
  for (const Case &c : cases) {
    HWND view = OpenSized(300, 2000, 400, 300);
    ToolCurrent.tool = SEL_TOOL_RECT;
    ViewWnd.active = view;
    ViewSetScrollPos(view, 0, c.scrollY);
    HWND canvas = Canvas(view);
    // The smallest step, a sixteenth of the canvas height less one, applies when the pointer is
    // nearer to the canvas than that.
    const long least = (Client(canvas).bottom - 1) / 16;
    // Canvas row 20 is image row scrollY + 20, and that image row stays the fixed end of the band
    // however far the view scrolls.
    Mouse(canvas, WM_LBUTTONDOWN, {50, 20});
    PointerAt(canvas, {60, c.pointerY});
    // The message has to be in the queue before the move is handled, because it is what stops the
    // scrolling after its first step.
    if (c.waiting)
      PostMessage(canvas, WM_MOUSEMOVE, 0, MAKELONG(60, c.pointerY));
    Mouse(canvas, WM_MOUSEMOVE, {60, c.pointerY});
    const short y = (short)GetScrollPos(view, SB_VERT);
    if (c.wantY >= 0)
      EXPECT_EQ(y, c.wantY) << c.what;
    else
      EXPECT_EQ(y, c.scrollY - std::max<long>(least, -c.pointerY)) << c.what;
    // The posted move may still be queued and must not reach the window after the release or in
    // the next case.
    DropMouseMessages();
    Mouse(canvas, WM_LBUTTONUP, {60, c.pointerY});
    // The pointer's image row is the scroll plus its negative canvas row, held at 0. Starting at
    // 500 and ending at the top, the band covers rows 0 to 520, so 500 + 20 - 0 + 1 = 521 rows.
    const short top = (short)std::max(0, y + c.pointerY);
    EXPECT_EQ(Words(view), (Sel{1, 50, top, 11, (short)(c.scrollY + 20 - top + 1)}))
        << c.what << ": the band followed the scroll to the row under the pointer";
    Close(view);
  }
}

TEST_F(ShapeTest, HeldArrowKeysMoveThePointerFartherEachRepeat) {
  for (short factor : {1, 4}) {
    HWND view = OpenSized(600, 400, 640, 480);
    SetZoom(view, factor > 1 ? ZOOM_MAGNIFY : ZOOM_ACTUAL, factor);
    ViewWnd.active = view;
    HWND canvas = Canvas(view);
    PointerAt(canvas, {200, 150});
    std::vector<long> steps;
    for (int i = 0; i < 12; i++) {
      const POINT before = PointerOn(canvas);
      // Alternating the direction keeps the pointer within 5 image pixels of its start, 20 canvas
      // pixels at 4:1, so the canvas edge does not shorten a step. It also shows that changing the
      // key does not restart the count.
      const WPARAM key = i % 2 ? VK_LEFT : VK_RIGHT;
      SelShapeToolMouse(canvas, WM_KEYDOWN, key, 0, 0);
      steps.push_back(labs(PointerOn(canvas).x - before.x));
    }
    std::vector<long> want;
    // The step grows by one image pixel with each key down and stays at 10 from the tenth on; the
    // zoom factor turns it into canvas pixels.
    for (int i = 1; i <= 12; i++)
      want.push_back((long)std::min(i, 10) * factor);
    EXPECT_EQ(steps, want) << "at " << factor << ":1";
    SelShapeToolMouse(canvas, WM_KEYUP, VK_LEFT, 0, 0);
    const POINT before = PointerOn(canvas);
    SelShapeToolMouse(canvas, WM_KEYDOWN, VK_DOWN, 0, 0);
    EXPECT_EQ(PointerOn(canvas).y - before.y, factor) << "the release starts again at one";
    SelShapeToolMouse(canvas, WM_KEYUP, VK_DOWN, 0, 0);
    // At 1:1 the steps of 1 and 2 would go from right - 3 to right, one column too far; at 4:1 the
    // first step already overshoots.
    PointerAt(canvas, {Client(canvas).right - 3, 150});
    SelShapeToolMouse(canvas, WM_KEYDOWN, VK_RIGHT, 0, 0);
    SelShapeToolMouse(canvas, WM_KEYDOWN, VK_RIGHT, 0, 0);
    EXPECT_EQ(PointerOn(canvas).x, Client(canvas).right - 1) << "kept on the canvas less its last column";
    SelShapeToolMouse(canvas, WM_KEYUP, VK_RIGHT, 0, 0);
    Close(view);
  }
}

// Both ends of the line move together, by the same growing steps: 50 + 1 + 2 + 3 - 4 = 52 with the
// length still 101. At 4:1 two presses move 1 + 2 = 3 image rows, from 30 to 33.
TEST_F(ShapeTest, KeysAcrossALineDragMoveTheLine) {
  struct Case {
    const char *what;
    short factor;
    POINT from, to;
    std::vector<WPARAM> keys;
    bool along; /* the keys move only the pointer */
    Sel want;
  } cases[] = {
      {"a row moved down 1 + 2 + 3 and up 4", 1, {100, 50}, {200, 50}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}, false,
       {1, 100, 52, 101, 1}},
      {"at 4:1 by image pixels", 4, {20, 30}, {60, 30}, {VK_DOWN, VK_DOWN}, false, {1, 20, 33, 41, 1}},
      {"a column moved left", 1, {80, 40}, {80, 140}, {VK_LEFT, VK_LEFT}, false, {1, 77, 40, 1, 101}},
      {"kept in the image at row 0", 1, {100, 2}, {150, 2}, {VK_UP, VK_UP, VK_UP}, false, {1, 100, 0, 51, 1}},
      {"keys along the line move only the pointer", 1, {100, 50}, {200, 50}, {VK_LEFT}, true, {1, 100, 50, 100, 1}},
  };
  for (const Case &c : cases) {
    HWND view = OpenSized(600, 400, 640, 480);
    SetZoom(view, c.factor > 1 ? ZOOM_MAGNIFY : ZOOM_ACTUAL, c.factor);
    ToolCurrent.tool = SEL_TOOL_LINE;
    ViewWnd.active = view;
    HWND canvas = Canvas(view);
    // Multiplying by the factor is enough because these views are not scrolled.
    auto onCanvas = [&](POINT p) { return POINT{p.x * c.factor, p.y * c.factor}; };
    Mouse(canvas, WM_LBUTTONDOWN, onCanvas(c.from));
    // The real pointer must stand at the line's end, since the arrow keys move it from wherever it
    // is and the release below is sent at its position.
    PointerAt(canvas, onCanvas(c.to));
    Mouse(canvas, WM_MOUSEMOVE, onCanvas(c.to));
    for (WPARAM key : c.keys)
      SelShapeToolMouse(canvas, WM_KEYDOWN, key, 0, 0);
    MSG m;
    // The peek leaves the message in place and must come before DropMouseMessages, which would
    // remove the evidence.
    const bool pending = PeekMessage(&m, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE | PM_NOYIELD);
    SelShapeToolMouse(canvas, WM_KEYUP, c.keys.back(), 0, 0);
    DropMouseMessages();
    // For the key along the line the queued move has been dropped, so this release is what brings
    // in the new end: columns 100 to 199, 100 pixels.
    Mouse(canvas, WM_LBUTTONUP, PointerOn(canvas));
    EXPECT_EQ(Words(view), c.want) << c.what;
    EXPECT_EQ(pending, c.along) << c.what << ": a moved line drops the pointer's moves";
    Close(view);
  }
}

TEST_F(ShapeTest, AShape32001PixelsWideIsTooWide) {
  HWND view = Open(32001, 2);
  // Columns 0 to 32000 are both included, which makes 32001, and the refused drag must leave no
  // selection.
  Drag(view, SEL_TOOL_RECT, {{0, 0}, {32000, 1}});
  EXPECT_EQ(LastBoxText(), "The image is too wide to perform this operation. [I007]");
  EXPECT_EQ(Words(view).kind, 0);
}

TEST_F(ShapeTest, AHugeEllipseHasRoomForItsPoints) {
  const short a0 = 20000, b0 = 12000; /* more than 13,106 points */
  // The 100 spare entries are offered to EllipseQuarterPoints as well, so a count above
  // EllipseListSize would show up in n and not be hidden by the capacity.
  std::vector<ELLIPSEPOINT> list((size_t)EllipseListSize(a0, b0) + 100);
  long n = EllipseQuarterPoints(a0, b0, list.data(), (long)list.size(), TRUE);
  EXPECT_GT(EllipseListSize(a0, b0), 13106) << "more than one 64 KB block of points";
  EXPECT_LE(n, EllipseListSize(a0, b0)) << "the list sized by the ellipse holds every point";
  // The quarter runs from the vertical axis, x = 0, to the horizontal one, y = 0; a list cut short
  // would not end there.
  EXPECT_EQ(list[0].x, 0);
  EXPECT_EQ(list[n - 1].y, 0);
}

} // namespace
