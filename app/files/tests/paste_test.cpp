/* The paste commands on real views: where As Selection puts the content,
 * the palette question, the type check that accelerators cannot pass, and
 * Paste Inside and Outside through the compositor until a command ends
 * them, cropped to the image or giving the earlier selection back. */
#include "clip.h"

#include "docrows.h"
#include "edit.h"
#include "openfixture.h"
#include "select.h"
#include "undo.h"
#include "filesettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pastes clipboard content into real view windows and checks where it lands, which content is
// refused and what a finished command leaves in the image. The helpers write the program's global
// records directly: View makes a document and its window, Select gives it a mask, and Content
// fills the clipboard record. A test calls them in that order, runs ClipPasteCommand, and reads
// the result from a copy of the document record. Paste Inside and Outside keep running after the
// call, so their pixels are read only after ClipEndPasteInto. Close cancels a command still
// running before its window goes.
class PasteTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    UsePrivate("");
    // The flags outlive a test, and one test leaves preserveMask set, so each test starts from the
    // same values.
    EditFlags = EditFlagsRec{TRUE, FALSE, FALSE, FALSE};
    FileSettings.clipTarget = 1;
    UndoRec.state = UNDO_DISABLED;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its Close, so a running paste is cancelled here as
    // well, before the clipboard content is freed.
    VmCancelPasteInto();
    ClipRecordFree(&ClipBoard, FALSE);
    OpenViewTest::TearDown();
  }

  /* A view of a uniform image of the type, the canvas showing it 1:1. */
  HWND View(short type, short width, short height, BYTE value, HPALETTE palette = 0) {
    HoldClient();
    DocCurrent = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, type);
    // EXPECT and not ASSERT, since gtest's fatal checks only compile in functions that return
    // void.
    EXPECT_GT(DocCurrent, 0);
    if (LPDOCRECORD d = DocLock(DocCurrent)) {
      BufFillByte(d->image, value);
      d->palette = palette;
      DocUnlock(DocCurrent);
    }
    HWND view = ViewCreateForDoc("paste.tif");
    lvt::RunUntilIdle();
    // At 1:1 scroll positions and canvas sizes count in image pixels, which the expected positions
    // below rely on.
    if (LPVIEWRECORD v = ViewLock(view)) {
      v->zoomMode = ZOOM_ACTUAL;
      v->zoomFactor = 1;
      ViewUnlock(view);
    }
    return view;
  }
  static void Close(HWND view) {
    VmCancelPasteInto();
    // SendMessage returns only when the window has handled the close, so the flag is set for
    // exactly this one window.
    ViewWnd.closingAll = TRUE;
    SendMessage(view, WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
  }
  // A copy of the record as it stands now. Later commands do not show in it, so a test takes a new
  // one after each step.
  static DOCRECORD Doc(HWND view) {
    DOCRECORD d{};
    DocCopyRecord(ViewGetDocId(view), &d);
    return d;
  }
  /* The document's selection: a mask of the given bytes a column, at x. */
  static void Select(HWND view, short x, short y, const std::vector<BYTE> &columns, short height) {
    // The number of bytes is the mask's width, and every row gets the same bytes, so the mask
    // varies only from column to column.
    short w = (short)columns.size();
    short mask = BufCreate(8, w, height, 1, 4, 0);
    ROWCURSOR c{};
    // A failed ASSERT leaves only this helper. The test goes on, without a selection.
    ASSERT_EQ(BufOpenRows(mask, 0, BUF_WRITEONLY, -1, &c), 1);
    for (short r = 0; r < height; r++)
      memcpy(BufNextRow(&c), columns.data(), w);
    BufCloseRows(&c);
    short doc = ViewGetDocId(view);
    LPDOCRECORD d = DocLock(doc);
    d->mask = mask;
    // The test of ending a paste looks for this 5 again to tell that the earlier selection came
    // back. The size below must match the mask's.
    d->selKind = 5;
    d->selX = x;
    d->selY = y;
    d->selWidth = w;
    d->selHeight = height;
    DocUnlock(doc);
  }
  /* Clipboard content: a uniform image of the type and a full mask. */
  static void Content(short type, short width, short height, BYTE value, HPALETTE palette = 0) {
    // Freed before the record is cleared, because clearing it first would lose the ids of the
    // earlier image and mask.
    ClipRecordFree(&ClipBoard, FALSE);
    ClipBoard = CLIPRECORD{};
    ClipBoard.type = type;
    ClipBoard.kind = 1;
    ClipBoard.width = width;
    ClipBoard.height = height;
    ClipBoard.resolution = 72;
    ClipBoard.image = BufCreate(DocTypeBits(type), width, height, 1, 4, 0);
    BufFillByte(ClipBoard.image, value);
    ClipBoard.mask = BufCreate(8, width, height, 1, 4, 0);
    BufFillByte(ClipBoard.mask, 255);
    ClipBoard.palette = palette;
  }
  // Reads a one by one rectangle into a single byte, so it suits images of 8 bits a pixel.
  static BYTE Pixel(short image, short x, short y) {
    BYTE b = 0;
    WORD stride = 1;
    BufReadRect(image, x, y, 1, 1, &b, &stride, 1);
    return b;
  }
  // Only blue depends on shift: 0 gives a plain gray ramp, while with 7 entry 250 gets blue 257 &
  // 255 = 1. Two calls with the same shift give separate palettes of equal colours.
  static HPALETTE Gray(int shift) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; i++)
      lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)i, (BYTE)((i + shift) & 0xFF), 0};
    return CreatePalette(lp);
  }
};

