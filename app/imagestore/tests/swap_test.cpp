/* Swap storage and eviction: every strip survives a tiny pool, the swap
 * file is a flat raster other tools read, a damaged read or a full disk
 * loses nothing, and no swap file outlives its run. */
#include "storefixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Swap : public StoreTest {
protected:
  void SetUp() override { Configure(512); } /* 8 blocks */

  /* Writes the pattern into every strip of an 8-bit buffer. */
  static void WritePattern(short id, int seed) {
    short strips = BufGetInfo(id, 7), rps = BufGetInfo(id, 8);
    WORD stride = (WORD)BufGetInfo(id, 10);
    for (short s = 0; s < strips; s++) {
      LPBYTE p = BufLockStrip(id, s, BUF_WRITEONLY);
      ASSERT_EQ(BufLockError(p), 0) << "strip " << s;
      short rows = s == strips - 1 ? BufGetInfo(id, 9) : rps;
      for (int y = 0; y < rows; y++)
        for (int x = 0; x < stride; x++)
          p[y * stride + x] = Pattern(x, s * rps + y, seed);
      BufUnlockStrip(id, s);
    }
  }

  /* Rows whose bytes differ from the pattern. */
  static int BadRows(short id, int seed) {
    short strips = BufGetInfo(id, 7), rps = BufGetInfo(id, 8);
    WORD stride = (WORD)BufGetInfo(id, 10);
    int bad = 0;
    for (short s = 0; s < strips; s++) {
      const BYTE *p = BufLockStrip(id, s, BUF_READ);
      if (BufLockError(p))
        return -1;
      short rows = s == strips - 1 ? BufGetInfo(id, 9) : rps;
      for (int y = 0; y < rows; y++)
        for (int x = 0; x < stride; x++)
          if (p[y * stride + x] != Pattern(x, s * rps + y, seed)) {
            bad++;
            break;
          }
      BufUnlockStrip(id, s);
    }
    return bad;
  }
};

TEST_F(Swap, EveryStripSurvivesATinyPool) {
  short a = BufCreate(8, 1000, 1000, 1, 4, 0); /* 16 strips each */
  short b = BufCreate(8, 1000, 1000, 1, 4, 0);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  WritePattern(a, 1);
  WritePattern(b, 2);
  EXPECT_EQ(BadRows(a, 1), 0);
  EXPECT_EQ(BadRows(b, 2), 0);
  EXPECT_LE(VmPool.inUse, 8);
  EXPECT_GT(VmStats.bytesOut, 0);
  EXPECT_EQ(SwapFiles().size(), 2u);
  BufDestroy(a);
  BufDestroy(b);
  EXPECT_TRUE(SwapFiles().empty()) << "a buffer's swap file goes with it";
}

TEST_F(Swap, TheBufferWithMostOfItselfResidentGivesFirst) {
  TearDown();
  Configure(768); /* 12 blocks */
  short a = BufCreate(8, 1000, 650, 1, 4, 0); /* 10 strips, all resident */
  short b = BufCreate(8, 1000, 650, 1, 4, 0); /* 2 blocks left: swap storage */
  ASSERT_GT(b, 0);
  for (short s = 0; s < 2; s++) {
    BufLockStrip(b, s, BUF_WRITEONLY);
    BufUnlockStrip(b, s);
  }
  EXPECT_EQ(VmFreeBlocks(), 0);
  BufClearAllKeep();
  HGLOBAL got = VmStealBlock(0, FALSE);
  ASSERT_NE(got, 0);
  EXPECT_EQ(BufGetResidentPercent(a, nullptr, nullptr), 60) << "priority 0: four strips go at once";
  EXPECT_EQ(BufGetResidentPercent(b, nullptr, nullptr), 20) << "priority 800";
  EXPECT_EQ(VmFreeBlocks(), 3);
  VmReturnBlock(got, FALSE);

  /* Kept buffers are taken only when nothing else is left. */
  BufSetKeep(b, 1);
  got = VmStealBlock(0, FALSE);
  EXPECT_EQ(BufGetResidentPercent(b, nullptr, nullptr), 20);
  VmReturnBlock(got, FALSE);
}

TEST_F(Swap, IdleStepsWriteDirtyStripsBack) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1); /* only buffers opened for writing */
  for (int y = 0; y < 1000; y++)
    memset(BufNextRow(&c), y, 1000);
  BufCloseRows(&c);
  long long before = VmStats.bytesOut;
  EXPECT_EQ(VmIdleFlush(), 1);
  EXPECT_EQ(VmStats.bytesOut, before + 65000) << "one strip a step";
  EXPECT_EQ(VmIdleFlush(), 1);
  EXPECT_EQ(VmStats.bytesOut, before + 2 * 65000);
}

