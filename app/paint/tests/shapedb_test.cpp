/* The brush shape databases against files built byte by byte at their
 * offsets: the first run without files, preset counts out of range, a
 * user file of 20 records read lazily, the list operations, and saving
 * (record 0 in place, the list in order, a foreign system header, a
 * write that fails half-way keeping the old file, a system file that
 * cannot be replaced made anew in the program directory with the old
 * records). */
#include "shellfixture.h"

#include "bufstore.h"
#include "paint.h"
#include "shapedb.h"

#include "internal/filetable.h"


#include <string>
#include <vector>

namespace {

// Builds user and system shape files as byte strings, loads them through the database functions,
// and compares the resulting tables, images and saved bytes. PutWord and GetWord fix the layout as
// 16-bit words, low byte first, so the expected files do not lean on the structures of the code
// under test. Tests write a file with Put, load it, change the list or the tool shape, save, and
// read the bytes back. The database, the presets, the tool shape and its changed flags are
// globals, which the fixture resets before each test.
void PutWord(std::string &b, size_t at, int v) {
  if (b.size() < at + 2)
    b.resize(at + 2, '\0');
  b[at] = (char)(v & 0xFF);
  b[at + 1] = (char)((v >> 8) & 0xFF);
}
// The cast to short extends the sign: bytes FF FF come back as -1, and a signature such as 0xF93B
// has to be compared as (short)0xF93B.
int GetWord(const std::string &b, size_t at) { return (short)((unsigned char)b[at] | (unsigned char)b[at + 1] << 8); }

/* A user record: signature, version, size, pixels from byte 30 (value v). */
std::string UserRecord(int w, int h, unsigned char v, int signature = 0xF8D2) {
  // Bytes that are not set stay zero, so a whole saved record can be compared with this string.
  // The pixels are packed without row padding, and w * h must fit behind the pixel offset.
  std::string r(SHAPE_USER_RECORD, '\0');
  PutWord(r, 0, signature);
  PutWord(r, 2, 303);
  PutWord(r, 4, w);
  PutWord(r, 6, h);
  for (int i = 0; i < w * h; i++)
    r[SHAPE_USER_PIXELS + i] = (char)v;
  return r;
}

/* A system file: header with the counts given, and 12 records, record n
 * of n + 1 pixels each way holding byte n. */
std::string SystemFile(std::vector<int> counts, int signature = 0xF93B) {
  // counts needs four values, one for each list. They are written unchecked, so a test can store
  // ones that are out of range.
  std::string f(SHAPE_SYS_FILE, '\0');
  PutWord(f, 0, signature);
  PutWord(f, 2, 303);
  for (int l = 0; l < 4; l++) {
    PutWord(f, 4 + 2 * l, 256);
    PutWord(f, 12 + 2 * l, counts[l]);
    for (int i = 0; i < 256; i++) {
      // The first size of each list is 200 wide and 0 high, outside 1..80 on both sides, to show
      // how the loader holds sizes to the range. The other entries are valid but differ from the
      // start values.
      PutWord(f, 52 + 512 * l + 2 * i, i == 0 ? 200 : 3 + l);
      PutWord(f, 2100 + 512 * l + 2 * i, i == 0 ? 0 : 4 + l);
    }
  }
  for (int n = 0; n < 12; n++) {
    // Records follow the header at a fixed stride, so the position of record n does not depend on
    // the sizes of the shapes before it.
    size_t at = SHAPE_SYS_HEADER + (size_t)SHAPE_SYS_RECORD * n;
    PutWord(f, at, n + 1);
    PutWord(f, at + 2, n + 1);
    for (int i = 0; i < (n + 1) * (n + 1); i++)
      f[at + 4 + i] = (char)n;
  }
  return f;
}

// The two paths are named in the private ini file, but the files exist only once a test puts them
// there. A test that puts nothing sees a first run.
class ShapeDbTest : public ShellTest {
protected:
  // The base set-up comes first because progDir_ is needed for the paths. The changed flags start
  // FALSE so that a save writes only what the test itself has changed.
  void SetUp() override {
    ShellTest::SetUp();
    VmInit();
    ShapeFreeDatabase();
    ShapePresets = ShapePresetsRec{};
    ShapeCustomChanged = ShapeListChanged = FALSE;
    ToolShapeImage = 0;
    ToolShapeSlot = -1;
    sys_ = progDir_ + "/SysShape.DB";
    user_ = progDir_ + "/UseShape.DB";
    UsePrivate("[UI]\nSysShapeDB=" + Dos(sys_) + "\nUserShapeDB=" + Dos(user_) + "\n");
  }
  // The images of the database and of the tool shape are freed while the buffer store still runs.
  // The write limit is lifted here as well, because a failed ASSERT can leave a test before it
  // does so itself.
  void TearDown() override {
    ShapeFreeDatabase();
    if (ToolShapeImage > 0)
      BufFree(ToolShapeImage);
    ToolShapeImage = 0;
    lv::FilesFailWritesAfter(-1);
    VmShutdown();
    ShellTest::TearDown();
  }
  // Meant for 8-bit images: the result has one byte for each pixel, row after row.
  static std::vector<unsigned char> Pixels(short image) {
    short w, h;
    BufGetSize(image, &w, &h, nullptr);
    std::vector<unsigned char> p((size_t)w * h);
    WORD stride;
    BufReadRect(image, 0, 0, w, h, p.data(), &stride, 1);
    return p;
  }
  // The caller owns the image and frees it, unless it is stored in ToolShapeImage, which TearDown
  // frees.
  static short Image(short w, short h, unsigned char v) {
    short id = BufCreate(8, w, h, 1, 1, 0);
    std::vector<unsigned char> p((size_t)w * h, v);
    BufWriteRect(id, 0, 0, p.data(), w, h, 1);
    return id;
  }
  std::string sys_, user_;
};

TEST_F(ShapeDbTest, FirstRunWithoutFiles) {
  ASSERT_EQ(ShapeLoadUserDatabase(Dos(user_).c_str()), 1);
  ASSERT_EQ(ShapeLoadSystemHeader(Dos(sys_).c_str()), 1);
  // A count in memory is one more than the presets in its list: 9 stands for 8 sizes, so index 7
  // below is the last one of lists 2 and 3.
  const short counts[4] = {8, 8, 9, 9};
  for (int l = 0; l < 4; l++)
    EXPECT_EQ(ShapePresets.count[l], counts[l]) << l;
  EXPECT_EQ(ShapePresets.width[0][0], 5);
  EXPECT_EQ(ShapePresets.height[0][0], 10);
  EXPECT_EQ(ShapePresets.width[0][1], 10);
  EXPECT_EQ(ShapePresets.height[0][1], 20);
  EXPECT_EQ(ShapePresets.width[1][0], 6);
  EXPECT_EQ(ShapePresets.width[2][7], 80);
  EXPECT_EQ(ShapePresets.height[3][7], 80);
  ASSERT_EQ(ShapeUserTable.count, 3);
  short image = ShapeGetDefaultCustom();
  ASSERT_GT(image, 0);
  std::vector<unsigned char> p = Pixels(image);
  ASSERT_EQ(p.size(), 24u * 24u);
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++)
      EXPECT_EQ(p[y * 24 + x], x == y || x == 23 - y ? 0 : 255) << x << "," << y;
  BufFree(image);
  short band = ShapeUserGetImage(1);
  std::vector<unsigned char> b = Pixels(band);
  // The image is 36 wide. In the top row column 3 is still painted and column 4 is not, and 35 *
  // 36 + 35 is the bottom right corner, which the band reaches.
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 255);
  EXPECT_EQ(b[35 * 36 + 35], 0);
  BufFree(band);
}

