/* A conversion in place: the result takes the source's record, the holder
 * keeps the old state; Undo and Redo exchange the two records any number
 * of times, and the discard closes the holder once, freeing only what the
 * holder alone owns. */
#include "convfixture.h"

#include "docstandins.h"
#include "uisettings.h"
#include "undo.h"

namespace {

// Converts a document in place and then plays the part of the Undo command by calling the owner
// procedure in UndoRec. The order is fixed: the undo state is begun, the converter makes its
// result, ConvFinish moves that into the source document, and only then can swap or discard
// messages be sent. UndoRec and UiSettings are global, so SetUp and TearDown reset the first and
// restore the second. Leaks show up as changes in the number of documents and used buffers.
class ConvUndo : public ConvTest {
protected:
  void SetUp() override {
    ConvTest::SetUp();
    saved_ = UiSettings.convertNew;
    UiSettings.convertNew = 0;
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
  }
  void TearDown() override {
    UiSettings.convertNew = saved_;
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    ConvTest::TearDown();
  }
  static short Buffers() { return SlotListUsed(SlotBufTable, nullptr); }
  static void Swap() {
    // The state is flipped before the call, so the owner procedure already sees the new one.
    UndoRec.state = UndoRec.state == UNDO_AVAILABLE ? UNDO_REDO : UNDO_AVAILABLE;
    UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  }
  short saved_ = 1;
};

TEST_F(ConvUndo, SwapsAndDiscardsOnce) {
  Pnm src = Photo(48, 32);
  short doc = Doc(src, DOC_RGB);
  // Both counts are taken with the source open, so its document and image belong to the baseline.
  short buffersBefore = Buffers();
  size_t docsBefore = DocIds().size();
  short image = Image(doc);
  DocUndoSetState(UNDO_OP_BEGIN);
  ASSERT_GT(ConvRgbToSystem16(doc, FALSE), 0);
  ASSERT_GT(ConvFinish(doc, TRUE), 0);
  EXPECT_EQ(Type(doc), DOC_INDEXED16);
  EXPECT_EQ(Palette(doc).size(), 16u);
  EXPECT_NE(Image(doc), image);
  EXPECT_EQ(UndoRec.docId, doc);
  EXPECT_EQ(UndoRec.kind, UNDO_KIND_OWNER);
  EXPECT_EQ(UndoRec.label, UNDO_LABEL_STRING | 5926);
  short converted = Image(doc);
  for (int round = 0; round < 3; round++) {
    Swap();
    EXPECT_EQ(Type(doc), DOC_RGB) << round;
    // The image id is compared as well as the pixels, which shows that the swap exchanges buffers
    // and does not copy them.
    EXPECT_EQ(Image(doc), image);
    // The RGB state has no palette, so the swap must move the palette along with the image.
    EXPECT_TRUE(Palette(doc).empty());
    EXPECT_EQ(Save(Image(doc)).px, src.px);
    Swap();
    EXPECT_EQ(Type(doc), DOC_INDEXED16) << round;
    EXPECT_EQ(Image(doc), converted);
  }
  EXPECT_EQ(DocIds().size(), docsBefore + 1) << "the holder has no view but lives";
  UndoRec.ownerProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
  EXPECT_EQ(UndoRec.saved, 0);
  EXPECT_EQ(DocIds().size(), docsBefore) << "the holder is closed";
  EXPECT_EQ(Buffers(), buffersBefore) << "the old image went with the holder, the new one stays";
  EXPECT_EQ(Type(doc), DOC_INDEXED16);
  // Reading the image after the discard shows that the new buffer is still alive: 48 * 32 indices,
  // one byte each.
  EXPECT_EQ(Save(Image(doc)).px.size(), (size_t)48 * 32);
  EXPECT_EQ(UndoRec.ownerProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0), 0) << "a second discard finds nothing";
}

TEST_F(ConvUndo, WithoutUndoTheOldStateGoesAtOnce) {
  Pnm src = Photo(20, 10);
  short doc = Doc(src, DOC_RGB);
  short buffersBefore = Buffers();
  size_t docsBefore = DocIds().size();
  // With undo disabled no holder may remain, so both counts must be back at the baseline right
  // after ConvFinish, with the gray image in place of the old one.
  UndoRec.state = UNDO_DISABLED;
  ASSERT_GT(ConvToGrayImage(doc, DOC_RGB), 0);
  ASSERT_GT(ConvFinish(doc, TRUE), 0);
  EXPECT_EQ(Type(doc), DOC_GRAY);
  EXPECT_EQ(DocIds().size(), docsBefore);
  EXPECT_EQ(Buffers(), buffersBefore);
}

} // namespace
