/* The magic wand tool on real views: the mode each press takes from the
 * keys and the ribbon, a plain press on the selection dragging it, exact
 * regions on black-and-white images, and Update after a tolerance change
 * with undo on and off (the selection kept before a click is recorded at
 * every click, never left over from an earlier operation). Regions are
 * checked against the reference flood wandflood.py. */
#include "editfixture.h"

#include "lasso.h"
#include "paint.h"
#include "selmask.h"
#include "selmove.h"
#include "seltools.h"
#include "toolopts.h"
#include "wandtool.h"

#include "appstate.h"
#include "undo.h"

#include <lvtest/desktop.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The tool takes its mode from globals, the keys and the ribbon, so SetUp puts them into a known
// state: New mode, no key held, no anti-aliasing. TearDown also resets the drag state, so a test
// that stops halfway through a drag does not affect the next one.
class WandToolTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    saved_ = WandSettings;
    savedTool_ = ToolCurrent.tool;
    ToolCurrent.tool = TOOL_WAND;
    RibbonAntiAlias = 0;
    SelSetRibbonMode(MASK_NEW);
    ToolKeyShift = ToolKeyCtrl = ToolKeySpace = FALSE;
    dir_ = ScratchDir("wandtool");
  }
  void TearDown() override {
    if (page_)
      DestroyWindow(page_);
    // Releases the selection kept for Update before the base fixture is torn down.
    WandForgetLastSelection();
    WandSettings = saved_;
    ToolCurrent.tool = savedTool_;
    ToolKeyShift = ToolKeyCtrl = ToolKeySpace = FALSE;
    ToolDragActive = FALSE;
    SelMove = SELMOVEDRAG{};
    SelSetRibbonMode(MASK_NEW);
    EditTest::TearDown();
  }

  // The tool gets the point twice, in client coordinates and as the image point in the last
  // argument, so the two must agree. The handler is called directly: Shift, Ctrl and Space have to
  // be set in the ToolKey globals by the test, and keys carries only the mouse button.
  static void Mouse(HWND view, UINT message, POINT image, WPARAM keys = MK_LBUTTON) {
    POINT c = image;
    SelImageToClient(view, &c, 1);
    HWND canvas = (HWND)ViewGetInfo(view, 7);
    WandToolMouse(canvas, message, keys, (short)c.x, (short)c.y, MAKELONG(image.x, image.y));
  }
  static void Click(HWND view, POINT image) {
    Mouse(view, WM_LBUTTONDOWN, image);
    Mouse(view, WM_LBUTTONUP, image, 0);
  }

  /* The selection as a full-size table of 0 and 255 (128 and above
   * selected). */
  static std::vector<BYTE> Selected(HWND view, int w, int h) {
    std::vector<BYTE> full((size_t)w * h, 0);
    DOCRECORD d = Rec(view);
    if (d.selKind == SEL_KIND_NONE || d.mask <= 0)
      return full;
    std::vector<BYTE> m = Read(d.mask);
    for (int y = 0; y < d.selHeight; y++)
      for (int x = 0; x < d.selWidth; x++) {
        // The mask covers only the selection's box, so its pixel (x, y) belongs at (selX + x, selY
        // + y) in the image. Parts beyond the image are dropped.
        const int ix = d.selX + x, iy = d.selY + y;
        if (ix >= 0 && ix < w && iy >= 0 && iy < h && m[(size_t)y * d.selWidth + x] >= 128)
          full[(size_t)iy * w + ix] = 255;
      }
    return full;
  }

  /* The reference flood of a gray image from (x, y). */
  std::vector<BYTE> Flood(const std::vector<BYTE> &gray, int w, int h, int x, int y, int tol) {
    const std::string in = dir_ + "/in.pgm", out = dir_ + "/flood.pgm";
    {
      std::ofstream f(in, std::ios::binary);
      f << "P5\n" << w << " " << h << "\n255\n";
      f.write(reinterpret_cast<const char *>(gray.data()), (std::streamsize)gray.size());
    }
    std::string cmd = std::string("/usr/bin/python3 ") + LV_SELECT_SCRIPTS + "/wandflood.py " + in + " " +
                      std::to_string(x) + " " + std::to_string(y) + " gray " + std::to_string(tol) + " " + out;
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    std::string magic;
    int fw, fh, max;
    f >> magic >> fw >> fh >> max;
    // A single whitespace byte ends the PGM header; left in the stream it would shift every pixel
    // by one.
    f.get();
    std::vector<BYTE> px((size_t)fw * fh);
    f.read(reinterpret_cast<char *>(px.data()), (std::streamsize)px.size());
    return px;
  }

  // Both corners are inclusive: Rect(w, h, 24, 0, 47, 15) is the area of Select(view, 24, 0, 24,
  // 16), which takes a width and a height.
  static std::vector<BYTE> Rect(int w, int h, int x0, int y0, int x1, int y1) {
    std::vector<BYTE> m((size_t)w * h, 0);
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        m[(size_t)y * w + x] = 255;
    return m;
  }
  // The expected outcome of a mode on tables of 0 and 255, where the bitwise operators act as set
  // operations on whole pixels. A mode other than the three named, such as MASK_NEW, gives b
  // alone.
  static std::vector<BYTE> Combine(std::vector<BYTE> a, const std::vector<BYTE> &b, int op) {
    for (size_t i = 0; i < a.size(); i++)
      a[i] = op == MASK_ADD         ? (a[i] | b[i])
             : op == MASK_SUBTRACT  ? (b[i] ? 0 : a[i])
             : op == MASK_INTERSECT ? (a[i] & b[i])
                                    : b[i];
    return a;
  }

  HWND OpenPage() {
    page_ = CreateDialog(AppInstance, MAKEINTRESOURCE(WAND_PAGE_ID), frame_, (DLGPROC)WandPageProc);
    EXPECT_NE(page_, 0);
    return page_;
  }

  WANDSETTINGS saved_{};
  short savedTool_ = 0;
  std::string dir_;
  HWND page_ = 0;
};

