/*
 * Checks the DOS-style file search against real files in a scratch directory. DosFindFirst fills a
 * record with the first match and DosFindNext moves that same record on, so the tests look both at
 * the names reported and at the record's own bytes. Mixed-case and long host names are created on
 * disk, and the search is expected to report their 8.3 forms in sorted order. The last test asks
 * the name rule directly, without a directory.
 */
#include "internal/dosstat.h"
#include "internal/shortname.h"
#include "scratchdir.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

/* Every name find first and find next report for pattern. */
std::vector<std::string> FindAll(const std::string &pattern, WORD attrib, WORD *err = nullptr) {
  std::vector<std::string> names;
  DOSFINDDATA f;
  WORD e = DosFindFirst(pattern.c_str(), attrib, &f);
  if (err)
    *err = e;
  // The record already holds a match when the first call succeeds, so the name is taken before
  // moving on. err keeps the first call's code, not the one that ends the loop.
  for (; e == 0; e = DosFindNext(&f))
    names.push_back(f.name);
  return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(DosFind, RecordHasTheOldLayout) {
  // The name starts at 30 and the record ends at 43, which leaves 13 bytes: 8 + 1 + 3 characters
  // and the terminator.
  EXPECT_EQ(sizeof(DOSFINDDATA), 43u);
  EXPECT_EQ(offsetof(DOSFINDDATA, attrib), 21u);
  EXPECT_EQ(offsetof(DOSFINDDATA, time), 22u);
  EXPECT_EQ(offsetof(DOSFINDDATA, date), 24u);
  EXPECT_EQ(offsetof(DOSFINDDATA, size), 26u);
  EXPECT_EQ(offsetof(DOSFINDDATA, name), 30u);
}

TEST(DosFind, RecordBytesAtTheirOffsets) {
  ScratchDir d;
  // The size has different low bytes, 45 23 01, so a wrong byte order or offset cannot go
  // unnoticed.
  d.Write("Plugin.fio", std::string(0x012345, 'p'));
  struct stat st;
  ASSERT_EQ(stat(d.Host("Plugin.fio").c_str(), &st), 0);
  struct tm tm;
  localtime_r(&st.st_mtime, &tm);
  // Years count from 1980 and tm_year from 1900, hence the 80. 5 March 1994 packs to 14 << 9 | 3
  // << 5 | 5 = 7269.
  unsigned date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  // Seconds are kept in steps of two: 13:45:30 packs to 13 << 11 | 45 << 5 | 15 = 28079.
  unsigned time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);

  BYTE raw[43];
  ASSERT_EQ(DosFindFirst(d.Dos("*.FIO").c_str(), DOSATTR_NORMAL, (DOSFINDDATA *)raw), 0);
  EXPECT_EQ(raw[21], DOSATTR_ARCHIVE);
  EXPECT_EQ(raw[22] | raw[23] << 8, (int)time);
  EXPECT_EQ(raw[24] | raw[25] << 8, (int)date);
  EXPECT_EQ(raw[26] | raw[27] << 8 | raw[28] << 16 | raw[29] << 24, 0x012345);
  EXPECT_STREQ((const char *)raw + 30, "PLUGIN.FIO");
  EXPECT_EQ(DosFindNext((DOSFINDDATA *)raw), DOSERR_NO_MORE_FILES);
}

TEST(DosFind, PatternsAndAttributes) {
  ScratchDir d;
  for (const char *f : {"A.FIO", "b.fio", "Readme.txt", "noext", "X", ".hidden", "ab.c"})
    d.Write(f, "x");
  std::filesystem::create_directory(d.Host("SubDir"));
  d.Write("SubDir/In.fio", "x");
  struct Case {
    std::string pattern;
    WORD attrib;
    Names want;
  } cases[] = {
      {"*.FIO", DOSATTR_NORMAL, {"A.FIO", "B.FIO"}},
      {"*.*", DOSATTR_NORMAL, {"A.FIO", "AB.C", "B.FIO", "NOEXT", "README.TXT", "X"}},
      {"*.*", DOSATTR_DIRECTORY,
       {".", "..", "A.FIO", "AB.C", "B.FIO", "NOEXT", "README.TXT", "SUBDIR", "X"}},
      {"*.*", DOSATTR_HIDDEN, {"A.FIO", "AB.C", "B.FIO", "HIDDEN~1", "NOEXT", "README.TXT", "X"}},
      {"*", DOSATTR_NORMAL, {"NOEXT", "X"}},
      {"?", DOSATTR_NORMAL, {"X"}},
      {"??.*", DOSATTR_NORMAL, {"A.FIO", "AB.C", "B.FIO", "X"}},
      {"R*.T?T", DOSATTR_NORMAL, {"README.TXT"}},
      {"readme.txt", DOSATTR_NORMAL, {"README.TXT"}},
      {"SUBDIR", DOSATTR_NORMAL, {}},
      {"SUBDIR", DOSATTR_DIRECTORY, {"SUBDIR"}},
      {"subdir\\*.fio", DOSATTR_NORMAL, {"IN.FIO"}},
      {"*.*", DOSATTR_VOLUME, {}},
  };
  for (const Case &c : cases) {
    WORD err;
    Names got = FindAll(d.Dos(c.pattern), c.attrib, &err);
    EXPECT_EQ(got, c.want) << c.pattern << " attrib " << c.attrib;
    EXPECT_EQ(err, c.want.empty() ? DOSERR_NO_MORE_FILES : 0) << c.pattern;
  }
  /* Relative patterns search the current directory. */
  EXPECT_EQ(FindAll("*.FIO", DOSATTR_NORMAL), (Names{"A.FIO", "B.FIO"}));
}

