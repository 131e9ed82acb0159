/* Zoom steps and commands, the zoom and hand tools, the slider page and
 * the magnifier, on real views of the shared view frame (MDI client
 * 640 x 480), mouse input handed to the tool dispatcher as the canvas
 * hands it on; then the View menu and the zoom tool through the
 * program's own frame. */
#include "paint.h"
#include "appinit.h"
#include "cmdline.h"
#include "bufstore.h"
#include "appstate.h"
#include "docfixture.h"
#include "docstandins.h"
#include "prefs.h"
#include "progstandins.h"
#include "renderfixture.h"
#include "slottable.h"
#include "shellfixture.h"
#include "tooldisp.h"
#include "view.h"
#include "viewfixture.h"
#include "viewwnd.h"
#include "zoom.h"
#include "zoomcmd.h"
#include "../../res/resource.h"
#include "stroke.h"

#include <kvui.h>
#include <lvtest/desktop.h>

#include <string>

namespace {

// Runs the zoom code on views made directly in the test frame, without the program's own start-up.
// The tests share global state with the code under test: ToolCurrent picks the tool,
// ZoomToolOptions holds its settings and ViewWnd.active names the view that the tool pages work
// on. SetUp and TearDown both reset this state, so a test may change it freely.
class ZoomCmdTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    DocStandinReset();
    DispatchStandinReset();
    ZoomToolOptionsReset();
    ToolCurrent.tool = TOOL_ZOOM;
    // Throws away beeps recorded so far, because several tests count them exactly.
    lvt::TakeBeeps();
  }

  void TearDown() override {
    // The magnifier is a child of a view's canvas, so it goes first, while the base fixture's
    // windows still exist.
    ZoomDestroyMagnifier();
    ToolCurrent.tool = 0;
    ViewFrameTest::TearDown();
    ZoomToolOptionsReset();
    DocStandinReset();
    DispatchStandinReset();
  }

  /* The active image view at 1:1 of a new gray document, 400 x 300
   * outside, titled "cat.tif". */
  HWND OpenView(short width, short height, int windowW = 400, int windowH = 300) {
    HWND view = OpenSized(width, height, windowW, windowH);
    EXPECT_NE(view, 0);
    // The active view is set by hand here. The zoom page finds its view through it, and a second
    // OpenView in the same test moves it to the newer view.
    ViewWnd.active = view;
    return view;
  }

  static std::string Zoom(HWND view) { return ZoomText(view); }
  static SIZE CanvasSize(HWND view) {
    RECT r = Client(Canvas(view));
    return SIZE{r.right, r.bottom};
  }
  /* The image point under a canvas point. */
  static POINT ImageAt(HWND view, POINT at) {
    POINT image;
    ToolClientToImage(view, at, &image);
    return image;
  }

  /* One mouse event of the canvas through the dispatcher, as the canvas
   * hands it on. */
  static short Send(HWND view, UINT message, int x, int y, WPARAM keys = 0) {
    // The image point is worked out at the zoom and scroll position in force when the event is
    // sent, so a button-up after a zoom carries different image coordinates from its button-down.
    // MAKELONG keeps 16 bits of each coordinate.
    POINT image = ImageAt(view, POINT{x, y});
    return ViewDispatchToolInput(Canvas(view), message, keys, MAKELONG(x, y), MAKELONG(image.x, image.y));
  }
};