/* A gray image of two halves: 50 left of column 32, 200 from it. */
std::vector<BYTE> Halves(int w, int h) {
  std::vector<BYTE> px((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[(size_t)y * w + x] = x < w / 2 ? 50 : 200;
  return px;
}

TEST_F(WandToolTest, TheKeysAndTheRibbonChooseTheMode) {
  const int w = 64, h = 32;
  const struct {
    const char *name;
    BOOL selection, shift, ctrl, space;
    short ribbon, mode;
  } cases[] = {
      {"plain", TRUE, FALSE, FALSE, FALSE, MASK_NEW, MASK_NEW},
      {"Shift adds", TRUE, TRUE, FALSE, FALSE, MASK_NEW, MASK_ADD},
      {"Ctrl subtracts", TRUE, FALSE, TRUE, FALSE, MASK_NEW, MASK_SUBTRACT},
      {"Shift and Ctrl intersect", TRUE, TRUE, TRUE, FALSE, MASK_NEW, MASK_INTERSECT},
      {"Space is new", TRUE, FALSE, FALSE, TRUE, MASK_ADD, MASK_NEW},
      {"the ribbon's Add", TRUE, FALSE, FALSE, FALSE, MASK_ADD, MASK_ADD},
      {"the ribbon's Subtract", TRUE, FALSE, FALSE, FALSE, MASK_SUBTRACT, MASK_SUBTRACT},
      {"Shift without a selection is new", FALSE, TRUE, FALSE, FALSE, MASK_NEW, MASK_NEW},
  };
  // The selection covers columns 24 to 47 and straddles the border of the halves at 32, so the
  // modes give different results: Subtract leaves columns 24 to 31 and Intersect columns 32 to 47,
  // both in rows 0 to 15, while Add joins the selection and the right half.
  const std::vector<BYTE> sel = Rect(w, h, 24, 0, 47, 15), right = Rect(w, h, 32, 0, 63, 31);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HWND view = Open(DOC_GRAY, w, h, Halves(w, h));
    if (c.selection)
      Select(view, 24, 0, 24, 16);
    SelSetRibbonMode(c.ribbon);
    ToolKeyShift = c.shift, ToolKeyCtrl = c.ctrl, ToolKeySpace = c.space;
    // The seed lies outside the selection, since a plain press inside it would start a drag.
    Click(view, {56, 24});
    EXPECT_EQ(WandLastRun.mode, c.mode);
    EXPECT_EQ(Selected(view, w, h), c.selection ? Combine(sel, right, c.mode) : right);
    EXPECT_TRUE(WandHasResult);
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    DocUndoSwap();
    EXPECT_EQ(Selected(view, w, h), c.selection ? sel : std::vector<BYTE>((size_t)w * h, 0)) << "undone";
    DocUndoSetState(UNDO_OP_BEGIN);
    DocClose(Doc(view));
  }
}

TEST_F(WandToolTest, APlainPressOnTheSelectionDragsIt) {
  HWND view = Open(DOC_GRAY, 64, 32, Halves(64, 32));
  Select(view, 24, 0, 24, 16);
  Click(view, {56, 24});
  ASSERT_TRUE(WandHasResult);
  // The click above replaced the selection with the right half, so the rectangle is selected
  // again. The press at (30, 8) falls inside it and starts a drag while the wand still has a
  // result to forget.
  Select(view, 24, 0, 24, 16);
  Mouse(view, WM_LBUTTONDOWN, {30, 8});
  EXPECT_TRUE(SelMove.moving);
  EXPECT_FALSE(WandHasResult) << "the wand's result is forgotten";
  Mouse(view, WM_MOUSEMOVE, {34, 10});
  Mouse(view, WM_LBUTTONUP, {34, 10}, 0);
  EXPECT_FALSE(SelMove.moving);
  // The drag went from (30, 8) to (34, 10), so the selection moves from (24, 0) by 4 and 2.
  EXPECT_EQ(Rec(view).selX, 28);
  EXPECT_EQ(Rec(view).selY, 2);
  /* With Shift the same press adds a region instead. */
  ToolKeyShift = TRUE;
  Click(view, {40, 12});
  EXPECT_FALSE(SelMove.moving);
  EXPECT_EQ(WandLastRun.mode, MASK_ADD);
}

TEST_F(WandToolTest, BlackAndWhiteRegionsAreExact) {
  const int w = 48, h = 40;
  /* White with a black ring (10,8)-(29,27) and a black diagonal. */
  std::vector<BYTE> px((size_t)w * h, 255);
  for (int i = 10; i <= 29; i++) {
    px[(size_t)8 * w + i] = px[(size_t)27 * w + i] = 0;
    px[(size_t)(i - 2) * w + 10] = px[(size_t)(i - 2) * w + 29] = 0;
  }
  // The pixels of the diagonal, from (35, 28) to (46, 39), touch only at their corners, so they
  // form one region only if the growth follows all eight neighbours.
  for (int i = 0; i < 12; i++)
    px[(size_t)(28 + i) * w + 35 + i] = 0;
  const struct {
    POINT seed;
    const char *name;
  } cases[] = {{{20, 18}, "inside the ring"}, {{2, 2}, "around it"}, {{10, 20}, "the ring"}, {{40, 33}, "the diagonal"}};
  // Both settings are ones that black and white must ignore: WandGrowRegion drops the area mode
  // and the anti-aliasing for this class.
  RibbonAntiAlias = 1;
  WandSettings.areaMode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HWND view = Open(DOC_BW, w, h, px);
    Click(view, c.seed);
    EXPECT_EQ(Selected(view, w, h), Flood(px, w, h, c.seed.x, c.seed.y, 0));
    // The raw mask is read because Selected turns each value into 0 or 255 and would hide a soft
    // edge.
    std::vector<BYTE> m = Read(Rec(view).mask);
    for (BYTE b : m)
      ASSERT_TRUE(b == 0 || b == 255) << "no anti-aliasing on black and white";
    DocClose(Doc(view));
  }
}

