/* The start-up programs of KORVA.INI [LXIMportExport] APP1, APP2, ...,
 * set up by an installer to run once. While they run, the private INI
 * file in use is shown to them under its default name LUMIVEX.INI in the
 * program directory: an existing default file is parked as "IniLX$$$.$$$"
 * and comes back afterwards. A parking file that an interrupted run left
 * holds the real default file and is put back before anything else; when
 * the default file cannot be parked nothing runs and the programs stay
 * pending, so that the default file is never overwritten. */
#include "companion.h"

#include "filecopy.h"
#include "inihelpers.h"
#include "inipaths.h"

#include "../res/resource.h"

#include <dos.h>

namespace {

const char kStartupSection[] = "LXIMportExport";
const char kParkingName[] = "IniLX$$$.$$$";

BOOL Exists(LPCSTR path) {
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

void Delete(LPCSTR path) {
  OFSTRUCT of;
  OpenFile(path, &of, OF_DELETE);
}

/* A parking file left by a run that stopped between its steps holds the
 * real default file: it goes back first. */
BOOL Unpark(LPCSTR parking, LPCSTR fallback) {
  if (!Exists(parking))
    return TRUE;
  if (Exists(fallback))
    Delete(fallback);
  return DosRenameFile(parking, fallback) == 0;
}

/* Runs APP1, APP2, ... each once: its key is emptied before it starts,
 * so that a program that brings the editor down does not run again. */
void RunPrograms(void) {
  for (int n = 1;; n++) {
    char key[16], line[100];
    wsprintf(key, "APP%d", n);
    GetPrivateProfileString(kStartupSection, key, "", line, sizeof line, IniPaths.korvaIni);
    if (!line[0]) {
      IniPaths.startupPending = FALSE;
      return;
    }
    WritePrivateProfileString(kStartupSection, key, "", IniPaths.korvaIni);
    WinExec(line, SW_SHOWNORMAL);
  }
}

} // namespace

void AppRunStartupPrograms(void) {
  char fallback[INI_PATH_MAX], parking[INI_PATH_MAX], name[16];
  IniString(IDS_PRIVATEINI, name, sizeof name);
  if (lstrlen(IniPaths.programDir) + 14 >= INI_PATH_MAX)
    return MenuLoadCompanionBoth();
  wsprintf(fallback, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)name);
  wsprintf(parking, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)kParkingName);
  if (!Unpark(parking, fallback))
    return MenuLoadCompanionBoth();
  BOOL elsewhere = lstrcmpi(IniPaths.privateIni, fallback) != 0;
  BOOL parked = FALSE;
  if (elsewhere) {
    if (Exists(fallback)) {
      if (DosRenameFile(fallback, parking) != 0)
        return MenuLoadCompanionBoth();
      parked = TRUE;
    }
    if (AppCopyFile(fallback, IniPaths.privateIni, TRUE) != 0) {
      if (parked)
        DosRenameFile(parking, fallback);
      return MenuLoadCompanionBoth();
    }
  }
  RunPrograms();
  if (elsewhere) {
    AppCopyFile(IniPaths.privateIni, fallback, TRUE);
    Delete(fallback);
    if (parked)
      DosRenameFile(parking, fallback);
  }
  MenuBuildCompanionMenus();
}