// The sequence runs 1:16 ... 1:2, 1:1, 2:1 ... 16:1, and a step moves one place along it. 1:1 is a
// mode of its own with factor 1, so stepping in from reduce 2 gives actual 1, and the next step
// gives magnify 2.
TEST_F(ZoomCmdTest, StepsAlongTheSequenceWithinTheLimits) {
  const struct {
    short mode, factor, maxMagnify, maxReduce, direction;
    short changed, wantMode, wantFactor;
  } cases[] = {
      {ZOOM_MAGNIFY, 4, 13, 16, ZOOM_STEP_IN, 1, ZOOM_MAGNIFY, 5},
      {ZOOM_MAGNIFY, 13, 13, 16, ZOOM_STEP_IN, 0, ZOOM_MAGNIFY, 13}, /* at the limit */
      {ZOOM_REDUCE, 3, 16, 16, ZOOM_STEP_IN, 1, ZOOM_REDUCE, 2},
      {ZOOM_REDUCE, 2, 16, 16, ZOOM_STEP_IN, 1, ZOOM_ACTUAL, 1},
      {ZOOM_ACTUAL, 1, 16, 16, ZOOM_STEP_IN, 1, ZOOM_MAGNIFY, 2},
      {ZOOM_ACTUAL, 1, 1, 16, ZOOM_STEP_IN, 0, ZOOM_ACTUAL, 1},     /* no magnification at all */
      {ZOOM_MAGNIFY, 3, 16, 16, ZOOM_STEP_OUT, 1, ZOOM_MAGNIFY, 2},
      {ZOOM_MAGNIFY, 2, 16, 16, ZOOM_STEP_OUT, 1, ZOOM_ACTUAL, 1},
      {ZOOM_ACTUAL, 1, 16, 16, ZOOM_STEP_OUT, 1, ZOOM_REDUCE, 2},
      {ZOOM_ACTUAL, 1, 16, 1, ZOOM_STEP_OUT, 0, ZOOM_ACTUAL, 1},    /* no reduction at all */
      {ZOOM_REDUCE, 5, 16, 16, ZOOM_STEP_OUT, 1, ZOOM_REDUCE, 6},
      {ZOOM_REDUCE, 6, 16, 6, ZOOM_STEP_OUT, 0, ZOOM_REDUCE, 6},    /* at the limit */
      {ZOOM_MAGNIFY, 4, 16, 16, ZOOM_STEP_ACTUAL, 1, ZOOM_ACTUAL, 1},
      {ZOOM_REDUCE, 2, 16, 16, ZOOM_STEP_ACTUAL, 1, ZOOM_ACTUAL, 1},
      {ZOOM_ACTUAL, 1, 16, 16, ZOOM_STEP_ACTUAL, 0, ZOOM_ACTUAL, 1},
      {ZOOM_MAGNIFY, 0, 16, 16, ZOOM_STEP_IN, 1, ZOOM_MAGNIFY, 2},   /* a factor below 1 counts as 1 */
  };
  HWND view = OpenView(200, 150);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.factor) + " dir " + std::to_string(c.direction));
    // Mode, factor and limits are written straight into the view's record, so each case can start
    // at a state and a limit that this image's size would not give by itself.
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = c.mode;
    v->zoomFactor = c.factor;
    v->maxMagnify = c.maxMagnify;
    v->maxReduce = c.maxReduce;
    ViewUnlock(view);
    // Starting from -1 shows that ZoomStep fills in both results even when it returns 0: the case
    // at the 13:1 limit still has to report magnify 13.
    short mode = -1, factor = -1;
    EXPECT_EQ(ZoomStep(view, c.direction, FALSE, &mode, &factor), c.changed);
    EXPECT_EQ(mode, c.wantMode);
    EXPECT_EQ(factor, c.wantFactor);
    // ViewGetInfo 8 is the zoom mode and 9 the factor. With the apply argument FALSE the step is
    // only worked out, and the view must keep its old mode.
    EXPECT_EQ(ViewGetInfo(view, 8), c.mode) << "not applied";
    // The same step again, now applied. The result pointers may be null when the caller does not
    // want the new zoom back.
    EXPECT_EQ(ZoomStep(view, c.direction, TRUE, nullptr, nullptr), c.changed);
    if (c.changed) {
      EXPECT_EQ(ViewGetInfo(view, 8), c.wantMode) << "applied";
      EXPECT_EQ(ViewGetInfo(view, 9), c.wantFactor);
    }
  }
}

/* Each command steps from 1:1 about the canvas centre: the image point
 * there stays there. */
TEST_F(ZoomCmdTest, ViewMenuCommandsStepFromActualSizeAboutTheCentre) {
  // Zoom In commands count from 24625 and Zoom Out from 24641, the offset being the number of
  // steps from 1:1. So 24628 is three steps in, 4:1, and 24644 three steps out, 1:4. 24657 is the
  // plain 1:1 command.
  const struct {
    WORD command;
    const char *want;
  } cases[] = {
      {24640, "13:1"}, /* Zoom In 16:1 stops at the limit: 2,500 x 13 = 32,500 */
      {24628, "4:1"},
      {24644, "1:4"},
      {24656, "1:16"},
      {24657, "1:1"},
  };
  HWND view = OpenView(2500, 100);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    // Starting at 2:1 tells a step from 1:1 apart from a step from the present zoom: 24628 must
    // give 4:1, where three steps on from 2:1 would give 5:1.
    SetZoom(view, ZOOM_MAGNIFY, 2);
    ViewSetScrollPos(view, 1000, 40);
    SIZE s = CanvasSize(view);
    POINT centre{s.cx / 2, s.cy / 2};
    POINT before = ImageAt(view, centre);
    EXPECT_EQ(ZoomCommand(view, c.command), 1);
    EXPECT_EQ(Zoom(view), c.want);
    EXPECT_EQ(WindowText(view), std::string("cat.tif (") + c.want + ")") << "the title follows once";
    POINT after = ImageAt(view, centre);
    // Info 14 is the horizontal scroll range and 24 the position. The centre can only be kept
    // where the position is strictly inside the range; at either end it has been held back, so
    // those cases are not compared.
    short hRange = ViewGetInfo(view, 14);
    if (ViewGetInfo(view, 24) > 0 && ViewGetInfo(view, 24) < hRange) {
      // At 1:n one canvas pixel covers n image pixels, so the centre may be off by up to n, for
      // instance 4 at 1:4. Otherwise one pixel is allowed.
      EXPECT_NEAR(after.x, before.x, ViewGetInfo(view, 8) == ZOOM_REDUCE ? ViewGetInfo(view, 9) : 1);
    }
  }
  // 24625 is Zoom In by no steps. It returns 1 as handled but leaves 3:1 alone, unlike 24657,
  // which goes to 1:1.
  SetZoom(view, ZOOM_MAGNIFY, 3);
  EXPECT_EQ(ZoomCommand(view, 24625), 1);
  EXPECT_EQ(Zoom(view), "3:1") << "the \"1 : 1\" entry of Zoom In changes nothing";
  EXPECT_FALSE(ZoomTitlesHeld);
}

