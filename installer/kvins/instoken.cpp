/* The token reader and the variables: one word of the current statement
 * at a time (a quoted text, a run of operator characters or a word of
 * letters, digits and "_"), classified as number, variable or text and,
 * unless the caller wants the raw word, replaced by its variable's value.
 * String variables hold 127 characters; numeric ones (names ending in "#")
 * 16 bits. */
#include "insint.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A run of these characters is read as one token, so ">=" comes out whole. strchr also finds the
// terminating zero of this list, so a caller has to rule out the end of the text before it asks.
const char kOperators[] = "+-=<>!:/";

/* Words a variable may not be named with. */
const char *const kReserved[] = {
    "WINDIR", "WINSYSDIR", "WININI", "SRCDIR", "STARTDIR", "SELFNAME", "USERNAME", "COMPNAME",
    "DISPTYPE", "NULL", "GROUPS", "INTO", "PROGMAN", "LASTRESULT", "WINVER", "DBCSENABLED", "INS",
    "DEL", "CONFIG.SYS", "AUTOEXEC", "AS", "FILE", "SECTION", "DISK", "STRLWR", "STRUPR", "STRSTR",
    "STRPBRK", "STRSPN", "STRNCPY", "LEFT_TOP", "RIGHT_TOP", "RIGHT_BOTTOM", "LEFT_BOTTOM", "CENTER",
    "LOGO_LEFT", "LOGO_CENTER", "LOGO_RIGHT", "BUFFER"};

// Takes a pointer rather than a character because a double-byte lead byte counts as a word
// character only when another byte follows it.
BOOL IsWordChar(const char *p) {
  unsigned char c = (unsigned char)*p;
  return std::isalnum(c) || c == '_' || (Ins.dbcs && c >= 0x81 && p[1]);
}

// Accepts "0x" with one to four digits: "0xFFFF" has six characters and passes, a seventh is
// refused, so the value fits 16 bits. A bare "0x" is no number.
BOOL IsHex(const char *s) {
  if (!(s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) || !s[2] || std::strlen(s) >= 7)
    return FALSE;
  for (const char *p = s + 2; *p; ++p)
    if (!std::isxdigit((unsigned char)*p))
      return FALSE;
  return TRUE;
}

// One to five digits, so 99999 still passes although it exceeds 16 bits; the caller keeps it in a
// long.
BOOL IsDecimal(const char *s) {
  size_t n = std::strlen(s);
  if (n == 0 || n >= 6)
    return FALSE;
  for (size_t i = 0; i < n; ++i)
    if (!std::isdigit((unsigned char)s[i]))
      return FALSE;
  return TRUE;
}

} // namespace

// Looks ahead without moving Ins.pos, so the next InsReadToken still starts where it would have.
BOOL InsAtEnd(void) {
  int p = Ins.pos;
  while (Ins.text[p] == ' ' || Ins.text[p] == '\t')
    ++p;
  return Ins.text[p] == 0;
}

// Reads from Ins.pos and leaves the result in Ins.tok, Ins.raw, Ins.tokNum, Ins.tokVar and
// Ins.tokKind, which the next call overwrites. On TK_ERROR the error has been reported and
// Ins.tokKind still holds the previous token's kind.
int InsReadToken(int mode) {
  const char *t = Ins.text;
  int p = Ins.pos;
  Ins.tok[0] = Ins.raw[0] = 0;
  Ins.tokNum = 0;
  Ins.tokVar = -1;
  while (t[p] == ' ' || t[p] == '\t')
    ++p;
  if (!t[p]) {
    Ins.pos = p;
    Ins.tokKind = TK_END;
    if (mode & TM_REQ)
      return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_MISSING), TK_ERROR;
    return TK_END;
  }
  int n = 0;
  int kind;
  if (t[p] == '"') {
    ++p;
    while (t[p] && t[p] != '"') {
      char c = t[p];
      // A backquote escapes a quote only; before any other character it is ordinary text.
      if (c == '`' && t[p + 1] == '"') {
        c = '"';
        ++p;
      }
      // Characters past the 126th are dropped but still consumed, so the position ends up behind
      // the whole token.
      if (n < 126)
        Ins.raw[n++] = c;
      ++p;
    }
    // A text without its closing quote runs to the end of the statement and is accepted.
    if (t[p] == '"')
      ++p;
    Ins.raw[n] = 0;
    OemToAnsi(Ins.raw, Ins.raw);
    std::strcpy(Ins.tok, Ins.raw);
    kind = TK_TEXT;
  } else if (std::strchr(kOperators, t[p])) {
    while (t[p] && std::strchr(kOperators, t[p])) {
      if (n < 126)
        Ins.raw[n++] = t[p];
      ++p;
    }
    Ins.raw[n] = 0;
    std::strcpy(Ins.tok, Ins.raw);
    kind = TK_OP;
  } else {
    while (t[p] && (IsWordChar(t + p) || t[p] == '.' || t[p] == '#')) {
      int len = (Ins.dbcs && (unsigned char)t[p] >= 0x81 && t[p + 1]) ? 2 : 1;
      for (int i = 0; i < len; ++i) {
        if (n < 126)
          Ins.raw[n++] = t[p];
        ++p;
      }
      // "#" closes a name: "N#M" is read as "N#" and then "M".
      if (t[p - 1] == '#')
        break;
    }
    // Without this a character such as "(" would leave the position unmoved, and the raw word
    // would be empty where its last character is read below.
    if (n == 0) { /* a character that starts no token is a token of its own */
      Ins.raw[n++] = t[p++];
    }
    Ins.raw[n] = 0;
    kind = TK_WORD;
  }
  Ins.pos = p;
  if (kind == TK_WORD) {
    size_t len = std::strlen(Ins.raw);
    if (Ins.raw[len - 1] == '#') {
      // An unknown name gives an index equal to the table's count, and its value stays 0.
      Ins.tokVar = InsFindNumVar(Ins.raw);
      if (!(mode & TM_RAW) && Ins.tokVar < Ins.numVars.count)
        Ins.tokNum = INS_AT(Ins.numVars, InsNumVar, Ins.tokVar)->value;
      std::snprintf(Ins.tok, sizeof Ins.tok, "%ld", Ins.tokNum);
      if (mode & TM_RAW)
        std::strcpy(Ins.tok, Ins.raw);
      kind = TK_NUMBER;
    } else if (IsHex(Ins.raw)) {
      unsigned long v = 0;
      std::sscanf(Ins.raw + 2, "%lx", &v);
      Ins.tokNum = (long)v;
      std::strcpy(Ins.tok, Ins.raw);
      kind = TK_NUMBER;
    } else if (IsDecimal(Ins.raw)) {
      Ins.tokNum = std::atol(Ins.raw);
      std::strcpy(Ins.tok, Ins.raw);
      kind = TK_NUMBER;
    } else if (std::isdigit((unsigned char)Ins.raw[0])) {
      // Reached by words such as "12AB", and by "123456", which is too long for IsDecimal.
      return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_WORD), TK_ERROR;
    } else {
      // For an unknown name Ins.tok stays empty unless the raw word was asked for; Ins.raw keeps
      // the name and Ins.tokVar equals the count.
      Ins.tokVar = InsFindStringVar(Ins.raw);
      if (mode & TM_RAW)
        std::strcpy(Ins.tok, Ins.raw);
      else if (Ins.tokVar < Ins.strVars.count)
        std::strcpy(Ins.tok, InsVarValue(Ins.tokVar));
    }
  }
  if (kind == TK_OP && (mode & TM_VALUE) && !(mode & TM_OP))
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_VALUE), TK_ERROR;
  if ((mode & TM_NUMBER) && kind != TK_NUMBER)
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_VALUE), TK_ERROR;
  Ins.tokKind = kind;
  return kind;
}

