/* The command table in its fixed order, and the commands no other file
 * holds: directories, deleting and renaming files, INI reads, messages,
 * the window title, the Exit button, completion and the settings. */
#include "insint.h"
#include "insflow.h"

#include <cstdio>
#include <cstring>

namespace {

// Hands back ErrReport's result so that a command can report and leave in one return statement.
int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

// Goes to the directory part of the path, up to the last backslash: "C:\WIN\SYSTEM" leads to
// "C:\WIN", and "C:\WIN\SYSTEM\" to "C:\WIN\SYSTEM". Without a backslash, at most the drive is
// selected.
int ChdirCmd(void) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  char path[128];
  // The file calls take names in the OEM character set, while script text is ANSI.
  AnsiToOem(Ins.tok, path);
  if (path[0] && path[1] == ':' && ((path[0] | 32) >= 'a' && (path[0] | 32) <= 'z'))
    DosSelectDisk((WORD)((path[0] | 32) - 'a'));
  char *slash = std::strrchr(path, '\\');
  if (slash) {
    if (slash == path || (slash == path + 2 && path[1] == ':'))
      slash[1] = 0;
    else
      *slash = 0;
    DosChangeDir(path);
  }
  return 1;
}

/* The path of MKDIR and RMDIR: leading blanks gone, a trailing "\" gone
 * unless it is the root. */
BOOL DirArgument(char *path) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return FALSE;
  const char *p = Ins.tok;
  while (*p == ' ')
    ++p;
  // The caller's buffer must hold 128 bytes, the size written here.
  std::snprintf(path, 128, "%s", p);
  size_t n = std::strlen(path);
  // "\" and "C:\" keep their backslash because without it they would no longer name the root;
  // "C:\APP\" loses it and becomes "C:\APP".
  BOOL root = std::strcmp(path, "\\") == 0 || (n == 3 && path[1] == ':' && path[2] == '\\');
  if (n > 1 && path[n - 1] == '\\' && !root)
    path[n - 1] = 0;
  return TRUE;
}

// FALSE covers a missing path and a plain file alike.
BOOL IsDir(const char *path) {
  WORD attr = 0;
  return DosGetFileAttributes(path, &attr) == 0 && (attr & DOSATTR_DIRECTORY);
}

// Creates each missing level in turn. A refused path or a failed creation is left in lastResult
// and the command still returns 1, so the script can test the outcome.
int MkdirCmd(void) {
  char path[128];
  if (!DirArgument(path))
    return 0;
  if (!InsPathCheck(path, FALSE)) {
    Ins.lastResult = FALSE;
    return 1;
  }
  BOOL ok = TRUE;
  size_t n = std::strlen(path);
  // Starts at 1 so that a leading backslash does not form an empty part, and runs to n so that the
  // terminator closes the last one. "C:\A\B" yields "C:", which is skipped as a bare drive, then
  // "C:\A" and "C:\A\B".
  for (size_t i = 1; i <= n && ok; ++i) {
    if (path[i] != '\\' && path[i] != 0)
      continue;
    char part[128];
    std::snprintf(part, sizeof part, "%.*s", (int)i, path);
    if (i == 2 && part[1] == ':')
      continue;
    // A failed creation still counts as success when the directory is there afterwards.
    if (!IsDir(part))
      ok = DosMakeDir(part) == 0 || IsDir(part);
  }
  if (!ok)
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_MKDIR, path);
  Ins.lastResult = ok;
  return 1;
}

// A path that is not a directory counts as already removed, so lastResult is TRUE for it without
// any call to DosRemoveDir.
int RmdirCmd(void) {
  char path[128];
  if (!DirArgument(path))
    return 0;
  if (!InsPathCheck(path, FALSE)) {
    Ins.lastResult = FALSE;
    return 1;
  }
  BOOL ok = !IsDir(path) || DosRemoveDir(path) == 0;
  if (!ok)
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_RMDIR, path);
  Ins.lastResult = ok;
  return 1;
}

/* Deletes one file, logging it; TRUE when it went. */
BOOL DeleteOne(const char *path) {
  InsLog("  Delete %s ", path);
  // DOS refuses to delete a read-only file, so the attributes are cleared first. A failure here
  // shows up in the delete that follows.
  DosSetFileAttributes(path, 0);
  BOOL ok = DosDeleteFile(path) == 0;
  InsLog(ok ? "OK\r\n" : "fail\r\n");
  return ok;
}

