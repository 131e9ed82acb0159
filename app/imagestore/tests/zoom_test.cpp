/* Zoom limits, window fitting, titles and scrolling on real views of the
 * shared view frame (MDI client 640 x 480). The platform's metrics:
 * frames 4, caption 20 (19 below the frame), scroll bars 17 (16 inside
 * the frame), smallest window 100 x 27. A view placed again is centred
 * and then moved to its cascade position, which counts the views made so
 * far: with one made, up by half its top. */
#include "appstate.h"
#include "clip.h"
#include "docstandins.h"
#include "palwin.h"
#include "progstandins.h"
#include "view.h"
#include "viewctl.h"
#include "viewfixture.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <lvtest/desktop.h>

#include <string>

namespace {

class ZoomTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    DocStandinReset();
    // Takes away beeps left from earlier, since a test counts those of its own.
    lvt::TakeBeeps();
  }

  void TearDown() override {
    ViewFrameTest::TearDown();
    DocStandinReset();
  }

  /* An image view at 1:1 of a new document of that size, its window of
   * that outer size at (0, 0), titled "cat.tif", the MDI client held at
   * 640 x 480. */
  HWND OpenView(short width, short height, short type = DOC_GRAY, int windowW = 300, int windowH = 200,
                short channel = VIEW_CH_COMPOSITE) {
    HWND view = OpenSized(width, height, windowW, windowH, type);
    EXPECT_NE(view, 0);
    HoldClient();
    RECT r = Client(AppMdiClient);
    EXPECT_EQ(r.right, kClientW);
    EXPECT_EQ(r.bottom, kClientH);
    LPVIEWRECORD v = ViewLock(view);
    // The channel is written into the record of the open view, and the title is set below so that
    // the tests start from a name without a ratio.
    v->channel = channel;
    ViewUnlock(view);
    SetWindowText(view, "cat.tif");
    return view;
  }

  /* A second view made so far moves a placed window up by half its top. */
  static int CascadedTop(int centredTop) {
    // The formula holds for one view made so far; another count can choose another shift. For a
    // centred top of 43 it gives 43 - 21 = 22.
    EXPECT_EQ(ViewWnd.created, 1);
    return centredTop - centredTop / 2;
  }
};

TEST_F(ZoomTest, LimitsFollowTheImageSize) {
  // The magnification ends at 16 or where the longer side would pass 32,767: 2,500 x 14 = 35,000
  // is too much. The reduction ends at 16 or where the shorter side would fall below 2 pixels, but
  // is at least 1.
  const struct {
    short width, height, magnify, reduce;
  } cases[] = {
      {2500, 100, 13, 16}, /* 2,500 x 13 = 32,500; 100 / 16 = 6 */
      {100, 2500, 13, 16},
      {3, 3, 16, 1},       /* 3 / 2 is below 2 */
      {20000, 40, 1, 16},
      {32767, 32767, 1, 16},
      {2048, 2048, 15, 16}, /* 2,048 x 16 = 32,768 is one too many */
      {7, 1, 16, 1},
      {0, 0, 16, 1},
  };
  for (const auto &c : cases) {
    short magnify = -1, reduce = -1;
    ZoomLimits(c.width, c.height, &magnify, &reduce);
    EXPECT_EQ(magnify, c.magnify) << c.width << " x " << c.height;
    EXPECT_EQ(reduce, c.reduce) << c.width << " x " << c.height;
  }
}

/* A window fits when width / n + 8 is below 640 and height / n + 27 below
 * 480. */
TEST_F(ZoomTest, FitReductionIsTheSmallestThatFitsTheClient) {
  HoldClient();
  // Some pairs sit on the edge: 452 + 27 = 479 fits and 453 + 27 = 480 does not, as 631 + 8 = 639
  // fits and 632 + 8 = 640 does not. For 4000 x 3000, 1:6 would still be 666 wide.
  const struct {
    short width, height, want;
  } cases[] = {
      {1000, 700, 2}, {600, 452, 1}, {600, 453, 2}, {631, 100, 1}, {632, 100, 2},
      {4000, 3000, 7},     /* 571 + 8 and 428 + 27 */
      {20000, 20000, 16},  /* nothing fits */
      {20000, 5, 5},       /* 5 / 6 is 0: the last with a row */
  };
  for (const auto &c : cases) {
    short buffer = BufCreate(8, c.width, c.height, 1, 4, BUF_CREATE_UNIFORM);
    ASSERT_GT(buffer, 0);
    EXPECT_EQ(ZoomFitReduction(buffer), c.want) << c.width << " x " << c.height;
    BufFree(buffer);
  }
}

