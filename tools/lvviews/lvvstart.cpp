/* lvviews' start: the program's own start steps that the views rely on,
 * in the program's order (paths and string slots, the dialog controls,
 * message boxes and accelerators; image memory, documents, view table,
 * screen facts and cursors; the window classes; the plug-in host that
 * saves; the monitor gamma, the display class and the [UI] settings; the
 * tool defaults), a private INI file of the caller's choosing, and the
 * frame instead of the program's. */
#include "lvviews.h"

#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "disp.h"
#include "fhost.h"
#include "prefs.h"
#include "inipaths.h"
#include "inisettings.h"
#include "msgbox.h"
#include "strslots.h"
#include "toolopts.h"

#include "internal/dospath.h"

#include <filesystem>

namespace {

bool Fail(std::string *error, const char *what) {
  *error = what;
  return false;
}

/* Every read and write of settings goes to the file named, else to
 * LVVIEWS.INI in the Windows directory (never beside the program, whose
 * directory is the program's own). Set before the paths are found, which
 * keep a private file already named. */
bool UsePrivateIni(const std::string &ini, std::string *error) {
  std::string dos;
  if (!ini.empty()) {
    dos = lv::LinuxToDos(std::filesystem::absolute(ini).lexically_normal().string());
  } else {
    char dir[INI_PATH_MAX];
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    dos = std::string(dir, n < sizeof dir ? n : 0) + "\\LVVIEWS.INI";
  }
  if (dos.size() >= INI_PATH_MAX) {
    *error = ini + ": path too long";
    return false;
  }
  lstrcpy(IniPaths.privateIni, dos.c_str());
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  return true;
}

} // namespace

bool LvvStart(HINSTANCE instance, const std::string &ini, std::string *error) {
  AppInstance = instance;
  AppTakeStockObjects();
  if (!UsePrivateIni(ini, error))
    return false;
  if (!AppInitBasics(instance, nullptr))
    return Fail(error, "the program's paths, strings or dialog controls did not start");
  if (!AppInitDisplay())
    return Fail(error, "image memory, the view table or the screen facts did not start");
  if (!(AppViewBlock = LocalAlloc(LMEM_MOVEABLE, 768)) || !AppMakeIdentityTables())
    return Fail(error, "out of memory");
  if (!AppRegisterClasses(instance))
    return Fail(error, "the window classes could not be registered");
  if (!FioHostInit(instance, IniPaths.privateIni, SlotText(77), SlotText(1)))
    return Fail(error, "the plug-in host did not start");
  IniReadGamma();
  PrefsBuildGammaTables();
  if (AppInitDisplayClass() != 1)
    return Fail(error, "the display class could not be set up");
  IniScreenFacts facts = {AppScreen.width, AppScreen.height, AppScreen.cyIcon, DisplayClass};
  IniReadUiSettings(&facts);
  AppInitToolDefaults();
  if (!LvvCreateFrame(instance))
    return Fail(error, "the frame could not be made");
  return true;
}

void LvvStop(void) {
  if (IsWindow(AppFrameWindow))
    DestroyWindow(AppFrameWindow);
  AppReleaseAll();
}