/* Clicks of the zoom tool through the dispatcher's slot table. */
TEST_F(ZoomCmdTest, ToolClicksStepByTheIncrement) {
  // The increment is the number of places moved, passing through 1:1: zooming out by 4 from 2:1
  // goes 1:1, 1:2, 1:3, 1:4. Shift reverses the tool's direction, and the right button goes to 1:1
  // in either mode.
  const struct {
    short mode, increment;
    WPARAM keys;
    UINT button;
    const char *start, *want;
  } cases[] = {
      {ZOOM_TOOL_IN, 1, 0, WM_LBUTTONDOWN, "1:1", "2:1"},
      {ZOOM_TOOL_IN, 2, 0, WM_LBUTTONDOWN, "1:1", "3:1"},
      {ZOOM_TOOL_IN, 3, 0, WM_LBUTTONDOWN, "1:1", "4:1"},
      {ZOOM_TOOL_IN, 4, 0, WM_LBUTTONDOWN, "1:1", "5:1"},
      {ZOOM_TOOL_IN, 3, MK_SHIFT, WM_LBUTTONDOWN, "1:1", "1:4"},
      {ZOOM_TOOL_OUT, 1, 0, WM_LBUTTONDOWN, "1:1", "1:2"},
      {ZOOM_TOOL_OUT, 2, MK_SHIFT, WM_LBUTTONDOWN, "1:2", "2:1"},
      {ZOOM_TOOL_OUT, 4, 0, WM_LBUTTONDOWN, "2:1", "1:4"},
      {ZOOM_TOOL_IN, 1, 0, WM_RBUTTONDOWN, "4:1", "1:1"},
      {ZOOM_TOOL_OUT, 1, 0, WM_RBUTTONDOWN, "1:3", "1:1"},
  };
  HWND view = OpenView(400, 300);
  const POINT at{90, 60};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " x" + std::to_string(c.increment) + (c.keys ? " shift " : " ") + c.start);
    const char *s = c.start;
    // Reads the start text by its first and third characters: "1:3" becomes reduce 3, "4:1"
    // magnify 4 and "1:1" actual 1. It works for single digits only, so a start such as "13:1"
    // cannot be used in the table.
    SetZoom(view, s[0] == '1' && s[2] != '1' ? ZOOM_REDUCE : s[0] != '1' ? ZOOM_MAGNIFY : ZOOM_ACTUAL,
            (short)(s[0] == '1' ? s[2] - '0' : s[0] - '0'));
    ViewSetScrollPos(view, 0, 0);
    ZoomToolOptions.mode = c.mode;
    ZoomToolOptions.increment = c.increment;
    // Taken before the click, since the zoom changes which image point lies under the same canvas
    // point.
    POINT image = ImageAt(view, at);
    UINT up = c.button == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
    Send(view, c.button, at.x, at.y, c.keys | (c.button == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON));
    Send(view, up, at.x, at.y, c.keys);
    EXPECT_EQ(Zoom(view), c.want);
    EXPECT_EQ(GetCapture(), 0) << "no drag is left";
    if (ViewGetInfo(view, 8) == ZOOM_MAGNIFY) {
      /* The clicked point comes to the canvas centre, as far as the
       * scroll position may go. */
      SIZE size = CanvasSize(view);
      short f = ViewGetInfo(view, 9);
      // The scroll position that puts the clicked column in the middle. With image column 90 at
      // 5:1 and a canvas 380 wide it is 450 - 190 = 260; at 2:1 it is 180 - 190 = -10, held at 0.
      // The far end needs no check, because column 90 of 400 is well short of it.
      long want = (long)image.x * f - size.cx / 2;
      EXPECT_EQ(ViewGetInfo(view, 24), want < 0 ? 0 : want);
    }
  }
}