TEST_F(ShapeDbTest, PresetCountsOutsideTheirRangeGiveThatListItsStartValues) {
  struct Case {
    std::vector<int> counts;
    std::vector<short> kept;
  } cases[] = {
      {{3, 300, 0, 256}, {4, 8, 1, 257}},
      {{-1, 257, 5, 7}, {8, 8, 6, 8}},
  };
  for (const Case &c : cases) {
    Put(sys_, SystemFile(c.counts));
    ShapeLoadSystemHeader(Dos(sys_).c_str());
    for (int l = 0; l < 4; l++)
      EXPECT_EQ(ShapePresets.count[l], c.kept[l]) << l;
    // With a valid count the file's 200 x 0 is held to 80 x 1. With the count of -1 the start size
    // 5 x 10 stands.
    EXPECT_EQ(ShapePresets.width[0][0], c.counts[0] >= 0 ? 80 : 5) << "sizes held to 1..80";
    EXPECT_EQ(ShapePresets.height[0][0], c.counts[0] >= 0 ? 1 : 10);
    // The file holds 4 at this place, so 12 shows that the sizes were replaced together with the
    // count.
    EXPECT_EQ(ShapePresets.width[1][1], 12) << "list 1 from its start values";
  }
  // The counts of 1 are valid in themselves and would give 2 in memory; only the signature makes
  // the loader ignore them.
  Put(sys_, SystemFile({1, 1, 1, 1}, 0x1234));
  ShapeLoadSystemHeader(Dos(sys_).c_str());
  EXPECT_EQ(ShapePresets.count[2], 9) << "a foreign header gives the start values";
}

