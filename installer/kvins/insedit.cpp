/* EDIT and REGISTER: lines inserted, deleted or replaced in CONFIG.SYS,
 * AUTOEXEC.BAT or any text file (with a backup, an output file and the
 * PATH merge), INI values written, and import and export modules
 * registered once each. A file is read up to its end-of-file mark, so that
 * marks do not pile up; a missing file is made with its one line. */
#include "insint.h"

#include <cstdio>
#include <cstring>

namespace {

// OP_PLAIN is the zero that Edit e{} starts with; it stays for a statement that begins with its
// text instead of an operation word.
enum { OP_PLAIN, OP_INS, OP_DEL, OP_REPLACE };

int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

// A directory of that name does not count, so InsEdit takes the path as missing and does not hand
// it to Rewrite.
BOOL Exists(const char *path) {
  WORD attr = 0;
  return DosGetFileAttributes(path, &attr) == 0 && !(attr & DOSATTR_DIRECTORY);
}

// A full disk makes _lwrite return a smaller count and an error returns HFILE_ERROR, so comparing
// with n catches both. An empty text gives 0 == 0 and counts as written.
BOOL WriteText(HFILE f, const char *text) {
  UINT n = (UINT)std::strlen(text);
  return _lwrite(f, text, n) == n;
}

/* Whether the PATH line already has an entry equal to text, ignoring case
 * and a trailing "\". */
BOOL PathHasEntry(const char *line, const char *text) {
  // The caller has already checked that the line starts with "PATH" and a blank or "=", so
  // skipping four characters is in range. "PATH C:\DOS" and "PATH = C:\DOS" both arrive at the
  // "C".
  const char *p = line + 4;
  while (*p == ' ' || *p == '=')
    ++p;
  char want[160];
  std::snprintf(want, sizeof want, "%s", text);
  AnsiUpper(want);
  size_t wn = std::strlen(want);
  // One trailing "\" is taken off here and off each entry below, so "c:\app\" matches an entry
  // "C:\APP".
  if (wn && want[wn - 1] == '\\')
    want[--wn] = 0;
  while (*p) {
    const char *end = std::strchr(p, ';');
    size_t n = end ? (size_t)(end - p) : std::strlen(p);
    char entry[260];
    std::snprintf(entry, sizeof entry, "%.*s", (int)n, p);
    AnsiUpper(entry);
    size_t en = std::strlen(entry);
    while (en && (entry[en - 1] == ' '))
      entry[--en] = 0;
    if (en && entry[en - 1] == '\\')
      entry[--en] = 0;
    if (en == wn && std::strcmp(entry, want) == 0)
      return TRUE;
    if (!end)
      break;
    p = end + 1;
  }
  return FALSE;
}

// For OP_DEL, text is the uppercase string to search for; otherwise it is the text to write.
// prefix and contains are filled for OP_REPLACE alone, in uppercase. merge treats text as one PATH
// entry.
struct Edit {
  int op;
  char text[128], prefix[128], contains[128];
  BOOL merge;
};

/* Copies file to work with the edit applied; FALSE when the work file
 * cannot be written (reported, not fatal). */
BOOL Rewrite(const Edit &e, const char *file, const char *work) {
  // A read-only file cannot be created anew by _lcreat or deleted later, so the attributes of both
  // files are cleared first. A work file that does not exist yet makes no difference, as the
  // result is ignored.
  DosSetFileAttributes(file, 0);
  DosSetFileAttributes(work, 0);
  HFILE in = _lopen(file, READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) {
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_OPEN, file);
    return FALSE;
  }
  HFILE out = _lcreat(work, 0);
  if (out == HFILE_ERROR) {
    _lclose(in);
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_CANTWRITE, work);
    return FALSE;
  }
  BOOL used = FALSE, replaced = FALSE, ok = TRUE;
  char line[1024];
  int n = 0;
  BOOL end = FALSE;
  // Reads byte by byte until the end of the file, a failed read or a byte 26. LF ends a line and
  // CR is dropped, so files with LF or CR LF both come out with CR LF.
  while (!end && ok) {
    char c;
    UINT got = _lread(in, &c, 1);
    if (got != 1 || c == 26)
      end = TRUE;
    if (!end && c != '\n' && c != '\r') {
      // Keeps 1023 characters of a line and leaves the last byte for the terminating zero; what is
      // longer is cut.
      if (n < (int)sizeof line - 1)
        line[n++] = c;
      continue;
    }
    if (!end && c == '\r')
      continue;
    // A last line without a line end is still handled, because n is not 0 then. With nothing
    // gathered, stopping here keeps an extra empty line out of the copy.
    if (end && n == 0)
      break;
    line[n] = 0;
    n = 0;
    const char *body = line;
    while (*body == ' ' || *body == '\t')
      ++body;
    // Matching uses this uppercase copy without leading blanks; an unchanged line is written from
    // line, with its case and indentation kept.
    char upper[1024];
    std::snprintf(upper, sizeof upper, "%s", body);
    AnsiUpper(upper);
    // Large enough for the longest merge: 1023 characters of line, one ";", 127 of text and the
    // zero make 1152.
    char changed[1200];
    const char *write = line;
    BOOL isChange = FALSE;
    if (e.merge && e.text[0] && !used && std::strncmp(upper, "PATH", 4) == 0 &&
        (upper[4] == ' ' || upper[4] == '=')) {
      // Set even when the entry is already there, so that OP_INS does not append a second PATH
      // line after the loop and later PATH lines stay as they are. The check of upper[4] keeps a
      // name such as "PATHEXT" out.
      used = TRUE;
      if (!PathHasEntry(upper, e.text)) {
        size_t len = std::strlen(line);
        // "PATH=C:\DOS" with "C:\APP" becomes "PATH=C:\DOS;C:\APP"; a line that already ends in
        // ";" gets no second one.
        std::snprintf(changed, sizeof changed, "%s%s%s", line, len && line[len - 1] == ';' ? "" : ";", e.text);
        write = changed;
        isChange = TRUE;
      }
    } else if (e.op == OP_DEL && e.text[0] && std::strstr(upper, e.text)) {
      // Deleting means logging the line and not writing it. Each line that contains the text goes,
      // not just the first.
      InsLog("  --> %s\r\n", line);
      continue;
    } else if (e.op == OP_REPLACE && !replaced && std::strncmp(upper, e.prefix, std::strlen(e.prefix)) == 0 &&
               std::strstr(upper, e.contains)) {
      // Only the first line that starts with prefix and holds contains is replaced; the flag lets
      // later matches through unchanged and stops the append after the loop.
      replaced = TRUE;
      write = e.text;
      isChange = TRUE;
    }
    if (isChange)
      InsLog("  --> %s\r\n", write);
    ok = WriteText(out, write) && WriteText(out, "\r\n");
  }
  // An inserted line goes at the end of the file unless a PATH line took it in; a replacement that
  // found no line to replace is appended too. OP_DEL appends nothing.
  if (ok && ((e.op == OP_INS && !used) || (e.op == OP_REPLACE && !replaced))) {
    char add[160];
    std::snprintf(add, sizeof add, e.merge ? "PATH=%s\r\n" : "%s\r\n", e.text);
    ok = WriteText(out, add);
  }
  ok = ok && _lwrite(out, "\x1a", 1) == 1;
  _lclose(in);
  _lclose(out);
  if (!ok)
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_CANTWRITE, work);
  return ok;
}