TEST(DosFind, Failures) {
  ScratchDir d;
  d.Write("f", "x");
  struct Case {
    std::string pattern;
    WORD err;
  } cases[] = {
      {d.Dos("nodir\\*.*"), DOSERR_PATH_NOT_FOUND},
      {d.Dos("f\\*.*"), DOSERR_PATH_NOT_FOUND},
      {d.Dos("*.NONE"), DOSERR_NO_MORE_FILES},
      {"Q:\\*.*", DOSERR_INVALID_DRIVE},
      {"C:\\", DOSERR_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) {
    DOSFINDDATA f;
    EXPECT_EQ(DosFindFirst(c.pattern.c_str(), DOSATTR_DIRECTORY, &f), c.err) << c.pattern;
  }
  EXPECT_EQ(DosFindFirst(nullptr, 0, nullptr), DOSERR_INVALID_PARAMETER);
  DOSFINDDATA junk;
  // A record that no search filled must be refused, not followed.
  memset(&junk, 0xA5, sizeof junk);
  EXPECT_EQ(DosFindNext(&junk), DOSERR_NO_MORE_FILES);
  EXPECT_EQ(DosFindNext(nullptr), DOSERR_NO_MORE_FILES);
}

TEST(DosFind, DriveRootHasNoDotEntries) {
  ScratchDir d;
  // Makes the scratch directory the root of drive E. The same attribute lists "." and ".." in a
  // subdirectory.
  setenv("LUMIVEX_DRIVE_E", d.host.c_str(), 1);
  d.Write("Root.txt", "x");
  EXPECT_EQ(FindAll("E:\\*.*", DOSATTR_DIRECTORY), (Names{"ROOT.TXT"}));
}

TEST(DosFind, CopiedRecordsContinueIndependently) {
  ScratchDir d;
  for (const char *f : {"1", "2", "3"})
    d.Write(f, "x");
  DOSFINDDATA a;
  ASSERT_EQ(DosFindFirst(d.Dos("*").c_str(), 0, &a), 0);
  // A plain copy carries the position with it: moving a on to "2" must not make b skip to "3".
  DOSFINDDATA b = a;
  ASSERT_EQ(DosFindNext(&a), 0);
  ASSERT_EQ(DosFindNext(&b), 0);
  EXPECT_STREQ(a.name, "2");
  EXPECT_STREQ(b.name, "2");
  /* Far more searches than there are slots: the oldest ends, the newest goes on. */
  DOSFINDDATA last;
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(DosFindFirst(d.Dos("*").c_str(), 0, &last), 0);
  // "3" was still to come for a, so this error means its search was dropped, not that it ran out
  // of names.
  EXPECT_EQ(DosFindNext(&a), DOSERR_NO_MORE_FILES);
  EXPECT_EQ(DosFindNext(&last), 0);
  EXPECT_STREQ(last.name, "2");
}

TEST(DosFind, LongNamesGetShortFormsThatOpen) {
  ScratchDir d;
  // "holiday-photo.jpeg" is cut to HOLIDAY-, then to six characters to make room for ~1. Numbers
  // count per stem and extension, so the .tiff name also gets ~1 while the second .jpeg gets ~2.
  // Cat.tif sorts before cat.TIF and so keeps the plain form. The accented letter is two bytes in
  // UTF-8, and each becomes an underscore.
  struct Case {
    const char *host, *dos;
  } cases[] = {
      {"holiday-photo.jpeg", "HOLIDA~1.JPE"},
      {"holiday-photo.tiff", "HOLIDA~1.TIF"},
      {"holiday-photo2.jpeg", "HOLIDA~2.JPE"},
      {"My Picture.bmp", "MYPICT~1.BMP"},
      {"a.b.c", "AB~1.C"},
      {"Cat.tif", "CAT.TIF"},
      {"cat.TIF", "CAT~1.TIF"},
      {"caf\xc3\xa9.png", "CAF__~1.PNG"},
  };
  // Each file contains its own host name, so reading through the short name shows which file was
  // really opened.
  for (const Case &c : cases)
    d.Write(c.host, c.host);
  Names want;
  for (const Case &c : cases)
    want.push_back(c.dos);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(FindAll(d.Dos("*.*"), 0), want);
  for (const Case &c : cases) {
    HFILE f = _lopen(d.Dos(c.dos).c_str(), READ);
    ASSERT_NE(f, HFILE_ERROR) << c.dos;
    char buf[64] = {};
    _lread(f, buf, sizeof buf - 1);
    EXPECT_STREQ(buf, c.host) << c.dos;
    _lclose(f);
  }
}

TEST(ShortNames, WhatFits) {
  // The limits are 8 and 3 characters with at most one dot, and a dot needs something on both
  // sides. Punctuation such as $ ~ { } is allowed, but a blank, a plus sign or a byte outside
  // ASCII is not.
  struct Case {
    const char *name;
    bool fits;
  } cases[] = {
      {"A", true},         {"ABCDEFGH.IJK", true}, {"readme.txt", true}, {"$x~1.{}", true},
      {"ABCDEFGHI", false}, {"A.ABCD", false},      {"A.B.C", false},     {".A", false},
      {"A.", false},       {"A B", false},          {"A+B", false},       {"", false},
      {"\xc3\xa9", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lv::FitsShortName(c.name), c.fits) << c.name;
}