// The comparison is case-sensitive. No match returns the count, which is also the index InsAddVar
// would give a new variable.
int InsFindStringVar(const char *name) {
  for (int i = 0; i < Ins.strVars.count; ++i)
    if (std::strcmp(INS_AT(Ins.strVars, InsStrVar, i)->name, name) == 0)
      return i;
  return Ins.strVars.count;
}

int InsFindNumVar(const char *name) {
  for (int i = 0; i < Ins.numVars.count; ++i)
    if (std::strcmp(INS_AT(Ins.numVars, InsNumVar, i)->name, name) == 0)
      return i;
  return Ins.numVars.count;
}

// Growing the table can move it, so pointers from INS_AT or InsVarValue must not be kept across
// this call. The name is cut to 31 characters; the value starts zeroed by InsTableAdd.
int InsAddVar(const char *name) {
  size_t len = std::strlen(name);
  BOOL numeric = len && name[len - 1] == '#';
  void *rec = InsTableAdd(numeric ? &Ins.numVars : &Ins.strVars);
  if (!rec)
    return -1;
  std::snprintf((char *)rec, 32, "%s", name);
  return (numeric ? Ins.numVars.count : Ins.strVars.count) - 1;
}

// Points into the table itself. The stand-by buffer is emptied each time, so nothing written to it
// by one caller reaches the next.
char *InsVarValue(int index) {
  static char empty[1];
  if (index < 0 || index >= Ins.strVars.count)
    return empty[0] = 0, empty;
  return INS_AT(Ins.strVars, InsStrVar, index)->value;
}

// FALSE means a bad index or a value that was cut; a cut value is stored all the same.
BOOL InsSetVar(int index, const char *value) {
  if (index < 0 || index >= Ins.strVars.count)
    return FALSE;
  InsStrVar *v = INS_AT(Ins.strVars, InsStrVar, index);
  std::snprintf(v->value, sizeof v->value, "%s", value);
  if (std::strcmp(v->name, "PRODNAME") == 0)
    std::snprintf(Ins.prodName, sizeof Ins.prodName, "%s", value);
  // Keeps the removable flag in step with the drive letter whenever SRCDIR changes.
  if (index == VAR_SRCDIR && value[0] && value[1] == ':')
    Ins.srcRemovable = InsDriveRemovable(value[0]);
  return std::strlen(value) < sizeof v->value;
}

// Returns the index, or -1 if the variable could not be added; a cut value is not reported.
int InsSetVarByName(const char *name, const char *value) {
  int i = InsFindStringVar(name);
  if (i >= Ins.strVars.count)
    i = InsAddVar(name);
  if (i >= 0)
    InsSetVar(i, value);
  return i;
}

// SRCDIR is in the list yet answered as free, so a script may assign it.
BOOL InsIsReserved(const char *name) {
  for (const char *w : kReserved)
    if (std::strcmp(w, name) == 0)
      return std::strcmp(name, "SRCDIR") != 0;
  return FALSE;
}
