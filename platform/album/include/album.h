/* The maker's album libraries as the program calls them.
 *
 * KBROWSER.DLL, ordinal 3: a dialog that lists the files of a pattern in
 * the current directory and lets the user choose one (mode 1) or several
 * (mode 3). It answers the number of files chosen and, through *result, a
 * chain of blocks of 130-byte records: word 0 of the first block is the
 * number of records in all; in each block the word at byte 4 is the
 * handle of the next block (0 at the end) and the word at byte 6 the
 * records in this block; a record whose word at byte 26 is nonzero names
 * a chosen file by its full path at byte 28 (NUL-terminated).
 *
 * kTarn.DLL: the album engine. Exchange records (410 bytes each) are kept
 * per sending window; ktdSetIacData sets them for a window, as a program
 * that hands images to the editor does before it posts the exchange
 * message. ktdSaveAlbum appends the 410-byte block it is given to
 * album.log in $LUMIVEX_HOME. */
#pragma once

#include <windows.h>

#define ALBUM_RECORD_BYTES 410
#define BROWSE_RECORD_BYTES 130
#define BROWSE_SINGLE 1
#define BROWSE_MULTIPLE 3

#ifdef __cplusplus
extern "C" {
#endif

typedef short(WINAPI *KBBROWSEPROC)(HINSTANCE instance, HWND owner, WORD one, LPCSTR pattern, WORD zero1,
                                    WORD zero2, WORD mode, HGLOBAL FAR *result);
short WINAPI KBBROWSEFILES(HINSTANCE instance, HWND owner, WORD one, LPCSTR pattern, WORD zero1, WORD zero2,
                           WORD mode, HGLOBAL FAR *result);

typedef LONG(WINAPI *KTDGETLENGTHPROC)(HWND sender);
typedef LONG(WINAPI *KTDGETDATAPROC)(HWND sender, void FAR *buffer);
typedef short(WINAPI *KTDSAVEALBUMPROC)(HINSTANCE instance, HWND frame, WORD one1, WORD one2, HGLOBAL block);
LONG WINAPI ktdGetIacDataLength(HWND sender);
LONG WINAPI ktdGetIacData(HWND sender, void FAR *buffer);
short WINAPI ktdSaveAlbum(HINSTANCE instance, HWND frame, WORD one1, WORD one2, HGLOBAL block);
/* The bytes served for sender (a copy; count 0 forgets them); 1, 0 when
 * out of memory. */
short WINAPI ktdSetIacData(HWND sender, const void FAR *data, LONG count);

#ifdef __cplusplus
}
#endif