TEST_F(ShapeDbTest, TwentyRecordsAreReadLazilyAfterTheThirteenth) {
  std::string file;
  // Record r is r + 1 wide, 2 high and filled with 10 + r, so both its size and its pixels tell
  // which record was read.
  for (int r = 0; r < 20; r++)
    file += UserRecord(r + 1, 2, (unsigned char)(10 + r));
  file += UserRecord(90, 2, 1);            /* skipped: too wide */
  file += UserRecord(3, 3, 1, 0x1111);     /* ends the load */
  file += UserRecord(4, 4, 1);
  Put(user_, file);
  ASSERT_EQ(ShapeLoadUserDatabase(Dos(user_).c_str()), 1);
  // The 90 wide record is passed over, and the foreign one stops the reading before the valid 4 x
  // 4 record behind it, so 20 remain.
  ASSERT_EQ(ShapeUserTable.count, 20);
  EXPECT_STREQ(ShapeUserTable.path, "") << "the foreign record empties the remembered path";
  for (int i = 0; i < 20; i++) {
    // The size is known for all 20 entries, but only the first 13 have their pixels in memory
    // after loading.
    EXPECT_EQ(ShapeUserTable.entries[i].pixels != 0, i < 13) << i;
    EXPECT_EQ(ShapeUserTable.entries[i].width, i + 1);
  }
  EXPECT_EQ(ShapeUserGetImage(15), -8) << "no remembered file to read from";

  // Without the foreign record the path is remembered, so entry 15 can now be fetched from the
  // file.
  Put(user_, file.substr(0, 20 * SHAPE_USER_RECORD));
  ASSERT_EQ(ShapeLoadUserDatabase(Dos(user_).c_str()), 1);
  short image = ShapeUserGetImage(15);
  ASSERT_GT(image, 0);
  // Entry 15 is 16 wide and 2 high, with the value 10 + 15 = 25.
  EXPECT_EQ(Pixels(image), std::vector<unsigned char>(16 * 2, 25));
  EXPECT_NE(ShapeUserTable.entries[15].pixels, 0) << "kept once loaded";
  // The image is the caller's to free; the table keeps pixels of its own.
  BufFree(image);
  // Valid indexes are 0 to 19. One past the end has its own code, different from the -8 for a
  // missing file.
  EXPECT_EQ(ShapeUserGetImage(20), -52);
}

TEST_F(ShapeDbTest, ListOperations) {
  // The steps build on each other, each starting from the list the one before it left. Add places
  // the new entry after the index, Insert before it.
  struct Step {
    short index;
    WORD command;
    unsigned char value;
    std::vector<int> widths; /* after the step */
  } steps[] = {
      {0, SHAPE_CMD_ADD, 1, {24, 36, 16, 5}},      /* one more than the last: appended */
      {3, SHAPE_CMD_ADD, 2, {24, 36, 16, 5, 6}},
      {1, SHAPE_CMD_INSERT, 3, {24, 7, 36, 16, 5, 6}},
      {2, SHAPE_CMD_REPLACE, 4, {24, 7, 8, 16, 5, 6}},
      {0, SHAPE_CMD_DELETE, 0, {7, 8, 16, 5, 6}},
      {9, SHAPE_CMD_DELETE, 0, {7, 8, 16, 5, 6}},
      {0, 999, 0, {7, 8, 16, 5, 6}},
  };
  // An empty path gives the three built-in shapes, 24, 36 and 16 wide, from which the expected
  // lists start.
  ShapeLoadUserDatabase("");
  short width = 5;
  // Index 2 is the last built-in entry, so the first Add appends behind it. This replaces the 0
  // written in the table.
  steps[0].index = 2;
  for (const Step &s : steps) {
    // The width grows with every step, even those that use no image, so it identifies which step
    // an entry came from: Insert is the third and brings 7.
    short image = Image(width++, 3, s.value);
    short r = ShapeUserListOp(image, s.index, s.command);
    // Only the index outside the list is an error. The unknown command 999 answers 1 and leaves
    // the list alone.
    EXPECT_EQ(r, s.index == 9 ? -52 : 1) << s.command;
    std::vector<int> got;
    for (short i = 0; i < ShapeUserTable.count; i++)
      got.push_back(ShapeUserTable.entries[i].width);
    EXPECT_EQ(got, s.widths) << s.command << " at " << s.index;
    BufFree(image);
  }
  EXPECT_TRUE(ShapeListChanged);
  // Leaves a table without entries, the one state in which even index 0 is invalid for Delete,
  // though Insert still accepts it.
  ShapeUserCreateTable(FALSE);
  short image = Image(4, 4, 0);
  EXPECT_EQ(ShapeUserListOp(image, 0, SHAPE_CMD_DELETE), -52) << "no entry 0 to delete";
  EXPECT_EQ(ShapeUserListOp(image, 0, SHAPE_CMD_INSERT), 1);
  // Deleting the only entry reports success yet removes nothing, so a caller cannot tell from the
  // result that the entry is still there.
  EXPECT_EQ(ShapeUserListOp(image, 0, SHAPE_CMD_DELETE), 1);
  EXPECT_EQ(ShapeUserTable.count, 1) << "the only entry stays";
  BufFree(image);
}

