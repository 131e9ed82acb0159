/* The command line of the first instance, in two passes: pass 0 before
 * the settings are read ("#" chooses the private INI file, a "-" word can
 * switch the splash screen off), pass 1 once the frame is up (the image
 * files are opened). */
#pragma once

#include <windows.h>

void AppParseCommandLine(LPCSTR cmdLine, short pass);
/* A "-" word switched the splash screen off. */
extern BOOL AppSplashOff;
