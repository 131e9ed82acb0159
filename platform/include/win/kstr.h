/* Strings: wsprintf, the lstr functions and the Ansi conversions.
 *
 * Characters are in the ANSI code page (1252); the OEM code page is 437.
 * Null string pointers are taken as empty strings and never dereferenced.
 */
#pragma once

#include <stdarg.h>

/* The old formatter: %[-][#][0][width][.precision][l]type with the types
 * c, d, i, u, x, X and s, and %% for a percent sign; no floating point.
 * Without l, d/i/u/x/X read an int and print its low 16 bits (signed for
 * d and i), as the old 16-bit int. With l they read a 32-bit LONG or
 * DWORD: pass LONG, DWORD or int, never a 64-bit long. s reads a string
 * pointer (precision caps its length), c an int whose low byte is
 * printed. The output never exceeds 1,024 bytes with its terminator; the
 * result is the number of characters stored, terminator not counted. */
int wsprintf(LPSTR lpszOut, LPCSTR lpszFmt, ...);
int wvsprintf(LPSTR lpszOut, LPCSTR lpszFmt, va_list args);

int lstrlen(LPCSTR lpsz);
/* Both return lpszDst, or NULL when it is null. */
LPSTR lstrcpy(LPSTR lpszDst, LPCSTR lpszSrc);
LPSTR lstrcat(LPSTR lpszDst, LPCSTR lpszSrc);
/* Copies at most cchMax - 1 characters and always terminates. */
LPSTR lstrcpyn(LPSTR lpszDst, LPCSTR lpszSrc, int cchMax);
/* Dictionary order of the ANSI code page: letters after punctuation and
 * digits, accented letters beside their base letter; lstrcmp then tells
 * accents apart and puts a small letter before its capital, lstrcmpi
 * ignores case only. Negative, 0 or positive. */
int lstrcmp(LPCSTR lpsz1, LPCSTR lpsz2);
int lstrcmpi(LPCSTR lpsz1, LPCSTR lpsz2);

/* Given a string, convert it in place and return it. Given a value below
 * 256 (one character, as a MAKEINTRESOURCE-style pointer), return the
 * converted character the same way. */
LPSTR AnsiUpper(LPSTR lpsz);
LPSTR AnsiLower(LPSTR lpsz);
/* Convert cb bytes (0 means 65,536) in place; return the count. */
UINT AnsiUpperBuff(LPSTR lpsz, UINT cb);
UINT AnsiLowerBuff(LPSTR lpsz, UINT cb);
/* The next character, not beyond the terminator; the previous one, not
 * before lpszStart. */
LPSTR AnsiNext(LPCSTR lpsz);
LPSTR AnsiPrev(LPCSTR lpszStart, LPCSTR lpszCurrent);

/* Code page 1252 <-> 437. Characters without an equal become the closest
 * plain character. Source and destination may be the same buffer. */
void AnsiToOem(LPCSTR lpszAnsi, LPSTR lpszOem);
void OemToAnsi(LPCSTR lpszOem, LPSTR lpszAnsi);
void AnsiToOemBuff(LPCSTR lpszAnsi, LPSTR lpszOem, UINT cb);
void OemToAnsiBuff(LPCSTR lpszOem, LPSTR lpszAnsi, UINT cb);

/* No double-byte code page is in use. */
BOOL IsDBCSLeadByte(BYTE bTestChar);

BOOL IsCharAlpha(char chTest);
BOOL IsCharAlphaNumeric(char chTest);
BOOL IsCharUpper(char chTest);
BOOL IsCharLower(char chTest);
