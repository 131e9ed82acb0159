/* File copy for the shell's own files (INI files). */
#pragma once

#include <windows.h>

/* Copies source to destination, replacing what it held. In text mode the
 * copy stops at the first Ctrl-Z and one Ctrl-Z ends the destination.
 * 0, -1 (no memory), -8 (source cannot be opened or read), -7 (destination
 * cannot be created) or -2 (a write came short). After a failed read or
 * write no destination is left. */
short AppCopyFile(LPCSTR destination, LPCSTR source, BOOL text);
