#include "internal/desktop.h"
#include "internal/dospath.h"
#include <windows.h>
#include "internal/task.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

TEST(DosPath, FullPathFoldsAndKeepsCase) {
  lv::Task *t = lv::CurrentTask();
  t->drive = 2;
  t->dirs[2] = "\\Photos\\Cats";
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"C:\\A\\B.TIF", "C:\\A\\B.TIF"},
      {"c:/a/./b/../x.tif", "C:\\a\\x.tif"},
      {"x.tif", "C:\\Photos\\Cats\\x.tif"},
      {"..\\Dogs\\d.bmp", "C:\\Photos\\Dogs\\d.bmp"},
      {"\\", "C:\\"},
      {"C:\\..", ""},
      {"Q:\\X", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(lv::DosFullPath(c.in), c.out) << c.in;
  }
}

TEST(DosPath, ComponentsResolveIgnoringCase) {
  std::string base = lv::HomeDir() + "/dospath";
  mkdir(base.c_str(), 0700);
  mkdir((base + "/Mixed").c_str(), 0700);
  std::ofstream(base + "/Mixed/Cat.Tif") << "x";
  std::string dos = lv::LinuxToDos(base) + "\\MIXED\\CAT.TIF";
  EXPECT_EQ(lv::DosToLinux(dos.c_str()), base + "/Mixed/Cat.Tif");
  std::string missing = lv::LinuxToDos(base) + "\\MIXED\\NEW.TIF";
  EXPECT_EQ(lv::DosToLinux(missing.c_str()), base + "/Mixed/NEW.TIF");
  EXPECT_EQ(lv::LinuxToDos("/"), "C:\\");

  /* Names differing only in case are told apart by their 8.3 forms; a
   * lower-case name without a twin is found in any case. */
  mkdir((base + "/twins").c_str(), 0700);
  for (const char *n : {"Cat.tif", "cat.tif", "dog.tif", "BIRD.TIF"})
    std::ofstream(base + "/twins/" + n) << "x";
  struct Case {
    const char *dos, *entry;
  } cases[] = {
      {"CAT.TIF", "Cat.tif"}, {"cat.tif", "Cat.tif"}, {"CAT~1.TIF", "cat.tif"}, {"DOG.TIF", "dog.tif"},
      {"Dog.Tif", "dog.tif"}, {"bird.tif", "BIRD.TIF"}, {"FISH.TIF", "FISH.TIF"},
  };
  for (const Case &c : cases) {
    std::string in = lv::LinuxToDos(base) + "\\TWINS\\" + c.dos;
    EXPECT_EQ(lv::DosToLinux(in.c_str()), base + "/twins/" + c.entry) << c.dos;
  }
}

TEST(DosPath, DriveLettersFromWinIni) {
  std::string dir = lv::HomeDir() + "/drive-d";
  mkdir(dir.c_str(), 0700);
  ASSERT_TRUE(WriteProfileString("Lumivex Drives", "D", dir.c_str()));
  ASSERT_TRUE(WriteProfileString("Lumivex Drives", "E", "relative/dir"));
  EXPECT_EQ(lv::DosToLinux("D:\\Cat.tif"), dir + "/Cat.tif");
  EXPECT_EQ(lv::LinuxToDos(dir + "/Cat.tif"), "D:\\Cat.tif");
  EXPECT_EQ(lv::DriveRoot(4), "") << "a relative path maps no drive";
  setenv("LUMIVEX_DRIVE_D", "/", 1);
  EXPECT_EQ(lv::DriveRoot(3), "/") << "the environment wins";
  unsetenv("LUMIVEX_DRIVE_D");
  WriteProfileString("Lumivex Drives", nullptr, nullptr);
  EXPECT_EQ(lv::DriveRoot(3), "");
}
