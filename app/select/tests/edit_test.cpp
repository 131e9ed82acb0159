/* The floating-image commit and its flags, the one-pixel commit, the
 * untouched copy that is not merged, the size limits of the geometry
 * engines (in 32 bits), and the dispatcher's own rows: Clear on a
 * floating selection, the clipboard choice, Distort of a single line,
 * Make Floating's undo. */
#include "editfixture.h"

#include "msgbox.h"
#include "standins.h"
#include "filesettings.h"
#include "xformframe.h"

namespace {

// Most of these tests put a floating buffer straight into a document record under DocLock and then
// call FloatCommit or EditOnCommand, so the state before the call is exactly known. The result is
// read from the return code, the record's floating, mask and lifted fields, and the image's
// pixels, since a commit can be right in one and wrong in another. The size test needs no document
// and calls EditSizeCode alone, and the command tests send menu numbers to the dispatcher.
class CommitTest : public EditTest {
protected:
  /* A gray image of 40 and a floating image of 200 over (4, 2, 6 x 5). */
  HWND Floating(short *floating) {
    HWND view = Open(DOC_GRAY, 16, 10, std::vector<BYTE>(160, 40));
    Select(view, 4, 2, 6, 5);
    *floating = BufCreate(8, 6, 5, 1, 4, 0);
    const BYTE v = 200;
    BufFill(*floating, &v);
    // The buffer has the 6 x 5 size of the mask that Select has just placed. The lifted flag marks
    // its pixels as differing from the image; the untouched-copy test leaves the flag unset and
    // gets no merge.
    LPDOCRECORD d = DocLock(Doc(view));
    d->floating = *floating;
    d->floatingLifted = 1;
    DocUnlock(Doc(view));
    return view;
  }
  static std::vector<BYTE> Merged(void) {
    // The mask is 255 throughout, so the floating value replaces the 40 fully in columns 4 to 9 of
    // rows 2 to 6.
    std::vector<BYTE> want(160, 40);
    for (int y = 2; y < 7; y++)
      for (int x = 4; x < 10; x++)
        want[y * 16 + x] = 200;
    return want;
  }
};

TEST_F(CommitTest, FlagsTellWhatBecomesOfTheFloatingImage) {
  // Each row merges the same pixels, and the flag decides only what is left in the record.
  // FLOAT_FORGET gives up the floating buffer but keeps the mask, FLOAT_DROP gives up both, and
  // FLOAT_STAMP keeps both and leaves the floating image lifted, so that it can be stamped again.
  const struct {
    WORD flags;
    bool keepsFloating, keepsSelection, lifted;
  } cases[] = {
      {0, true, true, false},
      {FLOAT_FORGET, false, true, false},
      {FLOAT_DROP, false, false, false},
      {FLOAT_STAMP, true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    short floating;
    HWND view = Floating(&floating);
    // The return code follows the selection: 1 when FLOAT_DROP has removed it, 2 when it remains.
    EXPECT_EQ(FloatCommit(Doc(view), c.flags), c.flags == FLOAT_DROP ? 1 : 2);
    DOCRECORD d = Rec(view);
    EXPECT_EQ(Image(view), Merged());
    EXPECT_EQ(d.floating > 0, c.keepsFloating);
    EXPECT_EQ(d.mask > 0, c.keepsSelection);
    EXPECT_EQ(d.floatingLifted != 0, c.lifted);
    if (c.flags == FLOAT_STAMP) {
      EXPECT_EQ(Read(d.floating), std::vector<BYTE>(30, 200)) << "refilled from the merged image";
    }
    Close(view);
  }
}

TEST_F(CommitTest, NoFloatingImageAnswersOne) {
  HWND view = Open(DOC_GRAY, 8, 8, std::vector<BYTE>(64, 9));
  EXPECT_EQ(FloatCommit(Doc(view), 0), 1);
  EXPECT_EQ(FloatCommitAndRepaint(view, 0), 1);
  EXPECT_EQ(FloatCommitAndRepaint((HWND)0x7FF0, 0), 0) << "a window that is gone";
}

/* Image, mask and floating image of one value each over the whole image
 * merge through one pixel: the image stays one value. */
TEST_F(CommitTest, OneValueBuffersOverTheWholeImageMergeAsOnePixel) {
  for (BYTE coverage : {255, 128}) {
    SCOPED_TRACE(coverage);
    // All three buffers must be uniform and of the image's full 64 x 48 size, with the selection
    // at (0, 0).
    short doc = DocCreateWithBuffer(24, 64, 48, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, DOC_RGB);
    const BYTE under[3] = {10, 20, 30}, over[3] = {200, 100, 50};
    BufFill(DocGetAttr(doc, 16), under);
    HWND view = OpenDoc(doc);
    short mask = BufCreate(8, 64, 48, 1, 4, BUF_CREATE_UNIFORM), floating = BufCreate(24, 64, 48, 1, 4, BUF_CREATE_UNIFORM);
    BufFill(mask, &coverage);
    BufFill(floating, over);
    LPDOCRECORD d = DocLock(doc);
    d->mask = mask, d->floating = floating, d->floatingLifted = 1;
    d->selX = d->selY = 0, d->selWidth = 64, d->selHeight = 48, d->selKind = SEL_KIND_RECT;
    DocUnlock(doc);
    EXPECT_EQ(FloatCommit(doc, FLOAT_DROP), 1);
    BYTE got[3];
    short image = DocGetAttr(doc, 16);
    ASSERT_EQ(BufGetUniformValue(image, got), 1) << "still one value";
    for (int k = 0; k < 3; k++) {
      // Full coverage takes the floating value unchanged. At 128 both sides weigh 128 of 256 and
      // the added 128 rounds: the first byte is (200 * 128 + 10 * 128 + 128) >> 8 = 105, the
      // others 60 and 40.
      int want = coverage == 255 ? over[k] : (over[k] * 128 + under[k] * 128 + 128) >> 8;
      EXPECT_EQ(got[k], want) << k;
    }
    EXPECT_EQ(Standins.lastTrace, 1001);
    Close(view);
  }
}

/* A copy shared from the image and never changed is not merged: the
 * image's pixels and the copy stay as they are. */
TEST_F(CommitTest, AnUntouchedCopyOfTheImageIsNotMerged) {
  std::vector<BYTE> px = Picture(300, 300, 1);
  HWND view = Open(DOC_GRAY, 300, 300, px);
  Select(view, 0, 0, 300, 300);
  DOCRECORD d = Rec(view);
  // The copy shares the image's own rows and floatingLifted is not set here. FloatCommit answers 3
  // for this case and leaves the same buffer in the record, even with FLOAT_STAMP.
  short copy = BufShareRect(d.image, 0, 0, 0, 300, 300);
  ASSERT_GT(copy, 0);
  LPDOCRECORD p = DocLock(Doc(view));
  p->floating = copy;
  DocUnlock(Doc(view));
  EXPECT_EQ(FloatCommit(Doc(view), FLOAT_STAMP), 3);
  EXPECT_EQ(Rec(view).floating, copy);
  EXPECT_EQ(Image(view), px);
}

TEST(EditSize, RowBytesAreCountedInThirtyTwoBits) {
  // The code is 1 for a size that fits, -35 for a row that is too long, -36 for too many rows and
  // -29 when both are exceeded. Heights pass at 16,383 and fail at 16,384. The rows that would
  // wrap to a small number in 16 bits must still fail, so the product has to be taken in 32 bits.
  const struct {
    short width, bytes, height, want;
  } cases[] = {
      {100, 3, 100, 1},
      {10922, 3, 16383, 1},      /* 32,766 row bytes */
      {10923, 3, 10, -35},       /* 32,769 */
      {100, 3, 16384, -36},
      {10923, 3, 16384, -29},
      {21846, 3, 1, -35},        /* 65,538: 2 in 16 bits */
      {16384, 4, 1, -35},        /* 65,536: 0 in 16 bits */
      {32000, 0, 1, 1},          /* no pixel size counts as 1 */
  };
  for (const auto &c : cases)
    EXPECT_EQ(EditSizeCode(c.width, c.bytes, c.height), c.want) << c.width << " x " << c.bytes << ", " << c.height;
}

class EditCommandTest : public EditTest {};

// The floating buffer is filled with 1, unlike the picture under it, so an accidental merge before
// the discard would show in the image.
TEST_F(EditCommandTest, ClearOnAFloatingSelectionDiscardsItAndKeepsTheImage) {
  std::vector<BYTE> px = Picture(20, 20, 1);
  HWND view = Open(DOC_GRAY, 20, 20, px);
  Select(view, 2, 2, 8, 8);
  short floating = BufCreate(8, 8, 8, 1, 4, 0);
  const BYTE v = 1;
  BufFill(floating, &v);
  LPDOCRECORD d = DocLock(Doc(view));
  d->floating = floating, d->floatingLifted = 1;
  DocUnlock(Doc(view));
  EditOnCommand(frame_, 8272, 0);
  EXPECT_EQ(Rec(view).selKind, 0);
  EXPECT_EQ(Rec(view).floating, -1);
  EXPECT_EQ(Image(view), px);
}

TEST_F(EditCommandTest, ChoosingTheClipboardInUseChangesNothing) {
  // The fixture starts with clipTarget 1, which is what 8216 chooses, so the first command must
  // leave it alone. 8215 switches to 0, and sending it again must not switch back.
  EditOnCommand(frame_, 8216, 0);
  EXPECT_EQ(FileSettings.clipTarget, 1);
  EditOnCommand(frame_, 8215, 0);
  EXPECT_EQ(FileSettings.clipTarget, 0);
  EditOnCommand(frame_, 8215, 0);
  EXPECT_EQ(FileSettings.clipTarget, 0);
}

TEST_F(EditCommandTest, GeometryRowsCheckFirst) {
  HWND view = Open(DOC_RGB, 40, 30, Picture(40, 30, 3));
  // The context is cleared so that a transform left over from elsewhere cannot be taken for one
  // started here.
  XformContext = XFORMCONTEXT{};
  Shown().clear();
  EditOnCommand(frame_, 8297, 0);
  EXPECT_FALSE(XformPending()) << "Distort without a selection";
  // A 20 x 1 selection gets past the check for a selection but has no height to distort. The same
  // selection is accepted by 8294, which starts a free resize.
  Select(view, 3, 3, 20, 1);
  EditOnCommand(frame_, 8297, 0);
  EXPECT_FALSE(XformPending());
  EXPECT_NE(LastBoxText().find("single line of pixels"), std::string::npos) << LastBoxText();
  EditOnCommand(frame_, 8294, 0);
  EXPECT_TRUE(XformPending());
  EXPECT_EQ(XformContext.state, XFORM_RESIZE_FREE);
  // The resize is still pending and has to be ended before the view goes away.
  XformCommitPending(WM_COMMAND, XFORM_CMD_EXIT);
}

TEST_F(EditCommandTest, UndoingMakeFloatingWithPreserveImageOnlyTogglesTheFlag) {
  std::vector<BYTE> px = Picture(20, 20, 1);
  HWND view = Open(DOC_GRAY, 20, 20, px);
  Select(view, 2, 2, 8, 8);
  // The fixture turns Preserve Image on, so no image pixels need saving and ownerBuffer stays 0.
  // Each DocUndoSwap then flips floatingLifted, from 1 to 0 and back to 1.
  EditOnCommand(frame_, 8279, 0);
  EXPECT_EQ(Rec(view).floatingLifted, 1);
  EXPECT_EQ(UndoRec.ownerBuffer, 0) << "nothing saved with Preserve Image";
  DocUndoSwap();
  EXPECT_EQ(Rec(view).floatingLifted, 0);
  EXPECT_EQ(Image(view), px);
  DocUndoSwap();
  EXPECT_EQ(Rec(view).floatingLifted, 1);
}

} // namespace
