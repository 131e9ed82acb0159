/* Dropping the selection with its pixels on another document's view: the
 * selection and its pixels go to the drop point, the source keeps the
 * hole; one undo puts both documents back and a redo moves again; another
 * type takes nothing; differing palettes ask first; a target with a
 * selection asks for the mode, and Inside pastes into it. */
#include "editfixture.h"

#include "selmove.h"

#include "bufstore.h"
#include "shellfixture.h"
#include "undo.h"

#include <lvtest/desktop.h>

namespace {

const BYTE kBackground[3] = {30, 160, 70};

class DropTest : public EditDialogTest {
protected:
  static constexpr short kW = 24, kH = 16;
  void SetUp() override {
    EditDialogTest::SetUp();
    EditFlags.preserveImage = FALSE;
    SelDropMode = SEL_DROP_NEW;
  }
  void TearDown() override {
    SelMove = SELMOVEDRAG{};
    VmCancelPasteInto();
    BoxAnswer() = IDOK;
    EditDialogTest::TearDown();
  }
  /* The screen point over image point (x, y) of the view's canvas. */
  static POINT Screen(HWND view, POINT image) {
    SelImageToClient(view, &image, 1);
    ClientToScreen((HWND)ViewGetInfo(view, 7), &image);
    return image;
  }
  /* A drag pressed at image point anchor of the source let go over image
   * point at of the target. */
  static void Drop(HWND source, HWND target, POINT anchor, POINT at) {
    SendMessage(GetParent(source), WM_MDIACTIVATE, (WPARAM)source, 0);
    lvt::RunUntilIdle();
    ASSERT_EQ(ViewActiveWindow(), source);
    SelMove.anchor = anchor;
    DropOnOtherView((HWND)ViewGetInfo(source, 7), target, Screen(target, at));
  }
  static std::vector<BYTE> Hole(const std::vector<BYTE> &px, int x, int y, int w, int h) {
    std::vector<BYTE> out = px;
    for (int r = y; r < y + h; r++)
      for (int c = x; c < x + w; c++)
        std::copy(kBackground, kBackground + 3, out.begin() + ((size_t)r * kW + c) * 3);
    return out;
  }
};

TEST_F(DropTest, TheSelectionMovesAndOneUndoPutsBothBack) {
  const std::vector<BYTE> a = Picture(kW, kH, 3, 1), b = Picture(kW, kH, 3, 2);
  HWND source = Open(DOC_RGB, kW, kH, a);
  HWND target = Open(DOC_RGB, kW, kH, b);
  Select(source, 4, 3, 6, 5);
  /* Pressed two pixels inside the selection's corner, let go at (12, 9):
   * the corner lands at (10, 7). */
  Drop(source, target, POINT{6, 5}, POINT{12, 9});
  const std::vector<BYTE> lifted = Crop(a, kW, 3, 4, 3, 6, 5);
  DOCRECORD t = Rec(target), s = Rec(source);
  EXPECT_EQ(ViewActiveWindow(), target);
  EXPECT_EQ(t.selKind, SEL_KIND_RECT);
  EXPECT_EQ(t.selX, 10);
  EXPECT_EQ(t.selY, 7);
  EXPECT_EQ(t.floatingLifted, 1);
  EXPECT_EQ(Read(t.floating), lifted);
  EXPECT_EQ(Image(target), b) << "the target's image stays under the floating pixels";
  EXPECT_EQ(s.selKind, SEL_KIND_NONE);
  EXPECT_LE(s.floating, 0);
  EXPECT_EQ(Image(source), Hole(a, 4, 3, 6, 5)) << "the hole takes the background";
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);

  DocUndoSwap();
  s = Rec(source), t = Rec(target);
  EXPECT_EQ(ViewActiveWindow(), source);
  EXPECT_EQ(Image(source), a);
  EXPECT_EQ(s.selKind, SEL_KIND_RECT);
  EXPECT_EQ(s.selX, 4);
  EXPECT_EQ(s.selY, 3);
  EXPECT_EQ(t.selKind, SEL_KIND_NONE);
  EXPECT_LE(t.floating, 0);
  EXPECT_EQ(Image(target), b);

