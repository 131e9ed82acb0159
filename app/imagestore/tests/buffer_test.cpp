/* Buffers: geometry, the pool and its settings, the lazy fill and uniform
 * buffers. */
#include "storefixture.h"

#include "internal/handles.h"

#include <cstring>

namespace {

class Buffers : public StoreTest {
protected:
  void SetUp() override { Configure(1024); }
};

struct Geometry {
  short bits, width, height, align;
  short result;      /* 1 made, else the error */
  short rowsPerStrip, strips, rowsLast;
  WORD stride, stripBytes;
};

TEST_F(Buffers, GeometryFollowsTheLimits) {
  const Geometry cases[] = {
      {8, 1000, 1000, 4, 1, 65, 16, 25, 1000, 65000},
      {24, 16384, 10, 4, -35, 0, 0, 0, 0, 0},
      {24, 16383, 3, 4, 1, 1, 3, 1, 49152, 49152},
      {1, 8, 32767, 1, 1, 8000, 5, 767, 1, 8000},
      {8, 32767, 2, 1, 1, 1, 2, 1, 32767, 32767},
      {8, -1, 2, 1, -35, 0, 0, 0, 0, 0},
      {32, 16384, 1, 1, -35, 0, 0, 0, 0, 0},
      {8, 32767, 8193, 1, -29, 0, 0, 0, 0, 0},
      {8, 32767, 8192, 1, -78, 0, 0, 0, 0, 0}, /* swap files over VMMaxSizeInK */
      {8, 3, 10, 4, 1, 10, 1, 10, 4, 40}, /* fewer rows than a strip holds */
      {24, 3, 1, 2, 1, 1, 1, 1, 10, 10},
  };
  for (const Geometry &g : cases) {
    SCOPED_TRACE(testing::Message() << g.bits << " bits " << g.width << " x " << g.height);
    short id = BufCreate(g.bits, g.width, g.height, 1, g.align, BUF_CREATE_ZERO);
    if (g.result != 1) {
      EXPECT_EQ(id, g.result);
      continue;
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(BufGetInfo(id, 8), g.rowsPerStrip);
    EXPECT_EQ(BufGetInfo(id, 7), g.strips);
    EXPECT_EQ(BufGetInfo(id, 9), g.rowsLast);
    EXPECT_EQ((WORD)BufGetInfo(id, 10), g.stride);
    EXPECT_EQ((WORD)BufGetInfo(id, 5), g.stripBytes);
    EXPECT_EQ((WORD)BufGetInfo(id, 6), g.stripBytes);
    EXPECT_EQ(BufGetInfo(id, 13), 0);
    EXPECT_EQ(BufGetInfo(id, 14), -52);
    BufDestroy(id);
  }
  EXPECT_EQ(BufGetInfo(999, 0), -52);
}

TEST_F(Buffers, PoolSizeComesFromImgMemSize) {
  TearDown();
  Configure(100); /* 2 blocks, below the smallest pool */
  EXPECT_EQ(BufCreate(8, 10, 10, 1, 1, 0), -1);
  Ini("ImgMemSize", "512");
  Reload();
  short id = BufCreate(8, 10, 10, 1, 1, 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(VmPool.blocks, 8);

  char ini[260], text[32];
  VmGetIniPath(ini);
  EXPECT_EQ(VmResizePool(8, FALSE), 1) << "the same size";
  EXPECT_EQ(VmResizePool(0, FALSE), 0);
  EXPECT_EQ(VmPool.blocks, 8);
  EXPECT_EQ(VmResizePool(12, FALSE), 1);
  EXPECT_EQ(VmPool.blocks, 12);
  GetPrivateProfileString("VirMem", "ImgMemSize", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "768");
  EXPECT_EQ(VmResizePoolKb(300, FALSE), 1);
  EXPECT_EQ(VmPool.blocks, 5);
  EXPECT_EQ(VmPool.inUse, 1) << "the buffer keeps its block";
  GetPrivateProfileString("VirMem", "ImgMemSize", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "320");
}

TEST_F(Buffers, ShrinkingEvictsResidentStrips) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0); /* 16 strips in a 16-block pool */
  ASSERT_GT(id, 0);
  EXPECT_EQ(VmFreeBlocks(), 0);
  for (short s = 0; s < 16; s++) {
    LPBYTE p = BufLockStrip(id, s, BUF_WRITEONLY);
    ASSERT_EQ(BufLockError(p), 0);
    memset(p, s + 1, 65000);
    BufUnlockStrip(id, s);
  }
  EXPECT_EQ(VmResizePool(10, FALSE), 1);
  EXPECT_EQ(VmPool.blocks, 10);
  for (short s = 0; s < 16; s++) {
    const BYTE *p = BufLockStrip(id, s, BUF_READ);
    ASSERT_EQ(BufLockError(p), 0);
    EXPECT_EQ(p[0], s + 1);
    EXPECT_EQ(p[s == 15 ? 24999 : 64999], s + 1) << "the last strip holds 25 rows";
    BufUnlockStrip(id, s);
  }
}

TEST_F(Buffers, EstimateIsAMultipleOf64KAndAtLeast512K) {
  LONG e = VmEstimatePool();
  EXPECT_EQ(e % 65536, 0);
  EXPECT_GE(e, 8 * 65536);
  EXPECT_EQ(VmMemoryFit(1), 1);
  EXPECT_EQ(VmMemoryFit(1L << 30), 0);
}

TEST_F(Buffers, SettingsReadAndWrite) {
  Ini("VMMaxSizeInK", "0");
  Ini("VM2", "*C:\\SOMEWHERE");
  Ini("MinDisk", "2");
  Reload();
  BOOL enable, limit;
  DWORD maxK;
  VmGetSettings(&enable, &limit, &maxK);
  EXPECT_TRUE(enable);
  EXPECT_TRUE(limit);
  EXPECT_EQ(maxK, 102400u);
  EXPECT_EQ(VmConfig.minDisk, 2048u);
  char dirs[4 * 128];
  EXPECT_EQ(VmSwapDirs(2, dirs), 1);
  EXPECT_STREQ(dirs + 2 * 128, "") << "switched off";
  EXPECT_STRNE(dirs, "");
  EXPECT_EQ(VmSwapDirs(3, dirs), -52);

  EXPECT_EQ(VmSaveSettings(FALSE, TRUE, 2048), 1);
  char ini[260], text[32];
  VmGetIniPath(ini);
  GetPrivateProfileString("VirMem", "EnableVM", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "0");
  GetPrivateProfileString("VirMem", "VMMaxSizeInK", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "2048");
  VmWriteSwapDir("", 3);
  GetPrivateProfileString("VirMem", "VM3", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "*");
}

/* A new pool has its full size at once and takes each block from the
 * system when it is first handed out; when the system has no block left
 * for it, the pool keeps the blocks it has and strips go to swap. */
TEST_F(Buffers, PoolTakesItsBlocksOnFirstUse) {
  int handles = lv::HandleCount();
  ASSERT_EQ(VmPoolCreate(), 1);
  EXPECT_EQ(VmPool.blocks, 16);
  EXPECT_EQ(VmFreeBlocks(), 16) << "the free-memory figure counts every block";
  EXPECT_EQ(lv::HandleCount() - handles, 2) << "the table and the first block only";

  short id = BufCreate(8, 1000, 1000, 1, 4, 0); /* 16 strips */
  ASSERT_GT(id, 0);
  EXPECT_EQ(VmFreeBlocks(), 0);
  EXPECT_EQ(lv::HandleCount() - handles, 2 + 15 + 3) << "every block made, and the buffer's tables";
  BufDestroy(id);
  EXPECT_EQ(VmFreeBlocks(), 16);
  EXPECT_EQ(VmResizePool(10, FALSE), 1) << "unmade and made blocks alike can go";
  EXPECT_EQ(VmPool.blocks, 10);
  TearDown();

  /* Each handle the creation of a four-strip buffer asks for, refused in
   * turn: the creation fails cleanly or the buffer keeps every row. */
  bool dropped = false;
  for (int n = 1; n <= 8; n++) {
    SCOPED_TRACE(n);
    Configure(1024);
    ASSERT_EQ(VmPoolCreate(), 1);
    lv::HandleFailNew(n);
    id = BufCreate(8, 1000, 260, 1, 4, 0);
    lv::HandleFailNew(0);
    if (id <= 0) {
      TearDown();
      continue;
    }
    dropped = dropped || VmPool.blocks < 16;
    EXPECT_TRUE(VmPool.blocks == 16 || VmPool.blocks < 4) << "the pool is the blocks it got";
    for (short s = 0; s < 4; s++) {
      LPBYTE p = BufLockStrip(id, s, BUF_WRITEONLY);
      ASSERT_EQ(BufLockError(p), 0);
      memset(p, s + 1, 65000);
      BufUnlockStrip(id, s);
    }
    for (short s = 0; s < 4; s++) {
      const BYTE *p = BufLockStrip(id, s, BUF_READ);
      ASSERT_EQ(BufLockError(p), 0);
      EXPECT_EQ(p[0], s + 1);
      EXPECT_EQ(p[s == 3 ? 4999 : 64999], s + 1);
      BufUnlockStrip(id, s);
    }
    TearDown();
  }
  EXPECT_TRUE(dropped) << "one refusal fell on a block";
}

TEST_F(Buffers, LazyFillCostsNoBlocks) {
  short id = BufCreate(8, 1000, 1000, 1, 4, BUF_CREATE_ZERO);
  ASSERT_GT(id, 0);
  EXPECT_EQ(BufIsUniform(id), 1);
  long inUse = VmPool.inUse;
  EXPECT_EQ(inUse, 0) << "a filled buffer with swap storage holds no block";
  const BYTE *first = BufLockStrip(id, 0, BUF_READ);
  const BYTE *other = BufLockStrip(id, 15, BUF_READ);
  EXPECT_EQ(first, other) << "every fill-equal strip reads the fill strip";
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[64999], 0);
  BufUnlockStrip(id, 0);
  BufUnlockStrip(id, 15);

