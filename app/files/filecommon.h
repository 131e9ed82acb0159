/* The generic Open and Save dialogs of the program's non-image files
 * (palettes, patterns, gray maps, custom colours, shapes, tool classes,
 * text, the private INI file): FileCommonDialog runs the system's file
 * dialog from a small descriptor, and the default hook checks the typed
 * name. The directory and the chosen name travel in FileDialogDir and
 * FileDialogName (files.h). */
#pragma once

#include <windows.h>

/* What a generic file dialog shows: string ids and two flags. */
struct FileDialogDesc {
  WORD title;          /* caption, up to 30 bytes */
  WORD filter;         /* "Description@*.EXT" pairs separated by blanks */
  WORD templateName;   /* a dialog resource's name, 0 for the system's layout */
  WORD save;           /* 1 Save, 0 Open */
  WORD startWithLast;  /* the name field starts with FileDialogName */
};

/* The program's descriptors, in the order of FILE_DESC_*. */
#define FILE_DESC_LOADPALETTE1 0     /* "IDBOXLOAD1", the caller's own hook */
#define FILE_DESC_LOADPALETTE 1
#define FILE_DESC_SAVEPALETTE 2
#define FILE_DESC_LOADPATTERN 3
#define FILE_DESC_SAVEPATTERN 4
#define FILE_DESC_LOADTEXT 5
#define FILE_DESC_SAVETEXT 6
#define FILE_DESC_LOADCOLORS 7
#define FILE_DESC_SAVECOLORS 8
#define FILE_DESC_LOADGRAYMAP 9
#define FILE_DESC_SAVEGRAYMAP 10
#define FILE_DESC_LOADSHAPE 11
#define FILE_DESC_SAVESHAPE 12
#define FILE_DESC_LOADTOOLS 13
#define FILE_DESC_SAVETOOLS 14
#define FILE_DESC_PRIVATEINI 15      /* "IDBOXPRIVATEINI", the caller's own hook */
extern const FileDialogDesc FileDialogDescs[16];

/* The descriptor of the dialog that runs and its default extension. */
extern FileDialogDesc FileDialogCurrent;
extern char FileDialogExt[16];

/* 1 with the chosen name in FileDialogName, 0 on Cancel or failure. The
 * dialog runner starts it as its dialog 123. */
short FileCommonDialog(HWND owner, DLGPROC hook, const void *descriptor);
BOOL CALLBACK FileDialogDefaultHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The answer to the system's file-name-OK message: 0 lets the dialog
 * close, 1 keeps it open. */
BOOL FileValidateDialogName(HWND dialog);
/* Appends extension (".PAL") to a name of a 256-byte buffer whose last
 * part has no '.'; nothing when either is missing or it would not fit. */
void FileAppendDefaultExt(LPSTR name, LPCSTR extension);
/* The name behind the directory into full (size bytes), unless the name
 * begins with a drive, or with "\" (then behind the directory's drive);
 * FALSE when it does not fit. */
BOOL FileJoinToDirectory(LPCSTR dir, LPCSTR name, LPSTR full, int size);
/* The system's filter list of a filter text into a new zero-filled block
 * sized from the text, and the default extension (the last pattern
 * without its first character, at most 15 characters) into ext. */
HGLOBAL FileCommonFilterList(LPCSTR text, LPSTR ext, int extSize);
