/* The trackers of Resize Freely, Skew, Perspective, Distort and the level
 * tools: the proportions kept with Shift, the corner rules of skew and
 * perspective, the convexity of distort, the measured level angle, and
 * whole drags through the canvas input whose results agree with
 * ImageMagick's -distort from the same corners; Esc in the level tool
 * leaves the image alone. */
#include "xformframe.h"

#include "editfixture.h"

#include <cmath>

namespace {

// Some tests fill the context through Frame and call a tracker directly with window 0, which
// checks the arithmetic alone. The others open a view and send canvas input, so that hit testing,
// tracking and applying run together. Both use the one global XformContext, which is cleared
// before a test.
class TrackTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    XformContext = XFORMCONTEXT{};
    // The quality is a shared preference. It is fixed here because the differences allowed against
    // ImageMagick are judged on resampled pixels.
    PrefsBlock.quality = RES_QUALITY_GOOD;
  }
  void TearDown() override {
    if (XformContext.active)
      XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);
    EditTest::TearDown();
  }

  /* The context of a frame (left, top, right, bottom) with handle h taken. */
  static void Frame(short state, XFRECT f, short h) {
    XformContext = XFORMCONTEXT{};
    XformContext.state = state;
    XformContext.frame = f;
    // The starting size is right - left, without the + 1 of an inclusive width. The proportions
    // kept with Shift are measured against these two values.
    XformContext.startWidth = (short)(f.right - f.left);
    XformContext.startHeight = (short)(f.bottom - f.top);
    XformSetCornersFromRect(&f);
    XformContext.dragHandle = h;
    // The corners must be set before this, since the anchor is read from them. With the anchor on
    // the handle itself, the pointer's travel equals the handle's travel.
    XformContext.anchor = XformContext.points[h];
  }

  static POINT CanvasOf(HWND view, XFPOINT p) {
    POINT c = {p.x, p.y};
    SelImageToClient(view, &c, 1);
    return c;
  }
  static short Send(HWND view, UINT message, XFPOINT p, WPARAM keys = 0) {
    POINT c = CanvasOf(view, p);
    // The caller's keys go along with the press, the moves and the release. MK_LBUTTON is left out
    // of the release, as in Windows messages.
    return XformToolInput(Canvas(view), message, keys | (message == WM_LBUTTONUP ? 0 : MK_LBUTTON),
                          MAKELONG(c.x, c.y), MAKELONG(p.x, p.y));
  }
  /* Handle h dragged by (dx, dy) in steps and released. */
  static void Drag(HWND view, short h, int dx, int dy, WPARAM keys = 0) {
    // A copy, because the context's point moves with the drag and the later steps are measured
    // from the start.
    const XFPOINT from = XformContext.points[h];
    ASSERT_EQ(Send(view, WM_LBUTTONDOWN, from, keys), 1) << "the press takes handle " << h;
    // Four steps in whole numbers: dx = 14 gives 3, 7, 10 and 14. The early steps are short, so a
    // tracker that must choose a direction sees a small movement first, as with a real mouse.
    for (int s = 1; s <= 4; s++)
      Send(view, WM_MOUSEMOVE, XFPOINT{(short)(from.x + dx * s / 4), (short)(from.y + dy * s / 4)}, keys);
    Send(view, WM_LBUTTONUP, XFPOINT{(short)(from.x + dx), (short)(from.y + dy)}, keys);
    lvt::RunUntilIdle();
  }

  /* A smooth RGB picture from ImageMagick. */
  static Pnm Plasma(int w, int h) {
    std::string dir = ScratchDir("xtrack");
    // The fixed seed gives the same picture in each run. The blur removes sharp edges, where a
    // tiny difference in position would show up as a large difference in value.
    RunResult r = RunTool({"/usr/bin/convert", "-seed", "7", "-size", std::to_string(w) + "x" + std::to_string(h),
                           "plasma:red-blue", "-blur", "0x2", "-depth", "8", dir + "/plasma.ppm"});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dir + "/plasma.ppm");
  }

  /* ImageMagick's -distort of the source to the frame's corners (pixel
   * centres, relative to the frame's top-left), W x H. */
  static Pnm Distorted(const Pnm &src, const char *method, const XFPOINT *c, const XFRECT &f) {
    std::string dir = ScratchDir("xtrack");
    WritePnm(dir + "/src.ppm", src);
    // The corners are given at pixel centres. A source 60 wide runs from 0.5 to 59.5, and a target
    // corner on the frame's left side becomes 0.5. Without the halves the reference would be
    // shifted or scaled slightly against the engine's result.
    const double sx[4] = {0.5, src.w - 0.5, src.w - 0.5, 0.5}, sy[4] = {0.5, 0.5, src.h - 0.5, src.h - 0.5};
    std::string points;
    for (int i = 0; i < 4; i++) {
      char one[96];
      std::snprintf(one, sizeof one, "%s%g,%g %g,%g", i ? " " : "", sx[i], sy[i], c[i].x - f.left + 0.5,
                    c[i].y - f.top + 0.5);
      points += one;
    }
    // The frame's right and bottom are inclusive here, so a frame from 30 to 89 needs a viewport
    // 60 wide.
    const std::string size = std::to_string(f.right - f.left + 1) + "x" + std::to_string(f.bottom - f.top + 1);
    // The edge setting repeats the border pixels outside the source, so no background colour
    // bleeds into the reference. The viewport forces an output of the frame's size whatever the
    // distortion's own extent is.
    RunResult r = RunTool({"/usr/bin/convert", dir + "/src.ppm", "-virtual-pixel", "edge", "-filter", "triangle",
                           "-define", "distort:viewport=" + size + "+0+0", "-distort", method, points, "-depth", "8",
                           dir + "/out.ppm"});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dir + "/out.ppm");
  }

  /* Differences over the result's pixels whose mask is full and whose 5 x 5
   * neighbourhood is inside the mask. */
  static void ExpectNear(const Pnm &ours, const std::vector<BYTE> &mask, const Pnm &ref, double mean, int max,
                         const char *what) {
    // The sizes must agree before the loops run, because the same x and y index both pictures.
    ASSERT_EQ(ours.w, ref.w) << what;
    ASSERT_EQ(ours.h, ref.h) << what;
    double sum = 0;
    long n = 0;
    int worst = 0;
    // Starting at 2 and stopping 2 short keeps the 5 x 5 neighbourhood within the mask, so the
    // index below needs no range check.
    for (int y = 2; y < ours.h - 2; y++)
      for (int x = 2; x < ours.w - 2; x++) {
        bool inside = true;
        for (int j = -2; j <= 2 && inside; j++)
          for (int i = -2; i <= 2 && inside; i++)
            inside = mask[(size_t)(y + j) * ours.w + x + i] == 255;
        // Pixels near the border of the shape are left out. There the two programs may blend the
        // edge differently, which says nothing about the mapping.
        if (!inside)
          continue;
        for (int k = 0; k < 3; k++) {
          const int d = std::abs(ours.At(x, y)[k] - ref.At(x, y)[k]);
          sum += d;
          worst = std::max(worst, d);
          n++;
        }
      }
    // n grows by three for a pixel, one for each channel, so more than 100 pixels must have been
    // compared. This also stops an empty mask from passing and keeps the mean from dividing by
    // zero.
    ASSERT_GT(n, 300) << what;
    EXPECT_LE(sum / n, mean) << what;
    EXPECT_LE(worst, max) << what;
  }

  // Fits RGB documents, since three channels are assumed. The size is taken from the selection
  // record, which must match the floating buffer.
  static Pnm Floating(HWND view) {
    const DOCRECORD d = Rec(view);
    Pnm p;
    p.w = d.selWidth, p.h = d.selHeight, p.ch = 3;
    p.px = Read(d.floating);
    return p;
  }
};