  BYTE v = 9;
  EXPECT_EQ(BufFill(id, &v), 1);
  LPBYTE w = BufLockStrip(id, 3, BUF_READWRITE);
  EXPECT_EQ(w[100], 9) << "a write lock copies the fill in";
  w[100] = 1;
  BufUnlockStrip(id, 3);
  EXPECT_EQ(BufIsUniform(id), 0);
  BYTE got = 0;
  EXPECT_EQ(BufGetUniformValue(id, &got), 0);

  short bits = BufCreate(1, 100, 10, 1, 1, 0);
  BYTE one = 1;
  EXPECT_EQ(BufFill(bits, &one), 1);
  EXPECT_EQ(one, 1);
  const BYTE *b = BufLockStrip(bits, 0, BUF_READ);
  EXPECT_EQ(b[0], 0xFF);
  BufUnlockStrip(bits, 0);
}

TEST_F(Buffers, UniformBuffersKeepTheirWrites) {
  short id = BufCreate(24, 500, 300, 1, 4, BUF_CREATE_UNIFORM);
  ASSERT_GT(id, 0);
  EXPECT_EQ(BufGetInfo(id, 12), BUF_KIND_UNIFORM);
  BYTE v[3] = {7, 7, 7};
  EXPECT_EQ(BufUniformColor(id, 0, v), 1);
  BYTE got[3] = {0};
  EXPECT_EQ(BufGetUniformValue(id, got), 1);
  EXPECT_EQ(got[1], 7);
  short strips = BufGetInfo(id, 7);
  for (short s = 0; s < strips; s++) {
    const BYTE *p = BufLockStrip(id, s, BUF_READ);
    ASSERT_EQ(BufLockError(p), 0);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1499], 7);
    BufUnlockStrip(id, s);
  }
  EXPECT_EQ(BufUniformColor(id, 2, v), -52);
  EXPECT_EQ(BufUniformColor(id, 1, nullptr), -52);

  /* A write lock turns the buffer into a paged one so that writes stay. */
  LPBYTE p = BufLockStrip(id, 1, BUF_READWRITE);
  ASSERT_EQ(BufLockError(p), 0);
  EXPECT_EQ(p[5], 7);
  p[5] = 200;
  BufUnlockStrip(id, 1);
  EXPECT_EQ(BufGetInfo(id, 12), BUF_KIND_PAGED);
  const BYTE *q = BufLockStrip(id, 1, BUF_READ);
  EXPECT_EQ(q[5], 200);
  EXPECT_EQ(q[6], 7);
  BufUnlockStrip(id, 1);
  q = BufLockStrip(id, 0, BUF_READ);
  EXPECT_EQ(q[5], 7);
  BufUnlockStrip(id, 0);
}

