/* The lasso tool driven as the dispatcher drives it: polygon clicks and
 * freehand drags closed by a double click give the mask of the polygon
 * fill of the same corners; Backspace drops corners (never the start);
 * one point and a double click, Esc and a full point list give up and
 * leave the former selection (keys arriving through the view window) and
 * no line on the canvas, also after scrolling; a freehand drag stores a
 * revisited pixel once; at 4:1 the lines run through pixel centres; the
 * trackers leave their lists; AntiAliasSelect softens the polygon. */
#include "lasso.h"
#include "paint.h"
#include "select.h"

#include "seltools.h"
#include "viewfixture.h"

#include "stroke.h"
#include "toolopts.h"
#include "zoom.h"

namespace {

// Feeds recorded mouse and key messages to the lasso tool in a view and compares the selection
// stored in the document record with a mask built directly from the same corners. Play sends the
// steps, Words reads the record and its mask, and Expected runs the corners through the point list
// and the polygon fill. Much of the state is global (LassoPoints, LassoTool, SelRubber,
// SelectionRect), and Expected empties and refills the point list, so a test must read the tool's
// state before calling it. Tests that zoom or scroll send their messages through helpers of their
// own and compare canvas pixels.
class LassoToolTest : public ViewFrameTest {
protected:
  // The options and the undo record are globals that outlive a test, and tests below change the
  // snap and anti-alias settings, so they are put back to known values here.
  void SetUp() override {
    ViewFrameTest::SetUp();
    RibbonLassoOptions = LassoOptionsRec{0, 4};
    RibbonAntiAlias = 0;
    SelSetRibbonMode(0);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    ToolCurrent.tool = TOOL_LASSO;
  }
  void TearDown() override {
    ToolCurrent.tool = 0;
    LassoFreePoints();
    ViewFrameTest::TearDown();
  }

  /* One step of a played input: a message at an image point (1:1, not
   * scrolled: the canvas point is the same) or a key. */
  struct Step {
    UINT message;
    POINT p;
    WPARAM key = 0;
  };
  // The same point goes in twice, as canvas coordinates and packed as the image point, which is
  // right only at 1:1 without scrolling.
  static void Play(HWND view, const std::vector<Step> &steps) {
    ViewWnd.active = view;
    HWND canvas = Canvas(view);
    /* Keys come as the view's key input hands them on, through the view. */
    for (const Step &s : steps)
      SelLassoToolMouse(s.message == WM_KEYDOWN ? view : canvas, s.message, s.key, (short)s.p.x, (short)s.p.y,
                        MAKELONG(s.p.x, s.p.y));
  }
  // The list ends with a double click and its release on the last corner, after that corner's
  // ordinary press and release. Three corners give 2 + 3 + 3 + 2 = 10 steps. The Backspace cases
  // rely on this ending when they insert at end() - 2.
  static std::vector<Step> Clicks(const std::vector<POINT> &corners) {
    std::vector<Step> out;
    for (size_t i = 0; i < corners.size(); i++) {
      if (i > 0)
        out.push_back({WM_MOUSEMOVE, corners[i]});
      out.push_back({WM_LBUTTONDOWN, corners[i]});
      out.push_back({WM_LBUTTONUP, corners[i]});
    }
    out.push_back({WM_LBUTTONDBLCLK, corners.back()});
    out.push_back({WM_LBUTTONUP, corners.back()});
    return out;
  }
  static Step Key(WPARAM key) { return {WM_KEYDOWN, {0, 0}, key}; }

