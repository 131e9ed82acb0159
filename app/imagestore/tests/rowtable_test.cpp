/* Whole-buffer row tables, resident buffers and kept row ranges, planar
 * strips, painting's reuse of a buffer's own blocks, and the small
 * services of the store. */
#include "storefixture.h"

#include <dpmi.h>
#include "appinstance.h"
#include "appmodule.h"
#include "msgbox.h"
#include "standins.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Resident : public StoreTest {
protected:
  void SetUp() override { Configure(1024); } /* 16 blocks */

  static short Strips(short id) { return BufGetInfo(id, 7); }

  static void Write(short id, int seed) { WritePatternRows(id, seed); }
  static int BadRows(short id, int seed) { return BadPatternRows(id, seed); }
};

TEST_F(Resident, RowTableGivesEveryRowWithoutLocks) {
  short id = BufCreate(8, 1000, 520, 1, 4, 0); /* 8 strips, resident */
  Write(id, 1);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  EXPECT_TRUE(c.rowTable);
  LPBYTE *table = BufGetRowTable(id, &c);
  ASSERT_NE(table, nullptr);
  for (short y = 0; y < 520; y++) {
    LPBYTE row = BufNextRow(&c);
    ASSERT_EQ(row, table[y]);
    ASSERT_EQ(row[17], Pattern(17, y, 1));
  }
  BUFHEADER *h = BufLockHdr(id);
  EXPECT_EQ(h->locked, 0) << "no strip lock taken";
  BufUnlockHdr(id);
  BufCloseRows(&c);

  ROWWINDOW w;
  ASSERT_EQ(BufOpenRect(id, 0, 3, BUF_READ, &w), 1);
  EXPECT_TRUE(w.rowTable);
  LPBYTE rows[3];
  ASSERT_EQ(BufGetRowPtrs(&w, -1, rows), 1);
  EXPECT_EQ(rows[0], table[0]);
  EXPECT_EQ(rows[1], table[0]);
  EXPECT_EQ(rows[2], table[1]);
  BufCloseRect(&w);
  ROWPAIR p;
  ASSERT_EQ(BufOpenRowPair(id, BUF_READ, &p), 1);
  LPBYTE a, b;
  ASSERT_EQ(BufGetRowPair(3, 900, &a, &b, &p), 1);
  EXPECT_EQ(a, table[3]);
  EXPECT_EQ(b, table[519]);
  BufCloseRowPair(&p);
}

TEST_F(Resident, WritesThroughTheTableSurviveEviction) {
  short id = BufCreate(8, 1000, 520, 1, 4, 0);
  Write(id, 2);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READWRITE, -1, &c), 1);
  ASSERT_TRUE(c.rowTable);
  for (short y = 0; y < 520; y++)
    memset(BufNextRow(&c), y & 0xFF, 1000);
  BufCloseRows(&c);
  /* Every strip goes out and comes back. */
  BufClearAllKeep();
  short other = BufCreate(8, 1000, 1000, 1, 4, 0);
  Write(other, 3);
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  int bad = 0;
  for (short y = 0; y < 520; y++)
    bad += BufNextRow(&c)[999] != (y & 0xFF);
  BufCloseRows(&c);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(BadRows(other, 3), 0);
}

TEST_F(Resident, NoTableWhereItCannotHold) {
  struct Case {
    const char *what;
    short height;
    WORD flags;
    bool table;
  } cases[] = {
      {"fits", 520, 0, true},
      {"more strips than the pool", 1300, 0, false},
      {"still the fill value", 520, BUF_CREATE_ZERO, false},
  };
  for (const Case &k : cases) {
    short id = BufCreate(8, 1000, k.height, 1, 4, k.flags);
    ASSERT_GT(id, 0) << k.what;
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
    EXPECT_EQ(c.rowTable != 0, k.table) << k.what;
    BufCloseRows(&c);
    BufDestroy(id);
  }
}

