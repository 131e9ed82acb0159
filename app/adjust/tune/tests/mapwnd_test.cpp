/* The graph windows: the map graph's value and pixel tables at 92 and
 * 256 pixels, MapLine, the control points and their drags in the curve
 * window (neighbours, Shift), a freehand jump, and the linear map
 * window's histogram bars doubling with each zoom step. */
#include "tunefixture.h"
#include "tunedlgs.h"

#include "appinstance.h"
#include "doc.h"
#include "renderfixture.h"

#include <lvtest/desktop.h>

#include <cmath>

namespace {

// Tests that need a live curve window call Window() and then drive it with mouse messages; the
// others set the graph size and build the drawing tools themselves. SetUp puts the shared globals
// into a known state: RGB, channel 0, four segments and freehand drawing.
class MapGraph : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    TuneContext.type = DOC_RGB;
    TuneChannel = 0;
    MapPointCount = 4;
    MapPiecewise = 0;
    MapCalDialog = 1; /* no live preview in these tests */
  }
  void TearDown() override {
    if (window_)
      DestroyWindow(window_);
    if (parent_)
      DestroyWindow(parent_);
    MapDeleteDrawingTools();
    // The windows go first, because Windows refuses to unregister a class while a window of it
    // exists, and a class left behind would make the RegisterClass assertion fail in the next
    // test. In a test that never called Window() this call just fails, with no effect.
    UnregisterClass("ZW_MAP", AppInstance);
    MapCalDialog = 0;
    MapPiecewise = 0;
    TuneTest::TearDown();
  }
  /* A curve window of w x h in a plain parent, over identity tables. */
  void Window(short w, short h) {
    {
      WNDCLASS wc{};
      // Without this style Windows sends no double-click messages to the window.
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = WNDPROCARBITRARYMAP;
      wc.hInstance = AppInstance;
      wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
      wc.lpszClassName = "ZW_MAP";
      ASSERT_TRUE(RegisterClass(&wc));
    }
    ASSERT_EQ(LutAllocMap(FALSE), 1);
    // The size has to be set before the window is created, since the coordinate tables are
    // expected to exist, built for this size, as soon as creation returns.
    MapGraphWidth = w, MapGraphHeight = h;
    parent_ = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, w + 40, h + 40, 0, 0, AppInstance, nullptr);
    window_ = CreateWindow("ZW_MAP", "", WS_CHILD | WS_VISIBLE, 10, 10, w, h, parent_, (HMENU)124, AppInstance,
                           nullptr);
    ASSERT_TRUE(window_ && MapCoordTables);
  }
  // The channels' tables lie one after another, 256 bytes each, so channel 1 starts at byte 256.
  // The block is locked only for the one read.
  BYTE Table(int channel, int v) {
    const BYTE *t = (const BYTE *)GlobalLock(MapLutSet);
    BYTE r = t[256 * channel + v];
    GlobalUnlock(MapLutSet);
    return r;
  }
  // Packs the pixel of a curve value as the position of a mouse message. It reads the coordinate
  // tables, so it works only after Window().
  LPARAM PixelOf(short x, short y) {
    POINT p;
    MapValueToPixel(x, y, &p);
    return MAKELPARAM(p.x, p.y);
  }
  // SendMessage returns after the window procedure has run, so a test can check MapDrag or the
  // table on the next line.
  void Send(UINT message, WPARAM keys, LPARAM at) { SendMessage(window_, message, keys, at); }
  HWND parent_ = 0, window_ = 0;
};

TEST_F(MapGraph, CoordinateTablesAt92And256Pixels) {
  const short sizes[] = {92, 256};
  for (short n : sizes) {
    MapGraphWidth = MapGraphHeight = n;
    MapCreateDrawingTools();
    ASSERT_TRUE(MapCoordTables);
    const struct {
      short x, y, vx, vy;
    } ends[] = {{0, 0, 0, 255}, {(short)(n - 1), (short)(n - 1), 255, 0}, {(short)(n + 5), -4, 255, 255},
                {-3, (short)(n + 9), 0, 0}};
    for (const auto &e : ends) {
      POINT v;
      MapPixelToValue(POINT{e.x, e.y}, &v);
      EXPECT_EQ(v.x, e.vx) << n << ": x " << e.x;
      EXPECT_EQ(v.y, e.vy) << n << ": y " << e.y;
    }
    for (short v = 0; v < 256; v++) {
      POINT p, back;
      MapValueToPixel(v, v, &p);
      // Half a pixel is the rounding allowance. At 92 pixels value 128 falls at 128 * 91 / 255 =
      // 45.7, so x 46 passes; y counts from the bottom, 91 - 45.7 = 45.3, so 45 passes.
      EXPECT_NEAR(p.x, v * (n - 1) / 255.0, 0.5) << n << " " << v;
      EXPECT_NEAR(p.y, (n - 1) - v * (n - 1) / 255.0, 0.5) << n << " " << v;
      MapPixelToValue(p, &back);
      // With 256 pixels each value has its own pixel and the way back is exact. With 92 a pixel
      // stands for about 2.8 values, so the value may come back up to 2 away.
      if (n == 256) {
        EXPECT_EQ(back.x, v);
        EXPECT_EQ(back.y, v);
      } else {
        EXPECT_LE(std::abs(back.x - v), 2) << v;
      }
    }
    MapDeleteDrawingTools();
  }
}

