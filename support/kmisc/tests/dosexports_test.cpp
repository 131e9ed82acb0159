#include "internal/desktop.h"
#include "internal/dospath.h"
#include "kmtest.h"

#include <dos.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/* Drive D: mapped to a fresh directory of the test's home, with C: current
 * again when the test ends. */
struct DriveD {
  std::string host;
  DriveD() {
    host = lv::HomeDir() + "/dos-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host + "/Photos/Cats");
    setenv("LUMIVEX_DRIVE_D", host.c_str(), 1);
  }
  ~DriveD() {
    DosSelectDisk(2);
    DosChangeDir("D:\\");
    unsetenv("LUMIVEX_DRIVE_D");
  }
};

std::string CurPath() {
  char buf[67];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(KXMISCDOSGETCURPATH(buf), 1);
  return buf;
}

TEST(DosExports, ChangeDriveAndDirectory) {
  DriveD d;
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(4, nullptr), 1);
  EXPECT_EQ(CurPath(), "D:\\");
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(0, "photos\\CATS"), 1);
  EXPECT_EQ(CurPath(), "D:\\Photos\\Cats");
  /* Leading spaces are skipped; a path's drive becomes the current drive,
   * in either case of its letter. */
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(3, "  d:\\Photos"), 1);
  EXPECT_EQ(CurPath(), "D:\\Photos");
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(0, "  D:\\"), 1);
  EXPECT_EQ(CurPath(), "D:\\");

  struct Case {
    short drive;
    const char *path;
    short result;
    WORD detail, messageId;
  } refused[] = {
      {-1, "D:\\", 0, 1, 1},
      {0, nullptr, 0, 2, 1},
      {17, nullptr, -2, 4, 2},     /* Q: is not mapped */
      {4, "Nowhere", -1, 3, 3},
      {0, "  Q:\\", -1, 3, 3},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.drive);
    ResetRecord();
    EXPECT_EQ(KXMISCDOSCHANGEDRVDIR(c.drive, c.path), c.result);
    ExpectRecord(102, 2, c.detail, c.messageId);
  }
  /* The drive chosen before a refused directory stays current. */
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(3, "Nowhere"), -1);
  EXPECT_EQ(CurPath().substr(0, 3), "C:\\");
}

TEST(DosExports, CurrentPathRefusesNull) {
  ResetRecord();
  EXPECT_EQ(KXMISCDOSGETCURPATH(nullptr), 0);
  ExpectRecord(102, 3, 1, 1);
}

TEST(DosExports, FreeSpaceIsTheDosAnswer) {
  DriveD d;
  DOSDISKFREE f;
  ASSERT_EQ(DosGetDiskFree(4, &f), 0);
  long long cluster = (long long)f.sectorsPerCluster * f.bytesPerSector;
  long long want = (long long)f.availClusters * cluster;
  /* Free space moves while tests run: allow a few clusters either way. */
  EXPECT_LE(std::llabs(KXMISCDOSFREESPACE(4) - want), 64 * cluster);
  ResetRecord();
  EXPECT_EQ(KXMISCDOSFREESPACE(-1), -1);
  ExpectRecord(102, 1, 1, 1);
  EXPECT_EQ(KXMISCDOSFREESPACE(17), -1);
  ExpectRecord(102, 1, 2, 2);
}

TEST(DosExports, FileLength) {
  DriveD d;
  std::ofstream(d.host + "/Photos/cat.tif", std::ios::binary) << std::string(12345, 'c');
  EXPECT_EQ(KXMISCDOSFILELENGTH("D:\\PHOTOS\\CAT.TIF", HFILE_ERROR), 12345);
  HFILE f = _lopen("D:\\Photos\\cat.tif", READ);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_EQ(_llseek(f, 100, SEEK_SET), 100);
  EXPECT_EQ(KXMISCDOSFILELENGTH(nullptr, f), 12345);
  EXPECT_EQ(_llseek(f, 0, SEEK_CUR), 100) << "the position is kept";
  _lclose(f);

  ResetRecord();
  EXPECT_EQ(KXMISCDOSFILELENGTH("D:\\Photos\\none.tif", f), -1);
  ExpectRecord(102, 5, 1, 6);
  EXPECT_EQ(KXMISCDOSFILELENGTH(nullptr, f), -1) << "a closed handle";
  ExpectRecord(102, 5, 2, 7);
}

} // namespace
