/* System Information: files listed line by line, the types of
 * [LXReadme], the missing configuration files and a file too large to
 * hold. */
#include "dlgfixture.h"

#include "sysinfo.h"

#include <unistd.h>

namespace {

// Each test runs against a freshly made dialog 818, whose list box, item 91, receives what the
// System Information code writes. Most tests call the listing functions directly on that box and
// read the result back through Lines, together with the text of the last message box. The last
// test also runs the whole command twice with scripted steps, because the chosen type has to
// outlive a dialog.
class SysInfoTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // With no dialog procedure nothing fills the list on creation, so a test sees just the lines
    // it asked for.
    dialog_ = CreateDialog(AppInstance, MAKEINTRESOURCE(818), frame_, nullptr);
    ASSERT_NE(dialog_, 0);
    list_ = GetDlgItem(dialog_, 91);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> v;
    int n = (int)SendMessage(list_, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      // LB_GETTEXT takes no buffer size, so listed lines must stay below 300 characters.
      char text[300] = "";
      SendMessage(list_, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
      v.push_back(text);
    }
    return v;
  }
  HWND dialog_ = 0, list_ = 0;
};

// LF, CR LF and a closing CR each end a line, and an empty line is kept; "last" has no end and is
// dropped.
TEST_F(SysInfoTest, FilesAreListedByLineAndALastLineWithoutEndIsNotShown) {
  const struct {
    const char *bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"[boot]\r\nshell=progman.exe\r\nlast", {"[boot]", "shell=progman.exe"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}},
      {"", {}},
  };
  for (const auto &c : cases) {
    Put(progDir_ + "/T.TXT", c.bytes);
    // Removes the previous case's lines, so the comparison holds for this file alone.
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(DlgSysInfoListFile(list_, Dos(progDir_ + "/T.TXT").c_str()), 1);
    EXPECT_EQ(Lines(), c.lines) << c.bytes;
  }
}

TEST_F(SysInfoTest, AMissingFileGivesErrorEightWithItsPath) {
  DlgSysInfoShowType(list_, 4);
  EXPECT_TRUE(Lines().empty());
  EXPECT_NE(LastBoxText().find("Cannot open file. [F007]"), std::string::npos) << LastBoxText();
  EXPECT_NE(LastBoxText().find("C:\\CONFIG.SYS"), std::string::npos) << LastBoxText();
  DlgSysInfoShowType(list_, 5);
  EXPECT_NE(LastBoxText().find("C:\\AUTOEXEC.BAT"), std::string::npos) << LastBoxText();
}

TEST_F(SysInfoTest, AFileWhoseLengthAndFourPassThirtyTwoBitsIsRefused) {
  std::string big = progDir_ + "/BIG.TXT";
  Put(big, "");
  // 0xFFFFFFFE + 4 is 0x100000002, which would wrap to 2 in 32 bits. Extending the file by
  // truncate avoids writing its bytes.
  ASSERT_EQ(truncate(big.c_str(), 0xFFFFFFFELL), 0);
  EXPECT_EQ(DlgSysInfoListFile(list_, Dos(big).c_str()), -1);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(Shown().empty()) << "the out-of-memory box";
}

TEST_F(SysInfoTest, ReadmeTypesStopAtTheFirstNumberWithAKeyMissing) {
  // File2 has no Name2, so only the first pair is added: entry 6, after the fixed entries 0 to 5.
  UsePrivate("[LXReadme]\r\nFile1=README.TXT\r\nName1=Read Me\r\nFile2=OTHER.TXT\r\n");
  Put(progDir_ + "/README.TXT", "hello\r\n");
  EXPECT_EQ(DlgSysInfoFillTypes(dialog_, 9), 0) << "a type beyond the list selects the first";
  HWND combo = GetDlgItem(dialog_, 81);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 7);
  char text[64];
  SendMessage(combo, CB_GETLBTEXT, 6, (LPARAM)text);
  EXPECT_STREQ(text, "Read Me");
  SendMessage(combo, CB_GETLBTEXT, 3, (LPARAM)text);
  EXPECT_STREQ(text, "LUMIVEX.INI");
  DlgSysInfoShowType(list_, 6);
  EXPECT_EQ(Lines(), std::vector<std::string>{"hello"});
  DlgSysInfoShowType(list_, 3);
  EXPECT_EQ(Lines().front(), "[LXReadme]");
}

TEST_F(SysInfoTest, TheReportHasItsSectionsAndTheTypeIsKeptBetweenOpenings) {
  DlgSysInfoWindows(list_);
  std::vector<std::string> lines = Lines();
  for (const char *want : {"[Windows Information]", "[Display]", "Width = 1024 Pixels", "[Active Printer]", "None",
                           "[Virtual Memory]"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  Put(WinDir() + "/WIN.INI", "[windows]\r\n");
  // CB_SETCURSEL sends no notification, so the first step sends CBN_SELCHANGE itself. The second
  // step expects type 1 to be selected and listed on opening.
  Play({[](HWND d) {
          SendDlgItemMessage(d, 81, CB_SETCURSEL, 1, 0);
          SendMessage(d, WM_COMMAND, 81, MAKELONG(GetDlgItem(d, 81), CBN_SELCHANGE));
          PressItem(d, IDOK);
        },
        [](HWND d) {
          EXPECT_EQ(SendDlgItemMessage(d, 81, CB_GETCURSEL, 0, 0), 1);
          char text[64] = "";
          SendDlgItemMessage(d, 91, LB_GETTEXT, 0, (LPARAM)text);
          EXPECT_STREQ(text, "[windows]");
          PressItem(d, IDCANCEL);
        }});
  CmdSystemInfo(frame_);
  CmdSystemInfo(frame_);
  ExpectAllPlayed();
}

} // namespace