// With t = width * 100 - height * 200, a positive t shortens the width by t / 100 and a negative
// one the height by -t / 200. A drag to (300, 160) from the left gives 30,000 - 32,000 = -2,000,
// so 160 becomes 150. The side that is too long is cut back, and the frame does not grow past the
// pointer.
TEST_F(TrackTest, ShiftKeepsTheStartingProportionsAtTheCornersOnly) {
  struct Case {
    short handle;
    XFPOINT to;
    BOOL keep;
    XFRECT frame;
  };
  /* A frame of 200 x 100 (right - left, bottom - top). */
  const Case cases[] = {
      {2, {300, 100}, TRUE, {0, 0, 200, 100}},  /* t = 10,000: the right edge back by 100 */
      {2, {300, 200}, TRUE, {0, 0, 300, 150}},  /* t = -10,000: the bottom edge by -50 */
      {2, {300, 200}, FALSE, {0, 0, 300, 200}},
      {0, {-100, 0}, TRUE, {0, 0, 200, 100}},
      {1, {200, -100}, TRUE, {0, 0, 200, 100}},
      {3, {-100, 160}, TRUE, {-100, 0, 200, 150}}, /* t = -2,000: the bottom edge by -10 */
      {6, {300, 150}, TRUE, {0, 0, 300, 100}},  /* an edge handle ignores Shift */
      {5, {40, -30}, TRUE, {0, -30, 200, 100}},
  };
  for (const Case &c : cases) {
    Frame(XFORM_RESIZE_FREE, XFRECT{0, 0, 200, 100}, c.handle);
    XformFreeResizeMoveHandle(0, c.to, c.keep);
    const XFRECT &f = XformContext.frame;
    EXPECT_TRUE(f.left == c.frame.left && f.top == c.frame.top && f.right == c.frame.right &&
                f.bottom == c.frame.bottom)
        << "handle " << c.handle << " to " << c.to.x << ", " << c.to.y << ": " << f.left << ", " << f.top << ", "
        << f.right << ", " << f.bottom;
  }
}

