/* The transform frame in real views: the handles' hit boxes in canvas
 * pixels, the drag limits of each state, Rotate Freely driven through the
 * canvas input (two drags give what one drag to the final frame gives),
 * Undo and Redo of an applied rotation, the end of a pending transform on
 * Exit, Close and a click elsewhere, and XformApply's size checks. */
#include "xformframe.h"

#include "selmove.h"

#include "paint.h"
#include "tooldisp.h"

#include "editfixture.h"

#include <cstdlib>

namespace {

// The tests share one global XformContext, so the fixture clears it before a test and ends a
// transform that a failed assertion left pending. Most tests go through Selected,
// XformBeginFreeRotate and Drag, in that order, since Drag reads the handle's place from the
// context that the start fills.
class FrameTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    XformContext = XFORMCONTEXT{};
    PrefsBlock.quality = RES_QUALITY_GOOD;
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early with the transform still pending. It is ended
    // before the base fixture's teardown runs, not after.
    if (XformContext.active)
      XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);
    EditTest::TearDown();
  }

  /* A gray view of w x h with a selection of the rectangle at 1:1. */
  HWND Selected(short w, short h, short x, short y, short sw, short sh) {
    HWND view = Open(DOC_GRAY, w, h, Picture(w, h, 1));
    // Zoom 1:1 and scroll 0 let the tests use image coordinates as they are. A test that needs
    // another zoom sets it again after this.
    SetZoom(view, ZOOM_ACTUAL, 1);
    ViewSetScrollPos(view, 0, 0);
    Select(view, x, y, sw, sh);
    return view;
  }

  // Goes through SelImageToClient, so the result follows the view's present zoom and scroll. A
  // point taken before a zoom change must be converted again.
  static POINT CanvasOf(HWND view, XFPOINT p) {
    POINT c = {p.x, p.y};
    SelImageToClient(view, &c, 1);
    return c;
  }

  /* One event of the canvas at an image point (1:1, no scroll). */
  static short Send(HWND view, UINT message, XFPOINT p) {
    POINT c = CanvasOf(view, p);
    // The input takes the place twice, first in canvas pixels and then in image pixels. The
    // button-up carries no MK_LBUTTON because Windows reports the key state after the release.
    return XformToolInput(Canvas(view), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELONG(c.x, c.y),
                          MAKELONG(p.x, p.y));
  }

  /* Handle h dragged to the image point and released. */
  static void Drag(HWND view, short h, XFPOINT to) {
    // An ASSERT in a helper returns from the helper alone, so the calling test goes on after a
    // missed handle. That is why callers check the angle or the applied flag themselves.
    ASSERT_EQ(Send(view, WM_LBUTTONDOWN, XformContext.points[h]), 1) << "the press takes handle " << h;
    Send(view, WM_MOUSEMOVE, to);
    Send(view, WM_LBUTTONUP, to);
    lvt::RunUntilIdle();
  }

  /* A point whose direction from the centre is the corner's turned by
   * the angle (searched on a circle of radius 60). */
  static XFPOINT PointAt(short fromAngle, short turn) {
    const XFORMCONTEXT &x = XformContext;
    short want = (short)(fromAngle + turn);
    // Brings the sum back into the range above -180 up to 180: 170 + 25 = 195 becomes -165, and
    // -180 becomes 180. Without this the comparison below could miss a direction that exists.
    want = (short)(want > 180 ? want - 360 : want <= -180 ? want + 360 : want);
    for (int dy = -60; dy <= 60; dy++)
      for (int dx = -60; dx <= 60; dx++) {
        // Points nearer than about 55 pixels are skipped. At that distance one pixel is about one
        // degree, so a whole degree can be met; closer in, the steps between neighbouring points
        // are coarser.
        if (dx * dx + dy * dy < 3000)
          continue;
        XFPOINT p = {(short)(x.centreX + dx), (short)(x.centreY + dy)};
        // The first match in row order wins, so the same centre and angle give the same point in
        // each run.
        if (XformPointAngle(x.centreX, x.centreY, MAKELONG(p.x, p.y)) == want)
          return p;
      }
    ADD_FAILURE() << "no point at " << want;
    return {x.centreX, x.centreY};
  }

  // Clears the pixels where the mask is 0, so that two floating images can be compared without
  // their undefined parts. It pairs one byte with one mask byte and so fits gray images; px is a
  // copy, and the caller's data stay as they are.
  static std::vector<BYTE> Masked(std::vector<BYTE> px, const std::vector<BYTE> &mask) {
    for (size_t i = 0; i < px.size() && i < mask.size(); i++)
      if (!mask[i])
        px[i] = 0;
    return px;
  }

  // Measures the handle where it is now. After a first drag the value already holds that turn, so
  // a turn passed to PointAt adds to the present position and not to the starting one.
  static short CornerAngle(short h) {
    const XFORMCONTEXT &x = XformContext;
    return XformPointAngle(x.centreX, x.centreY, MAKELONG(x.points[h].x, x.points[h].y));
  }
};