// A token with a value is a file pattern. A word without a value is looked up as a section, then
// as a declared file; for a section, each of its files is deleted.
int DeleteCmd(void) {
  int kind = InsReadToken(TM_REQ | TM_VALUE);
  if (kind == TK_ERROR)
    return 0;
  int matched = 0, deleted = 0;
  if (Ins.tok[0]) {
    char pattern[128], dir[128];
    std::snprintf(pattern, sizeof pattern, "%s", Ins.tok);
    std::strcpy(dir, pattern);
    // The search returns bare names, so the directory has to be put back in front: "C:\TMP\*.TXT"
    // gives "C:\TMP\", "A:*.TXT" gives "A:", and "*.TXT" gives nothing.
    char *cut = std::strrchr(dir, '\\');
    if (!cut)
      cut = std::strchr(dir, ':');
    if (cut)
      cut[1] = 0;
    else
      dir[0] = 0;
    DOSFINDDATA find;
    char paths[64][128];
    int n = 0;
    // The names are gathered first and deleted afterwards, so that deleting does not disturb a
    // search in progress. At most 64 are taken in one command.
    for (WORD r = DosFindFirst(pattern, DOSATTR_READONLY | DOSATTR_HIDDEN, &find); r == 0 && n < 64;
         r = DosFindNext(&find))
      std::snprintf(paths[n++], 128, "%s%s", dir, find.name);
    for (int i = 0; i < n; ++i) {
      ++matched;
      deleted += DeleteOne(paths[i]);
    }
  } else if (kind == TK_WORD) {
    int s = InsFindSection(Ins.raw);
    if (s >= 0) {
      InsSection *sec = INS_AT(Ins.sections, InsSection, s);
      // An empty section has first at -1, so the loop does not start.
      for (int f = sec->first; f >= 0 && f <= sec->last && f < Ins.files.count; ++f) {
        char path[260];
        std::snprintf(path, sizeof path, "%s%s", sec->dir ? InsPoolText(sec->dir) : "",
                      INS_AT(Ins.files, InsFile, f)->name);
        ++matched;
        deleted += DeleteOne(path);
      }
    } else if ((s = InsFindFileRec(Ins.raw)) >= 0) {
      ++matched;
      deleted += DeleteOne(INS_AT(Ins.files, InsFile, s)->name);
    }
  }
  // Nothing matched counts as failure, and so does a partial success: 3 matched and 2 deleted
  // gives FALSE.
  Ins.lastResult = matched > 0 && matched == deleted;
  return 1;
}

int RenameCmd(void) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  char from[128], to[128];
  std::strcpy(from, Ins.tok);
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(to, Ins.tok);
  // Any third word permits replacing an existing target; which word it is does not matter.
  int kind = InsReadToken(0);
  if (kind == TK_ERROR)
    return 0;
  InsRename(from, to, kind != TK_END);
  return 1;
}

// Reads in the order type, key, word, file, section, default, size for STRING only, word,
// variable. The two joining words are read but not checked. A type other than STRING means a
// number.
int GetCmd(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  BOOL text = std::strcmp(Ins.raw, "STRING") == 0;
  char key[128], file[128], section[128], def[128], var[128];
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(key, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(file, Ins.tok);
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(section, Ins.tok);
  if (InsReadToken(TM_REQ | (text ? TM_VALUE : TM_NUMBER)) == TK_ERROR)
    return 0;
  std::strcpy(def, Ins.tok);
  // Kept now because reading the size overwrites tokNum.
  long defNum = Ins.tokNum;
  long size = 127;
  if (text && InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
    return 0;
  if (text)
    size = Ins.tokNum;
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  std::strcpy(var, Ins.raw);
  if (InsIsReserved(var))
    return Fail(INSERR_RESERVED);
  if (text) {
    char value[128];
    if (size < 1)
      size = 1;
    // The length passed counts the terminator and never exceeds the buffer: size 10 passes 11, 127
    // passes 128, 500 also passes 128, and 0 is raised to 1 and passes 2.
    GetPrivateProfileString(section, key, def, value, (int)(size + 1 < 128 ? size + 1 : 128), file);
    InsSetVarByName(var, value);
  } else {
    // An index at or past the count means the variable does not exist yet; it is then added, and a
    // negative result from InsAddVar ends the command.
    int v = InsFindNumVar(var);
    if (v >= Ins.numVars.count && (v = InsAddVar(var)) < 0)
      return 0;
    // Number variables hold 16 signed bits, so 40000 in the file is stored as -25536.
    INS_AT(Ins.numVars, InsNumVar, v)->value = (short)GetPrivateProfileInt(section, key, (int)defNum, file);
  }
  return 1;
}

int MessageCmd(void) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  InsMessageBox(Ins.main, Ins.tok, Ins.caption, MB_OK);
  return 1;
}

int ViewvarCmd(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  char text[200];
  size_t n = std::strlen(Ins.raw);
  // A name ending in "#" is a number variable, and one that does not exist is shown as 0.
  if (n && Ins.raw[n - 1] == '#') {
    int v = InsFindNumVar(Ins.raw);
    std::snprintf(text, sizeof text, "%s: %d", Ins.raw,
                  v < Ins.numVars.count ? INS_AT(Ins.numVars, InsNumVar, v)->value : 0);
  } else {
    std::snprintf(text, sizeof text, "%s: %s", Ins.raw, InsVarValue(InsFindStringVar(Ins.raw)));
  }
  InsMessageBox(Ins.main, text, Ins.caption, MB_OK | MB_ICONINFORMATION);
  return 1;
}

int TitleCmd(void) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  if (Ins.main)
    SetWindowText(Ins.main, Ins.tok);
  return 1;
}

