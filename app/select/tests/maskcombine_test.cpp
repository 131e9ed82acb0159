/* Combining masks: every operation at every placement against tables
 * worked by hand, and a source row the store cannot read. */
#include "select.h"

#include "maskfixture.h"

#include <filesystem>

namespace {

// Runs MaskCombine on small buffers written and read as digit rows, then on buffers larger than
// the store to make a read fail. The first test makes new buffers for each case because the
// destination is changed in place. The second depends on the order of its steps: the source must
// have gone out to its swap file before that file is cut.
class MaskCombineTest : public MaskTest {};

// A digit reads back as the value divided by 25, rounded down, so inverted 200 is 55 and shows as
// 2. At (-1,-1) just the source's last pixel, 100, lands on a destination pixel that is also 100;
// the plain copy changes nothing visible, and the inverted one, 155 or digit 6, proves that the
// pixel was reached.
TEST_F(MaskCombineTest, EveryOperationAtEveryPlacement) {
  /* The destination holds 100 (4) everywhere but a 200 (8) column; the
   * source is 2 x 2 of 200 and 0 over 255 and 100. */
  const std::vector<const char *> dest = {"4484", "4484", "4484"};
  const std::vector<const char *> src = {"80", "94"};
  struct Case {
    const char *what;
    bool withSource;
    short x, y, op;
    std::vector<std::string> want;
  } cases[] = {
      {"new fills the rectangle with 255", true, 1, 1, MASK_NEW, {"4484", "4994", "4994"}},
      {"add keeps the larger", true, 1, 1, MASK_ADD, {"4484", "4884", "4984"}},
      {"subtract: 100 - 200 = 0, 0 leaves it", true, 1, 1, MASK_SUBTRACT, {"4484", "4084", "4044"}},
      {"intersect keeps the smaller", true, 1, 1, MASK_INTERSECT, {"4484", "4404", "4444"}},
      {"copy", true, 1, 1, MASK_COPY, {"4484", "4804", "4944"}},
      {"copy inverted", true, 1, 1, MASK_COPY_INVERTED, {"4484", "4294", "4064"}},
      {"5 does nothing", true, 1, 1, 5, {"4484", "4484", "4484"}},
      {"above 8 does nothing", true, 1, 1, 9, {"4484", "4484", "4484"}},
      {"subtract without a source clears", false, 1, 1, MASK_SUBTRACT, {"4484", "4004", "4004"}},
      {"add without a source fills", false, 1, 1, MASK_ADD, {"4484", "4994", "4994"}},
      {"copy without a source fills", false, 0, 0, MASK_COPY, {"9984", "9984", "4484"}},
      {"at (-3, -2) nothing overlaps", true, -3, -2, MASK_COPY, {"4484", "4484", "4484"}},
      {"at (-1, -1) the lower right part", true, -1, -1, MASK_COPY, {"4484", "4484", "4484"}},
      {"at (-1, -1) copy inverted", true, -1, -1, MASK_COPY_INVERTED, {"6484", "4484", "4484"}},
      {"over the right and bottom", true, 3, 2, MASK_COPY, {"4484", "4484", "4488"}},
      {"far outside", true, 30, 30, MASK_COPY, {"4484", "4484", "4484"}},
  };
  for (const Case &c : cases) {
    short d = Make(dest), s = Make(src);
    EXPECT_EQ(MaskCombine(d, c.withSource ? s : -1, 2, 2, c.x, c.y, c.op), 1) << c.what;
    EXPECT_EQ(Read(d), c.want) << c.what;
    BufFree(d);
    BufFree(s);
  }
}

TEST_F(MaskCombineTest, ASourceRowThatCannotBeReadAnswersTheStoresCode) {
  // Each buffer takes about 1 MB against the fixture's store of 512 K, so the two cannot both stay
  // in memory.
  short dest = BufCreate(8, 1000, 1000, 1, 4, 0);
  short src = BufCreate(8, 1000, 1000, 1, 4, 0);
  WritePatternRows(src, 1);
  ASSERT_EQ(BufPrepareExternal(src), 1);
  char dos[128];
  BufGetSwapPath(src, dos);
  std::string file = swapLinux_ + "/" + ExactName(swapLinux_, strrchr(dos, '\\') + 1);
  WritePatternRows(dest, 2); /* the source's strips go out to its swap file */
  // 1000 bytes are one row's worth out of a thousand rows, so most of the source is gone when it
  // is read back.
  std::filesystem::resize_file(file, 1000);
  EXPECT_EQ(MaskCombine(dest, src, 1000, 1000, 0, 0, MASK_COPY), SEL_ERR_SWAPREAD);
}

} // namespace