TEST_F(FrameTest, HitBoxesAreNineCanvasPixelsAtEveryZoom) {
  // The second zoom tells canvas pixels from image pixels: a box of nine image pixels would be 36
  // canvas pixels wide at zoom 4, and the offsets of 5 would still hit.
  for (short factor : {1, 4}) {
    HWND view = Selected(60, 50, 10, 12, 30, 20);
    SetZoom(view, factor == 1 ? ZOOM_ACTUAL : ZOOM_MAGNIFY, factor);
    ViewSetScrollPos(view, 0, 0);
    ASSERT_EQ(XformBeginFreeRotate(), 1);
    for (short h = 0; h < 4; h++) {
      const POINT c = CanvasOf(view, XformContext.points[h]);
      // Offsets of 4 must hit and offsets of 5 must miss on both sides, which makes the box 4 + 1
      // + 4 = 9 pixels, centred on the handle. One axis is moved at a time.
      for (int d : {-5, -4, 0, 4, 5})
        for (bool across : {false, true}) {
          POINT p = across ? POINT{c.x, c.y + d} : POINT{c.x + d, c.y};
          EXPECT_EQ(XformHitCanvas(p), std::abs(d) <= 4 ? h : XFORM_NO_HANDLE)
              << "zoom " << factor << " handle " << h << " offset " << d << (across ? " down" : " right");
        }
    }
    EXPECT_EQ(XformHitCanvas(CanvasOf(view, XFPOINT{25, 22})), XFORM_NO_HANDLE) << "inside the frame";
    XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);
    Close(view);
  }
}