  DocUndoSwap();
  s = Rec(source), t = Rec(target);
  EXPECT_EQ(ViewActiveWindow(), target);
  EXPECT_EQ(Image(source), Hole(a, 4, 3, 6, 5));
  EXPECT_EQ(t.selX, 10);
  EXPECT_EQ(Read(t.floating), lifted);
  FloatCommit(Doc(target), FLOAT_STAMP);
  std::vector<BYTE> want = b;
  for (int r = 0; r < 5; r++)
    std::copy(lifted.begin() + r * 18, lifted.begin() + (r + 1) * 18, want.begin() + ((size_t)(7 + r) * kW + 10) * 3);
  EXPECT_EQ(Image(target), want) << "a crop and paste";
  DocClose(Doc(source));
  DocClose(Doc(target));
}

/* With undo off the drop moves the same and leaves no step; a target's
 * former selection is given up at once. */
TEST_F(DropTest, WithUndoOffTheDropLeavesNoStep) {
  HWND source = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 1));
  HWND target = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 2));
  Select(source, 4, 3, 6, 5);
  DocUndoSetState(UNDO_OP_DISABLE);
  Drop(source, target, POINT{6, 5}, POINT{12, 9});
  EXPECT_EQ(UndoRec.state, UNDO_DISABLED);
  EXPECT_EQ(Rec(target).selX, 10);
  EXPECT_EQ(Rec(source).selKind, SEL_KIND_NONE);
  DocUndoSetState(UNDO_OP_ENABLE);
  DocClose(Doc(source));
  DocClose(Doc(target));
}

/* Dropped near the far corner, the selection is pushed back so that it
 * ends at the image's edge. */
TEST_F(DropTest, ADropPastTheEdgeIsPushedBack) {
  HWND source = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 1));
  HWND target = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 2));
  Select(source, 4, 3, 6, 5);
  Drop(source, target, POINT{4, 3}, POINT{kW - 1, kH - 1});
  EXPECT_EQ(Rec(target).selX, kW - 6);
  EXPECT_EQ(Rec(target).selY, kH - 5);
  DocClose(Doc(source));
  DocClose(Doc(target));
}

/* The view under a screen point, and whether a drag of the pixels over
 * it may drop there: another document of the same type only. */
TEST_F(DropTest, TheViewUnderThePointerQualifiesByItsType) {
  HWND source = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 1));
  HWND other = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 2));
  HWND gray = Open(DOC_GRAY, kW, kH, Picture(kW, kH, 1, 3));
  SendMessage(GetParent(source), WM_MDITILE, 0, 0);
  lvt::RunUntilIdle();
  SendMessage(GetParent(source), WM_MDIACTIVATE, (WPARAM)source, 0);
  lvt::RunUntilIdle();
  Select(source, 4, 3, 6, 5);
  SelMove.withImage = TRUE;
  HWND canvas = (HWND)ViewGetInfo(source, 7);
  const struct {
    const char *name;
    HWND over;
    bool drops;
  } cases[] = {{"its own view", source, false}, {"another RGB image", other, true}, {"a gray image", gray, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const POINT screen = Screen(c.over, POINT{kW / 2, kH / 2});
    EXPECT_EQ(ViewUnderPoint(screen), c.over);
    POINT at = screen;
    ScreenToClient(canvas, &at);
    EXPECT_EQ(CrossDocCheck(canvas, at), c.drops);
    EXPECT_EQ(SelMove.crossDoc, c.drops);
    EXPECT_EQ(SelMove.target, c.drops ? c.over : (HWND)0);
  }
  RECT frame;
  GetWindowRect(AppFrameWindow, &frame);
  EXPECT_EQ(ViewUnderPoint(POINT{frame.right + 10, frame.bottom + 10}), (HWND)0) << "off the frame";
  DocClose(Doc(source));
  DocClose(Doc(other));
  DocClose(Doc(gray));
}

TEST_F(DropTest, AnotherTypeTakesNothing) {
  const std::vector<BYTE> a = Picture(kW, kH, 3, 1);
  HWND source = Open(DOC_RGB, kW, kH, a);
  HWND target = Open(DOC_GRAY, kW, kH, Picture(kW, kH, 1, 2));
  Select(source, 4, 3, 6, 5);
  Drop(source, target, POINT{6, 5}, POINT{12, 9});
  EXPECT_EQ(Rec(source).selKind, SEL_KIND_RECT);
  EXPECT_EQ(Rec(target).selKind, SEL_KIND_NONE);
  EXPECT_EQ(Image(source), a);
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
  DocClose(Doc(source));
  DocClose(Doc(target));
}

