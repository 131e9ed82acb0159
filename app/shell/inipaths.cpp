/* Where the private INI file is, and KORVA.INI.
 *
 * Paths are held in buffers of INI_PATH_MAX bytes. A path read from
 * KORVA.INI that fills its buffer may have been cut, so it is not used; a
 * path chosen by the user that OpenFile cannot take gets message 421. */
#include "inipaths.h"

#include "adjustsettings.h"
#include "appinstance.h"
#include "filecopy.h"
#include "inihelpers.h"
#include "smallheap.h"
#include "msgbox.h"
#include "standins.h"

#include "../res/resource.h"

#include <cstdlib>

IniPathsRec IniPaths;

namespace {

const int kPlugInDirSize = 100;
const char kStartupSection[] = "LXIMportExport";

bool FileExists(LPCSTR path) {
  OFSTRUCT of;
  return path[0] && OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

/* dir, a backslash unless dir already ends in one, and name. */
bool JoinPath(LPSTR out, LPCSTR dir, LPCSTR name) {
  int n = lstrlen(dir);
  bool slash = n > 0 && dir[n - 1] != '\\';
  if (n + (slash ? 1 : 0) + lstrlen(name) >= INI_PATH_MAX)
    return false;
  lstrcpy(out, dir);
  if (slash)
    lstrcat(out, "\\");
  lstrcat(out, name);
  return true;
}

void BuildKorvaPath() {
  char dir[INI_PATH_MAX], name[16];
  IniPaths.korvaIni[0] = 0;
  if (GetWindowsDirectory(dir, sizeof dir) >= sizeof dir)
    return;
  if (!JoinPath(IniPaths.korvaIni, dir, IniString(IDS_KORVAINI, name, sizeof name)))
    IniPaths.korvaIni[0] = 0;
}

/* The KORVA.INI values kept for other areas. */
bool ReadKorvaValues() {
  char dir[kPlugInDirSize];
  GetPrivateProfileString("Lumivex", "LXPlugInDir", "", dir, kPlugInDirSize - 1,
                          IniPaths.korvaIni);
  if (dir[0]) {
    int n = lstrlen(dir);
    if (dir[n - 1] != '\\')
      lstrcat(dir, "\\");
    if (!AdjustSettings.plugInDir)
      AdjustSettings.plugInDir = (LPSTR)AppHeapAlloc(kPlugInDirSize);
    if (!AdjustSettings.plugInDir)
      return false;
    lstrcpy(AdjustSettings.plugInDir, dir);
  }
  char app[8];
  GetPrivateProfileString(kStartupSection, "APP1", "", app, sizeof app, IniPaths.korvaIni);
  IniPaths.startupPending = app[0] != 0;
  return true;
}

/* The default private INI file: LUMIVEX.INI in the program directory, or in
 * the desktop's home (the Windows directory's parent) when the program
 * directory does not let it be made. */
bool DefaultPrivatePath(LPSTR out) {
  char name[16];
  IniString(IDS_PRIVATEINI, name, sizeof name);
  if (JoinPath(out, IniPaths.programDir, name)) {
    OFSTRUCT of;
    if (FileExists(out))
      return true;
    HFILE f = OpenFile(out, &of, OF_CREATE | OF_READWRITE);
    if (f != HFILE_ERROR) {
      _lclose(f);
      return true;
    }
  }
  char home[INI_PATH_MAX];
  UINT n = GetWindowsDirectory(home, sizeof home);
  if (n == 0 || n >= sizeof home)
    return false;
  char *cut = home + n;
  while (cut > home && *cut != '\\')
    cut--;
  if (cut > home && cut[-1] != ':')
    *cut = 0;
  return JoinPath(out, home, name);
}

} // namespace

HFILE AppOpenFileAnsi(LPCSTR path, OFSTRUCT *of, UINT mode) {
  HFILE f = OpenFile(path, of, mode);
  if (of->szPathName[0]) {
    OemToAnsi(of->szPathName, of->szPathName);
    AnsiLower(of->szPathName);
  }
  return f;
}

short IniFindProgramDir(void) {
  char name[16], path[INI_PATH_MAX];
  HMODULE module = GetModuleHandle(IniString(IDS_MODULENAME, name, sizeof name));
  if (!module || GetModuleFileName(module, path, sizeof path) <= 0)
    return 0;
  OemToAnsi(path, path);
  char *cut = path + lstrlen(path);
  while (cut > path && *cut != '\\')
    cut--;
  *cut = 0;
  lstrcpy(IniPaths.programDir, path);
  return 1;
}

short IniLocatePrivate(void) {
  BuildKorvaPath();
  char section[16], key[16];
  IniString(IDS_KORVASECTION, section, sizeof section);
  IniString(IDS_KEYINIPATH, key, sizeof key);
  bool korva = FileExists(IniPaths.korvaIni);
  if (korva && !ReadKorvaValues())
    return 0;
  if (IniPaths.privateIni[0])
    return 1;
  bool rewrite = false;
  if (korva) {
    char named[INI_PATH_MAX];
    int n = GetPrivateProfileString(section, key, "", named, sizeof named, IniPaths.korvaIni);
    if (n > 0 && n < INI_PATH_MAX - 1 && FileExists(named)) {
      lstrcpy(IniPaths.privateIni, named);
      return 1;
    }
    rewrite = n > 0;
  }
  if (!DefaultPrivatePath(IniPaths.privateIni)) {
    IniPaths.privateIni[0] = 0;
    return 0;
  }
  if (rewrite)
    WritePrivateProfileString(section, key, IniPaths.privateIni, IniPaths.korvaIni);
  return 1;
}

short IniSelectPrivate(LPCSTR path) {
  OFSTRUCT of;
  UINT mode = OF_READWRITE;
  if (!path || !path[0] || lstrlen(path) >= INI_PATH_MAX) {
    MsgBoxById(0, IDS_BADPRIVATEINI, (LPARAM)(path ? path : ""), 0);
    return 0;
  }
  if (!FileExists(path)) {
    char name[16];
    OFSTRUCT found;
    IniString(IDS_PRIVATEINI, name, sizeof name);
    if (OpenFile(name, &found, OF_EXIST) == HFILE_ERROR ||
        AppCopyFile(path, found.szPathName, TRUE) != 0)
      mode = OF_CREATE | OF_READWRITE;
  }
  HFILE f = AppOpenFileAnsi(path, &of, mode);
  if (f == HFILE_ERROR) {
    MsgBoxById(0, IDS_BADPRIVATEINI, (LPARAM)path, 0);
    return 0;
  }
  _lclose(f);
  lstrcpy(IniPaths.privateIni, of.szPathName);
  return 1;
}

void IniReadDebugMode(void) {
  char text[16];
  GetPrivateProfileString(IniSectionInternal, "Debug", "0", text, sizeof text,
                          IniPaths.privateIni);
  IniPaths.debugValue = (short)atoi(text);
  IniPaths.debugMode = IniPaths.debugValue != 0 && AppWindowsIsDebug();
}