// Resizing limits the pointer so that the frame keeps a size of at least 1. Handle 0 may take the
// left edge from 10 to 49, a travel of 39, and the anchor 12 + 39 gives 51. Handle 2 may take the
// right edge from 50 to 11, and 12 - 39 gives -27. Skew pins one axis to the anchor, perspective
// stops at the middle mx or my, and distort is free.
TEST_F(FrameTest, DragLimitsFollowTheStateAndHandle) {
  const short U = XFORM_UNLIMITED;
  struct Case {
    short state, direction, handle;
    XFRECT limit;
  };
  /* Frame (10, 20)-(50, 80): w 40, h 60, mx 30, my 50; anchor (12, 24). */
  const Case cases[] = {
      {XFORM_RESIZE_FREE, 0, 0, {(short)-U, (short)-U, 51, 83}},
      {XFORM_RESIZE_FREE, 0, 4, {(short)-U, (short)-U, 51, 83}},
      {XFORM_RESIZE_FREE, 0, 1, {-27, (short)-U, U, 83}},
      {XFORM_RESIZE_FREE, 0, 2, {-27, -35, U, U}},
      {XFORM_RESIZE_FREE, 0, 7, {-27, -35, U, U}},
      {XFORM_RESIZE_FREE, 0, 3, {(short)-U, -35, 51, U}},
      {XFORM_SKEW, 1, 2, {(short)-U, 24, U, 24}},
      {XFORM_SKEW, 2, 0, {12, (short)-U, 12, U}},
      {XFORM_PERSPECTIVE, 1, 0, {(short)-U, (short)-U, 30, 80}},
      {XFORM_PERSPECTIVE, 1, 1, {30, (short)-U, U, 80}},
      {XFORM_PERSPECTIVE, 1, 2, {30, 20, U, U}},
      {XFORM_PERSPECTIVE, 1, 3, {(short)-U, 20, 30, U}},
      {XFORM_PERSPECTIVE, 2, 0, {(short)-U, (short)-U, 50, 50}},
      {XFORM_PERSPECTIVE, 2, 1, {10, (short)-U, U, 50}},
      {XFORM_PERSPECTIVE, 2, 2, {10, 50, U, U}},
      {XFORM_PERSPECTIVE, 2, 3, {(short)-U, 50, 50, U}},
      {XFORM_DISTORT, 0, 1, {(short)-U, (short)-U, U, U}},
  };
  // Four different values that no case expects, so a limit that was not written can be told from a
  // computed one.
  const XFRECT untouched = {1, 2, 3, 4};
  for (const Case &c : cases) {
    XformContext = XFORMCONTEXT{};
    XformContext.state = c.state;
    XformContext.direction = c.direction;
    XformContext.frame = {10, 20, 50, 80};
    XformContext.dragLimit = untouched;
    XformBeginDrag(0, XFPOINT{12, 24}, c.handle);
    const XFRECT &l = XformContext.dragLimit;
    EXPECT_TRUE(l.left == c.limit.left && l.top == c.limit.top && l.right == c.limit.right &&
                l.bottom == c.limit.bottom)
        << "state " << c.state << " direction " << c.direction << " handle " << c.handle << ": " << l.left << ", "
        << l.top << ", " << l.right << ", " << l.bottom;
    // No release follows this press, so the flag is dropped by hand.
    XformContext.dragging = 0;
  }
  /* Rotation, and skew or perspective before the direction is known,
   * leave the limit alone; the clamp holds a point to it. */
  for (short state : {XFORM_ROTATE_FREE, XFORM_SKEW, XFORM_PERSPECTIVE, XFORM_LEVEL_H}) {
    XformContext = XFORMCONTEXT{};
    XformContext.state = state;
    XformContext.dragLimit = untouched;
    XformBeginDrag(0, XFPOINT{12, 24}, 0);
    // 3 is the right side of the untouched rectangle, so its survival shows that the press wrote
    // no limit.
    EXPECT_EQ(XformContext.dragLimit.right, 3) << "state " << state;
  }
  XformContext.dragLimit = {10, 20, 50, 80};
  // The axes are clamped separately: x is raised from -5 to 10 and y is lowered from 90 to 80.
  XFPOINT p = XformClampPoint(XFPOINT{-5, 90});
  EXPECT_TRUE(p.x == 10 && p.y == 80);
}