// Skew moves the corner and its partner by the same amount along one axis, and Shift leaves the
// partner still. Perspective mirrors the partner: with (6, 2) at handle 1, corner 0 goes to (4,
// 22). In these cases Shift gives direction 1 although the drag is mostly vertical, and Control
// gives direction 2 although it is mostly horizontal.
TEST_F(TrackTest, SkewAndPerspectiveMoveTheCornersByTheirRules) {
  struct Case {
    short state, handle;
    WPARAM keys;
    short dx, dy;
    short direction;
    XFPOINT corners[4];
  };
  /* Frame (10, 20)-(50, 80): corners (10,20) (50,20) (50,80) (10,80). */
  const Case cases[] = {
      {XFORM_SKEW, 2, 0, 2, -2, 0, {{10, 20}, {50, 20}, {50, 80}, {10, 80}}},     /* within the slack */
      {XFORM_SKEW, 2, 0, 10, 3, 1, {{10, 20}, {50, 20}, {60, 80}, {20, 80}}},     /* with its partner */
      {XFORM_SKEW, 2, MK_SHIFT, 10, 3, 1, {{10, 20}, {50, 20}, {60, 80}, {10, 80}}},
      {XFORM_SKEW, 1, 0, 2, 12, 2, {{10, 20}, {50, 32}, {50, 92}, {10, 80}}},
      {XFORM_PERSPECTIVE, 1, 0, 6, 2, 1, {{4, 22}, {56, 22}, {50, 80}, {10, 80}}},
      {XFORM_PERSPECTIVE, 1, MK_CONTROL, 6, 2, 2, {{10, 20}, {56, 22}, {56, 78}, {10, 80}}},
      {XFORM_PERSPECTIVE, 3, MK_SHIFT, -3, 9, 1, {{10, 20}, {50, 20}, {53, 89}, {7, 89}}},
  };
  for (const Case &c : cases) {
    Frame(c.state, XFRECT{10, 20, 50, 80}, c.handle);
    const XFPOINT start = XformContext.points[c.handle];
    XformSkewMove(0, XFPOINT{(short)(start.x + c.dx), (short)(start.y + c.dy)}, c.keys);
    // Direction 0 means not yet decided. The drag of (2, -2) stays there, and its corners must not
    // have moved.
    EXPECT_EQ(XformContext.direction, c.direction) << "state " << c.state << " handle " << c.handle;
    for (int i = 0; i < 4; i++)
      EXPECT_TRUE(XformContext.points[i].x == c.corners[i].x && XformContext.points[i].y == c.corners[i].y)
          << "state " << c.state << " handle " << c.handle << " keys " << c.keys << " corner " << i << ": "
          << XformContext.points[i].x << ", " << XformContext.points[i].y;
  }
  /* Perspective's limit: a corner stops at the middle of the frame. */
  Frame(XFORM_PERSPECTIVE, XFRECT{10, 20, 50, 80}, 0);
  // A first small move settles the direction, which the limit depends on.
  XformSkewMove(0, XFPOINT{14, 20}, 0);
  // The middle is (10 + 50) / 2 = 30. At 45 the mirrored partner would stand at 15, and the two
  // corners would have crossed.
  EXPECT_EQ(XformClampPoint(XFPOINT{45, 20}).x, 30);
}

