/* What the clipboard files share among themselves: the clipboard file
 * kept between runs, the full mask of content without one, the header
 * size of clipboard and pattern files. */
#pragma once

#include <windows.h>

constexpr WORD kClipHeaderSize = 1786;

/* A new clipboard file in the Windows directory, named as the program's
 * temporary files are ("~BUDnnnn.TMP"), given room for bytes when the disk
 * has it; open for writing, the name in path; HFILE_ERROR when none. */
HFILE ClipCreateKeptFile(LPSTR path, int size, DWORD bytes);
/* The file is one the program made for its clipboard: its name pattern,
 * in the Windows or the temporary directory, the user's own regular file,
 * beginning with the clipboard file's magic. */
BOOL ClipIsKeptFile(LPCSTR path);
/* An 8-bit mask of the size, everything selected; its id or an error. */
short ClipFullMask(short width, short height);
/* The type and size a clipboard file's header gives, without reading its
 * rows; 1, or 0 when it is no clipboard file. */
short ClipFilePeek(LPCSTR path, short *type, short *width, short *height);

/* Set while a paste reads the Windows clipboard: only then does a bitmap
 * without palette ask whether to go on. */
extern BOOL ClipPastingFromWindows;
/* A view window for a document made from content, "Untitled - n" by the
 * title counter, which it advances; 0 when it cannot be made. */
HWND ClipOpenUntitledView(short doc);
/* The clipboard's choice ([UI] CT): the program's own clipboard is in use. */
BOOL ClipOwnInUse(void);
