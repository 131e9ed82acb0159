/*
 * Checks the DOS drive calls against a host directory mapped to drive D: by changing drive and
 * directory, reading the directory back and asking for the free space.
 */
#include "vmdos.h"

#include "internal/desktop.h"

#include <dos.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(VmDos, DrivesDirectoriesAndFreeSpace) {
  std::string host = lv::HomeDir() + "/vmdos";
  std::filesystem::create_directories(host + "/Swap");
  setenv("LUMIVEX_DRIVE_D", host.c_str(), 1);

  // Drives are set counting from 0 but reported counting from 1, so setting 3 reads back as 4; in
  // the later calls 0 means the current drive.
  EXPECT_EQ(VmDosSetDrive(3), 26);
  EXPECT_EQ(VmDosGetDrive(), 4);
  EXPECT_EQ(VmDosChangeDir("SWAP"), 0);
  char dir[64] = "x";
  VmDosGetDir(dir, 0);
  EXPECT_STREQ(dir, "Swap");
  VmDosGetDir(dir, 4);
  EXPECT_STREQ(dir, "Swap");
  VmDosGetDir(dir, 17);
  EXPECT_STREQ(dir, "") << "an unmapped drive";
  EXPECT_EQ(VmDosChangeDir("Nowhere"), DOSERR_PATH_NOT_FOUND);

  ASSERT_EQ(VmDosFreeSpace(0), 1);
  EXPECT_EQ(VmDosFree.bytesPerSector, 512);
  VMDOSFREE before = VmDosFree;
  EXPECT_EQ(VmDosFreeSpace(17), -1);
  EXPECT_EQ(VmDosFree.sectorsPerCluster, before.sectorsPerCluster) << "the last answer is kept";
  EXPECT_EQ(VmDosFree.bytesPerSector, before.bytesPerSector);

  VmDosChangeDir("\\");
  VmDosSetDrive(2);
  unsetenv("LUMIVEX_DRIVE_D");
}

} // namespace
