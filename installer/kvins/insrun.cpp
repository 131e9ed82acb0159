/* The line runner: one statement of the script (or one the installer
 * builds itself) at a time: the command by its first word, else an
 * assignment or a declaration; the string functions; the conditions of IF;
 * and the flow of IF, SWITCH, GOTO, GOSUB and RETURN, with their levels
 * bounded at 8. */
#include "insint.h"
#include "insflow.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>


namespace {

/* Commands that run while a block is skipped. */
BOOL RunsWhileSkipping(const char *word, BOOL inIf) {
  // The word lists follow the kind of block being skipped. In a skipped IF even SWITCH and
  // ENDSWITCH are passed over, and in a skipped SWITCH the same goes for IF and ENDIF, so the
  // inner pair leaves its own level counter alone.
  static const char *const ifWords[] = {"IF", "ELSE", "ENDIF"};
  static const char *const swWords[] = {"SWITCH", "CASE", "DEFAULT", "ENDSWITCH"};
  if (inIf) {
    for (const char *w : ifWords)
      if (std::strcmp(w, word) == 0)
        return TRUE;
    return FALSE;
  }
  for (const char *w : swWords)
    if (std::strcmp(w, word) == 0)
      return TRUE;
  return FALSE;
}

/* The interpreter registers a nested statement must give back. */
struct SavedLine {
  // Only the pointer to the outer text is kept, so the buffer behind it must outlive the nested
  // statement. The two token buffers are copied whole.
  const char *text;
  int pos;
  BOOL fromScript;
  char tok[128], raw[128];
};

int RunWord(void) {
  char word[128];
  std::strcpy(word, Ins.raw);
  if (Ins.writeLog) {
    if (Ins.fromScript)
      InsLog("%4d: %.63s\r\n", INS_AT(Ins.lines, InsLine, Ins.lineIdx)->line, Ins.text);
    else
      InsLog("****: %.63s\r\n", Ins.text);
  }
  // A skipped line returns 1, which counts as success, so the run moves on to the next line.
  if (Ins.skipIf && !RunsWhileSkipping(word, TRUE))
    return 1;
  if (!Ins.skipIf && Ins.skipSwitch && !RunsWhileSkipping(word, FALSE))
    return 1;
  int cmd = InsFindCommand(word);
  if (cmd >= 0)
    return InsCommands[cmd].run();
  // A word that is no command is taken as the name on the left of an assignment or declaration.
  return InsAssign();
}

} // namespace

// Runs the next script line when statement is null, else the given text. Returns 0 after an error
// or once the run has ended, 1 to go on.
int InsRunLine(const char *statement) {
  if (Ins.ended)
    return 0;
  // A command may run a statement of its own while its line is half read. Saving the registers
  // here lets that command go on reading its own tokens afterwards.
  SavedLine saved{Ins.text, Ins.pos, Ins.fromScript, {}, {}};
  std::memcpy(saved.tok, Ins.tok, sizeof saved.tok);
  std::memcpy(saved.raw, Ins.raw, sizeof saved.raw);
  if (!statement) {
    // lineIdx names the line now running and is raised before the fetch. Every jump must therefore
    // set it to one less than its target. Running past the last line ends the run.
    if (++Ins.lineIdx >= Ins.lines.count) {
      InsEndRun(FALSE);
      return 0;
    }
    Ins.text = InsPoolText(INS_AT(Ins.lines, InsLine, Ins.lineIdx)->offset);
    Ins.fromScript = TRUE;
  } else {
    Ins.text = statement;
    Ins.fromScript = FALSE;
  }
  Ins.pos = 0;
  int result = 1;
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    result = 0;
  else if (kind != TK_END)
    result = RunWord();
  // Taken before the restore below, which would put back the outer line's flag. With that flag a
  // nested statement would post a second WM_INSRUNNEXT for the same script line.
  BOOL fromScript = Ins.fromScript;
  if (statement) {
    Ins.text = saved.text;
    Ins.pos = saved.pos;
    Ins.fromScript = saved.fromScript;
    std::memcpy(Ins.tok, saved.tok, sizeof saved.tok);
    std::memcpy(Ins.raw, saved.raw, sizeof saved.raw);
  }
  if (Ins.ended)
    return 0;
  // Each script line asks for its successor by a posted message, so the window can handle other
  // messages in between. A failed line posts nothing, and neither does one run while waiting is
  // set.
  if (result && fromScript && !Ins.waiting && Ins.main)
    PostMessage(Ins.main, WM_INSRUNNEXT, 0, 0);
  return result;
}