TEST_F(Swap, PoolGivesBlocksBackOnRequest) {
  TearDown();
  Configure(1280); /* 20 blocks */
  ASSERT_GT(BufCreate(8, 10, 10, 1, 1, 0), 0);
  EXPECT_EQ(VmShrinkPool(), 1);
  EXPECT_EQ(VmPool.blocks, 16);
  EXPECT_EQ(VmShrinkPool(), 1);
  EXPECT_EQ(VmPool.blocks, 12);
  EXPECT_EQ(VmShrinkPool(), 0) << "below 16 blocks the pool stays";
  EXPECT_EQ(VmTrimPool(), 1);
}

TEST_F(Swap, LockedStripsAreNeverEvicted) {
  short a = BufCreate(8, 1000, 1000, 1, 4, 0);
  LPBYTE held[8];
  for (short s = 0; s < 8; s++) {
    held[s] = BufLockStrip(a, s, BUF_WRITEONLY);
    ASSERT_EQ(BufLockError(held[s]), 0);
    memset(held[s], s, 65000);
  }
  /* The pool is full of locked strips: the next one needs a block from
   * outside it, and none of the held ones moves. */
  LPBYTE more = BufLockStrip(a, 8, BUF_WRITEONLY);
  ASSERT_EQ(BufLockError(more), 0);
  memset(more, 8, 65000);
  for (short s = 0; s < 8; s++)
    EXPECT_EQ(held[s][64999], s);
  for (short s = 0; s <= 8; s++)
    BufUnlockStrip(a, s);
}

TEST_F(Swap, PrivateFileIsAFlatRasterOtherToolsRead) {
  if (system("command -v rawtoppm >/dev/null 2>&1") != 0)
    FAIL() << "netpbm's rawtoppm is missing: install netpbm (scripts/deps.sh)";
  const short w = 401, h = 700; /* 24-bit, no padding: 54 rows per strip, 13 strips */
  short id = BufCreate(24, w, h, 1, 1, 0);
  ASSERT_GT(id, 0);
  ASSERT_EQ(BufGetInfo(id, 7), 13);
  WritePattern(id, 3);
  short other = BufCreate(8, 1000, 1000, 1, 4, 0); /* pushes strips out */
  WritePattern(other, 4);
  EXPECT_EQ(BufPrepareExternal(id), 1);
  EXPECT_EQ(BufGetInfo(id, 12), BUF_KIND_EXPORT_FILE);
  char dos[128];
  ASSERT_EQ(BufGetSwapPath(id, dos), 1);
  std::string file = swapLinux_ + "/" + ExactName(swapLinux_, strrchr(dos, '\\') + 1);
  std::string ppm = home_ + "/swap.ppm";
  std::string cmd = "rawtoppm " + std::to_string(w) + " " + std::to_string(h) + " '" + file + "' > '" + ppm +
                    "' 2>/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int pw, ph, maxv;
  in >> magic >> pw >> ph >> maxv;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(pw, w);
  ASSERT_EQ(ph, h);
  std::vector<unsigned char> px((size_t)w * h * 3);
  in.read(reinterpret_cast<char *>(px.data()), (std::streamsize)px.size());
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w * 3; x++)
      bad += px[(size_t)y * w * 3 + x] != Pattern(x, y, 3);
  EXPECT_EQ(bad, 0);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  BufCloseRows(&c);
  EXPECT_EQ(BufGetInfo(id, 12), BUF_KIND_PAGED) << "the next open ends the export";
}

TEST_F(Swap, AShortReadLeavesTheStripSwappedOut) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  WritePattern(id, 5);
  ASSERT_EQ(BufPrepareExternal(id), 1);
  char dos[128];
  BufGetSwapPath(id, dos);
  std::string file = swapLinux_ + "/" + ExactName(swapLinux_, strrchr(dos, '\\') + 1);
  short other = BufCreate(8, 1000, 1000, 1, 4, 0);
  WritePattern(other, 6); /* strip 0 of the first is out now */
  std::filesystem::resize_file(file, 1000);
  const BYTE *p = BufLockStrip(id, 0, BUF_READ);
  EXPECT_EQ(BufLockError(p), -3);
  EXPECT_EQ(BufLockError(BufLockStrip(id, 0, BUF_READWRITE)), -3) << "no garbage handed out later";
  LONG size;
  EXPECT_LT(BufGetResidentPercent(id, &size, nullptr), 100);
}

TEST_F(Swap, AFullDiskKeepsEveryPixel) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  ASSERT_GT(id, 0);
  lv::FilesFailWritesAfter(3 * 65000);
  WritePattern(id, 7);
  EXPECT_EQ(BadRows(id, 7), 0);
  EXPECT_EQ(VmStats.lastSwapError, -4);
  EXPECT_EQ(BufPrepareExternal(id), -4) << "the failure is reported";
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(BufPrepareExternal(id), 1) << "and the buffer stays usable";
  BufClearExternal(id);
  WritePattern(id, 8);
  EXPECT_EQ(BadRows(id, 8), 0);
}

