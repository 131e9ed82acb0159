/* The compiled script file: its tag, the line, label and text-pool tables
 * (each stored scrambled), every offset checked against the file before it
 * is used; the state file a CHAIN writes in the same format, and CHAIN and
 * EXITCHAIN, which run another script and come back. */
#include "insint.h"
#include "insscramble.h"

#include <cstdio>
#include <cstring>

namespace {

// Eight bytes without a terminator, so they are compared and written by length and not as a
// string.
const char kTag[8] = {'K', 'o', 'r', 'v', 'a', 'Z', 'W', 'T'};

int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

// The buffer holds seven characters and the terminator, just the length of "install":
// "INSTALL2.INF" is cut to "INSTALL" and matches.
BOOL InsStartsWithInstall(const char *name) {
  char head[8];
  std::snprintf(head, sizeof head, "%s", name);
  AnsiLower(head);
  return std::strcmp(head, "install") == 0;
}

WORD Word(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

/* One table: its count word and, unless 0, count elements; FALSE when the
 * file is too short. */
BOOL ReadTable(const BYTE *data, long length, long *at, InsTable *t, WORD size) {
  if (*at + 2 > length)
    return FALSE;
  WORD count = Word(data + *at);
  *at += 2;
  // Set to 0 first, so that a table whose reading fails is left empty.
  t->count = 0;
  if (count == 0)
    return TRUE;
  long bytes = (long)count * size;
  if (*at + bytes > length)
    return FALSE;
  if (t->capacity != count && !InsTableResize(t, count))
    return FALSE;
  std::memcpy(t->ptr, data + *at, (size_t)bytes);
  // Each table is scrambled on its own, without its count word. WriteTable uses the same call, so
  // one function serves both ways.
  InsScramble(t->ptr, (size_t)bytes);
  t->count = count;
  *at += bytes;
  return TRUE;
}

/* Every line and label names a text inside the pool, each ended by a zero. */
BOOL OffsetsFit(void) {
  WORD n = Ins.pool.count;
  if (n == 0)
    return Ins.lines.count == 0 && Ins.labels.count == 0;
  // With a zero as the pool's last byte, each offset below n leads to a text that ends inside the
  // pool.
  if (Ins.pool.ptr[n - 1] != 0)
    return FALSE;
  for (int i = 0; i < Ins.lines.count; ++i)
    if (INS_AT(Ins.lines, InsLine, i)->offset >= n)
      return FALSE;
  for (int i = 0; i < Ins.labels.count; ++i)
    if (INS_AT(Ins.labels, InsLabel, i)->offset >= n)
      return FALSE;
  return TRUE;
}

BOOL WriteTable(HFILE f, const InsTable *t) {
  BYTE count[2] = {(BYTE)t->count, (BYTE)(t->count >> 8)};
  if (_lwrite(f, count, 2) != 2)
    return FALSE;
  if (!t->count)
    return TRUE;
  LONG bytes = (LONG)t->count * t->size;
  // A copy is scrambled, so that the table in memory stays readable.
  BYTE *copy = new BYTE[(size_t)bytes];
  std::memcpy(copy, t->ptr, (size_t)bytes);
  InsScramble(copy, (size_t)bytes);
  BOOL ok = _hwrite(f, copy, bytes) == bytes;
  delete[] copy;
  return ok;
}

} // namespace

const char *InsPoolText(WORD offset) {
  if (offset >= Ins.pool.count)
    return "";
  return (const char *)Ins.pool.ptr + offset;
}

int ScriptLoadBuffer(const BYTE *data, long length, const char *path) {
  if (length < 8 || std::memcmp(data, kTag, 8) != 0)
    return 0;
  long at = 8;
  if (!ReadTable(data, length, &at, &Ins.lines, sizeof(InsLine)) ||
      !ReadTable(data, length, &at, &Ins.labels, sizeof(InsLabel)) ||
      !ReadTable(data, length, &at, &Ins.pool, 1) || !OffsetsFit()) {
    // A failure in one table empties all three, so that no line or label is left pointing into a
    // pool that does not belong to it.
    Ins.lines.count = Ins.labels.count = Ins.pool.count = 0;
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, path);
  }
  // No line of the new script is current yet; InsExitChain sets its own line after loading.
  Ins.lineIdx = -1;
  return 1;
}

int ScriptLoad(const char *name, BOOL main) {
  char path[260];
  std::snprintf(path, sizeof path, "%s%s%s", main ? InsVarValue(VAR_SRCDIR) : "", name,
                std::strchr(name, '.') ? "" : ".inf");
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_OPEN, path);
  LONG length = _llseek(f, 0, SEEK_END);
  _llseek(f, 0, SEEK_SET);
  const char *base = std::strrchr(name, '\\');
  base = base ? base + 1 : name;
  // The first script loaded sets the length. A later one whose name starts with "install" must
  // have the same length, or it is refused.
  if (Ins.mainLength < 0)
    Ins.mainLength = length;
  else if (InsStartsWithInstall(base) && length != Ins.mainLength) {
    _lclose(f);
    return Fail(INSERR_LENGTH);
  }
  if (length < 0 || length > 4L * 65536 * 2 + 14) {
    _lclose(f);
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, path);
  }
  BYTE *data = new BYTE[(size_t)length + 1];
  LONG got = _hread(f, data, length);
  _lclose(f);
  int ok = got == length ? ScriptLoadBuffer(data, length, path)
                         : ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, path);
  delete[] data;
  return ok;
}

