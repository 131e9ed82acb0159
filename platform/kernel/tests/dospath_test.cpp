/*
 * Checks how DOS paths are turned into Linux paths and back: folding to a full path, finding
 * components in any case, drive letters and lookups in a large directory. Inputs and expected
 * results sit mostly in tables, and each row is traced by a message naming it. The results depend
 * on state of the whole process or task: the task's current drive and directories, WIN.INI under
 * the home directory, and the LUMIVEX_ variables. A test that sets one of those variables
 * therefore clears or restores it before it ends. In the tables of changes the rows run in order
 * against real files.
 */
#include "internal/desktop.h"
#include "internal/dospath.h"
#include <windows.h>
#include "internal/task.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(DosPath, FullPathFoldsAndKeepsCase) {
  lv::Task *t = lv::CurrentTask();
  // Drives count from 0 for A:, so 2 is C:. The directory is held without its letter but with its
  // leading backslash, and relative inputs are joined to it: "..\Dogs\d.bmp" drops Cats and
  // becomes C:\Photos\Dogs\d.bmp. Climbing above the root, or naming a drive that is not mapped,
  // yields an empty string.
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
  // Only the last component is missing: MIXED still takes the directory's own spelling, while
  // NEW.TIF, with nothing to match, keeps the spelling it was asked for.
  std::string missing = lv::LinuxToDos(base) + "\\MIXED\\NEW.TIF";
  EXPECT_EQ(lv::DosToLinux(missing.c_str()), base + "/Mixed/NEW.TIF");
  EXPECT_EQ(lv::LinuxToDos("/"), "C:\\");

  /* Names differing only in case are told apart by their 8.3 forms; a
   * lower-case name without a twin is found in any case. */
  mkdir((base + "/twins").c_str(), 0700);
  // Cat.tif and cat.tif both fold to CAT.TIF, so only one can own that name. Cat.tif does, and the
  // other answers to CAT~1.TIF; even the exact spelling "cat.tif" leads to Cat.tif. FISH.TIF has
  // no file and comes back as given.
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
  // Writing a relative path to WIN.INI succeeds; it is the lookup of E:, drive 4, that turns it
  // down.
  ASSERT_TRUE(WriteProfileString("Lumivex Drives", "E", "relative/dir"));
  EXPECT_EQ(lv::DosToLinux("D:\\Cat.tif"), dir + "/Cat.tif");
  EXPECT_EQ(lv::LinuxToDos(dir + "/Cat.tif"), "D:\\Cat.tif");
  EXPECT_EQ(lv::DriveRoot(4), "") << "a relative path maps no drive";
  // WIN.INI still maps D: to dir here, so an answer of "/" can only come from the variable.
  setenv("LUMIVEX_DRIVE_D", "/", 1);
  EXPECT_EQ(lv::DriveRoot(3), "/") << "the environment wins";
  unsetenv("LUMIVEX_DRIVE_D");
  // A null key deletes the whole section, which takes D: and E: away together.
  WriteProfileString("Lumivex Drives", nullptr, nullptr);
  EXPECT_EQ(lv::DriveRoot(3), "");
}

/* WIN.INI's letters are kept while the file stands as it was read; each
 * way its mapping can change is seen at the next lookup. Every change has a
 * home of its own whose WIN.INI is left quiet long enough to be trusted to
 * its stamp, so that the lookup before the change keeps the letters. */
TEST(DosPath, DriveLetterChangesAreSeenWhileKept) {
  // Kept so that the last line can hand later tests the home they started with.
  std::string saved = getenv("LUMIVEX_HOME");
  std::string base = lv::HomeDir() + "/kept";
  auto winIni = [](const std::string &home) { return home + "/windows/WIN.INI"; };
  // "one" and "two" are equally long, so the text for either directory has the same size and a
  // changed mapping cannot be told by the file's length.
  auto mapping = [](const std::string &root) { return "[Lumivex Drives]\r\nD=" + root + "\r\n"; };
  struct Change {
    const char *what;
    std::function<void(const std::string &home)> act;
    const char *root; /* the directory D: maps to after it, "" for none */
  } changes[] = {
      {"rewritten in place, same size",
       [&](const std::string &h) {
         // Opening with in as well as out keeps the stream from truncating, so the same file is
         // overwritten byte for byte and never shrinks on the way.
         std::ofstream(winIni(h), std::ios::binary | std::ios::in) << mapping(h + "/two");
       },
       "two"},
      {"replaced",
       [&](const std::string &h) {
         // The new text is finished under another name and then renamed over WIN.INI, so a
         // different file of the same size takes its place.
         std::ofstream(winIni(h) + ".new", std::ios::binary) << mapping(h + "/two");
         rename((winIni(h) + ".new").c_str(), winIni(h).c_str());
       },
       "two"},
      {"written by the program",
       [](const std::string &h) { WriteProfileString("Lumivex Drives", "D", (h + "/two").c_str()); },
       "two"},
      {"removed", [&](const std::string &h) { unlink(winIni(h).c_str()); }, ""},
      {"its directory removed", [](const std::string &h) { rmdir((h + "/one").c_str()); }, ""},
      {"set in the environment",
       [](const std::string &h) { setenv("LUMIVEX_DRIVE_D", (h + "/two").c_str(), 1); }, "two"},
  };
  std::vector<std::string> homes;
  for (size_t i = 0; i < std::size(changes); ++i) {
    std::string h = base + std::to_string(i);
    setenv("LUMIVEX_HOME", h.c_str(), 1);
    // Called for its effect: the home and its windows directory have to exist before the two
    // directories and WIN.INI can be made in them.
    lv::WindowsDirLinux();
    mkdir((h + "/one").c_str(), 0700);
    mkdir((h + "/two").c_str(), 0700);
    std::ofstream(winIni(h), std::ios::binary) << mapping(h + "/one");
    homes.push_back(h);
  }
  // All homes are written before this point, so a single wait ages every WIN.INI instead of one
  // wait for each change.
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  for (size_t i = 0; i < std::size(changes); ++i) {
    const Change &c = changes[i];
    const std::string &h = homes[i];
    setenv("LUMIVEX_HOME", h.c_str(), 1);
    // These two lookups load the letters and let them be kept. Without them the lookup after the
    // change would be a first read and would prove nothing about noticing it.
    EXPECT_EQ(lv::DosToLinux("D:\\x"), h + "/one/x") << c.what;
    EXPECT_EQ(lv::LinuxToDos(h + "/one"), "D:\\") << c.what;
    c.act(h);
    std::string root = *c.root ? h + "/" + c.root : "";
    EXPECT_EQ(lv::DriveRoot(3), root) << c.what;
    EXPECT_EQ(lv::DosToLinux("D:\\x"), *c.root ? root + "/x" : "") << c.what;
    EXPECT_EQ(lv::LinuxToDos(h + "/two") == "D:\\", *c.root != 0) << c.what;
    // The environment outranks WIN.INI, so a variable left set would hide the mapping of whatever
    // is looked up next.
    unsetenv("LUMIVEX_DRIVE_D");
  }
  setenv("LUMIVEX_HOME", saved.c_str(), 1);
}