TEST_F(Buffers, AccessorsAndStamps) {
  short id = BufCreate(24, 10, 20, 1, 4, 0);
  short w, h, bpp;
  EXPECT_EQ(BufGetSize(id, &w, &h, &bpp), 1);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(bpp, 3);
  EXPECT_EQ(BufGetDataSize(id), 20 * 32);
  WORD tag = 5, back = 0;
  EXPECT_EQ(BufTag(id, 1, &tag), 1);
  EXPECT_EQ(BufTag(id, 2, &back), 1);
  EXPECT_EQ(back, 5);
  EXPECT_EQ(BufTag(id, 3, &back), -52);
  LONG stamp = BufGetStamp(id);
  EXPECT_EQ(BufStampChanged(id, HIWORD(stamp), LOWORD(stamp)), 0);
  BufUnlockStrip(id, 0);
  BufLockStrip(id, 0, BUF_READWRITE);
  BufUnlockStrip(id, 0);
  EXPECT_EQ(BufStampChanged(id, HIWORD(stamp), LOWORD(stamp)), 1);
  EXPECT_EQ(BufSameFormat(id, BufCreate(24, 1, 1, 1, 1, 0)), 1);
  EXPECT_EQ(BufSameFormat(id, BufCreate(8, 1, 1, 1, 1, 0)), 0);
  WORD hdr[14];
  EXPECT_EQ(BufGetHeader(id, hdr), 1);
  EXPECT_EQ(hdr[1], 10);
  EXPECT_EQ(hdr[13], 0);
}

} // namespace