// Centre of the shown part: x is 50 + (400 - 200) / 2 = 150 and y is 80 + (400 - 100) / 2 = 230.
// SelectionRect includes its last row, so bottom is 230 + 100 - 1 = 329.
TEST_F(PasteTest, AsSelectionIsCentredInTheShownPart) {
  HWND view = View(DOC_GRAY, 1000, 1000, 0);
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->scrollX = 50;
    v->scrollY = 80;
    ViewUnlock(view);
  }
  MoveWindow(Canvas(view), 0, 0, 400, 400, FALSE);
  Content(DOC_GRAY, 200, 100, 200);
  ASSERT_EQ(ClipPasteCommand(view, -1, CMD_CLIP_PASTE), 1);
  DOCRECORD d = Doc(view);
  EXPECT_EQ(d.selX, 150);
  EXPECT_EQ(d.selY, 230);
  EXPECT_EQ(d.selWidth, 200);
  EXPECT_EQ(d.selHeight, 100);
  EXPECT_EQ(d.floatingLifted, 1);
  EXPECT_GT(d.floating, 0);
  // The document floats a buffer of its own, so the clipboard's image stays available for another
  // paste.
  EXPECT_NE(d.floating, ClipBoard.image);
  EXPECT_EQ(SelectionRect.left, 150);
  EXPECT_EQ(SelectionRect.bottom, 329);
  /* A second paste uses the same content. */
  EXPECT_EQ(ClipPasteCommand(view, -1, CMD_CLIP_PASTE), 1);
  // Two refusals with different codes: a command number that is not accepted for this content, and
  // a missing view.
  EXPECT_EQ(ClipPasteCommand(view, -1, 8259), -53);
  EXPECT_EQ(ClipPasteCommand(0, -1, CMD_CLIP_PASTE), -52);
}

/* A paste whose far edge would pass 32,759 moves back to 32,760 minus its
 * size: As Selection centred near the end of a 32,767-pixel side, and
 * Inside at a selection there; short of the limit it stays put. */
TEST_F(PasteTest, APasteStaysWithinTheCoordinateLimit) {
  // In the first case the centre gives x = 32600 + 100 = 32700. The far edge would be 32900, so x
  // becomes 32760 - 200 = 32560. In the third, 32100 + 200 = 32300 is below the limit and x stays.
  // A selectX of -1 means no selection is made.
  struct Case {
    WORD command;
    short width, height, scrollX, scrollY, selectX, selectY;
    short wantX, wantY;
  } cases[] = {
      {CMD_CLIP_PASTE, 32767, 400, 32600, 0, -1, -1, 32560, 150},
      {CMD_CLIP_PASTE, 400, 32767, 0, 32700, -1, -1, 100, 32660},
      {CMD_CLIP_PASTE, 32767, 400, 32000, 0, -1, -1, 32100, 150},
      {CMD_CLIP_PASTEINSIDE, 32767, 400, 0, 0, 32700, 10, 32560, 10},
      {CMD_CLIP_PASTEOUTSIDE, 400, 32767, 0, 0, 10, 32700, 10, 32660},
      {CMD_CLIP_PASTEINSIDE, 32767, 400, 0, 0, 32500, 10, 32500, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.command << " at " << c.wantX << ", " << c.wantY);
    HWND view = View(DOC_GRAY, c.width, c.height, 0);
    ASSERT_TRUE(IsWindow(view));
    if (LPVIEWRECORD v = ViewLock(view)) {
      v->scrollX = c.scrollX;
      v->scrollY = c.scrollY;
      ViewUnlock(view);
    }
    MoveWindow(Canvas(view), 0, 0, 400, 400, FALSE);
    // Inside and Outside put the content's top left corner on the selection's corner instead of
    // centring it, so the scroll position plays no part in their cases.
    if (c.selectX >= 0)
      Select(view, c.selectX, c.selectY, std::vector<BYTE>(40, 255), 40);
    Content(DOC_GRAY, 200, 100, 200);
    ASSERT_EQ(ClipPasteCommand(view, -1, c.command), 1);
    DOCRECORD d = Doc(view);
    EXPECT_EQ(d.selX, c.wantX);
    EXPECT_EQ(d.selY, c.wantY);
    EXPECT_EQ(d.selWidth, 200);
    EXPECT_EQ(d.selHeight, 100);
    Close(view);
  }
}