TEST(MapLines, StraightLinesIntoATable) {
  // A falling line, the same line drawn from right to left, the full diagonal, a steep step across
  // one column, a vertical line and a long shallow one.
  const struct {
    short x0, y0, x1, y1;
  } cases[] = {{10, 200, 20, 100}, {20, 100, 10, 200}, {0, 0, 255, 255}, {5, 7, 6, 90}, {30, 40, 30, 99},
               {0, 255, 200, 3}};
  for (const auto &c : cases) {
    BYTE t[256];
    // The fill value shows afterwards whether MapLine wrote outside its span.
    for (int i = 0; i < 256; i++)
      t[i] = 77;
    MapLine(t, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(t[c.x1], c.y1);
    // A vertical line has a single table entry for both ends, and the end point wins: the line
    // from (30, 40) to (30, 99) leaves 99.
    if (c.x0 != c.x1) {
      EXPECT_EQ(t[c.x0], c.y0);
    }
    const int lo = c.x0 < c.x1 ? c.x0 : c.x1, hi = c.x0 < c.x1 ? c.x1 : c.x0;
    // The test for hi > lo skips the vertical line, whose slope would divide by zero.
    for (int x = lo; x <= hi && hi > lo; x++) {
      double ideal = c.y0 + (double)(c.y1 - c.y0) * (x - c.x0) / (c.x1 - c.x0);
      // Each entry has to be the ideal height rounded to nearest; the tiny extra keeps an exact
      // half from failing through floating-point error.
      EXPECT_LE(std::fabs(t[x] - ideal), 0.5 + 1e-9) << x;
    }
    if (lo > 0) {
      EXPECT_EQ(t[lo - 1], 77);
    }
    if (hi < 255) {
      EXPECT_EQ(t[hi + 1], 77);
    }
  }
  BYTE t[256];
  // This slope is exactly -10 per column, so no rounding is involved and the entries are compared
  // for equality.
  MapLine(t, 10, 200, 20, 100);
  for (int k = 0; k <= 10; k++)
    EXPECT_EQ(t[10 + k], 200 - 10 * k);
}

TEST_F(MapGraph, PointsSampleTheCurveAndMakeItAPolyline) {
  Window(92, 92);
  LPBYTE t = (LPBYTE)GlobalLock(MapLutSet);
  for (int v = 0; v < 256; v++)
    t[v] = (BYTE)(v * v / 255);
  GlobalUnlock(MapLutSet);
  MapResetPoints();
  // Points lie 255 / 4 = 63 apart in whole numbers, and the last is put on 255 instead of 252,
  // which makes the last segment 66 wide.
  const short at[] = {0, 63, 126, 189, 255};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(MapPoints[0][i].x, at[i]);
    EXPECT_EQ(MapPoints[0][i].y, at[i] * at[i] / 255);
  }
  EXPECT_EQ(MapPoints[1][0].x, -1) << "other channels are made when shown";
  for (int i = 0; i < 4; i++) {
    const MAPPOINT a = MapPoints[0][i], b = MapPoints[0][i + 1];
    // The middle of a segment tells the polyline from the curve it replaced. In the first, from
    // (0, 0) to (63, 15), entry 31 should be near 7.4, where the curve had 961 / 255 = 3.
    const int mid = (a.x + b.x) / 2;
    EXPECT_NEAR(Table(0, mid), a.y + (double)(b.y - a.y) * (mid - a.x) / (b.x - a.x), 0.5) << "segment " << i;
  }
  MapPointCount = 9;
  MapResetPoints();
  // With nine segments the step is 255 / 9 = 28, and again the last point goes to 255, not 252.
  EXPECT_EQ(MapPoints[0][1].x, 28);
  EXPECT_EQ(MapPoints[0][9].x, 255);
  MapPointCount = 4;
}