/* With Adjust Window Size the window is sized for each step first; a
 * click still steps once per increment. */
TEST_F(ZoomCmdTest, TheWindowFollowsAClickOneStepAtATime) {
  const struct {
    short mode;
    const char *want;
    int width, height; /* the window's outer size: image, frame and caption */
  } cases[] = {
      {ZOOM_TOOL_OUT, "1:2", 150 + 8 + 16, 100 + 27 + 16},
      {ZOOM_TOOL_IN, "2:1", 600 + 8, 400 + 27},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    // A new view for each case, because the click resizes the window and the next case needs the
    // starting size again.
    HWND view = OpenView(300, 200);
    ZoomToolOptions.mode = c.mode;
    ZoomToolOptions.adjustWindow = TRUE;
    Send(view, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Send(view, WM_LBUTTONUP, 50, 50, 0);
    EXPECT_EQ(Zoom(view), c.want);
    RECT r;
    GetWindowRect(view, &r);
    // A tolerance of 17 accepts the width with or without the 16 added in the table, yet still
    // catches a second step: 1:3 would make the image 100 wide instead of 150, and 3:1 would make
    // it 900 instead of 600.
    EXPECT_NEAR(r.right - r.left, c.width, 17) << "sized for the new zoom";
    EXPECT_NEAR(r.bottom - r.top, c.height, 17);
    Close(view);
  }
}

TEST_F(ZoomCmdTest, DraggedRectanglesFillTheWindow) {
  const struct {
    short width, height;
    RECT drag;
    const char *want; /* 0: at least the rectangle stays visible */
  } cases[] = {
      {400, 300, {50, 40, 52, 42}, "2:1"},    /* 2 x 2: a click */
      {400, 300, {20, 30, 120, 80}, nullptr}, /* 100 x 50 */
      {400, 300, {120, 80, 20, 30}, nullptr}, /* dragged up and left */
      {2500, 100, {30, 30, 33, 33}, "13:1"},  /* never beyond the largest magnification */
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.drag.right - c.drag.left) + " x " + std::to_string(c.drag.bottom - c.drag.top));
    // The press already takes the capture, before it is known whether a click or a rectangle
    // follows. Only the size at release decides: 2 x 2 counts as a click and steps by the
    // increment, while 3 x 3 is a rectangle and asks for far more than 13:1.
    HWND view = OpenView(c.width, c.height);
    Send(view, WM_LBUTTONDOWN, c.drag.left, c.drag.top, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), Canvas(view)) << "a rectangle drag holds the mouse";
    Send(view, WM_MOUSEMOVE, (c.drag.left + c.drag.right) / 2, c.drag.bottom, MK_LBUTTON);
    // The last move ends on the release point. For the drag up and left, right and bottom are the
    // smaller values, so the tool has to put the corners in order to reach the same zoom as the
    // drag down and right.
    Send(view, WM_MOUSEMOVE, c.drag.right, c.drag.bottom, MK_LBUTTON);
    Send(view, WM_LBUTTONUP, c.drag.right, c.drag.bottom, 0);
    EXPECT_EQ(GetCapture(), 0);
    if (c.want) {
      EXPECT_EQ(Zoom(view), c.want);
    } else {
      ASSERT_EQ(ViewGetInfo(view, 8), ZOOM_MAGNIFY);
      SIZE size = CanvasSize(view);
      short f = ViewGetInfo(view, 9);
      // A canvas of size.cx pixels shows size.cx / f image columns, and the 100 x 50 rectangle
      // must fit in that. A canvas 390 wide shows 130 columns at 3:1 but only 97 at 4:1.
      EXPECT_GE(size.cx / f, 100) << "at " << f << ":1";
      EXPECT_GE(size.cy / f, 50);
      EXPECT_GT(f, 2) << "zoomed as far as the rectangle allows";
    }
    EXPECT_TRUE(lvt::TakeBeeps().empty());
    Close(view);
  }
  /* A rectangle as large as the canvas changes nothing: a beep. */
  HWND view = OpenView(400, 300);
  // A rectangle of the whole canvas leaves no room for even 2:1, so the zoom stays.
  SIZE size = CanvasSize(view);
  Send(view, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
  Send(view, WM_LBUTTONUP, size.cx - 1, size.cy - 1, 0);
  EXPECT_EQ(Zoom(view), "1:1");
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  /* Escape ends a drag without zooming. */
  Send(view, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  Send(view, WM_MOUSEMOVE, 110, 110, MK_LBUTTON);
  // A key has no mouse position, so it goes to the dispatcher directly instead of through Send.
  ViewDispatchToolInput(Canvas(view), WM_KEYDOWN, VK_ESCAPE, 0, 0);
  EXPECT_EQ(GetCapture(), 0);
  // The button is still down when Escape ends the drag, so its release arrives later and must be
  // ignored. Taken as the end of a 100 x 100 rectangle it would zoom in.
  Send(view, WM_LBUTTONUP, 110, 110, 0);
  EXPECT_EQ(Zoom(view), "1:1");
}

TEST_F(ZoomCmdTest, HandDragScrollsByTheMovement) {
  ToolCurrent.tool = TOOL_HAND;
  HWND view = OpenView(1000, 800);
  // A start close to the top left corner lets one drag show both free scrolling and the stop at 0.
  ViewSetScrollPos(view, 5, 5);
  ASSERT_EQ(ViewGetInfo(view, 24), 5);
  Send(view, WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), Canvas(view));
  Send(view, WM_MOUSEMOVE, 85, 105, MK_LBUTTON);
  // Two moves of (-15, 5) check that movement is not counted twice. The position ends at 5 + 30 =
  // 35; measuring both moves from the press would add 15 + 30 and end at 50. Vertically 5 - 10 is
  // held at 0.
  Send(view, WM_MOUSEMOVE, 70, 110, MK_LBUTTON);
  Send(view, WM_LBUTTONUP, 70, 110, 0);
  EXPECT_EQ(ViewGetInfo(view, 24), 35) << "dragged by (-30, 10)";
  EXPECT_EQ(ViewGetInfo(view, 25), 0) << "held at the top";
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_TRUE(lvt::TakeBeeps().empty());

  HWND small = OpenView(50, 40);
  Send(small, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "the image fits: nothing to drag";
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ZoomCmdTest, TheOtherViewsFollowWhenAligned) {
  HWND first = OpenView(1000, 800);
  short doc = ViewGetDocId(first);
  HWND second = OpenDoc(doc, "cat.tif:2");
  ASSERT_NE(second, 0);
  SetZoom(second, ZOOM_ACTUAL, 1);
  // The same outer size as the first view, so that one canvas size gives the centre of both below.
  MoveWindow(second, 0, 0, 400, 300, TRUE);
  ViewWnd.active = first;

  ZoomToolOptions.alignAll = TRUE;
  // ZOOM_CMD_IN + n asks for n:1, so this is 3:1 and not three steps in. ZOOM_CMD_OUT + n is 1:n
  // in the same way.
  EXPECT_EQ(ZoomCommand(first, ZOOM_CMD_IN + 3), 1);
  EXPECT_EQ(Zoom(second), "1:1") << "align centres, it does not zoom";
  EXPECT_EQ(ZoomCommand(first, ZOOM_CMD_SYNCZOOM), 1);
  EXPECT_EQ(Zoom(second), "3:1");
  // Moves the first view away from the shared centre, so that the next command has something to
  // bring into line.
  ViewSetScrollPos(first, 900, 600);
  EXPECT_EQ(ZoomCommand(first, ZOOM_CMD_SYNCCENTRE), 1);
  SIZE s = CanvasSize(first);
  POINT a = ImageAt(first, POINT{s.cx / 2, s.cy / 2}), b = ImageAt(second, POINT{s.cx / 2, s.cy / 2});
  EXPECT_NEAR(a.x, b.x, 1);
  EXPECT_NEAR(a.y, b.y, 1);
}

TEST_F(ZoomCmdTest, TheSliderRunsTheZoomOfItsRatio) {
  HWND view = OpenView(2500, 100);
  HWND page = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_ZOOMPAGE), frame_, (DLGPROC)ZoomToolPage);
  ASSERT_NE(page, 0);
  EXPECT_EQ(ZoomPageDialog, page);
  HWND slider = GetDlgItem(page, IDC_ZOOMSLIDER);
  short low, high;
  // Slider value 0 is 1:1, a positive v is (v + 1):1 and a negative v is 1:(1 - v). So -15 stands
  // for 1:16 and 12 for 13:1, the largest zoom this image allows.
  ZoomGetLimits(&low, &high);
  EXPECT_EQ(low, -15);
  EXPECT_EQ(high, 12); /* 2,500 x 13 = 32,500 */
  EXPECT_EQ(GETSLIDERRANGE(slider), MAKELONG((WORD)low, (WORD)high));

  const struct {
    short value;
    const char *ratio, *zoom;
  } cases[] = {{-3, " (1:4)", "1:4"}, {0, " (1:1)", "1:1"}, {4, " (5:1)", "5:1"}};
  for (const auto &c : cases) {
    // The position is set first, then the slider's notification is sent by hand with the value in
    // the high word of lParam.
    SETSLIDERPOS(slider, 0, c.value, 0);
    SendMessage(page, WM_COMMAND, IDC_ZOOMSLIDER, MAKELONG(0, c.value));
    char text[32];
    GetDlgItemText(page, IDC_ZOOMRATIO, text, sizeof text);
    EXPECT_STREQ(text, c.ratio);
    // Traced for -3: the command is 24641 + 3 = 24644, which is 1:4. For 4 it is 24625 + 4 =
    // 24629, which is 5:1.
    EXPECT_EQ(Zoom(view), c.zoom) << "command " << (c.value < 0 ? 24641 - c.value : 24625 + c.value);
    EXPECT_EQ(GETSLIDERPOS(slider, 0), c.value);
  }
  /* The menu's zoom moves the slider. */
  ZoomCommand(view, ZOOM_CMD_OUT + 2);
  EXPECT_EQ(GETSLIDERPOS(slider, 0), -1);

  /* The increment field: a bad value is refused with a message. */
  SetDlgItemText(page, IDC_ZOOMINCREMENT, "3");
  // The option changes as soon as the field's text does, without OK.
  EXPECT_EQ(ZoomToolOptions.increment, 3);
  SetDlgItemText(page, IDC_ZOOMINCREMENT, "7");
  SendMessage(page, WM_COMMAND, IDOK, 0);
  // 7 is outside 1 to 4, so the last good value stays in force.
  EXPECT_EQ(ZoomToolOptions.increment, 3);
  EXPECT_NE(LastBoxText().find("(1..4)"), std::string::npos) << LastBoxText();
  DestroyWindow(page);
  EXPECT_EQ(ZoomPageDialog, 0);

  // With no active view there is no image size to limit the zoom, so the slider gets the full span
  // from 1:16 to 16:1.
  ViewWnd.active = 0;
  ZoomGetLimits(&low, &high);
  EXPECT_EQ(low, -15) << "without a view";
  EXPECT_EQ(high, 15);
}

