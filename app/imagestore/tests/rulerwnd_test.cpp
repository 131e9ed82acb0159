/* The ruler windows on real views of the shared view frame: shown and
 * hidden around the canvas by View > Rulers, painted in inches at 4:1
 * (pixels read back from the screen, and one row again from its PNG
 * through Pillow), and the corner box's drag that moves the origin, with
 * its cross-hair, and its double click that resets it. The images are
 * white, so that the cross-hair shows as white XOR gray. */
#include "appstate.h"
#include "bufstore.h"
#include "docstandins.h"
#include "ruler.h"
#include "units.h"
#include "view.h"
#include "viewfixture.h"
#include "viewwnd.h"
#include "zoom.h"

#include <lvtest/desktop.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kRulerW = 19, kRulerH = 21; /* size box 18 and a border; that and two borders */
const COLORREF kGray = RGB(0xC0, 0xC0, 0xC0), kWhite = RGB(255, 255, 255);

class RulerWndTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    DocStandinReset();
    UnitsSetUnit(UNIT_INCHES);
    ViewRulerOriginX = ViewRulerOriginY = 0;
  }

  void TearDown() override {
    ToolDragActive = FALSE;
    UnitsSetUnit(UNIT_PIXELS);
    ViewFrameTest::TearDown();
    DocStandinReset();
  }

  /* The active view of a white 72-dpi gray image at that zoom, its window
   * of that outer size at (0, 0) of the MDI client. */
  HWND OpenView(short width, short height, int windowW, int windowH, short mode = ZOOM_ACTUAL, short factor = 1) {
    HWND view = OpenSized(width, height, windowW, windowH);
    EXPECT_NE(view, 0);
    BufFillByte((short)DocGetAttr(ViewGetDocId(view), 16), 255);
    SetZoom(view, mode, factor);
    ViewWnd.active = view;
    return view;
  }

  static RECT InView(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(0, GetParent(child), (POINT *)&r, 2);
    return r;
  }
  static SIZE Outer(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  static HWND Field(HWND view, int which) {
    LPVIEWRECORD v = ViewLock(view);
    HWND w = which == 1 ? v->cornerRuler : which == 2 ? v->horizontalRuler : v->verticalRuler;
    ViewUnlock(view);
    return w;
  }
  static POINT Origin(HWND view) {
    LPVIEWRECORD v = ViewLock(view);
    POINT p = {v->originX, v->originY};
    ViewUnlock(view);
    return p;
  }
  static POINT OnScreen(HWND w, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(w, &p);
    return p;
  }
};