// The corner must stay strictly on its own side of three lines through the other corners. The
// diagonal 1-3 is 3x + 2y = 190: corner 0 starts at 70, (30, 50) gives exactly 190 and is refused,
// and (49, 30) gives 207 and is refused as well.
TEST_F(TrackTest, DistortKeepsTheQuadrilateralConvex) {
  struct Case {
    short handle;
    XFPOINT to;
    bool accepted;
  };
  const Case cases[] = {
      {0, {0, 5}, true},    {0, {30, 50}, false}, /* onto the diagonal 1-3 */
      {0, {49, 30}, false}, /* past the diagonal */
      {2, {70, 95}, true},  {2, {20, 30}, false}, {1, {55, 81}, false}, /* below the bottom edge's line */
      {3, {-5, 100}, true},
  };
  for (const Case &c : cases) {
    Frame(XFORM_DISTORT, XFRECT{10, 20, 50, 80}, c.handle);
    // A refused point is answered with the last valid one, so this must hold the starting corner
    // before the first call.
    XformContext.lastValidPoint = XformContext.points[c.handle];
    // For a handle, the two edges that do not touch it and then the diagonal between its
    // neighbours. None of the three passes through the moving corner, so they stay fixed for the
    // whole drag.
    static const BYTE lines[4][3][2] = {{{1, 2}, {2, 3}, {1, 3}},
                                        {{3, 0}, {2, 3}, {2, 0}},
                                        {{3, 0}, {0, 1}, {3, 1}},
                                        {{1, 2}, {0, 1}, {0, 2}}};
    for (int i = 0; i < 3; i++) {
      LONG *l = XformContext.edgeLine[i];
      XformLineThrough(XformContext.points[lines[c.handle][i][0]], XformContext.points[lines[c.handle][i][1]], &l[0],
                       &l[1], &l[2]);
    }
    const XFPOINT was = XformContext.points[c.handle];
    // Only the returned point tells the outcome: the wish itself if it is accepted, or the earlier
    // place if it is not.
    const XFPOINT got = XformDistortAccept(c.to);
    const XFPOINT want = c.accepted ? c.to : was;
    EXPECT_TRUE(got.x == want.x && got.y == want.y) << "handle " << c.handle << " to " << c.to.x << ", " << c.to.y;
  }
}