/* Both pages as the ribbon would hold them, saved side by side for a look;
 * the hand page's check and 1:1 button. */
TEST_F(ZoomCmdTest, TheHandPageSetsItsOptionAndActualSize) {
  HWND view = OpenView(1000, 800);
  SetZoom(view, ZOOM_MAGNIFY, 3);
  HWND pages[2] = {CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_ZOOMPAGE), frame_, (DLGPROC)ZoomToolPage),
                   CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_HANDPAGE), frame_, (DLGPROC)HandToolPage)};
  ASSERT_NE(pages[0], 0);
  ASSERT_NE(pages[1], 0);
  EXPECT_EQ(HandPageDialog, pages[1]);
  RECT r;
  GetWindowRect(pages[0], &r);
  // Puts the hand page just below the zoom page, so that neither covers the other when they are
  // saved.
  SetWindowPos(pages[1], 0, 0, r.bottom - r.top + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The MDI client shares the frame with the two pages, so it is hidden while they are painted and
  // shown again before the hand page is used.
  ShowWindow(AppMdiClient, SW_HIDE);
  for (HWND p : pages)
    ShowWindow(p, SW_SHOWNA);
  lvt::RunUntilIdle();
  for (int i = 0; i < 2; i++) {
    std::string name = lv::HomeDir() + "/zoompage" + std::to_string(i) + ".png";
    EXPECT_TRUE(lvt::SaveWindowPng(pages[i], name));
  }

  ShowWindow(AppMdiClient, SW_SHOWNA);
  SendDlgItemMessage(pages[1], IDC_HANDALIGN, KVBM_CLICK, 0, 0);
  lvt::RunUntilIdle();
  EXPECT_TRUE(HandToolAlignAll);
  SendMessage(pages[1], WM_COMMAND, IDC_HANDACTUAL, 0);
  EXPECT_EQ(Zoom(view), "1:1");
  EXPECT_EQ(GETSLIDERPOS(GetDlgItem(pages[0], IDC_ZOOMSLIDER), 0), 0) << "the zoom page follows";
  for (HWND p : pages)
    DestroyWindow(p);
  EXPECT_EQ(HandPageDialog, 0);
}

