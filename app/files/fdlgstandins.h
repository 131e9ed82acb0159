/* Least stand-in for what the Open dialog calls of the Save As dialog
 * until it lands beside it:
 *   FileLeaveRemovableDir
 */
#pragma once

#include <windows.h>

/* Moves the current directory off a removable drive. */
void FileLeaveRemovableDir(LPCSTR dir);