// Entered after InsEdit has read OF. Takes the key, a word, the file, a word and the section, in
// that order; the two words between are read but not compared. Each value is copied out at once,
// since the next InsReadToken reuses Ins.tok.
int IniWrite(const char *value) {
  char key[128], file[128], section[128];
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(key, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(file, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(section, Ins.tok);
  InsLog("  Writing %s...\r\n", file);
  if (!WritePrivateProfileString(section, key, value, file))
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_WRITE, file);
  return 1;
}

/* The one line of a file that does not exist yet. */
int MakeFile(const Edit &e, const char *path) {
  HFILE f = _lcreat(path, 0);
  if (f == HFILE_ERROR)
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_WRITEFILE, path);
  char line[160];
  // With merge, a text "C:\APP" gives the line "PATH=C:\APP". At most 5 + 127 + 3 characters and
  // the zero are needed, which fits 160.
  std::snprintf(line, sizeof line, e.merge ? "PATH=%s\r\n\x1a" : "%s\r\n\x1a", e.text);
  BOOL ok = WriteText(f, line);
  _lclose(f);
  if (!ok)
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_WRITEFILE, path);
  return 1;
}

} // namespace

// Reads the whole statement into an Edit before it touches a file, then writes a work file and
// puts it in place of the original. A 0 comes from a bad statement or a failed step; a problem
// that Rewrite has reported still returns 1.
int InsEdit(void) {
  Edit e{};
  int kind = InsReadToken(TM_REQ | TM_VALUE);
  if (kind == TK_ERROR)
    return 0;
  // A quoted text, or a word with a value in Ins.tok, is the text itself. A word with an empty
  // Ins.tok is compared by its spelling in Ins.raw with the operation names.
  if (kind == TK_TEXT || (kind == TK_WORD && Ins.tok[0])) {
    std::strcpy(e.text, Ins.tok);
  } else {
    if (std::strcmp(Ins.raw, "INS") == 0)
      e.op = OP_INS;
    else if (std::strcmp(Ins.raw, "DEL") == 0)
      e.op = OP_DEL;
    else if (std::strcmp(Ins.raw, "REPLACE") == 0)
      e.op = OP_REPLACE;
    if (e.op == OP_REPLACE) {
      if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
        return 0;
      std::strcpy(e.prefix, Ins.tok);
      if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
        return 0;
      std::strcpy(e.contains, Ins.tok);
      // Rewrite compares these with an uppercase copy of the line, so they must be uppercase as
      // well or they would not match.
      AnsiUpper(e.prefix);
      AnsiUpper(e.contains);
      if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
        return 0;
    }
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    std::strcpy(e.text, Ins.tok);
    // Only a deletion searches for its text; an inserted or replacing text is written to the file
    // and must keep its case.
    if (e.op == OP_DEL)
      AnsiUpper(e.text);
  }
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "OF") == 0)
    return IniWrite(e.text);
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  char file[260], output[260] = "";
  const char *sysName = nullptr;
  if (std::strcmp(Ins.raw, "AUTOEXEC") == 0)
    sysName = "AUTOEXEC.BAT";
  else if (std::strcmp(Ins.raw, "CONFIG") == 0)
    sysName = "CONFIG.SYS";
  if (sysName) {
    // Asks for the boot directory until the file is found there, the question is given up or there
    // is no main window. The name is built anew in each turn, so that a new answer takes effect.
    for (;;) {
      std::snprintf(file, sizeof file, "%s%s", InsVarValue(VAR_BOOTDIR), sysName);
      if (Exists(file) || !Ins.main || !InsAskDirectory(ASK_BOOT))
        break;
    }
  } else {
    std::snprintf(file, sizeof file, "%s", Ins.tok);
  }
  BOOL backup = FALSE;
  // Reads the options up to the end of the statement: BACKUP in either order with an output file
  // name, and AS, which turns on the merge and ends the reading.
  for (;;) {
    int k = InsReadToken(TM_VALUE);
    if (k == TK_ERROR)
      return 0;
    if (k == TK_END)
      break;
    if (std::strcmp(Ins.raw, "AS") == 0) {
      e.merge = TRUE;
      break;
    }
    if (std::strcmp(Ins.raw, "BACKUP") == 0)
      backup = TRUE;
    else
      std::snprintf(output, sizeof output, "%s", Ins.tok);
  }
  // Nothing can be deleted from a missing file, so that counts as done; the other operations
  // create it, under the output name if one was given.
  if (!Exists(file)) {
    if (e.op == OP_DEL)
      return 1;
    return MakeFile(e, output[0] ? output : file);
  }
  /* The work file. A system file's is TARGETDIR and its name, unless that
   * is the file itself: then, as for a plain file, "~kved.tmp" beside it. */
  char work[300], dir[260];
  // dir keeps its last "\", so "C:\APP\SET.TXT" gives "C:\APP\~kved.tmp". A name without a
  // directory leaves dir empty. Being in the same directory lets a plain rename put the work file
  // in place.
  std::strcpy(dir, file);
  char *cut = std::strrchr(dir, '\\');
  if (cut)
    cut[1] = 0;
  else
    dir[0] = 0;
  const char *target = InsVarValue(VAR_TARGETDIR);
  // If TARGETDIR is the boot directory, the work file's name would equal the source's, and _lcreat
  // would empty the file that is being read.
  BOOL beside = !sysName || !target[0] || lstrcmpi(target, InsVarValue(VAR_BOOTDIR)) == 0;
  if (output[0])
    std::snprintf(work, sizeof work, "%s", output);
  else if (beside)
    std::snprintf(work, sizeof work, "%s~kved.tmp", dir);
  else
    std::snprintf(work, sizeof work, "%s%s", target, sysName);
  if (!Rewrite(e, file, work))
    return 1;
  if (output[0])
    return 1;
  // Comes after Rewrite, which needs the original under its own name, and before the new file
  // takes that name. An earlier .ORG is cleared of its attributes and deleted first, because a DOS
  // rename does not overwrite.
  if (sysName && backup) {
    char org[280];
    std::snprintf(org, sizeof org, "%s%s", InsVarValue(VAR_BOOTDIR), sysName[0] == 'A' ? "AUTOEXEC.ORG" : "CONFIG.ORG");
    DosSetFileAttributes(org, 0);
    DosDeleteFile(org);
    InsLog("  Rename %s as %s.\r\n", file, org);
    InsRename(file, org, TRUE);
  }
  if (!sysName || beside)
    return InsRunStatement("RENAME \"%s\" \"%s\" DELEXIST", work, file) ? 1 : 0;
  // The work file may be on another drive, where a rename would fail, so it is copied. The result
  // is kept in ok so that the work file is deleted whether or not the copy worked.
  int ok = InsRunStatement("COPY \"%s\" TO \"%s\"", work, InsVarValue(VAR_BOOTDIR));
  InsLog("  Delete %s... ", work);
  DosDeleteFile(work);
  InsLog("OK.\r\n");
  return ok;
}

