/* The move tool's handles and SelResizeTo: the aspect lock keeps the
 * inclusive size of the press, a side stops one pixel before the opposite
 * one, a rectangle that leaves nothing on the image is refused, a marquee
 * resize resamples only the mask, a pixel resize the floating image. */
#include "editfixture.h"
#include "resample.h"

#include "paint.h"
#include "selmove.h"

#include "appinstance.h"
#include "appstate.h"
#include "docstandins.h"
#include "undo.h"

#include <lvtest/desktop.h>

namespace {

class ResizeTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    savedTool_ = ToolCurrent.tool;
    ToolCurrent.tool = TOOL_MOVE;
    SelMarqueeOnly = TRUE;
  }
  void TearDown() override {
    ToolCurrent.tool = savedTool_;
    SelMarqueeOnly = FALSE;
    ToolDragActive = FALSE;
    SelMove = SELMOVEDRAG{};
    SelResize = SELRESIZE{};
    EditTest::TearDown();
  }
  static void Mouse(HWND view, UINT message, POINT image, WPARAM keys = MK_LBUTTON) {
    POINT c = image;
    SelImageToClient(view, &c, 1);
    SelMoveToolMouse((HWND)ViewGetInfo(view, 7), message, keys, MAKELONG(c.x, c.y), MAKELONG(image.x, image.y));
  }
  /* Drags handle i by (dx, dy). */
  static void DragHandle(HWND view, short i, int dx, int dy, bool ctrl) {
    POINT h = HandlePoints[i];
    if (ctrl)
      lvt::KeyDown(VK_CONTROL);
    Mouse(view, WM_MOUSEMOVE, h, 0);
    Mouse(view, WM_LBUTTONDOWN, h);
    POINT to = {h.x + dx, h.y + dy};
    Mouse(view, WM_MOUSEMOVE, to);
    Mouse(view, WM_LBUTTONUP, to, 0);
    if (ctrl)
      lvt::KeyUp(VK_CONTROL);
  }
  short savedTool_ = 0;
};

TEST_F(ResizeTest, HandlesResizeTheMarquee) {
  const struct {
    const char *name;
    short handle;
    int dx, dy;
    bool ctrl;
    short x, y, w, h;
  } cases[] = {
      {"corner, Ctrl, not moved", 6, 0, 0, true, 10, 20, 100, 50},
      {"corner, Ctrl, 100 right", 6, 100, 0, true, 10, 20, 100, 50},
      {"corner, Ctrl, 100 down", 6, 0, 100, true, 10, 20, 100, 50},
      {"corner, Ctrl, along the diagonal", 6, 100, 50, true, 10, 20, 200, 100},
      {"corner, free", 6, 40, 30, false, 10, 20, 140, 80},
      {"top left", 4, -5, -8, false, 5, 12, 105, 58},
      {"left middle past the right edge", 0, 150, 0, false, 109, 20, 1, 50},
      {"bottom middle past the top edge", 3, 0, -90, false, 10, 20, 100, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> px = Picture(400, 300, 1);
    HWND view = Open(DOC_GRAY, 400, 300, px);
    Select(view, 10, 20, 100, 50);
    DragHandle(view, c.handle, c.dx, c.dy, c.ctrl);
    DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selX, c.x);
    EXPECT_EQ(d.selY, c.y);
    EXPECT_EQ(d.selWidth, c.w);
    EXPECT_EQ(d.selHeight, c.h);
    EXPECT_EQ(Image(view), px) << "only the marquee";
    EXPECT_EQ(Read(d.mask), std::vector<BYTE>((size_t)c.w * c.h, 255));
    DocClose(Doc(view));
  }
}

/* Any rectangle without a pixel on the image is refused with 5966; one
 * overlapping by a pixel is taken. */
TEST_F(ResizeTest, ARectangleOffTheImageIsRefused) {
  const struct {
    short left, top, width, height;
    bool refused;
  } cases[] = {
      {-50, 10, 40, 20, true},  /* left of the image */
      {64, 10, 40, 20, true},   /* right of it */
      {10, 48, 40, 20, true},   /* below it */
      {-50, -30, 40, 20, true}, /* left and above */
      {-39, -19, 40, 20, false},
      {63, 47, 40, 20, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    HWND view = Open(DOC_GRAY, 64, 48, Picture(64, 48, 1));
    Select(view, 8, 8, 10, 6);
    Shown().clear();
    EXPECT_EQ(SelResizeTo(c.left, c.top, c.width, c.height, TRUE), c.refused ? 0 : 1);
    EXPECT_EQ(Rec(view).selWidth, c.refused ? 10 : c.width);
    if (c.refused) {
      EXPECT_EQ(LastBoxText(), "Cannot resize. The whole selection will be outside the image boundaries. [C080]");
    }
    DocClose(Doc(view));
  }
}

/* A mask shaped selection: with Marquee Only its mask is resampled to the
 * new size through the program's resampling entry; the pixels resize
 * hands the image and the mask to the transform's engine (Fair here). */
TEST_F(ResizeTest, TheMaskOrThePixelsAreSampled) {
  const std::vector<BYTE> mask = {0, 255, 255, 0, 255, 0, 0, 255};
  PrefsBlock.quality = RES_QUALITY_FAIR;
  short from = BufCreate(8, 4, 2, 1, 4, 0), to = BufCreate(8, 8, 4, 1, 4, 0);
  BufWriteRect(from, 0, 0, mask.data(), 4, 2, 1);
  ASSERT_EQ(ResampleImage(from, to, DOC_GRAY), 1);
  const std::vector<BYTE> doubled = Read(to);
  BufFree(from);
  BufFree(to);
  for (BOOL marqueeOnly : {TRUE, FALSE}) {
    SCOPED_TRACE(marqueeOnly ? "marquee" : "pixels");
    std::vector<BYTE> px = Picture(16, 10, 1);
    HWND view = Open(DOC_GRAY, 16, 10, px);
    Select(view, 2, 3, 4, 2, mask);
    ASSERT_EQ(SelResizeTo(2, 3, 8, 4, marqueeOnly), 1);
    DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selWidth, 8);
    if (marqueeOnly) {
      EXPECT_EQ(Read(d.mask), doubled);
      EXPECT_EQ(Image(view), px);
      EXPECT_LE(d.floating, 0);
    } else {
      short part = BufCreate(8, 4, 2, 1, 4, 0), partMask = BufCreate(8, 4, 2, 1, 4, 0);
      short out = BufCreate(8, 8, 4, 1, 4, 0), outMask = BufCreate(8, 8, 4, 1, 4, 0);
      Write(part, Crop(px, 16, 1, 2, 3, 4, 2));
      Write(partMask, mask);
      ASSERT_EQ(ResampleFair(part, out, partMask, MAKELONG(DOC_GRAY, outMask)), 1);
      EXPECT_EQ(Read(d.floating), Read(out));
      EXPECT_EQ(Read(d.mask), Read(outMask));
      for (short id : {part, partMask, out, outMask})
        BufFree(id);
    }
    DocClose(Doc(view));
  }
}