TEST_F(Resident, MakeResidentBringsEveryStripIn) {
  short a = BufCreate(8, 1000, 650, 1, 4, 0); /* 10 strips */
  Write(a, 4);
  BufClearAllKeep();
  short b = BufCreate(8, 1000, 650, 1, 4, 0);
  Write(b, 5);
  EXPECT_LT(BufGetResidentPercent(a, nullptr, nullptr), 100);
  EXPECT_EQ(BufMakeResident(a, BUF_READ), 1);
  EXPECT_EQ(BufGetResidentPercent(a, nullptr, nullptr), 100);
  EXPECT_NE(BufGetRowTable(a, nullptr), nullptr);
  EXPECT_EQ(BadRows(a, 4), 0);
  EXPECT_EQ(BadRows(b, 5), 0);
  short tall = BufCreate(8, 1000, 1000, 1, 4, 0); /* 16 strips: not 4 short of the pool */
  EXPECT_EQ(BufMakeResident(tall, BUF_READ), 0);
}

TEST_F(Resident, KeptRowRangesHoldTheirStrips) {
  short id = BufCreate(8, 1000, 1300, 1, 4, 0); /* 20 strips: no table */
  Write(id, 6);
  ASSERT_EQ(BufLockRowRange(id, 100, 300, BUF_READ), 1);
  BUFHEADER *h = BufLockHdr(id);
  EXPECT_EQ(h->b[1].locks, 1);
  EXPECT_EQ(h->b[4].locks, 1);
  EXPECT_EQ(h->b[5].locks, 0);
  BufUnlockHdr(id);
  ASSERT_EQ(BufLockRowRange(id, 0, 0, BUF_READ), 1);
  h = BufLockHdr(id);
  EXPECT_EQ(h->b[1].locks, 0) << "a first row not below the last only releases";
  BufUnlockHdr(id);
}

TEST_F(Resident, PlanarStripsInterleaveOnFirstAccess) {
  /* Two rows of four pixels stored as planes: R of both rows, then G,
   * then B. */
  short id = BufCreate(24, 4, 2, 1, 1, 0);
  const BYTE planes[24] = {1, 2,  3,  4,  5,  6,  7,  8,  10, 20, 30, 40,
                           50, 60, 70, 80, 91, 92, 93, 94, 95, 96, 97, 98};
  LPBYTE s = BufLockStrip(id, 0, BUF_WRITEONLY);
  ASSERT_EQ(BufLockError(s), 0);
  memcpy(s, planes, sizeof planes);
  BufUnlockStrip(id, 0);
  ASSERT_EQ(BufMarkPlanar(id), 1);
  const BYTE want[2][12] = {{1, 10, 91, 2, 20, 92, 3, 30, 93, 4, 40, 94},
                            {5, 50, 95, 6, 60, 96, 7, 70, 97, 8, 80, 98}};
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  for (int y = 0; y < 2; y++)
    EXPECT_EQ(memcmp(BufNextRow(&c), want[y], 12), 0) << "row " << y;
  BufCloseRows(&c);
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  EXPECT_EQ(memcmp(BufNextRow(&c), want[0], 12), 0) << "interleaved once only";
  BufCloseRows(&c);
  short gray = BufCreate(8, 4, 2, 1, 1, 0);
  EXPECT_EQ(BufMarkPlanar(gray), -52);
}

TEST_F(Resident, PlanarStripsThatWentToSwapComeBackInterleaved) {
  TearDown();
  Configure(512);
  short id = BufCreate(24, 100, 200, 1, 1, 0); /* 300-byte rows, 218 a strip: 1 strip */
  LPBYTE s = BufLockStrip(id, 0, BUF_WRITEONLY);
  for (int i = 0; i < 3 * 20000; i++)
    s[i] = (BYTE)(i / 20000 * 100 + i % 7);
  BufUnlockStrip(id, 0);
  ASSERT_EQ(BufMarkPlanar(id), 1);
  LPBYTE p = BufLockStrip(id, 0, BUF_READ); /* interleaved here */
  BufUnlockStrip(id, 0);
  BufClearAllKeep();
  short other = BufCreate(8, 1000, 520, 1, 4, 0);
  Write(other, 7);
  p = BufLockStrip(id, 0, BUF_READ);
  ASSERT_EQ(BufLockError(p), 0);
  for (int i = 0; i < 20000; i++) {
    ASSERT_EQ(p[3 * i], i % 7);
    ASSERT_EQ(p[3 * i + 2], 200 + (20000 * 2 + i) % 7);
  }
  BufUnlockStrip(id, 0);
}