TEST_F(ShapeDbTest, SavingRecordZeroKeepsTheOtherRecordsAndAListChangeWritesAllInOrder) {
  std::string file = UserRecord(2, 2, 9) + UserRecord(3, 1, 8) + UserRecord(1, 1, 7);
  // The loader does not use this byte, so it would be lost if record 1 were written from the
  // table. Finding it again shows that only record 0 was touched.
  file[SHAPE_USER_RECORD + 29] = 'x'; /* unused bytes of record 1 */
  Put(user_, file);
  ShapeLoadUserDatabase(Dos(user_).c_str());
  ToolShapeImage = Image(5, 4, 0x33);
  // Only the custom shape is marked as changed, not the list, which selects the save that replaces
  // record 0 in place.
  ShapeCustomChanged = TRUE;
  ASSERT_EQ(ShapeSaveDatabases(), 0);
  std::string saved = Bytes(user_);
  ASSERT_EQ(saved.size(), file.size());
  EXPECT_TRUE(saved.substr(0, SHAPE_USER_RECORD) == UserRecord(5, 4, 0x33));
  EXPECT_TRUE(saved.substr(SHAPE_USER_RECORD) == file.substr(SHAPE_USER_RECORD)) << "byte for byte";
  EXPECT_EQ(ToolShapeImage, 0);

  short image = Image(6, 6, 0x44);
  // The list operation marks the list as changed, so the next save writes every record from the
  // table.
  ShapeUserListOp(image, 1, SHAPE_CMD_INSERT);
  BufFree(image);
  ASSERT_EQ(ShapeSaveDatabases(), 0);
  saved = Bytes(user_);
  ASSERT_EQ(saved.size(), 4u * SHAPE_USER_RECORD);
  const int widths[4] = {5, 6, 3, 1};
  for (int r = 0; r < 4; r++)
    EXPECT_EQ(GetWord(saved, (size_t)r * SHAPE_USER_RECORD + 4), widths[r]) << r;
  // The former record 1 is now record 2. 30 bytes of header and 3 * 1 pixels are compared, and as
  // byte 29 is zero here, the x has gone with the rewriting.
  EXPECT_EQ(saved.substr(2 * SHAPE_USER_RECORD, 30 + 3), UserRecord(3, 1, 8).substr(0, 33));
}