/* A gray ramp: column x has 2x. */
std::vector<BYTE> Ramp(int w, int h) {
  // Up to a width of 128 the value fits a byte, 254 at column 127. A tolerance t reaches t / 2
  // columns to each side of the seed.
  std::vector<BYTE> px((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[(size_t)y * w + x] = (BYTE)(2 * x);
  return px;
}

TEST_F(WandToolTest, UpdateRunsTheSameClickWithTheNewTolerance) {
  const int w = 128, h = 16;
  const std::vector<BYTE> px = Ramp(w, h);
  const struct {
    const char *name;
    BOOL undo;
    short mode;
  } cases[] = {{"undo on, new", TRUE, MASK_NEW},
               {"undo on, add", TRUE, MASK_ADD},
               {"undo off, new", FALSE, MASK_NEW},
               {"undo off, add", FALSE, MASK_ADD}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.undo)
      DocUndoSetState(UNDO_OP_DISABLE);
    HWND view = Open(DOC_GRAY, w, h, px);
    Select(view, 0, 0, 10, h);
    /* What an earlier operation left in the kept selection: another
     * buffer's id by now. */
    const short stale = BufCreate(8, 4, 4, 1, 4, BUF_CREATE_ZERO);
    // The wand must put its own kept selection in place of this id. Taking the id as the earlier
    // selection, or freeing it, would show in the checks on stale below.
    SavedSelection.mask = stale;
    SavedSelection.kind = SEL_KIND_MASK;
    WandSettings.grayTolerance = 10;
    SelSetRibbonMode(c.mode);
    HWND page = OpenPage();
    Click(view, {64, 8});
    // With Add the selection of columns 0 to 9 stays beside the new region, with New the press
    // clears it. Column 64 holds 128, so tolerance 10 gives columns 59 to 69 and tolerance 40
    // gives columns 44 to 84; neither touches the old selection.
    const std::vector<BYTE> before = c.mode == MASK_ADD ? Rect(w, h, 0, 0, 9, h - 1) : std::vector<BYTE>(px.size());
    EXPECT_EQ(Selected(view, w, h), Combine(before, Flood(px, w, h, 64, 8, 10), MASK_ADD));
    if (!c.undo && c.mode == MASK_NEW) {
      EXPECT_EQ(SavedSelection.mask, -1) << "after the press's clear nothing is selected";
      EXPECT_EQ(SavedSelection.kind, SEL_KIND_NONE);
    }
    HWND update = GetDlgItem(page, WAND_PAGE_UPDATE);
    // Right after a click there is nothing to update. A changed tolerance enables the button and
    // the update disables it again.
    EXPECT_FALSE(IsWindowEnabled(update));
    SetDlgItemText(page, 71, "40");
    EXPECT_EQ(WandSettings.grayTolerance, 40);
    EXPECT_TRUE(IsWindowEnabled(update));
    SendMessage(page, WM_COMMAND, WAND_PAGE_UPDATE, MAKELONG(update, BN_CLICKED));
    EXPECT_EQ(Selected(view, w, h), Combine(before, Flood(px, w, h, 64, 8, 40), MASK_ADD));
    EXPECT_NE(Rec(view).mask, stale);
    EXPECT_TRUE(WandHasResult);
    EXPECT_FALSE(IsWindowEnabled(update));
    if (c.undo) {
      // The click and its Update are undone together by a single swap. In New mode too it brings
      // back columns 0 to 9, which were selected before the press cleared them.
      DocUndoSwap();
      EXPECT_EQ(Selected(view, w, h), c.mode == MASK_ADD ? before : Rect(w, h, 0, 0, 9, h - 1))
          << "one undo gives the selection before the click";
    }
    WandForgetLastSelection();
    EXPECT_EQ(BufGetInfo(stale, 1), 4) << "the stale id was never taken or freed";
    BufFree(stale);
    DestroyWindow(page);
    page_ = 0;
    DocClose(Doc(view));
    DocUndoSetState(c.undo ? UNDO_OP_BEGIN : UNDO_OP_ENABLE);
  }
}

TEST_F(WandToolTest, AnUpdateThatEmptiesAnIntersectionKeepsTheKeptMaskItsOwn) {
  /* Undo off, Shift and Ctrl: the region of column 20 meets the selection
   * of columns 0..9 at tolerance 30, no more at 4; the clear of that
   * Update frees the document's mask, which must not be the kept one. */
  const int w = 128, h = 16;
  DocUndoSetState(UNDO_OP_DISABLE);
  HWND view = Open(DOC_GRAY, w, h, Ramp(w, h));
  Select(view, 0, 0, 10, h);
  WandSettings.grayTolerance = 30;
  SelSetRibbonMode(MASK_INTERSECT);
  HWND page = OpenPage();
  Click(view, {20, 8});
  // Column 20 holds 40. Tolerance 30 takes the values 10 to 70, columns 5 to 35, which meet the
  // selection in 5 to 9. Tolerance 4 takes 36 to 44, columns 18 to 22, and meets nothing.
  EXPECT_EQ(Selected(view, w, h), Rect(w, h, 5, 0, 9, h - 1));
  SetDlgItemText(page, 71, "4");
  SendMessage(page, WM_COMMAND, WAND_PAGE_UPDATE, 0);
  EXPECT_EQ(Rec(view).selKind, SEL_KIND_NONE);
  EXPECT_TRUE(WandHasResult) << "an empty intersection keeps the result";
  /* Buffers made now take the ids freed so far. */
  std::vector<short> fresh;
  for (int i = 0; i < 4; i++)
    fresh.push_back(BufCreate(8, 4, 4, 1, 4, BUF_CREATE_ZERO));
  WandForgetLastSelection();
  for (short id : fresh) {
    EXPECT_EQ(BufGetInfo(id, 1), 4) << "the release freed only what the wand kept";
    BufFree(id);
  }
  DocUndoSetState(UNDO_OP_ENABLE);
}

TEST_F(WandToolTest, ARectangleSampleTakesEveryColourInIt) {
  const int w = 128, h = 16;
  const std::vector<BYTE> px = Ramp(w, h);
  WandSettings.areaMode = 1;
  // With tolerance 0 only values found in the sample match: 80 to 100, which are columns 40 to 50.
  // The region is not held to the sampled rows 2 to 6, so it runs the full height.
  WandSettings.grayTolerance = 0;
  HWND view = Open(DOC_GRAY, w, h, px);
  Mouse(view, WM_LBUTTONDOWN, {40, 2});
  Mouse(view, WM_MOUSEMOVE, {50, 6});
  Mouse(view, WM_LBUTTONUP, {50, 6}, 0);
  EXPECT_EQ(Selected(view, w, h), Rect(w, h, 40, 0, 50, h - 1)) << "columns 40..50 in every row";
  EXPECT_TRUE(WandHasResult);
  /* A right click forgets the result and selects nothing. */
  Mouse(view, WM_RBUTTONDOWN, {5, 5}, MK_RBUTTON);
  EXPECT_FALSE(WandHasResult);
  EXPECT_EQ(Rec(view).selKind, SEL_KIND_NONE);
}

TEST_F(WandToolTest, APolygonOrFreehandSampleTakesOnlyItsArea) {
  /* Above row 8 column x has 2x, below every pixel 200: the box of the
   * samples holds 200, the area does not. */
  const int w = 64, h = 16;
  std::vector<BYTE> px((size_t)w * h, 200);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < w; x++)
      px[(size_t)y * w + x] = (BYTE)(2 * x);
  const struct {
    short areaMode;
    std::vector<POINT> points;
  } cases[] = {{3, {{40, 0}, {41, 1}, {42, 2}, {43, 3}, {44, 4}, {43, 5}}}, {2, {{40, 0}, {44, 0}, {44, 4}, {40, 0}}}};
  // Both sets of points cover columns 40 to 44, values 80 to 88, so they give the same region. It
  // ends at row 7 because with tolerance 0 the 200 below does not match.
  WandSettings.grayTolerance = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.areaMode);
    WandSettings.areaMode = c.areaMode;
    HWND view = Open(DOC_GRAY, w, h, px);
    Mouse(view, WM_LBUTTONDOWN, c.points[0]);
    for (POINT p : c.points)
      Mouse(view, WM_MOUSEMOVE, p);
    Mouse(view, WM_LBUTTONUP, c.points.back(), 0);
    EXPECT_EQ(Selected(view, w, h), Rect(w, h, 40, 0, 44, 7));
    // The area mask and the collected points serve one sample only; left over, they could leak
    // into the next one.
    EXPECT_EQ(WandAreaMask, -1);
    EXPECT_EQ(LassoPoints.count, 0);
    DocClose(Doc(view));
  }
}