TEST_F(RulerWndTest, RulersComeAroundTheCanvasAndGoAgain) {
  const struct {
    const char *what;
    int windowW, windowH;
    bool maximised;
    int grows; /* 1: the window grows by the rulers */
  } cases[] = {
      {"a window with room", 300, 200, false, 1},
      {"a window filling the client keeps its size", kClientW, kClientH, false, 0},
      {"a maximised window", 300, 200, true, 0},
  };
  for (const auto &c : cases) {
    HWND view = OpenView(400, 300, c.windowW, c.windowH);
    if (c.maximised)
      SendMessage(AppMdiClient, WM_MDIMAXIMIZE, (WPARAM)view, 0);
    SIZE before = Outer(view);
    ASSERT_EQ(RulerCommand(4616), 1) << c.what;
    EXPECT_EQ(Outer(view).cx, before.cx + c.grows * kRulerW) << c.what;
    EXPECT_EQ(Outer(view).cy, before.cy + c.grows * kRulerH) << c.what;
    HWND canvas = Canvas(view);
    RECT cr = InView(canvas);
    /* The layout centres a canvas smaller than the room beside the rulers;
     * the rulers come with it. */
    RECT client = Client(view);
    const int ox = kRulerW + 400 < client.right ? (client.right - kRulerW - 400) / 2 : 0;
    const int oy = kRulerH + 300 < client.bottom ? (client.bottom - kRulerH - 300) / 2 : 0;
    EXPECT_EQ(cr.left, ox + kRulerW) << c.what;
    EXPECT_EQ(cr.top, oy + kRulerH) << c.what;
    const struct {
      int id;
      RECT at;
    } rulers[] = {
        {RULER_CORNER, {ox, oy, ox + kRulerW - 1, oy + kRulerH - 1}},
        {RULER_HORIZONTAL, {ox + kRulerW - 1, oy, cr.right + 1, oy + kRulerH}},
        {RULER_VERTICAL, {ox, oy + kRulerH - 1, ox + kRulerW, cr.bottom + 1}},
    };
    for (const auto &r : rulers) {
      HWND w = Field(view, r.id);
      ASSERT_TRUE(w && IsWindow(w)) << c.what << ": ruler " << r.id;
      EXPECT_EQ(GetDlgItem(view, r.id), w) << c.what;
      RECT at = InView(w);
      EXPECT_TRUE(EqualRect(&at, &r.at)) << c.what << ": ruler " << r.id << " at " << at.left << "," << at.top
                                         << " " << at.right << "," << at.bottom;
    }
    LPVIEWRECORD v = ViewLock(view);
    EXPECT_EQ(v->rulersShown, 1);
    EXPECT_EQ(v->rulerUnit, UNIT_INCHES) << "the program's unit";
    EXPECT_EQ(v->markX, -1);
    EXPECT_NE(v->rulerCache, (HGLOBAL)0);
    HWND rulers3[] = {v->cornerRuler, v->horizontalRuler, v->verticalRuler};
    ViewUnlock(view);
    EXPECT_EQ(RulerCommand(4616), 1) << "shown already: nothing more";
    EXPECT_EQ(Field(view, RULER_CORNER), rulers3[0]);

    ASSERT_EQ(RulerCommand(4617), 1) << c.what;
    EXPECT_EQ(Outer(view).cx, before.cx) << c.what << ": back to its size";
    EXPECT_EQ(Outer(view).cy, before.cy) << c.what;
    for (HWND w : rulers3)
      EXPECT_FALSE(IsWindow(w)) << c.what;
    v = ViewLock(view);
    EXPECT_EQ(v->rulersShown, 0);
    EXPECT_EQ(v->rulerCache, (HGLOBAL)0);
    EXPECT_EQ(v->cornerRuler, (HWND)0);
    ViewUnlock(view);
    if (c.grows) {
      EXPECT_EQ(InView(canvas).left, 0) << c.what;
    }
    Close(view);
  }
  ViewWnd.active = 0;
  EXPECT_EQ(RulerCommand(4616), 0) << "no active view";
}

/* Columns [first, last] of black in a row of pixels from x0 to x1. */
typedef std::vector<std::pair<int, int>> Runs;
Runs BlackRuns(const lvt::Pixels &p, int y, int x0, int x1) {
  Runs out;
  for (int x = x0; x < x1; x++)
    if (p.At(x, y) == 0) {
      if (!out.empty() && out.back().second == x - 1)
        out.back().second = x;
      else
        out.push_back({x, x});
    }
  return out;
}

/* 72 dpi at 4:1: an inch is 72 image pixels, 288 on the screen; it is
 * divided by halves six times (ticks 1.125 image pixels apart) and each
 * position is drawn 4 pixels wide. Ticks stand on the ruler's canvas side
 * (19 pixels across the horizontal ruler's client area), 2 x (6 - k) + 1
 * long with k the finest level their number misses: 15 at the half inch,
 * 13 at the quarters, 11 at the eighths, 9 at the sixteenths. */