// A rise of 10 over 100 is about 5.7 degrees, which is rounded to 6. The sign is that of the turn
// that makes the line level, so it changes when the far end lies on the other side.
TEST_F(TrackTest, TheLevelAngleTurnsTheLineLevel) {
  struct Case {
    short state;
    XFPOINT first, second;
    short angle;
  };
  const Case cases[] = {
      {XFORM_LEVEL_H, {10, 50}, {110, 40}, 6},  /* right end 10 up over 100: about +6 */
      {XFORM_LEVEL_H, {10, 50}, {110, 60}, -6},
      {XFORM_LEVEL_H, {10, 50}, {110, 50}, 0},
      {XFORM_LEVEL_V, {50, 10}, {60, 110}, 6},  /* lower end 10 right over 100 */
      {XFORM_LEVEL_V, {50, 10}, {50, 110}, 0},
  };
  for (const Case &c : cases) {
    XformContext = XFORMCONTEXT{};
    XformContext.state = c.state;
    XformContext.points[0] = c.first;
    // The horizontal line runs from corner 0 to corner 1 and the vertical one from corner 0 to
    // corner 3. The remaining corners stay at (0, 0), so a measurement that used them would give
    // another angle.
    XformContext.points[c.state == XFORM_LEVEL_H ? 1 : 3] = c.second;
    EXPECT_EQ(XformLevelMeasure(), c.angle) << c.second.x << ", " << c.second.y;
  }
}

TEST_F(TrackTest, DragsAgreeWithImageMagicksDistortFromTheSameCorners) {
  struct Case {
    WORD command;
    short handle, dx, dy;
    WPARAM keys;
    const char *method;
    double mean;
    int max;
  };
  // The method has to suit the mapping. A parallelogram is affine, so four corners fit it without
  // error. The keystones are compared with BilinearForward, which spaces points evenly along rows
  // and columns, and free corners with Perspective, which does not. Another method with the same
  // corners would still differ inside the shape.
  const Case cases[] = {
      {8295, 2, 24, 4, 0, "Affine", 1.5, 8},                  /* skew: a parallelogram */
      {8295, 1, 3, 18, 0, "Affine", 1.5, 8},                  /* vertical skew */
      {8296, 1, 14, 3, 0, "BilinearForward", 1.5, 8},         /* keystone of the rows */
      {8296, 2, 3, 12, MK_CONTROL, "BilinearForward", 1.5, 8}, /* of the columns */
      {8297, 2, 17, 11, 0, "Perspective", 1.5, 8},
      {8297, 0, -9, 13, 0, "Perspective", 1.5, 8},
      {8294, 2, 21, 13, 0, "Affine", 1.5, 8},                 /* Resize Freely */
  };
  const Pnm src = Plasma(120, 90);
  for (const Case &c : cases) {
    HWND view = Open(DOC_RGB, 120, 90, src.px);
    SetZoom(view, ZOOM_ACTUAL, 1);
    ViewSetScrollPos(view, 0, 0);
    Select(view, 30, 20, 60, 50);
    // The reference starts from pixels cut out of the original picture and not from the view, so
    // it does not depend on what the lift or the drag did.
    const Pnm sel = [&] {
      Pnm p;
      p.w = 60, p.h = 50, p.ch = 3;
      p.px = Crop(src.px, 120, 3, 30, 20, 60, 50);
      return p;
    }();
    EditOnCommand(frame_, c.command, 0);
    ASSERT_TRUE(XformPending()) << c.command;
    Drag(view, c.handle, c.dx, c.dy, c.keys);
    ASSERT_TRUE(XformContext.applied) << c.command;
    // The frame and corners are read while the transform is pending, since the commit further down
    // ends it.
    const XFRECT f = XformContext.frame;
    const Pnm ours = Floating(view);
    const Pnm ref = Distorted(sel, c.method, XformContext.points, f);
    ExpectNear(ours, Read(Rec(view).mask), ref, c.mean, c.max,
               (std::to_string(c.command) + " handle " + std::to_string(c.handle)).c_str());
    /* Undo gives the image back. */
    XformCommitPending(WM_LBUTTONDOWN, 0);
    // One swap after the commit must be enough. The whole image is compared, so the pixels under
    // the lifted selection have to be back too.
    DocUndoSwap();
    EXPECT_EQ(Image(view), src.px) << c.command;
    Close(view);
  }
}