TEST_F(Resident, PaintingAnotherViewReusesItsOwnBlocks) {
  TearDown();
  Configure(512);
  short other = BufCreate(8, 1000, 195, 1, 4, 0); /* 3 strips */
  Write(other, 8);
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  Write(id, 9);
  short before = (short)BufGetResidentPercent(other, nullptr, nullptr);
  short own = (short)BufGetResidentPercent(id, nullptr, nullptr);
  VmSetPaintMode(2);
  /* Reads of swapped-out strips go through a temporary block. */
  for (short s = 0; s < Strips(id); s++) {
    const BYTE *p = BufLockStrip(id, s, BUF_READ);
    ASSERT_EQ(BufLockError(p), 0);
    ASSERT_EQ(p[5], Pattern(5, s * 65, 9));
    BufUnlockStrip(id, s);
  }
  EXPECT_EQ(BufGetResidentPercent(id, nullptr, nullptr), own) << "no pool block taken for reading";
  /* A lock that takes a block takes one of the buffer's own. */
  for (short s = 0; s < Strips(id); s++) {
    LPBYTE p = BufLockStrip(id, s, BUF_READWRITE);
    ASSERT_EQ(BufLockError(p), 0);
    ASSERT_EQ(p[5], Pattern(5, s * 65, 9));
    p[6] = 1;
    BufUnlockStrip(id, s);
  }
  VmSetPaintMode(0);
  EXPECT_EQ(BufGetResidentPercent(other, nullptr, nullptr), before) << "the other image was left alone";
  EXPECT_EQ(BadRows(other, 8), 0);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  for (short y = 0; y < 1000; y++)
    ASSERT_EQ(BufNextRow(&c)[6], y % 65 ? Pattern(6, y, 9) : 1) << y;
  BufCloseRows(&c);
}

TEST(RowRects, BytesBetweenStrides) {
  BYTE src[2][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  BYTE dst[2][5] = {};
  RowCopyRect(&dst[0][0], 5, &src[0][0], 6, 2, 1, 3, 2);
  const BYTE copied[2][5] = {{0, 3, 4, 5, 0}, {0, 9, 10, 11, 0}};
  EXPECT_EQ(memcmp(dst, copied, sizeof dst), 0);

  BYTE acc[4] = {10, 200, 250, 255};
  const BYTE add[4] = {5, 100, 1, 1};
  RowAddSaturate(add, 4, acc, 4, 0, 0, 4, 1, 240);
  const BYTE sum[4] = {15, 240, 250, 255}; /* bytes at the limit or above stay */
  EXPECT_EQ(memcmp(acc, sum, 4), 0);
  RowSubtractFloor(add, 4, acc, 4, 0, 0, 4, 1, 0);
  const BYTE diff[4] = {10, 140, 249, 254};
  EXPECT_EQ(memcmp(acc, diff, 4), 0);

  const BYTE rgb[2][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  BYTE green[2][2];
  RowGatherColumn(&green[0][0], 2, &rgb[0][0], 6, 2, 3, 1, 2);
  const BYTE g[2][2] = {{2, 5}, {8, 11}};
  EXPECT_EQ(memcmp(green, g, 4), 0);
  BYTE back[2][6] = {};
  RowScatterColumn(&back[0][0], 6, &green[0][0], 2, 2, 3, 1, 2);
  const BYTE scattered[2][6] = {{0, 2, 0, 0, 5, 0}, {0, 8, 0, 0, 11, 0}};
  EXPECT_EQ(memcmp(back, scattered, sizeof back), 0);
}

class Services : public StoreTest {
protected:
  void SetUp() override { Configure(512); }
};

TEST_F(Services, HeaderAndSwapPathForPartners) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0);
  BYTE block[200];
  memset(block, 0xEE, sizeof block);
  ASSERT_EQ(BufGetHeaderAndSwapPath(id, block), 1);
  struct Field {
    int at;
    WORD value;
  } fields[] = {{0, 8}, {2, 1000}, {4, 1000}, {6, 1}, {8, 4}, {10, 65000}, {14, 16}, {16, 65}, {18, 25}, {20, 1000},
                {24, BUF_KIND_PAGED}, {26, 0}};
  for (const Field &f : fields)
    EXPECT_EQ(block[f.at] | block[f.at + 1] << 8, f.value) << "at " << f.at;
  char path[128];
  BufGetSwapPath(id, path);
  EXPECT_STREQ(reinterpret_cast<char *>(block + 36), path);
  EXPECT_NE(strstr(path, "~KLX"), nullptr);
  short u = BufCreate(8, 10, 10, 1, 4, BUF_CREATE_UNIFORM);
  memset(block, 0xEE, sizeof block);
  ASSERT_EQ(BufGetHeaderAndSwapPath(u, block), 1);
  EXPECT_EQ(block[36], 0xEE) << "a uniform buffer has no path";
  EXPECT_EQ(BufGetHeaderAndSwapPath(999, block), -52);
}

