/* Swap slots shared between buffers: the shared swap file's slots for
 * small temporary buffers, lazily assigned slots for buffers that can get
 * no file of their own, and the overflow file of small buffers. */
#include "storefixture.h"

#include <cstring>
#include <set>

namespace {

class Slots : public StoreTest {
protected:
  void SetUp() override { Configure(768); } /* 12 blocks */

  static void Write(short id, int seed) { WritePatternRows(id, seed); }
  static int BadRows(short id, int seed) { return BadPatternRows(id, seed); }

  static std::set<LONG> Offsets(short id) {
    BUFHEADER *h = BufLockHdr(id);
    std::set<LONG> out;
    for (short i = 0; i < h->strips; i++)
      out.insert(h->b[i].offset);
    BufUnlockHdr(id);
    return out;
  }

  static long long FileSize(const std::string &dos) { return (long long)std::filesystem::file_size(LinuxPath(dos)); }
};

TEST_F(Slots, SharedFileIsSizedFromTheScreen) {
  ASSERT_GT(VmSharedSwap.file, 0);
  EXPECT_EQ(VmSharedSwap.slots, 64) << "a screen wider than 640 pixels";
  EXPECT_EQ(VmSharedSwap.reserveTarget, 16);
  EXPECT_EQ(VmSharedSwap.reserve, 16);
  EXPECT_EQ(FileSize(VmSharedSwap.path), 64 * 65536);
}

TEST_F(Slots, TemporaryBuffersTakeSharedSlotsThatComeBackWhenFreed) {
  /* 5 strips of 65,000 bytes: at most 327,680 bytes, so shared slots. */
  short a = BufCreateTemp(8, 1000, 300, 1, 4, BUF_CREATE_ZERO);
  ASSERT_GT(a, 0);
  EXPECT_EQ(VmSharedSwap.freeSlots, 59);
  std::set<LONG> first = Offsets(a);
  EXPECT_EQ(first, (std::set<LONG>{0, 65536, 2 * 65536, 3 * 65536, 4 * 65536}));
  Write(a, 1);
  short big = BufCreate(8, 1000, 1000, 1, 4, 0); /* pushes a's strips out */
  Write(big, 2);
  EXPECT_EQ(BadRows(a, 1), 0);
  EXPECT_EQ(BadRows(big, 2), 0);
  BufDestroy(a);
  EXPECT_EQ(VmSharedSwap.freeSlots, 64);
  short b = BufCreateTemp(8, 1000, 300, 1, 4, BUF_CREATE_ZERO);
  EXPECT_EQ(Offsets(b), first) << "the freed slots serve the next buffer";
  /* Larger temporary buffers get files of their own. */
  short c = BufCreateTemp(8, 1000, 400, 1, 4, BUF_CREATE_ZERO);
  EXPECT_EQ(VmSharedSwap.freeSlots, 59);
  BufDestroy(c);
}

TEST_F(Slots, LazySlotsCarryABufferWithoutSwapFiles) {
  TearDown();
  Configure(768, false); /* swap files switched off */
  short a = BufCreate(8, 1000, 520, 1, 4, 0); /* 8 strips, all resident */
  ASSERT_GT(a, 0);
  Write(a, 3);
  BufClearAllKeep();
  ASSERT_EQ(VmResizePool(6, FALSE), 1); /* two strips must leave */
  BUFHEADER *h = BufLockHdr(a);
  EXPECT_TRUE(h->lazySlots);
  BufUnlockHdr(a);
  EXPECT_EQ(VmSharedSwap.reserve, 14);
  EXPECT_EQ(VmSharedSwap.freeSlots, 62);
  EXPECT_EQ(BadRows(a, 3), 0) << "read back through slots taken from the reserve";
  EXPECT_LT(VmSharedSwap.reserve, 16);

  /* With blocks free again the idle step brings the strips home and the
   * reserve fills up. */
  ASSERT_EQ(VmResizePool(12, FALSE), 1);
  EXPECT_EQ(VmRefillSlotReserve(), 1);
  EXPECT_EQ(VmSharedSwap.reserve, 16);
  EXPECT_EQ(VmSharedSwap.freeSlots, 64);
  h = BufLockHdr(a);
  EXPECT_FALSE(h->lazySlots) << "no slot left: the buffer is plain again";
  BufUnlockHdr(a);
  EXPECT_EQ(BadRows(a, 3), 0);
}

TEST_F(Slots, SmallBuffersShareTheOverflowFile) {
  TearDown();
  Configure(512); /* 8 blocks */
  short big = BufCreate(8, 1000, 520, 1, 4, 0); /* every block */
  Write(big, 4);
  short three = BufCreate(8, 1000, 195, 1, 4, 0); /* 3 strips */
  ASSERT_GT(three, 0);
  ASSERT_GT(VmOverflow.file, 0) << "its private file became the overflow file";
  EXPECT_EQ(VmOverflow.usedSlots, 3);
  EXPECT_EQ(VmOverflow.freeSlots, 0);
  EXPECT_EQ(FileSize(VmOverflow.path), 3 * 65536);
  char path[128] = "x";
  BufGetSwapPath(three, path);
  EXPECT_STREQ(path, "") << "the file is the overflow file's, not the buffer's";
  short two = BufCreate(8, 1000, 130, 1, 4, 0); /* 2 strips */
  ASSERT_GT(two, 0);
  EXPECT_EQ(VmOverflow.usedSlots, 5);
  EXPECT_EQ(FileSize(VmOverflow.path), 5 * 65536) << "grown by two slots";
  EXPECT_EQ(SwapFiles().size(), 1u) << "one file for both; the big buffer stays resident";
  Write(three, 5);
  Write(two, 6);
  EXPECT_EQ(BadRows(big, 4), 0);
  EXPECT_EQ(BadRows(three, 5), 0);
  EXPECT_EQ(BadRows(two, 6), 0);
  std::string overflow = VmOverflow.path;
  BufDestroy(three);
  EXPECT_EQ(VmOverflow.usedSlots, 2);
  EXPECT_TRUE(std::filesystem::exists(LinuxPath(overflow)));
  BufDestroy(two);
  EXPECT_EQ(VmOverflow.file, 0);
  EXPECT_FALSE(std::filesystem::exists(LinuxPath(overflow))) << "deleted with its last slot";
}

TEST_F(Slots, AFullDiskKeepsOverflowPixels) {
  TearDown();
  Configure(512);
  short big = BufCreate(8, 1000, 520, 1, 4, 0);
  short three = BufCreate(8, 1000, 195, 1, 4, 0);
  ASSERT_GT(VmOverflow.file, 0);
  Write(big, 7);
  VmStats.lastSwapError = 0;
  lv::FilesFailWritesAfter(65000);
  Write(three, 8);
  EXPECT_EQ(BadRows(big, 7), 0);
  EXPECT_EQ(BadRows(three, 8), 0);
  EXPECT_EQ(VmStats.lastSwapError, -4) << "the disk did fill";
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(BadRows(three, 8), 0);
}

TEST_F(Slots, CleanShutdownLeavesNoSwapFile) {
  std::string shared = VmSharedSwap.path;
  ASSERT_TRUE(std::filesystem::exists(LinuxPath(shared)));
  short a = BufCreate(8, 1000, 1000, 1, 4, 0);
  ASSERT_GT(a, 0);
  BufDestroy(a);
  EXPECT_EQ(VmShutdown(), 1);
  EXPECT_FALSE(std::filesystem::exists(LinuxPath(shared)));
  for (const auto &e : std::filesystem::directory_iterator(swapLinux_))
    EXPECT_NE(e.path().filename().string().rfind("~KLX", 0), 0u) << e.path();
  VmInit();
}

} // namespace