// Guards the rule that a later drag starts again from the source pixels. Turning the already
// turned result would resample it twice and give other pixels than a single turn by the same final
// angle.
TEST_F(FrameTest, TwoDragsGiveWhatOneDragToTheFinalFrameGives) {
  EditFlags.preserveImage = FALSE;
  HWND first = Selected(90, 80, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  Drag(first, 2, PointAt(CornerAngle(2), 25));
  ASSERT_EQ(XformContext.angle, 25);
  // The corner's angle is read again after the first drag, so -12 is relative to the turned frame:
  // 25 - 12 = 13.
  Drag(first, 2, PointAt(CornerAngle(2), -12));
  const short angle = XformContext.angle;
  EXPECT_EQ(angle, 13);
  // The record, pixels, mask and image are copied while the first transform is still pending,
  // because the commit below ends it and the second view reuses the same context.
  const DOCRECORD a = Rec(first);
  const std::vector<BYTE> floatingA = Read(a.floating), maskA = Read(a.mask), imageA = Image(first);
  EXPECT_EQ(a.selKind, SEL_KIND_MASK);
  XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);

  HWND second = Selected(90, 80, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  Drag(second, 2, PointAt(CornerAngle(2), angle));
  ASSERT_EQ(XformContext.angle, angle);
  const DOCRECORD b = Rec(second);
  EXPECT_TRUE(a.selX == b.selX && a.selY == b.selY && a.selWidth == b.selWidth && a.selHeight == b.selHeight);
  // The mask must match before the pixels are compared, because maskA decides for both images
  // which pixels count.
  EXPECT_EQ(Read(b.mask), maskA);
  /* Pixels under mask 0 are not written by the engine. */
  EXPECT_EQ(Masked(Read(b.floating), maskA), Masked(floatingA, maskA));
  EXPECT_EQ(Image(second), imageA) << "the hole is filled once";
}

TEST_F(FrameTest, UndoAndRedoExchangeTheResultAndTheSource) {
  EditFlags.preserveImage = FALSE;
  HWND view = Selected(90, 80, 20, 22, 40, 30);
  // The expected floating pixels after Undo are cut from the untouched image: rows of 90, one
  // channel, 40 x 30 from (20, 22).
  const std::vector<BYTE> before = Image(view), selected = Crop(before, 90, 1, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  Drag(view, 1, PointAt(CornerAngle(1), 30));
  const DOCRECORD done = Rec(view);
  const std::vector<BYTE> result = Read(done.floating), hole = Image(view);
  ASSERT_NE(hole, before) << "lifting fills the hole";
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  // The owner procedure is the transform's own, so the swaps below have to restore the context's
  // angle and applied flag along with the document.
  ASSERT_EQ(UndoRec.ownerProc, XformUndoProc);

  DocUndoSwap();
  DOCRECORD undone = Rec(view);
  EXPECT_TRUE(undone.selX == 20 && undone.selY == 22 && undone.selWidth == 40 && undone.selHeight == 30);
  // Undo leaves the selection floating with its source pixels, while the image below has its own
  // pixels back. Both copies are there at once.
  EXPECT_EQ(Read(undone.floating), selected);
  EXPECT_EQ(Image(view), before) << "the image under the selection comes back";
  EXPECT_EQ(XformContext.angle, 0);
  EXPECT_EQ(XformContext.applied, 0);
  // SelectionRect has an inclusive right side: 20 + 40 - 1 = 59.
  EXPECT_TRUE(SelectionRect.left == 20 && SelectionRect.right == 59);

  // The same call is Undo and Redo in turn. It exchanges the two states, so a second swap must
  // bring back exactly what the first one took away.
  DocUndoSwap();
  DOCRECORD redone = Rec(view);
  EXPECT_TRUE(redone.selX == done.selX && redone.selWidth == done.selWidth && redone.selHeight == done.selHeight);
  EXPECT_EQ(Read(redone.floating), result);
  EXPECT_EQ(Image(view), hole);
  EXPECT_EQ(XformContext.angle, 30);
  EXPECT_EQ(XformContext.applied, 1);
  EXPECT_TRUE(XformContext.active) << "transform mode stays on";
}

TEST_F(FrameTest, CommitPendingEndsTheTransform) {
  struct Case {
    UINT message;
    WORD id;
    bool dropsOutside;
  };
  const Case cases[] = {{WM_COMMAND, XFORM_CMD_EXIT, false},
                        {WM_COMMAND, XFORM_CMD_CLOSE, false},
                        {WM_COMMAND, XFORM_CMD_CLOSEALL, false},
                        {WM_LBUTTONDOWN, 0, true}};
  for (const Case &c : cases) {
    HWND view = Selected(90, 80, 20, 22, 40, 30);
    ASSERT_EQ(XformBeginFreeRotate(), 1);
    Drag(view, 2, PointAt(CornerAngle(2), 20));
    ASSERT_TRUE(XformContext.applied);
    /* The result moved wholly off the image. */
    LPDOCRECORD d = DocLock(Doc(view));
    // The image is 90 wide, so a selection starting at x = 200 has no pixel on it. SelectionRect
    // is shifted to the same place below so that it agrees with the record.
    d->selX = 200;
    DocUnlock(Doc(view));
    OffsetRect(&SelectionRect, 200 - SelectionRect.left, 0);
    XformCommitPending(c.message, c.id);
    EXPECT_FALSE(XformPending()) << c.id;
    EXPECT_EQ(UndoRec.state, UNDO_EMPTY) << "the transform's undo data go, " << c.id;
    // The click gives up a selection that lies wholly off the image. Exit, Close and Close All end
    // the transform but leave that selection in the record.
    EXPECT_EQ(Rec(view).selKind == SEL_KIND_NONE, c.dropsOutside) << c.message << " " << c.id;
    Close(view);
  }
  /* A press in the frame's view but on no handle ends the transform too. */
  HWND view = Selected(90, 80, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  // (40, 37) is about the centre of the 40 x 30 selection, far from the corner handles. The return
  // value 0 means the event was not taken, and the selection stays because it lies on the image.
  EXPECT_EQ(Send(view, WM_LBUTTONDOWN, XFPOINT{40, 37}), 0) << "passed on to the tool";
  EXPECT_FALSE(XformPending());
  EXPECT_NE(Rec(view).selKind, SEL_KIND_NONE);
}

TEST_F(FrameTest, ClosingTheTransformsViewEndsItWhileAnotherIsActive) {
  HWND view = Selected(90, 80, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  Drag(view, 2, PointAt(CornerAngle(2), 20));
  ASSERT_EQ(UndoRec.ownerProc, XformUndoProc);
  HWND other = Open(DOC_GRAY, 30, 20, Picture(30, 20, 1));
  ASSERT_EQ(ViewActiveWindow(), other);
  // The view being closed is not the active one, so the end of the transform has to follow from
  // the transform's own view and not from the active window.
  Close(view);
  EXPECT_FALSE(XformPending());
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE) << "no undo data of a closed document";
}

TEST_F(FrameTest, ADragPastTheCanvasScrollsTheView) {
  HWND view = OpenSized(400, 300, 200, 160);
  ViewWnd.active = view;
  Select(view, 40, 30, 60, 50);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  ASSERT_EQ(Send(view, WM_LBUTTONDOWN, XformContext.points[2]), 1);
  RECT client = Client(Canvas(view));
  // 20 pixels beyond the right edge but at half the height, so the pointer leaves the canvas
  // sideways only.
  POINT beyond = {client.right + 20, client.bottom / 2};
  POINT screen = beyond;
  ClientToScreen(Canvas(view), &screen);
  // The real cursor is put at the point that the message carries, so code that asks for the cursor
  // position and code that reads the message see the same place.
  SetCursorPos(screen.x, screen.y);
  XformToolInput(Canvas(view), WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(beyond.x, beyond.y),
                 MAKELONG(beyond.x, beyond.y));
  EXPECT_GT(ViewGetInfo(view, 24), 0) << "scrolled toward the pointer";
  EXPECT_TRUE(XformContext.dragging);
  EXPECT_NE(XformContext.angle, 0);
  POINT back = {client.right / 2, client.bottom / 2};
  XformToolInput(Canvas(view), WM_LBUTTONUP, 0, MAKELONG(back.x, back.y), MAKELONG(back.x, back.y));
  EXPECT_FALSE(XformContext.dragging);
}

TEST_F(FrameTest, ARightPressEndsTheTransformAndReachesTheTool) {
  const short saved = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_RECT_SELECT;
  HWND view = Selected(90, 80, 20, 22, 40, 30);
  ASSERT_EQ(XformBeginFreeRotate(), 1);
  // Sent through the dispatcher instead of XformToolInput, so the press can end the transform and
  // then go on to the tool. (5, 5) lies outside the selection, which starts at (20, 22).
  ViewDispatchToolInput(Canvas(view), WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(5, 5), MAKELONG(5, 5));
  ViewDispatchToolInput(Canvas(view), WM_RBUTTONUP, 0, MAKELONG(5, 5), MAKELONG(5, 5));
  EXPECT_FALSE(XformPending());
  EXPECT_EQ(Rec(view).selKind, SEL_KIND_NONE) << "the rectangle tool's right press selects nothing";
  ToolCurrent.tool = saved;
}

TEST_F(FrameTest, ApplyChecksTheSizesBeforeMakingAnything) {
  struct Case {
    short right, bottom, result;
    const char *text;
  };
  /* The selection starts at (10, 10); right and bottom are inclusive. */
  const Case cases[] = {{9, 30, 1, ""},          {30, 9, 1, ""},          {5, 4, -36, "too tall"},
                        {5, 30, -35, "too wide"}, {30, 4, -36, "too tall"}};
  // The size is right - 10 + 1 by bottom - 10 + 1. A right side of 9 gives width 0, which returns
  // 1 without a message; 5 gives -4, which is refused with -35. With (5, 4) both are negative and
  // the answer is -36, so the height is judged first.
  for (const Case &c : cases) {
    HWND view = Selected(60, 50, 10, 10, 20, 20);
    const DOCRECORD before = Rec(view);
    // A handle of 0 or less means that there is no floating image yet. The checks after the call
    // rely on this start.
    ASSERT_LE(before.floating, 0);
    // Drops the messages recorded so far, so that an empty list later proves this call showed
    // none.
    Shown().clear();
    XformContext.state = XFORM_RESIZE_FREE;
    EXPECT_EQ(XformApply(view, 10, 10, c.right, c.bottom), c.result) << c.right << ", " << c.bottom;
    const DOCRECORD after = Rec(view);
    EXPECT_EQ(after.floating, before.floating) << "no floating image is made";
    EXPECT_EQ(after.mask, before.mask);
    EXPECT_TRUE(after.selWidth == 20 && after.selHeight == 20);
    if (*c.text)
      EXPECT_NE(LastBoxText().find(c.text), std::string::npos) << LastBoxText();
    else
      EXPECT_TRUE(Shown().empty());
    Close(view);
  }
}

TEST_F(FrameTest, SizingTheSelectionKeepsItsOwnUndoStep) {
  HWND view = Selected(60, 50, 10, 10, 20, 16);
  /* What the last transform left in the context does not count. */
  XformContext.state = XFORM_ROTATE_FREE;
  // A stray corner far from the selection. If the resize shaped its mask from the context's
  // corners, the full mask expected below would not come out.
  XformContext.points[1] = {70, 3};
  ASSERT_EQ(SelResizeTo(10, 10, 40, 32, FALSE), 1);
  EXPECT_EQ(UndoRec.label, UNDO_LABEL_STRING | (SEL_IDS_EDIT_LABEL + SEL_EDIT_SIZE)) << "\"Size Selection\"";
  // The step belongs to the selection's undo procedure and not to XformUndoProc, although both
  // kinds of edit resample a floating image.
  EXPECT_EQ(UndoRec.ownerProc, UndoSelectionEditProc);
  DOCRECORD d = Rec(view);
  EXPECT_TRUE(BufGetInfo(d.floating, 1) == 40 && BufGetInfo(d.floating, 2) == 32);
  EXPECT_TRUE(d.selWidth == 40 && d.selHeight == 32);
  EXPECT_EQ(d.selKind, SEL_KIND_RECT) << "a resize keeps the rectangle";
  EXPECT_EQ(Read(d.mask), std::vector<BYTE>(40 * 32, 255));
  DocUndoSwap();
  d = Rec(view);
  EXPECT_TRUE(d.selWidth == 20 && d.selHeight == 16);
}

} // namespace
