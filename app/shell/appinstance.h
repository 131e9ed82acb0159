/* The program's instance handle, set by WinMain before anything else runs;
 * the string table and the program's resources are read through it. */
#pragma once

#include <windows.h>

extern HINSTANCE AppInstance;
