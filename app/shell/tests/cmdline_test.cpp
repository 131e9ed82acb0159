/* The command line's two passes and the batch lists. Missing files make
 * the opening code's message each, which names the file, so the messages
 * show what was opened, in order. */
#include "shellfixture.h"

#include "cmdline.h"

#include <string>
#include <vector>

namespace {

class CmdLineTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(MsgInit());
    AppSplashEnabled = TRUE;
  }
  /* Which of the names were named by a message, in message order. */
  std::vector<std::string> Opened(const std::vector<std::string> &names) {
    std::vector<std::string> v;
    for (const ShownBox &b : Shown()) {
      std::string text = b.text;
      for (char &c : text)
        c = (char)tolower((unsigned char)c);
      for (const std::string &n : names)
        if (text.find(n) != std::string::npos) {
          v.push_back(n);
          break;
        }
    }
    return v;
  }
};

TEST_F(CmdLineTest, EachWordKindActsInItsOwnPass) {
  struct Case {
    const char *line;
    BOOL splash;                   /* after pass 0 */
    std::vector<std::string> opened; /* in pass 1 */
  } cases[] = {
      {"-K a.tif", FALSE, {"a.tif"}},
      {"--V b.tif", FALSE, {"b.tif"}},
      {"-x c.tif", TRUE, {"c.tif"}},
      {"!#name", TRUE, {"#name"}},
      {"#", TRUE, {}},
      {"d.tif /p   ", TRUE, {"d.tif"}}, /* nothing behind "/p ": the parse ends */
  };
  for (const Case &c : cases) {
    AppSplashEnabled = TRUE;
    Shown().clear();
    EXPECT_EQ(AppParseCommandLine(c.line, 0), 1);
    EXPECT_EQ(AppSplashEnabled, c.splash) << c.line;
    EXPECT_TRUE(Shown().empty()) << c.line << ": pass 0 opens nothing";
    EXPECT_EQ(AppParseCommandLine(c.line, 1), 1);
    EXPECT_EQ(Opened({"a.tif", "b.tif", "c.tif", "d.tif", "#name"}), c.opened) << c.line;
  }
}

TEST_F(CmdLineTest, AHashWordChoosesThePrivateFileInTheFirstPassOnly) {
  std::string ini = home_ + "/p.ini";
  EXPECT_EQ(AppParseCommandLine(("#" + Dos(ini) + " x.tif").c_str(), 0), 1);
  EXPECT_TRUE(Exists(ini));
  EXPECT_EQ(lstrcmpi(IniPaths.privateIni, Dos(ini).c_str()), 0) << IniPaths.privateIni;
}

TEST_F(CmdLineTest, BatchListsOpenUpToTheirFirstEmptyFileEntry) {
  struct Case {
    const char *entries;
    std::vector<std::string> opened;
    const char *process; /* of the last entry */
  } cases[] = {
      {"File1=;comment\r\nFile2=\r\nFile3=a.tif\r\n", {}, ""},
      {"File1=!b.tif\r\n", {"b.tif"}, ""},
      {"File1=a.tif\r\nProcess1=Levels 10 20\r\nFile2=;c\r\nFile3=b.tif\r\n", {"a.tif", "b.tif"}, ""},
      {"File1=c.tif\r\nProcess1=Sharpen\r\n", {"c.tif"}, "Sharpen"},
  };
  std::string list = home_ + "/b.lst";
  for (const Case &c : cases) {
    Put(list, std::string("[ImageFiles]\r\n") + c.entries);
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    Shown().clear();
    EXPECT_EQ(AppRunBatchList(Dos(list).c_str()), 1) << c.entries;
    EXPECT_EQ(Opened({"a.tif", "b.tif", "c.tif"}), c.opened) << c.entries;
    EXPECT_STREQ(AppProcessText, c.process) << c.entries;
  }
  EXPECT_EQ(AppRunBatchList(Dos(home_ + "/none.lst").c_str()), 0);
}

/* An entry that fills its 260-byte buffer may have been cut: it is
 * skipped with error -8 naming it, and the list goes on. */
TEST_F(CmdLineTest, AnEntryTooLongForItsBufferIsSkipped) {
  std::string longName(300, 'q'), longProcess(300, 'p');
  std::string list = home_ + "/b.lst";
  Put(list, "[ImageFiles]\r\nFile1=" + longName + ".tif\r\nFile2=a.tif\r\nProcess2=" + longProcess +
                "\r\nFile3=b.tif\r\n");
  EXPECT_EQ(AppRunBatchList(Dos(list).c_str()), 1);
  EXPECT_EQ(Opened({"a.tif", "b.tif"}), (std::vector<std::string>{"b.tif"}));
  ASSERT_GE(Shown().size(), 3u);
  EXPECT_NE(Shown()[0].text.find("qqqq"), std::string::npos) << Shown()[0].text;
  EXPECT_NE(Shown()[1].text.find("pppp"), std::string::npos) << Shown()[1].text;
}

TEST_F(CmdLineTest, AnAtWordRunsItsList) {
  std::string list = home_ + "/b.lst";
  Put(list, "[ImageFiles]\r\nFile1=b.tif\r\n");
  EXPECT_EQ(AppParseCommandLine(("a.tif @" + Dos(list) + " c.tif").c_str(), 1), 1);
  EXPECT_EQ(Opened({"a.tif", "b.tif", "c.tif"}), (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
}

} // namespace