  struct Sel {
    short kind, x, y, w, h;
    std::vector<BYTE> mask;
    bool operator==(const Sel &) const = default;
    friend void PrintTo(const Sel &s, std::ostream *os) {
      *os << s.kind << " " << s.x << "," << s.y << " " << s.w << "x" << s.h << " (" << s.mask.size() << " bytes)";
    }
  };
  static std::vector<BYTE> Bytes(short id) {
    std::vector<BYTE> out;
    if (id <= 0)
      return out;
    const int w = BufGetInfo(id, 1), h = BufGetInfo(id, 2);
    ROWCURSOR c;
    BufOpenRows(id, 0, BUF_READ, -1, &c);
    for (int y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      out.insert(out.end(), row, row + w);
    }
    BufCloseRows(&c);
    return out;
  }
  static Sel Words(HWND view) {
    const short doc = ViewGetInfo(view, 3);
    LPDOCRECORD d = DocLock(doc);
    Sel s = {d->selKind, d->selX, d->selY, d->selWidth, d->selHeight, {}};
    // The mask id is copied while the record is locked, since d must not be used after DocUnlock.
    const short mask = d->mask;
    DocUnlock(doc);
    s.mask = s.kind ? Bytes(mask) : std::vector<BYTE>{};
    return s;
  }
  /* What the polygon fill makes of the closed corner list. */
  static Sel Expected(const std::vector<POINT> &corners) {
    LassoFreePoints();
    LassoPoints.lassoTool = TRUE;
    for (POINT p : corners)
      EXPECT_EQ(LassoAddPoint(p, TRUE), 1);
    // The first corner is added once more to close the outline, so three corners make four points.
    EXPECT_EQ(LassoAddPoint(corners[0], TRUE), 1);
    // 200 x 150 is the image size the callers open, so Expected holds only for views of that size.
    // The call leaves the frame in SelRubber, which the next line reads.
    LassoComputeBounds(corners[0], 200, 150, FALSE);
    const RECT r = SelNormalised(SelRubber);
    // SelectionRect still describes the view under test; it is lent to the fill as the frame and
    // put back afterwards.
    const RECT saved = SelectionRect;
    SelectionRect = r;
    // The right and bottom edges are inclusive, hence the + 1: a frame from x 20 to 150 is 131
    // wide.
    const short w = (short)(r.right - r.left + 1), h = (short)(r.bottom - r.top + 1);
    const short mask = SelPolygonToMask(-1, w, h, MASK_NEW, TRUE, FALSE);
    SelectionRect = saved;
    Sel s = {SEL_KIND_MASK, (short)r.left, (short)r.top, w, h, Bytes(mask)};
    BufFree(mask);
    return s;
  }
};

TEST_F(LassoToolTest, OutlinesGiveThePolygonOfTheirCorners) {
  struct Case {
    const char *what;
    std::vector<Step> steps;
    std::vector<POINT> corners;
  } cases[] = {
      {"three clicks and a double click", Clicks({{20, 10}, {150, 30}, {60, 120}}), {{20, 10}, {150, 30}, {60, 120}}},
      {"a freehand drag, then a corner",
       {{WM_LBUTTONDOWN, {10, 10}}, {WM_MOUSEMOVE, {40, 12}}, {WM_MOUSEMOVE, {40, 12}}, {WM_MOUSEMOVE, {80, 50}},
        {WM_LBUTTONUP, {80, 50}}, {WM_MOUSEMOVE, {30, 100}}, {WM_LBUTTONDOWN, {30, 100}}, {WM_LBUTTONUP, {30, 100}},
        {WM_LBUTTONDBLCLK, {30, 100}}},
       {{10, 10}, {40, 12}, {80, 50}, {30, 100}}},
      {"Backspace drops the last corner",
       [] {
         auto s = Clicks({{20, 10}, {150, 30}, {100, 140}});
         // Each insert at end() - 2 lands just before the closing double click, so the steps keep
         // the order they are written in: Backspace drops (100,140), then (60,120) is clicked.
         s.insert(s.end() - 2, Key(VK_BACK));
         s.insert(s.end() - 2, {WM_LBUTTONDOWN, {60, 120}});
         s.insert(s.end() - 2, {WM_LBUTTONUP, {60, 120}});
         // The double click and its release were made for the dropped corner and have to move to
         // the new one, or the outline would be closed at (100,140).
         s[s.size() - 2].p = s[s.size() - 1].p = POINT{60, 120};
         return s;
       }(),
       {{20, 10}, {150, 30}, {60, 120}}},
      {"Backspace with only the start left does nothing",
       [] {
         auto s = Clicks({{20, 10}, {150, 30}, {60, 120}});
         // Position 2 is right after the first press and release and before the move to the second
         // corner, so both keys meet a list that holds just the start.
         s.insert(s.begin() + 2, Key(VK_BACK));
         s.insert(s.begin() + 2, Key(VK_BACK));
         return s;
       }(),
       {{20, 10}, {150, 30}, {60, 120}}},
      {"two Backspaces and new corners",
       [] {
         auto s = Clicks({{20, 10}, {150, 30}, {100, 140}, {5, 140}});
         s.insert(s.end() - 2, Key(VK_BACK));
         s.insert(s.end() - 2, Key(VK_BACK));
         s.insert(s.end() - 2, {WM_LBUTTONDOWN, {60, 120}});
         s.insert(s.end() - 2, {WM_LBUTTONUP, {60, 120}});
         s[s.size() - 2].p = s[s.size() - 1].p = POINT{60, 120};
         return s;
       }(),
       {{20, 10}, {150, 30}, {60, 120}}},
  };
  for (const Case &c : cases) {
    HWND view = Open(200, 150);
    Play(view, c.steps);
    EXPECT_FALSE(LassoTool.active) << c.what;
    EXPECT_FALSE(ToolDragActive) << c.what;
    const Sel got = Words(view);
    EXPECT_EQ(got, Expected(c.corners)) << c.what;
    Close(view);
  }
}

TEST_F(LassoToolTest, GivingUpLeavesTheFormerSelection) {
  const std::vector<POINT> first = {{10, 10}, {60, 10}, {60, 40}};
  struct Case {
    const char *what;
    std::vector<Step> steps;
  } cases[] = {
      {"Esc between corners", {{WM_LBUTTONDOWN, {100, 100}}, {WM_LBUTTONUP, {100, 100}}, {WM_MOUSEMOVE, {150, 120}},
                               {WM_LBUTTONDOWN, {150, 120}}, {WM_LBUTTONUP, {150, 120}}, Key(VK_ESCAPE)}},
      {"Esc during a freehand drag", {{WM_LBUTTONDOWN, {100, 100}}, {WM_MOUSEMOVE, {120, 110}}, Key(VK_ESCAPE),
                                      {WM_LBUTTONUP, {120, 110}}}},
      {"one point, then a double click", {{WM_LBUTTONDOWN, {100, 100}}, {WM_LBUTTONUP, {100, 100}},
                                          {WM_LBUTTONDBLCLK, {100, 100}}, {WM_LBUTTONUP, {100, 100}}}},
  };
  for (const Case &c : cases) {
    HWND view = Open(200, 150);
    Play(view, Clicks(first));
    const Sel before = Words(view);
    // This is an ASSERT because the final comparison proves nothing unless a selection was there
    // to be kept.
    ASSERT_EQ(before, Expected(first));
    Play(view, c.steps);
    EXPECT_FALSE(LassoTool.active) << c.what;
    EXPECT_FALSE(ToolDragActive) << c.what;
    EXPECT_EQ(LassoPoints.count, 0) << c.what;
    EXPECT_EQ(GetCapture(), (HWND)0) << c.what << ": the canvas lets the mouse go";
    EXPECT_EQ(Words(view), before) << c.what;
    Close(view);
  }
}

TEST_F(LassoToolTest, AFreehandDragStoresARevisitedPixelOnce) {
  HWND view = Open(200, 150);
  Play(view, {{WM_LBUTTONDOWN, {10, 10}}, {WM_MOUSEMOVE, {11, 10}}, {WM_MOUSEMOVE, {11, 10}}, {WM_MOUSEMOVE, {12, 11}},
              {WM_MOUSEMOVE, {12, 11}}});
  // Five messages leave three points, (10,10), (11,10) and (12,11): a repeated move adds nothing.
  EXPECT_EQ(LassoPoints.count, 3);
  EXPECT_TRUE(LassoTool.closing) << "two points show the closing line";
  Play(view, {Key(VK_BACK)});
  EXPECT_EQ(LassoPoints.count, 2) << "the held button keeps two points";
  Play(view, {Key(VK_BACK)});
  EXPECT_EQ(LassoPoints.count, 2);
  // Once the button is up, Backspace may go down to one point. The count falls from 2 to 1, so the
  // release at (12,11) adds no point of its own.
  Play(view, {{WM_LBUTTONUP, {12, 11}}, Key(VK_BACK)});
  EXPECT_EQ(LassoPoints.count, 1);
  EXPECT_FALSE(LassoTool.closing) << "one point left drops the closing line";
  Play(view, {Key(VK_ESCAPE)});
}

TEST_F(LassoToolTest, AtFourToOneTheLinesRunThroughPixelCentres) {
  HWND view = OpenSized(100, 100, 500, 500);
  SetZoom(view, ZOOM_MAGNIFY, 4);
  ViewWnd.active = view;
  HWND canvas = Canvas(view);
  PaintWhole(canvas);
  // The mouse position is the top left canvas pixel of the magnified image pixel, (40,40) for
  // (10,10), while the image point travels in the last argument. Half a magnified pixel, 4 / 2 =
  // 2, brings the line to the centre at 42.
  auto at = [&](UINT m, POINT image) {
    SelLassoToolMouse(canvas, m, 0, (short)(image.x * 4), (short)(image.y * 4), MAKELONG(image.x, image.y));
  };
  at(WM_LBUTTONDOWN, {10, 10});
  at(WM_LBUTTONUP, {10, 10});
  EXPECT_EQ(LassoTool.half, 2);
  auto row = [&](int y) {
    std::vector<COLORREF> px;
    HDC dc = GetDC(canvas);
    // Columns 44 to 81 lie between the line's ends at 10 x 4 + 2 = 42 and 20 x 4 + 2 = 82, so
    // neither end is in the sample.
    for (int x = 44; x < 82; x++)
      px.push_back(GetPixel(dc, x, y));
    ReleaseDC(canvas, dc);
    return px;
  };
  auto differing = [](const std::vector<COLORREF> &a, const std::vector<COLORREF> &b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
      n += a[i] != b[i];
    return n;
  };
  const auto centre = row(42), edge = row(40);
  at(WM_MOUSEMOVE, {20, 10});
  EXPECT_GT(differing(row(42), centre), 10) << "the rubber line runs along canvas row 42";
  EXPECT_EQ(differing(row(40), edge), 0) << "and not along row 40";
  // The new line runs down column 42, left of the sampled columns, so row 42 has to show its first
  // state again.
  at(WM_MOUSEMOVE, {10, 30});
  EXPECT_EQ(differing(row(42), centre), 0) << "drawn twice it is gone";
  SelLassoToolMouse(canvas, WM_KEYDOWN, VK_ESCAPE, 0, 0, 0);
}

} // namespace