// The formatted text is cut at 511 characters. It lives on this stack frame, which works because
// InsRunLine puts the old Ins.text back before it returns.
int InsRunStatement(const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return InsRunLine(text);
}

// GOSUB stacks the current index and RETURN puts it back, so the loop ends when lineIdx equals
// start again. With start 40 and a label whose first line is 90, lineIdx goes to 89, lines from 90
// on run, and RETURN sets 40.
int InsRunSubroutine(const char *label) {
  int start = Ins.lineIdx;
  BOOL waiting = Ins.waiting;
  Ins.waiting = TRUE; /* its lines run here, not through the window */
  int ok = InsRunStatement("GOSUB %s", label);
  while (ok && !Ins.ended && Ins.lineIdx != start)
    ok = InsRunLine(nullptr);
  // The former value is put back rather than FALSE, because the caller may itself have been
  // waiting.
  Ins.waiting = waiting;
  return ok && !Ins.ended;
}

// The ended flag makes every later InsRunLine return 0. WM_CLOSE is posted, not sent, so the
// command that called this can return before the window closes.
void InsEndRun(BOOL endSession) {
  Ins.notComplete = FALSE;
  Ins.ended = TRUE;
  if (endSession)
    ExitWindows(0, 0);
  if (Ins.main && IsWindow(Ins.main))
    PostMessage(Ins.main, WM_CLOSE, 0, 0);
}

/* Assignments and declarations. */

