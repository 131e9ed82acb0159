/* Profile (INI file) functions.
 *
 * The profile functions read and write "[section]" and "key=value" lines of
 * INI files. The WIN.INI forms work on WIN.INI in the Windows directory; the
 * private forms on the named file, where a name without a path means the
 * Windows directory. Section and key names are not case-sensitive.
 *
 * A null key reads the names of all keys of the section, a null section the
 * names of all sections, each ending with a NUL and the list with a second
 * one. Writing a null value deletes the key, a null key the whole section;
 * with every argument null the call only flushes the profile cache.
 */
#pragma once

int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                     LPSTR lpszReturnBuffer, int cbReturnBuffer);
UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString);

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                            LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename);
UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault,
                          LPCSTR lpszFilename);
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                               LPCSTR lpszFilename);
