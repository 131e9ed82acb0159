/* KINSAUX: the procedures installation scripts call through CALL. Every
 * text argument is the address of a script's string variable, a value of
 * KAX_VALUE_SIZE bytes; a procedure writes at most that many bytes (its
 * zero included) into each variable it answers in. Results of one character
 * ("0" to "5", "Y", "N", "S", "<", ">") come back in the result variable. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KAX_VALUE_SIZE 128

int WEP(int exitCode);
/* Moves the paths of an album configuration file ("album.cfg") or of an
 * album file into folder, keeping each file name: result "0" done, "1" no
 * file or cannot open it, "2" bad signature or check word, "3" short read,
 * "4" write failed, "5" the folder (or a path made with it) does not fit.
 * Answers 1 for "0", else 0. Nothing is written unless every entry can be. */
short KAXMODIFYCONFIGFILE(LPCSTR configFile, LPCSTR folder, LPSTR result);
short KAXMODIFYALBUMFILE(LPCSTR albumFile, LPCSTR folder, LPSTR result);
/* "Y" when source may be copied over targetDir's file of the same name
 * (missing or older), "N" when that is as new or newer (or a date cannot
 * be read), "S" when it is older but in use. */
void KAXISFILETOOOLD(LPCSTR source, LPCSTR targetDir, LPSTR result);
/* Registers the album in the album program's INI file; answers 1. */
short KAXUPDATEINI(LPCSTR albumFile, LPCSTR albumDir);
void KAXADDSLASH(LPSTR path);
void KAXDELSLASH(LPSTR path);
/* The fourth comma-separated field of the key's value. */
void KAXGETOTHERDRIVER(LPCSTR iniFile, LPCSTR section, LPCSTR key, LPSTR out);
/* The files of the driver described by the section's keys with the
 * suffix: out1 installed name, out2 driver file, out3 system file, out4
 * help file, out5 to out9 extra files; a scanner section ("S...") also gets
 * its driver information file (.LVS) in driverDir. 0 when the "File" key
 * is missing. */
short KAXCOPYOTHERDRIVER(LPCSTR iniFile, LPCSTR section, LPCSTR suffix, LPCSTR driverDir, LPSTR out1,
                         LPSTR out2, LPSTR out3, LPSTR out4, LPSTR out5, LPSTR out6, LPSTR out7, LPSTR out8,
                         LPSTR out9);
/* Writes value under the first key prefix1, prefix2, ... that has none. */
short KAXWRITEINIORDINAL(LPCSTR iniFile, LPCSTR section, LPCSTR prefix, LPCSTR value);
/* Normal files of a pattern, one name at a time; an empty name at the end. */
void KAXFINDFIRST(LPCSTR pattern, LPSTR name);
void KAXFINDNEXT(LPSTR name);
/* The name after the last "\" or ":" (at most 12 characters) and, when dir
 * is given, what comes before it. */
void KAXSPLITPATHNAME(LPCSTR path, LPSTR name, LPSTR dir);
/* "1" up to 640 pixels across, "3" from 1024, else "2"; "0" unknown. */
void KAXGETSCREENWIDTH(LPSTR result);
/* out "1" on Windows NT, result "1" in enhanced mode; else "0". */
void KAXGETWINFLAGS(LPSTR out, LPSTR result);
/* Trims both texts in place; result "<", "0" or ">" as text1 sorts before,
 * with or after text2 ignoring case. */
void KAXLSTRCMPI00(LPSTR text1, LPSTR text2, LPSTR result);

#ifdef __cplusplus
}
#endif
