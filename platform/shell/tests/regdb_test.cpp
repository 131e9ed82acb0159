/* The registration database: keys and values, what bad handles and
 * missing keys get, and the file it lives in. */
#include <shellapi.h>

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Worked out anew at each call, because SetUp changes LUMIVEX_HOME and the path has to follow it.
std::string DbPath() { return lv::HomeDir() + "/regdb.txt"; }

// Reads in binary so that the bytes compare exactly; a file that cannot be opened gives "".
std::string FileText() {
  std::ifstream in(DbPath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/* CTest runs the cases side by side, so each gets a home of its own. */
class RegDb : public ::testing::Test {
protected:
  std::string home_;
  void SetUp() override {
    home_ = lv::HomeDir();
    std::string own = home_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("LUMIVEX_HOME", own.c_str(), 1);
    // A directory may stand here, left by a broken-off run of the failed-write test, hence
    // remove_all. It would make the writes of this run fail.
    std::filesystem::remove_all(DbPath() + ".new");
    std::filesystem::remove(DbPath());
  }
  void TearDown() override {
    // This must come before the old home is put back, as DbPath would then name another directory.
    std::filesystem::remove_all(DbPath() + ".new");
    setenv("LUMIVEX_HOME", home_.c_str(), 1);
  }
};

// Returns the value, or "<error>" when the call fails, with the code in err if asked for. The
// "unset" in the buffer would show up if a call reported success without writing anything.
std::string Query(HKEY k, LPCSTR sub, LONG *err = nullptr) {
  char buf[256] = "unset";
  LONG cb = sizeof buf;
  LONG e = RegQueryValue(k, sub, buf, &cb);
  if (err)
    *err = e;
  return e == ERROR_SUCCESS ? std::string(buf) : std::string("<error>");
}

TEST_F(RegDb, KeysValuesAndEnumeration) {
  HKEY cls;
  // One call makes the whole chain of keys, so LumivexImage, shell and open exist from here on
  // without values.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "LumivexImage\\shell\\open\\command", &cls),
            ERROR_SUCCESS);
  // A null subkey means the key of the handle itself. The length passed is 0, yet the whole string
  // is stored, so its closing zero decides.
  EXPECT_EQ(RegSetValue(cls, nullptr, REG_SZ, "LUMIVEX.EXE %1", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".TIF", REG_SZ, "LumivexImage", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "LumivexImage", REG_SZ, "Lumivex Image", 0),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(cls), ERROR_SUCCESS);

  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".tif"), "LumivexImage") << "names ignore case";
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "lumiveximage\\SHELL\\open\\command"), "LUMIVEX.EXE %1");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "LumivexImage\\shell"), "") << "a key with no value";

  HKEY img;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "LumivexImage", &img), ERROR_SUCCESS);
  EXPECT_EQ(Query(img, "shell\\open\\command"), "LUMIVEX.EXE %1");
  char name[32];
  // Enumeration lists direct children in the order they were made. LumivexImage came with the
  // RegCreateKey above, before .TIF, and setting its value later does not move it.
  EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "LumivexImage");
  EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, ".TIF");
  EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKey(img, 0, name, 4), ERROR_SUCCESS);
  EXPECT_STREQ(name, "she") << "cut to the buffer";

  char small[5];
  // cb goes in as the buffer size and comes back as the bytes used: "Lumi" and its zero make 5. A
  // cut value still counts as success.
  LONG cb = sizeof small;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".TIF", small, &cb), ERROR_SUCCESS);
  EXPECT_STREQ(small, "Lumi");
  EXPECT_EQ(cb, 5);
  // With no buffer the full size is told: 12 letters of "LumivexImage" and the closing zero make
  // 13.
  cb = 0;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".TIF", nullptr, &cb), ERROR_SUCCESS);
  EXPECT_EQ(cb, 13) << "the size a buffer needs";

  // img stays open across the deletion on purpose: reading through it must fail afterwards, while
  // closing it must still succeed.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "LumivexImage"), ERROR_SUCCESS);
  LONG err;
  Query(HKEY_CLASSES_ROOT, "LumivexImage\\shell\\open\\command", &err);
  EXPECT_EQ(err, ERROR_CANTREAD) << "the keys below go too";
  EXPECT_EQ(Query(img, nullptr), "<error>") << "a handle to a deleted key";
  EXPECT_EQ(RegCloseKey(img), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".TIF"), "LumivexImage");
}

