/* Copies, rectangles and copy-on-write sharing. */
#include "storefixture.h"

#include <cstring>
#include <vector>

namespace {

// Each test starts with an empty store, and the fixture's TearDown destroys whatever buffers are
// left, so the tests don't free their own. The helpers index pixels as bytes, so they suit 8-bit
// buffers only.
class Share : public StoreTest {
protected:
  void SetUp() override { Configure(2048); } /* 32 blocks */

  // Writes every byte of every row, as a write-only cursor needs: nothing here relies on what the
  // rows held before. The seed tells one buffer's contents from another's.
  short Patterned(short width, short height, int seed) {
    short id = BufCreate(8, width, height, 1, 4, 0);
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
    for (int y = 0; y < height; y++) {
      LPBYTE row = BufNextRow(&c);
      for (int x = 0; x < width; x++)
        row[x] = Pattern(x, y, seed);
    }
    BufCloseRows(&c);
    return id;
  }

  // The cursor opens at row y, so the first BufNextRow already yields the wanted row.
  static BYTE Pixel(short id, short x, short y) {
    ROWCURSOR c;
    BufOpenRows(id, y, BUF_READ, -1, &c);
    BYTE v = BufNextRow(&c)[x];
    BufCloseRows(&c);
    return v;
  }

  // Opened for reading and writing because one byte changes and the rest of the strip must
  // survive. On a shared strip this is what sets off the copy that the tests count.
  static void SetPixel(short id, short x, short y, BYTE v) {
    ROWCURSOR c;
    BufOpenRows(id, y, BUF_READWRITE, -1, &c);
    BufNextRow(&c)[x] = v;
    BufCloseRows(&c);
  }