/* A second resize of the same kind starts again from the selection
 * before the first, so a shrink and a grow give what one grow gives; one
 * undo gives the first selection back, and a cancel forgets the kept
 * copies. */
TEST_F(ResizeTest, APendingSizeIsAppliedAgainFromTheSavedSelection) {
  const std::vector<BYTE> mask = {0, 255, 255, 0, 255, 0, 0, 255};
  PrefsBlock.quality = RES_QUALITY_FAIR;
  for (BOOL marqueeOnly : {TRUE, FALSE}) {
    SCOPED_TRACE(marqueeOnly ? "marquee" : "pixels");
    std::vector<BYTE> px = Picture(16, 10, 1);
    HWND once = Open(DOC_GRAY, 16, 10, px);
    Select(once, 2, 3, 4, 2, mask);
    ASSERT_EQ(SelResizeTo(2, 3, 8, 4, marqueeOnly), 1);
    const DOCRECORD want = Rec(once);
    const std::vector<BYTE> wantMask = Read(want.mask), wantPixels = marqueeOnly ? px : Read(want.floating);
    SelCancelPendingMove();
    DocUndoSetState(UNDO_OP_BEGIN);
    DocClose(Doc(once));

    HWND view = Open(DOC_GRAY, 16, 10, px);
    Select(view, 2, 3, 4, 2, mask);
    DocUndoSetState(UNDO_OP_BEGIN);
    ASSERT_EQ(SelResizeTo(2, 3, 2, 1, marqueeOnly), 1);
    EXPECT_TRUE(SelMovePending);
    EXPECT_EQ(Read(Rec(view).mask).size(), 2u);
    ASSERT_EQ(SelResizeTo(2, 3, 8, 4, marqueeOnly), 1);
    DOCRECORD d = Rec(view);
    EXPECT_EQ(Read(d.mask), wantMask) << "sampled from the saved 4 x 2 mask, not the 2 x 1 one";
    EXPECT_EQ(marqueeOnly ? Image(view) : Read(d.floating), wantPixels);
    DocUndoSwap();
    d = Rec(view);
    EXPECT_EQ(d.selWidth, 4);
    EXPECT_EQ(Read(d.mask), mask) << "one undo step for both";
    SelCancelPendingMove();
    EXPECT_FALSE(SelMovePending);
    EXPECT_EQ(SelPendingSize.mask, -1);
    EXPECT_EQ(SelPendingSize.floating, -1);
    DocClose(Doc(view));
  }
}

TEST_F(ResizeTest, TheCursorFollowsTheHandleUnderThePointer) {
  const struct {
    short type;
    LPCSTR system;
  } cases[] = {{0, IDC_SIZEWE},   {2, IDC_SIZEWE},   {1, IDC_SIZENS},   {3, IDC_SIZENS},      {4, IDC_SIZENWSE},
               {6, IDC_SIZENWSE}, {5, IDC_SIZENESW}, {7, IDC_SIZENESW}, {SEL_HANDLE_NONE, IDC_ARROW}};
  std::vector<BYTE> px = Picture(64, 64, 1);
  HWND view = Open(DOC_GRAY, 64, 64, px);
  Select(view, 10, 10, 30, 20);
  SelUpdateHandlePoints();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    POINT at = c.type == SEL_HANDLE_NONE ? POINT{60, 60} : HandlePoints[c.type];
    Mouse(view, WM_MOUSEMOVE, at, 0);
    EXPECT_EQ(SelMove.type, c.type);
    EXPECT_EQ(GetCursor(), LoadCursor(0, c.system));
  }
  Mouse(view, WM_MOUSEMOVE, POINT{25, 20}, 0);
  EXPECT_EQ(SelMove.type, SEL_HANDLE_INSIDE);
  EXPECT_EQ(GetCursor(), LoadCursor(AppInstance, MAKEINTRESOURCE(SEL_CURSOR_INSIDE_ID)));
  DocClose(Doc(view));
}

} // namespace
