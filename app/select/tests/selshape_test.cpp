/* The shape selection tools driven as the dispatcher drives them: the
 * edge cases of dragging, constraining, centring, fixed sizes, ellipses
 * and the size limit, each checked in the selection words and mask. */
#include "select.h"

#include "maskfixture.h"
#include "seltools.h"
#include "viewfixture.h"

#include "standins.h"

namespace {

class ShapeTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    Defaults();
  }
  static void Defaults() {
    RibbonRectOptions = RibbonEllipseOptions = SelShapeOptionsRec{0, 0, 0, 0, 72, 72};
    RibbonLineOptions = SelLineOptionsRec{0, 0, 0, 72};
    RibbonDrawFromCenter = 0;
    SelSetRibbonMode(0);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
  }
  void TearDown() override {
    ShellUiStandins.tool = 0;
    ViewFrameTest::TearDown();
  }
  /* A press at from, moves through the points, the release at the last. */
  void Drag(HWND view, short tool, std::vector<POINT> path) {
    ShellUiStandins.tool = tool;
    ViewWnd.active = view;
    HWND canvas = (HWND)ViewGetInfo(view, 7);
    auto send = [&](UINT m, POINT p) { SelShapeToolMouse(canvas, m, 0, MAKELONG(p.x, p.y), MAKELONG(p.x, p.y)); };
    send(WM_LBUTTONDOWN, path.front());
    for (size_t i = 1; i < path.size(); i++)
      send(WM_MOUSEMOVE, path[i]);
    send(WM_LBUTTONUP, path.back());
  }
  struct Sel {
    short kind, x, y, w, h;
    bool operator==(const Sel &) const = default;
  };
  static Sel Words(HWND view) {
    short doc = ViewGetInfo(view, 3);
    LPDOCRECORD d = DocLock(doc);
    Sel s = {d->selKind, d->selX, d->selY, d->selWidth, d->selHeight};
    DocUnlock(doc);
    return s;
  }
};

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
    Drag(view, SEL_TOOL_ELLIPSE, {{2, 3}, {(LONG)(2 + c.width - 1), 3 + 20}});
    short mask = DocGetAttr(ViewGetInfo(view, 3), 18);
    ASSERT_GT(mask, 0) << c.width;
    std::vector<std::string> rows = ReadMask(mask);
    ASSERT_EQ(rows[0].size(), (size_t)c.width);
    bool partial = false;
    for (const std::string &r : rows) {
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
  RibbonLineOptions = SelLineOptionsRec{0, 1, 500, 72};
  Drag(view, SEL_TOOL_LINE, {{20, 50}});
  EXPECT_EQ(LastBoxText().rfind("The selection size you specified exceeds the dimensions of the image.", 0), 0u);
  EXPECT_EQ(Words(view), (Sel{1, 20, 50, 280, 1})) << "the line is cut at the image edge";
  Shown().clear();
  SelClear((HWND)ViewGetInfo(view, 7), FALSE);
  RibbonRectOptions = SelShapeOptionsRec{0, 1, 0.4f, 10, 72, 72};
  Drag(view, SEL_TOOL_RECT, {{20, 50}});
  EXPECT_EQ(LastBoxText(), "Please activate tool ribbon to specify correct values for fixed-size or fixed-length "
                           "selection. [N016]");
  EXPECT_EQ(Words(view).kind, 0) << "the press was ignored";
}

TEST_F(ShapeTest, AShape32001PixelsWideIsTooWide) {
  HWND view = Open(32001, 2);
  Drag(view, SEL_TOOL_RECT, {{0, 0}, {32000, 1}});
  EXPECT_EQ(LastBoxText(), "The image is too wide to perform this operation. [I007]");
  EXPECT_EQ(Words(view).kind, 0);
}

TEST_F(ShapeTest, AHugeEllipseHasRoomForItsPoints) {
  const short a0 = 20000, b0 = 12000; /* more than 13,106 points */
  std::vector<ELLIPSEPOINT> list((size_t)EllipseListSize(a0, b0) + 100);
  long n = EllipseQuarterPoints(a0, b0, list.data(), (long)list.size(), TRUE);
  EXPECT_GT(EllipseListSize(a0, b0), 13106) << "more than one 64 KB block of points";
  EXPECT_LE(n, EllipseListSize(a0, b0)) << "the list sized by the ellipse holds every point";
  EXPECT_EQ(list[0].x, 0);
  EXPECT_EQ(list[n - 1].y, 0);
}

} // namespace
