/*
 * Tests the Windows calls that open, read, write, seek and close files by handle, and those that
 * name temporary files and the system directories. Files are made through one side, the API or the
 * ScratchDir, and examined through the other, so that a mistake in one does not hide itself. A
 * failing handle call gives HFILE_ERROR, which appears as a cast UINT where the function returns
 * an unsigned count. Several tests depend on the position or handle left by the call before, so
 * their steps cannot be reordered.
 */
#include "scratchdir.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <vector>

TEST(Files, SeekOriginsAndWritePastEnd) {
  ScratchDir d;
  HFILE f = _lcreat(d.Dos("seek.bin").c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_EQ(_lwrite(f, "hello", 5), 5);
  // Each seek starts where the one before left off: -2 from the end at 5 gives 3. The next three
  // are refused, for landing before the start or for an unknown origin, and 10 past the end gives
  // 15.
  struct Case {
    LONG offset;
    int origin;
    LONG want;
  } cases[] = {
      {0, SEEK_SET, 0},   {0, SEEK_END, 5},           {-2, SEEK_CUR, 3},
      {-1, SEEK_SET, -1}, {-6, SEEK_END, -1},         {0, 7, -1},
      {10, SEEK_END, 15},
  };
  for (const Case &c : cases)
    EXPECT_EQ(_llseek(f, c.offset, c.origin), c.want) << c.offset << "," << c.origin;
  /* Position 15 from the last good seek: the write leaves a hole of zeros. */
  ASSERT_EQ(_lwrite(f, "x", 1), 1);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(d.Read("seek.bin"), std::string("hello") + std::string(10, '\0') + "x");
}

TEST(Files, ZeroLengthWriteTruncatesAtPosition) {
  ScratchDir d;
  d.Write("t.bin", "0123456789");
  HFILE f = _lopen(d.Dos("t.bin").c_str(), READ_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_EQ(_llseek(f, 4, SEEK_SET), 4);
  // Writing no bytes cuts the file at position 4 and leaves the position there, so "ab" follows
  // "0123". Without the cut the result would be "0123ab6789".
  EXPECT_EQ(_lwrite(f, "", 0), 0);
  EXPECT_EQ(_hwrite(f, "ab", 2), 2);
  _lclose(f);
  EXPECT_EQ(d.Read("t.bin"), "0123ab");
}

TEST(Files, HugeReadsAndWritesCrossSegments) {
  ScratchDir d;
  // 200000 bytes exceed three 64 KB segments. The input buffer is a byte larger, so the read asks
  // for more than there is and must return the true count.
  std::vector<char> out(200000), in(200001);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = (char)(i * 7);
  HFILE f = _lcreat(d.Dos("big.bin").c_str(), 0);
  ASSERT_EQ(_hwrite(f, out.data(), (LONG)out.size()), (LONG)out.size());
  ASSERT_EQ(_llseek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(_hread(f, in.data(), (LONG)in.size()), (LONG)out.size());
  EXPECT_EQ(memcmp(in.data(), out.data(), out.size()), 0);
  char c;
  EXPECT_EQ(_lread(f, &c, 1), 0u); /* at the end */
  _lclose(f);
}

TEST(Files, BadHandlesAndArgumentsFail) {
  ScratchDir d;
  char buf[4];
  // 5, 254 and 255 lie within the range handed out for files but are not open; the others lie
  // outside it.
  for (HFILE h : {0, 4, 5, 254, 255, 9999, -1}) {
    EXPECT_EQ(_lread(h, buf, 4), (UINT)HFILE_ERROR) << h;
    EXPECT_EQ(_hwrite(h, buf, 4), HFILE_ERROR) << h;
    EXPECT_EQ(_llseek(h, 0, SEEK_SET), HFILE_ERROR) << h;
    EXPECT_EQ(_lclose(h), HFILE_ERROR) << h;
  }
  HFILE f = _lcreat(d.Dos("x").c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lread(f, nullptr, 4), (UINT)HFILE_ERROR);
  EXPECT_EQ(_hread(f, buf, -1), HFILE_ERROR);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lopen(nullptr, READ), HFILE_ERROR);
  EXPECT_EQ(_lcreat(nullptr, 0), HFILE_ERROR);
}

TEST(Files, HandlesAreSmallAndReused) {
  ScratchDir d;
  d.Write("h", "");
  HFILE a = _lopen(d.Dos("h").c_str(), READ);
  HFILE b = _lopen(d.Dos("h").c_str(), READ);
  EXPECT_GE(a, 5);
  EXPECT_LT(b, 256);
  EXPECT_NE(a, b);
  _lclose(a);
  // b is still open, so the number freed by closing a is the one to come back.
  EXPECT_EQ(_lopen(d.Dos("h").c_str(), READ), a);
}

TEST(Files, AccessModesAreEnforced) {
  ScratchDir d;
  d.Write("rw", "data");
  char buf[4];
  HFILE w = _lopen(d.Dos("rw").c_str(), WRITE);
  EXPECT_EQ(_lread(w, buf, 4), (UINT)HFILE_ERROR);
  _lclose(w);
  HFILE r = _lopen(d.Dos("rw").c_str(), READ);
  EXPECT_EQ(_lwrite(r, "x", 1), (UINT)HFILE_ERROR);
  _lclose(r);
  EXPECT_EQ(d.Read("rw"), "data");
}

TEST(Files, ReadOnlyCreateMakesAFileThatRefusesWriters) {
  ScratchDir d;
  // The attribute 1 asks for a read-only file. It binds later opens, not this handle, which must
  // still be able to fill the file.
  HFILE f = _lcreat(d.Dos("ro.txt").c_str(), 1);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3); /* the creating handle writes */
  _lclose(f);
  struct stat st;
  ASSERT_EQ(stat(d.Host("ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(_lopen(d.Dos("ro.txt").c_str(), WRITE), HFILE_ERROR);
  // Creating over an existing file would normally empty it, so the refusal is what keeps "abc" in
  // place.
  EXPECT_EQ(_lcreat(d.Dos("ro.txt").c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(d.Read("ro.txt"), "abc");
  HFILE r = _lopen(d.Dos("ro.txt").c_str(), READ);
  EXPECT_NE(r, HFILE_ERROR);
  _lclose(r);
}

TEST(Files, OpenResolvesCaseAndBackslashes) {
  ScratchDir d;
  std::filesystem::create_directory(d.Host("Mixed"));
  d.Write("Mixed/Cat.Tif", "meow");
  HFILE f = _lopen(d.Dos("MIXED\\CAT.TIF").c_str(), READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[8] = {};
  // Eight bytes are asked for and four arrive; the zeros behind them end the string for the
  // comparison.
  EXPECT_EQ(_lread(f, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "meow");
  _lclose(f);
  /* Relative to the current directory, with forward slashes as well. */
  f = _lopen("mixed/cat.tif", READ);
  EXPECT_NE(f, HFILE_ERROR);
  _lclose(f);
}

TEST(Files, DirectoriesAndDevicesDoNotOpenAsFiles) {
  ScratchDir d;
  std::filesystem::create_directory(d.Host("dir"));
  ASSERT_EQ(mkfifo(d.Host("fifo").c_str(), 0600), 0);
  /* The FIFO would block an open for reading if it were let through. */
  for (std::string p : {d.Dos("dir"), d.Dos("fifo"), std::string("C:\\dev\\null")}) {
    EXPECT_EQ(_lopen(p.c_str(), READ), HFILE_ERROR) << p;
    EXPECT_EQ(_lopen(p.c_str(), WRITE), HFILE_ERROR) << p;
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(p.c_str(), &of, OF_READ), HFILE_ERROR) << p;
    // _lopen only says that it failed, so OpenFile is used to learn the reason.
    EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED) << p;
  }
  EXPECT_EQ(_lcreat(d.Dos("dir").c_str(), 0), HFILE_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(d.Host("dir")));
}

TEST(TempFiles, UniqueOwnerOnlyFilesInTheTempDirectory) {
  ScratchDir d;
  setenv("TMPDIR", d.host.c_str(), 1);
  std::set<std::string> names;
  // The directory's own dots and backslashes are escaped to be matched literally. After it come a
  // tilde, the first three letters of the prefix, four hexadecimal digits and .TMP, so "LVXtra" is
  // cut to LVX.
  std::regex form(std::regex_replace(d.dos, std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)") +
                  R"(\\~LVX[0-9A-F]{4}\.TMP)");
  for (int i = 0; i < 20; ++i) {
    char name[144];
    // A number of 0 asks for a free one to be chosen and the file to be created; 0 as the result
    // means failure.
    int n = GetTempFileName(0, "LVXtra", 0, name);
    ASSERT_NE(n, 0);
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    std::string host = lv::DosToLinux(name);
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_EQ(GetTempDrive(0), 'C');
}

TEST(TempFiles, GivenNumberOnlyMakesTheName) {
  ScratchDir d;
  setenv("TMPDIR", d.host.c_str(), 1);
  char name[144];
  // A number other than 0 is returned as given and padded to four digits, 0x1C2 becoming 01C2. No
  // file is made, so the name may already be taken.
  EXPECT_EQ(GetTempFileName(0, "AB", 0x1C2, name), 0x1C2);
  EXPECT_EQ(std::string(name), d.Dos("~AB01C2.TMP"));
  EXPECT_FALSE(std::filesystem::exists(d.Host("~AB01C2.TMP")));
  /* A prefix cannot carry the file out of the directory. */
  EXPECT_EQ(GetTempFileName(0, "..\\", 7, name), 7);
  EXPECT_EQ(std::string(name), d.Dos("~0007.TMP"));
}

TEST(TempFiles, ForcedDriveUsesItsCurrentDirectory) {
  ScratchDir d;
  // Points at a missing directory, so the first call can succeed only by using the forced drive's
  // current directory instead.
  setenv("TMPDIR", "/nonexistent-tmp", 1);
  char name[144];
  int n = GetTempFileName('C' | TF_FORCEDRIVE, "F", 0, name);
  ASSERT_NE(n, 0);
  // Finding the prefix at position 0 means that the name starts with it.
  EXPECT_EQ(std::string(name).rfind(d.dos + "\\~F", 0), 0u) << name;
  EXPECT_TRUE(std::filesystem::exists(lv::DosToLinux(name)));
  EXPECT_EQ(GetTempFileName(0, "F", 0, name), 0); /* the temp directory is missing */
  EXPECT_EQ(GetTempFileName('Q' | TF_FORCEDRIVE, "F", 0, name), 0);
}

TEST(SystemDirs, WindowsAndSystemDirectories) {
  char buf[260];
  std::string win = lv::LinuxToDos(lv::WindowsDirLinux());
  // On success the result is the length without the terminator.
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), win.size());
  EXPECT_EQ(std::string(buf), win);
  std::string sys = win + "\\system";
  EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), sys.size());
  EXPECT_EQ(std::string(buf), sys);
  EXPECT_TRUE(std::filesystem::is_directory(lv::DosToLinux(buf)));
  char small[4] = "abc";
  // With too small a buffer the result is the size needed, terminator included, and the buffer
  // stays untouched. A caller can thus tell failure by a result not below the size it passed.
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), win.size() + 1);
  EXPECT_STREQ(small, "abc");
}
