/* Trimming a mask to its content, alone and as a document's selection. */
#include "select.h"

#include "maskfixture.h"

namespace {

// Masks are written as rows of digits, trimmed, and read back as digits. The first test looks at
// the returned handle and box, the second at the selection fields a document is left with.
class TrimTest : public MaskTest {};

// A pixel of 128 or more must exist for there to be content, but the box then takes in every
// nonzero pixel: 190 keeps its 1 and becomes 19, while a lone 4 is an error.
TEST_F(TrimTest, TheContentBoxIsKept) {
  struct Case {
    const char *what;
    std::vector<const char *> rows;
    short want;           /* 1 a new mask, 0 the same, else the error */
    SELBOX box;
    std::vector<std::string> kept;
  } cases[] = {
      {"a box inside", {"0000", "0190", "0050", "0000"}, 1, {1, 1, 2, 2}, {"19", "05"}},
      {"already tight", {"95", "19"}, 0, {0, 0, 2, 2}, {"95", "19"}},
      {"partial values widen the box", {"000", "190", "000"}, 1, {0, 1, 2, 1}, {"19"}},
      {"only values below 128", {"000", "040", "000"}, SEL_ERR_NOSEL, {}, {}},
      {"nothing at all", {"00", "00"}, SEL_ERR_NOSEL, {}, {}},
      {"the top-left pixel", {"90", "00"}, 1, {0, 0, 1, 1}, {"9"}},
  };
  for (const Case &c : cases) {
    short mask = Make(c.rows);
    SELBOX box{};
    short r = MaskTrimToContent(mask, &box);
    // Errors are negative, and for them neither the box nor a mask is checked.
    if (c.want < 0) {
      EXPECT_EQ(r, c.want) << c.what;
      continue;
    }
    ASSERT_GT(r, 0) << c.what;
    // An already tight mask comes back as the same handle, not as a copy.
    EXPECT_EQ(r == mask, c.want == 0) << c.what;
    EXPECT_EQ((std::vector<short>{box.left, box.top, box.width, box.height}),
              (std::vector<short>{c.box.left, c.box.top, c.box.width, c.box.height}))
        << c.what;
    EXPECT_EQ(Read(r), c.kept) << c.what;
  }
}

TEST_F(TrimTest, ADocumentsMaskMovesToItsContentOrGoes) {
  short doc = DocCreateWithBuffer(24, 4, 4, 1, 4, 0, 72, 72, 0, DOC_RGB);
  ASSERT_GT(doc, 0);
  const std::vector<std::vector<const char *>> masks = {{"0000", "0090", "0090", "0000"},
                                                        {"0000", "0010", "0000", "0000"}};
  LPDOCRECORD d = DocLock(doc);
  d->mask = Make(masks[0]);
  d->selWidth = d->selHeight = 4;
  d->selKind = SEL_KIND_MASK;
  DocUnlock(doc);
  // The 9s in column 2, rows 1 and 2, become a 1 x 2 mask at (2, 1).
  EXPECT_EQ(SelTrimMask(doc), 1);
  d = DocLock(doc);
  EXPECT_EQ((std::vector<short>{d->selX, d->selY, d->selWidth, d->selHeight, d->selKind}),
            (std::vector<short>{2, 1, 1, 2, SEL_KIND_MASK}));
  EXPECT_EQ(Read(d->mask), (std::vector<std::string>{"9", "9"}));
  // The document holds the only handle to the trimmed mask, so it is freed before being replaced.
  BufFree(d->mask);
  d->mask = Make(masks[1]);
  // A nonzero value here, like the position left by the first trim, makes the reset to 0 visible.
  d->selAux = 1;
  DocUnlock(doc);
  EXPECT_EQ(SelTrimMask(doc), SEL_ERR_NOSEL);
  d = DocLock(doc);
  EXPECT_EQ((std::vector<short>{d->mask, d->selX, d->selY, d->selWidth, d->selHeight, d->selKind, d->selAux}),
            (std::vector<short>{-1, 0, 0, 0, 0, 0, 0}));
  DocUnlock(doc);
  DocClose(doc);
}

} // namespace
