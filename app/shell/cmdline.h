/* The command line of the first instance, in two passes: pass 0 before
 * the settings are read ("#" chooses the private INI file, a "-" word can
 * switch the splash screen off), pass 1 once the frame is up (image files
 * open, "!" ones minimised, "@" runs a batch list, "/p" prints); and the
 * batch lists, INI-style files whose [ImageFiles] keys File1, File2, ...
 * name images with their processing texts Process1, Process2, .... */
#pragma once

#include <windows.h>

#define BATCH_TEXT_MAX 260

/* -1 when the working copy cannot be had, else 1. */
short AppParseCommandLine(LPCSTR cmdLine, short pass);
/* 0 when the list file does not exist, -1 when the memory guard failed
 * (the caller stops), else 1. */
short AppRunBatchList(LPCSTR path);
/* The processing text of the batch entry being opened, empty without one. */
extern char AppProcessText[BATCH_TEXT_MAX];
/* The splash screen shows at start; a "-K" or "-?V" word clears it. */
extern BOOL AppSplashEnabled;

/* The next blank-separated word of s into word, at most n - 1
 * characters; *cut tells that it was longer (the rest is skipped: such a
 * word is refused, never used cut). Answers where the scan stopped. */
LPCSTR AppNextWord(LPCSTR s, LPSTR word, int n, BOOL *cut);
/* With cut: error -8 naming the word, and TRUE. */
BOOL AppWordTooLong(BOOL cut, LPCSTR word);
