/* The ANSI (1252) and OEM (437) code pages: character classes, case,
 * conversion between the two, and the dictionary order of ANSI text. */
#pragma once

#include <windows.h>

namespace lv {

bool AnsiIsUpper(BYTE c);
bool AnsiIsLower(BYTE c);
BYTE AnsiToUpper(BYTE c);
BYTE AnsiToLower(BYTE c);
BYTE AnsiToOemChar(BYTE c);
BYTE OemToAnsiChar(BYTE c);

/* Dictionary order: first by letter with accents and case ignored
 * (letters after every other character), then by accent, then, unless
 * ignoreCase, a small letter before its capital. Null is empty. */
int AnsiCollate(const char *a, const char *b, bool ignoreCase);

} // namespace lv
