/* The plug-in tests' fixture: a desktop with the program's frame started
 * (its deferred start runs the scan), a plug-in directory to fill with
 * fixtures written by mkne, and readers of the table, pool and menus. */
#pragma once

#include "shellfixture.h"

#include "addon.h"
#include "appinit.h"
#include "cmdline.h"
#include "companion.h"
#include "frame.h"
#include "plugin.h"

#include "lvtest/desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>


inline std::string Output(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
      out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline std::string Quote(const std::string &s) { return "'" + s + "'"; }

/* Writes an NE fixture with mkne. */
inline void MakeNe(const std::string &path, const std::vector<std::string> &args) {
  std::string cmd = Quote(LV_MKNE) + " " + Quote(path);
  for (const std::string &a : args)
    cmd += " " + Quote(a);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

inline std::string Text(HMENU menu, int pos) {
  char t[256] = "";
  GetMenuString(menu, (UINT)pos, t, sizeof t, MF_BYPOSITION);
  return t;
}

/* The items of a menu, separators as "-", popups as "name>". */
inline std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    std::string t = Text(menu, i);
    if (GetSubMenu(menu, i))
      t += ">";
    items.push_back(t.empty() ? "-" : t);
  }
  return items;
}

class PluginScanTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    PluginCommandNext = PLUGIN_FIRST_COMMAND;
    dir_ = home_ + "/plug";
    std::filesystem::create_directories(dir_);
  }
  void Start(const std::string &korva) {
    Put(WinDir() + "/KORVA.INI", korva);
    UsePrivate("");
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    AppSplashEnabled = FALSE;
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    lvt::RunUntilIdle();
  }
  void StartWithDir() { Start("[PLUG IN]\nPLUGINDIR3=" + Dos(dir_) + "\n"); }
  void TearDown() override {
    PluginFreeTable();
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }
  static HMENU Effects() { return GetSubMenu(GetMenu(AppFrameWindow), 4); }
  static HMENU FileSub(int pos) { return GetSubMenu(GetSubMenu(GetMenu(AppFrameWindow), 0), pos); }
  static std::vector<PLUGINENTRY> Entries() {
    std::vector<PLUGINENTRY> v;
    if (!PluginTable)
      return v;
    auto *e = (const PLUGINENTRY *)GlobalLock(PluginTable);
    for (int i = 0; e[i].id; i++)
      v.push_back(e[i]);
    GlobalUnlock(PluginTable);
    return v;
  }
  /* The command id of the plug-in item with this menu text. */
  static WORD IdOf(const std::string &text) {
    for (const PLUGINENTRY &e : Entries()) {
      char t[256];
      GetMenuString(GetMenu(AppFrameWindow), e.id, t, sizeof t, MF_BYCOMMAND);
      if (text == t)
        return e.id;
    }
    ADD_FAILURE() << text;
    return 0;
  }
  /* Copies a test module and its native library into the plug-in folder. */
  void CopyModule(const std::string &file) {
    std::filesystem::copy_file(std::string(LV_TESTMODULES) + "/" + file, dir_ + "/" + file);
    std::filesystem::copy_file(std::string(LV_TESTMODULES) + "/" + file + ".so", dir_ + "/" + file + ".so");
  }
  static std::string Pool(WORD offset) {
    std::string s = (LPCSTR)GlobalLock(PluginPool) + offset;
    GlobalUnlock(PluginPool);
    return s;
  }
  std::string dir_;
};
