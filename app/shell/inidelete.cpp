/* [Internal] Del1: a file to delete at the next start.
 *
 * The key is outside input: anyone who can edit the INI file could name any
 * file. So only a file of the kinds the program itself makes (its work
 * files "~KLX...", the format table cache "~~kFile.tmp"), lying directly in
 * the program directory or the Windows directory, is deleted; any other
 * name is left alone. The key is emptied either way. */
#include "inisettings.h"

#include "inihelpers.h"
#include "inipaths.h"

namespace {

const char kDeleteKey[] = "Del1";

bool OwnFileName(LPCSTR name) {
  char upper[16];
  if (lstrlen(name) >= (int)sizeof upper)
    return false;
  lstrcpy(upper, name);
  AnsiUpper(upper);
  return (upper[0] == '~' && upper[1] == 'K' && upper[2] == 'L' && upper[3] == 'X') ||
         lstrcmp(upper, "~~KFILE.TMP") == 0;
}

bool OwnDirectory(LPCSTR dir) {
  char windows[INI_PATH_MAX];
  UINT n = GetWindowsDirectory(windows, sizeof windows);
  return (IniPaths.programDir[0] && lstrcmpi(dir, IniPaths.programDir) == 0) ||
         (n > 0 && n < sizeof windows && lstrcmpi(dir, windows) == 0);
}

/* True when path, made absolute with "." and ".." folded, is an own file
 * in an own directory. */
bool MayDelete(LPCSTR path, OFSTRUCT *of) {
  if (OpenFile(path, of, OF_PARSE) == HFILE_ERROR)
    return false;
  char *slash = of->szPathName + lstrlen(of->szPathName);
  while (slash > of->szPathName && *slash != '\\')
    slash--;
  if (*slash != '\\' || !OwnFileName(slash + 1))
    return false;
  char dir[OFS_MAXPATHNAME];
  lstrcpyn(dir, of->szPathName, (int)(slash - of->szPathName) + 1);
  return OwnDirectory(dir);
}

} // namespace

void IniCarryOutDelete(void) {
  char path[INI_PATH_MAX];
  GetPrivateProfileString(IniSectionInternal, kDeleteKey, "", path, sizeof path,
                          IniPaths.privateIni);
  if (!path[0])
    return;
  OFSTRUCT of;
  if (MayDelete(path, &of))
    OpenFile(of.szPathName, &of, OF_DELETE);
  WritePrivateProfileString(IniSectionInternal, kDeleteKey, "", IniPaths.privateIni);
}