  // Counts differing pixels, not rows. Left and top shift the expected pattern, so a cut-out can
  // be checked against its place in the source: pixel (0, 0) of a share taken at (10, 70) must
  // equal Pattern(10, 70).
  static int Mismatches(short id, short left, short top, int seed) {
    short w, h;
    BufGetSize(id, &w, &h, nullptr);
    ROWCURSOR c;
    BufOpenRows(id, 0, BUF_READ, -1, &c);
    int bad = 0;
    for (int y = 0; y < h; y++) {
      const BYTE *row = BufNextRow(&c);
      for (int x = 0; x < w; x++)
        bad += row[x] != Pattern(x + left, y + top, seed);
    }
    BufCloseRows(&c);
    return bad;
  }
};

TEST_F(Share, AWriteToASharedStripCopiesOneStrip) {
  short src = Patterned(1000, 1300, 1); /* 20 strips */
  ASSERT_EQ(BufGetInfo(src, 7), 20);
  // Only differences from this reading are checked, so copies counted earlier don't matter.
  long before = VmStats.sharedCopies;
  short dup = BufDuplicate(src, 0);
  ASSERT_GT(dup, 0);
  // The result is 2 for an untouched duplicate of the whole buffer, 1 for an untouched rectangle
  // share and 0 once either side has been written or the share has its own copy.
  EXPECT_EQ(BufIsPristineShare(src, dup), 2);
  EXPECT_EQ(VmStats.sharedCopies, before) << "sharing copies nothing";
  // With 65 rows to a strip, row 700 lies in strip 10 (rows 650 to 714); the write to row 1 below
  // falls in strip 0 and so costs a second copy.
  SetPixel(src, 5, 700, 0xEE);
  EXPECT_EQ(VmStats.sharedCopies, before + 1) << "exactly one strip";
  EXPECT_EQ(Pixel(dup, 5, 700), Pattern(5, 700, 1));
  EXPECT_EQ(Pixel(src, 5, 700), 0xEE);
  EXPECT_EQ(BufIsPristineShare(src, dup), 0);
  SetPixel(dup, 1, 1, 0x11);
  EXPECT_EQ(VmStats.sharedCopies, before + 2);
  EXPECT_EQ(Pixel(src, 1, 1), Pattern(1, 1, 1));
  // The single mismatch is dup's own 0x11 at (1, 1), where the pattern gives 0x33; the 0xEE
  // written to src must not show here.
  EXPECT_EQ(Mismatches(dup, 0, 0, 1), 1);

  /* Freeing the source gives the target its own copy of the rest. */
  BufDestroy(src);
  EXPECT_EQ(Mismatches(dup, 0, 0, 1), 1);
}

TEST_F(Share, RewritingWholeStripsOfATargetCopiesNothing) {
  short src = Patterned(1000, 1300, 3); /* 20 strips of 65 rows */
  ASSERT_EQ(BufGetInfo(src, 8), 65);
  short dup = BufDuplicate(src, 0);
  ASSERT_GT(dup, 0);
  std::vector<BYTE> rows((size_t)1000 * 65, 0x5A);
  long before = VmStats.sharedCopies;
  // Rows 65 to 129 are exactly strip 1, so nothing of the old contents is needed. The next write
  // covers only rows 130 to 134 of strip 2, whose other 60 rows have to be copied from the source
  // first.
  ASSERT_EQ(BufWriteRect(dup, 0, 65, rows.data(), 1000, 65, 1), 1);
  EXPECT_EQ(VmStats.sharedCopies, before) << "a strip rewritten whole is not copied first";
  ASSERT_EQ(BufWriteRect(dup, 0, 130, rows.data(), 1000, 5, 1), 1);
  EXPECT_EQ(VmStats.sharedCopies, before + 1) << "a part of a strip keeps the rest of the source's rows";
  EXPECT_EQ(Pixel(dup, 999, 65), 0x5A);
  EXPECT_EQ(Pixel(dup, 0, 134), 0x5A);
  EXPECT_EQ(Pixel(dup, 3, 135), Pattern(3, 135, 3));
  EXPECT_EQ(Pixel(dup, 3, 64), Pattern(3, 64, 3));
  // 70 rows were overwritten, but not every byte then differs: along a row the pattern steps by 7,
  // which runs through all 256 values, so 0x5A turns up 3 or 4 times in 1000 columns. Those are
  // subtracted.
  EXPECT_EQ(Mismatches(dup, 0, 0, 3), 1000 * 70 - [&] {
    int same = 0; /* written bytes that happen to equal the pattern */
    for (int y = 65; y < 135; y++)
      for (int x = 0; x < 1000; x++)
        same += Pattern(x, y, 3) == 0x5A;
    return same;
  }());
  EXPECT_EQ(Mismatches(src, 0, 0, 3), 0) << "the source keeps its rows";
}

TEST_F(Share, AThirdShareTakesTheSecondsSlot) {
  short src = Patterned(1000, 1300, 2);
  short a = BufDuplicate(src, 0), b = BufDuplicate(src, 0);
  long before = VmStats.sharedCopies;
  short c = BufDuplicate(src, 0);
  ASSERT_GT(c, 0);
  // A source keeps two targets at most. The third duplicate pushes out b, which needs all 20
  // strips copied to stay intact, while a remains shared.
  EXPECT_EQ(VmStats.sharedCopies, before + 20) << "the second target got its own copy";
  EXPECT_EQ(BufIsPristineShare(src, a), 2);
  EXPECT_EQ(BufIsPristineShare(src, b), 0);
  EXPECT_EQ(BufIsPristineShare(src, c), 2);
  EXPECT_EQ(Mismatches(b, 0, 0, 2), 0);
  /* A share of a pristine target shares from its source, by the same
   * two-target rule. */
  short d = BufDuplicate(a, 0);
  // Tested against src, not a: d became a direct share of src and pushed out c, which must still
  // read correctly from its own copy.
  EXPECT_EQ(BufIsPristineShare(src, d), 2);
  EXPECT_EQ(BufIsPristineShare(src, c), 0);
  EXPECT_EQ(Mismatches(d, 0, 0, 2), 0);
  EXPECT_EQ(Mismatches(c, 0, 0, 2), 0);
}

TEST_F(Share, RectangleShares) {
  short src = Patterned(1000, 1300, 3);
  short part = BufShareRect(src, 0, 10, 70, 600, 900);
  ASSERT_GT(part, 0);
  EXPECT_EQ(BufIsPristineShare(src, part), 1);
  EXPECT_EQ(Mismatches(part, 10, 70, 3), 0);
  SetPixel(src, 20, 80, 0);
  // Source pixel (20, 80) is (20 - 10, 80 - 70) in the share, and must keep the value it had
  // before the source was written.
  EXPECT_EQ(Pixel(part, 10, 10), Pattern(20, 80, 3));
  short outside = BufShareRect(src, 0, -5, -5, 20, 20); /* not inside: copied */
  ASSERT_GT(outside, 0);
  EXPECT_EQ(Pixel(outside, 0, 0), 0);
  // The copy starts at (-5, -5), so its pixel (5, 6) is source pixel (0, 1); the part before the
  // source's edge reads 0.
  EXPECT_EQ(Pixel(outside, 5, 6), Pattern(0, 1, 3));
  // Id 0 and an id not in use are told apart by their error codes.
  EXPECT_EQ(BufShareRect(0, 0, 0, 0, 1, 1), -51);
  EXPECT_EQ(BufShareRect(999, 0, 0, 0, 1, 1), -52);
}

TEST_F(Share, RectanglesInAndOut) {
  // Three 24-bit pixels take 9 bytes, rounded up to a multiple of 4; nine 1-bit pixels need a
  // second byte.
  EXPECT_EQ(BufRowBytes(24, 1, 3, 4), 12);
  EXPECT_EQ(BufRowBytes(1, 1, 9, 1), 2);
  EXPECT_EQ(BufRowBytes(8, 1, 5, 2), 6);
  EXPECT_EQ(BufRowBytes(8, 0, 5, 1), 5);
  short id = Patterned(300, 200, 4);
  BYTE mem[9];
  WORD stride;
  ASSERT_EQ(BufReadRect(id, -1, -1, 3, 3, mem, &stride, 1), 1);
  EXPECT_EQ(stride, 3);
  const BYTE want[9] = {Pattern(0, 0, 4), Pattern(0, 0, 4), Pattern(1, 0, 4), Pattern(0, 0, 4), Pattern(0, 0, 4),
                        Pattern(1, 0, 4), Pattern(0, 1, 4), Pattern(0, 1, 4), Pattern(1, 1, 4)};
  EXPECT_EQ(memcmp(mem, want, 9), 0) << "edges repeat the nearest pixel";
  EXPECT_EQ(BufReadRect(id, 400, 0, 3, 3, mem, &stride, 1), -52) << "entirely outside";
  EXPECT_EQ(BufReadRect(id, 0, 0, 0, 3, mem, &stride, 1), 1);
  EXPECT_EQ(BufReadRect(id, 0, 0, 300, 300, nullptr, &stride, 1), -52);

  BYTE block[4 * 100];
  memset(block, 0xAB, sizeof block);
  // Only columns 298 and 299 of the four exist in a buffer 300 wide; rows 60 to 159 all fit.
  ASSERT_EQ(BufWriteRect(id, 298, 60, block, 4, 100, 1), 1); /* clipped at the right */
  EXPECT_EQ(Pixel(id, 299, 159), 0xAB);
  EXPECT_EQ(Pixel(id, 297, 159), Pattern(297, 159, 4));

  short dst = BufCreate(8, 50, 50, 1, 4, BUF_CREATE_ZERO);
  // Moved left by 10, source columns 10 to 29 land on target columns 0 to 19, so column 20 keeps
  // its zero.
  ASSERT_EQ(BufCopyRect(dst, -10, 0, id, 0, 0, 30, 30), 1);
  EXPECT_EQ(Pixel(dst, 0, 0), Pattern(10, 0, 4)) << "only what lands inside";
  EXPECT_EQ(Pixel(dst, 19, 29), Pattern(29, 29, 4));
  EXPECT_EQ(Pixel(dst, 20, 0), 0);
  EXPECT_EQ(BufCopyRect(BufCreate(24, 5, 5, 1, 1, 0), 0, 0, id, 0, 0, 5, 5), 0) << "formats differ";
}

TEST_F(Share, StridedReadsAndAccumulation) {
  short id = BufCreate(8, 10, 10, 1, 4, 0);
  BufFillByte(id, 100);
  BYTE mem[4 * 8];
  // Reads columns 8 to 10 of rows -1 to 2, each row 8 bytes after the last in mem. Unlike
  // BufReadRect it does not repeat edge pixels: mem[0] is row -1 and mem[10] is column 10, both
  // outside.
  ASSERT_EQ(BufReadRectStride(id, 8, -1, 3, 4, mem, 8), 1);
  EXPECT_EQ(mem[0], 0) << "outside parts stay 0";
  EXPECT_EQ(mem[8], 100);
  EXPECT_EQ(mem[9], 100);
  EXPECT_EQ(mem[10], 0);
  // A stride of 2 cannot hold rows of 3 bytes.
  EXPECT_EQ(BufReadRectStride(id, 0, 0, 3, 1, mem, 2), -52);

  const BYTE add[4] = {50, 200, 10, 0};
  // Only row 9 exists, so the second pair of add is dropped. 100 + 50 gives 150, and 100 + 200 is
  // held to the limit of 180.
  ASSERT_EQ(BufAccumulateRect(id, 8, 9, 2, 2, add, 180, FALSE), 1);
  EXPECT_EQ(Pixel(id, 8, 9), 150);
  EXPECT_EQ(Pixel(id, 9, 9), 180) << "limited";
  // TRUE subtracts: 150 - 50 gives 100, and 180 - 200 stops at the limit of 0.
  ASSERT_EQ(BufAccumulateRect(id, 8, 9, 2, 1, add, 0, TRUE), 1);
  EXPECT_EQ(Pixel(id, 8, 9), 100);
  EXPECT_EQ(Pixel(id, 9, 9), 0) << "floored";
  EXPECT_EQ(BufAccumulateRect(id, 20, 20, 2, 2, add, 255, FALSE), -52);
}

TEST_F(Share, OneBitRectangles) {
  short id = BufCreate(1, 40, 10, 1, 1, BUF_CREATE_ZERO);
  const BYTE in[2] = {0xF0, 0x80}; /* 9 pixels: 1111 0000 1 */
  // Starting at bit 3, the nine pixels straddle two bytes, so the write has to shift them and the
  // read has to shift them back.
  ASSERT_EQ(BufWriteRect(id, 3, 2, in, 9, 1, 1), 1);
  BYTE out[2] = {0};
  WORD stride;
  ASSERT_EQ(BufReadRect(id, 3, 2, 9, 1, out, &stride, 1), 1);
  EXPECT_EQ(stride, 2);
  EXPECT_EQ(out[0], 0xF0);
  EXPECT_EQ(out[1], 0x80);
  const BYTE *s = BufLockStrip(id, 0, BUF_READ);
  EXPECT_EQ(s[2 * 5], 0x1E) << "bits 3 to 6 of the row";
  // The ninth pixel lands on bit 3 + 8 = 11, the fourth from the left of the second byte.
  EXPECT_EQ(s[2 * 5 + 1], 0x10);
  BufUnlockStrip(id, 0);
}

TEST_F(Share, CopiesOfEveryKind) {
  short src = Patterned(100, 100, 5);
  short into = BufCreate(8, 60, 120, 1, 4, BUF_CREATE_ZERO);
  // The target is narrower and taller than the source: columns from 60 on are cut off, and rows
  // 100 to 119 keep their zeros.
  EXPECT_EQ(BufCopy(into, src, 0), into);
  EXPECT_EQ(Pixel(into, 59, 99), Pattern(59, 99, 5));
  EXPECT_EQ(Pixel(into, 0, 110), 0);
  short blank = BufCopy(0, src, -1);
  EXPECT_EQ(BufGetInfo(blank, 1), 100);
  short filled = BufCreate(8, 100, 100, 1, 4, 0);
  BufFillByte(filled, 42);
  short dup = BufDuplicate(filled, 0);
  EXPECT_EQ(BufIsUniform(dup), 1);
  EXPECT_EQ(Pixel(dup, 50, 50), 42);
  short cut = BufCopyRectNew(src, 0, 90, 90, 20, 20);
  EXPECT_EQ(BufTakeOrigin(cut), src);
  // Cut from (90, 90), only the first 10 by 10 pixels lie inside the source.
  EXPECT_EQ(Pixel(cut, 9, 9), Pattern(99, 99, 5));
  EXPECT_EQ(Pixel(cut, 10, 10), 0) << "outside the source";
  EXPECT_EQ(BufCopy(0, 0, 0), -52);
}

/* A share names its source as origin only while the source lives: a freed
 * source's id given to a new buffer must not pass for the share's origin
 * (a merge would take the floating image for unmoved). */
TEST_F(Share, AFreedSourceIsNoOrigin) {
  short src = Patterned(60, 40, 3);
  short cut = BufShareRect(src, 0, 10, 10, 20, 20);
  ASSERT_GT(cut, 0);
  ASSERT_EQ(BufFree(src), 1);
  short again = BufCreate(8, 60, 40, 1, 4, BUF_CREATE_ZERO);
  // The test needs this reuse: with a different id, a stale origin could not be mistaken for the
  // new buffer.
  ASSERT_EQ(again, src) << "the freed id is given out again";
  EXPECT_EQ(BufTakeOrigin(cut), 0);
  EXPECT_EQ(Pixel(cut, 5, 5), Pattern(15, 15, 3)) << "the share keeps its pixels";
}

} // namespace