TEST_F(RulerWndTest, InchesAtFourToOnePaintTicksAndLabels) {
  HWND view = OpenView(200, 150, 420, 380, ZOOM_MAGNIFY, 4);
  ASSERT_EQ(RulerCommand(4616), 1);
  HWND across = Field(view, RULER_HORIZONTAL), down = Field(view, RULER_VERTICAL);
  LPVIEWRECORD v = ViewLock(view);
  v->originX = 10; /* the zero lies 40 pixels in */
  v->scrollY = 6;  /* one and a half image pixels scrolled off */
  ViewUnlock(view);
  RulerInvalidate(view, TRUE, TRUE, TRUE);
  ASSERT_TRUE(lvt::RunUntilIdle());
  lvt::Pixels screen = lvt::ScreenPixels();
  POINT a = OnScreen(across, 0, 0), d = OnScreen(down, 0, 0);
  RECT ac, dc;
  GetClientRect(across, &ac);
  GetClientRect(down, &dc);
  ASSERT_EQ(ac.bottom, 19);
  ASSERT_EQ(dc.right, 17);

  /* Horizontal, from the origin at image column 10 (away from the label
   * texts, which stand at the top left of their lines): the sixteenths at
   * 4.5 image pixels, round(4.5 m) + 10, times 4. */
  Runs sixteenths;
  for (int m = 0; m <= 14; m++) {
    int x = ((int)(4.5 * m + 0.5) + 10) * 4;
    sixteenths.push_back({a.x + x, a.x + x + 3});
  }
  EXPECT_EQ(BlackRuns(screen, a.y + 19 - 9, a.x + 40, a.x + 310), sixteenths) << "the sixteenths' row";
  const Runs halves = {{a.x + 40, a.x + 43}, {a.x + 40 + 144, a.x + 40 + 147}};
  EXPECT_EQ(BlackRuns(screen, a.y + 19 - 15, a.x + 39, a.x + 300), halves) << "only halves and labels reach 15";
  for (int y = 1; y < 19; y++)
    ASSERT_EQ(screen.At(a.x + 40 + 288 + 1, a.y + y), 0u) << "the inch's line crosses the ruler, row " << y;
  for (int x = 0; x < ac.right; x += 7)
    ASSERT_EQ(screen.At(a.x + x, a.y), 0xFFFFFFu) << "the white inner edge at " << x;
  bool labelled = false;
  for (int y = 1; y < 12; y++)
    for (int x = 40 + 288 - 12; x < 40 + 288 - 1; x++)
      labelled = labelled || screen.At(a.x + x, a.y + y) == 0;
  EXPECT_TRUE(labelled) << "the label 1 left of its line";
  for (int y = 1; y < 19 - 9; y++)
    EXPECT_EQ(screen.At(a.x + 40 + 288 - 1, a.y + y), 0xC0C0C0u) << "between label and line, row " << y;

  /* Vertical: scrolled by 6, the first 2 pixels are the rest of image row
   * 1; the inch's line lies at 2 + (72 - 2) x 4 = 282, the tick before it
   * (number 63 at round(70.875) = 71) at 278 with length 5. */
  for (int x = 1; x < 17; x++)
    ASSERT_EQ(screen.At(d.x + x, d.y + 283), 0u) << "the inch's line, column " << x;
  const struct {
    int x, y;
    uint32_t want;
  } cells[] = {
      {16, 281, 0},         {12, 280, 0}, {11, 280, 0xC0C0C0u}, {16, 286, 0}, {12, 286, 0},
      {11, 286, 0xC0C0C0u}, {0, 200, 0xFFFFFFu},
  };
  for (const auto &c : cells)
    EXPECT_EQ(screen.At(d.x + c.x, d.y + c.y), c.want) << "vertical " << c.x << "," << c.y;

  /* The halves' row again, read back from a PNG of the screen by Pillow. */
  std::string png = home_ + "/rulers.png";
  ASSERT_TRUE(lvt::SavePng(screen, png));
  char cmd[600];
  snprintf(cmd, sizeof cmd,
           "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('%s').convert('RGB'); "
           "print(' '.join(str(x - %ld) for x in range(%ld, %ld) if im.getpixel((x, %ld))==(0,0,0)))\"",
           png.c_str(), (long)a.x, (long)(a.x + 39), (long)(a.x + 300), (long)(a.y + 4));
  FILE *pipe = popen(cmd, "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096] = "";
  if (!fgets(line, sizeof line, pipe))
    line[0] = 0;
  ASSERT_EQ(pclose(pipe), 0) << "Pillow is needed (python3-pil)";
  EXPECT_EQ(std::string(line), "40 41 42 43 184 185 186 187\n");
}

/* Drags from the corner box: the cross-hair follows over the canvas and
 * goes with the release, which sets the origin to the image point when
 * inside the canvas (each way), else leaves it. */
TEST_F(RulerWndTest, CornerDragMovesTheOriginDoubleClickResetsIt) {
  HWND view = OpenView(400, 300, 300, 240, ZOOM_MAGNIFY, 2);
  ASSERT_EQ(RulerCommand(4616), 1);
  LPVIEWRECORD v = ViewLock(view);
  v->scrollX = 20;
  ViewUnlock(view);
  HWND corner = Field(view, RULER_CORNER), canvas = Canvas(view);
  RECT cr;
  GetClientRect(canvas, &cr);
  ASSERT_TRUE(lvt::RunUntilIdle());
  const struct {
    const char *what;
    POINT to; /* canvas coordinates */
    POINT origin;
  } cases[] = {
      {"inside", {60, 40}, {40, 20}},           /* (60 + 20) / 2, 40 / 2 */
      {"left of the canvas", {-5, 80}, {40, 40}},
      {"below and right of it", {cr.right + 3, cr.bottom + 2}, {40, 40}},
      {"above, inside across", {100, -6}, {60, 40}},
  };
  int turn = 0;
  for (const auto &c : cases) {
    /* Presses alternate between two points of the box, too far apart to
     * make a double click. */
    int in = turn++ % 2 ? 13 : 3;
    POINT from = OnScreen(corner, in, in), to = OnScreen(canvas, c.to.x, c.to.y);
    lvt::MouseMove(from.x, from.y);
    lvt::MouseDown(MK_LBUTTON);
    EXPECT_TRUE(ToolDragActive) << c.what;
    lvt::MouseMove(to.x, to.y);
    if (c.to.x >= 0 && c.to.x < cr.right) {
      int y = c.to.y >= 0 && c.to.y < cr.bottom ? (c.to.y + 3) % cr.bottom : 5;
      EXPECT_EQ(lvt::PixelAt(canvas, c.to.x, y), (kWhite ^ kGray) & 0xFFFFFF) << c.what << ": the cross-hair";
    }
    lvt::MouseUp(MK_LBUTTON);
    EXPECT_FALSE(ToolDragActive) << c.what;
    EXPECT_EQ(GetCapture(), (HWND)0) << c.what;
    if (c.to.x >= 0 && c.to.x < cr.right) {
      EXPECT_EQ(lvt::PixelAt(canvas, c.to.x, 5), kWhite) << c.what << ": the cross-hair is gone";
    }
    EXPECT_EQ(Origin(view).x, c.origin.x) << c.what;
    EXPECT_EQ(Origin(view).y, c.origin.y) << c.what;
    EXPECT_EQ(ViewRulerOriginX, c.origin.x) << c.what;
    EXPECT_EQ(ViewRulerOriginY, c.origin.y) << c.what;
  }
  POINT at = OnScreen(corner, 8, 8);
  lvt::DoubleClick(at.x, at.y);
  EXPECT_EQ(Origin(view).x, 0);
  EXPECT_EQ(Origin(view).y, 0);
  EXPECT_EQ(ViewRulerOriginX, 0);
  EXPECT_EQ(ViewRulerOriginY, 0);
  EXPECT_FALSE(ToolDragActive);
}

} // namespace