TEST_F(ZoomCmdTest, MagnifierSitsAtTheCanvasCentreWhileTheToolIsCurrent) {
  HWND view = OpenView(1000, 800);
  ZoomToolOptions.mode = ZOOM_TOOL_MAGNIFIER;
  // Setting the tool and its mode only changes variables. This call makes the magnifier appear,
  // move or go, so it has to follow every such change.
  ViewOnToolChange();
  HWND mag = ZoomMagnifier.window;
  ASSERT_NE(mag, 0);
  EXPECT_EQ(GetParent(mag), Canvas(view));
  EXPECT_TRUE(IsWindowVisible(mag));
  RECT m, c;
  GetWindowRect(mag, &m);
  GetWindowRect(Canvas(view), &c);
  EXPECT_NEAR((m.left + m.right) / 2, (c.left + c.right) / 2, 1);
  EXPECT_NEAR((m.top + m.bottom) / 2, (c.top + c.bottom) / 2, 1);
  // Info 33 is the kind of view. The magnifier has a view record of its own, marked as auxiliary.
  EXPECT_EQ(ViewGetInfo(mag, 33), VIEW_AUX);
  EXPECT_EQ(ViewGetInfo(mag, 8), ZOOM_MAGNIFY) << "one step closer than the view";
  EXPECT_EQ(ViewGetInfo(mag, 9), 2);
  SIZE size = CanvasSize(view);
  POINT centre = ImageAt(view, POINT{size.cx / 2, size.cy / 2});
  // The centre is kept in image coordinates, so it can be compared with the image point under the
  // middle of the canvas.
  EXPECT_EQ(ZoomMagnifier.centre.x, centre.x);
  EXPECT_EQ(ZoomMagnifier.centre.y, centre.y);

  /* Scrolling hides it and brings it back centred on the new point. */
  SendMessage(view, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_TRUE(IsWindowVisible(mag));
  centre = ImageAt(view, POINT{size.cx / 2, size.cy / 2});
  EXPECT_EQ(ZoomMagnifier.centre.x, centre.x);

  /* A press moves it to the point. */
  Send(view, WM_LBUTTONDOWN, 40, 30, MK_LBUTTON);
  Send(view, WM_LBUTTONUP, 40, 30, 0);
  GetWindowRect(mag, &m);
  EXPECT_NEAR((m.left + m.right) / 2 - c.left, 40, 1);
  EXPECT_EQ(GetCapture(), 0);

  // Counted while the magnifier still exists, so that its own record is the one missing
  // afterwards.
  short slots = SlotListUsed(SlotViewTable, nullptr);
  ToolCurrent.tool = TOOL_EYEDROPPER;
  ViewOnToolChange();
  EXPECT_FALSE(IsWindow(mag)) << "gone with another tool";
  EXPECT_EQ(ZoomMagnifier.window, 0);
  EXPECT_EQ(SlotListUsed(SlotViewTable, nullptr), slots - 1) << "its record freed";
  // The magnifier shows the same document as the view, and closing it must not close that
  // document.
  EXPECT_EQ(ViewGetDocId(view) > 0, true) << "the document stays";
}


/* The program's own frame, view windows and canvas: the View menu's zoom
 * items and the zoom tool's clicks reach the zoom through the frame's
 * command dispatch and the canvas's tool dispatch. */
class ZoomFrameTest : public ShellTest {
protected:
  // The order matters: clock, screen format and settings file are in place before the program
  // initialises, and the splash is turned off before the frame starts. Boxes and beeps from the
  // start are then dropped, so a test sees only its own.
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
    UsePrivate("[Internal]\nDebug=\n[UI]\nShowPanel=0\n");
    // The start-up functions take a writable char pointer; being static, the buffer outlives
    // SetUp.
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    AppSplashEnabled = FALSE; /* no splash to wait for */
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    ZoomToolOptionsReset();
    lvt::RunUntilIdle();
    Shown().clear();
    lvt::TakeBeeps();
  }
  void TearDown() override {
    ZoomToolOptionsReset();
    // SetUp may have stopped at a failed ASSERT before there was a frame. Otherwise the frame is
    // destroyed and its remaining messages are run before the program's resources are released.
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }
  HWND Open(short width, short height) {
    // ViewCreateForDoc is given only a title, so the new document has to be made current first.
    DocCurrent = DocCreateWithBuffer(DocTypeBits(DOC_GRAY), width, height, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0,
                                     DOC_GRAY);
    EXPECT_GT(DocCurrent, 0);
    HWND view = ViewCreateForDoc("cat.tif");
    fprintf(stderr, "view %d boxes %zu %s\n", (int)view, Shown().size(), LastBoxText().c_str());
    lvt::RunUntilIdle();
    // Here the program itself activates the new view; nothing sets it by hand as in ZoomCmdTest.
    EXPECT_EQ(ViewActiveWindow(), view);
    return view;
  }
  static std::string Zoom(HWND view) { return ZoomText(view); }
};