TEST_F(DropTest, DifferingPalettesAskFirst) {
  const struct {
    const char *name;
    BYTE second;
    short answer;
    bool asked, moved;
  } cases[] = {
      {"the same palette", 0, IDYES, false, true},
      {"another palette, No", 1, IDNO, true, false},
      {"another palette, Yes", 1, IDYES, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HPALETTE pal[2];
    for (int i = 0; i < 2; i++) {
      std::vector<BYTE> buf(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
      LOGPALETTE *lp = (LOGPALETTE *)buf.data();
      lp->palVersion = 0x300;
      lp->palNumEntries = 256;
      for (int e = 0; e < 256; e++)
        lp->palPalEntry[e] = PALETTEENTRY{(BYTE)e, (BYTE)(i && c.second ? 255 - e : e), (BYTE)e, 0};
      pal[i] = CreatePalette(lp);
    }
    HWND source = Open(DOC_INDEXED, kW, kH, Picture(kW, kH, 1, 1), pal[0]);
    HWND target = Open(DOC_INDEXED, kW, kH, Picture(kW, kH, 1, 2), pal[1]);
    Select(source, 4, 3, 6, 5);
    const size_t boxes = Shown().size();
    BoxAnswer() = c.answer;
    Drop(source, target, POINT{6, 5}, POINT{12, 9});
    EXPECT_EQ(Shown().size() > boxes, c.asked);
    if (c.asked) {
      EXPECT_EQ(LastBoxText(), "The palette colors of the source and target images are different. The selection colors "
                               "will be changed. Do you want to continue?");
    }
    EXPECT_EQ(Rec(target).selKind != SEL_KIND_NONE, c.moved);
    DocClose(Doc(source));
    DocClose(Doc(target));
  }
}

/* A target with a selection asks for the mode: Cancel leaves both as they
 * were; Inside puts the dropped pixels into a Paste Inside of the target's
 * former selection. */
TEST_F(DropTest, ATargetWithASelectionAsksForTheMode) {
  for (int choice : {IDCANCEL, 32}) {
    SCOPED_TRACE(choice);
    const std::vector<BYTE> a = Picture(kW, kH, 3, 1);
    HWND source = Open(DOC_RGB, kW, kH, a);
    HWND target = Open(DOC_RGB, kW, kH, Picture(kW, kH, 3, 2));
    Select(target, 2, 2, 8, 8);
    Select(source, 4, 3, 6, 5);
    caption = "Move Selection Mode";
    answer = [choice](HWND dialog) {
      if (choice != IDCANCEL)
        SendMessage(dialog, WM_COMMAND, choice, 0);
      PostMessage(dialog, WM_COMMAND, choice == IDCANCEL ? IDCANCEL : IDOK, 0);
    };
    Drop(source, target, POINT{4, 3}, POINT{3, 3});
    EXPECT_FALSE(answer) << "the mode was asked";
    if (choice == IDCANCEL) {
      EXPECT_EQ(Rec(source).selKind, SEL_KIND_RECT);
      EXPECT_EQ(Image(source), a);
      EXPECT_EQ(Rec(target).selX, 2);
    } else {
      EXPECT_EQ(SelDropMode, SEL_DROP_INSIDE);
      EXPECT_EQ(Rec(target).selX, 3);
      EXPECT_EQ(VmPasteInto.state, PASTEINTO_READY);
      EXPECT_EQ(VmPasteInto.doc, Doc(target));
      EXPECT_EQ(VmPasteInto.outside, 0);
      EXPECT_EQ(VmPasteInto.x, 2);
      EXPECT_EQ(VmPasteInto.width, 8);
      EXPECT_EQ(VmPasteInto.floating, Rec(target).floating);
      /* Undo takes the paste state back with the selections, redo gives
       * it again. */
      DocUndoSwap();
      EXPECT_EQ(VmPasteInto.state, PASTEINTO_NONE);
      EXPECT_EQ(Rec(target).selX, 2);
      DocUndoSwap();
      EXPECT_EQ(VmPasteInto.state, PASTEINTO_READY);
      EXPECT_EQ(Rec(target).selX, 3);
      /* A resize ends the paste first. */
      ASSERT_EQ(ViewActiveWindow(), target);
      SelResizeTo(3, 3, 4, 4, TRUE);
      EXPECT_EQ(VmPasteInto.state, PASTEINTO_NONE);
    }
    VmCancelPasteInto();
    DocClose(Doc(source));
    DocClose(Doc(target));
  }
}

} // namespace
