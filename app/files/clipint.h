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

/* A packed DIB of size bytes as a new image buffer: its DocType, the
 * palette of an indexed type and the resolution in dots per inch; marked16
 * takes an 8-bit DIB as 16 colours. The buffer id or an error: -68 not a
 * Windows bitmap, -13 compressed, of another depth or not fitting its
 * block, -35 and -36 too wide or too tall. */
short ClipDibRead(const BYTE FAR *dib, DWORD size, BOOL marked16, short *type, HPALETTE *palette, short *resolution);
/* An image of the type as a packed DIB (moveable block, one spare row);
 * 0 when it cannot be made. */
HGLOBAL ClipDibWrite(short image, short type, HPALETTE palette, short resolution);
/* The Clipboard Content dialog is open: loads also fill its record. */
extern BOOL ClipContentOpen;
/* "Clipboard Format" ticked in the Load and in the Save dialog. */
extern BOOL ClipLoadFormatTicked, ClipSaveFormatTicked;
/* The Save dialog's image format (its number in the host's table) and
 * "Save with Mask" checked. */
extern short ClipSaveFormat;
extern BOOL ClipSaveWithMask;
/* The clipboard Load dialog beside the system's controls: its start with
 * the filter's format count, the tick's state, a change of type or name,
 * and the Info, Options and Browse buttons. */
void ClipLoadStart(HWND dialog, short formats);
void ClipLoadTickState(HWND dialog, BOOL ticked);
void ClipLoadTypeChanged(HWND dialog);
void ClipLoadNameChanged(HWND dialog);
void ClipLoadInfo(HWND dialog);
void ClipLoadOptions(HWND dialog);
void ClipLoadBrowse(HWND dialog);
/* The desktop's clipboard holds a format a ".CLP" file does not keep. */
BOOL ClipWindowsHasOtherFormats(HWND owner);
/* OK of the clipboard Save dialog: the name completed to a full path in
 * path (size bytes) and its questions; FALSE keeps the dialog open with
 * the focus on the name. bits is the content's depth, for the estimate. */
BOOL ClipSaveOnOk(HWND dialog, BOOL ticked, short width, short height, short bits, LPSTR path, int size);
/* The content a dialog shows, and whether the pattern dialog runs. */
extern CLIPRECORD ClipShown;
extern BOOL ClipPatternDialogOpen;
/* A loaded record becomes the shown one and the preview is rebuilt. */
void ClipDialogReplaceShown(CLIPRECORD *record);
/* The Save dialog's Options and Browse: the start (images: image formats
 * are offered), a change of type, the chosen format's options dialog for
 * content of the type and size, the album browser. The options set are
 * kept until the save takes them for the same format (the caller frees
 * the description) or they are dropped. */
void ClipSaveStart(HWND dialog, BOOL images);
void ClipSaveTypeChanged(HWND dialog);
void ClipSaveOptions(HWND dialog, short docType, short width, short height, short bits);
void ClipSaveBrowse(HWND dialog);
HGLOBAL ClipSaveTakeOptions(short format);
void ClipSaveDropOptions(void);