// Takes IMPORT or EXPORT, the entry, a word, the INI file, a word and the section. Returns 1
// without writing if the module is already listed.
int InsRegister(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  BOOL import = std::strcmp(Ins.raw, "IMPORT") == 0;
  if (!import && std::strcmp(Ins.raw, "EXPORT") != 0)
    return Fail(INSERR_WORD);
  char entry[128], file[128], section[128];
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(entry, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(file, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(section, Ins.tok);
  const char *countKey = import ? "ImportModules" : "ExportModules";
  const char *prefix = import ? "IM" : "EM";
  // The number after the stored count: with a count of 2, n is 3 and a new import module is
  // written as IM3. A missing count reads as 0 and gives 1.
  int n = (int)GetPrivateProfileInt(section, countKey, 0, file) + 1;
  // Modules are compared from their first ";" on, in uppercase, so "C:\A\X.DLL;Abc" and
  // "D:\X.DLL;ABC" both give ";ABC" and count as the same one in spite of the different paths.
  auto part = [](const char *text, char *out) {
    const char *semi = std::strchr(text, ';');
    std::snprintf(out, 128, "%s", semi ? semi : "");
    AnsiUpper(out);
  };
  char want[128];
  part(entry, want);
  // Runs up to n, one past the count. A number without an entry reads as an empty value and is
  // passed over.
  for (int i = 1; i <= n; ++i) {
    char key[16], value[128], have[128];
    std::snprintf(key, sizeof key, "%s%d", prefix, i);
    GetPrivateProfileString(section, key, "", value, sizeof value, file);
    part(value, have);
    if (value[0] && std::strcmp(have, want) == 0)
      return 1;
  }
  char key[16], count[16];
  std::snprintf(key, sizeof key, "%s%d", prefix, n);
  std::snprintf(count, sizeof count, "%d", n);
  if (!WritePrivateProfileString(section, countKey, count, file) ||
      !WritePrivateProfileString(section, key, entry, file))
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_WRITE, file);
  return 1;
}
