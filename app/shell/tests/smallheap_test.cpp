/* The small-block heap: layout, growth steps, refusal, freeing. */
#include "shellfixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Heap = ShellTest;

DWORD HeapSize() {
  DWORD size, freeBytes;
  AppHeapGetInfo(&size, &freeBytes);
  return size;
}

DWORD FreeBytes() {
  DWORD size, freeBytes;
  AppHeapGetInfo(&size, &freeBytes);
  return freeBytes;
}

TEST_F(Heap, AllocationsFollowEachOtherBehindTheirHeaders) {
  BYTE *a = (BYTE *)AppHeapAlloc(10);
  BYTE *b = (BYTE *)AppHeapAlloc(10);
  ASSERT_NE(a, nullptr);
  // 14 is the 10 bytes asked for plus a 4-byte header; sizes are not rounded up.
  EXPECT_EQ(b, a + 14);
  EXPECT_EQ(a[-4] | a[-3] << 8, 1); /* in use */
  EXPECT_EQ(a[-2] | a[-1] << 8, 10); /* size asked for */
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(HeapSize(), 16384u);
  // Two blocks of 10 + 4 bytes make the 28.
  EXPECT_EQ(FreeBytes(), 16384u - 28);
}

/* Each case fills the heap to used bytes, then asks for request more. */
struct GrowthCase {
  DWORD used;
  WORD request;
  DWORD size; /* heap size afterwards; 0: the request is refused */
};

TEST_F(Heap, GrowsInThreeStepsAndRefusesBeyond) {
  const GrowthCase cases[] = {
      {16370, 20, 32768},
      {16380, 0, 16384},      /* the header fits exactly */
      {16380, 1, 32768},
      {32764, 0, 32768},
      {32764, 5, 48000},
      {47996, 5, 65535},
      {16384, 32000, 65535},  /* 16,384 + 32,000 + 4 is above 48,000 */
      {16384, 49147, 65535},  /* 16,384 + 49,147 + 4 = 65,535 */
      {16384, 49148, 0},      /* 65,536 */
      {65531, 0, 65535},
      {65531, 1, 0},
      {16384, 65535, 0},
  };
  for (const GrowthCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.used << " + " << c.request);
    // Each case starts without a heap, so growth begins again from 16,384.
    AppHeapRelease();
    DWORD left = c.used;
    while (left >= 4) {
      // Each filler block costs its size plus 4. For 16,370 used, the first takes 16,004 and the
      // second 362 + 4, which leaves exactly 0. Blocks of at most 16,000 let the heap grow step by
      // step during the filling.
      WORD n = (WORD)std::min<DWORD>(left - 4, 16000);
      ASSERT_NE(AppHeapAlloc(n), nullptr);
      left -= n + 4u;
    }
    ASSERT_EQ(left, 0u);
    DWORD sizeBefore = HeapSize(), freeBefore = FreeBytes();
    void *p = AppHeapAlloc(c.request);
    if (c.size) {
      EXPECT_NE(p, nullptr);
      EXPECT_EQ(HeapSize(), c.size);
      // For the first case this is 32,768 - 16,370 - 20 - 4 = 16,374 bytes.
      EXPECT_EQ(FreeBytes(), c.size - c.used - c.request - 4);
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(HeapSize(), sizeBefore);
      EXPECT_EQ(FreeBytes(), freeBefore);
    }
  }
}

TEST_F(Heap, GrowthNeverMovesWhatWasHandedOut) {
  char *first = (char *)AppHeapAlloc(100);
  ASSERT_NE(first, nullptr);
  std::strcpy(first, "kept across growth");
  std::vector<char *> later;
  std::vector<DWORD> sizes = {HeapSize()};
  // The first block uses 104 bytes and each later one 8,004. The second later block ends at
  // 16,112, the third forces 32,768, the fifth ends at 40,124 and forces 48,000, and the sixth
  // would end at 48,128 and forces 65,535.
  while (HeapSize() < 65535) {
    later.push_back((char *)AppHeapAlloc(8000));
    if (HeapSize() != sizes.back())
      sizes.push_back(HeapSize());
  }
  EXPECT_EQ(sizes, (std::vector<DWORD>{16384, 32768, 48000, 65535}));
  EXPECT_STREQ(first, "kept across growth");
  EXPECT_EQ(later.front(), first + 104);
  std::memset(later.back(), 0x5A, 8000); /* the last block is really there */
}

TEST_F(Heap, FreeingTakesBackOnlyTheLastAllocation) {
  BYTE *a = (BYTE *)AppHeapAlloc(10);
  BYTE *b = (BYTE *)AppHeapAlloc(20);
  DWORD freeAll = FreeBytes();
  EXPECT_EQ(AppHeapFree(b), 1);
  EXPECT_EQ(FreeBytes(), freeAll + 24);
  // The first call already moved the end of the used space back to before b, so b is no longer an
  // issued block.
  EXPECT_EQ(AppHeapFree(b), 0); /* twice */
  BYTE *c = (BYTE *)AppHeapAlloc(20);
  EXPECT_EQ(c, b);
  EXPECT_EQ(AppHeapFree(a), 1); /* marked free, its space stays used */
  EXPECT_EQ(a[-4] | a[-3] << 8, 0);
  EXPECT_EQ(FreeBytes(), freeAll);
  // The new block goes behind c, although the 10 bytes freed at a would have been large enough.
  EXPECT_EQ(AppHeapAlloc(10), c + 20 + 4);
}

TEST_F(Heap, PointersItDidNotIssueAreRefusedUntouched) {
  BYTE *a = (BYTE *)AppHeapAlloc(10);
  BYTE *b = (BYTE *)AppHeapAlloc(10);
  std::memset(a, 0x11, 10);
  BYTE outside[8] = {1, 0, 1, 0, 9, 9, 9, 9};
  // These point inside block a, into b's header, just past the last block, and outside the heap.
  // The bytes before outside + 4 imitate a header, in use with size 1, so a plausible header alone
  // must not be enough.
  BYTE *const refused[] = {a + 1, a + 9, b - 2, b + 10, outside + 4, nullptr};
  for (BYTE *p : refused) {
    SCOPED_TRACE(testing::Message() << (void *)p);
    EXPECT_EQ(AppHeapFree(p), 0);
  }
  EXPECT_EQ(outside[0], 1);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(a[i], 0x11);
  EXPECT_EQ(b[-4], 1);
  EXPECT_EQ(AppHeapFree(b), 1);
}

TEST_F(Heap, FreeWithoutAHeapSucceeds) {
  BYTE x = 0;
  EXPECT_EQ(AppHeapFree(&x), 1);
  // The free did not create a heap either: its size is still reported as 0.
  EXPECT_EQ(HeapSize(), 0u);
}

} // namespace
