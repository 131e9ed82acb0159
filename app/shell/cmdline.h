/* The command line of the first instance, in two passes: pass 0 before
 * the settings are read ("#" chooses the private INI file, a "-" word can
 * switch the splash screen off), pass 1 once the frame is up (the image
 * files are opened). */
#pragma once

#include <windows.h>

void AppParseCommandLine(LPCSTR cmdLine, short pass);
/* The next blank-separated word of s into word, at most n - 1
 * characters; *cut tells that it was longer (the rest is skipped: such a
 * word is refused, never used cut). Answers where the scan stopped. */
LPCSTR AppNextWord(LPCSTR s, LPSTR word, int n, BOOL *cut);
/* With cut: error -8 naming the word, and TRUE. */
BOOL AppWordTooLong(BOOL cut, LPCSTR word);
/* A "-" word switched the splash screen off. */
extern BOOL AppSplashOff;
