/* The lstr functions. Null pointers are empty strings; a null destination
 * is left alone. */
#include "internal/codepage.h"

#include <cstring>

extern "C" {

// Appending goes through the copy, which sizes its move with the length call; both comparisons are
// one collation with a different last argument.
int lstrlen(LPCSTR lpsz) { return lpsz ? int(std::strlen(lpsz)) : 0; }

LPSTR lstrcpy(LPSTR lpszDst, LPCSTR lpszSrc) {
  if (!lpszDst)
    return nullptr;
  // The + 1 carries the NUL, so a null source writes just that byte; memmove permits overlapping
  // strings.
  std::memmove(lpszDst, lpszSrc ? lpszSrc : "", size_t(lstrlen(lpszSrc)) + 1);
  return lpszDst;
}

LPSTR lstrcat(LPSTR lpszDst, LPCSTR lpszSrc) {
  if (!lpszDst)
    return nullptr;
  lstrcpy(lpszDst + std::strlen(lpszDst), lpszSrc);
  return lpszDst;
}

LPSTR lstrcpyn(LPSTR lpszDst, LPCSTR lpszSrc, int cchMax) {
  if (!lpszDst || cchMax <= 0)
    return lpszDst;
  // Stops at cchMax - 1 to leave room for the NUL: with 4, "ABCDE" becomes "ABC".
  size_t n = 0;
  if (lpszSrc)
    while (n + 1 < size_t(cchMax) && lpszSrc[n])
      ++n;
  if (n)
    std::memmove(lpszDst, lpszSrc, n);
  lpszDst[n] = '\0';
  return lpszDst;
}

int lstrcmp(LPCSTR lpsz1, LPCSTR lpsz2) { return lv::AnsiCollate(lpsz1, lpsz2, false); }

int lstrcmpi(LPCSTR lpsz1, LPCSTR lpsz2) { return lv::AnsiCollate(lpsz1, lpsz2, true); }

} // extern "C"