TEST_F(ZoomFrameTest, TheViewMenuAndTheToolReachTheZoom) {
  HWND view = Open(2500, 100);
  ASSERT_TRUE(IsWindow(view));
  const struct {
    WORD command;
    const char *want;
  } cases[] = {{24628, "4:1"}, {24640, "13:1"}, {24643, "1:3"}, {24657, "1:1"}};
  for (const auto &c : cases) {
    // Sent to the frame without naming a view, so the frame must find the active one.
    SendMessage(AppFrameWindow, WM_COMMAND, c.command, 0);
    lvt::RunUntilIdle();
    EXPECT_EQ(Zoom(view), c.want) << c.command;
    EXPECT_EQ(WindowText(view), std::string("cat.tif (") + c.want + ")");
  }
  EXPECT_TRUE(Shown().empty()) << LastBoxText();

  /* A click of the zoom tool in zoom-out mode on the canvas. */
  ToolCurrent.tool = TOOL_ZOOM;
  ZoomToolOptions.mode = ZOOM_TOOL_OUT;
  ZoomToolOptions.increment = 2;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  POINT at{20, 20};
  // lvt::Click takes screen coordinates and works like a real mouse, so the event passes through
  // the canvas window itself.
  ClientToScreen(canvas, &at);
  lvt::Click(at.x, at.y);
  lvt::RunUntilIdle();
  // The last menu command left 1:1, and two steps out give 1:2 and then 1:3.
  EXPECT_EQ(Zoom(view), "1:3");
  // This fixture's TearDown resets the tool options but not the current tool.
  ToolCurrent.tool = 0;
}