TEST_F(TrackTest, ShiftOnReleaseLetsSeveralDistortCornersMoveBeforeOneApply) {
  const Pnm src = Plasma(120, 90);
  HWND view = Open(DOC_RGB, 120, 90, src.px);
  SetZoom(view, ZOOM_ACTUAL, 1);
  ViewSetScrollPos(view, 0, 0);
  Select(view, 30, 20, 60, 50);
  Pnm sel;
  sel.w = 60, sel.h = 50, sel.ch = 3;
  sel.px = Crop(src.px, 120, 3, 30, 20, 60, 50);
  EditOnCommand(frame_, 8297, 0);
  // Shift is held from the press to the release. The corner stays where it was dropped, but the
  // pixels and the selection's size wait for a later release without Shift.
  Drag(view, 2, 12, 9, MK_SHIFT);
  EXPECT_FALSE(XformContext.applied) << "a Shift release applies nothing";
  EXPECT_EQ(Rec(view).selWidth, 60);
  Drag(view, 0, -6, 8);
  ASSERT_TRUE(XformContext.applied);
  const XFPOINT *p = XformContext.points;
  // The selection's corners are (30, 20) and (89, 69). Adding (-6, 8) and (12, 9) gives (24, 28)
  // and (101, 78), so the second drag kept the first one's corner.
  EXPECT_TRUE(p[0].x == 24 && p[0].y == 28 && p[2].x == 101 && p[2].y == 78) << "both corners moved";
  // The reference goes from the original pixels to both new corners in one step, so a result built
  // from two resamplings in a row would be held against the wrong picture.
  ExpectNear(Floating(view), Read(Rec(view).mask), Distorted(sel, "Perspective", p, XformContext.frame), 1.5, 8,
             "two corners, one apply");
  Close(view);
}

TEST_F(TrackTest, EscapeRemovesTheLevelLineAndADoubleClickLevels) {
  const std::vector<BYTE> px = Picture(100, 80, 1);
  HWND view = Open(DOC_GRAY, 100, 80, px);
  SetZoom(view, ZOOM_ACTUAL, 1);
  ViewSetScrollPos(view, 0, 0);
  ASSERT_EQ(XformBeginLevel(XFORM_CMD_LEVELH), 1);
  const XFPOINT *p = XformContext.points;
  // The line starts level, 16 pixels in from both sides of the 100 wide image (99 - 83 = 16) and
  // at half its height.
  EXPECT_TRUE(p[0].x == 16 && p[0].y == 40 && p[1].x == 83 && p[1].y == 40) << p[0].x << " " << p[1].x;
  EXPECT_EQ(XformHitCanvas(CanvasOf(view, p[3])), 0) << "corner 3 lies on corner 0; only 0 and 1 answer";
  Drag(view, 1, 0, -7);
  EXPECT_EQ(XformContext.points[2].y, 33) << "the coincident corner follows";
  XformToolInput(Canvas(view), WM_KEYDOWN, VK_ESCAPE, 0, 0);
  EXPECT_FALSE(XformPending());
  EXPECT_EQ(Image(view), px);
  ASSERT_EQ(XformBeginLevel(XFORM_CMD_LEVELH), 1);
  Drag(view, 1, 0, -7);
  const short angle = XformLevelMeasure();
  // The end rose by 7 over 83 - 16 = 67, about 5.97 degrees. It also shows that the second start
  // laid a fresh line: with the 7 of the cancelled drag added, the angle would be about 12.
  EXPECT_EQ(angle, 6);
  EXPECT_EQ(Send(view, WM_LBUTTONDBLCLK, XformContext.points[1]), 1);
  EXPECT_FALSE(XformPending());
  // The angle outlives the transform in its own variable, after the pending state is gone.
  EXPECT_EQ(XformLevelAngle, 6);
  EXPECT_NE(Image(view), px) << "the whole image turned";
  DocUndoSwap();
  EXPECT_EQ(Image(view), px);
  Close(view);
}

} // namespace
