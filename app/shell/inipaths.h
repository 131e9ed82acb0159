/* Where the program's INI files are: the program directory, the private
 * INI file and the maker's shared KORVA.INI, and the choice of the private
 * INI file at start-up (command line "#", then KORVA.INI [Lumivex]
 * IniPath, then LUMIVEX.INI in the program directory). */
#pragma once

#include <windows.h>

#define INI_PATH_MAX 260

struct IniPathsRec {
  char programDir[INI_PATH_MAX]; /* directory of the program file, no trailing backslash */
  char privateIni[INI_PATH_MAX]; /* the private INI file; every read and write uses it */
  char korvaIni[INI_PATH_MAX];   /* KORVA.INI in the Windows directory */
  short debugValue;              /* [Internal] Debug of the private INI file */
  BOOL debugMode;                /* numbered debug traces on */
  BOOL startupPending;           /* KORVA.INI [LXIMportExport] APP1 is set */
};
extern IniPathsRec IniPaths;

/* The program directory from the program's module file; 0 on failure. */
short IniFindProgramDir(void);
/* Chooses the private INI file and reads the KORVA.INI values kept for the
 * plug-in module host and the start-up programs; 0 when a buffer cannot
 * be had. */
short IniLocatePrivate(void);
/* Makes path the private INI file, creating it (as a copy of the default
 * one when that exists); 1, or 0 after message 421. */
short IniSelectPrivate(LPCSTR path);
/* Debug mode and the Debug value from the private INI file. */
void IniReadDebugMode(void);
/* OpenFile whose full path comes back in the ANSI character set and in
 * lower case. */
HFILE AppOpenFileAnsi(LPCSTR path, OFSTRUCT *of, UINT mode);
