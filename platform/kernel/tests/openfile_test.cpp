#include "scratchdir.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>

TEST(OpenFile, RecordHasTheOldLayout) {
  EXPECT_EQ(sizeof(OFSTRUCT), 136u);
  EXPECT_EQ(offsetof(OFSTRUCT, cBytes), 0u);
  EXPECT_EQ(offsetof(OFSTRUCT, fFixedDisk), 1u);
  EXPECT_EQ(offsetof(OFSTRUCT, nErrCode), 2u);
  EXPECT_EQ(offsetof(OFSTRUCT, reserved), 4u);
  EXPECT_EQ(offsetof(OFSTRUCT, szPathName), 8u);
}

TEST(OpenFile, DosErrorCodes) {
  ScratchDir d;
  d.Write("ro", "x");
  std::filesystem::permissions(d.Host("ro"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(d.Host("dir"));
  std::string longDir(60, 'L');
  std::filesystem::create_directories(d.Host(longDir + "/" + longDir));
  struct Case {
    std::string path;
    UINT style;
    UINT err;
  } cases[] = {
      {d.Dos("missing.tif"), OF_READ, DOSERR_FILE_NOT_FOUND},
      {d.Dos("nodir\\x.tif"), OF_READ, DOSERR_PATH_NOT_FOUND},
      {d.Dos("nodir\\x.tif"), OF_CREATE | OF_WRITE, DOSERR_PATH_NOT_FOUND},
      {"Q:\\X.TIF", OF_READ, DOSERR_INVALID_DRIVE},
      {"C:\\..\\X", OF_READ, DOSERR_PATH_NOT_FOUND},
      {d.Dos("dir"), OF_READ, DOSERR_ACCESS_DENIED},
      {d.Dos("ro"), OF_READWRITE, DOSERR_ACCESS_DENIED},
      {d.Dos("ro"), OF_CREATE, DOSERR_ACCESS_DENIED},
      {d.Dos("ro"), OF_READ | 0x50, DOSERR_INVALID_ACCESS},
      {d.Dos("ro"), OF_READ | 3, DOSERR_INVALID_ACCESS},
      {"", OF_READ, DOSERR_FILE_NOT_FOUND},
      /* The full path would not fit in szPathName: refused, not cut. */
      {d.Dos(longDir + "\\" + longDir + "\\new.tif"), OF_CREATE | OF_WRITE, DOSERR_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) {
    OFSTRUCT of;
    memset(&of, 0x55, sizeof of);
    EXPECT_EQ(OpenFile(c.path.c_str(), &of, c.style), HFILE_ERROR) << c.path;
    EXPECT_EQ(of.nErrCode, c.err) << c.path;
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  }
  EXPECT_FALSE(std::filesystem::exists(d.Host(longDir + "/" + longDir + "/new.tif")));
  EXPECT_EQ(OpenFile("x", nullptr, OF_READ), HFILE_ERROR);
}

TEST(OpenFile, ParseFillsTheFullPathWithoutTouchingTheFile) {
  ScratchDir d;
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("sub\\..\\New.Tif", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), d.Dos("New.Tif"));
  EXPECT_EQ(of.nErrCode, 0u);
  EXPECT_NE(of.fFixedDisk, 0);
  EXPECT_FALSE(std::filesystem::exists(d.Host("New.Tif")));
}

TEST(OpenFile, CreateExistDeleteAndReopen) {
  ScratchDir d;
  d.Write("a.txt", "old contents");
  OFSTRUCT of;
  HFILE f = OpenFile(d.Dos("A.TXT").c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "new", 3), 3);
  _lclose(f);
  EXPECT_EQ(d.Read("a.txt"), "new");

  /* OF_EXIST leaves nothing open: an exclusive open still succeeds. */
  EXPECT_NE(OpenFile(d.Dos("a.txt").c_str(), &of, OF_EXIST), HFILE_ERROR);
  HFILE x = OpenFile(d.Dos("a.txt").c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(x, HFILE_ERROR);
  _lclose(x);

  OFSTRUCT keep;
  ASSERT_NE(OpenFile(d.Dos("a.txt").c_str(), &keep, OF_EXIST), HFILE_ERROR);
  HFILE r = OpenFile(nullptr, &keep, OF_REOPEN | OF_READ);
  ASSERT_NE(r, HFILE_ERROR);
  char buf[4] = {};
  EXPECT_EQ(_lread(r, buf, 3), 3u);
  EXPECT_STREQ(buf, "new");
  _lclose(r);

  EXPECT_EQ(OpenFile(d.Dos("a.txt").c_str(), &of, OF_DELETE), 1);
  EXPECT_FALSE(std::filesystem::exists(d.Host("a.txt")));
  EXPECT_EQ(OpenFile(d.Dos("a.txt").c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenFile(d.Dos("a.txt").c_str(), &of, OF_EXIST), HFILE_ERROR);
}

TEST(OpenFile, SharingViolations) {
  ScratchDir d;
  d.Write("s", "x");
  struct Case {
    UINT first, second;
    bool opens;
  } cases[] = {
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_EXCLUSIVE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
      {OF_READWRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
      {OF_READ | OF_SHARE_COMPAT, OF_READWRITE | OF_SHARE_COMPAT, true},
      /* One task's compatibility-mode handles share with its own. */
      {OF_READ | OF_SHARE_COMPAT, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_NONE, OF_CREATE | OF_SHARE_DENY_NONE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_CREATE | OF_SHARE_DENY_NONE, false},
  };
  for (const Case &c : cases) {
    OFSTRUCT a, b;
    HFILE f = OpenFile(d.Dos("s").c_str(), &a, c.first);
    ASSERT_NE(f, HFILE_ERROR) << std::hex << c.first;
    HFILE g = OpenFile(d.Dos("s").c_str(), &b, c.second);
    EXPECT_EQ(g != HFILE_ERROR, c.opens) << std::hex << c.first << " then " << c.second;
    if (!c.opens) {
      EXPECT_EQ(b.nErrCode, DOSERR_SHARING_VIOLATION);
    }
    _lclose(g);
    _lclose(f);
    /* Once both are closed the file opens exclusively again. */
    HFILE x = OpenFile(d.Dos("s").c_str(), &a, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    EXPECT_NE(x, HFILE_ERROR);
    _lclose(x);
  }
  EXPECT_EQ(d.Read("s"), "");
}

TEST(OpenFile, CompatibilityModeDoesNotMixAcrossTasks) {
  ScratchDir d;
  d.Write("c", "x");
  std::string path = d.Dos("c");
  struct Case {
    UINT mine, theirs;
    bool opens;
  } cases[] = {
      {OF_READ | OF_SHARE_COMPAT, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_COMPAT, false},
      {OF_READ | OF_SHARE_COMPAT, OF_READ | OF_SHARE_COMPAT, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
  };
  for (const Case &c : cases) {
    OFSTRUCT a;
    HFILE f = OpenFile(path.c_str(), &a, c.mine);
    ASSERT_NE(f, HFILE_ERROR);
    HFILE g = HFILE_ERROR;
    UINT err = 0;
    std::thread other([&] { /* a thread of its own is another task */
      OFSTRUCT b;
      g = OpenFile(path.c_str(), &b, c.theirs);
      err = b.nErrCode;
      _lclose(g);
    });
    other.join();
    EXPECT_EQ(g != HFILE_ERROR, c.opens) << std::hex << c.mine << " / " << c.theirs;
    if (!c.opens) {
      EXPECT_EQ(err, DOSERR_SHARING_VIOLATION);
    }
    _lclose(f);
  }
}

TEST(OpenFile, BareNamesAreSearchedForInOrder) {
  ScratchDir d;
  std::string win = lv::WindowsDirLinux(), sys = win + "/system";
  std::filesystem::create_directories(sys);
  std::ofstream(win + "/LVWINONLY.INI") << "w";
  std::ofstream(win + "/LVBOTH.INI") << "w";
  std::ofstream(sys + "/LVBOTH.INI") << "s";
  std::ofstream(sys + "/LVSYSONLY.INI") << "s";
  d.Write("LVCUR.INI", "c");
  std::ofstream(win + "/LVCUR.INI") << "w";
  struct Case {
    const char *name;
    std::string dir; /* DOS directory it is found in */
  } cases[] = {
      {"LVCUR.INI", d.dos},
      {"lvwinonly.ini", lv::LinuxToDos(win)},
      {"LVBOTH.INI", lv::LinuxToDos(win)},
      {"LVSYSONLY.INI", lv::LinuxToDos(sys)},
      {"LVNOWHERE.INI", d.dos},
  };
  for (const Case &c : cases) {
    OFSTRUCT of;
    HFILE f = OpenFile(c.name, &of, OF_READ);
    EXPECT_EQ(std::string(of.szPathName), c.dir + "\\" + c.name) << c.name;
    _lclose(f);
  }
  /* Creating never searches: the new file goes into the current directory. */
  OFSTRUCT of;
  HFILE f = OpenFile("LVWINONLY.INI", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_TRUE(std::filesystem::exists(d.Host("LVWINONLY.INI")));
  std::ifstream w(win + "/LVWINONLY.INI");
  EXPECT_EQ(w.get(), 'w');
  for (const char *n : {"LVWINONLY.INI", "LVBOTH.INI", "LVCUR.INI"})
    std::filesystem::remove(win + "/" + n);
  std::filesystem::remove(sys + "/LVBOTH.INI");
  std::filesystem::remove(sys + "/LVSYSONLY.INI");
}
