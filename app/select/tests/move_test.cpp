/* Moving the selection by a distance: the pixels lifted with the hole in
 * the background colour (or left with Preserve Image), the marquee alone,
 * one undo step for a run of moves, and the refusal of a move off the
 * image. */
#include "editfixture.h"

#include "selmove.h"

#include "docstandins.h"
#include "undo.h"

namespace {

const BYTE kBackground[3] = {30, 160, 70};

class MoveTest : public EditTest {
protected:
  static constexpr short kW = 16, kH = 10;
  HWND OpenPicture(std::vector<BYTE> *px) {
    *px = Picture(kW, kH, 3);
    HWND view = Open(DOC_RGB, kW, kH, *px);
    Select(view, 4, 2, 6, 5);
    return view;
  }
  /* The document's image with its floating image stamped where it lies. */
  static std::vector<BYTE> Merged(HWND view) {
    EXPECT_GT(FloatCommit(Doc(view), FLOAT_STAMP), 0);
    return Image(view);
  }
  /* What a crop and paste gives: the hole in the fill (none: unchanged),
   * the cut pixels placed at (x, y). */
  static std::vector<BYTE> Expected(const std::vector<BYTE> &px, int x, int y, bool hole) {
    std::vector<BYTE> out = px;
    std::vector<BYTE> part = Crop(px, kW, 3, 4, 2, 6, 5);
    if (hole) {
      std::vector<BYTE> fill;
      for (int i = 0; i < 30; i++)
        fill.insert(fill.end(), kBackground, kBackground + 3);
      Paste(out, kW, 3, 4, 2, 6, fill);
    }
    std::vector<BYTE> shown;
    for (int r = 0; r < 5; r++)
      for (int c = 0; c < 6; c++)
        if (y + r >= 0 && y + r < kH && x + c >= 0 && x + c < kW)
          std::copy(part.begin() + (r * 6 + c) * 3, part.begin() + (r * 6 + c + 1) * 3,
                    out.begin() + ((y + r) * kW + x + c) * 3);
    return out;
  }
};

TEST_F(MoveTest, TheImageOrTheMarqueeMoves) {
  const struct {
    const char *name;
    BOOL withImage, preserve;
    short dx, dy;
  } cases[] = {
      {"pixels, the hole in the background", TRUE, FALSE, 3, -2},
      {"pixels, Preserve Image", TRUE, TRUE, -2, 4},
      {"pixels partly off the image", TRUE, FALSE, 9, 0},
      {"marquee only", FALSE, FALSE, 5, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> px;
    HWND view = OpenPicture(&px);
    EditFlags.preserveImage = c.preserve;
    ASSERT_EQ(SelMoveBy(c.dx, c.dy, c.withImage), 1);
    DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selX, 4 + c.dx);
    EXPECT_EQ(d.selY, 2 + c.dy);
    EXPECT_EQ(SelectionRect.left, 4 + c.dx);
    EXPECT_EQ(SelectionRect.top, 2 + c.dy);
    if (c.withImage) {
      EXPECT_EQ(d.floatingLifted, 1);
      EXPECT_EQ(Read(d.floating), Crop(px, kW, 3, 4, 2, 6, 5)) << "the lifted pixels";
      EXPECT_EQ(Image(view), Expected(px, -100, -100, !c.preserve)) << "the image under the floating one";
      EXPECT_EQ(Merged(view), Expected(px, 4 + c.dx, 2 + c.dy, !c.preserve));
    } else {
      EXPECT_LE(d.floating, 0);
      EXPECT_EQ(Image(view), px);
    }
    DocClose(Doc(view));
  }
}

/* A run of moves of one kind is one step; another operation or another
 * kind starts a new one. Undo returns the image and the place. */
TEST_F(MoveTest, ARunOfMovesIsUndoneAtOnce) {
  EditFlags.preserveImage = FALSE;
  std::vector<BYTE> px;
  HWND view = OpenPicture(&px);
  ASSERT_EQ(SelMoveBy(3, 1, TRUE), 1);
  ASSERT_EQ(SelMoveBy(2, 2, TRUE), 1);
  EXPECT_EQ(Rec(view).selX, 9);
  DocUndoSwap();
  EXPECT_EQ(Rec(view).selX, 4);
  EXPECT_EQ(Rec(view).selY, 2);
  EXPECT_EQ(Image(view), px) << "the hole is filled again";
  DocUndoSwap();
  EXPECT_EQ(Rec(view).selX, 9);
  EXPECT_EQ(Merged(view), Expected(px, 9, 5, true));

  ASSERT_EQ(SelMoveBy(-1, 0, FALSE), 1) << "another kind";
  ASSERT_EQ(SelMoveBy(-1, 0, FALSE), 1);
  DocUndoSwap();
  EXPECT_EQ(Rec(view).selX, 9) << "only the marquee moves were undone";
}

TEST_F(MoveTest, MovesWithUndoOffStillMove) {
  UndoRec.state = UNDO_DISABLED;
  EditFlags.preserveImage = FALSE;
  std::vector<BYTE> px;
  HWND view = OpenPicture(&px);
  ASSERT_EQ(SelMoveBy(1, 0, TRUE), 1);
  ASSERT_EQ(SelMoveBy(1, 1, TRUE), 1);
  EXPECT_EQ(Merged(view), Expected(px, 6, 3, true));
}

/* A move that leaves no selected pixel on the image is refused with a
 * message; one pixel left on the image is enough. */
TEST_F(MoveTest, AMoveOffTheImageIsRefused) {
  const struct {
    short dx, dy;
    bool refused;
  } cases[] = {{-10, 0, true}, {-9, 0, false}, {12, 0, true}, {0, 8, true}, {0, 7, false}, {0, -7, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    std::vector<BYTE> px;
    HWND view = OpenPicture(&px);
    Shown().clear();
    short r = SelMoveBy(c.dx, c.dy, TRUE);
    EXPECT_EQ(r, c.refused ? 0 : 1);
    EXPECT_EQ(Rec(view).selX, c.refused ? 4 : 4 + c.dx);
    if (c.refused) {
      EXPECT_EQ(LastBoxText(), "Cannot move the selection or marquee totally outside the image.");
      EXPECT_EQ(Image(view), px) << "nothing lifted";
    }
    DocClose(Doc(view));
  }
}

TEST_F(MoveTest, AMoveCancelsAPendingMoveTo) {
  std::vector<BYTE> px;
  OpenPicture(&px);
  SelMovePending = TRUE;
  ASSERT_EQ(SelMoveBy(1, 0, FALSE), 1);
  EXPECT_FALSE(SelMovePending);
}

} // namespace
