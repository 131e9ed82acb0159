/* File copy for the shell's own files (INI files), the length of an open
 * file, and the replacement of a file by a finished temporary beside it. */
#pragma once

#include <windows.h>

/* Copies source to destination, replacing what it held. In text mode the
 * copy stops at the first Ctrl-Z and one Ctrl-Z ends the destination.
 * 0, -1 (no memory), -8 (source cannot be opened or read), -7 (destination
 * cannot be created or replaced) or -2 (a write came short). A failed copy
 * leaves the old destination as it was; a destination that is the source
 * (under any name) answers 0 untouched. */
short AppCopyFile(LPCSTR destination, LPCSTR source, BOOL text);
/* The file's length; its position stays where it was. */
LONG AppFileLength(HFILE file);
/* A new temporary file "~LVCnnnn.TMP" in the destination's directory,
 * open for writing, its path in temp; HFILE_ERROR when none can be made. */
HFILE AppCreateTempBeside(LPCSTR destination, LPSTR temp, int size);
/* The closed, finished temporary takes the destination's name; an old
 * destination is moved aside first and put back when the rename fails.
 * 0, or -7 with the temporary left for the caller to delete. */
short AppReplaceWithTemp(LPCSTR temp, LPCSTR destination);