namespace {

int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

/* The string functions: the result in out (128 bytes); 0 after an error. */
int StringFunction(const char *name, char *out) {
  char fn[16], s[128], t[128];
  // The caller passes Ins.raw, which the next token read overwrites, so the name is copied first.
  // The arguments are copied to s and t for the same reason.
  lstrcpyn(fn, name, sizeof fn);
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(s, Ins.tok);
  if (std::strcmp(fn, "STRLWR") == 0 || std::strcmp(fn, "STRUPR") == 0) {
    std::strcpy(out, s);
    fn[3] == 'L' ? AnsiLower(out) : AnsiUpper(out);
    return 1;
  }
  if (std::strcmp(fn, "STRNCPY") == 0) {
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
    BOOL first = std::strcmp(Ins.raw, "FIRST") == 0;
    if (!first && std::strcmp(Ins.raw, "FROM") != 0)
      return Fail(INSERR_WORD);
    if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
      return 0;
    // A negative count is taken as 0 and one past the end as the full length. For README.TXT,
    // FIRST 6 gives README and FROM 7 gives TXT.
    size_t len = std::strlen(s), n = Ins.tokNum < 0 ? 0 : (size_t)Ins.tokNum;
    if (first)
      std::snprintf(out, 128, "%.*s", (int)(n < len ? n : len), s);
    else
      std::strcpy(out, n < len ? s + n : "");
    return 1;
  }
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return 0;
  std::strcpy(t, Ins.tok);
  // From here the result is a tail of s, or empty when nothing is found.
  const char *r = "";
  if (std::strcmp(fn, "STRSTR") == 0) {
    const char *f = std::strstr(s, t);
    r = f ? f : "";
  } else if (std::strcmp(fn, "STRPBRK") == 0) {
    const char *f = std::strpbrk(s, t);
    r = f ? f : "";
  } else {
    // STRSPN yields the text after the leading characters found in t, not their count as in C: 007
    // with 0 gives 7.
    r = s + std::strspn(s, t);
  }
  std::memmove(out, r, std::strlen(r) + 1);
  return 1;
}

int AssignString(int var) {
  char result[512] = "";
  static const char *const functions[] = {"STRLWR", "STRUPR", "STRSTR", "STRPBRK", "STRSPN", "STRNCPY"};
  // The value is not required here, so a line that ends at this point assigns the empty string.
  int kind = InsReadToken(TM_VALUE);
  if (kind == TK_ERROR)
    return 0;
  // A function is recognised only as the first item, and its result is the whole value; it cannot
  // be joined with + to other parts.
  if (kind == TK_WORD)
    for (const char *f : functions)
      if (std::strcmp(Ins.raw, f) == 0) {
        char out[128];
        if (!StringFunction(Ins.raw, out))
          return 0;
        InsSetVar(var, out);
        return 1;
      }
  while (kind != TK_END) {
    // A part that would overflow the buffer is left out whole, and the parts after it are still
    // tried.
    if (std::strlen(result) + std::strlen(Ins.tok) < sizeof result)
      std::strcat(result, Ins.tok);
    kind = InsReadToken(TM_OP);
    if (kind == TK_ERROR)
      return 0;
    if (kind == TK_END)
      break;
    if (kind != TK_OP || std::strcmp(Ins.tok, "+") != 0)
      return Fail(INSERR_OPERATOR);
    kind = InsReadToken(TM_REQ | TM_VALUE);
    if (kind == TK_ERROR)
      return 0;
  }
  InsSetVar(var, result);
  // A result over 127 characters is reported, but the statement still succeeds.
  if (std::strlen(result) > 127)
    ErrReport(Ins.main, ERRK_SOURCE, FALSE, INSERR_CUT);
  return 1;
}

// Adds and subtracts strictly from left to right in 16 bits: 10 - 3 + 2 gives 9, and 32767 + 1
// wraps to -32768. The variable is written only after the whole line has been read, so an error
// leaves its old value.
int AssignNumber(int var) {
  short value = 0;
  int sign = 1;
  for (;;) {
    if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
      return 0;
    value = (short)(value + sign * (short)Ins.tokNum);
    int kind = InsReadToken(TM_OP);
    if (kind == TK_ERROR)
      return 0;
    if (kind == TK_END)
      break;
    if (kind != TK_OP || (std::strcmp(Ins.tok, "+") != 0 && std::strcmp(Ins.tok, "-") != 0))
      return Fail(INSERR_OPERATOR);
    sign = Ins.tok[0] == '-' ? -1 : 1;
  }
  INS_AT(Ins.numVars, InsNumVar, var)->value = value;
  return 1;
}

} // namespace

int InsAssign(void) {
  char name[128];
  std::strcpy(name, Ins.raw);
  if (std::strlen(name) > 30)
    return Fail(INSERR_NAMELEN);
  if (InsIsReserved(name))
    return Fail(INSERR_RESERVED);
  if (InsReadToken(TM_RAW) == TK_ERROR)
    return 0;
  // Declarations are sorted out before the test for a leading letter, so that test applies to
  // variables alone.
  if (std::strcmp(Ins.raw, "FILE") == 0 || std::strcmp(Ins.raw, "SECTION") == 0 ||
      std::strcmp(Ins.raw, "DISK") == 0)
    return InsDeclare(name, Ins.raw);
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return Fail(INSERR_WORD);
  size_t len = std::strlen(name);
  // A trailing # makes the variable a number, any other name a string. The find functions signal a
  // missing name by an index at or past the count, and the variable is then added.
  if (name[len - 1] == '#') {
    int var = InsFindNumVar(name);
    if (var >= Ins.numVars.count && (var = InsAddVar(name)) < 0)
      return 0;
    return AssignNumber(var);
  }
  int var = InsFindStringVar(name);
  if (var >= Ins.strVars.count && (var = InsAddVar(name)) < 0)
    return 0;
  return AssignString(var);
}

