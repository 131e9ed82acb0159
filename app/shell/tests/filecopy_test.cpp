/* File copy: text mode stops at Ctrl-Z, a copy replaces the whole file,
 * failures name their cause and leave the old destination as it was, a
 * copy onto the source itself leaves it alone; and the length of an open
 * file. */
#include "filecopy.h"

#include "shellfixture.h"

#include "internal/filetable.h"

namespace {

using FileCopy = ShellTest;

TEST_F(FileCopy, CopiesReplaceAndTextModeEndsAtCtrlZ) {
  // Text mode keeps the first Ctrl-Z and drops what follows it, or adds one when there is none;
  // otherwise the bytes are copied as they are. The literals are split after \x1a because the C
  // and D would be read as more hex digits.
  const struct {
    std::string source, before;
    BOOL text;
    std::string after;
  } cases[] = {
      {"AB\x1a" "CD", "", TRUE, "AB\x1a"},
      {"AB", "", TRUE, "AB\x1a"},
      {"AB\x1a" "CD", "", FALSE, "AB\x1a" "CD"},
      {"short", "a much longer old content", FALSE, "short"},
      {std::string(40000, 'q'), "", FALSE, std::string(40000, 'q')},
      {std::string(16384, 'q'), "", TRUE, std::string(16384, 'q') + "\x1a"},
  };
  std::string src = home_ + "/src.txt", dst = home_ + "/dst.txt";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source.substr(0, 8));
    Put(src, c.source);
    // The old content is longer than the new in one case, so leftover bytes at the end would show.
    Put(dst, c.before);
    EXPECT_EQ(AppCopyFile(Dos(dst).c_str(), Dos(src).c_str(), c.text), 0);
    EXPECT_EQ(Bytes(dst), c.after);
  }
}

TEST_F(FileCopy, FailuresSayWhichFile) {
  Put(home_ + "/src.txt", "x");
  // A source that cannot be opened gives -8 and leaves no destination behind; a destination that
  // cannot be created gives -7.
  EXPECT_EQ(AppCopyFile(Dos(home_ + "/dst.txt").c_str(), Dos(home_ + "/none.txt").c_str(), TRUE), -8);
  EXPECT_FALSE(Exists(home_ + "/dst.txt"));
  EXPECT_EQ(AppCopyFile(Dos(home_ + "/no/dir/dst.txt").c_str(), Dos(home_ + "/src.txt").c_str(), TRUE),
            -7);
}

/* Only the destination and the source: no temporary file is left. */
size_t FilesIn(const std::string &dir) {
  size_t n = 0;
  // A link to a file meets both conditions but counts once.
  for (const auto &e : std::filesystem::directory_iterator(dir))
    n += e.is_regular_file() || e.is_symlink();
  return n;
}

TEST_F(FileCopy, TheSourceUnderAnyNameIsLeftAlone) {
  std::string dir = home_ + "/same", src = dir + "/src.txt";
  std::filesystem::create_directories(dir);
  Put(src, "keep me");
  std::filesystem::create_hard_link(src, dir + "/hard.txt");
  std::filesystem::create_symlink(src, dir + "/soft.txt");
  // DOS names ignore case, so SRC.TXT is the source again and must not appear as a fourth file.
  for (const char *name : {"src.txt", "SRC.TXT", "hard.txt", "soft.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AppCopyFile(Dos(dir + "/" + name).c_str(), Dos(src).c_str(), TRUE), 0);
    EXPECT_EQ(Bytes(src), "keep me");
    EXPECT_EQ(FilesIn(dir), 3u);
  }
}

TEST_F(FileCopy, AFailedCopyKeepsTheOldDestination) {
  std::string dir = home_ + "/fail", src = dir + "/src.txt", dst = dir + "/dst.txt";
  std::filesystem::create_directories(dir);
  Put(src, std::string(40000, 'n'));
  Put(dst, "the old destination");
  // The limit lies below the 40000 bytes of the source, so the copy fails part of the way through.
  // It is lifted again with -1.
  lv::FilesFailWritesAfter(20000);
  EXPECT_EQ(AppCopyFile(Dos(dst).c_str(), Dos(src).c_str(), FALSE), -2);
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(Bytes(dst), "the old destination");
  EXPECT_EQ(FilesIn(dir), 2u);

  chmod(dst.c_str(), 0400);
  EXPECT_EQ(AppCopyFile(Dos(dst).c_str(), Dos(src).c_str(), FALSE), -7) << "a read-only destination";
  chmod(dst.c_str(), 0600);
  EXPECT_EQ(Bytes(dst), "the old destination");
  EXPECT_EQ(FilesIn(dir), 2u);
}

TEST_F(FileCopy, LengthLeavesThePosition) {
  Put(home_ + "/len.txt", "0123456789");
  OFSTRUCT of;
  HFILE f = OpenFile(Dos(home_ + "/len.txt").c_str(), &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  // Reading '3' afterwards shows that the position was put back, and 10 is the whole length, not
  // the 7 bytes remaining.
  _llseek(f, 3, 0);
  EXPECT_EQ(AppFileLength(f), 10);
  char c = 0;
  _lread(f, &c, 1);
  EXPECT_EQ(c, '3');
  _lclose(f);
}

} // namespace
