/* Where the selection lies on the canvas: image points mapped at each
 * zoom (clamped, never wrapped, far outside a zoomed image), the hit test
 * at the selected threshold and the handle points of a 1 x 1 selection. */
#include "select.h"

#include "maskfixture.h"
#include "viewfixture.h"

namespace {

// Each test opens a view, puts the state it needs straight into the view or document record, and
// calls the mapping, hit test or handle code on it. The hit test relies on a marquee built from
// the current mask, so every change of mask bytes is followed by a new MarqueeBuild.
class SelMapTest : public ViewFrameTest {
protected:
  // The values go directly into the locked record, so a case can pair a scroll of 32000 with a
  // small window.
  void Zoom(HWND view, short mode, short factor, short scrollX, short scrollY) {
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = mode;
    v->zoomFactor = factor;
    v->scrollX = scrollX;
    v->scrollY = scrollY;
    ViewUnlock(view);
  }
};

TEST_F(SelMapTest, ImagePointsMapInThirtyTwoBitsAndClampBothWays) {
  HWND view = Open(2047, 64);
  struct Case {
    const char *what;
    short mode, factor, sx, sy;
    POINT in, want;
  } cases[] = {
      {"4:1 with scroll (10, 20)", ZOOM_MAGNIFY, 4, 10, 20, {5, 5}, {10, 0}},
      {"1:3 truncates toward zero", ZOOM_REDUCE, 3, 0, 0, {-5, 7}, {-1, 2}},
      {"1:1 only scrolls", ZOOM_ACTUAL, 1, 3, 4, {5, 5}, {2, 1}},
      {"16:1 past the right of a 2,047-pixel image", ZOOM_MAGNIFY, 16, 0, 0, {2047, 3}, {32000, 48}},
      {"16:1 far left and below", ZOOM_MAGNIFY, 16, 0, 0, {-3000, 2100}, {-32000, 32000}},
      {"16:1 with the scroll at its end", ZOOM_MAGNIFY, 16, 32000, 0, {2047, -2047}, {752, -32000}},
  };
  // The scroll comes off before the clamp: 2047 * 16 - 32000 = 752, where clamping first would
  // give 0. 2100 * 16 = 33600 would turn negative in 16 bits and must stop at 32000.
  for (const Case &c : cases) {
    Zoom(view, c.mode, c.factor, c.sx, c.sy);
    POINT p[2] = {c.in, {0, 0}};
    SelImageToClient(view, p, 1);
    EXPECT_EQ(p[0].x, c.want.x) << c.what;
    EXPECT_EQ(p[0].y, c.want.y) << c.what;
  }
}

TEST_F(SelMapTest, TheHitTestTakes128AndAboveAndHandlesOfOnePixel) {
  HWND view = Open(32, 32);
  ViewWnd.active = view;
  short doc = ViewGetInfo(view, 3);
  TestDocs::Edit(doc, [](DOCRECORD &d) {
    d.mask = MakeMask({"0"});
    d.selX = d.selY = 10;
    d.selWidth = d.selHeight = 1;
    d.selKind = SEL_KIND_MASK;
  });
  ASSERT_EQ(MarqueeBuild(view, FALSE), 1);
  EXPECT_EQ(SelHitTest(view, POINT{10, 10}), 0) << "nothing selected: outside the marquee";
  const struct {
    BYTE value;
    short hit;
  } bytes[] = {{127, 0}, {128, 1}, {255, 1}};
  for (const auto &b : bytes) {
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(DocGetAttr(doc, 18), 0, BUF_WRITEONLY, -1, &c), 1);
    BufNextRow(&c)[0] = b.value;
    BufCloseRows(&c);
    ASSERT_EQ(MarqueeBuild(view, FALSE), 1);
    RECT all = {0, 0, 31, 31};
    // The marquee rectangle is widened to the whole image so that a miss at (11, 10) has to come
    // from the mask's own bounds.
    MarqueeRect = all;
    EXPECT_EQ(SelHitTest(view, POINT{10, 10}), b.hit) << (int)b.value;
    EXPECT_EQ(SelHitTest(view, POINT{11, 10}), 0) << "beside the mask";
  }
  SelUpdateHandlePoints();
  // The far sides lie at 10 + 1 = 11, and half of a width of 1 truncates to 0, so middle handles
  // fall on 10.
  const POINT want[8] = {{10, 10}, {10, 10}, {11, 10}, {10, 11}, {10, 10}, {11, 10}, {11, 11}, {10, 11}};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(HandlePoints[i].x, want[i].x) << i;
    EXPECT_EQ(HandlePoints[i].y, want[i].y) << i;
  }
}

} // namespace
