/* Map curve files and ramp strips: the bytes written, read back by the
 * test's own reader; round trips of the three types; a single-channel
 * view's type 0 file; the refusals; a short file and a failed write that
 * leave tables and file as they were; the ramp builder against the
 * straight line it promises; the strips' pixels on the screen. */
#include "tunefixture.h"
#include "tunedlgs.h"

#include "doc.h"
#include "tuneint.h"
#include "renderfixture.h"

#include "internal/filetable.h"

#include <lvtest/desktop.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

/* What a map file holds, by the format's own description. */
struct MapFileBytes {
  // A value read from two unsigned bytes cannot be negative, so -1 shows that the header was too
  // short to read.
  int magic = -1, type = -1;
  std::vector<std::vector<BYTE>> tables;
};
// Reads two 16-bit numbers, low byte first, and then whole tables of 256 bytes. A rest shorter
// than a table is dropped, so callers who care about stray bytes must check the file's size too.
MapFileBytes ReadMap(const std::string &bytes) {
  MapFileBytes m;
  if (bytes.size() < 4)
    return m;
  // The cast to unsigned char matters for bytes above 127: the 155 of the magic would turn
  // negative where char is signed.
  auto u8 = [&](size_t i) { return (int)(unsigned char)bytes[i]; };
  m.magic = u8(0) | u8(1) << 8;
  m.type = u8(2) | u8(3) << 8;
  for (size_t at = 4; at + 256 <= bytes.size(); at += 256)
    m.tables.emplace_back(bytes.begin() + (long)at, bytes.begin() + (long)at + 256);
  return m;
}

// Each test starts with no single-channel view, which TuneViewChannel shows as -1, and with table
// 0 current. Tables builds a set with known contents, Fill overwrites it and Snapshot copies it
// for comparison.
class MapFiles : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    MapCalDialog = 0;
    MapMode = 1;
    TuneViewChannel = -1;
    TuneChannel = 0;
  }
  void TearDown() override {
    // Write failures are switched on for the whole process. They are switched off here as well, in
    // case a test stopped before doing so itself.
    lv::FilesFailWritesAfter(-1);
    MapMode = 0;
    TuneViewChannel = -1;
    TuneChannel = 0;
    TuneTest::TearDown();
  }
  /* MapLutSet for the type, table k entry v = (v * (k + 3) + k) & 255. */
  void Tables(short type) {
    TuneContext.type = type;
    // The file type follows the set and not only the context, so both are set together before
    // saving or loading.
    MapFileType = type == DOC_GRAY ? MAP_FILE_GRAY : type == DOC_CMYK ? MAP_FILE_CMYK : MAP_FILE_RGB;
    ASSERT_EQ(LutAllocMap(type == DOC_GRAY), 1);
    // Multiplier and offset differ by table, so tables stored in the wrong order are noticed:
    // entry 10 is 30 in table 0 and 41 in table 1.
    Fill([](int k, int v) { return (BYTE)((v * (k + 3) + k) & 255); });
  }
  template <typename F> void Fill(F f) {
    LPBYTE t = (LPBYTE)GlobalLock(MapLutSet);
    // The bound comes from the set itself, which has 1, 4 or 5 tables depending on its type.
    for (int k = 0; k < LutTableCount(MapLutSet); k++)
      for (int v = 0; v < 256; v++)
        t[256 * k + v] = f(k, v);
    GlobalUnlock(MapLutSet);
  }
  std::vector<BYTE> Snapshot() {
    const BYTE *t = (const BYTE *)GlobalLock(MapLutSet);
    std::vector<BYTE> v(t, t + 256 * LutTableCount(MapLutSet));
    GlobalUnlock(MapLutSet);
    return v;
  }
  // Creates the folder on demand, so a save to such a path does not fail for want of it.
  std::string Path(const char *name) {
    std::string dir = home_ + "/maps";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
  }
};

