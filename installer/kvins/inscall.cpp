/* CALL, EXECUTE and EXIT. CALL runs a procedure of a platform library
 * only when its parameter list is known, so that no procedure is handed
 * arguments it does not take: KINSAUX's from its own declarations, another
 * library's from the table it exports as INSCALLTABLE (records of name and
 * kinds, "t" a text of 128 bytes, "n" a 16-bit number, ended by a record
 * without a name; such procedures take only texts, or one number, and
 * return int). The arguments written must match in number and kind. */
#include "insint.h"

#include <kinsaux.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

/* A call of one procedure through its own type: texts are the arguments'
 * 128-byte values, numbers their 16-bit values. */
typedef void (*Invoker)(FARPROC proc, char **t, const short *n);

// GetProcAddress yields one generic pointer type, so the address passes through void * before it
// takes the procedure's real signature. Nothing checks F against the procedure; the cast is sound
// only when the caller picked the declaration that belongs to it.
template <typename F> F As(FARPROC p) { return reinterpret_cast<F>(reinterpret_cast<void *>(p)); }

/* KINSAUX's procedures, typed by its own declarations. */
const struct KinsauxEntry {
  // kinds holds one letter per parameter, in order. The invoker beside it indexes t or n by
  // argument position, so the letters and the indices must be changed together: a "ttt" entry
  // reads t[0] to t[2], and WEP's "n" reads n[0].
  const char *proc, *kinds;
  Invoker call;
} kKinsaux[] = {
    {"WEP", "n", [](FARPROC p, char **, const short *n) { As<decltype(&WEP)>(p)(n[0]); }},
    {"KAXMODIFYCONFIGFILE", "ttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXMODIFYCONFIGFILE)>(p)(t[0], t[1], t[2]); }},
    {"KAXMODIFYALBUMFILE", "ttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXMODIFYALBUMFILE)>(p)(t[0], t[1], t[2]); }},
    {"KAXISFILETOOOLD", "ttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXISFILETOOOLD)>(p)(t[0], t[1], t[2]); }},
    {"KAXUPDATEINI", "tt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXUPDATEINI)>(p)(t[0], t[1]); }},
    {"KAXADDSLASH", "t", [](FARPROC p, char **t, const short *) { As<decltype(&KAXADDSLASH)>(p)(t[0]); }},
    {"KAXDELSLASH", "t", [](FARPROC p, char **t, const short *) { As<decltype(&KAXDELSLASH)>(p)(t[0]); }},
    {"KAXGETOTHERDRIVER", "tttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXGETOTHERDRIVER)>(p)(t[0], t[1], t[2], t[3]); }},
    {"KAXCOPYOTHERDRIVER", "ttttttttttttt",
     [](FARPROC p, char **t, const short *) {
       As<decltype(&KAXCOPYOTHERDRIVER)>(p)(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12]);
     }},
    {"KAXWRITEINIORDINAL", "tttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXWRITEINIORDINAL)>(p)(t[0], t[1], t[2], t[3]); }},
    {"KAXFINDFIRST", "tt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXFINDFIRST)>(p)(t[0], t[1]); }},
    {"KAXFINDNEXT", "t", [](FARPROC p, char **t, const short *) { As<decltype(&KAXFINDNEXT)>(p)(t[0]); }},
    {"KAXSPLITPATHNAME", "ttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXSPLITPATHNAME)>(p)(t[0], t[1], t[2]); }},
    {"KAXGETSCREENWIDTH", "t", [](FARPROC p, char **t, const short *) { As<decltype(&KAXGETSCREENWIDTH)>(p)(t[0]); }},
    {"KAXGETWINFLAGS", "tt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXGETWINFLAGS)>(p)(t[0], t[1]); }},
    {"KAXLSTRCMPI00", "ttt", [](FARPROC p, char **t, const short *) { As<decltype(&KAXLSTRCMPI00)>(p)(t[0], t[1], t[2]); }},
};

// The comparison is exact, so a procedure name written in another case is not found. The result
// points into the static table and is never freed; null means the name is not listed.
const KinsauxEntry *KinsauxProc(const char *proc) {
  for (const KinsauxEntry &e : kKinsaux)
    if (std::strcmp(e.proc, proc) == 0)
      return &e;
  return nullptr;
}

typedef const InsCallParam *(WINAPI *CallTableProc)(void);

// A null table counts as an empty one. The text returned may lie in the library's own storage,
// which is why InsCall finishes with it before FreeLibrary.
const char *KindsOf(const InsCallParam *table, const char *proc) {
  for (; table && table->proc; ++table)
    if (std::strcmp(table->proc, proc) == 0)
      return table->kinds;
  return nullptr;
}

// Compares the bare file name without regard to case: "C:\TOOLS\kinsaux.dll" is cut to
// "kinsaux.dll", upper-cased and matched. A longer name cut to 15 characters cannot match by
// accident, since both accepted names are shorter.
BOOL IsKinsaux(const char *library) {
  const char *base = library;
  for (const char *p = library; *p; ++p)
    if (*p == '\\' || *p == ':' || *p == '/')
      base = p + 1;
  char name[16];
  std::snprintf(name, sizeof name, "%s", base);
  AnsiUpper(name);
  return std::strcmp(name, "KINSAUX.DLL") == 0 || std::strcmp(name, "KINSAUX") == 0;
}

/* A procedure of n texts, called with its own type. */
template <size_t... I> void CallTexts(FARPROC proc, char **args, std::index_sequence<I...>) {
  // Each index turns into one LPSTR parameter: indices 0 and 1 give int (WINAPI *)(LPSTR, LPSTR).
  // The stack layout must agree with what the procedure expects, so the number of indices has to
  // equal its real parameter count.
  typedef int(WINAPI * Proc)(decltype((void)I, (LPSTR) nullptr)...);
  reinterpret_cast<Proc>(reinterpret_cast<void *>(proc))(args[I]...);
}

// Turns the run-time count into a compile-time one. The fold compares n with each N and calls
// CallTexts for the one that matches; with the 17 indices InsCall passes, 0 to 16 texts are
// covered, and a larger n calls nothing and gives FALSE.
template <size_t... N> BOOL DispatchTexts(FARPROC proc, char **args, size_t n, std::index_sequence<N...>) {
  BOOL done = FALSE;
  ((n == N ? (CallTexts(proc, args, std::make_index_sequence<N>{}), done = TRUE) : FALSE), ...);
  return done;
}

} // namespace

// Answers without loading the library, so it knows KINSAUX's procedures alone. For another library
// kinds becomes null and the result is 0, because its table can be read only after loading.
int InsCallKnownList(const char *library, const char *proc, const char **kinds) {
  const KinsauxEntry *e = IsKinsaux(library) ? KinsauxProc(proc) : nullptr;
  *kinds = e ? e->kinds : nullptr;
  return *kinds != nullptr;
}

// Collects the arguments and a kind letter for each, loads the library, and calls only after the
// letters equal the procedure's own list. Returns 1 after a call and 0 on an error; what the
// procedure itself returns is dropped.
int InsCall(void) {
  char proc[128], library[260];
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(proc, Ins.tok);
  if (!proc[0])
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_EMPTY);
  // The first read takes the word between procedure and library; its text is not checked. The
  // second leaves the library name in Ins.tok.
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  // A name with a leading backslash or a drive is used as written. Otherwise SRCDIR goes in front:
  // "A:\" and "KINSAUX.DLL" give "A:\KINSAUX.DLL".
  if (Ins.tok[0] == '\\' || Ins.tok[1] == ':')
    std::snprintf(library, sizeof library, "%s", Ins.tok);
  else
    std::snprintf(library, sizeof library, "%s%s", InsVarValue(VAR_SRCDIR), Ins.tok);
  /* The arguments, as written. */
  char kindsWritten[17] = "";
  // These point at the variables' own storage, not at copies, so what a procedure writes into a
  // text argument is the variable's new value. Entries for numbers stay null.
  char *texts[16] = {};
  int vars[16];
  short numbers[16];
  int count = 0;
  for (;;) {
    int kind = InsReadToken(TM_RAW);
    if (kind == TK_ERROR)
      return 0;
    if (kind == TK_END)
      break;
    // Tested before anything is stored, which keeps the 17th byte of kindsWritten free for its
    // terminator.
    if (count == 16)
      return ErrReport(Ins.main, ERRK_PLAIN, TRUE, INSMSG_PROCADDR);
    // A numeric token whose written form ends in "#" is not taken here and falls through to "?",
    // so a number has to be written as a literal.
    if (kind == TK_NUMBER && Ins.raw[std::strlen(Ins.raw) - 1] != '#') {
      kindsWritten[count] = 'n';
      numbers[count] = (short)Ins.tokNum;
      vars[count] = -1;
    } else if (kind == TK_WORD && Ins.tokVar < Ins.strVars.count) {
      kindsWritten[count] = 't';
      vars[count] = Ins.tokVar;
      texts[count] = InsVarValue(Ins.tokVar);
    } else {
      // "?" fits no callable list, so the call is refused by the check after loading instead of
      // here.
      kindsWritten[count] = '?';
      vars[count] = -1;
    }
    ++count;
  }
  kindsWritten[count] = 0;
  InsLog("  Loading %s... ", library);
  HINSTANCE lib = LoadLibrary(library);
  // LoadLibrary reports failure as a value below 32, not just as null, and that value is the error
  // code shown.
  if ((uintptr_t)lib < 32) {
    char code[8];
    std::snprintf(code, sizeof code, "%u", (unsigned)(uintptr_t)lib);
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_LOADMOD, code);
  }
  InsLog("OK.\r\n");
  FARPROC entry = GetProcAddress(lib, proc);
  const char *kinds = nullptr;
  const KinsauxEntry *known = IsKinsaux(library) ? KinsauxProc(proc) : nullptr;
  if (known) {
    kinds = known->kinds;
  } else {
    FARPROC tableProc = GetProcAddress(lib, "INSCALLTABLE");
    if (tableProc)
      kinds = KindsOf(reinterpret_cast<CallTableProc>(reinterpret_cast<void *>(tableProc))(), proc);
  }
  // strspn counts the leading "t" letters: "ttt" gives 3 and ends there, so it passes, while "tn"
  // gives 1 and stops at "n". An empty list passes too and leads to a call without arguments.
  BOOL allTexts = kinds && kinds[std::strspn(kinds, "t")] == 0;
  BOOL oneNumber = kinds && std::strcmp(kinds, "n") == 0;
  // All refusals share this exit so that the library is released once. A list such as "tn" from
  // INSCALLTABLE is refused even when the arguments match it, as no call type exists here for a
  // mixture.
  if (!entry || !kinds || std::strcmp(kinds, kindsWritten) != 0 || !(known || allTexts || oneNumber)) {
    FreeLibrary(lib);
    return ErrReport(Ins.main, ERRK_PLAIN, TRUE, INSMSG_PROCADDR);
  }
  InsLog("  Calling %s... ", proc);
  if (known)
    known->call(entry, texts, numbers);
  else if (oneNumber)
    reinterpret_cast<int(WINAPI *)(short)>(reinterpret_cast<void *>(entry))(numbers[0]);
  else
    DispatchTexts(entry, texts, (size_t)count, std::make_index_sequence<17>{});
  // A procedure may have filled all 128 bytes, so the last one is set to zero to keep the variable
  // a terminated string. Numbers are marked by -1 and skipped, since their text pointer is null.
  for (int i = 0; i < count; ++i)
    if (vars[i] >= 0)
      texts[i][127] = 0;
  InsLog("OK.\r\n");
  FreeLibrary(lib);
  return 1;
}

// Makes the program's own directory current, then starts it. A failed start is reported but still
// returns 1, so it does not count as a failed statement.
int InsExecute(void) {
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  char command[128];
  std::strcpy(command, Ins.tok);
  if (!command[0])
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_EMPTY);
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  char dir[128];
  // The directory is worked out on a copy cut at the first blank, so a backslash in the program's
  // arguments cannot be mistaken for part of its path. The full command stays whole for WinExec.
  std::snprintf(dir, sizeof dir, "%s", command);
  char *blank = std::strchr(dir, ' ');
  if (blank)
    *blank = 0;
  // Setting bit 32 lower-cases the letter, and drives count from 0: "C" becomes "c" and gives 2.
  if (dir[1] == ':' && ((dir[0] | 32) >= 'a' && (dir[0] | 32) <= 'z'))
    DosSelectDisk((WORD)((dir[0] | 32) - 'a'));
  char *slash = std::strrchr(dir, '\\');
  if (slash) {
    // Keeps the backslash of a root and drops any other: "C:\SETUP.EXE" becomes "C:\", while
    // "C:\APP\SETUP.EXE" becomes "C:\APP".
    slash[slash == dir || (slash == dir + 2 && dir[1] == ':') ? 1 : 0] = 0;
    DosChangeDir(dir);
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  InsLog("  Executing %s...", command);
  UINT result = WinExec(command, SW_SHOWNORMAL);
  SetCursor(old);
  if (result < 33) {
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_EXEC, command);
    return 1;
  }
  InsLog("  WinExec OK.\r\n");
  // With nothing after the command, the run pauses: waitActivate is set and 0 is returned although
  // no error occurred. Any further word, whatever it says, makes the script go straight on.
  if (kind == TK_END && Ins.main) {
    Ins.waitActivate = TRUE;
    return 0;
  }
  return 1;
}

// Only the word WIN passes TRUE to InsEndRun; any other word acts like none. The result is 0 in
// each case because no statement should follow.
int InsExit(void) {
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  InsEndRun(kind != TK_END && std::strcmp(Ins.raw, "WIN") == 0);
  return 0;
}