/* The magnifier paints the image at 2:1 about its centre point: its pixels
 * against Pillow's reading of the image's pixels, each repeated 2 x 2. */
TEST_F(ZoomFrameTest, TheMagnifierShowsTheImageTwiceAsLarge) {
  const int w = 300, h = 200;
  HWND view = Open(w, h);
  ASSERT_TRUE(IsWindow(view));
  std::vector<BYTE> picture = TestPicture(w, h, 1);
  ROWCURSOR rows;
  // Attribute 16 is the document's buffer. The pixels are written into it before the magnifier is
  // created, so its first painting already shows them.
  ASSERT_EQ(BufOpenRows((short)DocGetAttr(ViewGetDocId(view), 16), 0, BUF_WRITEONLY, -1, &rows), 1);
  for (int y = 0; y < h; y++)
    memcpy(BufNextRow(&rows), &picture[(size_t)y * w], w);
  BufCloseRows(&rows);

  /* The screen's gamma correction off, so that the pixels are the image's. */
  for (auto &table : ScreenGammaTables)
    for (int i = 0; i < 256; i++)
      table[i] = (BYTE)i;
  ToolCurrent.tool = TOOL_ZOOM;
  ZoomToolOptions.mode = ZOOM_TOOL_MAGNIFIER;
  ViewOnToolChange();
  lvt::RunUntilIdle();
  HWND mag = ZoomMagnifier.window;
  ASSERT_NE(mag, 0);
  // The comparison below divides by 2, so it holds at this factor only.
  ASSERT_EQ(ViewGetInfo(mag, 9), 2);
  lvt::Pixels shown = lvt::WindowPixels(mag);
  ASSERT_GT(shown.w, 0);
  std::string dir = lv::HomeDir();
  WritePnm(dir + "/magsource.pgm", w, h, 1, picture.data());
  ASSERT_TRUE(lvt::SavePng(shown, dir + "/magnifier.png"));
  // Window pixel x shows source column (sx + x) // 2, where sx is the magnifier's scroll position.
  // With sx = 101, x = 0 gives column 50 and x = 1 and 2 both give 51. Pixels past the image's
  // right or bottom edge are left out, and the script prints how many of the others differ.
  std::string out = RunPython("from PIL import Image\n"
                              "src = Image.open('" + dir + "/magsource.pgm')\n"
                              "mag = Image.open('" + dir + "/magnifier.png').convert('L')\n"
                              "sx, sy = " + std::to_string(ViewGetInfo(mag, 24)) + ", " +
                              std::to_string(ViewGetInfo(mag, 25)) + "\n"
                              "bad = sum(1 for y in range(mag.height) for x in range(mag.width)\n"
                              "          if (sx + x) // 2 < src.width and (sy + y) // 2 < src.height and\n"
                              "          mag.getpixel((x, y)) != src.getpixel(((sx + x) // 2, (sy + y) // 2)))\n"
                              "print(bad)\n");
  EXPECT_EQ(out, "0\n") << "pixels that differ";
  // The tool is cleared first, so that the call after it takes the magnifier down while the view
  // is still open.
  ToolCurrent.tool = 0;
  ViewOnToolChange();
  EXPECT_EQ(ZoomMagnifier.window, 0);
}

} // namespace