TEST_F(MapFiles, WrittenBytesAreMagicTypeAndTables) {
  const struct {
    short type;
    int fileType, tables;
  } cases[] = {{DOC_GRAY, 0, 1}, {DOC_RGB, 1, 4}, {DOC_CMYK, 2, 5}};
  for (const auto &c : cases) {
    Tables(c.type);
    std::string path = Path("CURVE.GMP");
    ASSERT_EQ(SaveMapFile(Dos(path).c_str()), 1);
    std::string bytes = ShellTest::Bytes(path);
    // The size is checked apart from the tables because ReadMap ignores a partial table at the
    // end. An RGB file has 4 + 4 * 256 = 1028 bytes.
    EXPECT_EQ(bytes.size(), 4u + 256u * (size_t)c.tables);
    MapFileBytes m = ReadMap(bytes);
    EXPECT_EQ(m.magic, 155);
    EXPECT_EQ(m.type, c.fileType);
    ASSERT_EQ((int)m.tables.size(), c.tables);
    // Steps of 51 take six entries from 0 to 255, both ends included.
    for (int k = 0; k < c.tables; k++)
      for (int v = 0; v < 256; v += 51)
        EXPECT_EQ(m.tables[k][v], (BYTE)((v * (k + 3) + k) & 255)) << c.type << " table " << k;
    LutFreeMap();
  }
}

TEST_F(MapFiles, RoundTripsOfEveryTypeAndRefusalsOfOtherTypes) {
  const short types[] = {DOC_GRAY, DOC_RGB, DOC_CMYK};
  for (short type : types) {
    Tables(type);
    std::vector<BYTE> saved = Snapshot();
    std::string path = Path("TRIP.GMP");
    ASSERT_EQ(SaveMapFile(Dos(path).c_str()), 1);
    // The straight line replaces the saved curves first, so a load that reports success without
    // reading anything is caught.
    Fill([](int, int v) { return (BYTE)v; });
    EXPECT_EQ(LoadMapFile(Dos(path).c_str()), 1) << type;
    EXPECT_EQ(Snapshot(), saved) << type;
    for (short other : types) {
      if (other == type)
        continue;
      // This replaces the set just compared, so the refusals have to come after the round trip of
      // the outer type.
      Tables(other);
      std::vector<BYTE> before = Snapshot();
      EXPECT_EQ(LoadMapFile(Dos(path).c_str()), TUNE_ERR_MAPTYPE) << type << " into " << other;
      EXPECT_EQ(Snapshot(), before);
    }
    LutFreeMap();
  }
}

TEST_F(MapFiles, ASingleChannelViewWritesAndReadsItsTableAsType0) {
  Tables(DOC_RGB);
  // The two channel numbers count differently: TuneViewChannel starts at 0 with red, while table 0
  // is the master. Green is therefore 1 here and 2 in TuneChannel.
  TuneViewChannel = 1;
  TuneChannel = 2;
  std::string path = Path("GREEN.GMP");
  ASSERT_EQ(SaveMapFile(Dos(path).c_str()), 1);
  MapFileBytes m = ReadMap(ShellTest::Bytes(path));
  EXPECT_EQ(m.type, 0);
  ASSERT_EQ(m.tables.size(), 1u);
  EXPECT_EQ(m.tables[0][10], (BYTE)(10 * 5 + 2)) << "the green table";

  Fill([](int, int v) { return (BYTE)v; });
  // Table 3 is blue, which is 2 as a view channel. The file does not record which channel it came
  // from, so the current one receives it.
  TuneChannel = 3;
  TuneViewChannel = 2;
  ASSERT_EQ(LoadMapFile(Dos(path).c_str()), 1) << "into another single-channel view";
  std::vector<BYTE> t = Snapshot();
  EXPECT_EQ(t[3 * 256 + 10], 52) << "the blue table took it";
  EXPECT_EQ(t[2 * 256 + 10], 10) << "the green table stayed";

  // Back to no single-channel view: a gray set has only table 0, and its ordinary file type is the
  // same 0.
  TuneViewChannel = -1;
  TuneChannel = 0;
  Tables(DOC_GRAY);
  EXPECT_EQ(LoadMapFile(Dos(path).c_str()), 1) << "into a gray image";
  EXPECT_EQ(Snapshot()[10], 52);
}