TEST_F(Swap, SwapFileNamesRunOutCleanly) {
  char dir[128];
  lstrcpy(dir, swapDos_.c_str());
  ASSERT_EQ(VmNewSwapFileName(dir, 100), 1);
  std::string first = strrchr(dir, '\\') + 1;
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(first.rfind("~KLX", 0), 0u);
  for (int n = 1; n <= 9999; n++) {
    char name[32];
    snprintf(name, sizeof name, "/~KLX%04d.TMP", n);
    std::ofstream(swapLinux_ + name).put('x');
  }
  lstrcpy(dir, swapDos_.c_str());
  EXPECT_EQ(VmNewSwapFileName(dir, 100), -7) << "every name taken";
  EXPECT_EQ(VmNewSwapFileName(nullptr, 100), -53);
}

TEST_F(Swap, SwapFilesArePrivateAndPassOverPlantedLinks) {
  /* A link planted at the next name must neither be followed nor taken. */
  std::string victim = home_ + "/victim";
  std::ofstream(victim) << "keep";
  char dir[128];
  lstrcpy(dir, swapDos_.c_str());
  ASSERT_EQ(VmNewSwapFileName(dir, 100), 1);
  int n = atoi(strrchr(dir, '\\') + 5);
  char next[32];
  snprintf(next, sizeof next, "/~KLX%04d.TMP", n % 9999 + 1);
  ASSERT_EQ(symlink(victim.c_str(), (swapLinux_ + next).c_str()), 0);
  lstrcpy(dir, swapDos_.c_str());
  ASSERT_EQ(VmNewSwapFileName(dir, 70000), 1);
  EXPECT_STRNE(strrchr(dir, '\\'), next + 1) << "the planted name was passed over";
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  struct stat st;
  ASSERT_EQ(stat((swapLinux_ + "/" + (strrchr(dir, '\\') + 1)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GE((long long)st.st_blocks * 512, 70000) << "reserved at full size, not sparse";
}

TEST_F(Swap, LeftoversOfAKilledRunGoAtTheNextStart) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    short id = BufCreate(8, 1000, 1000, 1, 4, 0);
    _exit(id > 0 && SwapFiles().size() == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(SwapFiles().size(), 1u) << "the killed run left its swap file";
  VmCleanLeftovers();
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(Swap, ARegistryDeletesOnlyTheStoresOwnFiles) {
  /* A forged registry: an entry outside the swap directories, one with a
   * foreign name, and a real leftover. */
  std::string keep1 = home_ + "/~KLX0001.TMP", keep2 = swapLinux_ + "/notes.txt";
  std::string gone = swapLinux_ + "/~KLX0042.TMP", keep3 = swapLinux_ + "/~ABC0042.TMP";
  for (const std::string &f : {keep1, keep2, keep3, gone})
    std::ofstream(f).put('x');
  std::vector<char> reg(16528, 0);
  memcpy(reg.data(), "KORVA", 6);
  reg[6] = 0x24, reg[7] = 0x10, reg[8] = (char)0x91, reg[9] = 0x19;
  const std::string names[] = {"C:" + keep1, swapDos_ + "\\notes.txt", swapDos_ + "\\~ABC0042.TMP",
                               swapDos_ + "\\~KLX0042.TMP"};
  for (int i = 0; i < 4; i++) {
    reg[16 + i] = 1;
    std::string n = names[i];
    for (char &ch : n)
      if (ch == '/')
        ch = '\\';
    memcpy(reg.data() + 144 + 128 * i, n.c_str(), n.size());
  }
  std::ofstream(home_ + "/~KLXREG.DAT", std::ios::binary).write(reg.data(), (std::streamsize)reg.size());
  VmCleanLeftovers();
  EXPECT_TRUE(std::filesystem::exists(keep1));
  EXPECT_TRUE(std::filesystem::exists(keep2));
  EXPECT_TRUE(std::filesystem::exists(keep3)) << "a name of another program's pattern";
  EXPECT_FALSE(std::filesystem::exists(gone));

  /* A damaged header: nothing listed is trusted. */
  std::ofstream(gone).put('x');
  reg[0] = 'X';
  std::ofstream(home_ + "/~KLXREG.DAT", std::ios::binary).write(reg.data(), (std::streamsize)reg.size());
  VmCleanLeftovers();
  EXPECT_TRUE(std::filesystem::exists(gone));
}

TEST_F(Swap, RegistryLayoutAndCleanShutdown) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  ASSERT_GT(id, 0);
  std::ifstream in(home_ + "/~KLXREG.DAT", std::ios::binary);
  std::vector<char> reg((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(reg.size(), 16528u);
  EXPECT_EQ(std::string(reg.data()), "KORVA");
  EXPECT_EQ((BYTE)reg[6] | (BYTE)reg[7] << 8, 0x1024);
  EXPECT_EQ((BYTE)reg[8] | (BYTE)reg[9] << 8, 0x1991);
  EXPECT_EQ(reg[16], 1);
  std::string entry(reg.data() + 144);
  EXPECT_NE(entry.find("~KLX"), std::string::npos);
  BufDestroy(id);
  EXPECT_EQ(VmShutdown(), 1);
  EXPECT_TRUE(SwapFiles().empty());
  VmInit();
}

} // namespace
