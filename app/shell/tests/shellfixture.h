/* A desktop of its own for each test: a private home with its Windows
 * directory, a program directory inside it, the program's string table
 * reachable through AppInstance, and every settings record, stand-in and
 * the small-block heap as at program start. */
#pragma once

#include <windows.h>

#include "adjustsettings.h"
#include "appinstance.h"
#include "appmodule.h"
#include "colorsettings.h"
#include "filesettings.h"
#include "inipaths.h"
#include "localesettings.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "printsettings.h"
#include "smallheap.h"
#include "standins.h"
#include "uisettings.h"

#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/module.h"
#include "viewwnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

/* The boxes the shell put up, read instead of shown, and the button each
 * answers with. */
struct ShownBox {
  HWND owner;
  std::string text, caption;
  UINT style;
};
/* The vector lives inside an inline function, so every test source that includes this header
   shares one list, built on first use. SetUp empties it for the next test. */
inline std::vector<ShownBox> &Shown() {
  static std::vector<ShownBox> v;
  return v;
}
inline short &BoxAnswer() {
  static short a = IDOK;
  return a;
}
inline short RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  /* A null text or caption is stored as an empty string, because std::string cannot be built from
     a null pointer. */
  Shown().push_back(ShownBox{owner, text ? text : "", caption ? caption : "", style});
  return BoxAnswer();
}
/* Calling back() on an empty vector is undefined, hence the check. An empty result therefore means
   either no box or a box without text. */
inline std::string LastBoxText() { return Shown().empty() ? std::string() : Shown().back().text; }

class ShellTest : public ::testing::Test {
protected:
  struct Records {
    IniPathsRec paths;
    UiSettingsRec ui;
    PrefsBlockRec prefsBlock;
    PrefsSettingsRec prefs;
    ColorSettingsRec color;
    FileSettingsRec file;
    AdjustSettingsRec adjust;
    LocaleSettingsRec locale;
    PrinterSettingsRec printer;
  };

  static Records &Initial() {
    /* The copies are taken once per process, on the first call, so that call must come before any
       test has changed the globals. SetUp makes it its first statement. */
    static Records r = {IniPaths,      UiSettings,   PrefsBlock,     PrefsSettings, ColorSettings,
                        FileSettings, AdjustSettings, LocaleSettings, PrinterSettings};
    return r;
  }

  void SetUp() override {
    Records &r = Initial();
    AppInstance = TestAppInstance();
    ASSERT_NE(AppInstance, 0);

    const char *home = getenv("LUMIVEX_HOME");
    /* Copied into a string because the setenv below may invalidate the pointer from getenv. An
       unset variable and an empty one look the same from here on, and TearDown unsets both. */
    savedHome_ = home ? home : "";
    std::string base = lv::HomeDir();
    /* Short names: OpenFile takes full paths of up to 127 characters. */
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    /* The remainder keeps the added part to seven characters at most, such as /s12345. Only the
       test's name is hashed, not its suite, so the directory may hold leftovers and is cleared
       first. */
    home_ = base + "/s" + std::to_string(std::hash<std::string>{}(test) % 100000);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
    setenv("LUMIVEX_HOME", home_.c_str(), 1);
    lv::WindowsDirLinux();
    /* With four null arguments the call flushes cached INI contents, so no values read under the
       previous home are served here. */
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    progDir_ = home_ + "/program";
    /* mkdir creates one level only, so home_ has to exist by now. */
    mkdir(progDir_.c_str(), 0700);

    IniPaths = r.paths;
    UiSettings = r.ui;
    PrefsBlock = r.prefsBlock;
    PrefsSettings = r.prefs;
    ColorSettings = r.color;
    FileSettings = r.file;
    AdjustSettings = r.adjust;
    LocaleSettings = r.locale;
    PrinterSettings = r.printer;
    StandinReset();
    ViewWnd = ViewWndStateRec{};
    ViewWnd.partialPaint = TRUE;
    Shown().clear();
    BoxAnswer() = IDOK;
    MsgShowOverride = RecordBox;
    /* Has to follow the restoring of IniPaths above, which would overwrite the directory. */
    lstrcpy(IniPaths.programDir, Dos(progDir_).c_str());
  }

  void TearDown() override {
    MsgRelease();
    /* Leaves no heap behind, so the next test's first allocation starts at the smallest size. */
    AppHeapRelease();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    if (savedHome_.empty())
      unsetenv("LUMIVEX_HOME");
    else
      setenv("LUMIVEX_HOME", savedHome_.c_str(), 1);
  }

  static std::string Dos(const std::string &linuxPath) { return lv::LinuxToDos(linuxPath); }
  std::string WinDir() const { return home_ + "/windows"; }

  static void Put(const std::string &linuxPath, const std::string &bytes) {
    std::ofstream(linuxPath, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Bytes(const std::string &linuxPath) {
    /* A file that cannot be opened gives an empty string, just like an empty file; Exists tells
       the two apart. */
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool Exists(const std::string &linuxPath) { return std::filesystem::exists(linuxPath); }

  /* Makes the private INI file with these bytes and selects it. */
  void UsePrivate(const std::string &bytes) {
    std::string path = progDir_ + "/LUMIVEX.INI";
    Put(path, bytes);
    lstrcpy(IniPaths.privateIni, Dos(path).c_str());
    /* Flushed after the file is written and selected, so that the next read takes these bytes and
       not cached ones from an earlier call. */
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }

  std::string home_, progDir_, savedHome_;
};
