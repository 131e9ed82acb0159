/* Integer settings of the private INI file and the texts of the string
 * table that name sections and keys. */
#pragma once

#include <windows.h>

/* The private INI file's sections, kept as fixed texts. */
extern const char IniSectionUi[];       /* "UI" */
extern const char IniSectionInternal[]; /* "Internal" */

/* String id of the program's string table, or "" when it has none. */
LPCSTR IniString(UINT id, LPSTR buffer, int size);
/* A key of the private INI file as a number: def when the key is missing
 * or does not start with a number, else clamped into min..max. */
int IniReadInt(LPCSTR section, LPCSTR key, int def, int min, int max);
/* The same for a [UI] key. */
int IniReadUiInt(LPCSTR key, int def, int min, int max);
/* The same, the key named by a string id. */
int IniReadIntRange(UINT keyId, int def, int min, int max);
/* Write a value as decimal text into the private INI file. */
BOOL IniWriteInt(LPCSTR section, LPCSTR key, int value);
BOOL IniWriteIntById(LPCSTR section, UINT keyId, int value);
/* A text setting of the private INI file, cut to size - 1 characters. */
int IniReadUiString(LPCSTR key, LPSTR buffer, int size);
