/* Replacing a file by a complete new one, and DOS names of Linux files that
 * differ only in case. */
#include "scratchdir.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string &host) {
  struct stat st;
  // The mask drops the file type and keeps the permission bits. A failed stat gives all ones,
  // which no masked mode can equal.
  return stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : (mode_t)-1;
}

mode_t Umask() {
  // The umask can be read only by setting it, so the old value is put back at once.
  mode_t m = umask(0);
  umask(m);
  return m;
}

} // namespace

TEST(DosReplace, TheNewFileTakesTheTargetsPlaceAndBits) {
  struct Case {
    const char *name;
    bool targetExists;
    mode_t targetMode; /* of an existing target */
    mode_t expected;
  } cases[] = {
      {"no target: 0666 less the umask", false, 0, 0666 & ~Umask()},
      {"0640 kept", true, 0640, 0640},
      {"0604 kept", true, 0604, 0604},
      {"a read-only target's bits are kept", true, 0444, 0444},
  };
  ScratchDir d;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left behind, so that the first kind of case really has no
    // target. A read-only file can go too, since unlinking needs write permission on the
    // directory, not on the file.
    unlink(d.Host("a.tif").c_str());
    if (c.targetExists) {
      d.Write("a.tif", "old");
      // Set after the write, because 0444 would refuse it, and by chmod, because the umask does
      // not alter those bits.
      chmod(d.Host("a.tif").c_str(), c.targetMode);
    }
    HFILE f;
    ASSERT_EQ(DosCreateNewFile(d.Dos("~LV0000.$$$").c_str(), &f), 0);
    _lwrite(f, "new file", 8);
    _lclose(f);
    EXPECT_EQ(DosReplaceFile(d.Dos("~LV0000.$$$").c_str(), d.Dos("a.tif").c_str()), 0);
    EXPECT_EQ(d.Read("a.tif"), "new file");
    // The target's own bits are compared, so a replacement that merely carried over the mode of
    // the work file would fail here.
    EXPECT_EQ(ModeOf(d.Host("a.tif")), c.expected);
    EXPECT_FALSE(std::filesystem::exists(d.Host("~LV0000.$$$")));
  }
}

TEST(DosReplace, ALinkStaysAndItsFileIsReplaced) {
  ScratchDir d;
  std::filesystem::create_directories(d.Host("real"));
  d.Write("real/photo.tif", "old");
  chmod(d.Host("real/photo.tif").c_str(), 0640);
  // The link's text is relative, so it is resolved from the directory the link stands in, not from
  // the process's directory.
  ASSERT_EQ(symlink("real/photo.tif", d.Host("link.tif").c_str()), 0);
  d.Write("new.$$$", "new");
  EXPECT_EQ(DosReplaceFile(d.Dos("new.$$$").c_str(), d.Dos("link.tif").c_str()), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file whether or not
  // the link had survived.
  ASSERT_EQ(lstat(d.Host("link.tif").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
  EXPECT_EQ(d.Read("real/photo.tif"), "new");
  EXPECT_EQ(ModeOf(d.Host("real/photo.tif")), 0640u);
  EXPECT_FALSE(std::filesystem::exists(d.Host("new.$$$")));
}

TEST(DosReplace, AFailureLeavesBothFilesAsTheyWere) {
  ScratchDir d;
  d.Write("old.tif", "old");
  d.Write("new.$$$", "new");
  std::filesystem::create_directories(d.Host("sub"));
  // Two links that point at each other never reach a file, so following either one ends in an
  // error rather than a target.
  ASSERT_EQ(symlink("loop2", d.Host("loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", d.Host("loop2").c_str()), 0);
  struct Case {
    const char *from, *to;
    WORD err;
  } cases[] = {
      {"missing.$$$", "old.tif", DOSERR_FILE_NOT_FOUND},
      {"new.$$$", "sub", DOSERR_ACCESS_DENIED},
      {"new.$$$", "nodir\\x.tif", DOSERR_PATH_NOT_FOUND},
      {"new.$$$", "loop1", DOSERR_PATH_NOT_FOUND},
      {"sub", "old.tif", DOSERR_ACCESS_DENIED},
  };
  // Both files are read again after every case, which is also what lets all the cases share them.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(DosReplaceFile(d.Dos(c.from).c_str(), d.Dos(c.to).c_str()), c.err);
    EXPECT_EQ(d.Read("old.tif"), "old");
    EXPECT_EQ(d.Read("new.$$$"), "new");
  }
}

/* Photo.tif and photo.tif in one directory: the directory search reports
 * PHOTO.TIF and PHOTO~1.TIF, and each name, in any case, and the DOS form
 * of each Linux path lead back to its own file. */
TEST(DosPath, NamesDifferingOnlyInCaseLeadBackToTheirOwnFiles) {
  ScratchDir d;
  d.Write("Photo.tif", "upper");
  d.Write("photo.tif", "lower");
  d.Write("alone.tif", "alone");
  std::vector<std::string> found;
  DOSFINDDATA f;
  for (WORD err = DosFindFirst(d.Dos("*.TIF").c_str(), 0, &f); !err; err = DosFindNext(&f))
    found.push_back(f.name);
  // Comparing vectors checks the order of the report as well as its names, and that nothing is
  // listed twice.
  EXPECT_EQ(found, (std::vector<std::string>{"ALONE.TIF", "PHOTO.TIF", "PHOTO~1.TIF"}));
  struct Case {
    const char *dos, *host;
  } cases[] = {
      {"PHOTO.TIF", "Photo.tif"}, {"photo.tif", "Photo.tif"}, {"Photo.tif", "Photo.tif"},
      {"PHOTO~1.TIF", "photo.tif"}, {"photo~1.tif", "photo.tif"}, {"alone.tif", "alone.tif"},
      {"ALONE.TIF", "alone.tif"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lv::DosToLinux(d.Dos(c.dos).c_str()), d.Host(c.host)) << c.dos;
  for (const char *name : {"Photo.tif", "photo.tif", "alone.tif"}) {
    // The DOS form has to tell the twins apart without help from case, so the whole path,
    // directories included, is lowered before it is resolved and opened.
    std::string dos = lv::LinuxToDos(d.Host(name));
    for (char &ch : dos)
      ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(lv::DosToLinux(dos.c_str()), d.Host(name)) << name << " as " << dos;
    OFSTRUCT of;
    HFILE h = OpenFile(dos.c_str(), &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR) << dos;
    // Each file holds five letters, so the zeros left in the buffer end the string.
    char buf[8] = {};
    _lread(h, buf, 5);
    _lclose(h);
    EXPECT_EQ(std::string(buf), d.Read(name)) << dos;
  }
}