/* Conditions. */

namespace {

// The date goes into the high word and the time into the low one, so two stamps compare in order
// of time as plain numbers. FALSE means the file could not be opened.
BOOL FileTimeOf(const char *path, DWORD *stamp) {
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR)
    return FALSE;
  WORD date = 0, time = 0;
  DosGetFileTime(f, &date, &time);
  _lclose(f);
  *stamp = MAKELONG(time, date);
  return TRUE;
}

BOOL DirExists(const char *path) {
  WORD attr = 0;
  return DosGetFileAttributes(path, &attr) == 0 && (attr & DOSATTR_DIRECTORY);
}

} // namespace

// Returns 1 for true, 0 for false and -1 for an error. It reads no further than the condition, so
// InsIf can look at what follows.
int InsEvalCondition(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return -1;
  char left[128];
  char word[128];
  std::strcpy(word, Ins.raw);
  int kind = Ins.tokKind;
  if (kind == TK_WORD && std::strcmp(word, "DISK") == 0) {
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return -1;
    char drive = Ins.tok[0];
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
      return -1;
    return InsDriveFreeKb(drive) >= (DWORD)Ins.tokNum;
  }
  if (kind == TK_WORD && (std::strcmp(word, "ITEM") == 0 || std::strcmp(word, "NOT") == 0)) {
    BOOL negate = word[0] == 'N';
    if (negate && (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || std::strcmp(Ins.raw, "ITEM") != 0))
      return Ins.tokKind == TK_ERROR ? -1 : Fail(INSERR_WORD) - 1;
    if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
      return -1;
    long n = Ins.tokNum;
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return -1;
    // Items count from 1 in a string of 0s and 1s: in 0110, item 2 is set. A number outside the
    // string, such as 5 here, counts as not set.
    char c = (n >= 1 && (size_t)n <= std::strlen(Ins.tok)) ? Ins.tok[n - 1] : '0';
    return negate ? c == '0' : c == '1';
  }
  if (kind == TK_WORD && (std::strcmp(word, "DIR") == 0 || std::strcmp(word, "FILE") == 0)) {
    BOOL dir = word[0] == 'D';
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return -1;
    char path[128];
    std::strcpy(path, Ins.tok);
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return -1;
    BOOL negate = std::strcmp(Ins.raw, "NOT") == 0;
    if (negate && InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return -1;
    BOOL result;
    if (!dir) {
      WORD attr = 0;
      result = path[0] && DosGetFileAttributes(path, &attr) == 0 && !(attr & DOSATTR_DIRECTORY);
    } else if (std::strcmp(Ins.raw, "EXIST") == 0) {
      result = path[0] && DirExists(path);
    } else if (std::strcmp(Ins.raw, "VALID") == 0) {
      result = InsPathValid(path, FALSE);
    } else {
      // 0 already means false here, so the 0 that Fail is relied on to return is lowered to -1.
      return Fail(INSERR_WORD) - 1;
    }
    return negate ? !result : result;
  }
  if (kind == TK_WORD && std::strcmp(word, "PROGMAN") == 0)
    std::strcpy(left, Ins.isProgman ? "Y" : "N");
  else if (kind == TK_WORD && std::strcmp(word, "LASTRESULT") == 0)
    std::strcpy(left, Ins.lastResult ? "S" : "F");
  else if (kind == TK_WORD && std::strcmp(word, "WINVER") == 0)
    std::strcpy(left, Ins.win30 ? "3.0" : "3.1");
  else if (kind == TK_WORD && std::strcmp(word, "DBCSENABLED") == 0)
    std::strcpy(left, Ins.dbcs ? "Y" : "N");
  else if (kind == TK_WORD && Ins.tokVar >= 0 && Ins.tokVar < Ins.strVars.count)
    std::strcpy(left, InsVarValue(Ins.tokVar));
  else if (kind == TK_WORD)
    left[0] = 0;
  else if (kind == TK_NUMBER && word[std::strlen(word) - 1] == '#')
    std::snprintf(left, sizeof left, "%d",
                  Ins.tokVar < Ins.numVars.count ? INS_AT(Ins.numVars, InsNumVar, Ins.tokVar)->value : 0);
  else
    std::strcpy(left, Ins.tok);
  if (InsReadToken(TM_REQ | TM_RAW | TM_OP) == TK_ERROR)
    return -1;
  char op[128];
  std::strcpy(op, Ins.raw);
  // The position in this list is the case number in the switch below, so the two must be changed
  // together.
  static const char *const ops[] = {"<", ">", "<=", ">=", "==", "!=", "HAS", "INTERSECTS", "DN", "VN"};
  int which = -1;
  for (int i = 0; i < 10; ++i)
    if (std::strcmp(op, ops[i]) == 0)
      which = i;
  if (which < 0)
    return Fail(INSERR_WORD) - 1;
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return -1;
  // This points into the token buffer, so no further token may be read until the comparison is
  // done.
  const char *right = Ins.tok;
  // Both sides are compared as text, character by character; a number variable was turned into
  // decimal digits above.
  int cmp = std::strcmp(left, right);
  switch (which) {
  case 0: return cmp < 0;
  case 1: return cmp > 0;
  case 2: return cmp <= 0;
  case 3: return cmp >= 0;
  case 4: return cmp == 0;
  case 5: return cmp != 0;
  case 6: return std::strstr(left, right) != nullptr;
  case 7: return std::strpbrk(left, right) != nullptr;
  // True only when both files can be opened and the left one has the later stamp; a missing file
  // makes it false.
  case 8: {
    DWORD a = 0, b = 0;
    return FileTimeOf(left, &a) && FileTimeOf(right, &b) && a > b;
  }
  default: return 1;
  }
}

/* Flow. */

int InsGoto(const char *label) {
  for (int i = 0; i < Ins.labels.count; ++i) {
    InsLabel *l = INS_AT(Ins.labels, InsLabel, i);
    if (std::strcmp(InsPoolText(l->offset), label) != 0)
      continue;
    int next = Ins.lines.count;
    for (int j = 0; j < Ins.lines.count; ++j)
      if (INS_AT(Ins.lines, InsLine, j)->line > l->line) {
        next = j;
        break;
      }
    Ins.lineIdx = next - 1;
    return 1;
  }
  return Fail(INSERR_LABEL);
}

// ifLevel counts every open block, skipped ones too, while ifDecide is the level whose ELSE and
// ENDIF take effect. A block IF inside a skipped one raises only ifLevel, so its ELSE and ENDIF
// leave the skipping alone.
int InsIf(void) {
  int c = InsEvalCondition();
  if (c < 0)
    return 0;
  if (InsAtEnd()) {
    if (++Ins.ifLevel > INS_MAXLEVEL)
      return Fail(INSERR_IF);
    if (!Ins.skipIf && !Ins.skipSwitch) {
      Ins.ifDecide = Ins.ifLevel;
      Ins.skipIf = !c;
    }
    return 1;
  }
  // Text after the condition makes this the one-line form: the first word is read past and the
  // second is the label. No block is opened, so no ENDIF belongs to it.
  if (InsReadToken(TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (c && !Ins.skipIf && !Ins.skipSwitch)
    return InsGoto(Ins.raw);
  return 1;
}

int InsElse(void) {
  if (Ins.ifLevel > 0 && Ins.ifLevel == Ins.ifDecide)
    Ins.skipIf = !Ins.skipIf;
  return 1;
}

int InsEndif(void) {
  if (Ins.ifLevel == 0)
    return Fail(INSERR_IF);
  if (Ins.ifLevel == Ins.ifDecide) {
    // A block becomes the deciding one only when nothing was being skipped, so its end always
    // returns to running lines, and the enclosing level decides again.
    Ins.skipIf = FALSE;
    --Ins.ifDecide;
  }
  --Ins.ifLevel;
  return 1;
}

// The level is raised before the test for skipping, so a nested SWITCH in a skipped case still
// pairs with its ENDSWITCH.
int InsSwitch(void) {
  if (++Ins.swLevel > INS_MAXLEVEL)
    return Fail(INSERR_SWITCH);
  if (Ins.skipSwitch)
    return 1;
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  int var = InsFindStringVar(Ins.raw);
  if (var >= Ins.strVars.count || !InsVarValue(var)[0])
    return Fail(INSERR_EMPTY);
  const char *v = InsVarValue(var);
  // The variable must consist of 0s and 1s alone; strspn stops at the first other character.
  if (v[std::strspn(v, "01")])
    return Fail(INSERR_WORD);
  Ins.swDecide = Ins.swLevel;
  // The variable's index is stored, not its value, so each CASE tests the value of that moment.
  Ins.swVar[Ins.swLevel] = var;
  Ins.swNoCase[Ins.swLevel] = TRUE;
  // Lines are skipped from here until a CASE or DEFAULT of this level clears the flag.
  Ins.skipSwitch = TRUE;
  return 1;
}

// Several cases may run in one SWITCH: with 011, CASE 1 stays skipped while CASE 2 and CASE 3 both
// run. A case that does not match leaves the flag as it is, so ENDCASE must have turned skipping
// on again.
int InsCase(void) {
  if (Ins.swLevel == 0 || Ins.swLevel != Ins.swDecide)
    return 1;
  if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
    return 0;
  const char *v = InsVarValue(Ins.swVar[Ins.swLevel]);
  if (Ins.tokNum < 1 || (size_t)Ins.tokNum > std::strlen(v))
    return Fail(INSERR_CASE);
  if (v[Ins.tokNum - 1] == '1') {
    Ins.skipSwitch = FALSE;
    Ins.swNoCase[Ins.swLevel] = FALSE;
  }
  return 1;
}

int InsEndcase(void) {
  if (Ins.swLevel > 0 && Ins.swLevel == Ins.swDecide)
    Ins.skipSwitch = TRUE;
  return 1;
}

// Runs only if no CASE has matched so far, so DEFAULT has to stand after the cases.
int InsDefault(void) {
  if (Ins.swLevel > 0 && Ins.swLevel == Ins.swDecide && Ins.swNoCase[Ins.swLevel])
    Ins.skipSwitch = FALSE;
  return 1;
}

int InsEndswitch(void) {
  if (Ins.swLevel == 0)
    return Fail(INSERR_SWITCH);
  if (Ins.swLevel == Ins.swDecide) {
    // This SWITCH could become the deciding one only while lines were running, so running resumes
    // for the enclosing case.
    Ins.skipSwitch = FALSE;
    --Ins.swDecide;
  }
  --Ins.swLevel;
  return 1;
}

int InsGotoCommand(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  return InsGoto(Ins.raw);
}

int InsGosub(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (Ins.gosubDepth >= INS_MAXLEVEL)
    return Fail(INSERR_GOSUB);
  char label[128];
  std::strcpy(label, Ins.raw);
  // The index of the GOSUB line itself is stacked. RETURN restores it, and the next fetch adds
  // one: a GOSUB at index 12 goes on at 13.
  Ins.gosubStack[Ins.gosubDepth++] = Ins.lineIdx;
  if (!InsGoto(label))
    return 0;
  Ins.gosubPending = TRUE;
  return 1;
}

int InsReturn(void) {
  if (Ins.gosubDepth == 0)
    return Fail(INSERR_RETURN);
  Ins.lineIdx = Ins.gosubStack[--Ins.gosubDepth];
  // Stays set while an outer GOSUB is still open.
  Ins.gosubPending = Ins.gosubDepth > 0;
  return 1;
}
