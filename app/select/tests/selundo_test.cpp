/* The selection-edit undo step: which edits keep the image under the
 * selection, a snapshot exchanged by Undo and Redo, and the snapshot put
 * back after a failed or cancelled edit with undo on and off. */
#include "select.h"

#include "maskfixture.h"
#include "viewfixture.h"

namespace {

// Each test puts a mask selection on the document, takes a snapshot with UndoBeginSelectionEdit,
// changes the document as an edit would, and then swaps, restores or discards the snapshot.
// SavedSelection and UndoRec are globals shared by all these steps, so the undo record is reset
// around every test.
class SelUndoTest : public ViewFrameTest {
protected:
  HWND view_ = 0;
  short doc_ = 0;
  void SetUp() override {
    ViewFrameTest::SetUp();
    view_ = Open(64, 48);
    ViewWnd.active = view_;
    doc_ = ViewGetInfo(view_, 3);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
  }
  void TearDown() override {
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    ViewFrameTest::TearDown();
  }
  /* A 4 x 3 mask selection at (2, 1), with a floating image when asked. */
  void Select(bool floating, bool lifted) {
    TestDocs::Edit(doc_, [&](DOCRECORD &d) {
      d.mask = MakeMask({"9999", "9999", "9999"});
      d.floating = floating ? BufCreate(8, 4, 3, 1, 4, BUF_CREATE_ZERO) : (short)-1;
      d.floatingLifted = lifted;
      d.selX = 2;
      d.selY = 1;
      d.selWidth = 4;
      d.selHeight = 3;
      d.selKind = SEL_KIND_MASK;
    });
    // The rectangle holds its last column and row: 2 + 4 - 1 = 5 and 1 + 3 - 1 = 3.
    SelectionRect = RECT{2, 1, 5, 3};
  }
  LPDOCRECORD Doc() {
    LPDOCRECORD d = DocLock(doc_);
    DocUnlock(doc_);
    return d;
  }
};

// The marquee kinds take the image part when a lifted floating image is present and not when there
// is none. Moving does the reverse, because with a lifted image the pixels below are not touched
// by the move.
TEST_F(SelUndoTest, TheImagePartIsTakenByKindAndState) {
  struct Case {
    short kind;
    bool floating, lifted, taken;
  } cases[] = {
      {SEL_EDIT_NEW, true, true, true},          {SEL_EDIT_NEW, false, false, false},
      {SEL_EDIT_MOVE_MARQUEE, true, true, true}, {SEL_EDIT_MOVE_MARQUEE, false, false, false},
      {SEL_EDIT_SIZE_MARQUEE, true, true, true}, {SEL_EDIT_MOVE, false, false, true},
      {SEL_EDIT_MOVE, true, true, false},        {SEL_EDIT_SIZE, false, false, true},
      {SEL_EDIT_CLEAR, true, true, false},       {SEL_EDIT_ALL, true, false, true},
  };
  for (const Case &c : cases) {
    Select(c.floating, c.lifted);
    ASSERT_EQ(UndoBeginSelectionEdit(view_, c.kind), 1) << c.kind;
    EXPECT_EQ(SavedSelection.imagePart > 0, c.taken) << "kind " << c.kind << " floating " << c.floating;
    // The two moving kinds leave the mask's shape alone, so the snapshot stores no mask for them.
    EXPECT_EQ(SavedSelection.mask == -1, c.kind == SEL_EDIT_MOVE_MARQUEE || c.kind == SEL_EDIT_MOVE) << c.kind;
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    EXPECT_EQ(UndoRec.label, UNDO_LABEL_STRING | (SEL_IDS_EDIT_LABEL + c.kind));
    // Beginning another operation drops the snapshot, so the next case starts without one.
    DocUndoSetState(UNDO_OP_BEGIN);
    EXPECT_EQ(UndoRec.saved, 0) << "discarded";
  }
}

TEST_F(SelUndoTest, UndoAndRedoExchangeTheSelection) {
  Select(false, false);
  const short before = Doc()->mask;
  ASSERT_EQ(UndoBeginSelectionEdit(view_, SEL_EDIT_NONE), 1);
  // The clear must not free the old mask, which now belongs to the snapshot; the same handle is
  // expected back after the swap.
  SelClear((HWND)ViewGetInfo(view_, 7), TRUE);
  EXPECT_EQ(Doc()->selKind, SEL_KIND_NONE);
  DocUndoSwap();
  EXPECT_EQ(Doc()->selKind, SEL_KIND_MASK) << "undone";
  EXPECT_EQ(Doc()->mask, before) << "the snapshot owned the old mask";
  EXPECT_EQ(SelectionRect.right, 5);
  // The second swap puts the cleared state back, so one snapshot serves both directions.
  DocUndoSwap();
  EXPECT_EQ(Doc()->selKind, SEL_KIND_NONE) << "redone";
  EXPECT_TRUE(IsRectEmpty(&MarqueeRect));
}

TEST_F(SelUndoTest, AFailedEditPutsTheSnapshotBackWithUndoOn) {
  Select(false, false);
  const short before = Doc()->mask;
  HGLOBAL settings = GlobalAlloc(GMEM_MOVEABLE, 16);
  TestDocs::Edit(doc_, [&](DOCRECORD &d) { d.mergeSettings = settings; });
  for (WORD message : {SEL_UNDO_CANCELLED, SEL_UNDO_ABORT}) {
    ASSERT_EQ(UndoBeginSelectionEdit(view_, SEL_EDIT_BORDER), 1);
    // This stands for an edit that stopped halfway, with a new mask, new size and lost settings.
    // The restore also makes the document ready for the second message, which starts from the same
    // mask.
    TestDocs::Edit(doc_, [](DOCRECORD &d) {
      d.mask = MakeMask({"99"});
      d.selWidth = 2;
      d.selHeight = 1;
      d.mergeSettings = 0;
    });
    EXPECT_EQ(UndoSelectionEditProc(message, &UndoRec, 0, 0), 1);
    EXPECT_EQ(Doc()->mask, before) << message;
    EXPECT_EQ(Doc()->selWidth, 4) << message;
    EXPECT_EQ(Doc()->mergeSettings, settings) << message << ": the merge settings come back without a floating image";
    EXPECT_EQ(UndoRec.state, UNDO_EMPTY) << message;
  }
}

// With undo off there is nothing to undo later, yet these three kinds still need a snapshot so
// that a cancelled edit can be taken back.
TEST_F(SelUndoTest, BorderExpandAndSoftEdgeKeepTheFloatingImageWithUndoOff) {
  UndoRec.state = UNDO_DISABLED;
  for (short kind : {SEL_EDIT_BORDER, SEL_EDIT_EXPAND, SEL_EDIT_SOFTEDGE}) {
    Select(true, true);
    const short floating = Doc()->floating;
    ASSERT_EQ(UndoBeginSelectionEdit(view_, kind), 1);
    const short duplicate = SavedSelection.floating;
    ASSERT_GT(duplicate, 0) << kind;
    ASSERT_GT(SavedSelection.imagePart, 0) << kind;
    EXPECT_NE(duplicate, floating) << "a duplicate";
    // Clearing the flag gives the restore something to repair; otherwise the check for 1 below
    // would pass without it.
    TestDocs::Edit(doc_, [](DOCRECORD &d) { d.floatingLifted = 0; });
    EXPECT_EQ(UndoSelectionEditProc(SEL_UNDO_CANCELLED, &UndoRec, 0, 0), 1);
    EXPECT_EQ(Doc()->floating, duplicate) << "the duplicate is installed for kind " << kind;
    EXPECT_EQ(Doc()->floatingLifted, 1) << kind;
    EXPECT_EQ(SavedSelection.imagePart, -1) << "put back and freed";
    // Select overwrites both handles in the next round, so the restored buffers are freed here.
    BufFree(Doc()->mask);
    BufFree(Doc()->floating);
  }
  /* Other kinds keep nothing. */
  Select(true, true);
  ASSERT_EQ(UndoBeginSelectionEdit(view_, SEL_EDIT_NEW), 1);
  EXPECT_EQ(UndoRec.state, UNDO_DISABLED);
}

// Only the 9 counts, at image point (13, 10) in a 64 x 48 image: dx 50 puts it on column 63, 51
// just outside, and -13 on column 0. With dy -11 the 4 would still lie on row 0, but it is below
// the threshold, so the result is no selection.
TEST_F(SelUndoTest, OverlapsByDisplacement) {
  TestDocs::Edit(doc_, [](DOCRECORD &d) {
    d.mask = MakeMask({"0009", "0400"});
    d.selX = 10;
    d.selY = 10;
    d.selWidth = 4;
    d.selHeight = 2;
    d.selKind = SEL_KIND_MASK;
  });
  const struct {
    short dx, dy, want;
  } cases[] = {{0, 0, 1}, {100, 0, SEL_ERR_NOSEL}, {50, 0, 1}, {51, 0, SEL_ERR_NOSEL}, {-13, 0, 1}, {-14, 0, SEL_ERR_NOSEL},
               {0, -11, SEL_ERR_NOSEL}, {0, 37, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(SelOverlapsImage(view_, c.dx, c.dy), c.want) << c.dx << "," << c.dy;
  EXPECT_EQ(SelValidateOrClear(view_), 1);
  EXPECT_EQ(Doc()->selKind, SEL_KIND_MASK) << "inside the image nothing changes";
}

} // namespace
