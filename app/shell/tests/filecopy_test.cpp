/* File copy: text mode stops at Ctrl-Z, a copy replaces the whole file,
 * failures name their cause. */
#include "filecopy.h"

#include "shellfixture.h"

namespace {

using FileCopy = ShellTest;

TEST_F(FileCopy, CopiesReplaceAndTextModeEndsAtCtrlZ) {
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
    Put(dst, c.before);
    EXPECT_EQ(AppCopyFile(Dos(dst).c_str(), Dos(src).c_str(), c.text), 0);
    EXPECT_EQ(Bytes(dst), c.after);
  }
}

TEST_F(FileCopy, FailuresSayWhichFile) {
  Put(home_ + "/src.txt", "x");
  EXPECT_EQ(AppCopyFile(Dos(home_ + "/dst.txt").c_str(), Dos(home_ + "/none.txt").c_str(), TRUE), -8);
  EXPECT_FALSE(Exists(home_ + "/dst.txt"));
  EXPECT_EQ(AppCopyFile(Dos(home_ + "/no/dir/dst.txt").c_str(), Dos(home_ + "/src.txt").c_str(), TRUE),
            -7);
}

} // namespace