TEST_F(MapFiles, BadFilesChangeNothing) {
  Tables(DOC_RGB);
  // A complete RGB file of 1028 bytes, header and four zero tables, from which the shortened cases
  // are cut.
  std::string full(4 + 1024, '\0');
  full[0] = (char)155, full[2] = 1;
  // Literals with zero bytes need an explicit length, or the string would end at the first zero.
  // Files without a full header count as a wrong file type, while a good header with too little
  // table data is invalid.
  const struct {
    const char *what;
    std::string bytes;
    short result;
  } cases[] = {{"wrong magic", std::string("\x9C\x00\x01\x00", 4) + std::string(1024, 'x'), TUNE_ERR_FILETYPE},
               {"two bytes", std::string("\x9B\x00", 2), TUNE_ERR_FILETYPE},
               {"empty", std::string(), TUNE_ERR_FILETYPE},
               {"a table short", full.substr(0, 4 + 768), TUNE_ERR_INVALID},
               {"one byte short", full.substr(0, full.size() - 1), TUNE_ERR_INVALID},
               {"CMYK type", std::string("\x9B\x00\x02\x00", 4) + std::string(1280, 'x'), TUNE_ERR_MAPTYPE}};
  // Taken once before the loop, so a change made by one bad file would also show in the cases
  // after it.
  std::vector<BYTE> before = Snapshot();
  for (const auto &c : cases) {
    std::string path = Path("BAD.GMP");
    Put(path, c.bytes);
    EXPECT_EQ(LoadMapFile(Dos(path).c_str()), c.result) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  EXPECT_EQ(LoadMapFile(Dos(Path("NONE.GMP")).c_str()), TUNE_ERR_INVALID) << "a missing file";
}

TEST_F(MapFiles, AFailedWriteKeepsTheOldFile) {
  Tables(DOC_RGB);
  std::string path = Path("KEEP.GMP");
  ASSERT_EQ(SaveMapFile(Dos(path).c_str()), 1);
  const std::string old = ShellTest::Bytes(path);
  // The tables now differ from the file, so a partly overwritten file could not compare equal to
  // the old one.
  Fill([](int, int v) { return (BYTE)(255 - v); });
  lv::FilesFailWritesAfter(100);
  EXPECT_EQ(SaveMapFile(Dos(path).c_str()), TUNE_ERR_DISKFULL);
  // Switched off before the last save below, so that its error comes from the missing folder
  // alone.
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(ShellTest::Bytes(path), old);
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(home_ + "/maps"))
    files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary file stays behind";
  EXPECT_EQ(SaveMapFile(Dos(home_ + "/nodir/X.GMP").c_str()), TUNE_ERR_CREATE);
}

TEST(MapRamps, EveryRampIsTheStraightLineFromItsStartToItsEnd) {
  const struct {
    short a, b, first, last;
  } cases[] = {{0, 255, 0, 255}, {0, 255, 0, 51},  {255, 0, 0, 3},   {255, 0, 0, 60},  {255, 0, 0, 92},
               {255, 0, 0, 255}, {255, 0, 0, 400}, {0, 255, 0, 600}, {200, 10, 5, 40}, {10, 200, 3, 3}};
  for (const auto &c : cases) {
    // The buffer reaches past the largest last index, 600, and is filled with 7 so that writes
    // outside the ramp show up.
    std::vector<BYTE> r(700, 7);
    LutBuildRamp(c.a, c.b, c.first, c.last, r.data());
    const int d = c.last - c.first;
    EXPECT_EQ(r[c.first], c.a);
    // A ramp of one entry holds only its start value: 10 to 200 over index 3 alone gives 10, and
    // the end value is not used.
    if (d) {
      EXPECT_EQ(r[c.last], c.b) << c.a << "->" << c.b << " over " << d;
    }
    for (int i = 0; i <= d; i++) {
      // The divisor becomes 1 for a single entry to avoid dividing by zero. Halfway from 0 to 255
      // over 600 steps the ideal is 127.5, so both 127 and 128 pass.
      double ideal = c.a + (double)(c.b - c.a) * i / (d ? d : 1);
      EXPECT_LE(std::fabs(r[c.first + i] - ideal), 1.0) << c.a << "->" << c.b << " over " << d << " at " << i;
    }
    if (c.first > 0) {
      EXPECT_EQ(r[c.first - 1], 7) << "nothing before the first entry";
    }
    EXPECT_EQ(r[c.last + 1], 7) << "nothing after the last entry";
  }
  // With 51 steps the slope is exactly 5, so no rounding is involved and the entries must match
  // exactly.
  std::vector<BYTE> r(52);
  LutBuildRamp(0, 255, 0, 51, r.data());
  for (int i = 0; i < 52; i++)
    EXPECT_EQ(r[i], 5 * i);
}