namespace {

TEST_F(LassoToolTest, TheTrackersLeaveTheirListsForTheCaller) {
  HWND view = Open(200, 150);
  ViewWnd.active = view;
  HWND canvas = Canvas(view);
  auto track = [&](BOOL polygon, UINT m, POINT p) { SelLassoTrack(polygon, canvas, m, 0, MAKELONG(p.x, p.y)); };
  auto list = [] {
    std::vector<std::pair<long, long>> out;
    for (long i = 0; i < LassoPoints.count; i++)
      out.push_back({LassoPointAt(i).x, LassoPointAt(i).y});
    return out;
  };
  using L = std::vector<std::pair<long, long>>;
  // Nothing here frees the list between the passes, so the press of the second pass has to start
  // it anew.
  for (BOOL polygon : {FALSE, TRUE}) {
    track(polygon, WM_LBUTTONDOWN, {10, 10});
    track(polygon, WM_MOUSEMOVE, {30, 10});
    track(polygon, WM_MOUSEMOVE, {30, 10});
    track(polygon, WM_MOUSEMOVE, {30, 40});
    track(polygon, WM_LBUTTONUP, {25, 40});
    EXPECT_FALSE(ToolDragActive);
    // The repeated move is stored once, and the release adds its own point (25,40). The polygon
    // tracker also appends the start to close the outline.
    L want = {{10, 10}, {30, 10}, {30, 40}, {25, 40}};
    if (polygon)
      want.push_back({10, 10});
    EXPECT_EQ(list(), want);
    const RECT r = SelNormalised(SelRubber);
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{10, 10, 30, 40}));
  }
  EXPECT_EQ(SelRubberLineTrack(canvas, WM_LBUTTONDOWN, {50, 60}), 1);
  SelRubberLineTrack(canvas, WM_MOUSEMOVE, {70, 65});
  EXPECT_EQ(SelRubberLineTrack(canvas, WM_LBUTTONUP, {90, 80}), 1);
  EXPECT_FALSE(ToolDragActive);
  // The line tracker keeps the two ends and the start again; the point (70,65) passed on the way
  // is not stored.
  EXPECT_EQ(list(), (L{{50, 60}, {90, 80}, {50, 60}}));
  EXPECT_EQ(LassoTool.lineEnd.x, 90);
  EXPECT_EQ(LassoTool.lineEnd.y, 80);
}

} // namespace