TEST_F(Services, TemporaryFilesArePreSized) {
  char path[260];
  ASSERT_EQ(VmCreateTempFile(path, 0, 200000), 1);
  std::string file = LinuxPath(path);
  EXPECT_EQ(std::filesystem::file_size(file), 200000u);
  std::filesystem::remove(file);
}

TEST_F(Services, DriveRoomAndFreeSpace) {
  EXPECT_EQ(VmDriveHasRoom(0, 1000), 1) << "no drive to check";
  EXPECT_EQ(VmGetDiskFree(27), -1);
  LONG free = VmGetDiskFree(3);
  EXPECT_GT(free, 0);
  EXPECT_EQ(VmIsCompressedDrive(2), 0);
  EXPECT_EQ(VmCheckCompressedDrives(), 1);
  EXPECT_EQ(VmCheckFileHandles(), 1);
  EXPECT_EQ(VmDriveHasRoom(3, (DWORD)free), 0) << "twice the bytes and the margins";
}

TEST_F(Services, DpmiReport) {
  char text[2048];
  DWORD physical = 0;
  ASSERT_EQ(VmListDpmiInfo(0, text, sizeof text, &physical), 1);
  DWORD page;
  DPMIFREEMEMINFO info;
  ASSERT_TRUE(DpmiGetPageSize(&page) && DpmiGetFreeMemInfo(&info));
  EXPECT_EQ(physical, info.dwTotalPhysicalPages * page);
  EXPECT_EQ(VmGetDpmiMemory(), physical);
  EXPECT_NE(strstr(text, "       \r\n"), nullptr) << "the line between the figures and the paths";
}

TEST_F(Services, RegistryAtAnyPath) {
  std::string reg = home_ + "/other.dat";
  std::string dos = "C:" + reg;
  EXPECT_EQ(VmTempRegistry("", 1, "C:\\X"), 0);
  EXPECT_EQ(VmTempRegistry(dos.c_str(), 1, "C:\\TMP\\~KLX0001.TMP"), 1);
  EXPECT_EQ(std::filesystem::file_size(reg), 16528u);
}

