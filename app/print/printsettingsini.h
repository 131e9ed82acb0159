/* Reading the settings file's values: decimal numbers with their sign,
 * and [Default] from the Windows directory's file or else the shipped one. */
#pragma once

#include <windows.h>

/* A decimal key of section; false when it is missing or no number. */
bool PrintIniRead(LPCSTR file, LPCSTR section, LPCSTR key, int *value);
/* The same from [Default] of file, else of the shipped file. */
bool PrintIniReadDefault(LPCSTR file, LPCSTR key, int *value);
/* A text key of [Active] (fromDefault false) or [Default] (as above);
 * the length read, "" and 0 when it is missing. */
int PrintIniReadText(LPCSTR file, bool fromDefault, LPCSTR key, LPSTR out, int size);