namespace {

TEST_F(LassoToolTest, AntiAliasSelectSoftensThePolygonButOnIndexedImages) {
  struct Case {
    short type, antiAlias;
    bool soft;
  } cases[] = {{DOC_GRAY, 1, true}, {DOC_RGB, 1, true}, {DOC_GRAY, 0, false}, {DOC_INDEXED, 1, false}};
  const std::vector<POINT> corners = {{20, 10}, {150, 30}, {60, 120}};
  for (const Case &c : cases) {
    RibbonAntiAlias = c.antiAlias;
    HWND view = Open(200, 150, "cat.tif", c.type);
    Play(view, Clicks(corners));
    const Sel got = Words(view);
    int partial = 0;
    for (BYTE b : got.mask)
      partial += b > 0 && b < 255;
    EXPECT_EQ(partial > 0, c.soft) << c.type << " " << c.antiAlias;
    const short doc = ViewGetInfo(view, 3);
    LPDOCRECORD d = DocLock(doc);
    EXPECT_EQ(d->selAux, c.soft ? 1 : 0) << "the soft-mask word";
    DocUnlock(doc);
    /* Anti-aliasing widens the frame by a pixel on each side. */
    const Sel hard = Expected(corners);
    // The frame follows the ribbon setting and not the softness: an indexed image with the setting
    // on keeps a hard mask but still gets the wider frame, x 19 instead of 20 and width 133
    // instead of 131.
    EXPECT_EQ(got.x, hard.x - (c.antiAlias ? 1 : 0)) << c.type;
    EXPECT_EQ(got.w, hard.w + (c.antiAlias ? 2 : 0)) << c.type;
    Close(view);
  }
}

} // namespace