TEST_F(Services, PasteIntoEndsWithItsBuffers) {
  short image = BufCreate(8, 10, 10, 1, 4, BUF_CREATE_ZERO);
  short mask = BufCreate(8, 10, 10, 1, 4, BUF_CREATE_ZERO);
  short unrelated = BufCreate(8, 10, 10, 1, 4, BUF_CREATE_ZERO);
  VmPasteInto.image = image;
  VmPasteInto.mask = mask;
  ASSERT_EQ(BufOpenRows(mask, 0, BUF_READ, -1, &VmPasteInto.cursor), 1);
  VmPasteInto.state = PASTEINTO_ROW_OPEN;
  EXPECT_EQ(VmCancelPasteIntoFor(unrelated), 0);
  VmCurrentCommand = 8208;
  EXPECT_EQ(VmCancelPasteIntoFor(image), 0) << "not during Undo";
  VmCurrentCommand = 0;
  EXPECT_EQ(BufFree(image), 1);
  EXPECT_EQ(VmPasteInto.state, PASTEINTO_NONE);
  EXPECT_LT(BufGetInfo(mask, 0), 0) << "its mask copy is freed";
}

} // namespace

namespace {

/* A plain window of a class that does nothing of its own. */
HWND PlainWindow(LPCSTR text, DWORD style, int w, int h, HWND parent = 0, int id = 0) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VmPlainTest";
    registered = RegisterClass(&wc) != 0;
  }
  return CreateWindow("VmPlainTest", text, style, 0, 0, w, h, parent, (HMENU)(uintptr_t)id, 0, nullptr);
}

TEST(Settings, NumberFieldsOfTheVirtualMemoryDialog) {
  HWND dlg = PlainWindow("", WS_POPUP, 100, 100);
  ASSERT_NE(dlg, 0);
  HINSTANCE saved = AppInstance;
  AppInstance = TestAppInstance();
  ASSERT_NE(AppInstance, 0);
  MsgSetStartupMode(FALSE);
  MsgShowOverride = RecordStoreBox;
  struct Case {
    const char *text;
    LONG result;
    const char *message;
  } cases[] = {
      {"5", 5, nullptr},
      {"10", 10, nullptr},
      {"", -1, "Invalid number. [I003]"},
      {"12a", -1, "Invalid number. [I003]"},
      {"-3", -1, "Invalid number. [I003]"},
      {"0", -1, "The value must be within range (1..10). [M005]"},
      {"11", -1, "The value must be within range (1..10). [M005]"},
      {"99999999999", -1, "The value must be within range (1..10). [M005]"},
  };
  for (const Case &c : cases) {
    HWND field = PlainWindow(c.text, WS_CHILD, 10, 10, dlg, 77);
    Boxes().clear();
    EXPECT_EQ(VmReadULongField(dlg, 77, 1, 10, TRUE), c.result) << c.text;
    if (c.message) {
      ASSERT_EQ(Boxes().size(), 1u) << c.text;
      EXPECT_EQ(Boxes()[0], c.message) << c.text;
    } else {
      EXPECT_TRUE(Boxes().empty()) << c.text;
    }
    Boxes().clear();
    VmReadULongField(dlg, 77, 1, 10, FALSE);
    EXPECT_TRUE(Boxes().empty()) << "silent without the report flag";
    DestroyWindow(field);
  }
  MsgShowOverride = nullptr;
  MsgSetStartupMode(TRUE);
  MsgRelease();
  AppInstance = saved;
  DestroyWindow(dlg);
}

TEST(Frames, XorFrameInvertsTheOutlineAndComesOffAgain) {
  HWND w = PlainWindow("", WS_POPUP | WS_VISIBLE, 50, 40);
  HDC dc = GetDC(w);
  PatBlt(dc, 0, 0, 50, 40, WHITENESS);
  RECT r = {5, 6, 100, 100}; /* right and bottom stay inside the client area */
  struct Probe {
    int x, y;
    bool inverted;
  } probes[] = {{5, 6, true}, {30, 6, true}, {49, 20, true}, {5, 39, true}, {49, 39, true}, {20, 20, false},
                {4, 6, false}, {5, 5, false}};
  RenderXorFrame(w, dc, &r);
  for (const Probe &p : probes)
    EXPECT_EQ(GetPixel(dc, p.x, p.y) == RGB(0, 0, 0), p.inverted) << p.x << "," << p.y;
  RenderXorFrame(w, dc, &r);
  for (const Probe &p : probes)
    EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(255, 255, 255)) << "gone again at " << p.x << "," << p.y;
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

} // namespace
