/* File > Import and Export from [IMPORT] and [EXPORT]: at most four
 * entries, missing or non-bare programs give no item, sorting by text,
 * the placeholder kept for an empty submenu; the start-up programs of
 * KORVA.INI run once with the private INI file shown under its default
 * name, and a leftover parking file is put back first. */
#include "shellfixture.h"

#include "companion.h"

#include "lvtest/desktop.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class CompanionTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    frame_ = CreateWindow("static", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0,
                          LoadMenu(AppInstance, MAKEINTRESOURCE(1)), 0, nullptr);
    ASSERT_TRUE(GetMenu(frame_));
    AppSetFrameWindow(frame_);
    korva_ = WinDir() + "/KORVA.INI";
    lstrcpy(IniPaths.korvaIni, Dos(korva_).c_str());
    IniPaths.startupPending = FALSE;
  }
  void TearDown() override {
    AppSetFrameWindow(0);
    DestroyWindow(frame_);
    ShellTest::TearDown();
  }
  std::vector<std::string> Items(int pos) {
    HMENU sub = GetSubMenu(GetSubMenu(GetMenu(frame_), 0), pos);
    std::vector<std::string> v;
    for (int i = 0; i < GetMenuItemCount(sub); i++) {
      char text[128] = "";
      GetMenuString(sub, (UINT)i, text, sizeof text, MF_BYPOSITION);
      v.push_back(std::string(text) + "=" + std::to_string(GetMenuItemID(sub, i)) +
                  ((GetMenuState(sub, (UINT)i, MF_BYPOSITION) & MF_GRAYED) ? " grey" : ""));
    }
    return v;
  }
  HWND frame_ = 0;
  std::string korva_;
};

TEST_F(CompanionTest, ImportItemsAreSortedAndOnlyForProgramsThatAreThere) {
  for (const char *p : {"one.exe", "two.exe", "four.exe", "five.exe"})
    Put(progDir_ + "/" + p, "x");
  mkdir((progDir_ + "/sub").c_str(), 0700);
  Put(progDir_ + "/sub/six.exe", "x");
  UsePrivate("[IMPORT]\r\nIM=6\r\n"
             "IM1=Zeta;one.exe;ZetaWnd;Z\r\n"
             "IM2=alpha;two.exe;Alpha;A;more\r\n"
             "IM3=Missing;three.exe;M;M\r\n"
             "IM4=Beta;four.exe;B;B\r\n"
             "IM5=Five;five.exe;F;F\r\n"
             "IM6=Six;six.exe;S;S\r\n"
             "[EXPORT]\r\nEX=3\r\n"
             "EX1=Up;..\\one.exe;U;U\r\n"
             "EX2=Sub;sub\\six.exe;S;S\r\n"
             "EX3=Drive;c:one.exe;D;D\r\n");
  MenuBuildCompanionMenus();
  EXPECT_EQ(Items(8), (std::vector<std::string>{"alpha=4225", "Beta=4227", "Zeta=4224"}));
  EXPECT_EQ(MenuImportCount, 3);
  EXPECT_EQ(Items(9), (std::vector<std::string>{"Dummy=0 grey"})) << "no bare program: the placeholder stays";
  EXPECT_EQ(MenuExportCount, 0);
}

TEST_F(CompanionTest, PendingStartupProgramsHoldTheMenusBack) {
  Put(progDir_ + "/one.exe", "x");
  UsePrivate("[IMPORT]\r\nIM=1\r\nIM1=One;one.exe;O;O\r\n");
  IniPaths.startupPending = TRUE;
  MenuBuildCompanionMenus();
  EXPECT_EQ(Items(8), (std::vector<std::string>{"Dummy=0 grey"}));
}

/* APP1 and APP2 run once (each touches a file) and are empty after; the
 * private INI file lives elsewhere, so the default LUMIVEX.INI is parked
 * and comes back byte for byte, also when an interrupted run left it
 * parked. */
TEST_F(CompanionTest, StartupProgramsRunOnceWithThePrivateFileShownUnderItsDefaultName) {
  struct Case {
    bool leftover; /* a parking file of an interrupted run */
  } cases[] = {{false}, {true}};
  for (const Case &c : cases) {
    std::string fallback = progDir_ + "/LUMIVEX.INI", parking = progDir_ + "/IniLX$$$.$$$";
    std::string elsewhere = home_ + "/elsewhere.ini";
    std::string original = "[UI]\r\nOwn=1\r\n";
    if (c.leftover) {
      Put(parking, original);
      Put(fallback, "[UI]\r\nCopy=1\r\n");
    } else {
      Put(fallback, original);
    }
    Put(elsewhere, "[UI]\r\nElsewhere=1\r\n");
    lstrcpy(IniPaths.privateIni, Dos(elsewhere).c_str());
    std::string a = home_ + "/a.done", b = home_ + "/b.done";
    std::remove(a.c_str());
    std::remove(b.c_str());
    Put(korva_, "[LXIMportExport]\r\nAPP1=/usr/bin/touch " + a + "\r\nAPP2=/usr/bin/touch " + b +
                    "\r\n");
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    IniPaths.startupPending = TRUE;
    AppRunStartupPrograms();
    for (int i = 0; i < 500 && !(Exists(a) && Exists(b)); i++)
      usleep(10000);
    EXPECT_TRUE(Exists(a) && Exists(b)) << "both ran";
    EXPECT_EQ(Bytes(elsewhere), "[UI]\r\nElsewhere=1\r\n\x1A") << "the private file gets the default file back, in text mode";
    EXPECT_EQ(Bytes(fallback), original) << (c.leftover ? "leftover put back" : "parked and back");
    EXPECT_FALSE(Exists(parking));
    EXPECT_FALSE(IniPaths.startupPending);
    char app[16] = "x";
    GetPrivateProfileString("LXIMportExport", "APP1", "x", app, sizeof app, IniPaths.korvaIni);
    EXPECT_STREQ(app, "") << "emptied";
    GetPrivateProfileString("LXIMportExport", "APP2", "x", app, sizeof app, IniPaths.korvaIni);
    EXPECT_STREQ(app, "");
  }
}

} // namespace
