/* Case conversion, character classes and the ANSI <-> OEM conversions. */
#include "internal/codepage.h"

#include <cstdint>

namespace {

/* A pointer-sized argument below 256 carries one character, not a string. */
bool IsCharArg(LPCSTR p) { return uintptr_t(p) < 0x100; }

// Converts a string in place and returns its own pointer. A character argument is never
// dereferenced: its low byte is converted and comes back as the pointer's value.
template <BYTE (*Conv)(BYTE)> LPSTR ConvertString(LPSTR s) {
  if (IsCharArg(s))
    return reinterpret_cast<LPSTR>(uintptr_t(Conv(BYTE(uintptr_t(s)))));
  for (char *p = s; *p; ++p)
    *p = char(Conv(BYTE(*p)));
  return s;
}

template <BYTE (*Conv)(BYTE)> UINT ConvertBuff(LPSTR s, UINT cb) {
  if (!s)
    return 0;
  // A count of 0 means 65536 bytes, yet the return value is still the cb passed in. Zero bytes do
  // not end the run.
  DWORD n = cb ? cb : 0x10000;
  for (DWORD i = 0; i < n; ++i)
    s[i] = char(Conv(BYTE(s[i])));
  return cb;
}

// With toNul set, n is ignored and the copy ends after the source's terminator; otherwise exactly
// n bytes are converted, zeros included.
template <BYTE (*Conv)(BYTE)> void Translate(LPCSTR src, LPSTR dst, DWORD n, bool toNul) {
  if (!src || !dst)
    return;
  for (DWORD i = 0; toNul || i < n; ++i) {
    // Kept apart from dst so that the end test sees the source byte even when both pointers name
    // the same buffer.
    BYTE c = BYTE(src[i]);
    dst[i] = char(Conv(c));
    if (toNul && !c)
      break;
  }
}

} // namespace

extern "C" {

LPSTR AnsiUpper(LPSTR lpsz) { return ConvertString<lv::AnsiToUpper>(lpsz); }
LPSTR AnsiLower(LPSTR lpsz) { return ConvertString<lv::AnsiToLower>(lpsz); }
UINT AnsiUpperBuff(LPSTR lpsz, UINT cb) { return ConvertBuff<lv::AnsiToUpper>(lpsz, cb); }
UINT AnsiLowerBuff(LPSTR lpsz, UINT cb) { return ConvertBuff<lv::AnsiToLower>(lpsz, cb); }

LPSTR AnsiNext(LPCSTR lpsz) {
  if (!lpsz)
    return nullptr;
  // Stays on the terminator, so a loop of calls cannot step past the string's end.
  return const_cast<LPSTR>(*lpsz ? lpsz + 1 : lpsz);
}

LPSTR AnsiPrev(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  if (!lpszCurrent)
    return nullptr;
  return const_cast<LPSTR>(lpszStart && lpszCurrent > lpszStart ? lpszCurrent - 1 : lpszCurrent);
}

void AnsiToOem(LPCSTR lpszAnsi, LPSTR lpszOem) {
  Translate<lv::AnsiToOemChar>(lpszAnsi, lpszOem, 0, true);
}
void OemToAnsi(LPCSTR lpszOem, LPSTR lpszAnsi) {
  Translate<lv::OemToAnsiChar>(lpszOem, lpszAnsi, 0, true);
}
void AnsiToOemBuff(LPCSTR lpszAnsi, LPSTR lpszOem, UINT cb) {
  // Translate takes n literally, so a count of 0 is widened to 65536 here.
  Translate<lv::AnsiToOemChar>(lpszAnsi, lpszOem, cb ? cb : 0x10000, false);
}
void OemToAnsiBuff(LPCSTR lpszOem, LPSTR lpszAnsi, UINT cb) {
  Translate<lv::OemToAnsiChar>(lpszOem, lpszAnsi, cb ? cb : 0x10000, false);
}

BOOL IsDBCSLeadByte(BYTE) { return FALSE; }

BOOL IsCharAlpha(char chTest) {
  // Plain char may be signed; the cast keeps codes from 0x80 up positive.
  BYTE c = BYTE(chTest);
  return lv::AnsiIsUpper(c) || lv::AnsiIsLower(c);
}
BOOL IsCharAlphaNumeric(char chTest) { return IsCharAlpha(chTest) || (chTest >= '0' && chTest <= '9'); }
BOOL IsCharUpper(char chTest) { return lv::AnsiIsUpper(BYTE(chTest)); }
BOOL IsCharLower(char chTest) { return lv::AnsiIsLower(BYTE(chTest)); }

} // extern "C"
