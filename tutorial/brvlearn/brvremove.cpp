/* BRVLEARN's removal of the tutorial: after the user agrees, the tutorial's
 * entry in BRENVIK.INI is blanked; on a network installation that is all.
 * Locally the help file given and the tutorial's own files are deleted,
 * and their directory removed, only in the tutorial directory BRENVIK.INI
 * names, so that a help file elsewhere never leads the deletions into
 * another directory. */
#include "brvint.h"

#include <dos.h>

namespace {

const char *const kTutorialFiles[] = {"LEARNFV5.TRL", "LEARNFV5.PKW", "LEARNFV5.ICO", "X8.FT5",  "X1.FT5",
                                      "X2.FT5",       "X3.FT5",       "X4.FT5",       "X5.FT5",  "X6.FT5",
                                      "X7.RTF",       "X9.TBL",       "X10.FT5",      "TABLE.WMF"};

/* path's directory, without the trailing separator. */
void DirOf(const char *path, char *out, int size) {
  lstrcpyn(out, path, size);
  int n = lstrlen(out);
  while (n > 0 && out[n - 1] != '\\' && out[n - 1] != '/' && out[n - 1] != ':')
    --n;
  if (n > 0 && out[n - 1] != ':')
    --n;
  out[n] = 0;
}

void NoTrailingSlash(char *dir) {
  int n = lstrlen(dir);
  while (n > 0 && dir[n - 1] == '\\')
    dir[--n] = 0;
}

BOOL Delete(const char *dir, const char *name) {
  char path[BRV_PATH_MAX + 16];
  if (lstrlen(dir) + 1 + lstrlen(name) >= (int)sizeof path)
    return FALSE;
  wsprintf(path, "%s\\%s", dir, name);
  return DosDeleteFile(path) == 0;
}

/* Local removal; FALSE when the help engine could not be started. */
BOOL RemoveLocal(HWND tutorial, LPCSTR helpFile, const char *tutorialDir) {
  if (!FindWindow(nullptr, "Brenvik Folvary 5.0 Help")) {
    char cmd[BRV_PATH_MAX + 24], help[BRV_PATH_MAX + 16];
    wsprintf(help, "%s\\FV5.HLP", Brv.programPath);
    wsprintf(cmd, "WINHELP %s", help);
    UINT r = WinExec(cmd, SW_SHOWMINNOACTIVE);
    if (r < 32) {
      if (r == 0 || r == 8) {
        FVERROR(tutorial, BRV_NO_MEMORY, help, "");
      } else if (r == 2) {
        FVERROR(tutorial, BRV_NO_FILE, "FV5.HLP", Brv.programPath);
      } else if (r == 3) {
        FVERROR(tutorial, BRV_NO_DIR, Brv.programPath, "");
      } else {
        wsprintf(Brv.number, "%u", r);
        FVERROR(tutorial, BRV_UNEXPECTED, "FV5.HLP", Brv.number);
      }
      return FALSE;
    }
  }
  PostMessage(tutorial, WM_QUIT, 0, 0);
  HWND helpWindow = FindWindow(nullptr, "Brenvik Folvary 5.0 Help");
  int failed = 0;
  char dir[BRV_PATH_MAX], own[BRV_PATH_MAX];
  lstrcpyn(dir, tutorialDir, sizeof dir);
  NoTrailingSlash(dir);
  DirOf(helpFile, own, sizeof own);
  if (!dir[0]) {
    ++failed;
  } else {
    if (lstrcmpi(own, dir) != 0 || DosDeleteFile(helpFile) != 0)
      ++failed;
    for (const char *name : kTutorialFiles)
      if (!Delete(dir, name))
        ++failed;
    DosRemoveDir(dir);
  }
  FVERROR(tutorial, failed ? BRV_NOT_REMOVED : BRV_REMOVED, "", "");
  if (helpWindow)
    PostMessage(helpWindow, WM_QUIT, 0, 0);
  return TRUE;
}

} // namespace

extern "C" {

short REMOVEFILES(HWND tutorial, LPCSTR helpFile, WORD) {
  short answer = FVERROR(tutorial, BRV_ASK_REMOVE, "", "");
  if (answer != IDOK)
    return (short)(answer - 1);
  char tutorialDir[BRV_PATH_MAX], ini[BRV_PATH_MAX + 16];
  BrvTutorialDir(tutorial, "Folvary5", "LEARNFV5", "LEARNFV5=", tutorialDir, sizeof tutorialDir, FALSE);
  BrvIniPath(ini, sizeof ini);
  if (ini[0])
    WritePrivateProfileString("Folvary5", "LearnFV5", "", ini);
  char net[BRV_PATH_MAX];
  GetProfileString("Brenvik", "NetBrenvikDirectory", "NONE", net, sizeof net);
  if (net[0] && lstrcmpi(net, "NONE") != 0) {
    PostMessage(tutorial, WM_QUIT, 0, 0);
    return 0;
  }
  RemoveLocal(tutorial, helpFile ? helpFile : "", tutorialDir);
  return 0;
}

} // extern "C"
