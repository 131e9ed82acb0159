/*
 * Exercises the DOS-style calls for drives, current directories, free space, attributes, file
 * times, and making, renaming and deleting files, then checks the outcome on the Linux side with
 * stat and the file system library. Most calls return 0 or a DOSERR_ code, and the tables pair
 * each input with the code expected. Every test works in a ScratchDir, and relative names count on
 * that being the task's current directory. Drive letters are mapped to it through LUMIVEX_DRIVE_
 * variables, which belong to the whole process, so tests that need a letter set it themselves.
 */
#include "internal/task.h"
#include "scratchdir.h"

#include <windows.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

TEST(DosDrives, DriveTypes) {
  ScratchDir d;
  // A: and D: map to the same directory yet are expected to differ in type, so the letter decides
  // and not what lies behind it. The numbers count from 0 for A:, which makes 1 the unmapped B:
  // and 16 the unmapped Q:; -1 and 26 fall outside the alphabet.
  setenv("LUMIVEX_DRIVE_A", d.host.c_str(), 1);
  setenv("LUMIVEX_DRIVE_D", d.host.c_str(), 1);
  unsetenv("LUMIVEX_DRIVE_B");
  struct Case {
    int drive;
    UINT type;
  } cases[] = {{0, DRIVE_REMOVABLE}, {1, 0}, {2, DRIVE_FIXED}, {3, DRIVE_FIXED},
               {16, 0},              {-1, 0}, {26, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(GetDriveType(c.drive), c.type) << c.drive;
}

TEST(DosDrives, CurrentDriveAndDirectoriesBelongToTheTask) {
  ScratchDir d;
  std::filesystem::create_directories(d.Host("Photos/Cats"));
  setenv("LUMIVEX_DRIVE_D", d.host.c_str(), 1);
  // Noted here to show at the end that changing DOS directories leaves the process's own directory
  // alone.
  char before[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));

  // The result is the number of drive letters, 26, whether or not the drive changed. Only asking
  // for the current disk tells if the selection worked.
  EXPECT_EQ(DosSelectDisk(16), 26); /* Q: is not mapped: nothing changes */
  EXPECT_EQ(DosGetCurrentDisk(), 2);
  EXPECT_EQ(DosSelectDisk(3), 26);
  EXPECT_EQ(DosGetCurrentDisk(), 3);
  char dir[64];
  // Here 0 means the current drive and letters count from 1, so D: is 4, while DosSelectDisk and
  // DosGetCurrentDisk call it 3. The directory comes back without its leading backslash, which
  // makes the root an empty string.
  EXPECT_EQ(DosGetCurrentDir(0, dir), 0);
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(DosChangeDir("PHOTOS\\cats"), 0);
  EXPECT_EQ(DosGetCurrentDir(4, dir), 0);
  EXPECT_STREQ(dir, "Photos\\Cats"); /* spelt as the directory is */
  EXPECT_EQ(DosChangeDir(".."), 0);
  EXPECT_EQ(DosGetCurrentDir(0, dir), 0);
  EXPECT_STREQ(dir, "Photos");
  /* Another drive's directory changes without changing the current drive. */
  EXPECT_EQ(DosChangeDir((d.dos + "\\Photos").c_str()), 0);
  EXPECT_EQ(DosGetCurrentDisk(), 3);
  EXPECT_EQ("C:" + lv::CurrentTask()->dirs[2], d.Dos("Photos"));

  // A missing directory, an empty path, a null and a climb above the root share one error; only an
  // unmapped drive has its own. None of them may move the current drive, which is checked below.
  struct Case {
    const char *path;
    WORD err;
  } cases[] = {{"nowhere", DOSERR_PATH_NOT_FOUND},     {"Q:\\", DOSERR_INVALID_DRIVE},
               {"", DOSERR_PATH_NOT_FOUND},            {nullptr, DOSERR_PATH_NOT_FOUND},
               {"D:\\..\\..", DOSERR_PATH_NOT_FOUND}};
  for (const Case &c : cases)
    EXPECT_EQ(DosChangeDir(c.path), c.err) << (c.path ? c.path : "null");
  EXPECT_EQ(DosGetCurrentDir(17, dir), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(DosGetCurrentDisk(), 3);

  /* A second task starts from the process's directory and does not see ours. */
  std::string theirs;
  // The thread gets a task of its own, starting on C: though ours is on D:. Going to the root
  // there gives "2:" with nothing after it, and must leave our Photos as it was. Joining first
  // makes the string ready to read.
  std::thread([&] {
    char buf[64];
    DosChangeDir("\\");
    DosGetCurrentDir(0, buf);
    theirs = std::to_string(DosGetCurrentDisk()) + ":" + buf;
  }).join();
  EXPECT_EQ(theirs, "2:");
  EXPECT_EQ(DosGetCurrentDir(0, dir), 0);
  EXPECT_STREQ(dir, "Photos");
  char after[4096];
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
}

TEST(DosDrives, DirectoryTooLongForTheOldBufferIsAnError) {
  ScratchDir d;
  // The buffer of 64 bytes holds 63 characters and the terminator, so a name of 70 cannot fit. The
  // change of directory itself still succeeds; only reporting it fails.
  std::string deep = std::string(70, 'd');
  std::filesystem::create_directories(d.Host(deep));
  ASSERT_EQ(DosChangeDir(deep.c_str()), 0);
  char dir[64];
  // Filled with x so that the empty string afterwards proves the failing call wrote a terminator.
  memset(dir, 'x', sizeof dir);
  EXPECT_EQ(DosGetCurrentDir(0, dir), DOSERR_PATH_NOT_FOUND);
  EXPECT_STREQ(dir, "");
}

TEST(DosDrives, FreeSpaceIsCountedInSixteenBits) {
  ScratchDir d;
  setenv("LUMIVEX_DRIVE_D", d.host.c_str(), 1);
  struct statvfs vs;
  ASSERT_EQ(statvfs(d.host.c_str(), &vs), 0);
  // f_bavail is the space open to ordinary users, which leaves out blocks reserved for root.
  unsigned long long avail = (unsigned long long)vs.f_bavail * vs.f_frsize;
  unsigned long long total = (unsigned long long)vs.f_blocks * vs.f_frsize;
  DOSDISKFREE f;
  ASSERT_EQ(DosGetDiskFree(4, &f), 0);
  unsigned long long cluster = (unsigned long long)f.sectorsPerCluster * f.bytesPerSector;
  EXPECT_EQ(f.bytesPerSector, 512);
  EXPECT_LE(f.sectorsPerCluster, 64);
  // A number and its predecessor share no bits only if it is a power of two.
  EXPECT_EQ(f.sectorsPerCluster & (f.sectorsPerCluster - 1), 0);
  // The counts are 16 bits wide, so 65535 clusters is the most that can be told. With 64 sectors
  // of 512 bytes that is 65535 * 32768 = 2147450880, one cluster short of 2 GB, and so still fits
  // a signed 32-bit number.
  unsigned long long clamp = 0xFFFFull * cluster;
  // Part clusters are dropped: with clusters of 32768 bytes, a total of 100000 would be reported
  // as 3 clusters, or 98304 bytes.
  EXPECT_EQ(f.totalClusters * cluster, std::min(total / cluster * cluster, clamp));
  /* Free space moves while tests run: allow a few clusters either way. */
  long long freeBytes = (long long)f.availClusters * (long long)cluster;
  long long want = (long long)std::min(avail / cluster * cluster, clamp);
  EXPECT_LE(std::llabs(freeBytes - want), (long long)(64 * cluster));
  EXPECT_LT(freeBytes, 2147483648LL);
  // When even the full count cannot cover the disk, the cluster must already be the largest
  // allowed; stopping at a smaller one would hide space that could be told.
  if (total > clamp) {
    EXPECT_EQ(f.sectorsPerCluster, 64);
    EXPECT_EQ(f.totalClusters, 0xFFFF);
  }
  EXPECT_EQ(DosGetDiskFree(17, &f), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(DosGetDiskFree(0, nullptr), DOSERR_INVALID_PARAMETER);
}

TEST(DosFiles, Attributes) {
  ScratchDir d;
  d.Write("plain", "x");
  d.Write("ro", "x");
  chmod(d.Host("ro").c_str(), 0444);
  d.Write(".dot", "x");
  std::filesystem::create_directory(d.Host("dir"));
  // The attributes follow from the Linux file: no write bits make it read-only, a leading dot
  // hides it, and a directory has no archive bit. A missing file and a missing directory on the
  // way to it give different errors.
  struct Case {
    std::string path;
    WORD err, attrib;
  } cases[] = {
      {"plain", 0, DOSATTR_ARCHIVE},
      {"PLAIN", 0, DOSATTR_ARCHIVE},
      {"ro", 0, DOSATTR_ARCHIVE | DOSATTR_READONLY},
      {".dot", 0, DOSATTR_ARCHIVE | DOSATTR_HIDDEN},
      {"dir", 0, DOSATTR_DIRECTORY},
      {"missing", DOSERR_FILE_NOT_FOUND, 0},
      {"nodir\\x", DOSERR_PATH_NOT_FOUND, 0},
  };
  for (const Case &c : cases) {
    // Starts at a value that no row expects, so a call that returns 0 without storing anything is
    // caught.
    WORD a = 0xFFFF;
    EXPECT_EQ(DosGetFileAttributes(c.path.c_str(), &a), c.err) << c.path;
    if (!c.err) {
      EXPECT_EQ(a, c.attrib) << c.path;
    }
  }
  struct stat st;
  EXPECT_EQ(DosSetFileAttributes("plain", DOSATTR_READONLY | DOSATTR_ARCHIVE), 0);
  stat(d.Host("plain").c_str(), &st);
  // Read-only takes the write bit from owner, group and others alike, while clearing it below is
  // only required to give the owner's back.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(DosSetFileAttributes("ro", DOSATTR_NORMAL), 0);
  stat(d.Host("ro").c_str(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(DosSetFileAttributes("ro", DOSATTR_DIRECTORY), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(DosSetFileAttributes("missing", 0), DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(DosGetFileAttributes("plain", nullptr), DOSERR_INVALID_PARAMETER);
}

TEST(DosFiles, DateAndTimeOfAnOpenFile) {
  ScratchDir d;
  d.Write("t", "x");
  HFILE f = _lopen(d.Dos("t").c_str(), READ_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  // A date packs the years since 1980, the month and the day into 7, 4 and 5 bits; a time packs
  // the hour, the minute and half the seconds into 5, 6 and 5. So 21 stands for 2001 and a last
  // field of 3 for 6 seconds; odd seconds cannot be expressed.
  WORD date = (21 << 9) | (2 << 5) | 3, time = (4 << 11) | (5 << 5) | 3; /* 2001-02-03 04:05:06 */
  ASSERT_EQ(DosSetFileTime(f, date, time), 0);
  struct stat st;
  stat(d.Host("t").c_str(), &st);
  struct tm tm;
  // DOS times are local, so the stamp is broken down in the local zone. tm counts years from 1900
  // and months from 0, hence 101 and 1 for February 2001.
  localtime_r(&st.st_mtime, &tm);
  EXPECT_EQ(tm.tm_year, 101);
  EXPECT_EQ(tm.tm_mon, 1);
  EXPECT_EQ(tm.tm_mday, 3);
  EXPECT_EQ(tm.tm_hour, 4);
  EXPECT_EQ(tm.tm_min, 5);
  EXPECT_EQ(tm.tm_sec, 6);
  WORD gd = 0, gt = 0;
  EXPECT_EQ(DosGetFileTime(f, &gd, &gt), 0);
  EXPECT_EQ(gd, date);
  EXPECT_EQ(gt, time);
  // Each row fits its bits but names no real moment: month 13, 30 February, day 0, hour 24, minute
  // 60, and a seconds field of 30, which would be 60 seconds.
  struct Case {
    WORD date, time;
  } bad[] = {{(21 << 9) | (13 << 5) | 1, 0}, {(21 << 9) | (2 << 5) | 30, 0},
             {(21 << 9) | (1 << 5) | 0, 0},  {date, (24 << 11)},
             {date, (1 << 11) | (60 << 5)},   {date, 30}};
  for (const Case &c : bad)
    EXPECT_EQ(DosSetFileTime(f, c.date, c.time), DOSERR_INVALID_PARAMETER) << c.date << " " << c.time;
  _lclose(f);
  EXPECT_EQ(DosGetFileTime(f, &gd, &gt), DOSERR_INVALID_HANDLE);
  EXPECT_EQ(DosSetFileTime(f, date, time), DOSERR_INVALID_HANDLE);
}

TEST(DosFiles, DirectoriesDeleteAndRename) {
  ScratchDir d;
  d.Write("file", "data");
  d.Write("other", "keep");
  d.Write("ro", "x");
  chmod(d.Host("ro").c_str(), 0444);
  std::filesystem::create_directories(d.Host("full/inner"));
  std::filesystem::create_directory(d.Host("cur"));
  ASSERT_EQ(mkfifo(d.Host("fifo").c_str(), 0600), 0);
  setenv("LUMIVEX_DRIVE_D", d.host.c_str(), 1);
  // Makes cur the current directory of C: directly in the task; substr drops the "C:" because dirs
  // keeps paths without a letter. The removal of cur below is refused for this reason alone, as
  // the directory is empty.
  lv::CurrentTask()->dirs[2] = d.dos.substr(2) + "\\cur";
  std::string cur = d.Dos("cur");
  // The rows run in order and lean on each other: New is made, refused a second time as NEW, and
  // later removed as new. file has to survive the failed renames so that the last one can move it
  // into full, where it is then deleted.
  struct Case {
    const char *what;
    std::function<WORD()> call;
    WORD err;
  } cases[] = {
      {"mkdir new", [&] { return DosMakeDir(d.Dos("New").c_str()); }, 0},
      {"mkdir existing", [&] { return DosMakeDir(d.Dos("NEW").c_str()); }, DOSERR_ACCESS_DENIED},
      {"mkdir no parent", [&] { return DosMakeDir(d.Dos("a\\b").c_str()); }, DOSERR_PATH_NOT_FOUND},
      {"rmdir not empty", [&] { return DosRemoveDir(d.Dos("full").c_str()); }, DOSERR_ACCESS_DENIED},
      {"rmdir current", [&] { return DosRemoveDir(cur.c_str()); }, DOSERR_CURRENT_DIRECTORY},
      {"rmdir missing", [&] { return DosRemoveDir(d.Dos("gone").c_str()); }, DOSERR_PATH_NOT_FOUND},
      {"rmdir a file", [&] { return DosRemoveDir(d.Dos("file").c_str()); }, DOSERR_PATH_NOT_FOUND},
      {"rmdir", [&] { return DosRemoveDir(d.Dos("new").c_str()); }, 0},
      {"delete read-only", [&] { return DosDeleteFile(d.Dos("ro").c_str()); }, DOSERR_ACCESS_DENIED},
      {"delete dir", [&] { return DosDeleteFile(d.Dos("full").c_str()); }, DOSERR_ACCESS_DENIED},
      {"delete fifo", [&] { return DosDeleteFile(d.Dos("fifo").c_str()); }, DOSERR_ACCESS_DENIED},
      {"delete missing", [&] { return DosDeleteFile(d.Dos("gone").c_str()); }, DOSERR_FILE_NOT_FOUND},
      {"rename onto existing",
       [&] { return DosRenameFile(d.Dos("file").c_str(), d.Dos("OTHER").c_str()); },
       DOSERR_ACCESS_DENIED},
      {"rename to other drive",
       [&] { return DosRenameFile(d.Dos("file").c_str(), "D:\\moved"); }, DOSERR_NOT_SAME_DEVICE},
      {"rename missing", [&] { return DosRenameFile(d.Dos("gone").c_str(), d.Dos("x").c_str()); },
       DOSERR_FILE_NOT_FOUND},
      {"rename into dir",
       [&] { return DosRenameFile(d.Dos("FILE").c_str(), d.Dos("full\\moved").c_str()); }, 0},
      {"delete", [&] { return DosDeleteFile(d.Dos("full\\MOVED").c_str()); }, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.call(), c.err) << c.what;
  // An error code alone would not show that the refused calls did nothing, so the files they were
  // aimed at are looked up too.
  EXPECT_EQ(d.Read("other"), "keep");
  EXPECT_TRUE(std::filesystem::exists(d.Host("ro")));
  EXPECT_TRUE(std::filesystem::exists(d.Host("fifo")));
  EXPECT_FALSE(std::filesystem::exists(d.Host("full/moved")));
  EXPECT_FALSE(std::filesystem::exists(d.Host("new")));
}

TEST(DosFiles, NewPrivateFilesNeverTakeAnExistingName) {
  ScratchDir d;
  HFILE f = HFILE_ERROR;
  ASSERT_EQ(DosCreateNewFile(d.Dos("~KLX0001.TMP").c_str(), &f), 0);
  struct stat st;
  ASSERT_EQ(stat(d.Host("~KLX0001.TMP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "work files are the user's alone";
  EXPECT_EQ(DosReserveFileSpace(f, 100000), 0);
  // Origin 2 is the end of the file, so the result is its size: reserving space also lengthens the
  // file.
  EXPECT_EQ(_llseek(f, 0, 2), 100000);
  ASSERT_EQ(stat(d.Host("~KLX0001.TMP").c_str(), &st), 0);
  // st_blocks counts units of 512 bytes whatever the file system's block size, so 100000 bytes
  // need at least 196 of them. A sparse file would have the size but not the blocks.
  EXPECT_GE((long long)st.st_blocks * 512, 100000) << "the room is reserved, not sparse";
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_TRUE(DosIsOwnFile(d.Dos("~KLX0001.TMP").c_str()));

  /* A name taken by a file or by a link planted there is refused, and what
   * the link points to stays as it was. */
  d.Write("victim", "keep");
  ASSERT_EQ(symlink(d.Host("victim").c_str(), d.Host("~KLX0002.TMP").c_str()), 0);
  for (const char *taken : {"~KLX0001.TMP", "~KLX0002.TMP"}) {
    EXPECT_EQ(DosCreateNewFile(d.Dos(taken).c_str(), &f), DOSERR_FILE_EXISTS) << taken;
    // f still held the number of the first file's closed handle, so this shows that a refused
    // creation overwrites it.
    EXPECT_EQ(f, HFILE_ERROR);
  }
  EXPECT_EQ(d.Read("victim"), "keep");
  EXPECT_FALSE(DosIsOwnFile(d.Dos("~KLX0002.TMP").c_str())) << "a link is not the user's file";
  EXPECT_FALSE(DosIsOwnFile(d.Dos("missing").c_str()));
  EXPECT_EQ(DosReserveFileSpace(HFILE_ERROR, 10), DOSERR_INVALID_HANDLE);
}
