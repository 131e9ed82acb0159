#include "internal/memblock.h"
#include "internal/task.h"

#include <dblspace.h>
#include <dpmi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

TEST(GlobalMem, ReAllocKeepsHandleAndContents) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, 0);
  BYTE *p = static_cast<BYTE *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(p[i], 0) << i;
  std::memset(p, 0xAB, 100);
  GlobalUnlock(h);

  struct Step {
    DWORD size;
    UINT flags;
  } steps[] = {{300000, GMEM_MOVEABLE | GMEM_ZEROINIT}, {40, 0}, {70000, GMEM_ZEROINIT}};
  DWORD kept = 100;
  for (const Step &s : steps) {
    ASSERT_EQ(GlobalReAlloc(h, s.size, s.flags), h) << s.size;
    EXPECT_EQ(GlobalSize(h), s.size);
    p = static_cast<BYTE *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    DWORD old = kept < s.size ? kept : s.size;
    for (DWORD i = 0; i < old; ++i)
      ASSERT_EQ(p[i], 0xAB) << s.size << " at " << i;
    for (DWORD i = old; i < s.size; ++i)
      ASSERT_EQ(p[i], 0) << s.size << " at " << i;
    GlobalUnlock(h);
    kept = old;
  }
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMem, LockCountsAndFlags) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE, 64);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DISCARDABLE | GMEM_DDESHARE));
  void *p1 = GlobalLock(h);
  void *p2 = GlobalLock(h);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalFree(h), h) << "a locked block is not freed";
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h)) << "unlocking an unlocked block";
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

  /* A fixed block keeps no count and is always addressable. */
  HGLOBAL f = GlobalAlloc(GPTR, 16);
  void *pf = GlobalLock(f);
  EXPECT_NE(pf, nullptr);
  EXPECT_EQ(GlobalFlags(f), 0u);
  EXPECT_TRUE(GlobalUnlock(f));
  EXPECT_EQ(GlobalFree(f), 0);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMem, FixedAndLockedBlocksGrowOnlyWithMoveable) {
  HGLOBAL f = GlobalAlloc(GMEM_FIXED, 1000);
  void *p = GlobalLock(f);
  EXPECT_EQ(GlobalReAlloc(f, 2000, 0), 0);
  EXPECT_EQ(GlobalSize(f), 1000u) << "a failed reallocation leaves the block alone";
  EXPECT_EQ(GlobalReAlloc(f, 500, 0), f);
  EXPECT_EQ(GlobalLock(f), p) << "shrinking happens in place";
  EXPECT_EQ(GlobalReAlloc(f, 900, 0), f) << "within what was allocated";
  EXPECT_EQ(GlobalReAlloc(f, 5000, GMEM_MOVEABLE), f);
  EXPECT_EQ(GlobalSize(f), 5000u);
  GlobalFree(f);

  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, 1000);
  p = GlobalLock(m);
  EXPECT_EQ(GlobalReAlloc(m, 100000, 0), 0) << "locked: only in place";
  EXPECT_EQ(GlobalLock(m), p);
  GlobalUnlock(m);
  GlobalUnlock(m);
  EXPECT_EQ(GlobalReAlloc(m, 100000, 0), m);
  GlobalFree(m);
}

TEST(GlobalMem, ModifyChangesFlagsOnly) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 32);
  EXPECT_EQ(GlobalReAlloc(h, 999, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalFlags(h), 0u) << "a fixed block cannot be discardable";
  EXPECT_EQ(GlobalSize(h), 32u);
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DISCARDABLE));
  GlobalLock(h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u) << "moveable now, so locks count";
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY), h);
  EXPECT_EQ(GlobalFlags(h), 0u);
  GlobalFree(h);
}

TEST(GlobalMem, Discarding) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 256);
  GlobalLock(h);
  EXPECT_EQ(GlobalDiscard(h), 0) << "locked";
  GlobalUnlock(h);
  EXPECT_EQ(GlobalDiscard(h), h);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DISCARDABLE | GMEM_DISCARDED));
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 128, GMEM_MOVEABLE | GMEM_ZEROINIT), h) << "brought back";
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DISCARDABLE));
  BYTE *p = static_cast<BYTE *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[127], 0);
  GlobalUnlock(h);
  GlobalFree(h);

  HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_EQ(GlobalDiscard(plain), 0) << "not discardable";
  GlobalFree(plain);
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, 0);
  EXPECT_EQ(GlobalFlags(empty), UINT(GMEM_DISCARDED));
  EXPECT_EQ(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalReAlloc(empty, 10, GMEM_MOVEABLE), empty);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalUnlock(empty);
  GlobalFree(empty);
}