TEST_F(WandToolTest, TheSavedListsFillTheSettings) {
  // The lists store each component's lower and upper offset side by side, while the settings hold
  // the lower ones first: 1 to 6 in the list become 1, 3, 5, 2, 4, 6 in rgbRange. The area mode 5
  // is out of range and is read as 0.
  WandOptionsRec lists{{5, 1, 30, 31, 32}, {6, 40, 1, 2, 3, 4, 5, 6}, {11, 12, 13, 14, 21, 22, 23, 24, 25, 26},
                       {1, 50, 61, 62, 63, 64, 65, 66, 67, 68}};
  WandSettingsFromLists(&lists);
  const WANDSETTINGS &s = WandSettings;
  EXPECT_EQ(s.areaMode, 0) << "an area mode outside 0..3";
  EXPECT_EQ(s.grayComparedBy, 1);
  EXPECT_EQ(s.grayTolerance, 30);
  EXPECT_EQ(s.grayRange[0], 31);
  EXPECT_EQ(s.grayRange[1], 32);
  EXPECT_EQ(s.colorComparedBy, 6);
  EXPECT_EQ(s.rgbTolerance, 40);
  EXPECT_EQ(std::vector<short>(s.rgbRange, s.rgbRange + 6), (std::vector<short>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(std::vector<short>({s.hsbTolerance, s.hueTolerance, s.satTolerance, s.briTolerance}),
            (std::vector<short>{11, 12, 13, 14}));
  EXPECT_EQ(std::vector<short>(s.hsbRange, s.hsbRange + 6), (std::vector<short>{21, 23, 25, 22, 24, 26}));
  EXPECT_EQ(s.cmykComparedBy, 1);
  EXPECT_EQ(s.cmykTolerance, 50);
  EXPECT_EQ(std::vector<short>(s.cmykRange, s.cmykRange + 8), (std::vector<short>{61, 63, 65, 67, 62, 64, 66, 68}));
  WandOptionsRec back{};
  WandSettingsToLists(&back);
  // The rejected area mode comes back as 0, so the expected list is changed before the round trip
  // is compared.
  lists.a[0] = 0;
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(back.a[i], lists.a[i]);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(back.b[i], lists.b[i]);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(back.c[i], lists.c[i]);
    EXPECT_EQ(back.d[i], lists.d[i]);
  }
}

} // namespace