// The palettes are separate objects in every case, so the first one shows that colours are
// compared and not handles. Answering No ends the paste with 0 and leaves nothing floating.
TEST_F(PasteTest, OnlyDifferentPalettesAreAskedAbout) {
  struct Case {
    const char *what;
    int shift;
    short answer;
    size_t boxes;
    short result;
  } cases[] = {
      {"same colours", 0, IDYES, 0, 1},
      {"different, No", 7, IDNO, 1, 0},
      {"different, Yes", 7, IDYES, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWND view = View(DOC_INDEXED, 50, 50, 3, Gray(0));
    Content(DOC_INDEXED, 10, 10, 9, Gray(c.shift));
    // Set before the paste, because the box is answered while the command runs. Clearing the list
    // keeps boxes of earlier cases out of the count.
    BoxAnswer() = c.answer;
    Shown().clear();
    EXPECT_EQ(ClipPasteCommand(view, -1, CMD_CLIP_PASTE), c.result);
    EXPECT_EQ(Shown().size(), c.boxes);
    EXPECT_EQ(Doc(view).floating > 0, c.result == 1);
    Close(view);
  }
}

TEST_F(PasteTest, ContentOfAnotherKindIsRefused) {
  struct Case {
    short doc, clip;
    short result;
  } cases[] = {
      {DOC_INDEXED, DOC_RGB, -52},  {DOC_BW, DOC_GRAY, -52},      {DOC_CMYK, DOC_RGB, -52},
      {DOC_INDEXED16, DOC_INDEXED, 1}, {DOC_RGB, DOC_BW, 1},      {DOC_GRAY, DOC_CMYK, 1},
  };
  for (const Case &c : cases) {
    // Puts both types into one number for the trace, the document's in the hundreds.
    SCOPED_TRACE(c.doc * 100 + c.clip);
    // Both sides get equal colours wherever a palette is needed, so the palette question cannot
    // decide the result.
    HPALETTE docPal = c.doc == DOC_INDEXED || c.doc == DOC_INDEXED16 ? Gray(0) : 0;
    HPALETTE clipPal = c.clip == DOC_INDEXED || c.clip == DOC_INDEXED16 ? Gray(0) : 0;
    HWND view = View(c.doc, 40, 40, 0, docPal);
    Content(c.clip, 8, 8, 0xFF, clipPal);
    EXPECT_EQ(ClipPasteCommand(view, -1, CMD_CLIP_PASTE), c.result);
    EXPECT_EQ(Doc(view).floating > 0, c.result == 1);
    Close(view);
  }
}

// White content over a black image makes each result the mask's own weight: Inside gives 128 where
// the mask is 128, Outside gives 255 - 128 = 127.
TEST_F(PasteTest, InsideAndOutsideFollowTheEarlierMask) {
  struct Case {
    WORD command;
    BYTE expect[3]; /* where the earlier mask is 0, 128 and 255 */
  } cases[] = {
      {CMD_CLIP_PASTEINSIDE, {0, 128, 255}},
      {CMD_CLIP_PASTEOUTSIDE, {255, 127, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    HWND view = View(DOC_GRAY, 30, 10, 0);
    Select(view, 0, 0, {0, 128, 255}, 10);
    Content(DOC_GRAY, 3, 10, 255);
    ASSERT_EQ(ClipPasteCommand(view, -1, c.command), 1);
    EXPECT_TRUE(ClipPasteIntoRunning());
    /* View commands keep it; Fill ends it. */
    EXPECT_EQ(ClipEndPasteInto(WM_COMMAND, 8272), 0);
    EXPECT_TRUE(ClipPasteIntoRunning());
    ASSERT_EQ(ClipEndPasteInto(WM_COMMAND, 8273), 1);
    EXPECT_FALSE(ClipPasteIntoRunning());
    DOCRECORD d = Doc(view);
    // One level of tolerance leaves room for rounding in the blend. Column 5 below lies right of
    // the pasted strip and must stay black.
    for (short x = 0; x < 3; x++)
      EXPECT_NEAR(Pixel(d.image, x, 4), c.expect[x], 1) << x;
    EXPECT_EQ(Pixel(d.image, 5, 4), 0);
    Close(view);
  }
}

// The content covers columns 14 to 23 of an image 20 wide, so cropping leaves 20 - 14 = 6 columns.
// Rows 2 to 11 fit, and all 10 stay. With preserveMask the selection returns to its earlier 4 by
// 6.
TEST_F(PasteTest, EndingCropsToTheImageOrGivesTheEarlierSelectionBack) {
  for (BOOL preserve : {FALSE, TRUE}) {
    SCOPED_TRACE(preserve);
    EditFlags.preserveMask = preserve;
    HWND view = View(DOC_GRAY, 20, 20, 0);
    Select(view, 14, 2, {255, 255, 255, 255}, 6);
    Content(DOC_GRAY, 10, 10, 255);
    ASSERT_EQ(ClipPasteCommand(view, -1, CMD_CLIP_PASTEINSIDE), 1);
    // While the command runs the content may reach past the image: its corner stays at the
    // selection's, and cropping waits for the end.
    DOCRECORD before = Doc(view);
    EXPECT_EQ(before.selX, 14);
    EXPECT_EQ(before.selY, 2);
    ASSERT_EQ(ClipEndPasteInto(WM_COMMAND, 8273), 1);
    DOCRECORD d = Doc(view);
    if (preserve) {
      EXPECT_EQ(d.selX, 14);
      EXPECT_EQ(d.selY, 2);
      EXPECT_EQ(d.selWidth, 4);
      EXPECT_EQ(d.selHeight, 6);
      EXPECT_EQ(d.selKind, 5);
    } else {
      EXPECT_EQ(d.selX, 14);
      EXPECT_EQ(d.selY, 2);
      EXPECT_EQ(d.selWidth, 6);
      EXPECT_EQ(d.selHeight, 10);
    }
    // The mask and floating buffers must have the record's new width too, not just the numbers in
    // the record.
    EXPECT_EQ(BufGetInfo(d.mask, 1), d.selWidth);
    EXPECT_EQ(BufGetInfo(d.floating, 1), d.selWidth);
    EXPECT_EQ(d.floatingLifted, 0);
    /* Pasted inside the earlier rectangle only. */
    EXPECT_EQ(Pixel(d.image, 15, 4), 255);
    // Both points lie under the content but outside the selection, which ends at column 17 and row
    // 7, so they keep the image's 0.
    EXPECT_EQ(Pixel(d.image, 19, 4), 0);
    EXPECT_EQ(Pixel(d.image, 15, 10), 0);
    Close(view);
  }
}

// The command takes no view, so the test finds the new window as the active one. The counter is
// raised before use, which makes 4 into "Untitled - 5", and the content floats over an image of
// the same width.
TEST_F(PasteTest, AsNewDocumentMakesAnUntitledWindow) {
  Content(DOC_GRAY, 12, 7, 90);
  FileTitleCounter = 4;
  ASSERT_EQ(ClipPasteAsNewDocument(), 1);
  HWND view = ViewActiveWindow();
  ASSERT_NE(view, (HWND)0);
  char title[64];
  GetWindowText(view, title, sizeof title);
  EXPECT_EQ(std::string(title).substr(0, 13), "Untitled - 5 ");
  EXPECT_EQ(FileTitleCounter, 5);
  DOCRECORD d = Doc(view);
  EXPECT_EQ(BufGetInfo(d.image, 1), 12);
  EXPECT_GT(d.floating, 0);
  EXPECT_NE(d.floating, ClipBoard.image);
  EXPECT_EQ(Pixel(d.floating, 3, 3), 90);
  EXPECT_EQ(d.selWidth, 12);
  EXPECT_EQ(SelectionRect.right, 11);
}

} // namespace
