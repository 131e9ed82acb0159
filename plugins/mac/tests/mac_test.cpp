/* MacPaint through fio against netpbm. ImageMagick's MacPaint reader is
 * not used as a reference: it misreads literal packets that macptopbm
 * reads. Pictures are compared whole (EXPECT_TRUE), as a 1.2 MB dump
 * helps nobody. */
#include "fiohost.h"
#include "kmisc.h"
#include "toolrun.h"

#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

/* A picture by pbmtomacp (version 0, so found by probing its rows). */
void MakeSources(const std::string &dir) {
  ASSERT_EQ(RunTool({"convert", "-size", "300x200", "pattern:checkerboard", "-fill", "black", "-draw",
                     "circle 150,100 150,40", "-threshold", "50%", dir + "/src.pbm"})
                .status,
            0);
  RunResult r = RunTool({"pbmtomacp", dir + "/src.pbm"});
  ASSERT_EQ(r.status, 0) << r.err;
  WriteBytes(dir + "/bare.mac", r.out);
}

std::string Netpbm(const std::string &mac) {
  RunResult r = RunTool({"macptopbm", mac});
  EXPECT_EQ(r.status, 0) << r.err;
  WriteBytes(mac + ".ref.pbm", r.out);
  return MagickRgb(mac + ".ref.pbm");
}

/* A MacBinary header of a PNTG file around the bare picture. */
std::string MacBinary(const std::string &bare) {
  std::string h(128, '\0');
  h[1] = 5;
  h.replace(2, 5, "PAINT");
  h.replace(65, 8, "PNTGMPNT");
  size_t n = bare.size();
  h[83] = (char)(n >> 24), h[84] = (char)(n >> 16), h[85] = (char)(n >> 8), h[86] = (char)n;
  return h + bare;
}