TEST_F(RegDb, BadCallsGetTheirErrors) {
  HKEY k;
  // k keeps the closed handle's value, which the "close twice" row below needs; no row before that
  // one may open a key into k.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".PCX", &k), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  char buf[16];
  LONG cb = sizeof buf;
  // The calls run while the table is being filled, from top to bottom; the loop afterwards just
  // compares. A missing key gets a different error from open, query and delete.
  const struct {
    const char *what;
    LONG got, want;
  } cases[] = {
      {"open missing", RegOpenKey(HKEY_CLASSES_ROOT, "NoSuchKey", &k), ERROR_CANTOPEN},
      {"open bad handle", RegOpenKey(0x7777, ".PCX", &k), ERROR_BADKEY},
      {"open no result", RegOpenKey(HKEY_CLASSES_ROOT, ".PCX", nullptr), ERROR_INVALID_PARAMETER},
      {"close twice", RegCloseKey(k), ERROR_BADKEY},
      {"set not a string", RegSetValue(HKEY_CLASSES_ROOT, ".PCX", 3, "x", 1),
       ERROR_INVALID_PARAMETER},
      {"set no data", RegSetValue(HKEY_CLASSES_ROOT, ".PCX", REG_SZ, nullptr, 0),
       ERROR_INVALID_PARAMETER},
      {"query missing", RegQueryValue(HKEY_CLASSES_ROOT, "NoSuchKey", buf, &cb), ERROR_CANTREAD},
      {"query no size", RegQueryValue(HKEY_CLASSES_ROOT, ".PCX", buf, nullptr),
       ERROR_INVALID_PARAMETER},
      {"delete missing", RegDeleteKey(HKEY_CLASSES_ROOT, "NoSuchKey"), ERROR_BADKEY},
      {"delete the root", RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED},
      {"enum bad handle", RegEnumKey(0x7777, 0, buf, sizeof buf), ERROR_BADKEY},
      {"enum no buffer", RegEnumKey(HKEY_CLASSES_ROOT, 0, nullptr, 0), ERROR_INVALID_PARAMETER},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(RegDb, TheFileKeepsOddCharactersAndSurvivesDamage) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Odd\\100%", REG_SZ, "tab\there\r\nline 50%", 0),
            ERROR_SUCCESS);
  // Each key has a line of path, tab and value, and the parent Odd gets one with an empty value.
  // Percent signs, tabs and line ends inside the text are written as % and two hex digits, so
  // "100%" becomes "100%25" and a tab in a value cannot pass for the separator.
  EXPECT_EQ(FileText(), "Odd\t\nOdd\\100%25\ttab%09here%0D%0Aline 50%25\n");
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Odd\\100%"), "tab\there\r\nline 50%");

  {
    // The file is replaced behind the database's back, so the queries below pass only if it is
    // read again.
    std::ofstream out(DbPath(), std::ios::binary | std::ios::trunc);
    // Four lines are damaged: no tab, an empty name, an escape that is not hex, and an escape cut
    // short. The good line stands last to show that reading goes on past them.
    out << "no tab on this line\n\tno name\nBad\\Escape\t%G1\n.BMP\tPaint%2\n.GIF\tfine\n";
  }
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".GIF"), "fine");
  LONG err;
  for (const char *bad : {"Bad\\Escape", ".BMP", "no tab on this line"}) {
    // A damaged line is dropped whole, so its key reads as missing instead of giving half a value.
    Query(HKEY_CLASSES_ROOT, bad, &err);
    EXPECT_EQ(err, ERROR_CANTREAD) << bad;
  }
}

TEST_F(RegDb, AFailedWriteLeavesTheDatabaseAsItWas) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".TGA", REG_SZ, "before", 0), ERROR_SUCCESS);
  std::string before = FileText();
  /* The temporary file cannot be made where a directory stands. */
  ASSERT_TRUE(std::filesystem::create_directory(DbPath() + ".new"));
  // Setting, creating and deleting must each report the failed write, and neither the file nor
  // later queries may show the change.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".TGA", REG_SZ, "after", 0), ERROR_CANTWRITE);
  HKEY k;
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".PSD", &k), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".TGA"), ERROR_CANTWRITE);
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".TGA"), "before");
}

} // namespace