namespace {

/* The canvas as it shows now, pixel by pixel. */
std::vector<COLORREF> CanvasPixels(HWND canvas) {
  RECT r;
  GetClientRect(canvas, &r);
  std::vector<COLORREF> px;
  HDC dc = GetDC(canvas);
  for (int y = 0; y < r.bottom; y++)
    for (int x = 0; x < r.right; x++)
      px.push_back(GetPixel(dc, x, y));
  ReleaseDC(canvas, dc);
  return px;
}

TEST_F(LassoToolTest, GivingUpLeavesNoLineOnTheCanvas) {
  struct Case {
    const char *what;
    std::vector<POINT> canvasPath; /* press, moves; canvas points */
    bool held;                     /* the button stays down (freehand) */
    short snap;
  } cases[] = {
      {"corners, a Backspace between", {{20, 20}, {120, 30}, {90, 110}, {30, 100}}, false, 0},
      {"snapped corners, a Backspace between", {{20, 20}, {120, 30}, {90, 110}, {30, 100}}, false, 1},
      {"freehand, scrolling past the right edge", {{20, 20}, {100, 40}, {230, 60}, {240, 70}, {150, 100}}, true, 0},
  };
  for (const Case &c : cases) {
    RibbonLassoOptions.snap = c.snap;
    // The view is smaller than the 400 x 300 image, so the freehand points at x 230 and 240 lie
    // beyond its right edge and make it scroll.
    HWND view = OpenSized(400, 300, 220, 170);
    ViewWnd.active = view;
    HWND canvas = Canvas(view);
    PaintWhole(canvas);
    auto send = [&](UINT m, POINT at, WPARAM key = 0) {
      POINT image;
      // The image point is worked out anew for each message, because a scroll during the drag
      // changes which image point lies under a canvas point.
      ToolClientToImage(view, at, &image);
      SelLassoToolMouse(m == WM_KEYDOWN ? view : canvas, m, key, (short)at.x, (short)at.y, MAKELONG(image.x, image.y));
    };
    send(WM_LBUTTONDOWN, c.canvasPath[0]);
    if (!c.held)
      send(WM_LBUTTONUP, c.canvasPath[0]);
    for (size_t i = 1; i < c.canvasPath.size(); i++) {
      send(WM_MOUSEMOVE, c.canvasPath[i]);
      if (!c.held) {
        send(WM_LBUTTONDOWN, c.canvasPath[i]);
        send(WM_LBUTTONUP, c.canvasPath[i]);
      }
      if (i == 2 && !c.held)
        send(WM_KEYDOWN, {0, 0}, VK_BACK);
    }
    // The outline must still be open here, or Esc would have no lines to remove and the comparison
    // would pass for nothing.
    EXPECT_TRUE(LassoTool.active) << c.what;
    send(WM_KEYDOWN, {0, 0}, VK_ESCAPE);
    EXPECT_FALSE(LassoTool.active) << c.what;
    if (c.held) {
      EXPECT_GT(GetScrollPos(view, SB_HORZ), 0) << c.what << ": the view scrolled";
      send(WM_LBUTTONUP, c.canvasPath.back());
    }
    // The pixels are copied before the forced repaint; a line left behind would be in this copy
    // and missing from the repaint.
    const auto shown = CanvasPixels(canvas);
    InvalidateRect(canvas, nullptr, FALSE);
    PaintWhole(canvas);
    EXPECT_EQ(shown, CanvasPixels(canvas)) << c.what << ": the canvas equals its repaint";
    Close(view);
  }
}

} // namespace

namespace {

TEST_F(LassoToolTest, HiddenMarqueesAreNotPainted) {
  HWND view = OpenSized(200, 150, 220, 170);
  Play(view, Clicks({{20, 10}, {150, 30}, {60, 120}}));
  HWND canvas = Canvas(view);
  // Command 12405 flips ShowMarquee: this call turns it off, and the one further down turns it on
  // again and so restores the global.
  SelOnCommand(AppFrameWindow, 12405);
  ASSERT_FALSE(ShowMarquee);
  PaintWhole(canvas);
  const auto hidden = CanvasPixels(canvas);
  for (int pass = 0; pass < 20; pass++)
    MarqueePaint(canvas, 0, pass % 2);
  const auto after = CanvasPixels(canvas);
  SelOnCommand(AppFrameWindow, 12405);
  EXPECT_TRUE(ShowMarquee);
  EXPECT_EQ(after, hidden) << "the idle passes painted ants while marquees are hidden";
  // This shows that MarqueePaint does change the canvas when marquees are shown; without it the
  // equality above would mean little.
  MarqueePaint(canvas, 0, 1);
  EXPECT_NE(CanvasPixels(canvas), hidden) << "shown again, they are painted";
}

} // namespace
