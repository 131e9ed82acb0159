/* Edit > Duplicate: a new window "Untitled - n" holding the composite,
 * a green-channel view duplicated as a gray document of that channel, an
 * indexed document with its palette copied and one without refused. */
#include "editfixture.h"

#include "files.h"

namespace {

// Each test builds a small source document with the shared fixture and compares what the duplicate
// holds with values worked out here. Two go through EditOnCommand with 8274 and find the copy as
// the newly active view, so they first assert that the active view is no longer the source. The
// palette test calls DuplicateMakeDocument itself to see its return code.
class DupTest : public EditDialogTest {};

TEST_F(DupTest, TheCopyHoldsTheCompositeInANewWindow) {
  std::vector<BYTE> px = Picture(14, 10, 3);
  HWND view = Open(DOC_RGB, 14, 10, px);
  Select(view, 3, 2, 4, 4);
  short floating = BufCreate(24, 4, 4, 1, 4, 0);
  const BYTE red[3] = {255, 0, 0};
  BufFill(floating, red);
  LPDOCRECORD d = DocLock(Doc(view));
  // The 4 x 4 floating buffer has the size of the selection at (3, 2), so it covers just those
  // pixels of the composite.
  d->floating = floating, d->floatingLifted = 1;
  DocUnlock(Doc(view));
  EditOnCommand(frame_, 8274, 0);
  HWND copy = ViewActiveWindow();
  ASSERT_NE(copy, view);
  EXPECT_EQ(WindowText(copy).rfind("Untitled - 1", 0), 0u) << WindowText(copy);
  std::vector<BYTE> want = px;
  // The 48 zero bytes are 4 x 4 pixels of 3 bytes. The loop then sets only the first byte of each
  // to 255, giving pure red.
  Paste(want, 14, 3, 3, 2, 4, std::vector<BYTE>(48, 0));
  for (int y = 2; y < 6; y++)
    for (int x = 3; x < 7; x++)
      want[((size_t)y * 14 + x) * 3] = 255;
  EXPECT_EQ(Image(copy), want);
  EXPECT_EQ(Image(view), px) << "the original keeps its image under the floating one";
  EXPECT_EQ(Rec(view).floating, floating);
}

TEST_F(DupTest, AGreenChannelViewBecomesAGrayDocument) {
  std::vector<BYTE> px = Picture(9, 6, 3);
  HWND view = Open(DOC_RGB, 9, 6, px);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  EditOnCommand(frame_, 8274, 0);
  HWND copy = ViewActiveWindow();
  ASSERT_NE(copy, view);
  EXPECT_EQ(Rec(copy).type, DOC_GRAY);
  std::vector<BYTE> green;
  // Green is the second byte of each pixel, hence the start at 1 and the step of 3.
  for (size_t i = 1; i < px.size(); i += 3)
    green.push_back(px[i]);
  EXPECT_EQ(Image(copy), green);
}

TEST_F(DupTest, AnIndexedDocumentNeedsItsPalette) {
  HWND view = Open(DOC_INDEXED, 4, 4, std::vector<BYTE>(16, 3));
  // Taking the palette out of the record makes the refusal happen. The record no longer holds the
  // handle, so the test deletes it.
  LPDOCRECORD d = DocLock(Doc(view));
  HPALETTE own = d->palette;
  d->palette = 0;
  DocUnlock(Doc(view));
  EXPECT_EQ(DuplicateMakeDocument(Doc(view), 0), -53);
  if (own)
    DeleteObject(own);
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } log{0x300, 4, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}}};
  DocSetPalette(Doc(view), CreatePalette((LOGPALETTE *)&log));
  short made = DuplicateMakeDocument(Doc(view), 0);
  ASSERT_GT(made, 0);
  HPALETTE copy = (HPALETTE)DocGetAttr(made, 15);
  ASSERT_NE(copy, 0);
  // A different handle with equal entries shows a real copy, not a shared palette.
  EXPECT_NE(copy, (HPALETTE)DocGetAttr(Doc(view), 15));
  PALETTEENTRY e[4];
  ASSERT_EQ(GetPaletteEntries(copy, 0, 4, e), 4u);
  EXPECT_EQ(e[3].peRed, 10);
  EXPECT_EQ(e[3].peBlue, 12);
  DocClose(made);
}

} // namespace
