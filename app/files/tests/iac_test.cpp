/* A companion's result with a selection: without an image buffer the
 * floating image gets one in the background colour, the mask and the
 * floating image become the document's with the selection and a copy of
 * the merge settings; masks and selections that do not fit the image are
 * refused and their buffers freed; blocks short of their sizes are not
 * read. */
#include "iacfixture.h"

namespace {

class IacResultTest : public IacTest {
protected:
  /* A gray result: image, mask and floating ids, a selection, a merge
   * block of mergeBytes (0 none). */
  static HGLOBAL Result(short image, short mask, short floating, short x, short y, short w, short h,
                        DWORD mergeBytes, DWORD descBytes = 198) {
    HGLOBAL desc = Block(descBytes);
    Put16(desc, 0, 100);
    Put16(desc, 2, 100);
    Put16(desc, IAC_D_CLASS, DOC_GRAY);
    Put16(desc, IAC_D_TYPE, DOC_GRAY);
    Put16(desc, IAC_D_SELX, (WORD)x);
    Put16(desc, IAC_D_SELY, (WORD)y);
    Put16(desc, IAC_D_SELW, (WORD)w);
    Put16(desc, IAC_D_SELH, (WORD)h);
    Put16(desc, IAC_D_SELKIND, 2);
    HGLOBAL x56 = Block(56);
    Put16(x56, 0, (WORD)desc);
    Put16(x56, 2, (WORD)image);
    Put16(x56, 4, (WORD)mask);
    Put16(x56, 6, (WORD)floating);
    if (mergeBytes) {
      HGLOBAL merge = Block(mergeBytes);
      Put16(merge, offsetof(MERGESETTINGS, opacity), 40);
      Put16(x56, 8, (WORD)merge);
    }
    return x56;
  }
};

TEST_F(IacResultTest, AFloatingImageWithoutImageGetsOneInTheBackgroundColour) {
  ColorAccessFgBg(COLOR_SET_BG_GRAY, 77, 0, 0, 0);
  short mask = PartnerBuffer(8, 12, 6), floating = PartnerBuffer(8, 12, 6);
  std::vector<BYTE> floatRows = Rows(floating);
  ASSERT_EQ(IacLoadImportResult(Result(-1, mask, floating, 2, 1, 5, 3, 536)), 1) << LastBoxText();
  DOCRECORD d;
  ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
  EXPECT_EQ(d.mask, mask);
  EXPECT_EQ(d.floating, floating);
  EXPECT_EQ(d.selKind, 2);
  EXPECT_EQ(d.selX, 2);
  EXPECT_EQ(d.selWidth, 5);
  EXPECT_EQ(Rows(d.image), std::vector<BYTE>(12 * 6, 77));
  EXPECT_EQ(Rows(floating), floatRows);
  ASSERT_TRUE(d.mergeSettings);
  const MERGESETTINGS *m = (const MERGESETTINGS *)GlobalLock(d.mergeSettings);
  EXPECT_EQ(m->opacity, 40);
  EXPECT_EQ(m->madeFor[0], -2);
  EXPECT_EQ(m->madeFor[1], d.image);
  GlobalUnlock(d.mergeSettings);
}

TEST_F(IacResultTest, SelectionsAndMasksThatDoNotFitAreRefused) {
  const struct {
    const char *name;
    short maskWidth;
    short x, y, w, h;
    short floatingError;
  } cases[] = {
      {"a mask of another width", 11, 0, 0, 4, 4, 0},
      {"a selection past the right edge", 12, 9, 0, 4, 4, 0},
      {"an empty selection", 12, 0, 0, 0, 4, 0},
      {"an error code for the floating image", 12, 0, 0, 4, 4, -35},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    short image = PartnerBuffer(8, 12, 6), mask = PartnerBuffer(8, c.maskWidth, 6);
    EXPECT_EQ(IacLoadImportResult(Result(image, mask, c.floatingError ? c.floatingError : -1, c.x, c.y, c.w, c.h, 0)),
              0);
    EXPECT_EQ(ViewCount(), 0);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_LT(BufGetInfo(image, 0), 0) << "the partner's buffers are freed";
    EXPECT_LT(BufGetInfo(mask, 0), 0);
  }
}

TEST_F(IacResultTest, BlocksShortOfTheirSizesAreNotRead) {
  short image = PartnerBuffer(8, 12, 6);
  EXPECT_EQ(IacLoadImportResult(Result(image, -1, -1, 0, 0, 0, 0, 0, 197)), 0) << "a description of 197 bytes";
  EXPECT_EQ(ViewCount(), 0);
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_LT(BufGetInfo(image, 0), 0);

  short mask = PartnerBuffer(8, 12, 6), floating = PartnerBuffer(8, 12, 6);
  image = PartnerBuffer(8, 12, 6);
  ASSERT_EQ(IacLoadImportResult(Result(image, mask, floating, 0, 0, 4, 4, 535)), 1);
  DOCRECORD d;
  ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
  EXPECT_EQ(d.image, image);
  EXPECT_FALSE(d.mergeSettings) << "merge settings of 535 bytes";
}

} // namespace