int ScriptWriteState(void) {
  char dir[200];
  InsRunDirectory(dir, sizeof dir);
  std::snprintf(Ins.stateFile, sizeof Ins.stateFile, "%s~kvscrpt.tmp", dir);
  // An old state file is made writable and deleted first, because DosCreateNewFile does not
  // replace an existing file.
  DosSetFileAttributes(Ins.stateFile, 0);
  DosDeleteFile(Ins.stateFile);
  HFILE f = HFILE_ERROR;
  if (DosCreateNewFile(Ins.stateFile, &f) != 0)
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_OPEN, Ins.stateFile);
  BOOL ok = _lwrite(f, kTag, 8) == 8 && WriteTable(f, &Ins.lines) && WriteTable(f, &Ins.labels) &&
            WriteTable(f, &Ins.pool);
  _lclose(f);
  if (!ok)
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_WRITE, Ins.stateFile);
  return 1;
}

int InsChain(void) {
  // There is one state file and one set of kept counts, so chaining goes only one level deep.
  if (Ins.chained)
    return Fail(INSERR_CHAINED);
  char file[128], label[128], at[128] = "";
  char keptSrc[128];
  std::strcpy(keptSrc, InsVarValue(VAR_SRCDIR));
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(file, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(label, Ins.tok);
  BOOL skippable = FALSE;
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  // Any word here other than AT allows the user to skip the chained script.
  if (kind != TK_END && std::strcmp(Ins.raw, "AT") != 0) {
    skippable = TRUE;
    kind = InsReadToken(TM_RAW);
  }
  if (kind != TK_END && std::strcmp(Ins.raw, "AT") == 0) {
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
    std::strcpy(at, Ins.raw);
  }
  char path[260];
  // Asks for the disk until the script is found. Answer 0 fails the statement; answer 2 skips it,
  // puts the source directory back and counts as success.
  for (;;) {
    std::snprintf(path, sizeof path, "%s%s%s", InsVarValue(VAR_SRCDIR), file, std::strchr(file, '.') ? "" : ".inf");
    WORD attr = 0;
    if (DosGetFileAttributes(path, &attr) == 0)
      break;
    int answer = InsDiskPrompt(-1, label, skippable);
    if (answer == 0)
      return 0;
    if (answer == 2) {
      InsSetVar(VAR_SRCDIR, keptSrc);
      Ins.lastResult = TRUE;
      return 1;
    }
  }
  // The counts mark where the chained script's own declarations begin; InsExitChain cuts the
  // tables back to them.
  Ins.keptDisks = Ins.disks.count;
  Ins.keptFiles = Ins.files.count;
  Ins.keptSections = Ins.sections.count;
  Ins.declBase[0] = Ins.disks.count;
  Ins.declBase[1] = Ins.files.count;
  Ins.declBase[2] = Ins.sections.count;
  // The state has to be on disk before ScriptLoad replaces the tables, and the line is kept before
  // ScriptLoad resets lineIdx.
  if (!ScriptWriteState())
    return 0;
  Ins.chainLine = Ins.lineIdx;
  if (!ScriptLoad(path, FALSE))
    return 0;
  Ins.chained = TRUE;
  if (at[0])
    return InsGoto(at);
  return 1;
}

int InsExitChain(void) {
  if (!Ins.chained)
    return Fail(INSERR_WORD);
  // The state file has the format of a script, so the ordinary loader brings the tables back.
  if (!ScriptLoad(Ins.stateFile, FALSE))
    return 0;
  Ins.disks.count = Ins.keptDisks;
  Ins.files.count = Ins.keptFiles;
  Ins.sections.count = Ins.keptSections;
  Ins.declBase[0] = Ins.declBase[1] = Ins.declBase[2] = 0;
  Ins.chained = FALSE;
  // Comes after ScriptLoad, which would otherwise reset it to -1.
  Ins.lineIdx = Ins.chainLine;
  DosSetFileAttributes(Ins.stateFile, 0);
  DosDeleteFile(Ins.stateFile);
  Ins.stateFile[0] = 0;
  return 1;
}

// Removes the state file when the run ends inside a chained script. After a normal return its name
// is empty and nothing is done.
void InsScriptFree(void) {
  if (Ins.stateFile[0]) {
    DosSetFileAttributes(Ins.stateFile, 0);
    DosDeleteFile(Ins.stateFile);
    Ins.stateFile[0] = 0;
  }
}
