/* The predefined variables set at the start, and the run's private
 * directory: the temporary copy of the program, the log and the chained
 * state file live in a directory of the temporary directory that only the
 * user can enter, made for the run (or the one the copy runs from). */
#include "insint.h"

#include <cstdio>
#include <cstring>

void InsAddSlash(char *path, int size) {
  size_t n = std::strlen(path);
  if (n && path[n - 1] != '\\' && (int)n + 1 < size) {
    path[n] = '\\';
    path[n + 1] = 0;
  }
}

void InsParentDir(char *path) {
  size_t n = std::strlen(path);
  if (n && path[n - 1] == '\\')
    path[--n] = 0;
  char *cut = std::strrchr(path, '\\');
  if (cut)
    cut[1] = 0;
}

BOOL InsRunDirectory(char *dir, int size) {
  static char made[260];
  if (!made[0]) {
    if (Ins.handOver[0]) {
      std::snprintf(made, sizeof made, "%s", InsVarValue(VAR_SELFNAME));
      char *cut = std::strrchr(made, '\\');
      if (cut)
        cut[1] = 0;
    } else {
      char name[144];
      for (int tries = 0; tries < 16 && !made[0]; ++tries) {
        if (!GetTempFileName(0, "kvi", 0, name))
          break;
        DosDeleteFile(name);
        if (DosMakePrivateDir(name) == 0) {
          std::snprintf(made, sizeof made, "%s\\", name);
        }
      }
    }
  }
  std::snprintf(dir, (size_t)size, "%s", made);
  return made[0] != 0;
}

BOOL InsSetPredefined(void) {
  static const char *const names[VAR_PREDEFINED] = {"WINDIR", "WINSYSDIR", "WININI", "SRCDIR", "STARTDIR",
                                                    "SELFNAME", "USERNAME", "COMPNAME", "DISPTYPE",
                                                    "TARGETDIR", "BOOTDIR"};
  for (int i = 0; i < VAR_PREDEFINED; ++i)
    if (InsAddVar(names[i]) != i)
      return FALSE;
  char win[260], sys[260], value[280];
  GetWindowsDirectory(win, sizeof win);
  InsAddSlash(win, sizeof win);
  if (win[1] != ':')
    InsAskDirectory(ASK_WIN);
  else
    InsSetVar(VAR_WINDIR, win);
  GetSystemDirectory(sys, sizeof sys);
  InsAddSlash(sys, sizeof sys);
  if (sys[1] != ':') {
    std::snprintf(value, sizeof value, "%.2s%s", InsVarValue(VAR_WINDIR), sys);
    InsSetVar(VAR_WINSYSDIR, value);
  } else {
    InsSetVar(VAR_WINSYSDIR, sys);
  }
  std::snprintf(value, sizeof value, "%sWIN.INI", InsVarValue(VAR_WINDIR));
  InsSetVar(VAR_WININI, value);
  /* The hand-over line of a temporary copy (its command line after the
   * program's own path): the copy's path, the directory it was started
   * from, then the first command line. */
  char src[260] = "";
  if (Ins.handOver[0]) {
    char words[2][260] = {"", ""};
    const char *p = Ins.handOver;
    for (auto &w : words) {
      while (*p == ' ')
        ++p;
      int n = 0;
      while (*p && *p != ' ' && n < 259)
        w[n++] = *p++;
      w[n] = 0;
    }
    InsSetVar(VAR_SELFNAME, words[0]);
    std::snprintf(src, sizeof src, "%s", words[1]);
  } else {
    GetModuleFileName(Ins.instance, src, sizeof src);
    char *cut = std::strrchr(src, '\\');
    if (cut)
      cut[1] = 0;
  }
  InsAddSlash(src, sizeof src);
  InsSetVar(VAR_SRCDIR, src);
  InsSetVar(VAR_STARTDIR, src);
  HDC dc = GetDC(0);
  BOOL sixteen = dc && GetDeviceCaps(dc, PLANES) == 4 && GetDeviceCaps(dc, BITSPIXEL) == 1;
  if (dc)
    ReleaseDC(0, dc);
  InsSetVar(VAR_DISPTYPE, sixteen ? "16" : "256");
  /* Drive C: is the Linux root here: the boot directory is the desktop's
   * home, where the desktop keeps its start-up files beside WIN.INI's
   * directory. */
  std::strcpy(value, InsVarValue(VAR_WINDIR));
  InsParentDir(value);
  InsSetVar(VAR_BOOTDIR, value);
  return TRUE;
}