TEST_F(ZoomTest, FitRangesOnTheClient) {
  // The first and last fitting ratios are asked for. For 1000 x 700, 1000 / 10 + 8 = 108 still
  // reaches the smallest width of 100, while 1000 / 11 + 8 = 98 does not. With rulers the last is
  // 1:13, as 76 + 27 = 103.
  const struct {
    short width, height;
    BOOL rulers;
    short reduceFirst, reduceLast;
    short enlargeResult, enlargeLast;
  } cases[] = {
      /* 1:2 is the first below 640; 1000 / 11 + 8 is below the smallest
       * window. */
      {1000, 700, FALSE, 2, 10, 0, 0},
      /* Rulers 19 wide and 21 high: 1000 / 14 + 27 is below 100. */
      {1000, 700, TRUE, 2, 13, 0, 0},
      /* 4 x 150 + 8 and 4 x 100 + 27 fit; 1:2 is 83 wide. */
      {150, 100, FALSE, 1, 1, 1, 4},
      /* The limit stops the reductions: 5 / 2 is 2, 5 / 3 is not. */
      {1000, 5, FALSE, 2, 2, 0, 0},
      /* Nothing fits up to the largest reduction. */
      {20000, 20000, FALSE, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    HWND view = OpenView(c.width, c.height);
    LPVIEWRECORD v = ViewLock(view);
    v->rulersShown = c.rulers;
    // The limits are cleared in the record, so those found there later were worked out by the
    // calls below.
    v->maxMagnify = v->maxReduce = 0;
    ViewUnlock(view);
    ViewSetScrollRanges(view);
    short first = -1, last = -1;
    EXPECT_EQ(ZoomFitReduceRange(view, &first, &last), 1);
    EXPECT_EQ(first, c.reduceFirst) << c.width << " x " << c.height;
    EXPECT_EQ(last, c.reduceLast) << c.width << " x " << c.height;
    short magnify, reduce;
    ZoomLimits(c.width, c.height, &magnify, &reduce);
    EXPECT_EQ(ViewGetInfo(view, 33), VIEW_IMAGE);
    v = ViewLock(view);
    EXPECT_EQ(v->maxMagnify, magnify) << "the limits are stored";
    EXPECT_EQ(v->maxReduce, reduce);
    ViewUnlock(view);
    // An image too large at 1:1 has no fitting magnification: the result and both ends are then 0.
    EXPECT_EQ(ZoomFitEnlargeRange(view, &first, &last), c.enlargeResult) << c.width;
    EXPECT_EQ(first, c.enlargeResult ? 1 : 0);
    EXPECT_EQ(last, c.enlargeLast) << c.width;
    Close(view);
  }
  // The handle of a closed view gives 0 from both calls, and the 5s show that the outputs are
  // cleared and not left as they were.
  HWND gone = OpenView(10, 10);
  Close(gone);
  short first = 5, last = 5;
  EXPECT_EQ(ZoomFitReduceRange(gone, &first, &last), 0) << "a dead window";
  EXPECT_EQ(ZoomFitEnlargeRange(gone, &first, &last), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

// ViewGetInfo reads the view by number: 8 and 9 are the zoom mode and factor, 14 and 15 the
// horizontal and vertical scroll range, 24 and 25 the scroll position.
TEST_F(ZoomTest, ApplyingAReductionSizesCentresAndKeepsTheCentrePoint) {
  HWND view = OpenView(1000, 700, DOC_GRAY, 400, 300);
  EXPECT_EQ(ZoomApplyReduction(view, 2), 1);
  EXPECT_EQ(ViewGetInfo(view, 8), ZOOM_REDUCE);
  EXPECT_EQ(ViewGetInfo(view, 9), 2);
  /* 500 + 8 + 16 by 350 + 27 + 16: the image fits, no scroll bars. */
  RECT r = Placed(view);
  EXPECT_EQ(r.right - r.left, 524);
  EXPECT_EQ(r.bottom - r.top, 393);
  EXPECT_EQ(r.left, (kClientW - 524) / 2);
  EXPECT_EQ(r.top, CascadedTop((kClientH - 393) / 2));
  EXPECT_EQ(ViewGetInfo(view, 14), 0);
  EXPECT_EQ(ViewGetInfo(view, 15), 0);
  EXPECT_EQ(WindowText(view), "cat.tif (1:2)");

  /* The image point at the canvas centre, at 1:2 without scrolling. */
  RECT canvas = Client(Canvas(view));
  // At 1:2 one canvas pixel stands for two image pixels, so half the canvas times 2 is the image
  // point in the middle. It is worked out before the next call, which resizes the canvas.
  long cx = canvas.right / 2 * 2, cy = canvas.bottom / 2 * 2;
  EXPECT_EQ(ZoomApplyReduction(view, 1), 1);
  EXPECT_EQ(ViewGetInfo(view, 8), ZOOM_ACTUAL);
  EXPECT_EQ(ViewGetInfo(view, 9), 1);
  r = Placed(view);
  EXPECT_EQ(r.right - r.left, kClientW) << "cut to the client";
  EXPECT_EQ(r.bottom - r.top, kClientH);
  canvas = Client(Canvas(view));
  EXPECT_GT(ViewGetInfo(view, 14), 0);
  EXPECT_GT(ViewGetInfo(view, 15), 0);
  EXPECT_EQ(ViewGetInfo(view, 24) + canvas.right / 2, cx) << "the centre point stays at the centre";
  EXPECT_EQ(ViewGetInfo(view, 25) + canvas.bottom / 2, cy);
  EXPECT_EQ(GetScrollPos(view, SB_HORZ), ViewGetInfo(view, 24));
  EXPECT_EQ(WindowText(view), "cat.tif (1:1)");

  /* Back to 1:4: the scroll position goes to 0 as the image fits. */
  EXPECT_EQ(ZoomApplyReduction(view, 4), 1);
  EXPECT_EQ(ViewGetInfo(view, 24), 0);
  EXPECT_EQ(ViewGetInfo(view, 25), 0);
  EXPECT_EQ(ZoomApplyReduction(view, 0), 0) << "no reduction 0";
}

TEST_F(ZoomTest, AReductionThatStillScrollsKeepsTheCentrePoint) {
  HWND view = OpenView(4000, 3000, DOC_GRAY, kClientW, kClientH);
  ViewSetScrollPos(view, 1000, 800);
  RECT canvas = Client(Canvas(view));
  // At 1:1 the point in the middle is the scroll position plus half the canvas. A window 640 wide
  // leaves 640 - 8 - 16 = 616 of canvas, so cx is 1000 + 308 = 1308, then 654 at 1:2 and 436 at
  // 1:3.
  long cx = 1000 + canvas.right / 2, cy = 800 + canvas.bottom / 2;
  EXPECT_EQ(ZoomApplyReduction(view, 2), 1);
  canvas = Client(Canvas(view));
  EXPECT_GT(ViewGetInfo(view, 14), 0) << "2,000 x 1,500 still scrolls";
  EXPECT_EQ(ViewGetInfo(view, 24) + canvas.right / 2, cx / 2) << "c / n less half the canvas";
  EXPECT_EQ(ViewGetInfo(view, 25) + canvas.bottom / 2, cy / 2);
  EXPECT_EQ(ZoomApplyReduction(view, 3), 1);
  canvas = Client(Canvas(view));
  EXPECT_EQ(ViewGetInfo(view, 24) + canvas.right / 2, cx / 3) << "from the point at the 1:2 centre";
}

TEST_F(ZoomTest, FitWindowSizesForTheMagnificationAndCentres) {
  HWND view = OpenView(150, 100, DOC_GRAY, 200, 150);
  // The view starts maximised, so the fit has to restore it before it can give it a size.
  ShowWindow(view, SW_MAXIMIZE);
  HoldClient();
  EXPECT_EQ(ViewFitWindow(view, 3), 1);
  EXPECT_FALSE(IsZoomed(view)) << "restored first";
  RECT c = Client(view), r = Placed(view);
  EXPECT_EQ(c.right, 450);
  EXPECT_EQ(c.bottom, 300);
  EXPECT_EQ(r.left, (kClientW - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, CascadedTop((kClientH - (r.bottom - r.top)) / 2));
  // 16 times 150 x 100 is 2400 x 1600, far more than the client, so the window is cut to 640 x 480
  // at the corner.
  EXPECT_EQ(ViewFitWindow(view, 16), 1);
  r = Placed(view);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, kClientW) << "cut to the client";
  EXPECT_EQ(r.bottom, kClientH);

  EXPECT_EQ(ViewFitWindowZoom(view, 2), 1);
  EXPECT_EQ(ViewGetInfo(view, 8), ZOOM_MAGNIFY) << "then the zoom command for 2:1";
  EXPECT_EQ(ViewGetInfo(view, 9), 2);
}

TEST_F(ZoomTest, ZoomToFitSendsTheBestFittingEntry) {
  // Reductions are numbered from 24672, so 1:1 is 24673 and 1:2 is 24674. 150 x 100 takes 4:1,
  // since 4 x 150 + 8 = 608 fits and 5:1 would need 758. For 400 x 300 even 2:1 is 808 wide.
  const struct {
    short width, height;
    WORD command; /* 0: a beep */
  } cases[] = {
      {150, 100, 24692},   /* 4:1 fits */
      {400, 300, 24672 + 1}, /* only 1:1 */
      {1000, 700, 24674},  /* 1:2 */
      {20000, 20000, 0},
  };
  for (const auto &c : cases) {
    HWND view = OpenView(c.width, c.height, DOC_GRAY, 200, 150);
    FrameCommands.clear();
    ViewZoomToFit(view);
    if (c.command) {
      ASSERT_EQ(FrameCommands.size(), 1u) << c.width;
      EXPECT_EQ(FrameCommands[0], c.command) << c.width;
      EXPECT_TRUE(lvt::TakeBeeps().empty());
    } else {
      EXPECT_TRUE(FrameCommands.empty());
      EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "nothing fits: a beep";
    }
    Close(view);
  }
}

TEST_F(ZoomTest, TitlesCarryNameChannelRatioAndRegion) {
  struct Case {
    const char *name;
    short type, channel, mode, factor;
    const char *before;
    bool iconic, partial;
    const char *want;
  };
  // The title set before the update may carry an old ratio, which is replaced and not added to. A
  // channel name already there is not repeated, a minimised view loses its ratio, and trailing
  // blanks go before the ratio is put on.
  const Case cases[] = {
      {"4:1", DOC_GRAY, 0, ZOOM_MAGNIFY, 4, "cat.tif", false, false, "cat.tif (4:1)"},
      {"1:3", DOC_GRAY, 0, ZOOM_REDUCE, 3, "cat.tif", false, false, "cat.tif (1:3)"},
      {"actual", DOC_GRAY, 0, ZOOM_ACTUAL, 1, "cat.tif (4:1)", false, false, "cat.tif (1:1)"},
      {"minimised", DOC_GRAY, 0, ZOOM_MAGNIFY, 4, "cat.tif (4:1)", true, false, "cat.tif"},
      {"red", DOC_RGB, VIEW_CH_RED, ZOOM_MAGNIFY, 2, "cat.tif(Red) (1:1)", false, false, "cat.tif(Red) (2:1)"},
      {"black", DOC_CMYK, 14, ZOOM_ACTUAL, 1, "cat.tif", false, false, "cat.tif(Black) (1:1)"},
      {"composite", DOC_RGB, 1, ZOOM_ACTUAL, 1, "cat.tif", false, false, "cat.tif (1:1)"},
      {"partial", DOC_GRAY, 0, ZOOM_REDUCE, 2, "cat.tif   ", false, true, "cat.tif (1:2) [(10,20)-(109,219)]"},
  };
  for (const auto &c : cases) {
    HWND view = OpenView(64, 48, c.type, 300, 200, c.channel);
    SetZoom(view, c.mode, c.factor);
    SetWindowText(view, c.before);
    if (c.iconic)
      ShowWindow(view, SW_MINIMIZE);
    if (c.partial)
      TestDocs::Edit(ViewGetDocId(view), [](DOCRECORD &d) {
        // A partialWhole other than 0 makes the title show the region, with its corners just as
        // they are stored.
        d.partialWhole = d.image;
        d.partialLeft = 10, d.partialTop = 20, d.partialRight = 109, d.partialBottom = 219;
      });
    EXPECT_EQ(ViewUpdateTitle(view), 1) << c.name;
    EXPECT_EQ(WindowText(view), c.want) << c.name;
    if (c.partial)
      TestDocs::Edit(ViewGetDocId(view), [](DOCRECORD &d) { d.partialWhole = 0; });
    Close(view);
  }
}

TEST_F(ZoomTest, TitlesWaitWhileSteppingAndGoToAuxiliaryWindows) {
  HWND view = OpenView(64, 48);
  SetZoom(view, ZOOM_MAGNIFY, 4);
  ZoomTitlesHeld = TRUE;
  SetWindowText(view, "cat.tif");
  EXPECT_EQ(ViewUpdateTitle(view), 0);
  EXPECT_EQ(WindowText(view), "cat.tif") << "held while a zoom is stepped";
  ZoomTitlesHeld = FALSE;

  // One plain window plays the pad, the clipboard preview and the Color Palette in turn. Each role
  // is given up before the next, so only one redirection is in force.
  HWND pad = CreateWindow("STATIC", "Practice Pad (1:1)", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
  ViewPadView = view;
  ViewPadWindow = pad;
  EXPECT_EQ(ViewUpdateTitle(view), 1);
  EXPECT_EQ(WindowText(pad), "Practice Pad (4:1)") << "the pad's dialog takes the ratio";
  EXPECT_EQ(WindowText(view), "cat.tif");
  ViewPadView = 0;
  ViewPadWindow = 0;

  ClipPreviewDialog = pad;
  ClipPreviewView = view;
  SetZoom(view, ZOOM_REDUCE, 2);
  EXPECT_EQ(ViewUpdateTitle(view), 1);
  EXPECT_EQ(WindowText(pad), "Practice Pad (1:2)") << "the clipboard preview dialog takes it";
  ClipPreviewDialog = ClipPreviewView = 0;

  // Here the whole title is set, "Color Palette" and the ratio, while the other two roles keep
  // their text and change only the ratio.
  ColorPaletteView = view;
  PalState.window = pad;
  EXPECT_EQ(ViewUpdateTitle(view), 1);
  EXPECT_EQ(WindowText(pad), "Color Palette (1:2)") << "the Color Palette takes its view's ratio";
  PalState.window = 0;
  ColorPaletteView = 0;
  DestroyWindow(pad);

  // The cut is made at the first parenthesis, so both groups go and the blank before them stays
  // until the trim.
  char text[16] = "ab (cd) (2:1)";
  ViewTitleCutParen(text);
  EXPECT_STREQ(text, "ab ");
  ViewTitleTrimRight(text);
  EXPECT_STREQ(text, "ab");
}

/* A 1,000 x 700 image at 1:1 in a window whose canvas is 320 x 200. */
class ZoomScrollTest : public ZoomTest {
protected:
  void SetUp() override {
    ZoomTest::SetUp();
    // 8 and 16 are the frames and the scroll bar across, 27 and 16 the frames with caption and the
    // bar down. The scroll ranges are image less canvas, 680 and 500. The assertions stop a test
    // whose numbers would not hold.
    view_ = OpenView(1000, 700, DOC_GRAY, 320 + 8 + 16, 200 + 27 + 16);
    RECT c = Client(Canvas(view_));
    ASSERT_EQ(c.right, 320);
    ASSERT_EQ(c.bottom, 200);
    ASSERT_EQ(ViewGetInfo(view_, 14), 1000 - 320);
    ASSERT_EQ(ViewGetInfo(view_, 15), 700 - 200);
  }
  HWND view_ = 0;
};

TEST_F(ZoomScrollTest, ScrollCodesMoveByTheirDeltas) {
  const short hRange = 680, vRange = 500;
  // lowWord is the thumb position or, for the two delta codes, the distance to move. Results stay
  // inside the range: a page back from 100 would be 100 - 161, so it stops at 0, and a page down
  // from 400 would be 501, so it stops at 500.
  const struct {
    UINT message;
    WORD code;
    short lowWord, from, want;
  } cases[] = {
      {WM_HSCROLL, SB_LINEDOWN, 0, 0, 21},   /* 320 / 16 + 1 */
      {WM_HSCROLL, SB_PAGEDOWN, 0, 0, 161},  /* 320 / 2 + 1 */
      {WM_HSCROLL, SB_LINEUP, 0, 100, 79},
      {WM_HSCROLL, SB_PAGEUP, 0, 100, 0},    /* kept inside the range */
      {WM_HSCROLL, SB_LINEUP, 0, 0, 0},
      {WM_HSCROLL, SB_BOTTOM, 0, 5, hRange},
      {WM_HSCROLL, SB_TOP, 0, 300, 0},
      {WM_HSCROLL, SB_THUMBPOSITION, 250, 10, 250},
      {WM_HSCROLL, SB_THUMBTRACK, 900, 10, hRange},
      {WM_HSCROLL, VIEW_SB_DELTA, -4, 10, 6},
      {WM_HSCROLL, VIEW_SB_DELTARULERS, 30, 10, 40},
      {WM_HSCROLL, SB_ENDSCROLL, 0, 10, 10},
      {WM_VSCROLL, SB_LINEDOWN, 0, 0, 13},   /* 200 / 16 + 1 */
      {WM_VSCROLL, SB_PAGEDOWN, 0, 400, vRange},
      {WM_VSCROLL, SB_PAGEUP, 0, 400, 299},  /* 200 / 2 + 1 */
  };
  for (const auto &c : cases) {
    int bar = c.message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    ViewSetScrollPos(view_, bar == SB_HORZ ? c.from : 0, bar == SB_VERT ? c.from : 0);
    SendMessage(view_, c.message, c.code, MAKELONG(c.lowWord, 0));
    short stored = ViewGetInfo(view_, bar == SB_HORZ ? 24 : 25);
    EXPECT_EQ(stored, c.want) << c.message << " code " << c.code << " from " << c.from;
    EXPECT_EQ(GetScrollPos(view_, bar), c.want) << c.message << " code " << c.code;
  }
}

TEST_F(ZoomScrollTest, ScrollingMovesTheCanvasAndRepaintsOnlyTheStrip) {
  // From 10 the move by -20 below can only go 10 to the left edge, so the exposed strip is 10
  // wide.
  ViewSetScrollPos(view_, 10, 0);
  PaintWhole(Canvas(view_));
  /* Two ruler windows away from the view, known to its record. */
  HWND rulers[2];
  for (int i = 0; i < 2; i++)
    rulers[i] = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 700, 500 + 20 * i, 10, 10, 0, 0, 0, nullptr);
  LPVIEWRECORD record = ViewLock(view_);
  ASSERT_NE(record, nullptr);
  record->horizontalRuler = rulers[0];
  record->verticalRuler = rulers[1];
  ViewUnlock(view_);
  RECT pending;
  auto RulersPending = [&] {
    return GetUpdateRect(rulers[0], &pending, FALSE) && GetUpdateRect(rulers[1], &pending, FALSE);
  };
  UpdateWindow(rulers[0]);
  UpdateWindow(rulers[1]);
  // WM_USER takes the horizontal distance in the low word of lParam and the vertical one in the
  // high word; wParam says whether the rulers are repainted too.
  SendMessage(view_, WM_USER, VIEW_SB_DELTARULERS, MAKELONG((WORD)-20, 0));
  EXPECT_EQ(ViewGetInfo(view_, 24), 0);
  EXPECT_EQ(GetScrollPos(view_, SB_HORZ), 0);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(Canvas(view_), &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 10) << "the canvas moved by 10 pixels";
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 200);
  EXPECT_TRUE(RulersPending()) << "wParam 11 repaints the rulers";
  UpdateWindow(rulers[0]);
  UpdateWindow(rulers[1]);

  PaintWhole(Canvas(view_));
  // Scrolling 5 down leaves the lowest 5 of 200 rows to draw, from 195.
  SendMessage(view_, WM_USER, 0, MAKELONG(0, 5));
  ASSERT_TRUE(GetUpdateRect(Canvas(view_), &update, FALSE));
  EXPECT_EQ(update.top, 195) << "only the exposed rows";
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 320);
  EXPECT_FALSE(GetUpdateRect(rulers[0], &pending, FALSE) || GetUpdateRect(rulers[1], &pending, FALSE))
      << "no rulers without wParam 11";
  SendMessage(view_, WM_USER, 0, MAKELONG(30, 5));
  EXPECT_EQ(ViewGetInfo(view_, 24), 30) << "both directions at once";
  EXPECT_EQ(ViewGetInfo(view_, 25), 10);

  /* Page keys post the scroll; Ctrl turns them horizontal. */
  ViewSetScrollPos(view_, 0, 0);
  // The key only posts a scroll, so the loop must run before the position is read. One page is 200
  // / 2 + 1 = 101.
  SendMessage(view_, WM_KEYDOWN, VK_NEXT, 0);
  lvt::RunUntilIdle();
  EXPECT_EQ(ViewGetInfo(view_, 25), 101);
  EXPECT_EQ(ViewGetInfo(view_, 24), 0);
  record = ViewLock(view_);
  // The ruler handles are taken out of the record before the windows are destroyed, so the view
  // keeps no dead handles.
  record->horizontalRuler = record->verticalRuler = 0;
  ViewUnlock(view_);
  DestroyWindow(rulers[0]);
  DestroyWindow(rulers[1]);
}

// 5000 is cut to the range of 680 and -3 raised to 0. While the view is minimised the stored
// position is left alone, so 680 is still there.
TEST_F(ZoomScrollTest, SetScrollPosKeepsInsideTheRangeAndSkipsIconicStore) {
  EXPECT_EQ(ViewSetScrollPos(view_, 5000, -3), 1);
  EXPECT_EQ(ViewGetInfo(view_, 24), 680);
  EXPECT_EQ(ViewGetInfo(view_, 25), 0);
  ShowWindow(view_, SW_MINIMIZE);
  ViewSetScrollPos(view_, 7, 7);
  EXPECT_EQ(ViewGetInfo(view_, 24), 680) << "not kept while iconic";
}

TEST_F(ZoomTest, ASmallImageIgnoresScrolling) {
  HWND view = OpenView(50, 40, DOC_GRAY, 300, 200);
  for (short mode : {ZOOM_ACTUAL, ZOOM_REDUCE}) {
    SetZoom(view, mode, 2);
    ViewSetScrollRanges(view);
    EXPECT_EQ(ViewGetInfo(view, 14), 0);
    EXPECT_EQ(ViewGetInfo(view, 15), 0);
    EXPECT_FALSE(GetWindowLong(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) << "no scroll bars";
    SendMessage(view, WM_HSCROLL, SB_PAGEDOWN, 0);
    SendMessage(view, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessage(view, WM_USER, 0, MAKELONG(30, 30));
    EXPECT_EQ(ViewGetInfo(view, 24), 0);
    EXPECT_EQ(ViewGetInfo(view, 25), 0);
    RECT r;
    ViewGetFullClientRect(view, &r);
    EXPECT_EQ(r.right, Client(view).right) << "no bar area to add";
  }
  /* Magnified 8:1 it scrolls, and a smaller range pulls the position in. */
  SetZoom(view, ZOOM_MAGNIFY, 8);
  ViewSetScrollRanges(view);
  EXPECT_GT(ViewGetInfo(view, 14), 0);
  ViewSetScrollPos(view, 100, 100);
  SetZoom(view, ZOOM_MAGNIFY, 2);
  ViewSetScrollRanges(view);
  EXPECT_EQ(ViewGetInfo(view, 24), 0) << "the range of 2:1 is 0";
}

// The corner is the square where the two scroll bars meet. The rectangle is measured from the
// window's own corner, as is the device context of GetWindowDC, so its edges serve GetPixel
// unchanged.
TEST_F(ZoomScrollTest, CornerPictureOnlyWithBothScrollBars) {
  RECT r;
  ASSERT_EQ(ViewCaptionBitmapRect(view_, &r, TRUE), 1);
  EXPECT_EQ(r.right - r.left, 16);
  EXPECT_EQ(r.bottom - r.top, 16);
  RECT whole;
  GetWindowRect(view_, &whole);
  EXPECT_EQ(r.right, whole.right - whole.left - 4) << "inside the right frame";
  EXPECT_EQ(ViewDrawCaptionBitmap(view_), 1);
  HDC dc = GetWindowDC(view_);
  EXPECT_EQ(GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(0, 0, 128)) << "the picture's mark";
  EXPECT_EQ(GetPixel(dc, r.left, r.top), RGB(128, 128, 128)) << "its frame";
  ReleaseDC(view_, dc);

  // At 1:4 the image is 250 x 175 and fits the 320 x 200 canvas, so neither bar is left.
  SetZoom(view_, ZOOM_REDUCE, 4);
  ViewSetScrollRanges(view_);
  EXPECT_EQ(ViewCaptionBitmapRect(view_, &r, TRUE), 0) << "no corner without both bars";
  EXPECT_EQ(ViewDrawCaptionBitmap(view_), 0);
}

TEST_F(ZoomTest, TheSwitchedOffZoomWindowAnswersNothing) {
  // The two procedures are called directly; the frame only lends them a handle.
  EXPECT_EQ(WNDPROCGV(frame_, WM_CREATE, 0, 0), 0);
  EXPECT_EQ(DLGPROCGV(frame_, WM_INITDIALOG, 0, 0), FALSE);
}

} // namespace