int EscapeCmd(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  // Only ON enables the button; any other word disables it.
  if (Ins.main)
    EnableWindow(GetDlgItem(Ins.main, IDCANCEL), std::strcmp(Ins.raw, "ON") == 0);
  return 1;
}

int CompleteCmd(void) {
  Ins.notComplete = FALSE;
  return 1;
}

int SetCmd(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "KEY") == 0) {
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    // The key must be exactly 10 characters; any other length is an error and leaves the old key
    // in place.
    if (std::strlen(Ins.tok) != 10)
      return Fail(INSERR_KEY);
    std::strcpy(Ins.setKey, Ins.tok);
    return 1;
  }
  // Four letters are compared, so longer words beginning with them match too. Each use flips the
  // mode, and a second one restores it.
  if (std::strncmp(Ins.raw, "NEWF", 4) == 0) {
    Ins.fontSizeMode = !Ins.fontSizeMode;
    return 1;
  }
  return Fail(INSERR_WORD);
}

int ExitchainCmd(void) { return InsExitChain(); }
int ChainCmd(void) { return InsChain(); }

} // namespace

// Tries the plain rename first, so an existing target is deleted only when delExist is set and
// that rename failed. Both the result and lastResult tell whether the file now has its new name.
int InsRename(const char *from, const char *to, BOOL delExist) {
  char a[128], b[128];
  /* The names keep their case: the drives' file systems tell cases apart,
   * and an upper-cased name would be a new file beside the old one. */
  std::snprintf(a, sizeof a, "%s", from);
  std::snprintf(b, sizeof b, "%s", to);
  AnsiToOem(a, a);
  AnsiToOem(b, b);
  // A read-only target would refuse the delete below, so its attributes are cleared beforehand.
  DosSetFileAttributes(b, 0);
  BOOL ok = DosRenameFile(a, b) == 0;
  if (!ok && delExist) {
    DosDeleteFile(b);
    ok = DosRenameFile(a, b) == 0;
  }
  Ins.lastResult = ok;
  return ok;
}

// InsFindCommand gives out positions in this table as command numbers, CALL being 0 and CHAIN 1,
// so an entry inserted in the middle renumbers those after it. The record with a null name must
// stay last, as it ends the search.
const InsCommandEntry InsCommands[] = {
    {"CALL", InsCall},         {"CHAIN", ChainCmd},         {"CHDIR", ChdirCmd},
    {"CLEAR", InsClear},       {"COMPLETE", CompleteCmd},   {"COPY", InsCopy},
    {"EDIT", InsEdit},         {"DELETE", DeleteCmd},       {"DISPLAY", InsDisplay},
    {"ENDCASE", InsEndcase},   {"ENDSEC", InsEndSec},       {"ESCAPE", EscapeCmd},
    {"EXECUTE", InsExecute},   {"EXIT", InsExit},           {"EXITCHAIN", ExitchainCmd},
    {"FILE", InsFileCommand},  {"GET", GetCmd},             {"GOTO", InsGotoCommand},
    {"GOSUB", InsGosub},       {"INQUIRE", InsInquire},     {"MESSAGE", MessageCmd},
    {"MKDIR", MkdirCmd},       {"NEW", InsNew},             {"NOTIFY", InsNotify},
    {"PAUSE", InsPause},       {"PUT", InsPut},             {"REGISTER", InsRegister},
    {"RENAME", RenameCmd},     {"RETURN", InsReturn},       {"RMDIR", RmdirCmd},
    {"SELECT", InsSelect},     {"SET", SetCmd},             {"SHOW", InsShow},
    {"TITLE", TitleCmd},       {"VIEWVAR", ViewvarCmd},     {"IF", InsIf},
    {"ELSE", InsElse},         {"ENDIF", InsEndif},         {"SWITCH", InsSwitch},
    {"CASE", InsCase},         {"DEFAULT", InsDefault},     {"ENDSWITCH", InsEndswitch},
    {nullptr, nullptr}};

// The comparison is exact and the table is in capitals, so the word must already be upper-case. -1
// means no such command.
int InsFindCommand(const char *word) {
  for (int i = 0; InsCommands[i].name; ++i)
    if (std::strcmp(InsCommands[i].name, word) == 0)
      return i;
  return -1;
}