TEST_F(MapGraph, PointDragsStayBetweenNeighboursAndShiftMovesVertically) {
  Window(256, 256);
  MapPiecewise = 1;
  MapResetPoints();
  const struct {
    short point, toX, toY;
    WPARAM keys;
    // The cases build on one another, starting from points at 0, 63, 126, 189 and 255. Point 2 is
    // first held at 188, one short of its right neighbour, then at 64, one past its left
    // neighbour. With Shift it keeps x 64 although the mouse is at 200, and only its height
    // follows.
    short wantX, wantY;
  } cases[] = {{2, 250, 126, MK_LBUTTON, 188, 126},          {2, 5, 126, MK_LBUTTON, 64, 126},
               {2, 200, 30, MK_LBUTTON | MK_SHIFT, 64, 30}, {0, 40, 0, MK_LBUTTON, 40, 0},
               {4, 255, 300, MK_LBUTTON, 255, 255}};
  for (const auto &c : cases) {
    const MAPPOINT p = MapPoints[0][c.point];
    const short edits = MapEditCount;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PixelOf(p.x, p.y));
    // MapDrag holds the index of the point plus one, which leaves 0 to mean that nothing is being
    // dragged.
    ASSERT_EQ(MapDrag, c.point + 1) << "point " << c.point << " hit";
    POINT to;
    MapValueToPixel(c.toX, c.toY, &to);
    if (c.toY > 255)
      to.y = -40;
    Send(WM_MOUSEMOVE, c.keys, MAKELPARAM(to.x, to.y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    EXPECT_EQ(MapDrag, 0);
    // A drag counts as one edit, made up of press, move and release together.
    EXPECT_EQ(MapEditCount, edits + 1);
    EXPECT_EQ(MapPoints[0][c.point].x, c.wantX) << "point " << c.point;
    EXPECT_EQ(MapPoints[0][c.point].y, c.wantY) << "point " << c.point;
    EXPECT_EQ(Table(0, c.wantX), c.wantY) << "the curve runs through the point";
  }
  // The identity table had 20 here, so the 0 shows that the stretch left of the moved point was
  // redrawn too.
  EXPECT_EQ(Table(0, 20), 0) << "from (0, 0) to the first point, now at (40, 0)";
}

TEST_F(MapGraph, AFreehandJumpFillsTheSpanWithALine) {
  Window(256, 256);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, PixelOf(20, 200));
  EXPECT_EQ(MapDrag, MAP_DRAG_FREEHAND);
  // A single move crosses 200 columns, as a fast mouse would. The columns between must be filled
  // in: at 120, halfway, the line passes 200 - 160 * 100 / 200 = 120.
  Send(WM_MOUSEMOVE, MK_LBUTTON, PixelOf(220, 40));
  Send(WM_LBUTTONUP, 0, PixelOf(220, 40));
  for (int x = 20; x <= 220; x++)
    EXPECT_NEAR(Table(0, x), 200 - 160.0 * (x - 20) / 200, 0.5) << x;
  // The entries just outside the span keep their identity values.
  EXPECT_EQ(Table(0, 19), 19);
  EXPECT_EQ(Table(0, 221), 221);
}

TEST_F(MapGraph, HistogramBarsDoubleWithEachZoomStep) {
  ASSERT_TRUE(RenderScreen(320, 240, 24));
  ASSERT_EQ(RegisterLinearMapClass(), 1);
  TuneContext.type = DOC_GRAY;
  HistogramBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(HISTCHANNEL) + 4);
  HistogramChannels = 1;
  HISTCHANNEL *h = (HISTCHANNEL *)GlobalLock(HistogramBlock);
  // The last bin holds a tenth of the largest, so in a graph 200 pixels high its bar is 20 rows at
  // zoom 1, then 40 and 80.
  h->count[0] = 1000, h->count[255] = 100, h->peak = 0;
  GlobalUnlock(HistogramBlock);
  MapGraphWidth = 256, MapGraphHeight = 200;
  const int heights[] = {20, 40, 80};
  for (int zoom = 1; zoom <= 3; zoom++) {
    // The zoom is set before each new window is created and painted, and the window is destroyed
    // before the next step.
    TuneHistZoom = (short)zoom;
    HWND w = CreateWindow("ZW_LMAP", "", WS_POPUP | WS_VISIBLE, 0, 0, 256, 200, 0, 0, AppInstance, (void *)3);
    ASSERT_TRUE(w);
    UpdateWindow(w);
    // The window is a borderless pop-up at the screen's origin, so its column 255 is also the
    // screen's.
    const lvt::Pixels s = lvt::ScreenPixels();
    int bar = 0;
    for (int y = 0; y < 200; y++)
      bar += (s.At(255, y) & 0xFFFFFF) == 0xC0C0C0u ? 1 : 0;
    EXPECT_NEAR(bar, heights[zoom - 1], 1) << "zoom " << zoom;
    EXPECT_FALSE(MapCoordTables) << "the histogram alone";
    DestroyWindow(w);
  }
  // The zoom is a global that this fixture's SetUp and TearDown do not reset.
  TuneHistZoom = 1;
}

} // namespace