TEST(GlobalMem, LargeBlock) {
  const DWORD big = 16u << 20;
  HGLOBAL h = GlobalAlloc(GHND, big);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), big);
  BYTE *p = static_cast<BYTE *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[big - 1], 0);
  p[0] = 1;
  p[big - 1] = 2;
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, big * 2, GMEM_MOVEABLE), h);
  p = static_cast<BYTE *>(GlobalLock(h));
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[big - 1], 2);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMem, HandleFromAddress) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 50);
  BYTE *p = static_cast<BYTE *>(GlobalLock(h));
  EXPECT_EQ(LOWORD(GlobalHandle(p)), h);
  EXPECT_EQ(HIWORD(GlobalHandle(p)), h);
  EXPECT_EQ(GlobalHandle(p + 1), 0u);
  EXPECT_EQ(GlobalHandle(nullptr), 0u);
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), 0u);
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(GlobalHandle(p), 0u) << "freed";
}

/* Thousands of blocks made, freed out of order, moved and discarded: each
 * live block is found by its address and no freed one is. */
TEST(GlobalMem, HandleFromAddressOverManyBlocks) {
  const int n = 6000;
  std::vector<HGLOBAL> blocks(n);
  for (HGLOBAL &h : blocks)
    ASSERT_NE(h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 24), 0);
  for (int i = 0; i < n; i += 3)
    GlobalFree(blocks[i]), blocks[i] = 0;
  for (int i = 1; i < n; i += 7)
    GlobalReAlloc(blocks[i], 4096, GMEM_MOVEABLE);
  for (int i = 2; i < n; i += 11)
    GlobalDiscard(blocks[i]);
  std::vector<BYTE *> freed;
  for (int i = 0; i < n; ++i) {
    if (!blocks[i] || (GlobalFlags(blocks[i]) & GMEM_DISCARDED))
      continue;
    BYTE *p = static_cast<BYTE *>(GlobalLock(blocks[i]));
    GlobalUnlock(blocks[i]);
    EXPECT_EQ(LOWORD(GlobalHandle(p)), blocks[i]) << i;
    if (i % 5 == 0) {
      GlobalFree(blocks[i]);
      blocks[i] = 0;
      freed.push_back(p);
    }
  }
  for (BYTE *p : freed)
    EXPECT_EQ(GlobalHandle(p), 0u);
  for (HGLOBAL h : blocks)
    if (h)
      GlobalFree(h);
}

TEST(GlobalMem, BadHandlesFailQuietly) {
  HLOCAL loc = LocalAlloc(LHND, 10);
  HGLOBAL freed = GlobalAlloc(GHND, 10);
  GlobalFree(freed);
  for (HANDLE bad : {HANDLE(0), HANDLE(5), HANDLE(0xFFFF), freed, loc}) {
    EXPECT_EQ(GlobalLock(bad), nullptr) << bad;
    EXPECT_FALSE(GlobalUnlock(bad)) << bad;
    EXPECT_EQ(GlobalSize(bad), 0u) << bad;
    EXPECT_EQ(GlobalFlags(bad), 0u) << bad;
    EXPECT_EQ(GlobalReAlloc(bad, 10, GMEM_MOVEABLE), 0) << bad;
    EXPECT_EQ(GlobalReAlloc(bad, 0, GMEM_MODIFY), 0) << bad;
    EXPECT_EQ(GlobalFree(bad), bad) << bad;
  }
  EXPECT_EQ(LocalSize(loc), 10u) << "a global call on a local handle leaves it alone";
  LocalFree(loc);
}

TEST(GlobalMem, Hmemcpy) {
  char buf[16] = "abcdefghij";
  hmemcpy(buf + 2, buf, 8);
  EXPECT_STREQ(buf, "ababcdefgh");
  hmemcpy(nullptr, buf, 4);
  hmemcpy(buf, nullptr, 4);
  hmemcpy(buf, "zz", -1);
  EXPECT_STREQ(buf, "ababcdefgh");
}

TEST(LocalMem, BlocksOfTheirOwnKind) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 200);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 0u) << "not a global handle";
  char *p = static_cast<char *>(LocalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[199], 0);
  std::strcpy(p, "kept");
  EXPECT_EQ(LocalFree(h), h) << "locked";
  EXPECT_FALSE(LocalUnlock(h));
  EXPECT_EQ(LocalReAlloc(h, 60000, LMEM_MOVEABLE), h);
  EXPECT_EQ(LocalSize(h), 60000u);
  EXPECT_STREQ(static_cast<char *>(LocalLock(h)), "kept");
  LocalUnlock(h);
  EXPECT_EQ(LocalReAlloc(h, 0, LMEM_MODIFY | LMEM_DISCARDABLE), h);
  EXPECT_EQ(LocalReAlloc(h, 0, LMEM_MOVEABLE), h) << "discarded";
  EXPECT_EQ(LocalLock(h), nullptr);
  EXPECT_EQ(LocalFree(h), 0);
  EXPECT_EQ(LocalFree(h), h);
  EXPECT_EQ(LocalLock(h), nullptr);
}