TEST_F(MapFiles, RampThroughTheCurrentChannelsTable) {
  Tables(DOC_RGB);
  TuneChannel = 1;
  std::vector<BYTE> r(256);
  // A ramp from 0 to 255 over 256 entries is the index itself, so the output must equal the
  // current channel's table.
  LutBuildRampThroughMap(0, 255, 0, 255, r.data());
  for (int v = 0; v < 256; v++)
    EXPECT_EQ(r[v], (BYTE)((v * 4 + 1) & 255));
  // Values outside 0..255 are limited before the lookup, which would otherwise read beyond the
  // table: -20 looks up entry 0 and gives 1, and 300 looks up entry 255 and gives 253.
  LutBuildRampThroughMap(-20, 300, 0, 100, r.data());
  EXPECT_EQ(r[0], 1) << "kept within 0..255";
  EXPECT_EQ(r[100], (BYTE)((255 * 4 + 1) & 255));
}

TEST_F(MapFiles, RampStripsAreGrayRampsAcrossOrDown) {
  ASSERT_TRUE(RenderScreen(320, 240, 24));
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // The four numbers are right, bottom, left and top, so this strip covers x 10..69 and y 10..13.
  EXPECT_GT(DrawRampStrip(dc, 70, 14, 10, 10, FALSE, DOC_RGB, FALSE), 0) << "60 x 4";
  EXPECT_GT(DrawRampStrip(dc, 106, 110, 100, 10, TRUE, DOC_GRAY, FALSE), 0) << "6 x 100";
  // 290 * 80 * 3 is 69600 bytes. The strip is refused as a whole and not drawn in part.
  EXPECT_EQ(DrawRampStrip(dc, 300, 200, 10, 120, FALSE, DOC_RGB, FALSE), TUNE_ERR_TOOBIG) << "290 x 80 x 3";
  DeleteDC(dc);
  const lvt::Pixels s = lvt::ScreenPixels();
  // Tells whether red, green and blue are equal and hands the level back through g.
  auto gray = [](uint32_t p, int &g) {
    g = (int)(p & 255);
    return (int)(p >> 16 & 255) == g && (int)(p >> 8 & 255) == g;
  };
  for (int x = 0; x < 60; x++)
    for (int y = 10; y < 14; y++) {
      int g;
      ASSERT_TRUE(gray(s.At(10 + x, y), g)) << x << "," << y;
      // The ideal divides by the width, 60, and not by 59, so the last column is near 251 and not
      // full white.
      EXPECT_LE(std::abs(g - 255.0 * x / 60), 1.0) << x;
    }
  for (int y = 0; y < 100; y++) {
    int g;
    // Column 103 lies inside the strip's x range of 100..105. A vertical strip runs from light at
    // the top to dark at the bottom, so row 0 is 255 and row 50 is about 127.
    ASSERT_TRUE(gray(s.At(103, 10 + y), g));
    EXPECT_LE(std::abs(g - (255 - 255.0 * y / 100)), 1.0) << y;
  }
  // The point lies within the area the refused strip would have covered, so any drawing there
  // would show.
  EXPECT_EQ(s.At(150, 150) & 0xFFFFFF, 0u) << "the refused strip drew nothing";
}

} // namespace
