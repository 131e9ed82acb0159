/* The ANSI (1252) and OEM (437) code pages: character classes, case,
 * conversion between the two and to Unicode, and the dictionary order of
 * ANSI text. */
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace lv {

bool AnsiIsUpper(BYTE c);
bool AnsiIsLower(BYTE c);
BYTE AnsiToUpper(BYTE c);
BYTE AnsiToLower(BYTE c);
BYTE AnsiToOemChar(BYTE c);
BYTE OemToAnsiChar(BYTE c);

/* The Unicode character of an ANSI character; the five unassigned places
 * of 1252 keep their C1 values. */
uint32_t AnsiToUnicode(BYTE c);
/* ANSI text as UTF-8, and UTF-8 as ANSI text ('?' for what 1252 cannot
 * hold; a malformed sequence counts as one unknown character). */
std::string AnsiToUtf8(const std::string &ansi);
std::string Utf8ToAnsi(const std::string &utf8);

/* Dictionary order: first by letter with accents and case ignored
 * (letters after every other character), then by accent, then, unless
 * ignoreCase, a small letter before its capital. Null is empty. */
int AnsiCollate(const char *a, const char *b, bool ignoreCase);

} // namespace lv