TEST(DosMem, SelectorAndSegment) {
  DWORD a = GlobalDosAlloc(65504);
  ASSERT_NE(a, 0u);
  HGLOBAL sel = LOWORD(a);
  WORD seg = HIWORD(a);
  EXPECT_GE(seg, 0x1000);
  EXPECT_LE(seg + (65504 + 15) / 16, 0xA000);
  EXPECT_EQ(GlobalSize(sel), 65504u);
  BYTE *p = static_cast<BYTE *>(GlobalLock(sel));
  ASSERT_NE(p, nullptr);
  p[65503] = 7;
  GlobalUnlock(sel);
  EXPECT_EQ(GlobalReAlloc(sel, 100000, GMEM_MOVEABLE), 0) << "DOS blocks keep their place";
  EXPECT_EQ(GlobalFree(sel), sel) << "freed only by GlobalDosFree";

  DWORD b = GlobalDosAlloc(16);
  ASSERT_NE(b, 0u);
  WORD segB = HIWORD(b);
  EXPECT_TRUE(segB >= seg + 4094 || segB + 1 <= seg) << "blocks do not overlap";

  HGLOBAL ordinary = GlobalAlloc(GPTR, 16);
  EXPECT_EQ(GlobalDosFree(ordinary), ordinary);
  GlobalFree(ordinary);
  EXPECT_EQ(GlobalDosFree(sel), 0u);
  EXPECT_EQ(GlobalDosFree(sel), sel);
  EXPECT_EQ(GlobalDosFree(LOWORD(b)), 0u);

  EXPECT_EQ(GlobalDosAlloc(0), 0u);
  EXPECT_EQ(GlobalDosAlloc(600 * 1024), 0u) << "more than DOS memory holds";
  DWORD blocks[9];
  int got = 0;
  for (DWORD &d : blocks)
    got += (d = GlobalDosAlloc(65504)) != 0;
  EXPECT_EQ(got, 9) << "576 KB holds nine transfer buffers";
  EXPECT_EQ(GlobalDosAlloc(65504), 0u);
  for (DWORD d : blocks)
    GlobalDosFree(LOWORD(d));
  a = GlobalDosAlloc(65504);
  EXPECT_NE(a, 0u) << "freed room is reused";
  GlobalDosFree(LOWORD(a));
}

TEST(GlobalMem, TaskEndFreesItsBlocksButNotShared) {
  HGLOBAL own = 0, shared = 0;
  HTASK task = 0;
  std::thread([&] {
    task = lv::CurrentTask()->handle;
    own = GlobalAlloc(GHND, 10);
    shared = GlobalAlloc(GHND | GMEM_DDESHARE, 10);
    GlobalLock(own);
  }).join();
  lv::FreeTaskMemory(task);
  EXPECT_EQ(GlobalSize(own), 0u);
  EXPECT_EQ(GlobalSize(shared), 10u);
  GlobalFree(shared);
}

TEST(SysMem, FreeSpaceAndDpmiRecord) {
  DWORD free = GetFreeSpace(0);
  EXPECT_GT(free, 0u);
  EXPECT_LE(free, 0x7FFFFFFFu);
  EXPECT_GT(GlobalCompact(0), 0u);

  static_assert(sizeof(DPMIFREEMEMINFO) == 48);
  static_assert(offsetof(DPMIFREEMEMINFO, dwTotalPhysicalPages) == 0x18);
  static_assert(offsetof(DPMIFREEMEMINFO, dwPagingFilePages) == 0x20);
  DWORD page = 0;
  ASSERT_TRUE(DpmiGetPageSize(&page));
  EXPECT_EQ(page & (page - 1), 0u) << "a power of two";
  DPMIFREEMEMINFO mi;
  ASSERT_TRUE(DpmiGetFreeMemInfo(&mi));
  EXPECT_GT(mi.dwTotalPhysicalPages, 0u);
  EXPECT_LE(mi.dwTotalFreePages, mi.dwTotalPhysicalPages);
  EXPECT_LE(mi.dwTotalUnlockedPages, mi.dwTotalPhysicalPages);
  EXPECT_LE(uint64_t(mi.dwTotalPhysicalPages) * page, 0x7FFFFFFFu);
  EXPECT_EQ(mi.dwReserved[2], 0xFFFFFFFFu);
  EXPECT_FALSE(DpmiGetFreeMemInfo(nullptr));
  EXPECT_FALSE(DpmiGetPageSize(nullptr));
}

TEST(SysMem, NoDriveIsCompressed) {
  BYTE map = 0xFF;
  ASSERT_TRUE(DblSpaceGetDriveMap(2, &map));
  EXPECT_EQ(map & DBLSPACE_COMPRESSED, 0);
  EXPECT_EQ(map, 2);
  EXPECT_FALSE(DblSpaceGetDriveMap(26, &map));
  EXPECT_FALSE(DblSpaceGetDriveMap(-1, &map));
  EXPECT_FALSE(DblSpaceGetDriveMap(0, nullptr));
}