/* The mirror for the Linux desktop: a class whose open command names a
 * program of the platform (module file and launcher beside it). */
class RegMirror : public RegDb {
protected:
  void SetUp() override {
    // The base must go first: it gives the test its own home, under which base_ is placed.
    RegDb::SetUp();
    base_ = lv::HomeDir() + "/mirror";
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_ + "/bin");
    // LauncherOf asks for a regular module file and, beside it, an executable with the same stem
    // in lower case: PROG.EXE and prog. What they contain does not matter.
    std::ofstream(base_ + "/bin/PROG.EXE") << "module";
    std::ofstream(base_ + "/bin/prog") << "#!/bin/sh\n";
    chmod((base_ + "/bin/prog").c_str(), 0755);
    // Sends the mirror's output under base_ and away from the user's own settings. EnvDir takes
    // these values only when they start with a slash.
    setenv("XDG_DATA_HOME", (base_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    RegDb::TearDown();
  }
  static std::string Read(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Each call changes the database and so renews the mirror. A failed ASSERT here leaves just this
  // helper, and the test goes on.
  void Set(const char *key, const std::string &value) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), (DWORD)value.size()), ERROR_SUCCESS);
  }
  std::string base_;
};

TEST_F(RegMirror, AssociatedExtensionsBecomeDefaultsAndOnlyTheirEntriesGo) {
  std::filesystem::create_directories(base_ + "/config");
  // Entries of another program, one in each section, which have to come through all the changes
  // below.
  std::ofstream(base_ + "/config/mimeapps.list") << "[Default Applications]\nimage/png=other.desktop\n"
                                                    "[Added Associations]\nimage/tiff=other.desktop;\n";
  // The command needs a DOS path, which LauncherOf turns back into the Linux one. It cuts the
  // command at the first space, so base_ must not contain any.
  std::string dos = "C:" + base_ + "/bin/PROG.EXE";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  Set("ProgImage", "Prog Image");
  Set("ProgImage\\shell\\open\\command", dos + " %1");
  // The type comes from the system's shared-mime-info globs, where "*.tif" has to be listed as
  // image/tiff for the checks below to hold.
  Set(".TIF", "ProgImage");
  // SomeoneElse has no open command, so no launcher is found for it and the image/png default
  // stays as it was.
  Set(".PNG", "SomeoneElse");
  std::string desktop = Read(base_ + "/data/applications/prog.desktop");
  EXPECT_NE(desktop.find("Exec=" + base_ + "/bin/prog %F\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Name=Prog Image\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=image/tiff;\n"), std::string::npos) << desktop;
  std::string apps = Read(base_ + "/config/mimeapps.list");
  // The new entry follows image/png because UpdateMimeApps adds types still left over when it
  // meets the next section header.
  EXPECT_NE(apps.find("[Default Applications]\nimage/png=other.desktop\nimage/tiff=prog.desktop\n"),
            std::string::npos)
      << apps;
  EXPECT_NE(apps.find("[Added Associations]\nimage/tiff=other.desktop;\n"), std::string::npos) << apps;

  // The class and its command remain, but no extension names it now. The mirror therefore runs
  // with an empty set of types and drops the defaults that name prog.desktop.
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".TIF"), ERROR_SUCCESS);
  apps = Read(base_ + "/config/mimeapps.list");
  EXPECT_EQ(apps.find("prog.desktop"), std::string::npos) << apps;
  EXPECT_NE(apps.find("image/png=other.desktop"), std::string::npos) << apps;
  EXPECT_NE(apps.find("image/tiff=other.desktop;"), std::string::npos) << apps;
}

TEST_F(RegMirror, ACommandOfAnotherProgramIsNotMirrored) {
  // A system may well have a program called true, but without a module file TRUE.EXE beside it
  // LauncherOf returns "".
  Set("OtherImage\\shell\\open\\command", "C:\\USR\\BIN\\TRUE.EXE %1");
  Set(".TIF", "OtherImage");
  // With no class left to mirror, WriteFile is not reached, so not even the directories are made.
  EXPECT_FALSE(std::filesystem::exists(base_ + "/data/applications"));
  EXPECT_FALSE(std::filesystem::exists(base_ + "/config/mimeapps.list"));
}