TEST_F(ShapeDbTest, AWriteFailingHalfWayKeepsTheOldFileAndIsShown) {
  std::string file;
  for (int r = 0; r < 20; r++)
    file += UserRecord(10, 10, (unsigned char)r);
  Put(user_, file);
  ShapeLoadUserDatabase(Dos(user_).c_str());
  // Loading left entries 13 to 19 without pixels. They are fetched now, so that the save has every
  // shape in memory.
  for (short i = 0; i < 20; i++)
    ShapeUserEnsurePixels(i);
  ShapeListChanged = TRUE;
  lv::FilesFailWritesAfter(50000);
  short r = ShapeSaveUserDatabase(Dos(user_).c_str());
  // Lifted before the checks, so that nothing after the save runs under the limit.
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(r, -2);
  EXPECT_TRUE(Bytes(user_) == file) << "the old file stays whole";
  EXPECT_TRUE(ShapeListChanged) << "still to be saved";
  // Temporary files are recognised by a ~ in their name; a failed save has to remove its own.
  for (const auto &entry : std::filesystem::directory_iterator(progDir_))
    EXPECT_EQ(entry.path().filename().string().find("~"), std::string::npos) << "no temporary left";

  // Now even the first write fails. The list is still marked as changed, so the save is tried
  // again; it returns 0 all the same, and the user learns of the failure from the box.
  lv::FilesFailWritesAfter(0);
  EXPECT_EQ(ShapeSaveDatabases(), 0);
  lv::FilesFailWritesAfter(-1);
  EXPECT_NE(LastBoxText().find("[D004]"), std::string::npos) << LastBoxText();
  EXPECT_TRUE(Bytes(user_) == file);
}

TEST_F(ShapeDbTest, SystemFileKeepsItsRecordsThroughHeaderAndShapeWrites) {
  // The foreign signature makes loading fall back to the start values, which is why the saved
  // header below has other counts than the file's 1.
  std::string file = SystemFile({1, 1, 1, 1}, 0x1234);
  Put(sys_, file);
  ShapeLoadSystemHeader(Dos(sys_).c_str());
  ToolShapeSlot = 2;
  ToolShapeImage = Image(3, 2, 0x55);
  ASSERT_EQ(ShapeSaveSystemHeader(Dos(sys_).c_str()), 1);
  std::string saved = Bytes(sys_);
  ASSERT_EQ(saved.size(), (size_t)SHAPE_SYS_FILE);
  EXPECT_EQ(GetWord(saved, 0), (short)0xF93B);
  // The file gets the number of presets, one less than the count in memory: 8 - 1 = 7 for list 0
  // and 9 - 1 = 8 for list 3 at byte 18.
  EXPECT_EQ(GetWord(saved, 12), 7);
  EXPECT_EQ(GetWord(saved, 18), 8);
  EXPECT_EQ(GetWord(saved, 52), 5);
  const size_t rec2 = SHAPE_SYS_HEADER + 2 * (size_t)SHAPE_SYS_RECORD;
  EXPECT_EQ(GetWord(saved, rec2), 3);
  EXPECT_EQ(GetWord(saved, rec2 + 2), 2);
  // The old record 2 held nine bytes of value 2. The new shape has 3 * 2 = 6 pixels, and the zero
  // behind them shows that the rest of the old shape was cleared.
  EXPECT_EQ(saved.substr(rec2 + 4, 7), std::string(6, '\x55') + '\0');
  // The neighbours on both sides of record 2 and the two ends of the file would show a wrong
  // offset or a rebuilt file.
  for (int n : {0, 1, 3, 11}) {
    size_t at = SHAPE_SYS_HEADER + (size_t)SHAPE_SYS_RECORD * n;
    EXPECT_TRUE(saved.substr(at, SHAPE_SYS_RECORD) == file.substr(at, SHAPE_SYS_RECORD)) << "record " << n;
  }

  /* The named file cannot be made: a new one in the program directory,
   * named by the key from then on. */
  ShapeLoadToolShape(2);
  ASSERT_GT(ToolShapeImage, 0);
  EXPECT_EQ(Pixels(ToolShapeImage), std::vector<unsigned char>(6, 0x55));
  // With the old file gone there is nothing to copy records from, and the key names a folder the
  // test does not make, so the store has to create the file in the program directory.
  std::filesystem::remove(sys_);
  UsePrivate("[UI]\nSysShapeDB=" + Dos(home_ + "/missing/SYS.DB") + "\n");
  EXPECT_EQ(ShapeStoreToolShape(5), 1);
  std::string made = Bytes(sys_);
  ASSERT_EQ(made.size(), (size_t)SHAPE_SYS_FILE);
  EXPECT_EQ(GetWord(made, SHAPE_SYS_HEADER + 5 * (size_t)SHAPE_SYS_RECORD), 3);
  // An empty record has -1 as its width, which GetWord returns for the bytes FF FF.
  EXPECT_EQ(GetWord(made, SHAPE_SYS_HEADER), -1) << "no old file: the other records empty";
  char key[300];
  GetPrivateProfileString("UI", "SysShapeDB", "", key, sizeof key, IniPaths.privateIni);
  EXPECT_EQ(std::string(key), Dos(sys_));
}

} // namespace