/* A crowded directory: every name the directory search reports leads back
 * to its own file, names in any case and 8.3 forms of like long names
 * resolve, and a file created, renamed or removed is seen at once. */
TEST(DosPath, ACrowdedDirectoryResolvesAndLists) {
  ScratchDir d;
  auto name = [](const char *format, int i) {
    char buf[64];
    snprintf(buf, sizeof buf, format, i);
    return std::string(buf);
  };
  std::set<std::string> hosts;
  // Three kinds of name, 2000 of each: lower-case ones that fit 8.3, long ones that need a short
  // form, and ones that are DOS names already.
  for (int i = 0; i < 2000; ++i)
    for (const char *format : {"img%05d.tif", "holiday photo %04d.jpeg", "TMP%05d.DAT"})
      hosts.insert(name(format, i));
  for (const std::string &h : hosts)
    d.Write(h, h);

  // The count and the set together prove a one-to-one match: two reported names leading to one
  // file would still count 6000 but leave the set a name short.
  std::set<std::string> led;
  DOSFINDDATA f;
  int listed = 0;
  for (WORD err = DosFindFirst(d.Dos("*.*").c_str(), 0, &f); !err; err = DosFindNext(&f), ++listed) {
    std::string host = lv::DosToLinux(d.Dos(f.name).c_str());
    // Has to hold before the substr below, which cuts the directory and its slash off by length
    // alone.
    ASSERT_EQ(host.compare(0, d.host.size() + 1, d.host + "/"), 0) << f.name;
    led.insert(host.substr(d.host.size() + 1));
  }
  EXPECT_EQ(listed, 6000);
  EXPECT_EQ(led, hosts) << "each reported name leads to its own file";

  // The number counts from 1, so photo 0000 is ~1 and photo 0999 is ~1000. As it grows the stem
  // gives way to stay within eight characters: HOLIDA~1, HOLID~10, HOLI~100, HOL~1000.
  struct Case {
    const char *dos, *host;
  } cases[] = {
      {"IMG00000.TIF", "img00000.tif"},     {"tmp01999.dat", "TMP01999.DAT"},
      {"HOLIDA~1.JPE", "holiday photo 0000.jpeg"}, {"holid~10.jpe", "holiday photo 0009.jpeg"},
      {"HOLI~100.JPE", "holiday photo 0099.jpeg"}, {"HOL~1000.JPE", "holiday photo 0999.jpeg"},
      {"NEW.TMP", "NEW.TMP"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lv::DosToLinux(d.Dos(c.dos).c_str()), d.Host(c.host)) << c.dos;

  // The order matters, as each change builds on those before it. new.tmp is created, renamed to
  // Swap.tmp and removed, after which SWAP.TMP comes back as asked. IMG00001.TIF takes the plain
  // name from img00001.tif, which gets it back once the twin is gone.
  struct Change {
    const char *what;
    std::function<void()> act;
    const char *dos, *host;
  } changes[] = {
      {"created", [&] { d.Write("new.tmp", "n"); }, "NEW.TMP", "new.tmp"},
      {"a twin in case created", [&] { d.Write("IMG00001.TIF", "t"); }, "img00001.tif", "IMG00001.TIF"},
      {"renamed", [&] { rename(d.Host("new.tmp").c_str(), d.Host("Swap.tmp").c_str()); }, "SWAP.TMP",
       "Swap.tmp"},
      {"removed", [&] { unlink(d.Host("Swap.tmp").c_str()); }, "SWAP.TMP", "SWAP.TMP"},
      {"its twin removed", [&] { unlink(d.Host("IMG00001.TIF").c_str()); }, "IMG00001.TIF", "img00001.tif"},
  };
  for (const Change &c : changes) {
    c.act();
    EXPECT_EQ(lv::DosToLinux(d.Dos(c.dos).c_str()), d.Host(c.host)) << c.what;
  }
}