TEST(MacRead, BareAndMacBinaryFilesMatchMacptopbm) {
  if (!NeedTool("convert") || !NeedTool("pbmtomacp") || !NeedTool("macptopbm"))
    return;
  std::string dir = ScratchDir("mac_read");
  MakeSources(dir);
  std::string bare = ReadBytes(dir + "/bare.mac"), version2 = bare;
  version2[3] = 2;
  WriteBytes(dir + "/v2.mac", version2);
  WriteBytes(dir + "/wrapped.mac", MacBinary(bare));
  std::string want = Netpbm(dir + "/bare.mac");
  for (const char *name : {"bare.mac", "v2.mac", "wrapped.mac"}) {
    SCOPED_TRACE(name);
    RunResult read = RunTool({FioPath(), "read", dir + "/" + name, dir + "/out.pbm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(MagickRgb(dir + "/out.pbm") == want);
  }
  EXPECT_TRUE(Netpbm(dir + "/wrapped.mac") == want);
}

TEST(MacWrite, SmallImagesSitTopLeftAndLargeOnesArePicked) {
  if (!NeedTool("convert") || !NeedTool("macptopbm"))
    return;
  std::string dir = ScratchDir("mac_write");
  MakeSources(dir);
  ASSERT_EQ(RunTool({"convert", "-size", "1152x1440", "pattern:gray50", "-fill", "black", "-draw", "rectangle 100,100 900,300",
                     "-threshold", "50%", dir + "/big.pbm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.pbm", "-background", "white", "-extent", "576x720", dir + "/src.want.pbm"})
                .status,
            0);
  /* Every second column and row of the large one: MulDiv(j, 1152, 576) is 2j. */
  std::string big = MagickRgb(dir + "/big.pbm"), picked;
  for (int y = 0; y < 720; y++)
    for (int x = 0; x < 576; x++)
      picked += big.substr(((size_t)(2 * y) * 1152 + 2 * x) * 3, 3);
  struct Case {
    const char *source;
    std::string want;
  } cases[] = {{"src.pbm", MagickRgb(dir + "/src.want.pbm")}, {"big.pbm", picked}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    RunResult w = RunTool({FioPath(), "write", dir + "/" + c.source, dir + "/out.mac"});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(ReadBytes(dir + "/out.mac").substr(0, 4), std::string("\0\0\0\2", 4));
    EXPECT_TRUE(Netpbm(dir + "/out.mac") == c.want);
    ASSERT_EQ(RunTool({FioPath(), "read", dir + "/out.mac", dir + "/back.pbm"}).status, 0);
    EXPECT_TRUE(MagickRgb(dir + "/back.pbm") == c.want);
  }
}

TEST(MacRead, DamagedRowsGetTheReadError) {
  if (!NeedTool("pbmtomacp"))
    return;
  std::string dir = ScratchDir("mac_damaged");
  MakeSources(dir);
  std::string bare = ReadBytes(dir + "/bare.mac");
  std::string v2 = bare;
  v2[3] = 2;
  std::string runPastRow = v2;
  runPastRow.replace(512, 4, "\x81\x00\x81\x00", 4); /* two runs of 128 in a 72-byte row */
  std::string noise(4000, '\x55');
  struct Case {
    const char *name;
    std::string bytes;
    const char *text;
  } cases[] = {
      {"data end inside the rows", v2.substr(0, 900), "File reading error. [712-2-"},
      {"data end at a row start", v2.substr(0, 512), "File reading error. [712-2-3/7021]"},
      {"a run past the row's end", runPastRow, "File reading error. [712-2-4/7021]"},
      {"no mark, rows do not unpack", std::string(4, '\0') + noise, "Unknown file format."},
      {"too large for a bare file", std::string(4, '\0') + bare.substr(4) + std::string(60000, '\0'), "Unknown file format."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.mac", c.bytes);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.mac", dir + "/out.pbm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* A host that records what the writer asks for and can stop at a call. */
struct AskedRow {
  WORD row, flags;
};
std::vector<AskedRow> gAsked;
size_t gStopAt;
LPBYTE FAR *gStopWith;
BYTE gRowPixels[1152 / 8];
LPBYTE gRowPointer[1] = {gRowPixels};

LPBYTE FAR *CALLBACK RecordingHost(LPFILEREQUEST, WORD x, WORD y, WORD, WORD rows, WORD flags, short channel,
                                   DWORD mask) {
  EXPECT_EQ(x, 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(channel, -1);
  EXPECT_EQ(mask, FIO_CH_COLOR);
  gAsked.push_back({y, flags});
  return gAsked.size() == gStopAt ? gStopWith : gRowPointer;
}

TEST(MacWrite, RowsAreAskedInOrderAndAStoppingHostEndsTheWrite) {
  HINSTANCE lib = LoadLibrary(lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/KF2MAC.FIO").c_str());
  ASSERT_GE(lib, 32);
  auto write = (KFFILEWRITEPROC)GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_FILEWRITE));
  ASSERT_NE(write, nullptr);
  std::string file = lv::LinuxToDos(ScratchDir("mac_host") + "/out.mac");
  struct Case {
    const char *name;
    WORD width, height;
    size_t stopAt;
    LPBYTE FAR *stopWith;
    short result;
    size_t asked;
    const char *report;
  } cases[] = {
      {"small: rows 0 to 299, none the last", 400, 300, 0, nullptr, 1, 300, nullptr},
      {"large: every second row, the last flagged", 1152, 1440, 0, nullptr, 1, 720, nullptr},
      {"the host cancels", 400, 300, 10, FIO_WRITE_CANCELLED, -1, 10, nullptr},
      {"the host fails", 1152, 1440, 700, FIO_WRITE_FAILED, 0, 700, "[713-3-90/7015]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gAsked.clear();
    gStopAt = c.stopAt;
    gStopWith = c.stopWith;
    HGLOBAL fd = GlobalAlloc(GHND, FILEDATA_SIZE);
    LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
    p->Image = {1, c.width, c.height, 720000, 720000, FIO_BW, 0};
    GlobalUnlock(fd);
    FILEREQUEST rq = {};
    rq.Main = 1;
    rq.Width = c.width;
    rq.Height = c.height;
    rq.Channels = FIO_CH_COLOR;
    KXERRSETERRSTRING(1, 2, 3, 4, "stale");
    HFILE f = _lcreat(file.c_str(), 0);
    EXPECT_EQ(write(f, fd, &rq, RecordingHost), c.result);
    _lclose(f);
    ASSERT_EQ(gAsked.size(), c.asked);
    int step = c.height > 720 ? 2 : 1;
    for (size_t i = 0; i < gAsked.size(); i++) {
      ASSERT_EQ(gAsked[i].row, i * step) << i;
      WORD flags = FIO_ROW_MAIN | (i == 0 ? FIO_ROW_FIRST : 0) | (i == 719 ? FIO_ROW_LAST : 0);
      ASSERT_EQ(gAsked[i].flags, flags) << i;
    }
    EXPECT_EQ(FioErrInfoText().find(c.report ? c.report : "stale") != std::string::npos, true) << FioErrInfoText();
    GlobalFree(fd);
  }
  FreeLibrary(lib);
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(MacRead, CutCopiesAreReported) {
  if (!NeedTool("convert") || !NeedTool("pbmtomacp"))
    return;
  std::string dir = ScratchDir("mac_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-threshold", "50%", dir + "/src.pbm"}).status, 0);
  ASSERT_EQ(RunTool({"sh", "-c", "pbmtomacp " + dir + "/src.pbm > " + dir + "/in.mac"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.mac", 512);
}

} // namespace
