/* Choosing the private INI file: KORVA.INI [Lumivex] IniPath, the default
 * in the program directory, and a file chosen by name. */
#include "shellfixture.h"

#include <cctype>

namespace {

using IniPathsTest = ShellTest;

std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

struct LocateCase {
  const char *name;
  const char *korva;      /* KORVA.INI, null: missing; "%s" stands for the other file */
  bool useOther;          /* the private INI file is the other file */
  bool korvaRewritten;    /* IniPath now names the default file */
};

TEST_F(IniPathsTest, LocateFollowsKorvaIniThenTheDefault) {
  const LocateCase cases[] = {
      {"no KORVA.INI", nullptr, false, false},
      {"no IniPath", "[Lumivex]\r\n", false, false},
      {"empty IniPath", "[Lumivex]\r\nIniPath=\r\n", false, false},
      {"missing file", "[Lumivex]\r\nIniPath=C:\\NOWHERE\\GONE.INI\r\n", false, true},
      {"existing file", "[Lumivex]\r\nIniPath=%s\r\n", true, false},
  };
  std::string other = home_ + "/other.ini";
  Put(other, "[UI]\r\n");
  std::string korvaPath = WinDir() + "/KORVA.INI";
  for (const LocateCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(korvaPath);
    std::filesystem::remove(progDir_ + "/LUMIVEX.INI");
    std::string korva;
    if (c.korva) {
      korva = c.korva;
      size_t at = korva.find("%s");
      if (at != std::string::npos)
        korva.replace(at, 2, Dos(other));
      Put(korvaPath, korva);
    }
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    IniPaths.privateIni[0] = 0;
    ASSERT_EQ(IniLocatePrivate(), 1);
    std::string def = Dos(progDir_) + "\\LUMIVEX.INI";
    EXPECT_EQ(std::string(IniPaths.privateIni), c.useOther ? Dos(other) : def);
    EXPECT_EQ(std::string(IniPaths.korvaIni), Dos(korvaPath));
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    if (!c.korva)
      EXPECT_FALSE(Exists(korvaPath));
    else if (c.korvaRewritten)
      EXPECT_EQ(Bytes(korvaPath), "[Lumivex]\r\nIniPath=" + def + "\r\n");
    else
      EXPECT_EQ(Bytes(korvaPath), korva);
  }
}

TEST_F(IniPathsTest, KorvaValuesAreReadAlsoWhenThePrivateFileIsChosen) {
  Put(WinDir() + "/KORVA.INI",
      "[Lumivex]\r\nLXPlugInDir=C:\\PLUGINS\r\n[LXIMportExport]\r\nAPP1=C:\\TOOLS\\GO.EXE\r\n");
  lstrcpy(IniPaths.privateIni, "C:\\CHOSEN.INI");
  ASSERT_EQ(IniLocatePrivate(), 1);
  EXPECT_STREQ(IniPaths.privateIni, "C:\\CHOSEN.INI");
  ASSERT_NE(AdjustSettings.plugInDir, nullptr);
  EXPECT_STREQ(AdjustSettings.plugInDir, "C:\\PLUGINS\\");
  EXPECT_TRUE(IniPaths.startupPending);
}

TEST_F(IniPathsTest, AnUnusableProgramDirectoryPutsTheFileInTheHome) {
  lstrcpy(IniPaths.programDir, Dos(home_ + "/missing/program").c_str());
  ASSERT_EQ(IniLocatePrivate(), 1);
  EXPECT_EQ(std::string(IniPaths.privateIni), Dos(home_) + "\\LUMIVEX.INI");
}

TEST_F(IniPathsTest, SelectCopiesTheDefaultIntoANewFile) {
  Put(WinDir() + "/LUMIVEX.INI", "[UI]\r\nUnit=2\r\n\x1a" "junk");
  std::string chosen = home_ + "/Mine.ini";
  ASSERT_EQ(IniSelectPrivate(Dos(chosen).c_str()), 1);
  EXPECT_EQ(Bytes(chosen), "[UI]\r\nUnit=2\r\n\x1a");
  EXPECT_EQ(std::string(IniPaths.privateIni), Lower(Dos(chosen)));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(IniPathsTest, SelectCreatesAnEmptyFileWithoutADefault) {
  std::string chosen = home_ + "/new.ini";
  ASSERT_EQ(IniSelectPrivate(Dos(chosen).c_str()), 1);
  EXPECT_TRUE(Exists(chosen));
  EXPECT_EQ(Bytes(chosen), "");
}

TEST_F(IniPathsTest, SelectRefusesPathsItCannotUse) {
  const std::string bad[] = {
      Dos(home_ + "/no/such/dir/x.ini"),
      Dos(home_) + "\\" + std::string(300, 'a') + ".INI",
      "",
  };
  lstrcpy(IniPaths.privateIni, "C:\\KEPT.INI");
  for (const std::string &path : bad) {
    SCOPED_TRACE(path);
    Shown().clear();
    EXPECT_EQ(IniSelectPrivate(path.c_str()), 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(LastBoxText().rfind("Invalid private INI path name - ", 0), 0u) << LastBoxText();
    EXPECT_NE(LastBoxText().find(". [E005]"), std::string::npos) << LastBoxText();
    EXPECT_STREQ(IniPaths.privateIni, "C:\\KEPT.INI");
  }
}

TEST_F(IniPathsTest, DebugValueIsKeptWithoutADebugWindows) {
  UsePrivate("[Internal]\r\nDebug=742\r\n");
  IniReadDebugMode();
  EXPECT_EQ(IniPaths.debugValue, 742);
  EXPECT_FALSE(IniPaths.debugMode);
}

TEST_F(IniPathsTest, OpenFileAnsiGivesTheFullPathInLowerCase) {
  Put(home_ + "/Some File.TXT", "x");
  OFSTRUCT of;
  HFILE f = AppOpenFileAnsi(Dos(home_ + "/Some File.TXT").c_str(), &of, OF_EXIST);
  EXPECT_NE(f, HFILE_ERROR);
  EXPECT_EQ(std::string(of.szPathName), Lower(Dos(home_ + "/Some File.TXT")));
}

} // namespace
